// Program entry steps.
#include "velto/core/LauncherEntry.h"

#include <array>
#include <exception>

#include "platform/win/PrivateProfile.h"
#include "velto/core/LauncherParam.h"
#include "velto/core/SettingsFile.h"

namespace velto {

namespace {

// Takes the process from its single launcher argument to the message loop, stopping with a message
// when the argument is absent or rejected or another copy is running. Creation steps must be
// registered through SetStartupStep before WinMain runs, since RunEntry walks the table once. The
// array size has to match the number of StartupObject values, which serve as its indexes.
constexpr std::size_t kStartupObjectCount = 5;

std::array<std::function<void()>, kStartupObjectCount>& StartupSteps() {
    // Built on first use, so registration does not depend on the order of static initialisation.
    static std::array<std::function<void()>, kStartupObjectCount> steps;
    return steps;
}

bool BlankOrControl(unsigned char c) { return c <= 0x20 || c == 0x7f; }

void RunEntry(int argc, char** argv, LauncherHost& host) {
    if (argc != 2) {
        host.ShowMessage(kNoLauncherMessage, "系统提示", MessageIcon::Error);
        return;
    }
    bool parsed = ParseLauncherParam(argv[1]);
    // The parameter carries the operator's, certificate and proxy passwords.
    WipeArgument(argv[1]);
    if (!parsed) {
        host.ShowMessage(kBadParamMessage, "系统提示", MessageIcon::Error);
        return;
    }

    host.InitApplication();
    // The title is settled before the single-instance check because RaiseRunningCopy looks for the
    // running window by it.
    host.SetTitle(kDefaultAppTitle);
    if (std::optional<std::string> title = LoadAppTitle()) host.SetTitle(*title);

    if (!host.AcquireSingleInstance()) {
        host.ShowMessage(kAlreadyRunningMessage, "提示", MessageIcon::Exclamation);
        host.RaiseRunningCopy(host.Title());
        return;
    }

    // Runs in enum order, whatever the order of registration.
    for (const std::function<void()>& create : StartupSteps())
        if (create) create();
    host.RunMessageLoop();
}

}  // namespace

void SetStartupStep(StartupObject object, std::function<void()> create) {
    StartupSteps()[static_cast<std::size_t>(object)] = std::move(create);
}

std::optional<std::string> LoadAppTitle() {
    std::string title = platform::win::GetProfileString(kSetupSection, "AppTitle", "", 255, SettingsFilePath());
    std::size_t begin = 0;
    std::size_t end = title.size();
    while (begin < end && BlankOrControl(static_cast<unsigned char>(title[begin]))) ++begin;
    while (end > begin && BlankOrControl(static_cast<unsigned char>(title[end - 1]))) --end;
    // A blank setting counts as missing, so RunEntry keeps the default title.
    if (begin == end) return std::nullopt;
    return title.substr(begin, end - begin);
}

int WinMain(int argc, char** argv, LauncherHost& host) {
    try {
        RunEntry(argc, argv, host);
    } catch (const std::exception& e) {
        // Exceptions end here, and the exit code stays 0 even then.
        host.ShowError(e.what());
    } catch (...) {
        host.ShowError("");
    }
    return 0;
}

}  // namespace velto
