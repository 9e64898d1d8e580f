#!/usr/bin/env bash
# hanxin-decode on zint symbols bent by ImageMagick's barrel distortion, alone, after a perspective
# and after a turn: strong enough that one projective mapping from the four finder cores misreads
# them, so the reader must sample through the alignment net.
set -euo pipefail
tool=$1
command -v zint >/dev/null || { echo "zint is not installed: skipped"; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

data="1100154320 12345678 <3+*/>-9876543210<>+*"
hex=$(printf '%s' "$data" | od -An -tx1 | tr -d ' \n')
zint -b HANXIN --vers=11 --secure=2 --scale=2.5 --filetype=png -o "$work/symbol.png" -d "$data" >/dev/null

bend() {  # name, then ImageMagick operators
    local name=$1
    shift
    convert "$work/symbol.png" -bordercolor white -border 30 -background white -virtual-pixel white "$@" \
        -colorspace gray -depth 8 "$work/$name.pgm"
}
bend barrel -distort Barrel "0.0 0.0 0.08"
bend stronger -distort Barrel "0.0 0.0 0.09"
bend perspective -distort Perspective "0,0 0,8 274,0 274,0 274,274 262,270 0,274 8,274" -distort Barrel "0.0 0.0 0.085"
bend turned -rotate 5 -distort Barrel "0.0 0.0 0.085"

for name in barrel stronger perspective turned; do
    "$tool" hanxin-decode "$work/$name.pgm" > "$work/$name.txt" || fail "$name: $(cat "$work/$name.txt")"
    [ "$(head -n 1 "$work/$name.txt")" = "$hex" ] || fail "$name: $(head -n 1 "$work/$name.txt")"
    [ "$(wc -l < "$work/$name.txt")" -eq 5 ] || fail "$name: four corner lines expected"
done
echo "velto-tool hanxin-decode reads bent symbols through the alignment net"
