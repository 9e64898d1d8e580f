// Wiring of the scanning side into the program: the scan window's show function, the scanner
// commands (DetectScanner, SelectScannerSource, TestScanToFile) in the main window's command table
// under their names (velto/core/ShowFunctions.h), the recognition engine the start-up starts and the
// shutdown releases, and the field checks' boxes. Only this folder links those libraries into the
// program.
#pragma once

#include "velto/mainwindow/StartupSequence.h"

class QWidget;

namespace platform::ui {
class CommandTable;
}

namespace velto {

// `owner` is the main window, the owner the show functions take.
void RegisterScanWindows(platform::ui::CommandTable& commands, QWidget* owner);

// The program's recognition engine by the start-up's ordinals: 11 installs it and prepares it, 2
// starts it, 4 sets its mode, 3 ends a scan run still going (its invoice in hand stored whole, the
// worker joined) and only then releases it, so the engine is never released under a scan.
EngineCall ProgramEngineCall();

}  // namespace velto
