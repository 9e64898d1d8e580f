#!/usr/bin/env bash
# The demo's deduction service and the workspace Quarn's first download makes of it agree on which
# invoices are selected: the workspace's selected invoices (read with the sqlcipher shell) are exactly
# those the service sums in its confirmation summary (asked with curl), so 勾选确认 is not refused.
set -euo pipefail
tool=$1
work=$(mktemp -d)
peer_pid=
trap '[ -n "$peer_pid" ] && kill "$peer_pid" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
export ASAN_OPTIONS=detect_leaks=0

number=91110108MA01DEMO8X
"$tool" deduction-peer --port 0 --taxpayer "$number:Demo1234" --invoices 12 > "$work/peer" &
peer_pid=$!
for _ in $(seq 100); do grep -q '^deduction service at ' "$work/peer" && break; sleep 0.1; done
url=$(sed -n 's/^deduction service at //p' "$work/peer")
[ -n "$url" ] || fail "the service did not start"

home="$work/home"
mkdir -p "$home"
printf '<?xml version="1.0"?><provinces><province xh="11" url="%s" backup="%s"/></provinces>' "$url" "$url" > "$home/config.xml"
fields="$number</>演示科技有限公司</>11</>Demo1234</></></></></>N</></></></>"
param="\$01$(printf '%s' "$fields" | iconv -f UTF-8 -t GBK | base64 -w0)\$"
QUARN_HOME="$home" "$tool" quarn-sync "$param" > "$work/sync" 2>&1 || fail "quarn-sync: $(cat "$work/sync")"

key=$(head -c 64 "$home/quarn-db.key")
local_selected=$(sqlcipher "$home/$number/$number.mdb" "PRAGMA key=\"x'$key'\";" \
  "SELECT COUNT(*) FROM dzdz_fpxxb WHERE QuarnBZ = -1 AND RZZT = '00';" | tail -1)

post() { curl -s -X POST -H 'Content-Type: application/json;charset=UTF-8' --data "$1" "$url"; }
session=$(post "{\"call\":\"login\",\"nsrsbh\":\"$number\",\"zskl\":\"Demo1234\"}" | python3 -c 'import json,sys; print(json.load(sys.stdin)["session"])')
summary=$(post "{\"call\":\"TsQrhz\",\"session\":\"$session\"}" | python3 -c 'import json,sys; print(json.load(sys.stdin)["message"])')
service_selected=$(printf '%s' "$summary" | python3 -c 'import sys; print(sys.stdin.read().split("*")[0].split("~")[3])')

[ "$local_selected" -ge 1 ] || fail "the demo has no selected invoice ($local_selected)"
[ "$local_selected" = "$service_selected" ] || fail "workspace $local_selected selected, service $service_selected ($summary)"
echo ok
