#!/usr/bin/env bash
# hanxin-points on zint symbols (PNG, and PGM made by ImageMagick), on noise and on bad input.
set -euo pipefail
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Compares the tool's points with the expected ones, each within one pixel, in any order.
same_points() {
  python3 - "$1" "$2" <<'PY'
import sys
got = [tuple(map(int, l.split())) for l in open(sys.argv[1]) if l.strip()]
want = [tuple(map(float, p.split(','))) for p in sys.argv[2].split()]
ok = len(got) == len(want) and all(min(max(abs(g[0]-w[0]), abs(g[1]-w[1])) for g in got) <= 1 for w in want)
sys.exit(0 if ok else 1)
PY
}

# Version 11, 43 x 43 modules at five pixels a module, no quiet zone: the cores of modules (5,5), (37,5),
# (37,37) and (1,41) have their centres at pixel 5 m + 2.
zint -b HANXIN --vers=11 --scale=2.5 --filetype=png -o "$work/symbol.png" -d "0123456789 cipher area" >/dev/null
"$tool" hanxin-points "$work/symbol.png" > "$work/png.txt" || fail "png exit code"
same_points "$work/png.txt" "27,27 187,27 187,187 7,207" || fail "png points: $(tr '\n' ' ' < "$work/png.txt")"

convert "$work/symbol.png" -bordercolor white -border 20 -colorspace gray -depth 8 "$work/symbol.pgm"
[ "$(head -c 2 "$work/symbol.pgm")" = "P5" ] || fail "convert did not write a binary PGM"
"$tool" hanxin-points "$work/symbol.pgm" > "$work/pgm.txt" || fail "pgm exit code"
same_points "$work/pgm.txt" "47,47 207,47 207,207 27,227" || fail "pgm points: $(tr '\n' ' ' < "$work/pgm.txt")"

convert "$work/symbol.png" -bordercolor white -border 20 -colorspace gray -depth 16 "$work/deep.pgm"
"$tool" hanxin-points "$work/deep.pgm" > "$work/deep.txt" || fail "16-bit pgm exit code"
cmp -s "$work/deep.txt" "$work/pgm.txt" || fail "16-bit pgm points differ"

convert -size 240x240 xc:gray +noise Random -colorspace gray -depth 8 "$work/noise.pgm"
"$tool" hanxin-points "$work/noise.pgm" > "$work/noise.txt" || fail "noise exit code"
[ ! -s "$work/noise.txt" ] || fail "points found in noise"

"$tool" hanxin-points "$work/missing.png" >/dev/null 2>&1 && fail "missing file accepted"
echo "not an image" > "$work/text.png"
"$tool" hanxin-points "$work/text.png" >/dev/null 2>&1 && fail "text file accepted"
printf 'P5\n10 10\n255\nshort' > "$work/short.pgm"
"$tool" hanxin-points "$work/short.pgm" >/dev/null 2>&1 && fail "short PGM accepted"
head -c 100 "$work/symbol.png" > "$work/cut.png"
"$tool" hanxin-points "$work/cut.png" >/dev/null 2>&1 && fail "cut PNG accepted"
"$tool" hanxin-points >/dev/null 2>&1 && fail "missing argument accepted"
echo "velto-tool hanxin-points finds the four finder cores of zint symbols"
