#!/usr/bin/env bash
# cipher-area on invoice pages composed by ImageMagick from four zint version 11 symbols with binary
# payloads (109, 109, 109 and 110 bytes) in PNG, PGM, BMP (palette and colour) and TIFF (grey and
# bi-level G4); an inverted page in mode 2; a page without codes; bad input.
set -euo pipefail
tool=$1
command -v zint >/dev/null || { echo "zint is not installed: skipped"; exit 0; }
command -v convert >/dev/null || { echo "ImageMagick is not installed: skipped"; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

expected="15"
composite=()
for k in 0 1 2 3; do
    length=$((k == 3 ? 110 : 109))
    python3 -c "import random,sys; r=random.Random($k); sys.stdout.buffer.write(bytes(r.randrange(256) for _ in range($length)))" > "$work/data$k"
    zint -b HANXIN --vers=11 --secure=1 --binary --scale=2.5 --filetype=png -i "$work/data$k" -o "$work/code$k.png" >/dev/null
    expected="$expected
$(od -An -tx1 -v "$work/data$k" | tr -d ' \n')"
    composite+=("$work/code$k.png" -geometry +$((1310 + k * 255))+312 -composite)
done

# An invoice page: frame, lines of print, the codes top right.
convert -size 2400x1400 xc:white -fill 'gray(40)' \
    -draw "rectangle 80,200 2320,203" -draw "rectangle 80,640 2320,643" -draw "rectangle 80,200 83,1253" \
    -draw "rectangle 1240,200 1243,643" -draw "rectangle 300,60 1700,90" -draw "rectangle 120,700 2200,716" \
    -draw "rectangle 120,760 1800,776" "${composite[@]}" -colorspace gray -depth 8 "$work/page.png"
convert "$work/page.png" "$work/page.pgm"
convert "$work/page.png" -type palette BMP3:"$work/page8.bmp"
convert "$work/page.png" -type truecolor BMP3:"$work/page24.bmp"
convert "$work/page.png" -compress lzw "$work/page.tif"
convert "$work/page.png" -threshold 50% -type bilevel -compress group4 "$work/bilevel.tif"
convert "$work/page.png" -negate "$work/inverted.png"

for page in page.png page.pgm page8.bmp page24.bmp page.tif bilevel.tif; do
    "$tool" cipher-area "$work/$page" --class 1 > "$work/out" || fail "$page: exit code"
    [ "$(cat "$work/out")" = "$expected" ] || fail "$page: $(head -c 200 "$work/out")"
done
"$tool" cipher-area --mode 2 "$work/inverted.png" > "$work/out" || fail "inverted: exit code"
[ "$(cat "$work/out")" = "$expected" ] || fail "inverted page in mode 2: $(head -c 200 "$work/out")"

convert -size 1200x700 xc:white -colorspace gray -depth 8 "$work/blank.png"
# A page whose codes are not all read prints what was read and exits 1.
rc=0; "$tool" cipher-area "$work/blank.png" > "$work/out" || rc=$?
[ "$rc" -eq 1 ] || fail "blank: exit code $rc"
[ "$(head -n 1 "$work/out")" = "-1" ] && [ "$(wc -l < "$work/out")" -eq 5 ] && [ "$(tail -n 4 "$work/out" | tr -d '\n')" = "" ] ||
    fail "blank page: $(cat "$work/out")"

set +e
"$tool" cipher-area "$work/missing.png" >/dev/null 2>&1; [ $? -eq 2 ] || fail "a missing file"
echo "not an image" > "$work/text.bmp"
"$tool" cipher-area "$work/text.bmp" >/dev/null 2>&1; [ $? -eq 2 ] || fail "a text file"
head -c 60 "$work/page8.bmp" > "$work/short.bmp"
"$tool" cipher-area "$work/short.bmp" >/dev/null 2>&1; [ $? -eq 2 ] || fail "a cut bitmap"
"$tool" cipher-area "$work/page.png" --mode two >/dev/null 2>&1; [ $? -eq 2 ] || fail "a mode that is no number"
"$tool" cipher-area >/dev/null 2>&1; [ $? -eq 2 ] || fail "no argument"
set -e
echo "velto-tool cipher-area reads the four codes of composed invoice pages"
