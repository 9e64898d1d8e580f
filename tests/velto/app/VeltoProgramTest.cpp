// The real Velto program, started as the launcher starts it on Qt's offscreen platform with a
// temporary program folder: the login and the exit reach the operation log of the enterprise
// database, the database is backed up at exit, and a launcher parameter naming no usable taxpayer
// folder ends the program before anything is written.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/db/Database.h"
#include "tests/peers/CertificationPeer.h"
#include "tests/support/TempDir.h"
#include "velto/core/LauncherParam.h"
#include "velto/core/SettingsFile.h"
#include "velto/core/Tdbm.h"

using namespace velto;
using namespace platform::db;

namespace {

namespace fs = std::filesystem;
constexpr char kTaxpayer[] = "91110108MA01DEMO8X";

class VeltoProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* home = std::getenv("VELTO_HOME")) savedHome_ = home;
        setenv("VELTO_HOME", home.Path().c_str(), 1);
    }
    void TearDown() override {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
        if (savedHome_.empty())
            unsetenv("VELTO_HOME");
        else
            setenv("VELTO_HOME", savedHome_.c_str(), 1);
    }

    void Start(const std::string& taxpayer, const std::string& server = "http://127.0.0.1:9/") {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VELTO_HOME", QString::fromStdString(home.Path()));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // The scanner detection at start-up loads SANE's backends, whose allocations the leak checker
        // of a sanitized build reports at exit from unloaded modules; the program's exit code is what
        // this test reads, so the child runs without the leak check.
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
        process.setProcessEnvironment(env);
        // The program's own output goes where the test's goes, so a full pipe never holds it up.
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        std::string param = EncodeLauncherParam(
            {taxpayer, "演示科技有限公司", "", "", server, "", "demo", "", "", "", "", "", ""});
        process.start(VELTO_PROGRAM_PATH, {QString::fromStdString(param)});
        ASSERT_TRUE(process.waitForStarted(10000));
    }

    std::string EnterpriseFolder() const { return home.Path() + "/" + kTaxpayer + "/"; }

    // The actions of the operation log, or nothing while the database cannot be read yet.
    std::vector<std::string> Actions() {
        std::vector<std::string> actions;
        std::string password = LoadDatabasePassword(false);
        std::string path = EnterpriseFolder() + kEnterpriseDatabaseName;
        if (password.empty() || !std::filesystem::exists(path)) return actions;
        try {
            auto db = Database::Open(path, password, Database::OpenMode::Existing);
            auto s = db->Prepare("SELECT CZ FROM RZ_CZRZ ORDER BY rowid");
            while (s.Step()) actions.push_back(DbValueText(s.Column(0)));
        } catch (const DbError&) {
        }
        return actions;
    }

    // Until the program's login reaches the operation log (its only entry so far).
    void WaitForTheLogin() {
        std::vector<std::string> actions;
        for (int i = 0; i < 600 && actions.empty(); ++i) {
            ASSERT_EQ(process.state(), QProcess::Running);
            QThread::msleep(50);
            actions = Actions();
        }
        ASSERT_EQ(actions, std::vector<std::string>({"登录成功"}));
    }

    testsupport::TempDir home;
    QProcess process;

private:
    std::string savedHome_;
};

}  // namespace

TEST_F(VeltoProgramTest, LoginAndExitAreLoggedAndTheDatabaseIsBackedUp) {
    // The certification service answers the start-up's network check, so no message waits for a click.
    testpeers::CertificationPeer peer;
    ASSERT_TRUE(peer.Start());
    Start(kTaxpayer, peer.Url());
    WaitForTheLogin();
    if (HasFatalFailure()) return;
    // The session ends as a desktop logout ends it.
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(Actions(), std::vector<std::string>({"登录成功", "退出系统"}));
    EXPECT_TRUE(std::filesystem::exists(EnterpriseFolder() + "BKUP/NBAKRUN.ZIP"));
    for (const char* folder : {"SEND", "update", "DATA/RECV", "DATA/Temp", "BKUP", "XML"}) {
        EXPECT_TRUE(std::filesystem::is_directory(home.Path() + "/" + folder)) << folder;
        EXPECT_TRUE(std::filesystem::is_directory(EnterpriseFolder() + folder)) << folder;
    }
}

// No service answers the start-up's network check, so its message waits for a click that never
// comes: the session's end still ends the program, logged and backed up.
TEST_F(VeltoProgramTest, ASessionEndingAtAStartUpMessageEndsTheProgram) {
    Start(kTaxpayer);
    WaitForTheLogin();
    if (HasFatalFailure()) return;
    QThread::msleep(1000);
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(30000)) << "the program still waits at the start-up's message";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(Actions(), std::vector<std::string>({"登录成功", "退出系统"}));
    EXPECT_TRUE(std::filesystem::exists(EnterpriseFolder() + "BKUP/NBAKRUN.ZIP"));
}

// Without the launcher's taxpayer number the operator logs in through the login dialog, which
// waits for an operator who never comes: the session's end leaves it as its "退出" does, and the
// program ends with nobody logged in and nothing backed up.
TEST_F(VeltoProgramTest, ASessionEndingAtTheLoginDialogEndsTheProgram) {
    Start("");
    // The dialog is up once the start-up has read the parameter and made the installation's password.
    for (int i = 0; i < 600 && LoadDatabasePassword(false).empty(); ++i) {
        ASSERT_EQ(process.state(), QProcess::Running);
        QThread::msleep(50);
    }
    QThread::msleep(1500);
    ASSERT_EQ(process.state(), QProcess::Running) << "the login dialog did not wait";
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(30000)) << "the program still waits at the login dialog";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_TRUE(Actions().empty());
    EXPECT_FALSE(fs::exists(EnterpriseFolder() + "BKUP/NBAKRUN.ZIP"));
}

TEST_F(VeltoProgramTest, ATaxpayerNumberThatIsNoFolderNameWritesNothing) {
    Start("../../91110108MA01DEMO");
    // The program tells the operator and ends; nothing is created for such a number meanwhile.
    process.waitForFinished(3000);
    // (The program database of the installation lies in the program folder itself; no enterprise
    // folder may hold one.)
    for (const auto& entry : fs::recursive_directory_iterator(home.Path())) {
        if (entry.path().parent_path() == fs::path(home.Path())) continue;
        EXPECT_NE(entry.path().filename(), kEnterpriseDatabaseName) << entry.path();
    }
    EXPECT_FALSE(fs::exists(home.Path() + "/../../91110108MA01DEMO"));
}
