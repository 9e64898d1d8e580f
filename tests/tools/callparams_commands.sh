#!/usr/bin/env bash
# callparams-encode and callparams-decode against parameters built by Python's base64 over GBK.
set -euo pipefail
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VELTO_HOME="$work/home"
mkdir -p "$VELTO_HOME"
fail() { echo "FAIL: $*" >&2; exit 1; }

printf '%s\n' 91440300MA5F0XYZ1A 深圳市某某贸易有限公司 '' 证书口令 http://rz.example:7001 http://ys.example \
  op01 操作员口令 Y 10.0.0.9 40000 proxyuser '' > "$work/fields"
python_param() {  # code, then the fields file
  python3 -c 'import base64,sys
f=open(sys.argv[2],encoding="utf-8").read().split("\n")[:-1]
sys.stdout.write("$"+sys.argv[1]+base64.b64encode("</>".join(f).encode("gbk")).decode()+"$")' "$1" "$2"
}

[ "$("$tool" callparams-encode < "$work/fields")" = "$(python_param 01 "$work/fields")" ] || fail encode
"$tool" callparams-decode "$(python_param 01 "$work/fields")" > "$work/decoded" || fail "decode refused a valid parameter"
cmp -s "$work/decoded" "$work/fields" || fail decode

refusal='请确认当前使用的扫描认证版本是否与Corvane匹配！'
for bad in "$(python_param 02 "$work/fields")" '$01$' '' 'x$01QQ==$'; do
  if "$tool" callparams-decode "$bad" > /dev/null 2> "$work/err"; then fail "accepted '$bad'"; fi
  grep -qF "$refusal" "$work/err" || fail "no refusal text for '$bad'"
done
head -n 12 "$work/fields" > "$work/twelve"
python_param 01 "$work/twelve" > "$work/p12"
"$tool" callparams-decode "$(cat "$work/p12")" > /dev/null 2>&1 && fail "12 fields accepted"
"$tool" callparams-encode < "$work/twelve" > /dev/null 2>&1 && fail "encode took 12 lines"
[ -z "$(ls -A "$VELTO_HOME")" ] || fail "the tool wrote files"
echo "callparams commands agree with python"
