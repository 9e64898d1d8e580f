// The main window's flags, in a unit of their own so that the login dialogs can set them without
// linking the main window.
#include "velto/mainwindow/MainWindowGlobals.h"

namespace velto {

TfrmQoTessimor* MainWindowHandle = nullptr;
bool MainWindowReady = false;
bool NetworkReachable = false;
bool OnlineFlag = false;
QString ResImageFolder;

}  // namespace velto
