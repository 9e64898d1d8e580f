#!/usr/bin/env python3
"""An independent reader and writer of .DAT transfer files for tests, as the tax service holding the
private exponent d would handle them: struct for the header, pow for RSA, openssl for DES-ECB and
zipfile for the archive.

  transfer_oracle.py decode DAT OUT --n HEX --d HEX
      writes the archive's file to OUT and prints the header fields, the file key and the body facts
      as JSON
  transfer_oracle.py encode IN DAT --n HEX --d HEX --nsrsbh TEXT [--key HEX] [--magic XX] [--stored]
      packs IN into DAT; the file key is random printable ASCII unless --key gives its bytes; with
      --stored the archive is not compressed, so its length is the file's plus 118
"""
import argparse
import io
import json
import random
import struct
import subprocess
import sys
import zipfile

HEADER = struct.Struct('<2sHIBHBI28sI')
assert HEADER.size == 48


def des(key, data, decrypt):
    command = ['openssl', 'enc', '-des-ecb', '-nopad', '-K', key.hex(), '-provider', 'legacy', '-provider', 'default']
    command.insert(2, '-d' if decrypt else '-e')
    return subprocess.run(command, input=data, stdout=subprocess.PIPE, check=True).stdout if data else b''


def minimal_bytes(value):
    return value.to_bytes(max(1, (value.bit_length() + 7) // 8), 'big')


def decode(args):
    n, d = int(args.n, 16), int(args.d, 16)
    data = open(args.dat, 'rb').read()
    magic, version, total, key_tag, wrapped_length, body_tag, zip_length, taxpayer, reserved = HEADER.unpack_from(data)
    wrapped = data[48:48 + wrapped_length]
    key = minimal_bytes(pow(int.from_bytes(wrapped, 'big'), d, n))
    body = data[48 + wrapped_length:]
    plain = des(key[-8:].rjust(8, b'\0'), body, True)
    archive = plain[:zip_length]
    with zipfile.ZipFile(io.BytesIO(archive)) as z:
        assert z.testzip() is None
        names = z.namelist()
        open(args.out, 'wb').write(z.read(names[0]))
    json.dump({
        'magic': magic.decode('latin-1'), 'version': version, 'total': total, 'file_size': len(data),
        'key_tag': key_tag, 'wrapped_length': wrapped_length, 'wrapped_minimal': wrapped == minimal_bytes(int.from_bytes(wrapped, 'big')),
        'body_tag': body_tag, 'zip_length': zip_length, 'body_length': len(body),
        'taxpayer': taxpayer.rstrip(b'\0').decode('latin-1'), 'taxpayer_field': taxpayer.hex(), 'reserved': reserved,
        'key': key.hex(), 'padding_zero': plain[zip_length:] == b'\0' * (len(plain) - zip_length),
        'names': names,
    }, sys.stdout)
    print()


def encode(args):
    n, d = int(args.n, 16), int(args.d, 16)
    content = open(args.input, 'rb').read()
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, 'w', zipfile.ZIP_STORED if args.stored else zipfile.ZIP_DEFLATED) as z:
        z.writestr('RESULT.xml', content)
    archive = buffer.getvalue()
    key = bytes.fromhex(args.key) if args.key else bytes(random.SystemRandom().randrange(0x20, 0x7F) for _ in range(8))
    wrapped = minimal_bytes(pow(int.from_bytes(key, 'big'), d, n))
    padded = archive + b'\0' * (-len(archive) % 8)
    body = des(key[-8:].rjust(8, b'\0'), padded, False)
    header = HEADER.pack(args.magic.encode('latin-1'), 0x0100, 48 + len(wrapped) + len(body), 3, len(wrapped), 16,
                         len(archive), args.nsrsbh.encode(), 0)
    open(args.dat, 'wb').write(header + wrapped + body)
    json.dump({'zip_length': len(archive), 'wrapped_length': len(wrapped), 'key': key.hex()}, sys.stdout)
    print()


def main():
    parser = argparse.ArgumentParser()
    sub = parser.add_subparsers(dest='command', required=True)
    p = sub.add_parser('decode')
    p.add_argument('dat')
    p.add_argument('out')
    p = sub.add_parser('encode')
    p.add_argument('input')
    p.add_argument('dat')
    p.add_argument('--nsrsbh', default='110101199001010011')
    p.add_argument('--key')
    p.add_argument('--magic', default='RZ')
    p.add_argument('--stored', action='store_true')
    for p in sub.choices.values():
        p.add_argument('--n', required=True)
        p.add_argument('--d', required=True)
    args = parser.parse_args()
    decode(args) if args.command == 'decode' else encode(args)


if __name__ == '__main__':
    main()
