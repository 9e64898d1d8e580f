#!/usr/bin/env bash
# db-init, db-schema and fpid: the enterprise folder tree, an encrypted database plain sqlite3 cannot
# read, its tables, and invoice keys against Python's hashlib.
set -euo pipefail
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

ent="$work/91440300MA5ABCDE1X"
[ "$("$tool" db-init "$ent" --password 'pa ss')" = "$ent/RuRid9a.mdb" ] || fail "db-init output"
for d in SEND update DATA DATA/RECV DATA/Temp BKUP XML FPIMG; do [ -d "$ent/$d" ] || fail "folder $d missing"; done
[ -s "$ent/RuRid9a.mdb" ] || fail "database missing"
sqlite3 "$ent/RuRid9a.mdb" 'SELECT count(*) FROM sqlite_master;' >/dev/null 2>&1 && fail "plain sqlite3 read the database"

"$tool" db-schema "$ent/RuRid9a.mdb" --password 'pa ss' > "$work/schema"
grep -qx 'RZ_FPDKL_MX' "$work/schema" || fail "db-schema lacks RZ_FPDKL_MX"
grep -qx '  RZYF INTEGER' "$work/schema" || fail "RZYF is not an integer"
grep -qx '  ID INTEGER' "$work/schema" || fail "goods-line ID is not an integer"
grep -qx '  QD_BZ TEXT DEFAULT '"'N'" "$work/schema" || fail "QD_BZ default"
[ "$(grep -c '^[A-Za-z]' "$work/schema")" = 12 ] || fail "expected 12 tables"

# The password may come from the environment; running db-init again changes nothing.
VELTO_DB_PASSWORD='pa ss' "$tool" db-init "$ent" >/dev/null || fail "db-init on an existing database"
VELTO_DB_PASSWORD='pa ss' "$tool" db-schema "$ent/RuRid9a.mdb" | cmp -s - "$work/schema" || fail "second db-init changed the schema"
"$tool" db-schema "$ent/RuRid9a.mdb" --password wrong >/dev/null 2>&1 && fail "wrong password accepted"
"$tool" db-init "$work/other" >/dev/null 2>&1 && fail "db-init without a password succeeded"
"$tool" db-schema "$work/missing.mdb" --password x >/dev/null 2>&1 && fail "db-schema of a missing file succeeded"
[ -e "$work/missing.mdb" ] && fail "db-schema created a file"

# An empty password is refused before anything is made; a new database appears only complete (no
# temporary file is left beside it).
rc=0; "$tool" db-init "$work/empty" --password '' >/dev/null 2>&1 || rc=$?
[ "$rc" -eq 2 ] || fail "db-init with an empty password: status $rc"
[ -e "$work/empty" ] && fail "db-init with an empty password created $work/empty"
[ "$(ls "$ent")" = "$(printf 'BKUP\nDATA\nFPIMG\nRuRid9a.mdb\nSEND\nXML\nupdate')" ] || fail "files beside the database: $(ls "$ent")"

# A database that opens but is damaged inside is reported (the sqlcipher shell breaks an index).
cp "$ent/RuRid9a.mdb" "$work/damaged.mdb"
sqlcipher "$work/damaged.mdb" >/dev/null <<'SQL' || fail "sqlcipher could not prepare the damaged copy"
PRAGMA key = 'pa ss';
INSERT INTO RZ_FPDKL_MX (FPID, FPMW) VALUES ('k1', 'm1');
PRAGMA writable_schema = 1;
UPDATE sqlite_master SET sql = 'CREATE INDEX IDX_RZ_FPDKL_MX_FPID ON RZ_FPDKL_MX (FPMW)' WHERE name = 'IDX_RZ_FPDKL_MX_FPID';
SQL
rc=0; "$tool" db-schema "$work/damaged.mdb" --password 'pa ss' > /dev/null 2> "$work/err" || rc=$?
[ "$rc" -eq 1 ] || fail "db-schema of a damaged database: status $rc"
grep -q 'is damaged' "$work/err" || fail "db-schema did not report the damage: $(cat "$work/err")"

# db-init over a damaged database, or a file that is no database, says so and fails.
mkdir -p "$work/broken"
cp "$work/damaged.mdb" "$work/broken/RuRid9a.mdb"
rc=0; "$tool" db-init "$work/broken" --password 'pa ss' > /dev/null 2> "$work/err" || rc=$?
[ "$rc" -eq 1 ] || fail "db-init of a damaged database: status $rc"
grep -q 'is damaged' "$work/err" || fail "db-init did not report the damage: $(cat "$work/err")"
mkdir -p "$work/garbage"
head -c 4096 /dev/urandom > "$work/garbage/RuRid9a.mdb"
rc=0; "$tool" db-init "$work/garbage" --password 'pa ss' > /dev/null 2> "$work/err" || rc=$?
[ "$rc" -ne 0 ] || fail "db-init over a file that is no database succeeded"
[ -s "$work/err" ] || fail "db-init over a file that is no database said nothing"

cipher='0123<>+-*/4567'
tax=110101199001011234
expected=$(printf '%s%s' "$cipher" "$tax" | python3 -c 'import hashlib,sys; print(hashlib.md5(sys.stdin.buffer.read()).hexdigest()[16:])')
[ "$("$tool" fpid "$cipher" "$tax")" = "$expected" ] || fail fpid
"$tool" fpid only-one >/dev/null 2>&1 && fail "fpid with one argument succeeded"
echo "velto-tool database commands work and agree with sqlite3 and python"
