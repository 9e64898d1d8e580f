// The composition root of Velto: creates the data module first, installs the one set of program
// hooks, builds the main window with every subsystem's windows in its command table, runs the
// start-up up to a ready window, and takes everything down in order at the end.
#pragma once

#include <memory>

namespace velto {

class Tdbm;
class TfrmQoTessimor;

class Program {
public:
    Program();
    ~Program();

    // The data module: its database password (the installation's protected setting) and the hooks.
    void CreateDataModule();
    // The main window and its start-up; when the start-up ends the program (refused login,
    // database that cannot be opened) no window is shown and the message loop does not run.
    void CreateMainWindow();
    // Closes the main window (its shutdown steps run) and lets the data module go.
    void Close();

    TfrmQoTessimor* MainWindow() const { return window_.get(); }

private:
    std::unique_ptr<Tdbm> module_;
    std::unique_ptr<TfrmQoTessimor> window_;
};

// Installs the program hooks: message boxes and the status line on the main thread (a worker waits
// for them through a blocking queued call), log lines into the daily logs.
void InstallMainThreadHooks(Tdbm* module);

// SIGTERM and SIGINT close the main window as the exit command does, without the question, so that
// the settings are saved, the exit is logged and the database backed up when the session ends.
void CloseOnTerminationSignals();

}  // namespace velto
