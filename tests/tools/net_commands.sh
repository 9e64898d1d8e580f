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

# The port is the peer's alone; a port that is no number is refused.
port=${url##*:}
if "$tool" peer --port "$port" > "$work/second.out" 2>&1; then fail "a second peer started on port $port"; fi
grep -q "cannot listen on 127.0.0.1:$port" "$work/second.out" || fail "second peer: $(cat "$work/second.out")"
rc=0; "$tool" peer --port 80x >/dev/null 2>&1 || rc=$?
[ "$rc" -eq 2 ] || fail "a port that is no number: status $rc"

# Malformed certification requests are refused as the service refuses them, never certified.
python3 - "$url" <<'PY' || fail "the loopback service certified a malformed request"
import json, sys, urllib.request
url = sys.argv[1] + "/wlrz/fpwlrz.do"
good = dict(nsrsbh="110101199001011234", action="wlrzhlht", fpdm="1100192130", fphm="00000009", kpyear="2019",
            kpmonth="08", kpday="15", gsbh="110101199001011234", miwen1="0" * 21, miwen2="0" * 21,
            miwen3="0" * 21, miwen4="0" * 21, jine="1.00", shuie="0.13")
cases = {"not JSON": b"{not json", "no encode": json.dumps({"requestId": "authInvoice"}).encode()}
for field, value in [("fpdm", "12"), ("fphm", ""), ("kpmonth", "13"), ("nsrsbh", "1"), ("jine", "abc"),
                     ("miwen1", ""), ("miwen2", "")]:
    query = dict(good, **{field: value})
    text = "&".join(k + "=" + v for k, v in query.items())
    cases[field] = json.dumps({"requestId": "authInvoice", "encode": text}).encode()
for name, body in cases.items():
    request = urllib.request.Request(url, data=body, headers={"Content-Type": "application/json"})
    reply = urllib.request.urlopen(request, timeout=10).read().decode()
    if "认证通过" in reply or "<RZJGCODE>0</RZJGCODE>" in reply:
        print(name, reply)
        sys.exit(1)
PY

kill "$peer_pid"; wait "$peer_pid" || true; peer_pid=
if submit "$url" > "$work/dead"; then fail "a stopped service certified the invoice"; fi
grep -qx 'result: -1' "$work/dead" || fail "dead service: $(cat "$work/dead")"

# Transport failures say why on standard error: refused, an HTTP status, a reply that is no envelope,
# a service that never answers.
submit "$url" > /dev/null 2> "$work/err" && fail "a closed port certified"
grep -q "no certification reply: 网络连接失败" "$work/err" || fail "refused: $(cat "$work/err")"
python3 - "$work/stub.port" <<'PY' &
import http.server, socket, sys, threading
class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        self.rfile.read(int(self.headers.get("Content-Length", 0)))
        if self.path.startswith("/status"):
            self.send_response(503); self.end_headers(); return
        if self.path.startswith("/silent"):
            threading.Event().wait(30); return
        body = b"<html>busy</html>"
        self.send_response(200); self.send_header("Content-Length", str(len(body))); self.end_headers()
        self.wfile.write(body)
    def log_message(self, *args): pass
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
open(sys.argv[1], "w").write(str(server.server_address[1]))
threading.Timer(60, server.shutdown).start()
server.serve_forever()
PY
stub_pid=$!
for _ in $(seq 50); do [ -s "$work/stub.port" ] && break; sleep 0.1; done
stub="http://127.0.0.1:$(cat "$work/stub.port")"
submit "$stub/status" > /dev/null 2> "$work/err" || true; grep -q "HTTP 503" "$work/err" || fail "status: $(cat "$work/err")"
submit "$stub/html" > /dev/null 2> "$work/err" || true; grep -q "not a certification reply envelope" "$work/err" || fail "html: $(cat "$work/err")"
submit "$stub/silent" > /dev/null 2> "$work/err" || true; grep -qi "timeout\|timed out" "$work/err" || fail "silent: $(cat "$work/err")"
kill "$stub_pid" 2>/dev/null || true

if "$tool" submit --server "$url" --taxpayer 1 --code 1 --number 1 --date 190815 --cipher "${cipher}9" 2>/dev/null; then
    fail "an 85-character cipher was accepted"
fi
if "$tool" submit --server "$url" 2>/dev/null; then fail "missing fields were accepted"; fi
if "$tool" peer --port 70000 2>/dev/null; then fail "a bad port was accepted"; fi
echo ok
