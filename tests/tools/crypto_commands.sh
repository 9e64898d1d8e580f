#!/usr/bin/env bash
# md5, des-encrypt/-decrypt, rsa, base64-encode/-decode and encode, each against an outside program.
set -euo pipefail
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

head -c 100003 /dev/urandom > "$work/data"
[ "$("$tool" md5 "$work/data")" = "$(md5sum < "$work/data" | cut -c1-32)" ] || fail md5
"$tool" md5 "$work/missing" 2>/dev/null && fail "md5 of a missing file succeeded"

head -c 4096 /dev/urandom > "$work/blocks"
key=0123456789abcdef
"$tool" des-encrypt $key < "$work/blocks" > "$work/enc"
openssl enc -des-ecb -nopad -K $key -provider legacy -provider default < "$work/blocks" > "$work/enc.openssl"
cmp -s "$work/enc" "$work/enc.openssl" || fail des-encrypt
"$tool" des-decrypt $key < "$work/enc" | cmp -s - "$work/blocks" || fail des-decrypt
printf 'abc' | "$tool" des-encrypt $key >/dev/null 2>&1 && fail "des-encrypt of a partial block succeeded"
"$tool" des-encrypt 0123 </dev/null >/dev/null 2>&1 && fail "des-encrypt with a short key succeeded"

n=c84f723115037f01b717673a92e9e12cc60a5a5c56eae980aa1ad42c6a0d2391
expected=$(python3 -c "r=pow(0x3132333435363738,0x10001,0x$n); print(r.to_bytes((r.bit_length()+7)//8,'big').hex())")
[ "$("$tool" rsa $n 010001 3132333435363738)" = "$expected" ] || fail rsa
"$tool" rsa 00 03 05 >/dev/null 2>&1 && fail "rsa with a zero modulus succeeded"

[ "$("$tool" base64-encode < "$work/blocks")" = "$(base64 -w0 < "$work/blocks")" ] || fail base64-encode
base64 < "$work/blocks" | "$tool" base64-decode | cmp -s - "$work/blocks" || fail base64-decode

d=b609f54603c9dc978b741a5d51fc78a463720ac041046dbcd8880d2d36297fed
printf 'NSRSBH=110101199001011234&FPDM=1100' > "$work/request"
encoded=$("$tool" encode --n $n --e 010001 < "$work/request")
[ "${encoded:0:26}" = "VQ000000200000002300000028" ] || [ "${encoded:0:10}" = "VQ0000001f" ] || fail "encode header ${encoded:0:26}"
wl=$((16#${encoded:2:8}))
reqkey=$(python3 -c "print(pow(int('${encoded:26:$((2*wl))}',16),0x$d,0x$n).to_bytes(8,'big').hex())")
echo -n "${encoded:$((26+2*wl))}" | xxd -r -p | openssl enc -d -des-ecb -nopad -K "$reqkey" -provider legacy -provider default \
  | head -c 35 | cmp -s - "$work/request" || fail "encode body"
"$tool" encode --n 01 --e 03 < "$work/request" >/dev/null 2>&1 && fail "encode under a one-byte modulus succeeded"
"$tool" no-such-command >/dev/null 2>&1 && fail "unknown command accepted"
echo "velto-tool crypto commands agree with md5sum, openssl, python and base64"
