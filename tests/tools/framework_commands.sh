#!/usr/bin/env bash
# framework-check: against the loopback certification service, which answers the acceptance
# framework's exchange, it succeeds; against an address where nothing listens it fails with the
# framework's code and its message; it leaves no reply file behind.
set -euo pipefail
tool=$1
work=$(mktemp -d)
peer_pid=
trap '[ -n "$peer_pid" ] && kill "$peer_pid" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$tool" peer --port 0 > "$work/peer.out" &
peer_pid=$!
url=
for _ in $(seq 100); do
    url=$(sed -n 's/^certification service at //p' "$work/peer.out")
    [ -n "$url" ] && break
    sleep 0.1
done
[ -n "$url" ] || fail "the loopback service did not start"
mkdir "$work/tmp"

out=$(TMPDIR=$work/tmp XDG_RUNTIME_DIR= "$tool" framework-check "$url")
grep -q 'reachable' <<<"$out" || fail "framework-check against the service printed: $out"

set +e
said=$(TMPDIR=$work/tmp XDG_RUNTIME_DIR= "$tool" framework-check http://127.0.0.1:9 2>&1)
rc=$?
set -e
[ $rc -ne 0 ] || fail "framework-check against a closed port succeeded"
grep -q -- '-960011120' <<<"$said" || fail "framework-check does not give the code: $said"
grep -q '网络不通' <<<"$said" || fail "framework-check does not give the message: $said"
[ -z "$(ls -A "$work/tmp")" ] || fail "private files left behind: $(ls -R "$work/tmp")"
"$tool" framework-check >/dev/null 2>&1 && fail "framework-check without an address succeeded"
echo ok
