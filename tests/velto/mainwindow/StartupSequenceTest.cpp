// Start-up and shutdown against fakes, as an ordered call log: the whole order, each failure path
// (login refused, database not opened, engine failing, engine absent), the registry address rule,
// and the log-folder pruning table at month and year ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "velto/core/SysParams.h"
#include "velto/mainwindow/LogFolders.h"
#include "velto/mainwindow/StartupSequence.h"

using namespace velto;

namespace {

using Log = std::vector<std::string>;

// Stands in for the start-up callbacks and writes each call as one text line into log, so a whole
// run is checked by comparing two vectors. The defaults describe a good start: login and database
// succeed, the engine answers 0, the scanner 1, the network is up and the registry holds no
// address.
struct Fakes {
    Log log;
    bool loginOk = true;
    bool databaseOk = true;
    // With -1 the engine counts as absent and no other ordinal is called after 11. With 0 the run
    // goes on to ordinal 2.
    int engineProbe = 0;  // answer of ordinal 11
    int engineStart = 0;  // answer of ordinal 2
    int scanner = 1;
    bool net = true;
    std::string registryServer;

    // The callables capture this, so the Fakes object has to stay in place and outlive the
    // StartupCalls made from it. The tests keep it as a local variable for the length of the run.
    StartupCalls Calls() {
        StartupCalls c;
        auto note = [this](const char* what) { return [this, what] { log.push_back(what); }; };
        c.login = [this] { log.push_back("login"); return loginOk; };
        c.loadSettings = note("loadSettings");
        c.openDatabase = [this] { log.push_back("openDatabase"); return databaseOk; };
        c.engine = [this](int ordinal, int a, int b) {
            // One number stands for both arguments: b when it is non-zero, otherwise a. A call
            // with (0, 0) logs 0, and the log can't tell a = 2, b = 0 from b = 2.
            log.push_back("engine " + std::to_string(ordinal) + " " + std::to_string(b == 0 ? a : b));
            return ordinal == 11 ? engineProbe : ordinal == 2 ? engineStart : 0;
        };
        c.detectScanner = [this] { log.push_back("detectScanner"); return scanner; };
        c.showScannerModel = note("showScannerModel");
        c.createSubmittedTable = note("createSubmittedTable");
        c.applyModeCaptions = note("applyModeCaptions");
        c.showStatusLine = note("showStatusLine");
        c.createWorkingFolders = note("createWorkingFolders");
        c.readRegistry = [this](const std::string& name) { log.push_back("readRegistry " + name); return registryServer; };
        c.writeRegistry = [this](const std::string& name, const std::string& value) {
            log.push_back("writeRegistry " + name + "=" + value);
        };
        c.hideTransportManualEntry = note("hideTransportManualEntry");
        c.pruneLogFolders = note("pruneLogFolders");
        // The third argument is unnamed and stays out of the log, so a change in it would not fail
        // the order test; a change in command, text or maximum would.
        c.progress = [this](const std::string& command, const std::string& text, int, int maximum) {
            log.push_back("progress " + command + " " + text + " /" + std::to_string(maximum));
        };
        c.checkNet = [this] { log.push_back("checkNet"); return net; };
        c.pause = [this](int ms) { log.push_back("pause " + std::to_string(ms)); };
        c.loadStartPage = note("loadStartPage");
        c.applyStartupItems = note("applyStartupItems");
        c.errorBox = [this](const std::string& text) { log.push_back("errorBox " + text); };
        c.terminate = note("terminate");
        return c;
    }
};

// The steps after scanner detection, shared by the cases that get this far. In the first progress
// round the network check sits between 1 and 2; the second round has no such call.
// hideTransportManualEntry is absent because the default answers don't lead to it.
const Log kTail = {
    "showScannerModel", "createSubmittedTable", "applyModeCaptions", "showStatusLine", "createWorkingFolders",
    "readRegistry RZSubServer", "writeRegistry init=0", "pruneLogFolders",
    "progress 0 正在检查网络环境... /4", "progress 1 正在检查网络环境... /4", "checkNet",
    "progress 2 正在检查网络环境... /4", "pause 100", "progress 3 正在检查网络环境... /4",
    "progress 0 正在校验是否有更新版本... /2", "progress 1 正在校验是否有更新版本... /2",
    "progress 2 正在校验是否有更新版本... /2", "pause 100", "progress 3 正在校验是否有更新版本... /2",
    "loadStartPage", "applyStartupItems"};

Log Joined(Log head, const Log& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

class StartupSequenceTest : public ::testing::Test {
protected:
    // Sys() is shared by the tests of the process. Resetting on both sides keeps the settings of
    // one test out of the next, even when an assertion fails in between.
    void SetUp() override { ResetSysParams(); }
    void TearDown() override { ResetSysParams(); }
};

}  // namespace

// After Ended nothing follows terminate: a refused login stops before the settings are loaded, a
// database that does not open stops before the engine. An engine error is different: a non-zero
// answer to ordinal 2 skips ordinal 4 and calls terminate, yet the remaining steps still run,
// which gives ReadyButEnding.
TEST_F(StartupSequenceTest, TheStepsRunInTheirOrderAndEachFailureEndsWhereItShould) {
    struct Case {
        const char* name;
        void (*setup)(Fakes&, SysParams&);
        StartupOutcome outcome;
        Log log;
    } cases[] = {
        {"ready, engine absent", [](Fakes& f, SysParams&) { f.engineProbe = -1; }, StartupOutcome::Ready,
         Joined({"login", "loadSettings", "openDatabase", "engine 11 538118152", "detectScanner"}, kTail)},
        {"ready, engine started", [](Fakes&, SysParams&) {}, StartupOutcome::Ready,
         Joined({"login", "loadSettings", "openDatabase", "engine 11 538118152", "engine 2 0", "engine 4 2",
                 "detectScanner"},
                kTail)},
        {"login refused", [](Fakes& f, SysParams&) { f.loginOk = false; }, StartupOutcome::Ended,
         {"login", "terminate"}},
        {"database not opened", [](Fakes& f, SysParams&) { f.databaseOk = false; }, StartupOutcome::Ended,
         {"login", "loadSettings", "openDatabase", "errorBox 无法连接本地网上认证数据库。", "terminate"}},
        {"engine fails, start-up completes", [](Fakes& f, SysParams&) { f.engineStart = 7; },
         StartupOutcome::ReadyButEnding,
         Joined({"login", "loadSettings", "openDatabase", "engine 11 538118152", "engine 2 0",
                 "errorBox 扫描识别程序初始化失败。", "terminate", "detectScanner"},
                kTail)},
        {"GDDT never probes the scanner", [](Fakes& f, SysParams& s) { f.engineProbe = -1; s.AreaGDDT = 1; },
         StartupOutcome::Ready,
         Joined({"login", "loadSettings", "openDatabase", "engine 11 538118152"}, kTail)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a row placed after the GDDT one would start with AreaGDDT = 1.
        ResetSysParams();
        Fakes fakes;
        c.setup(fakes, Sys());
        // Starts as false, so true below can only come from the run. Ended cases stop before
        // checkNet and are not asked about it.
        bool reachable = false;
        EXPECT_EQ(RunStartupSequence(Sys(), "/opt/velto/", fakes.Calls(), reachable), c.outcome);
        EXPECT_EQ(fakes.log, c.log);
        if (c.outcome != StartupOutcome::Ended) {
            EXPECT_TRUE(reachable);
        }
    }
}

// Turns the good answers round: scanner 0 must set ScannerUnavailable to 1, and a failed network
// check must clear reachable, which starts as true so that the change shows. The hide call is
// looked for anywhere in the log, without regard to its place.
TEST_F(StartupSequenceTest, ScannerNetworkAndTaxpayerRules) {
    Fakes fakes;
    fakes.scanner = 0;
    fakes.net = false;
    Sys().NSRSBH = "320102199001011234";
    bool reachable = true;
    RunStartupSequence(Sys(), "/opt/velto/", fakes.Calls(), reachable);
    EXPECT_FALSE(reachable);
    EXPECT_EQ(Sys().ScannerUnavailable, 1);
    EXPECT_NE(std::find(fakes.log.begin(), fakes.log.end(), "hideTransportManualEntry"), fakes.log.end());
    EXPECT_EQ(Sys().AppFolder.str(), "/opt/velto/");
}

// The launcher's address takes over when the registry holds none. An address beginning with https
// gives 1, one without https anywhere gives 0, and one with https only in its path leaves the flag
// alone, so 1 stays 1 and 0 stays 0.
TEST_F(StartupSequenceTest, TheRegistryAddressOnlyDecidesSecureServer) {
    struct Case {
        const char* registry;
        const char* launcher;
        int before;
        int secure;
    } cases[] = {
        {"https://rz.example:443", "http://127.0.0.1:8080", 0, 1},
        {"", "https://rz.example", 0, 1},
        {"http://rz.example", "https://x", 1, 0},
        {"http://rz.example/https", "http://x", 1, 1},  // "https" elsewhere: unchanged
        {"http://rz.example/https", "http://x", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.registry);
        ResetSysParams();
        // Both fields get the same text, so the test does not tell which of them serves when the
        // registry is empty.
        Sys().ServerBaseUrl = c.launcher;
        Sys().RzServerUrl = c.launcher;
        Sys().SecureServer = static_cast<std::uint8_t>(c.before);
        Fakes fakes;
        fakes.registryServer = c.registry;
        bool reachable = false;
        RunStartupSequence(Sys(), "/opt/velto/", fakes.Calls(), reachable);
        EXPECT_EQ(Sys().SecureServer, c.secure);
        // The registry value must not replace the address in use, even where the two differ.
        EXPECT_EQ(Sys().RzServerUrl, c.launcher);
    }
}

// init goes to 1 here, while start-up writes 0. The settings are saved after the engine call, and
// the backup comes last, after the log entry, and only with AUTOF1 set.
TEST_F(StartupSequenceTest, ShutdownOrderAndTheBackupSwitch) {
    for (int autoBackup : {1, 0}) {
        SCOPED_TRACE(autoBackup);
        ResetSysParams();
        Sys().AUTOF1 = autoBackup;
        Log log;
        ShutdownCalls c;
        c.endScanProgram = [&] { log.push_back("endScanProgram"); };
        c.writeRegistry = [&](const std::string& n, const std::string& v) { log.push_back("registry " + n + "=" + v); };
        c.engine = [&](int ordinal, int, int) {
            // The suffix puts the state of a flag into the call log: it appears only if
            // ProgramClosing is set before the engine is called, which the expected list demands.
            log.push_back("engine " + std::to_string(ordinal) + (Sys().ProgramClosing ? " closing" : ""));
            return 0;
        };
        c.saveSettings = [&] { log.push_back("saveSettings"); };
        c.operationLog = [&](const std::string& action) { log.push_back("log " + action); };
        c.backup = [&] { log.push_back("backup"); };
        RunShutdownSequence(Sys(), c);
        Log expected = {"endScanProgram", "registry init=1", "engine 3 closing", "saveSettings", "log 退出系统"};
        if (autoBackup) expected.push_back("backup");
        EXPECT_EQ(log, expected);
    }
}

// Age counts in months across the year end. At 2024-01, month 2024*12+1 = 24289, the folder
// 2023-11 is 24287 and goes, while 2023-12 is 24288 and stays; later months stay too. Text after
// the month or a non-digit in it spares the folder, but the separator need not be a hyphen, as
// 2023/11 counts as old.
TEST(LogFolders, MonthFoldersTwoOrMoreMonthsOldGo) {
    struct Case {
        const char* name;
        int year, month;
        bool old;
    } cases[] = {
        {"2023-12", 2024, 1, false}, {"2024-01", 2024, 1, false}, {"2024-02", 2024, 1, false},
        {"2023-11", 2024, 1, true},  {"2021-06", 2024, 1, true},  {"abc", 2024, 1, false},
        {"2023-1x", 2024, 1, false}, {"2023-10", 2023, 12, true}, {"2023-11", 2023, 12, false},
        {"2023-12", 2024, 2, true},  {"2023-11x", 2024, 1, false}, {"2023/11", 2024, 1, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsOldLogFolder(c.name, c.year, c.month), c.old) << c.name << " at " << c.year << "-" << c.month;

    testsupport::TempDir dir;
    namespace fs = std::filesystem;
    const std::string log = dir.Path() + "/LOG";
    for (const char* name : {"2023-12", "2024-01", "2024-02", "2023-11", "2021-06", "abc", "2023-1x"})
        fs::create_directories(log + "/" + name);
    std::ofstream(log + "/2023-11/2023-11-05_submit.txt") << "x";
    std::ofstream(log + "/2022-01") << "a file with a month name stays";
    fs::create_directories(dir.Path() + "/elsewhere");
    std::ofstream(dir.Path() + "/elsewhere/keep.txt") << "x";
    // An old month name on a link: the link stays, and so does the file behind it, which a
    // deletion that followed the link would remove.
    fs::create_symlink(dir.Path() + "/elsewhere", log + "/2020-01");
    PruneOldLogFolders(log, 2024, 1);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(log)) left.push_back(entry.path().filename().string());
    // directory_iterator promises no order, so the names are sorted before the comparison.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, std::vector<std::string>({"2020-01", "2022-01", "2023-12", "2023-1x", "2024-01", "2024-02", "abc"}));
    EXPECT_TRUE(fs::exists(dir.Path() + "/elsewhere/keep.txt"));
    PruneOldLogFolders(dir.Path() + "/missing", 2024, 1);  // nothing happens
}
