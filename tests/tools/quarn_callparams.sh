#!/usr/bin/env bash
# quarn-callparams-decode against parameters built by Python's base64 over GBK: any code is taken,
# passwords never printed, nothing written to the current folder.
set -euo pipefail
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

param() {  # code, then 13 fields
  python3 -c 'import base64,sys
sys.stdout.write("$"+sys.argv[1]+base64.b64encode("</>".join(sys.argv[2:]).encode("gbk")).decode()+"$")' "$@"
}

p=$(param 7Q 91110000600037341X 外贸公司 11 证书口令 a b c d Y proxy.local 3128 user 代理口令)
"$tool" quarn-callparams-decode "$p" > out || fail "valid parameter refused"
grep -qx 'F_Nsrsbh 91110000600037341X' out || fail "taxpayer number"
grep -qx 'F_Qymc 外贸公司' out || fail "company name"
grep -qx 'F_ProxyPort 3128' out || fail "proxy port"
grep -q '证书口令\|代理口令' out && fail "a password was printed"
[ -e config.ini ] && fail "a settings file was written in the current folder"

for bad in "$(param 01 '' 外贸公司 11 a a b c d Y p 1 u w)" "$(param 01 91110000600037341X n '' a a b c d Y p 1 u w)" \
           "$(param 01 a b c)" '$01$' ''; do
  if "$tool" quarn-callparams-decode "$bad" > /dev/null 2> err; then fail "accepted '$bad'"; fi
  grep -qF '调用参数出错，客户端版本不匹配' err || fail "no refusal text for '$bad'"
done
echo ok
