#!/usr/bin/env bash
# protect-setting: the value from standard input lands protected in the settings file, readable with
# the program folder's key through Python's AES-GCM and nowhere in clear.
set -euo pipefail
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
export VELTO_HOME="$work"

[ "$(printf '503172\n' | "$tool" protect-setting RzSetup DefaultEnterprisePassword)" = "$work/Tessimor.ini" ] ||
    fail "protect-setting output"
grep -q '503172' "$work/Tessimor.ini" && fail "the value is in clear"
[ "$(stat -c %a "$work/secret.key")" = 600 ] || fail "key file mode"
stored=$(tr -d '\r' < "$work/Tessimor.ini" | sed -n 's/^DefaultEnterprisePassword=//p')
plain=$(python3 - "$work/secret.key" "$stored" DefaultEnterprisePassword <<'PY'
import base64, sys
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
raw = base64.b64decode(sys.argv[2], validate=True)
assert raw[0] == 1
key = open(sys.argv[1], 'rb').read()
sys.stdout.write(AESGCM(key).decrypt(raw[1:13], raw[13:], sys.argv[3].encode()).decode())
PY
)
[ "$plain" = 503172 ] || fail "decrypted value '$plain'"

printf 'Px-1\n' | "$tool" protect-setting CODE ProxyPassword "$work/config.ini" >/dev/null || fail "other file"
grep -q 'Px-1' "$work/config.ini" && fail "proxy password in clear"
grep -q '^\[CODE\]' "$work/config.ini" || fail "section missing"
printf '' | "$tool" protect-setting RzSetup X >/dev/null 2>&1 && fail "empty value accepted"
"$tool" protect-setting RzSetup </dev/null >/dev/null 2>&1 && fail "missing key accepted"
echo ok
