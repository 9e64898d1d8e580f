/*
 * Fixed lookups that turn an opening mode or an input mode into plain values; nothing is stored,
 * so equal arguments give equal results.
 */
#include "velto/scan/run/ScanFormModes.h"

#include "velto/scan/run/ScanRun.h"

namespace velto {

ScanFormMode ScanFormModeOf(int mode) {
    switch (mode) {
        case 0: return {"批量认证数据扫描", kScanNew, false, false};
        case 1: return {"批量认证数据手工录入", kScanNew, true, false};
        case 3: return {"录入数据检验", kVerifyPending, false, false};
        case 4: return {"未通过发票数据修正（批量）", kCorrectFailed, false, false};
        case 5: return {"实时认证数据扫描", kScanNew, false, false};
        case 6: return {"固定资产发票数据扫描识别", kScanNew, false, true};
        case 7: return {"固定资产发票数据手工录入", kScanNew, true, true};
        case 8: return {"实时认证数据手工录入", kScanNew, true, false};
        case 9: return {"未通过发票数据修正（实时）", kCorrectFailed, false, false};
        case 10: return {"发票数据修正", kCorrectOne, false, false};
        // Mode 2 ends here too, with an empty caption and no run kind.
        default: return {};
    }
}

ScanButtons ButtonsForInputMode(int inputMode, int runKind, int runSource, bool scannerUnavailable) {
    ScanButtons b;
    if (inputMode != 1 && inputMode != 2) return b;
    b.ok = b.cancel = true;
    // Back is off only while an invoice of a new-scan run is being corrected. Rescan needs that
    // same state, plus a source below the keyboard's and an available scanner.
    b.back = !(inputMode == 2 && runKind == kScanNew);
    b.rescan = inputMode == 2 && runKind == kScanNew && runSource < kFromKeyboard && !scannerUnavailable;
    return b;
}

}  // namespace velto
