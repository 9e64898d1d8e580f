#!/usr/bin/env bash
# quarn-demo-invoices: a demo workspace made and kept by a second run, and each failure named by its
# real cause (no province file, no province 11, a bad period, a bad taxpayer number, a folder that
# cannot be made), never as the province address.
set -euo pipefail
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
nsr=91110108MA01DEMO8X

expect_failure() {  # what the error must say, then the arguments
  local want=$1; shift
  local rc=0
  "$tool" quarn-demo-invoices "$@" > /dev/null 2> "$work/err" || rc=$?
  [ "$rc" -ne 0 ] || fail "quarn-demo-invoices $* succeeded"
  grep -qF -- "$want" "$work/err" || fail "quarn-demo-invoices $*: expected '$want', got: $(cat "$work/err")"
  if grep -q '省份地址获取错误' "$work/err"; then fail "quarn-demo-invoices $* blamed the province address"; fi
}

expect_failure "config.xml is missing" "$work/q" "$nsr" 演示企业 202612
printf '<?xml version="1.0"?><provinces><province xh="12" url="http://127.0.0.1:1" backup="http://127.0.0.1:1"/></provinces>' \
    > "$work/q/config.xml"
expect_failure "names no province 11" "$work/q" "$nsr" 演示企业 202612
expect_failure "period must be YYYYMM" "$work/q" "$nsr" 演示企业 2026-12
expect_failure "period must be YYYYMM" "$work/q" "$nsr" 演示企业 202613
touch "$work/file"
expect_failure "cannot create the program folder" "$work/file/q" "$nsr" 演示企业 202612

printf '<?xml version="1.0"?><provinces><province xh="11" url="http://127.0.0.1:1" backup="http://127.0.0.1:1"/></provinces>' \
    > "$work/q/config.xml"
expect_failure "is no taxpayer number" "$work/q" 123 演示企业 202612
out=$("$tool" quarn-demo-invoices "$work/q" "$nsr" 演示企业 202612) || fail "a demo workspace was not made"
[ "$out" = "demo workspace $work/q/$nsr/$nsr.mdb with 36 invoices" ] || fail "output: $out"
out=$("$tool" quarn-demo-invoices "$work/q" "$nsr" 演示企业 202612) || fail "a second run failed"
[ "$out" = "demo workspace $work/q/$nsr/$nsr.mdb (kept)" ] || fail "second output: $out"
echo "quarn-demo-invoices makes its workspace and names the real cause of each failure"
