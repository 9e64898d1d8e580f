// Velto: scan certification of VAT invoices, started by the desktop launcher with its parameter.
#include "velto/app/QtLauncherHost.h"
#include "velto/core/LauncherEntry.h"

int main(int argc, char** argv) {
    // Only the program name goes to Qt, so that Qt neither takes the launcher parameter for an option
    // of its own nor keeps a copy of it.
    int qtArgc = 1;
    QtLauncherHost host(qtArgc, argv);
    return WinMain(argc, argv, host);
}
