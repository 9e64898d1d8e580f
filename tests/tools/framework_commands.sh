#!/usr/bin/env bash
# framework-check: without the acceptance framework it says so and fails, and
# leaves no reply file behind.
set -euo pipefail
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

set +e
out=$(TMPDIR=$work XDG_RUNTIME_DIR= "$tool" framework-check https://127.0.0.1:9/rz)
rc=$?
set -e
[ $rc -eq 1 ] || fail "framework-check exit code $rc"
[ -z "$out" ] || fail "framework-check printed: $out"
said=$(TMPDIR=$work XDG_RUNTIME_DIR= "$tool" framework-check https://127.0.0.1:9/rz 2>&1 || true)
grep -q 'not available on this system' <<<"$said" || fail "framework-check does not say that the framework is not available: $said"
[ -z "$(ls -A "$work")" ] || fail "private files left behind: $(ls -R "$work")"
"$tool" framework-check >/dev/null 2>&1 && fail "framework-check without an address succeeded"
echo ok
