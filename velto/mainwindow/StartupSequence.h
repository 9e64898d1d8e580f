// What the main window does between its creation and the first command, and when it goes: the
// start-up steps in their fixed order over calls that tests replace with fakes, and the shutdown
// steps in theirs. The order is what matters: the login decides the data folder, the settings come
// before the database, the engine and scanner before the menus that depend on them.
#pragma once

#include <functional>
#include <string>

#include "velto/core/SysParams.h"

namespace velto {

// The recognition engine's entries by their ordinals: 11 (start constant, 0) answers -1 when there is
// no engine to start; 2 starts it (non-zero: failure); 4 (2) sets its mode; 3 (0) releases it.
using EngineCall = std::function<int(int ordinal, int argument1, int argument2)>;
inline constexpr int kEngineStartConstant = 0x20130808;

struct StartupCalls {
    std::function<bool()> login;                    // the operator login; false ends the program
    std::function<void()> loadSettings;
    std::function<bool()> openDatabase;             // the enterprise database of AppFolder
    EngineCall engine;
    std::function<int()> detectScanner;             // 1 found, 0 none
    std::function<void()> showScannerModel;         // status panel 2
    std::function<void()> createSubmittedTable;
    std::function<void()> applyModeCaptions;
    std::function<void()> showStatusLine;           // panels 0 and 1; the window is ready after it
    std::function<void()> createWorkingFolders;
    std::function<std::string(const std::string& name)> readRegistry;  // "SOFTWARE\VIDO_r_O" values
    std::function<void(const std::string& name, const std::string& value)> writeRegistry;
    std::function<void()> hideTransportManualEntry;  // taxpayer numbers of "3201"
    std::function<void()> pruneLogFolders;
    // The progress box: command "0" open, "1" advance, "2" fill, "3" free.
    std::function<void(const std::string& command, const std::string& text, int step, int maximum)> progress;
    std::function<bool()> checkNet;                  // silent network check
    std::function<void(int milliseconds)> pause;
    std::function<void()> loadStartPage;             // skin and start-page pictures
    std::function<void()> applyStartupItems;         // the menu settings of the whole run
    std::function<void(const std::string& text)> errorBox;  // error icon, no caption of its own
    std::function<void()> terminate;                 // asks the application to end
};

enum class StartupOutcome {
    Ready,          // the window is ready
    Ended,          // login refused or database not opened: the program ends, no window is shown
    ReadyButEnding  // the engine did not start: start-up completed, the program has been told to end
};

// Runs the start-up. Sets AppFolder (before the login: the program folder), NetworkReachable is the
// caller's to store from `reachable`.
StartupOutcome RunStartupSequence(SysParams& sys, const std::string& programFolder, const StartupCalls& calls,
                                  bool& reachable);

// "SecureServer" after start-up: 1 for an address beginning "https", 0 for one without "https",
// unchanged when "https" stands elsewhere.
void ApplySecureServerRule(SysParams& sys, const std::string& address);

struct ShutdownCalls {
    std::function<void()> endScanProgram;   // the outside scanning program this program started
    std::function<void(const std::string& name, const std::string& value)> writeRegistry;
    EngineCall engine;
    std::function<void()> saveSettings;
    std::function<void(const std::string& action)> operationLog;
    std::function<void()> backup;           // only while AUTOF1 is on
};

void RunShutdownSequence(SysParams& sys, const ShutdownCalls& calls);

}  // namespace velto
