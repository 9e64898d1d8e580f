// The program's one set of hooks: where the data module, the certification-service client and the
// acceptance-framework transport show their message boxes and status texts and write their log
// lines. The program installs them once, at entry; the box and the status text must reach the main
// thread themselves (the scan worker certifies and stores too), the logs take their own lock.
#pragma once

#include <functional>
#include <string>

#include "velto/service/MessageIcon.h"

namespace velto {

class Tdbm;

struct ProgramHooks {
    // A modal box: returns when the operator has closed it. An empty caption shows the program's title.
    std::function<void(const std::string& text, const std::string& caption, MessageIcon icon)> messageBox;
    // Panel 0 of the main window's status line.
    std::function<void(const std::string& text)> statusText;
};

// Installs the hooks into `module` (when given), the certification client and the acceptance-framework
// transport. Log lines of all three go to the daily logs (WriteDailyLog, WriteFolderLog,
// WriteSubmitLog).
void InstallProgramHooks(const ProgramHooks& hooks, Tdbm* module);

}  // namespace velto
