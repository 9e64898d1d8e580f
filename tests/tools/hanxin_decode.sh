#!/usr/bin/env bash
# hanxin-decode on windows holding one zint symbol (PNG and PGM), turned by ImageMagick; errors for a
# symbol of another version, a blank window and bad input.
set -euo pipefail
tool=$1
command -v zint >/dev/null || { echo "zint is not installed: skipped"; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

data="1100154320 12345678 <3+*/>-9876543210<>+*"
hex=$(printf '%s' "$data" | od -An -tx1 | tr -d ' \n')

# Version 11 at five pixels a module, no quiet zone: reference points on modules (5,5), (37,5), (37,37)
# and (1,41), i.e. pixel 5 m + 2.
zint -b HANXIN --vers=11 --secure=2 --scale=2.5 --filetype=png -o "$work/symbol.png" -d "$data" >/dev/null
"$tool" hanxin-decode "$work/symbol.png" > "$work/png.txt" || fail "png exit code"
[ "$(cat "$work/png.txt")" = "$hex
27 27
187 27
187 187
7 207" ] || fail "png: $(cat "$work/png.txt")"

convert "$work/symbol.png" -bordercolor white -border 30 -background white -rotate 6 -colorspace gray -depth 8 "$work/turned.pgm"
"$tool" hanxin-decode "$work/turned.pgm" > "$work/turned.txt" || fail "turned pgm exit code"
[ "$(head -n 1 "$work/turned.txt")" = "$hex" ] || fail "turned pgm: $(cat "$work/turned.txt")"
[ "$(wc -l < "$work/turned.txt")" -eq 5 ] || fail "turned pgm: four corner lines expected"

zint -b HANXIN --vers=10 --scale=2.5 --filetype=png -o "$work/v10.png" -d "$data" >/dev/null
set +e
"$tool" hanxin-decode "$work/v10.png" > "$work/out" 2>/dev/null; code=$?
set -e
[ $code -eq 1 ] && [ "$(cat "$work/out")" = "error -2" ] || fail "version 10: $code $(cat "$work/out")"

convert -size 200x240 xc:white -colorspace gray -depth 8 "$work/blank.pgm"
"$tool" hanxin-decode "$work/blank.pgm" > "$work/out" 2>/dev/null && fail "a blank window decoded"
[ "$(cat "$work/out")" = "error -2" ] || fail "blank: $(cat "$work/out")"

set +e
"$tool" hanxin-decode "$work/missing.png" >/dev/null 2>&1; [ $? -eq 2 ] || fail "a missing file"
echo "not an image" > "$work/text.png"
"$tool" hanxin-decode "$work/text.png" >/dev/null 2>&1; [ $? -eq 2 ] || fail "a text file"
"$tool" hanxin-decode >/dev/null 2>&1; [ $? -eq 2 ] || fail "no argument"
set -e
echo "velto-tool hanxin-decode reads zint symbols from windows"
