// The program entry over a recording host: refusals, the title, the running-copy test (with the real
// lock and raise request of the platform layer), the creation order and escaped errors.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>
#include <stdexcept>

#include "platform/text/TextCodec.h"
#include "platform/win/SingleInstance.h"
#include "tests/velto/core/ProgramHome.h"
#include "velto/core/LauncherEntry.h"
#include "velto/core/LauncherParam.h"

using namespace velto;

namespace {

// QCoreApplication keeps references to argc and argv, so all of them are static and live as long
// as the application. It is built on the first call, and only the second-copy test needs it, to
// process events.
QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "velto_core_startup_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Thirteen fields, the number the parser demands. Each caller gets a fresh vector.
std::vector<std::string> GoodFields() {
    return {"110101", "公司", "", "certPw", "http://rz", "http://ys", "op", "opPw", "N", "", "", "", ""};
}

// Events are kept in call order, so one comparison of the list checks what was called, in which
// order, and that nothing else was. The lock is real and bound to the given folder, so hosts over
// the same folder compete for it.
class RecordingHost : public LauncherHost {
public:
    explicit RecordingHost(std::string folder) : lock_("Velto", std::move(folder)) {}
    void ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) override {
        events.push_back("message:" + text + "|" + caption + "|" + (icon == MessageIcon::Error ? "error" : "exclamation"));
    }
    void InitApplication() override { events.push_back("init"); }
    void SetTitle(const std::string& title) override { title_ = title; }
    std::string Title() const override { return title_; }
    // Leaves no event, so the expected lists show the outcome of the lock only through what
    // follows it.
    bool AcquireSingleInstance() override { return lock_.TryAcquire(); }
    // The event tells whether RaiseFirst succeeded, not which title was passed. The second-copy
    // test checks the title on the receiving side.
    void RaiseRunningCopy(const std::string& title) override {
        events.push_back(std::string("raise:") + (lock_.RaiseFirst(title) ? "sent" : "unanswered"));
    }
    // Returns at once so that the test goes on. The title is recorded here rather than in
    // SetTitle, which proves that it was set before the loop began.
    int RunMessageLoop() override {
        events.push_back("loop:" + title_);
        return 0;
    }
    void ShowError(const std::string& message) override { events.push_back("error:" + message); }

    std::vector<std::string> events;

private:
    std::string title_;
    platform::win::SingleInstance lock_;
};

// argv as the process gets it: writable strings.
struct Argv {
    // The pointers lead into the strings' own buffers, so they are taken only once storage is
    // complete. Changing storage later, or copying the struct, would leave pointers to the wrong
    // memory. The closing null matches the argv convention.
    explicit Argv(std::vector<std::string> args) : storage(std::move(args)) {
        for (std::string& s : storage) pointers.push_back(s.data());
        pointers.push_back(nullptr);
    }
    // Counts the strings, not the pointers, which hold one more entry for the closing null.
    int argc() const { return static_cast<int>(storage.size()); }
    char** argv() { return pointers.data(); }
    std::vector<std::string> storage;
    std::vector<char*> pointers;
};

int RunEntry(Argv& args, RecordingHost& host) { return WinMain(args.argc(), args.argv(), host); }

}  // namespace

TEST(LauncherEntry, RefusesWithoutExactlyOneValidParameter) {
    ProgramHome home;
    std::string good = EncodeLauncherParam(GoodFields());
    // The bad parameter swaps the first three characters, "$01", for "$02" and keeps the payload,
    // so the code is the only thing wrong with it.
    struct Case { const char* name; std::vector<std::string> args; std::string message; } cases[] = {
        {"no parameter", {"Velto"}, std::string("message:") + kNoLauncherMessage + "|系统提示|error"},
        {"two parameters", {"Velto", good, good}, std::string("message:") + kNoLauncherMessage + "|系统提示|error"},
        {"bad parameter", {"Velto", "$02" + good.substr(3)}, std::string("message:") + kBadParamMessage + "|系统提示|error"},
    };
    for (const Case& c : cases) {
        RecordingHost host(home.Folder());
        Argv args(c.args);
        EXPECT_EQ(RunEntry(args, host), 0) << c.name;
        // Comparing the whole list also proves that neither the initialisation nor the message
        // loop was reached.
        EXPECT_EQ(host.events, std::vector<std::string>{c.message}) << c.name;
    }
    EXPECT_TRUE(home.Files().empty()) << "nothing is touched before a valid parameter";
}

TEST(LauncherEntry, WipesTheParameterFromTheArguments) {
    ProgramHome home;
    // One accepted and one refused parameter: the wipe has to happen whichever way the run ends.
    for (std::string param : {EncodeLauncherParam(GoodFields()), std::string("$02") + EncodeLauncherParam(GoodFields()).substr(3)}) {
        RecordingHost host(home.Folder());
        Argv args({"Velto", param});
        const std::size_t length = param.size();
        RunEntry(args, host);
        // The entry writes through the char pointer, so the string keeps its size and must now
        // hold that many NUL bytes.
        EXPECT_EQ(args.storage[1], std::string(length, '\0'));
    }
}

TEST(LauncherEntry, TitleFromTheSettingsFile) {
    // A null file means that none is written. In the third case the space and tab before the title
    // and the space and \x01 after it are all cut.
    struct Case { const char* name; const char* file; std::string title; } cases[] = {
        {"no file", nullptr, "扫描认证"},
        {"blanks only", "[RzSetup]\r\nAppTitle=   \r\n", "扫描认证"},
        {"blanks and controls around", "[RzSetup]\r\nAppTitle= \t 某某扫描认证 \x01\r\n", "某某扫描认证"},
        {"other case of the names", "[rzsetup]\r\napptitle=标题\r\n", "标题"},
    };
    for (const Case& c : cases) {
        // A new home for each case keeps the settings file of one from deciding the title of the
        // next.
        ProgramHome home;
        if (c.file) home.Write("Tessimor.ini", platform::text::Utf8ToGbk(c.file));
        RecordingHost host(home.Folder());
        Argv args({"Velto", EncodeLauncherParam(GoodFields())});
        RunEntry(args, host);
        EXPECT_EQ(host.events, (std::vector<std::string>{"init", "loop:" + c.title})) << c.name;
    }
}

TEST(LauncherEntry, CreatesTheStartupObjectsInOrder) {
    ProgramHome home;
    std::vector<std::string> created;
    // The steps are registered in another order than the one expected below, so the result can
    // only come from the entry's own sequence.
    SetStartupStep(StartupObject::CertificatePasswordDialog, [&] { created.push_back("TKvzpwd"); });
    SetStartupStep(StartupObject::MainWindow, [&] { created.push_back("TfrmQoTessimor"); });
    SetStartupStep(StartupObject::DataModule, [&] { created.push_back("Tdbm"); });
    SetStartupStep(StartupObject::ProgressBox, [&] { created.push_back("TBarForm"); });
    RecordingHost host(home.Folder());
    Argv args({"Velto", EncodeLauncherParam(GoodFields())});
    RunEntry(args, host);
    EXPECT_EQ(created, (std::vector<std::string>{"Tdbm", "TfrmQoTessimor", "TBarForm", "TKvzpwd"}));
    // Registered steps outlive the test and hold a reference to the local vector. Left in place,
    // they would run in a later test and write to a destroyed object.
    for (auto object : {StartupObject::DataModule, StartupObject::MainWindow, StartupObject::ProgressBox,
                        StartupObject::CertificatePasswordDialog})
        SetStartupStep(object, nullptr);
}

TEST(LauncherEntry, ErrorsThatEscapeAreShownAndTheExitCodeStaysZero) {
    ProgramHome home;
    struct Case { std::function<void()> step; std::string shown; } cases[] = {
        {[] { throw std::runtime_error("数据库打不开"); }, "error:数据库打不开"},
        {[] { throw 42; }, "error:"},  // not an error object: shown with an empty message
    };
    for (const Case& c : cases) {
        // Replaces the step of the previous case. The error leaves the main window step, after the
        // initialisation and before the loop.
        SetStartupStep(StartupObject::MainWindow, c.step);
        RecordingHost host(home.Folder());
        Argv args({"Velto", EncodeLauncherParam(GoodFields())});
        EXPECT_EQ(RunEntry(args, host), 0);
        // No "loop:" entry follows: an escaped error ends the run once it has been shown.
        EXPECT_EQ(host.events, (std::vector<std::string>{"init", c.shown}));
    }
    // Without this the throwing step would stay registered and break each later test that gets as
    // far as creating the main window.
    SetStartupStep(StartupObject::MainWindow, nullptr);
}

TEST(LauncherEntry, SecondCopyIsRefusedAndTheFirstRaised) {
    // The application has to exist before events can be processed at the end of the test.
    App();
    ProgramHome home;
    home.Write("Tessimor.ini", platform::text::Utf8ToGbk("[RzSetup]\r\nAppTitle= 认证 \r\n"));
    std::vector<std::string> created;
    SetStartupStep(StartupObject::DataModule, [&] { created.push_back("Tdbm"); });

    // Same name and folder as the lock inside RecordingHost, so once this one is held the host's
    // TryAcquire fails, although both live in one process.
    platform::win::SingleInstance first("Velto", home.Folder());
    ASSERT_TRUE(first.TryAcquire());
    std::vector<std::string> raised;
    first.SetRaiseHandler([&](const std::string& title) { raised.push_back(title); });

    RecordingHost second(home.Folder());
    Argv args({"Velto", EncodeLauncherParam(GoodFields())});
    EXPECT_EQ(RunEntry(args, second), 0);
    SetStartupStep(StartupObject::DataModule, nullptr);
    // The user is told first and the running copy is raised afterwards. There is no "loop:" entry,
    // so the second copy ends there.
    EXPECT_EQ(second.events, (std::vector<std::string>{"init", std::string("message:") + kAlreadyRunningMessage + "|提示|exclamation",
                                                       "raise:sent"}));
    EXPECT_TRUE(created.empty());
    // "sent" does not mean that the handler has run: it is called while this thread processes
    // events. The loop gives it up to five seconds in slices of at most 50 ms and stops at the
    // first title received.
    QElapsedTimer timer;
    timer.start();
    while (raised.empty() && timer.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // The file holds the title with a blank on each side, and the handler gets it trimmed, exactly
    // once.
    EXPECT_EQ(raised, std::vector<std::string>{"认证"}) << "the lookup uses the title after AppTitle";
}
