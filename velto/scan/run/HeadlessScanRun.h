// A scan run without a window, for support commands and measurements: the run's log lines and tips go
// to a callback, hand-overs are answered as the caller says, and the call returns when the run has
// ended. Needs a Qt application object on the calling thread (the main thread).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "velto/scan/run/ScanRun.h"

namespace velto {

struct HeadlessOutcome {
    int stored = 0;
    int handOvers = 0;
    bool storeFailed = false;    // stopped at an invoice the database did not take
    bool certifyingOff = false;  // the service was not reached: later invoices were stored uncertified
};

// Runs to the end; every hand-over is answered with `answer`. With `readers`, a run over image files
// reads ahead on `slotCount` engines from it (see ScanRun::SetReadAhead).
HeadlessOutcome RunHeadless(const ScanRunParams& params, std::unique_ptr<CertificationSession> session,
                            const std::function<void(const std::string&)>& line, int answer = kCorrectionCancelled,
                            RecognitionEngineFactory readers = {}, int slotCount = SheetReadAhead::DefaultSlots());

}  // namespace velto
