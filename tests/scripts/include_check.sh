#!/usr/bin/env bash
# scripts/check-includes passes the source tree and fails each planted wrong-way include, naming it.
set -euo pipefail
src="${VELTO_SOURCE_DIR:?}"
check="$src/scripts/check-includes"
"$check" --root "$src"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fails=0
# plant NAME FILE INCLUDE EXPECT: a tree holding FILE with one include line; EXPECT "ok" or a text
# the report must contain.
plant() {
    local name=$1 file=$2 include=$3 expect=$4
    local tree="$work/$name"
    mkdir -p "$tree/$(dirname "$file")"
    printf '// planted\n#include "%s"\n' "$include" > "$tree/$file"
    local out status=0
    out=$("$check" --root "$tree" 2>&1) || status=$?
    if [ "$expect" = ok ]; then
        [ "$status" -eq 0 ] || { echo "FAIL $name: refused a proper include: $out"; fails=$((fails + 1)); }
    else
        if [ "$status" -ne 1 ] || ! grep -qF "$file:2: includes $include" <<<"$out" || ! grep -qF "$expect" <<<"$out"; then
            echo "FAIL $name: expected a refusal with \"$expect\", got status $status: $out"
            fails=$((fails + 1))
        fi
    fi
}
plant platform_up        platform/db/Database.cpp         velto/core/Tdbm.h                  "platform uses only platform"
plant platform_hanxin    platform/recognition/SheetReader.cpp hanxin/CipherAreaDecoder.h ok
plant records_up         velto/records/ScanRecords.h      velto/service/Des.h                "records may not use service"
plant service_up         velto/service/Des.cpp            velto/core/SysParams.h             "service may not use core"
plant core_up            velto/core/Tdbm.cpp              velto/mainwindow/MenuState.h       "core may not use window"
plant window_to_app      velto/query/TfrmQuery.cpp        velto/app/Program.h                "window may not use app"
plant window_to_window   velto/query/TfrmQuery.cpp        velto/results/TfrmPilax.h          "window library query may not use window library results"
plant main_window_class  velto/mainwindow/login/TfrmLogin.cpp velto/mainwindow/TfrmQoTessimor.h "never includes the main window's class"
plant hanxin_alone       hanxin/RsDecoder.cpp             platform/text/TextCodec.h          "the Han Xin decoder stands alone"
plant program_to_tests   velto/core/Tdbm.cpp              tests/support/TempDir.h            "program code never uses tests"
plant quarn_to_velto     quarn/app/TfrmMain.cpp           velto/core/Tdbm.h                  "another program"
plant quarn_unit_up      quarn/app/QuarnShared.cpp        quarn/window/TfrmMain.h            "records may not use window"
plant quarn_window_unit  quarn/window/TfrmMain.cpp        quarn/app/QuarnShared.h            ok
plant quarn_entry        quarn/app/main.cpp               quarn/window/TfrmMain.h            ok
plant window_down        velto/query/TfrmQuery.cpp        velto/core/Tdbm.h                  ok
plant own_subsystem      velto/mainwindow/login/TfrmLogin.cpp velto/mainwindow/MenuState.h   ok
plant quarn_shared_up    quarn/app/QuarnDatabase.cpp      quarn/service/Session.h            "records may not use service"
plant quarn_service_down quarn/service/Session.cpp        quarn/app/QuarnShared.h            ok
plant quarn_service_app  quarn/service/Session.cpp        quarn/app/QuarnProgram.h           "service may not use app"
plant app_anything       velto/app/scan/ScanWiring.cpp    velto/scan/window/TfrmScan.h       ok
plant tools_anything     tools/velto-tool/main.cpp        tests/peers/CertificationPeer.h    ok
[ "$fails" -eq 0 ] || exit 1
echo "include check: all planted cases behave"
