#!/usr/bin/env bash
# scan-devices over SANE's test backend, and recognise on an invoice page composed by ImageMagick from
# four zint version 11 symbols (payloads of 110, 110, 110 and 111 bytes) with a result file beside it:
# the cipher area the tool prints is assembled here in Python from the payloads; bad input.
set -euo pipefail
tool=$1
command -v zint >/dev/null || { echo "zint is not installed: skipped"; exit 0; }
command -v convert >/dev/null || { echo "ImageMagick is not installed: skipped"; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir "$work/sane"
echo test > "$work/sane/dll.conf"
devices=$(SANE_CONFIG_DIR="$work/sane" "$tool" scan-devices)
[ "$(printf '%s\n' "$devices" | grep -c '^test:[01]	Noname	frontend-tester	virtual device$')" = 2 ] || fail "devices: $devices"
printf '%s\n' "$devices" | grep -qx 'model: 无扫描仪' || fail "model: $devices"

composite=()
for k in 0 1 2 3; do
    length=$((k == 3 ? 111 : 110))
    python3 -c "import random,sys; r=random.Random(25+$k); sys.stdout.buffer.write(bytes(r.randrange(256) for _ in range($length)))" > "$work/data$k"
    zint -b HANXIN --vers=11 --secure=1 --binary --scale=2.5 --filetype=png -i "$work/data$k" -o "$work/code$k.png" >/dev/null
    composite+=("$work/code$k.png" -geometry +$((1310 + k * 255))+312 -composite)
done
convert -size 2400x1400 xc:white -fill 'gray(40)' -draw "rectangle 80,200 2320,203" -draw "rectangle 80,640 2320,643" \
    "${composite[@]}" -colorspace gray -depth 8 "$work/page.tif"
printf 'result=0\nkind=1\ncode=4403191320\nnumber=12345678\namount=88.00\nbuyer_name=深圳测试有限公司\n' > "$work/page.rec"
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
printf '%s\n' "$out" | grep -qx "cipher_area=$expected" || fail "cipher area: $out"
printf '%s\n' "$out" | grep -qx 'code=4403191320' || fail "code: $out"
printf '%s\n' "$out" | grep -qx 'kind=1' || fail "kind: $out"
printf '%s\n' "$out" | grep -qx 'decoded=1' || fail "decoded: $out"
printf '%s\n' "$out" | grep -qx 'buyer_name=深圳测试有限公司' || fail "names: $out"

# Bad input: no image, a damaged result file.
printf 'II*' > "$work/broken.tif"
if "$tool" recognise "$work/broken.tif" 2>/dev/null; then fail "a broken image was read"; fi
printf 'result=0\ncode=1\ncode=2\n' > "$work/page.rec"
if "$tool" recognise "$work/page.tif" 2>"$work/err"; then fail "a damaged result file was accepted"; fi
grep -q 'given twice' "$work/err" || fail "error text: $(cat "$work/err")"
echo "scan commands: ok"
