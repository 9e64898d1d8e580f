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

mkdir -p "$work/pages" "$work/home" "$work/race"
run() { VELTO_HOME="$work/home" "$tool" scan-files "$work/pages" --server "$url" --n "$n" --e "$e" --password pw 2>/dev/null || true; }
first=$(run)
grep -qxF "database $work/pages/db/RuRid9a.mdb (new)" <<< "$first" || fail "first run: $first"
second=$(run)
grep -qxF "database $work/pages/db/RuRid9a.mdb (kept from an earlier run, 0 invoices stored before this run)" <<< "$second" \
    || fail "second run: $second"

# A folder that is not there is refused, and nothing is made in its place.
status=0
missing=$(VELTO_HOME="$work/home" "$tool" scan-files "$work/new/pages" --server "$url" --n "$n" --e "$e" --password pw 2>&1) || status=$?
[ "$status" -ne 0 ] || fail "a missing folder was accepted: $missing"
grep -qF "no such folder: $work/new/pages" <<< "$missing" || fail "missing folder: $missing"
[ ! -e "$work/new" ] || fail "the missing folder was made"

# Two first runs at once end up with one complete database that both used: one made it, the other kept it.
race() { VELTO_HOME="$work/home" "$tool" scan-files "$work/race" --server "$url" --n "$n" --e "$e" --password pw 2>/dev/null || true; }
race > "$work/race1" & first_pid=$!
race > "$work/race2" & second_pid=$!
wait "$first_pid" "$second_pid"
[ "$(ls -A "$work/race/db")" = "RuRid9a.mdb" ] || fail "files beside the raced database: $(ls -A "$work/race/db")"
made=$(cat "$work/race1" "$work/race2" | grep -cxF "database $work/race/db/RuRid9a.mdb (new)" || true)
kept=$(cat "$work/race1" "$work/race2" | grep -cF "database $work/race/db/RuRid9a.mdb (kept from an earlier run" || true)
[ "$made" = 1 ] && [ "$kept" = 1 ] || fail "raced runs: $(cat "$work/race1" "$work/race2")"
"$tool" db-schema "$work/race/db/RuRid9a.mdb" --password pw > /dev/null || fail "the raced database does not open"
echo "scan-files says which database it uses, makes a missing folder, and two first runs share one database"
