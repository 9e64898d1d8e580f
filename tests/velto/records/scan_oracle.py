#!/usr/bin/env python3
# Independent re-implementation of the scan records' byte rules, for the tests: each input line is
# "kind<TAB>hex of the argument" and each output line the answer for it.
import struct
import sys

SYM = "0123456789+-*/<>"


def val(c):
    return SYM.index(c) if c in SYM and c != "" else -1


def to_bytes(text, n):
    if len(text) < 2 * n:
        return None
    out = []
    for i in range(n):
        h, l = val(text[2 * i]), val(text[2 * i + 1])
        if h < 0 or l < 0:
            return None
        out.append(h * 16 + l)
    return out


def to_text(bs):
    return "".join(SYM[b >> 4] + SYM[b & 15] for b in bs)


def check(text):
    """verdict and whether the new-layout failure line is written"""
    if len(text) == 112:
        return "1 0"
    if len(text) == 84:
        b = to_bytes(text, 42)
        return "0 0" if b is None else "%d 0" % (sum(b[:41]) % 256 == b[41])
    b = to_bytes(text, 54)
    if b is None:
        return "0 0"
    if (b[52] ^ b[23]) & 0x20:
        ok = (sum(b[:53]) + b[53] % 16) % 16 == b[53] // 16
        return "1 0" if ok else "0 1"
    return "%d 0" % (sum(b[:53]) % 256 == b[53])


def mark(text, pair, at):
    return not (text[pair] == ">" and text[pair + 1] == ">") and (val(text[at]) & 3) == 1 \
        and text[at + 1] == "-" and text[at + 2] == "3"


def classify(text):
    if len(text) < 84:
        return "0"
    a = (ord(text[72]) - ord("0")) % 256
    if text[80] == ">" and text[81] == ">" and a & 12:
        if a & 12 != 4:
            return "0"
        b = to_bytes(text, 42)
        if b is None:
            return "0"
        for i in range(11):
            b[29 + i] ^= b[i] ^ b[11 + i]
        return "%d" % mark(to_text(b), 66, 60)
    return "%d" % mark(text, 70, 64)


def seal(arg):
    start, path = int.from_bytes(arg[:2], "little"), arg[2:].ljust(256, b"\0")[:256]
    x = start
    for (w,) in struct.iter_unpack("<H", path):
        x ^= w
    return "%08x" % ((((~x) & 0xFFFF) << 16) | x)


def goods(arg):
    # lines "name\x1funit\x1fquantity" separated by \x1e, UTF-8
    lines = [l.split("\x1f") for l in arg.decode("utf-8").split("\x1e")] if arg else []
    taken = []
    for name, unit, qty in lines[:7]:
        if not name and not unit and not qty:
            break
        taken.append((name, unit, qty))
    sep = "¤".encode("gbk")
    parts = []
    for name, unit, qty in taken:
        parts.append((b"" if name in ("", " ") else name.encode("gbk")) + sep + unit.encode("gbk") + sep
                     + qty.encode("ascii") + sep)
    body = b"".join(parts)
    if body:
        body = body[:-len(sep)]
    return (str(len(taken)).encode() + body).hex()


def regions(arg):
    names = arg.decode("utf-8").split(",")
    out = b""
    for item in names:
        code, name = item.split(" ")
        out += (code.encode("ascii") + name.encode("gbk")).ljust(12, b"\0")
    return (out + b"\0" * 12).hex()


def main():
    for line in sys.stdin.read().splitlines():
        kind, _, arg = line.partition("\t")
        data = bytes.fromhex(arg)
        if kind == "check":
            print(check(data.decode("latin-1")))
        elif kind == "classify":
            print(classify(data.decode("latin-1")))
        elif kind == "text":
            print(to_text(data))
        elif kind == "seal":
            print(seal(data))
        elif kind == "goods":
            print(goods(data))
        elif kind == "regions":
            print(regions(data))
        else:
            print("?")


main()
