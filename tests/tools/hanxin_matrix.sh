#!/usr/bin/env bash
# hanxin-matrix against symbols made by zint: payload, version, level and mask read back, and clean
# errors for truncated, damaged and malformed matrix files.
set -euo pipefail
tool=$1
command -v zint >/dev/null || { echo "zint is not installed: skipped"; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

check() {  # version secure mask data
    zint -b HANXIN --vers="$1" --secure="$2" --mask="$3" -d "$4" --dump > "$work/m.txt" 2>/dev/null
    expected="$(printf '%s' "$4" | iconv -f UTF-8 -t GB18030 | od -An -tx1 | tr -d ' \n')
version $1 level $(($2 - 1)) mask $3"
    [ "$("$tool" hanxin-matrix "$work/m.txt")" = "$expected" ] || fail "version $1 secure $2 mask $3"
}
check 1 1 0 12345
check 11 2 1 text
check 22 4 3 "汉信码 0123"
check 84 3 2 "Invoice 发票"

zint -b HANXIN --vers=11 --secure=2 --mask=1 -d "text" --dump > "$work/m.txt"
head -n 40 "$work/m.txt" > "$work/short.txt"
"$tool" hanxin-matrix "$work/short.txt" > "$work/out" 2>/dev/null && fail "a truncated matrix decoded"
grep -Eq '^error -(2|5)$' "$work/out" || fail "a truncated matrix: $(cat "$work/out")"

# rows 12 to 30 inverted: far more wrong codewords than the level corrects
awk 'NR >= 12 && NR <= 30 { gsub(/[0-9A-F]/, "F") } { print }' "$work/m.txt" > "$work/damaged.txt"
"$tool" hanxin-matrix "$work/damaged.txt" > "$work/out" 2>/dev/null && fail "a damaged matrix decoded"
grep -Eq '^error -9$' "$work/out" || fail "a damaged matrix: $(cat "$work/out")"

printf 'FE 8A ZZ\n' > "$work/bad.txt"
set +e
"$tool" hanxin-matrix "$work/bad.txt" >/dev/null 2>&1; [ $? -eq 2 ] || fail "a file that is not hexadecimal"
"$tool" hanxin-matrix "$work/missing.txt" >/dev/null 2>&1; [ $? -eq 2 ] || fail "a missing file"
set -e
echo ok
