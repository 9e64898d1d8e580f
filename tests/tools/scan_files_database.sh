#!/usr/bin/env bash
# scan-files says which database it stores into: a new one in FOLDER/db on the first run, the same one
# kept (with the number of invoices it already held) on the next; against the loopback certification
# service the tool itself runs.
set -euo pipefail
tool=$1
work=$(mktemp -d)
peer_pid=
trap '[ -n "$peer_pid" ] && kill "$peer_pid" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$tool" peer --port 0 > "$work/peer.out" 2>&1 &
peer_pid=$!
for _ in $(seq 100); do grep -q '^service key: ' "$work/peer.out" && break; sleep 0.1; done
url=$(sed -n 's/^certification service at //p' "$work/peer.out")
n=$(sed -n 's/^service key: --n \([0-9a-f]*\) --e .*/\1/p' "$work/peer.out")
e=$(sed -n 's/^service key: --n [0-9a-f]* --e \([0-9a-f]*\).*/\1/p' "$work/peer.out")
[ -n "$url" ] && [ -n "$n" ] && [ -n "$e" ] || fail "the loopback service did not start: $(cat "$work/peer.out")"

mkdir -p "$work/pages" "$work/home"
run() { VELTO_HOME="$work/home" "$tool" scan-files "$work/pages" --server "$url" --n "$n" --e "$e" --password pw 2>/dev/null || true; }
first=$(run)
grep -qxF "database $work/pages/db/RuRid9a.mdb (new)" <<< "$first" || fail "first run: $first"
second=$(run)
grep -qxF "database $work/pages/db/RuRid9a.mdb (kept from an earlier run, 0 invoices stored before this run)" <<< "$second" \
    || fail "second run: $second"
echo "scan-files says which database it uses"
