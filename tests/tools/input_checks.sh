#!/usr/bin/env bash
# Every command checks its input before doing anything: unknown options, text that is not Base64,
# launcher fields that cannot travel, invoice keys of bad input, and help texts. One table of cases:
# name | expected exit status | text expected on standard error (or, for status 0, standard output)
# | standard input | arguments.
set -uo pipefail
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

thirteen() { for i in $(seq 13); do printf 'f%s\n' "$i"; done; }
fields_with() { for i in $(seq 13); do if [ "$i" = "$1" ]; then printf '%s\n' "$2"; else printf 'f%s\n' "$i"; fi; done; }
sub='--server http://127.0.0.1:9 --taxpayer 110101199001011234 --code 1100192130 --number 00000001 --date 190815'
cipher84=$(printf '0%.0s' $(seq 84))

check() {
    local name=$1 status=$2 pattern=$3 input=$4; shift 4
    local out err rc
    out=$(printf '%b' "$input" | "$tool" "$@" 2>"$work/err"); rc=$?
    err=$(cat "$work/err")
    local text=$err
    [ "$status" -eq 0 ] && text=$out
    if [ "$rc" -ne "$status" ] || ! grep -qF -- "$pattern" <<<"$text"; then
        echo "FAIL: $name: status $rc (expected $status); stdout: ${out:0:200}; stderr: ${err:0:300}" >&2
        failures=$((failures + 1))
    fi
}

# Unknown options are refused by every command, before it runs.
check "md5 unknown option"        2 "unknown option --bogus"  ""  md5 --bogus "$0"
check "db-schema misspelt option" 2 "unknown option --pasword" "" db-schema x.mdb --pasword p
check "peer misspelt option"      2 "unknown option --prot"   ""  peer --prot 0
check "cipher-area misspelt"      2 "unknown option --mod"    ""  cipher-area x.png --mod 2
check "submit unknown option"     2 "unknown option --colour" ""  submit $sub --cipher "$cipher84" --colour red
check "pack unknown option"       2 "unknown option --kye"    ""  pack --kye K --nsrsbh N a b
check "option with a value"       2 "unknown option --x"      ""  base64-encode --x=1
check "a known option passes"     0 "QUJD"                    "ABC" base64-encode
check "help of a command"         0 "usage: velto-tool fpid"  ""  fpid --help

# base64-decode takes standard Base64 only.
check "base64 valid"              0 "ABC"                 "QUJD\n"  base64-decode
check "base64 fill"               0 "AB"                  "QUI=\n"  base64-decode
check "base64 over lines"         0 "ABCABC"              "QUJD\nQUJD\n" base64-decode
check "base64 bad character"      2 "character 4 is not Base64" "QUJ!\n" base64-decode
check "base64 short group"        2 "not a multiple of 4" "QUJ\n"   base64-decode
check "base64 inner fill"         2 "character 4 is not Base64" "QU=D\n" base64-decode
check "base64 three fills"        2 'more than two "="'   "Q===\n"  base64-decode

# Launcher parameters: fields that would not come back are refused; a bad parameter says which check
# failed.
check "callparams 13 fields"      0 '$01'                 "$(thirteen)" callparams-encode
check "callparams 12 fields"      2 "expected 13 lines"   "$(thirteen | head -n 12)" callparams-encode
check "callparams separator"      2 'field 3 holds "</>"' "$(fields_with 3 'a</>b')" callparams-encode
check "callparams not UTF-8"      2 "field 5 is not UTF-8" "$(fields_with 5 $'\xff')" callparams-encode
check "callparams frame"          1 'must be "$"'         ""  callparams-decode 'QUJD'
check "callparams code"           1 'the code is "02"'    ""  callparams-decode '$02QUJD$'
check "callparams field count"    1 "holds 1 fields"      ""  callparams-decode '$01QUJD$'

# Invoice keys only of real input.
check "fpid empty cipher"         2 "cipher text is empty" "" fpid "" 110101199001011234
check "fpid short taxpayer"       2 "15 to 20 characters" ""  fpid 0123 12345
check "fpid valid"                0 ""                    ""  fpid 0123 110101199001011234

# Certification requests are checked with the scan window's own rules before anything is sent (the
# server address here has nothing listening: a check that let a case through would fail on it).
check "submit month 13"           2 "month 13"            ""  submit $sub --cipher "$cipher84" --date 191315
check "submit 30 February"        2 "no day 30"           ""  submit $sub --cipher "$cipher84" --date 190230
check "submit date letters"       2 "six digits"          ""  submit $sub --cipher "$cipher84" --date 19081a
check "submit code"               2 "10 or 12 digits"     ""  submit $sub --cipher "$cipher84" --code 12345
check "submit number"             2 "8 digits"            ""  submit $sub --cipher "$cipher84" --number 1234567
check "submit buyer id"           2 "--buyer-id must be"  ""  submit $sub --cipher "$cipher84" --buyer-id 123
check "submit amount"             2 "--amount must be"    ""  submit $sub --cipher "$cipher84" --amount 100
check "submit tax"                2 "--tax must be"       ""  submit $sub --cipher "$cipher84" --tax 1.5
check "submit 85 characters"      2 "85 characters"       ""  submit $sub --cipher "${cipher84}9"
# Lengths are counted in characters: 84 characters in 140 bytes pass the length check and are then
# refused as no cipher text.
check "submit 84 characters, 140 bytes" 2 "other than printable ASCII" "" \
    submit $sub --cipher "$(printf '密%.0s' $(seq 28))$(printf '0%.0s' $(seq 56))"
check "submit 112 characters"     1 "no certification reply: 网络连接失败" "" submit $sub --cipher "$(printf '0%.0s' $(seq 112))"

# The loopback services listen only where they are told: a port that is no number from 0 to 65535 is
# refused, never read as 0 (a free port) or as its leading digits.
port_refusal='--port takes a number from 0 to 65535, not'
check "peer port letters"             2 "$port_refusal \"abc\""   ""  peer --port abc
check "batch-peer port letters"       2 "$port_refusal \"abc\""   ""  batch-peer --port abc
check "deduction-peer port letters"   2 "$port_refusal \"abc\""   ""  deduction-peer --port abc
check "batch-peer port digits first"  2 "$port_refusal \"80x\""   ""  batch-peer --port 80x
check "deduction-peer port empty"     2 "$port_refusal \"\""      ""  deduction-peer --port ""
check "deduction-peer port too large" 2 "$port_refusal \"65536\"" ""  deduction-peer --port 65536
check "batch-peer port negative"      2 "$port_refusal \"-1\""    ""  batch-peer --port -1

# Help texts explain the codes a command prints.
check "hanxin-decode codes"       0 "-9 too many damaged" ""  hanxin-decode --help
check "cipher-area status"        0 "exit status 0 only when all four" "" cipher-area --help

[ "$failures" -eq 0 ] || { echo "$failures case(s) failed" >&2; exit 1; }
echo "every command checks its input"
