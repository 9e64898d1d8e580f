// What the scan worker asks of the scan window, each on the main thread while the worker waits.
#pragma once

#include <string>

namespace velto {

class ScanView {
public:
    virtual ~ScanView() = default;
    // Switches the window to keyboard entry (1) or correction (2) of the handed-over records; the
    // operator's answer comes back through ScanRun::Answer.
    virtual void SetInputMode(int mode) = 0;
    // Shows the records again (the window message of a redisplay).
    virtual void RefreshRecord() = 0;
    virtual void AddScanLogLine(const std::string& number, const std::string& result) = 0;
    virtual void ShowScanTip(const std::string& text) = 0;
    // The run has ended (after the operation-log line and status text).
    virtual void EndScanRun() = 0;
};

}  // namespace velto
