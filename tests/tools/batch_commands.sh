#!/usr/bin/env bash
# A batch day with the tool against the loopback batch-transfer service acting as the tax office:
# scan-files --batch stores the pages of a new enterprise without certifying them, batch-send uploads them in one batch file (its archived copy read by
# Python's zipfile and xmllint), batch-receive stores the office's results; a wrong password is
# refused with the service's message, and nothing is received twice.
set -euo pipefail
tool=$1
pages_tool="${VELTO_BINARY_DIR:-}/tests/support/pages/invoice-pages"
[ -x "$pages_tool" ] || { echo "invoice-pages is not built: skipped"; exit 0; }
work=$(mktemp -d)
peer_pid=
trap '[ -n "$peer_pid" ] && kill "$peer_pid" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

taxpayer=91110108MA01DE7N8X  # the buyer the pages name
"$tool" batch-peer --port 0 --enterprise "$taxpayer:Pw-7788" --answer-uploads > "$work/peer.out" 2>&1 &
peer_pid=$!
for _ in $(seq 100); do grep -q '^batch-transfer service at ' "$work/peer.out" && break; sleep 0.1; done
url=$(sed -n 's/^batch-transfer service at //p' "$work/peer.out")
[ -n "$url" ] || fail "the batch-transfer service did not start: $(cat "$work/peer.out")"

export VELTO_HOME="$work/home"
mkdir -p "$VELTO_HOME"
"$pages_tool" "$work/pages" 2 > /dev/null
scan=$("$tool" scan-files "$work/pages" --batch --enterprise "$taxpayer" 批量演示有限公司 --threads 1 2>&1) || fail "scan: $scan"
grep -qx '1 00000001 待认证' <<< "$scan" || fail "scan log: $scan"
[ "$(grep -c ' 255 0 - ' <<< "$scan")" = 2 ] || fail "stored as pending: $scan"

status=0
refused=$(printf 'wrong\n' | "$tool" batch-send --enterprise "$taxpayer" --server "$url" 2>&1) || status=$?
[ "$status" = 1 ] || fail "a wrong password was accepted: $refused"
grep -qF 'box [系统提示]: 密码有误！！！' <<< "$refused" || fail "wrong password: $refused"

sent=$(printf 'Pw-7788\n' | "$tool" batch-send --enterprise "$taxpayer" --server "$url" 2>&1) || fail "send: $sent"
grep -qF '共查询到 2 条符合提交条件的发票。' <<< "$sent" || fail "selection: $sent"
grep -qF 'box [系统提示]: 文件上传成功' <<< "$sent" || fail "upload: $sent"
grep -qF 'box [传出完成]: 抵扣联信息企业采集待认证数据已传出到文件' <<< "$sent" || fail "summary: $sent"
[ "$(grep -c ' 255 1 -$' <<< "$sent")" = 2 ] || fail "counted as submitted once: $sent"
archived=$(ls "$VELTO_HOME/$taxpayer/SEND/")
[[ "$archived" == RZ00100"$taxpayer"*.zip ]] || fail "archive: $archived"
python3 - "$VELTO_HOME/$taxpayer/SEND/$archived" "$work/batch.xml" <<'PY' || fail "the archived batch is no zip"
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
names = z.namelist()
assert len(names) == 1
open(sys.argv[2], "wb").write(z.read(names[0]))
PY
[ "$(xmllint --xpath 'string(/body/head/rows)' "$work/batch.xml")" = 2 ] || fail "rows of the batch"
[ "$(xmllint --xpath 'string(/body/data/row[1]/hm)' "$work/batch.xml")" = 00000001 ] || fail "first row of the batch"

received=$(printf 'Pw-7788\n' | "$tool" batch-receive --enterprise "$taxpayer" --server "$url" 2>&1) || fail "receive: $received"
grep -q '^result file .*RZ00101'"$taxpayer"'.*\.zip: 2 invoices$' <<< "$received" || fail "result file: $received"
[ "$(grep -c ' 0000000[12] 0 [0-9]* [0-9]' <<< "$received")" = 2 ] || fail "stored as passed, with the time: $received"

status=0
again=$(printf 'Pw-7788\n' | "$tool" batch-receive --enterprise "$taxpayer" --server "$url" 2>&1) || status=$?
[ "$status" = 1 ] || fail "a second receipt succeeded: $again"
grep -qF '无接收文件' <<< "$again" || fail "second receipt: $again"
echo "a batch day: stored, sent, answered and received; a wrong password refused; nothing received twice"
