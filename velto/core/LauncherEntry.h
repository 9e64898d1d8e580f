// The program entry of Velto: refuses to run without a valid launcher parameter, hands the
// parameter on, sets the title, keeps one running copy, creates the first objects in their fixed
// order and runs the message loop. The window system is reached through LauncherHost so the entry
// can run without one.
#pragma once

#include "velto/service/MessageIcon.h"

#include <functional>
#include <optional>
#include <string>

namespace velto {

class LauncherHost {
public:
    virtual ~LauncherHost() = default;
    virtual void ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) = 0;
    // Creates the application object.
    virtual void InitApplication() = 0;
    virtual void SetTitle(const std::string& title) = 0;
    virtual std::string Title() const = 0;
    // False when another copy of the program holds the running-copy lock.
    virtual bool AcquireSingleInstance() = 0;
    // Shows the running copy's application window with this title and brings it to the front.
    virtual void RaiseRunningCopy(const std::string& title) = 0;
    virtual int RunMessageLoop() = 0;
    // The application's standard display of an error that escaped the entry.
    virtual void ShowError(const std::string& message) = 0;
};

// What the entry creates, in creation order.
enum class StartupObject { DataModule, MainWindow, GoodsListWindow, ProgressBox, CertificatePasswordDialog };

// Sets the step that creates one of the startup objects; a missing step is skipped.
void SetStartupStep(StartupObject object, std::function<void()> create);

// "AppTitle" of "RzSetup" in the program folder's Tessimor.ini without blanks and control characters
// at both ends; nullopt when that leaves nothing.
std::optional<std::string> LoadAppTitle();

inline constexpr char kDefaultAppTitle[] = "扫描认证";
inline constexpr char kNoLauncherMessage[] = "请使用“Pemlux”桌面图标进入。";
inline constexpr char kBadParamMessage[] = "请确认当前使用的扫描认证版本是否与Corvane匹配！";
inline constexpr char kAlreadyRunningMessage[] = "扫描认证程序已运行。";

// The entry over the process's arguments (argv[0] is the program). The launcher parameter is wiped
// from argv once parsed. Returns the exit code, 0 on every path.
int WinMain(int argc, char** argv, LauncherHost& host);

}  // namespace velto
