// A clerk's day with the real program, in this process on Qt's offscreen platform, on a temporary
// program folder, against the loopback certification service: started with the launcher parameter,
// the login and the network check through the acceptance framework pass, the start-page tiles show,
// "网络检测" says the network works, "切换用户" (hidden from the menus, run as its command) logs in
// again, another program's message 1324 opens the automatic scan, the exit command logs "退出系统" and makes the backup. Then the same start with the service down: the check fails with its message, the real-time commands are
// off, and nothing of the first day is lost. Nothing is set by hand: the program folder holds only
// the installation's acceptance address, as an installer leaves it.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/db/Database.h"
#include "platform/ui/MessageBox.h"
#include "platform/win/PrivateProfile.h"
#include "tests/peers/CertificationPeer.h"
#include "tests/support/TempDir.h"
#include "velto/app/Program.h"
#include "velto/app/QtLauncherHost.h"
#include "velto/core/LauncherEntry.h"
#include "velto/core/LauncherParam.h"
#include "velto/core/SettingsFile.h"
#include "velto/core/SysParams.h"
#include "velto/core/Tdbm.h"
#include "velto/mainwindow/MainWindowGlobals.h"
#include "velto/mainwindow/TfrmQoTessimor.h"
#include "velto/scan/window/TfrmScan.h"

using namespace velto;

namespace {

constexpr char kTaxpayer[] = "91110108MA01DEMO8X";

// The program's entry with the message loop replaced by the clerk's actions.
class ClerkHost : public QtLauncherHost {
public:
    ClerkHost(int& argc, char** argv, std::function<void()> clerk) : QtLauncherHost(argc, argv), clerk_(std::move(clerk)) {}
    int RunMessageLoop() override {
        QApplication::processEvents();
        if (clerk_) clerk_();
        return 0;
    }

private:
    std::function<void()> clerk_;
};

class ClerkDayTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* h = std::getenv("VELTO_HOME")) savedHome_ = h;
        setenv("VELTO_HOME", home.Path().c_str(), 1);
        // This office has no scanner: SANE is given no backend to load.
        setenv("SANE_CONFIG_DIR", sane.Path().c_str(), 1);
        sane.Write("dll.conf", "");
        ASSERT_TRUE(peer.Start());
        // The installation's acceptance address: the loopback service answers the framework too.
        platform::win::WriteProfileString(kSetupSection, "AcceptAddress", peer.Url(), SettingsFilePath());
    }
    void TearDown() override {
        if (savedHome_.empty())
            unsetenv("VELTO_HOME");
        else
            setenv("VELTO_HOME", savedHome_.c_str(), 1);
    }

    // Starts the program as the launcher does, lets the clerk act on its main window, and ends it as
    // the end of the message loop ends it.
    void Day(const std::function<void(TfrmQoTessimor&)>& clerk) {
        // A fresh process's state.
        ResetSysParams();
        NetworkReachable = false;
        OnlineFlag = false;
        MainWindowReady = false;
        std::string param = EncodeLauncherParam(
            {kTaxpayer, "演示科技有限公司", "", "", url, "", "demo", "", "", "", "", "", ""});
        std::vector<char> arg(param.begin(), param.end());
        arg.push_back('\0');
        char name[] = "Velto";
        char* argv[] = {name, arg.data(), nullptr};
        int qtArgc = 1;
        Program program;
        bool acted = false;
        ClerkHost host(qtArgc, argv, [&] {
            ASSERT_NE(program.MainWindow(), nullptr);
            acted = true;
            clerk(*program.MainWindow());
        });
        SetStartupStep(StartupObject::DataModule, [&program] { program.CreateDataModule(); });
        SetStartupStep(StartupObject::MainWindow, [&program] { program.CreateMainWindow(); });
        WinMain(2, argv, host);
        program.Close();
        SetStartupStep(StartupObject::DataModule, nullptr);
        SetStartupStep(StartupObject::MainWindow, nullptr);
        EXPECT_TRUE(acted);
    }

    std::string EnterpriseFolder() const { return home.Path() + "/" + kTaxpayer + "/"; }

    std::vector<std::string> Actions() {
        std::vector<std::string> actions;
        auto db = platform::db::Database::Open(EnterpriseFolder() + kEnterpriseDatabaseName, LoadDatabasePassword(false),
                                               platform::db::Database::OpenMode::Existing);
        auto s = db->Prepare("SELECT CZ FROM RZ_CZRZ ORDER BY rowid");
        while (s.Step()) actions.push_back(platform::db::DbValueText(s.Column(0)));
        return actions;
    }

    static bool Enabled(TfrmQoTessimor& window, const char* item) {
        QAction* action = window.Item(item);
        return action != nullptr && action->isEnabled();
    }
    static bool TileShown(TfrmQoTessimor& window, const char* tile) {
        const auto& states = window.CurrentMenuStates();
        auto it = states.find(tile);
        return it != states.end() && it->second.visible && it->second.enabled;
    }

    testsupport::TempDir home;
    testsupport::TempDir sane;
    testpeers::CertificationPeer peer;
    std::string url;
    platform::ui::MessageBoxScript boxes;

private:
    std::string savedHome_;
};

}  // namespace

TEST_F(ClerkDayTest, ADayOnLineThenADayWithTheServiceDown) {
    url = peer.Url();
    Day([&](TfrmQoTessimor& window) {
        EXPECT_TRUE(window.isVisible());
        // The start-up's check went through the acceptance framework and passed silently.
        EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text.toStdString();
        EXPECT_TRUE(NetworkReachable);
        EXPECT_TRUE(OnlineFlag);
        auto requests = peer.Requests();
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests[0].path, "/acceptframework/check");
        EXPECT_NE(requests[0].techMessage.find(kTaxpayer), std::string::npos);
        // The query, correction and print tiles, the remote queries, the correction commands and the
        // results group are there for the clerk.
        for (const char* tile : {"lbl_ChaXun", "lbl_JiaoZheng", "lbl_DaYin"}) EXPECT_TRUE(TileShown(window, tile)) << tile;
        for (const char* item : {"mRmoQuery", "dxBarButton30", "dxBarButton3", "dxBarButton4", "dxBarButton33"})
            EXPECT_TRUE(Enabled(window, item)) << item;

        // "网络检测" says so too.
        window.Item("dxBarButton7")->trigger();
        ASSERT_FALSE(boxes.Boxes().empty());
        EXPECT_EQ(boxes.Boxes().back().text, QStringLiteral("网络可用,连接代理网站正常！"));

        // "切换用户": the login runs again (silently, with the launcher's taxpayer number), the
        // settings are read again and the network is checked again without a message.
        boxes.Clear();
        peer.ClearRequests();
        window.SwitchUser();
        EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text.toStdString();
        EXPECT_EQ(peer.Requests().size(), 1u);
        EXPECT_TRUE(NetworkReachable);
        for (const char* item : {"mRmoQuery", "dxBarButton30", "dxBarButton3"}) EXPECT_TRUE(Enabled(window, item)) << item;

        // Another program asks for the automatic scan (message 1324): the scan window opens.
        ASSERT_EQ(ScanForm(), nullptr);
        QProcess other;
        other.start(VELTO_TOOL_PATH, {"send-message", "1324"});
        ASSERT_TRUE(other.waitForStarted(10000));
        QElapsedTimer waited;
        waited.start();
        while ((other.state() != QProcess::NotRunning || ScanForm() == nullptr) && waited.elapsed() < 60000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(other.exitCode(), 0);
        ASSERT_NE(ScanForm(), nullptr);
        ScanForm()->CloseDocument();
        QApplication::processEvents();

        // "退出本系统": yes.
        boxes.Clear();
        boxes.Queue(platform::ui::IdYes);
        window.Item("dxBarButton5")->trigger();
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("请确认是否退出本系统？"));
    });
    EXPECT_EQ(Actions(), std::vector<std::string>({"登录成功", "登录成功", "退出系统"}));
    EXPECT_TRUE(std::filesystem::exists(EnterpriseFolder() + "BKUP/NBAKRUN.ZIP"));

    // The next morning the service is down.
    peer.Stop();
    boxes.Clear();
    Day([&](TfrmQoTessimor& window) {
        ASSERT_FALSE(boxes.Boxes().empty());
        EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("网络不通。"));
        EXPECT_FALSE(NetworkReachable);
        for (const char* item : {"btnScanRenz", "btnKeyiRenz", "mRmoQuery", "dxBarButton30", "dxBarButton3"})
            EXPECT_FALSE(Enabled(window, item)) << item;
        for (const char* tile : {"lbl_ChaXun", "lbl_JiaoZheng", "lbl_SaoMiao"}) EXPECT_FALSE(TileShown(window, tile)) << tile;
        // Local work stays: the results group and the local query.
        EXPECT_TRUE(Enabled(window, "dxBarButton4"));
        boxes.Queue(platform::ui::IdYes);
        window.Item("dxBarButton5")->trigger();
    });
    EXPECT_EQ(Actions(), std::vector<std::string>({"登录成功", "登录成功", "退出系统", "登录成功", "退出系统"}));
    EXPECT_TRUE(std::filesystem::exists(EnterpriseFolder() + "BKUP/NBAKRUN.ZIP"));
}
