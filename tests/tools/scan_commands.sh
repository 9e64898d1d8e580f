#!/usr/bin/env bash
# scan-devices over SANE's test backend, and recognise on an invoice page composed by ImageMagick: the
# form's frame and rules, printed values and four zint version 11 symbols (payloads of 110, 110, 110
# and 111 bytes): the fields read from print, and the cipher area the tool prints, assembled here in
# Python from the payloads; a blank page and bad input.
set -euo pipefail
tool=$1
command -v zint >/dev/null || { echo "zint is not installed: skipped"; exit 0; }
command -v convert >/dev/null || { echo "ImageMagick is not installed: skipped"; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# Output is searched from here-strings, not piped into grep -q: grep leaves at its first match, and
# under pipefail the writer still writing into the closed pipe failed the check now and then.

mkdir "$work/sane"
echo test > "$work/sane/dll.conf"
devices=$(SANE_CONFIG_DIR="$work/sane" "$tool" scan-devices)
[ "$(printf '%s\n' "$devices" | grep -c '^test:[01]	Noname	frontend-tester	virtual device$')" = 2 ] || fail "devices: $devices"
grep -qx 'model: 无扫描仪' <<<"$devices" || fail "model: $devices"

composite=()
for k in 0 1 2 3; do
    length=$((k == 3 ? 111 : 110))
    python3 -c "import random,sys; r=random.Random(25+$k); sys.stdout.buffer.write(bytes(r.randrange(256) for _ in range($length)))" > "$work/data$k"
    zint -b HANXIN --vers=11 --secure=1 --binary --scale=2.5 --filetype=png -i "$work/data$k" -o "$work/code$k.png" >/dev/null
    composite+=("$work/code$k.png" -geometry +$((1310 + k * 255))+312 -composite)
done
mono=/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf
han=/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc
[ -f "$mono" ] && [ -f "$han" ] || { echo "the page fonts are not installed: skipped"; exit 0; }
# An invoice issued a month ago: a year far from this one is taken for a misread one.
issued=$(date -d '1 month ago' +%F)
printed_date=$(date -d "$issued" +%Y年%m月%d日)
date=$(date -d "$issued" +%y%m%d)
convert -size 2400x1400 xc:white -fill black \
    -draw "rectangle 100,258 2300,262" -draw "rectangle 100,1298 2300,1302" \
    -draw "rectangle 98,258 102,1302" -draw "rectangle 2298,258 2302,1302" \
    -draw "rectangle 100,578 2300,582" -draw "rectangle 100,998 2300,1002" -draw "rectangle 100,1078 2300,1082" \
    -draw "rectangle 1299,260 1301,580" \
    -font "$mono" -pointsize 46 -draw "text 300,106 '4403191320'" -draw "text 1830,106 '12345678'" \
    -pointsize 38 -draw "text 460,420 '91440300MA5F3K2L7D'" -draw "text 460,1210 '91310115MA1H7XYK2R'" \
    -draw "text 1560,1057 '¥88.00'" -draw "text 2020,1057 '¥11.44'" \
    -font "$han" -pointsize 36 -draw "text 1880,222 '$printed_date'" -draw "text 460,350 '深圳测试有限公司'" \
    "${composite[@]}" -colorspace gray -depth 8 "$work/page.tif"
expected=$(python3 - "$work" <<'PY'
import sys
w = sys.argv[1]
area = bytearray(440)
for k in range(4):
    data = open(f"{w}/data{k}", "rb").read()
    chunk = data[1:111]
    area[109 * k:109 * k + len(chunk)] = chunk
print(area.hex())
PY
)
out=$("$tool" recognise "$work/page.tif")
grep -qx "cipher_area=$expected" <<<"$out" || fail "cipher area: $out"
grep -qx 'code=4403191320' <<<"$out" || fail "code: $out"
grep -qx 'kind=1' <<<"$out" || fail "kind: $out"
grep -qx 'decoded=1' <<<"$out" || fail "decoded: $out"
for line in number=12345678 "date=$date" buyer_id=91440300MA5F3K2L7D seller_id=91310115MA1H7XYK2R amount=88.00 \
    tax=11.44 'buyer_name=深圳测试有限公司' 'doubt='; do
    grep -qx "$line" <<<"$out" || fail "$line: $out"
done

# A blank page is not recognised; bad input: a broken image.
convert -size 2400x1400 xc:white "$work/blank.tif"
if out=$("$tool" recognise "$work/blank.tif" 2>"$work/err"); then fail "a blank page was recognised"; fi
grep -qx 'result=9' <<<"$out" || fail "blank page result: $out"
grep -q 'no invoice form' "$work/err" || fail "error text: $(cat "$work/err")"
printf 'II*' > "$work/broken.tif"
if "$tool" recognise "$work/broken.tif" 2>/dev/null; then fail "a broken image was read"; fi
echo "scan commands: ok"
