#!/usr/bin/env bash
# pack and unpack against the tax service's side, played by transfer_oracle.py with the private key.
set -euo pipefail
tool=$1
here=$(cd "$(dirname "$0")/../velto/service/transfer" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
field() { python3 -c "import json,sys; print(json.load(sys.stdin)['$1'])"; }

keys=$(python3 "$here/make_key_file.py" "$work/KEY.DAT" --nsrsbh 91110000600037341L)
n=$(echo "$keys" | field n)
d=$(echo "$keys" | field d)

mkdir "$work/out" "$work/in"
head -c 7000 /dev/urandom > "$work/RZ00100.xml"
written=$("$tool" pack --key "$work/KEY.DAT" --nsrsbh 91110000600037341L "$work/RZ00100.xml" "$work/out")
[ "$written" = "$work/out/RZ00100.DAT" ] || fail "pack wrote $written"
facts=$(python3 "$here/transfer_oracle.py" decode "$written" "$work/decoded" --n "$n" --d "$d")
cmp -s "$work/decoded" "$work/RZ00100.xml" || fail "the service cannot read the packed file"
[ "$(echo "$facts" | field taxpayer)" = 91110000600037341L ] || fail "taxpayer number"

printf '<RZJG>ok</RZJG>' > "$work/result.xml"
python3 "$here/transfer_oracle.py" encode "$work/result.xml" "$work/RZ00101.DAT" --n "$n" --d "$d" >/dev/null
written=$("$tool" unpack --key "$work/KEY.DAT" "$work/RZ00101.DAT" "$work/in")
[ "$written" = "$work/in/RZ00101.xml" ] || fail "unpack wrote $written"
cmp -s "$written" "$work/result.xml" || fail "unpacked content"

head -c 60 "$work/RZ00101.DAT" > "$work/cut.DAT"
"$tool" unpack --key "$work/KEY.DAT" "$work/cut.DAT" "$work/in" 2>/dev/null && fail "a truncated file unpacked"
"$tool" pack --key "$work/missing.DAT" --nsrsbh 1 "$work/RZ00100.xml" "$work/out" 2>/dev/null && fail "pack without a key file"
"$tool" pack --nsrsbh 1 "$work/RZ00100.xml" "$work/out" 2>/dev/null && fail "pack without --key"
"$tool" unpack --key "$work/KEY.DAT" "$work/RZ00101.DAT" 2>/dev/null && fail "unpack without a target"
exit 0
