#!/usr/bin/env bash
# peer and submit: a certification over real HTTP against the loopback service, a repeat, a dead
# service and bad input.
set -euo pipefail
tool=$1
work=$(mktemp -d)
peer_pid=
cleanup() { [ -n "$peer_pid" ] && kill "$peer_pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$tool" peer --port 0 > "$work/peer.out" &
peer_pid=$!
for _ in $(seq 100); do grep -q '^certification service at ' "$work/peer.out" && break; sleep 0.1; done
url=$(sed -n 's/^certification service at //p' "$work/peer.out")
[ -n "$url" ] || fail "the peer printed no address"

cipher=012345678901234567890123456789012345678901234567890123456789012345678901234567890123
submit() { "$tool" submit --server "$1" --taxpayer 110101199001011234 --code 1100192130 --number 00000001 \
    --date 190815 --cipher "$cipher" --buyer-name '北京&公司' --amount 100.00 --tax 13.00 --timeout 3000; }

submit "$url" > "$work/first" || fail "first certification: $(cat "$work/first")"
grep -qx 'CODE: 0' "$work/first" || fail "CODE in $(cat "$work/first")"
grep -qx 'RZJGCODE: 0' "$work/first" || fail "RZJGCODE in $(cat "$work/first")"
grep -qE '^time: [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8}$' "$work/first" || fail "time in $(cat "$work/first")"

submit "$url" > "$work/second" || fail "repeat: $(cat "$work/second")"
grep -qx 'RZJGCODE: 1002' "$work/second" || fail "repeat code in $(cat "$work/second")"
grep -qx 'shown: \[提示\] 当前发票已认证，不得重复认证!' "$work/second" || fail "repeat box in $(cat "$work/second")"

kill "$peer_pid"; wait "$peer_pid" || true; peer_pid=
if submit "$url" > "$work/dead"; then fail "a stopped service certified the invoice"; fi
grep -qx 'result: -1' "$work/dead" || fail "dead service: $(cat "$work/dead")"

if "$tool" submit --server "$url" --taxpayer 1 --code 1 --number 1 --date 190815 --cipher "${cipher}9" 2>/dev/null; then
    fail "an 85-character cipher was accepted"
fi
if "$tool" submit --server "$url" 2>/dev/null; then fail "missing fields were accepted"; fi
if "$tool" peer --port 70000 2>/dev/null; then fail "a bad port was accepted"; fi
echo ok
