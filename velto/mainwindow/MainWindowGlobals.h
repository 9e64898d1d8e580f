// Flags and handles of the main window that other windows read: whether start-up has finished,
// whether the program is ending, the result of the last network check and the login state.
#pragma once

#include <QString>

class TfrmQoTessimor;

// The main window once created (the owner of the scanner dialogs and of the progress boxes).
extern TfrmQoTessimor* MainWindowHandle;
// Set once start-up has filled the status line; the restart-scan request does nothing before.
extern bool MainWindowReady;
// Set when the program ends: document windows leaving in their destructor then touch nothing.
extern bool ProgramClosing;
// Result of the last network check that stores it.
extern bool NetworkReachable;
// Set by the operator login and by the server login after a forced disconnect.
extern bool OnlineFlag;
// The folder "resimg" beside the program, with a trailing slash: start-page pictures and skin.
extern QString ResImageFolder;
