// Flags and handles of the main window that other windows read: whether start-up has finished, the
// result of the last network check and the login state. Whether the program is ending is
// ProgramClosing of the settings record.
#pragma once

#include <QString>

namespace velto {

class TfrmQoTessimor;

// The main window once created (the owner of the scanner dialogs and of the progress boxes).
extern TfrmQoTessimor* MainWindowHandle;
// Set once start-up has filled the status line; the restart-scan request does nothing before.
extern bool MainWindowReady;
// Result of the last network check that stores it.
extern bool NetworkReachable;
// Set by the operator login and by the server login after a forced disconnect.
extern bool OnlineFlag;
// The folder "resimg" beside the program, with a trailing slash: start-page pictures and skin.
extern QString ResImageFolder;

}  // namespace velto
