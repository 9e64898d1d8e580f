// The scan window's rules without widgets: what each opening mode shows and starts, and which command
// buttons an input mode enables.
#pragma once

#include <optional>
#include <string>

namespace velto {

struct ScanFormMode {
    std::string caption;     // empty: the caption stays
    std::optional<int> kind;  // the run the mode starts; none: the window is only shown
    bool keyboard = false;   // keyboard entry instead of the scan command's source
    bool fixedAssets = false;
};

// Modes 0 to 10; any other mode only shows the window.
ScanFormMode ScanFormModeOf(int mode);

struct ScanButtons {
    bool ok = false, cancel = false, rescan = false, back = true;
};

// The command buttons for an input mode (0 idle, 1 keyboard entry, 2 correction) of a run.
ScanButtons ButtonsForInputMode(int inputMode, int runKind, int runSource, bool scannerUnavailable);

}  // namespace velto
