// Wires the operator login, the enterprise accounts and the settings dialogs into the program: the
// data module the login opens its databases with, the login at start-up, and the commands of the
// main window that open the accounts window and the settings dialogs.
#pragma once

namespace velto {

class TfrmQoTessimor;

// Creates the program's data module with the installation's database password, unless one exists.
void CreateDataModule();
// The login at start-up (silently with the launcher's taxpayer number); false when nobody logged in
// and the program is to end.
bool LoginAtStartup();
// The enterprise label, status line and menus of the main window after a login or a settings change,
// and the commands that open the accounts window and the settings and password dialogs.
void WireLoginToMainWindow(TfrmQoTessimor& window);
// Takes the main window's hooks out again before the window goes.
void UnwireLoginFromMainWindow();

}  // namespace velto
