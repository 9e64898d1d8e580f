// Velto: scan certification of VAT invoices, started by the desktop launcher with its parameter.
#include "velto/app/Program.h"
#include "velto/app/QtLauncherHost.h"
#include "velto/core/LauncherEntry.h"

using namespace velto;

int main(int argc, char** argv) {
    // Only the program name goes to Qt, so that Qt neither takes the launcher parameter for an option
    // of its own nor keeps a copy of it.
    int qtArgc = 1;
    QtLauncherHost host(qtArgc, argv);
    Program program;
    SetStartupStep(StartupObject::DataModule, [&program] { program.CreateDataModule(); });
    SetStartupStep(StartupObject::MainWindow, [&program] { program.CreateMainWindow(); });
    int code = WinMain(argc, argv, host);
    program.Close();  // before the application object goes
    return code;
}
