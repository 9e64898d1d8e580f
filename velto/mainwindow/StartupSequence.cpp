// The start-up and shutdown orders.
#include "velto/mainwindow/StartupSequence.h"

namespace velto {

namespace {

// Runs start-up and shutdown as fixed sequences of replaceable calls that share their state
// through SysParams. A refused login or an unopened database ends start-up at once, while a failed
// engine start only marks the outcome and lets the remaining steps run. The network result is
// stored before the start page and menu calls, which come last.
constexpr char kNoDatabaseText[] = "无法连接本地网上认证数据库。";
constexpr char kEngineFailedText[] = "扫描识别程序初始化失败。";

// Skips a call that isn't set, so a caller supplies only the steps it needs. Calls whose answer
// matters are tested where they are used.
template <typename F, typename... A>
void Call(const F& f, A&&... args) {
    if (f) f(std::forward<A>(args)...);
}

}  // namespace

void ApplySecureServerRule(SysParams& sys, const std::string& address) {
    // rfind with position 0 can match only at the start, which makes it a prefix test. An empty
    // address reaches the second branch and gives 0.
    if (address.rfind("https", 0) == 0)
        sys.SecureServer = 1;
    else if (address.find("https") == std::string::npos)
        sys.SecureServer = 0;
}

StartupOutcome RunStartupSequence(SysParams& sys, const std::string& programFolder, const StartupCalls& calls,
                                  bool& reachable) {
    reachable = false;
    sys.AppFolder = programFolder;
    // An unset login counts as accepted, as does an unset openDatabase below.
    if (calls.login && !calls.login()) {
        Call(calls.terminate);
        return StartupOutcome::Ended;
    }
    Call(calls.loadSettings);
    if (calls.openDatabase && !calls.openDatabase()) {
        Call(calls.errorBox, kNoDatabaseText);
        Call(calls.terminate);
        return StartupOutcome::Ended;
    }

    bool ending = false;
    // An answer of -1 means there is no engine: start-up goes on without an error box and without
    // setting a mode.
    if (calls.engine && calls.engine(11, kEngineStartConstant, 0) != -1) {
        if (calls.engine(2, 0, 0) != 0) {
            Call(calls.errorBox, kEngineFailedText);
            Call(calls.terminate);
            ending = true;  // start-up still runs to its end
        } else {
            calls.engine(4, 2, 0);
        }
    }

    if (sys.AreaGDDT)
        sys.ScannerUnavailable = 1;
    else
        sys.ScannerUnavailable = (calls.detectScanner && calls.detectScanner() != 0) ? 0 : 1;
    Call(calls.showScannerModel);
    Call(calls.createSubmittedTable);
    Call(calls.applyModeCaptions);
    Call(calls.showStatusLine);
    Call(calls.createWorkingFolders);

    // The registry's address only decides SecureServer; the address in use stays the launcher's. A
    // launcher that names no address leaves the settings file's in use, for the requests and for the
    // network check alike.
    const std::string fromSettings = sys.RzServerUrl;
    std::string registered = calls.readRegistry ? calls.readRegistry("RZSubServer") : std::string();
    if (!registered.empty()) sys.RzServerUrl = registered;
    ApplySecureServerRule(sys, sys.RzServerUrl);
    if (sys.ServerBaseUrl.empty()) sys.ServerBaseUrl = fromSettings;
    sys.RzServerUrl = sys.ServerBaseUrl;
    // The counterpart of the "1" that shutdown writes; a start that returned early doesn't get
    // here.
    Call(calls.writeRegistry, "init", "0");

    // A number shorter than four characters simply compares unequal.
    if (sys.NSRSBH.str().compare(0, 4, "3201") == 0) Call(calls.hideTransportManualEntry);
    Call(calls.pruneLogFolders);

    Call(calls.progress, "0", "正在检查网络环境...", 1, 4);
    Call(calls.progress, "1", "正在检查网络环境...", 1, 4);
    // Without a check the network counts as unreachable.
    reachable = calls.checkNet && calls.checkNet();
    Call(calls.progress, "2", "正在检查网络环境...", 1, 4);
    Call(calls.pause, 100);
    Call(calls.progress, "3", "正在检查网络环境...", 1, 4);
    for (const char* command : {"0", "1", "2"}) Call(calls.progress, command, "正在校验是否有更新版本...", 1, 2);
    Call(calls.pause, 100);
    Call(calls.progress, "3", "正在校验是否有更新版本...", 1, 2);

    Call(calls.loadStartPage);
    Call(calls.applyStartupItems);
    return ending ? StartupOutcome::ReadyButEnding : StartupOutcome::Ready;
}

void RunShutdownSequence(SysParams& sys, const ShutdownCalls& calls) {
    Call(calls.endScanProgram);
    Call(calls.writeRegistry, "init", "1");
    // Set before the engine is released and the settings are saved, so those calls already see the
    // program as closing.
    sys.ProgramClosing = 1;
    Call(calls.engine, 3, 0, 0);
    Call(calls.saveSettings);
    Call(calls.operationLog, "退出系统");
    if (sys.AUTOF1 != 0) Call(calls.backup);
}

}  // namespace velto
