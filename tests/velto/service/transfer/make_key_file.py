#!/usr/bin/env python3
"""Writes a KEY.DAT certificate for tests, with an RSA key of its own that is too small for OpenSSL
to generate: primes by Miller-Rabin, DER written byte by byte. The signature is filler. Prints the key
numbers (hex) as JSON on stdout.

  make_key_file.py OUT [--seed N] [--bits 256] [--exponent 65537] [--nsrsbh TEXT]
                       [--issuer-length N] [--no-version]
"""
import argparse
import json
import random
import sys


def is_probable_prime(n, rng, rounds=40):
    if n < 2:
        return False
    for p in (2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37):
        if n % p == 0:
            return n == p
    d, s = n - 1, 0
    while d % 2 == 0:
        d //= 2
        s += 1
    for _ in range(rounds):
        a = rng.randrange(2, n - 1)
        x = pow(a, d, n)
        if x in (1, n - 1):
            continue
        for _ in range(s - 1):
            x = pow(x, 2, n)
            if x == n - 1:
                break
        else:
            return False
    return True


def random_prime(bits, rng):
    while True:
        # Top two bits set so that the product has exactly 2 * bits bits.
        candidate = rng.getrandbits(bits) | (3 << (bits - 2)) | 1
        if is_probable_prime(candidate, rng):
            return candidate


def make_key(bits, e, rng):
    while True:
        p, q = random_prime(bits // 2, rng), random_prime(bits // 2, rng)
        phi = (p - 1) * (q - 1)
        if p != q and phi % e != 0 and (p * q).bit_length() == bits:
            return p * q, e, pow(e, -1, phi)


def der_length(n):
    if n < 0x80:
        return bytes([n])
    body = n.to_bytes((n.bit_length() + 7) // 8, 'big')
    return bytes([0x80 | len(body)]) + body


def tlv(tag, content):
    return bytes([tag]) + der_length(len(content)) + content


def integer(value):
    body = value.to_bytes(value.bit_length() // 8 + 1, 'big')  # leading 0x00 when the top bit is set
    return tlv(0x02, body)


def oid(text):
    parts = [int(x) for x in text.split('.')]
    body = bytearray([40 * parts[0] + parts[1]])
    for part in parts[2:]:
        chunk = [part & 0x7F]
        part >>= 7
        while part:
            chunk.append(0x80 | (part & 0x7F))
            part >>= 7
        body += bytes(reversed(chunk))
    return tlv(0x06, bytes(body))


def sequence(*items):
    return tlv(0x30, b''.join(items))


def name(attributes):
    return sequence(*[tlv(0x31, sequence(oid(o), tlv(0x0C, v.encode()))) for o, v in attributes])


def sized_name(common_name, content_length):
    """A Name whose SEQUENCE content is exactly content_length bytes (organisation padded)."""
    wanted_header = bytes([0x30]) + der_length(content_length)
    for pad in range(0, content_length):
        encoded = name([('2.5.4.6', 'CN'), ('2.5.4.10', 'T' * pad), ('2.5.4.3', common_name)])
        if encoded.startswith(wanted_header) and len(encoded) == len(wanted_header) + content_length:
            return encoded
    raise SystemExit('cannot size the issuer to %d bytes' % content_length)


def certificate(n, e, nsrsbh, issuer_length, with_version):
    sha256_rsa = sequence(oid('1.2.840.113549.1.1.11'), b'\x05\x00')
    rsa_public_key = sequence(integer(n), integer(e))
    spki = sequence(sequence(oid('1.2.840.113549.1.1.1'), b'\x05\x00'), tlv(0x03, b'\x00' + rsa_public_key))
    issuer = (sized_name('Test Tax CA', issuer_length) if issuer_length
              else name([('2.5.4.6', 'CN'), ('2.5.4.3', 'Test Tax CA')]))
    validity = sequence(tlv(0x17, b'260101000000Z'), tlv(0x17, b'361231235959Z'))
    subject = name([('2.5.4.6', 'CN'), ('2.5.4.10', 'Test Enterprise'), ('2.5.4.3', nsrsbh)])
    fields = [integer(0x1234567890ABCDEF), sha256_rsa, issuer, validity, subject, spki]
    if with_version:
        fields.insert(0, tlv(0xA0, integer(2)))
    tbs = sequence(*fields)
    signature = tlv(0x03, b'\x00' + bytes(range(64)))  # filler: nothing checks it
    return sequence(tbs, sha256_rsa, signature)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('out')
    parser.add_argument('--seed', type=int, default=1)
    parser.add_argument('--bits', type=int, default=256)
    parser.add_argument('--exponent', type=int, default=65537)
    parser.add_argument('--nsrsbh', default='110101199001010011')
    parser.add_argument('--issuer-length', type=int, default=0)
    parser.add_argument('--no-version', action='store_true')
    args = parser.parse_args()
    rng = random.Random(args.seed)
    n, e, d = make_key(args.bits, args.exponent, rng)
    der = certificate(n, e, args.nsrsbh, args.issuer_length, not args.no_version)
    with open(args.out, 'wb') as f:
        f.write(der)
    json.dump({'n': '%x' % n, 'e': '%x' % e, 'd': '%x' % d}, sys.stdout)
    print()


if __name__ == '__main__':
    main()
