// The network check at start-up and from "网络检测" over the program's own transports against the
// loopback certification service: the acceptance framework reachable, only the certification service
// reachable (no acceptance address), and nothing reachable; with the menu states that follow. And the
// activation's reload of the enterprise rows, which may leave the menus as the start-up set them.
#include <gtest/gtest.h>

#include <QAction>

#include "platform/win/PrivateProfile.h"
#include "tests/peers/CertificationPeer.h"
#include "tests/velto/mainwindow/MainWindowFixture.h"
#include "velto/core/AcceptTransportWiring.h"
#include "velto/core/SettingsFile.h"
#include "velto/mainwindow/StartPage.h"
#include "velto/service/AcceptFramework.h"

namespace {

using testpeers::CertificationPeer;

class NetworkCasesTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        realNetwork = true;
        InstallAcceptFramework();
        ASSERT_TRUE(peer.Start());
    }
    void TearDown() override {
        window.reset();
        SetAcceptFramework(nullptr);
        MainWindowTest::TearDown();
    }

    // Enabled and visible state of a menu item as the operator sees it.
    bool Enabled(const char* name) {
        QAction* action = window->Item(name);
        EXPECT_NE(action, nullptr) << name;
        return action != nullptr && action->isEnabled();
    }

    CertificationPeer peer;
};

TEST_F(NetworkCasesTest, ThreeNetworksAndTheMenusThatFollow) {
    struct Case {
        const char* name;
        bool framework;    // an acceptance address is configured (the peer's)
        bool serviceUp;    // the loopback service runs
        bool reachable;
        int acceptSwitch;  // ZzsIsAcceptVersion afterwards
        const char* peerPath;  // what the service received ("" nothing)
        const char* box;       // the start-up's message ("" none)
    } cases[] = {
        {"framework reachable", true, true, true, 1, "/acceptframework/check", ""},
        {"only the certification service", false, true, true, 0, "/wlrz/fpwlrz.do", ""},
        {"nothing reachable, framework configured", true, false, false, 0, "", "网络不通。"},
        {"nothing reachable, no framework", false, false, false, 0, "", "网络不通。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.serviceUp) peer.Stop();
        const std::string url = peer.Url();
        sys().ServerBaseUrl = url;
        sys().RzServerUrl = "http://elsewhere.invalid";
        sys().AcceptAddress = c.framework ? url : "";
        sys().ZzsIsAcceptVersion = 0;
        sys().YsIsAcceptVersion = 0;
        peer.ClearRequests();
        boxes.Clear();

        Open();
        EXPECT_EQ(NetworkReachable, c.reachable);
        EXPECT_EQ(sys().ZzsIsAcceptVersion, c.acceptSwitch);
        EXPECT_EQ(sys().YsIsAcceptVersion, c.acceptSwitch);
        if (c.acceptSwitch == 1) {
            EXPECT_EQ(sys().RzServerUrl, url);
            EXPECT_EQ(sys().YsServerUrl, url);
        }
        if (*c.box == '\0') {
            EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text.toStdString();
        } else {
            ASSERT_EQ(boxes.Boxes().size(), 1u);
            // The start-up's box goes on to say which commands it turned off.
            EXPECT_EQ(boxes.Boxes()[0].text.section('\n', 0, 0), QString::fromUtf8(c.box));
            EXPECT_TRUE(boxes.Boxes()[0].text.contains(QStringLiteral("现已关闭"))) << boxes.Boxes()[0].text.toStdString();
        }
        auto requests = peer.Requests();
        if (*c.peerPath == '\0') {
            EXPECT_TRUE(requests.empty());
        } else {
            ASSERT_EQ(requests.size(), 1u);
            EXPECT_EQ(requests[0].path, c.peerPath);
            EXPECT_EQ(requests[0].requestId, "");
        }

        // The real-time commands, the remote queries, the correction commands and the start-page tiles.
        for (const char* item : {"btnScanRenz", "btnKeyiRenz", "mRmoQuery", "dxBarButton30", "dxBarButton3"})
            EXPECT_EQ(Enabled(item), c.reachable) << item;
        const MenuStates& states = window->CurrentMenuStates();
        for (const char* tile : {"lbl_ChaXun", "lbl_SaoMiao", "lbl_JiaoZheng"})
            EXPECT_EQ(states.at(tile).visible && states.at(tile).enabled, c.reachable) << tile;
        // The results group and the print tile stay with the login (on line), whatever the network.
        EXPECT_TRUE(Enabled("dxBarButton4"));

        // "网络检测" tells the same outcome with its own message.
        boxes.Clear();
        peer.ClearRequests();
        window->NetworkCheckCommand();
        ASSERT_FALSE(boxes.Boxes().empty());
        EXPECT_EQ(boxes.Boxes()[0].text,
                  QString::fromUtf8(c.reachable ? "网络可用,连接代理网站正常！" : c.box));
        EXPECT_EQ(NetworkReachable, c.reachable);
        if (!c.serviceUp) {
            ASSERT_TRUE(peer.Start());
        }
    }
}

// A start whose launcher names no certification address (none was handed over at all) keeps the
// address of the settings file: the network check and the requests go there.
TEST_F(NetworkCasesTest, WithoutALauncherAddressTheSettingsFilesAddressIsUsed) {
    platform::win::WriteProfileString(kSetupSection, "CARZServer", peer.Url(), SettingsFilePath());
    sys().AcceptAddress = "";
    loadSettings = [] { LoadSettings(); };
    Open();
    EXPECT_TRUE(NetworkReachable);
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text.toStdString();
    auto requests = peer.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/wlrz/fpwlrz.do");
    EXPECT_EQ(sys().RzServerUrl, peer.Url());
    EXPECT_EQ(sys().ServerBaseUrl, peer.Url());
}

}  // namespace

namespace {

// The activation: with a plain server the enterprise's rows are read again, and a valid taxpayer
// number and server among them leave the menus as the start-up set them.
TEST_F(MainWindowTest, ActivationReadsTheEnterpriseRowsAgainAndMayKeepTheMenus) {
    struct Case {
        const char* name;
        int secureServer;
        bool loads;            // the rows load
        const char* nsrsbh;    // what the rows hold
        bool menusKept;
    } cases[] = {
        {"valid rows", 0, true, "110101199001011234", true},
        {"short taxpayer number", 0, true, "1101", false},
        {"database error", 0, false, "110101199001011234", false},
        {"https server: no reload", 1, true, "110101199001011234", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NetworkReachable = true;
        sys().NSRSBH = "110101199001011234";
        Open();
        ASSERT_TRUE(window->Item("mRmoQuery")->isEnabled());
        int reloads = 0;
        TfrmQoTessimor::ProgramCalls calls;
        calls.reloadEnterpriseSettings = [&] {
            ++reloads;
            sys().NSRSBH = c.nsrsbh;
            return c.loads;
        };
        window->SetProgramCalls(std::move(calls));
        sys().SecureServer = static_cast<std::uint8_t>(c.secureServer);
        // The network went away meanwhile: a menu refresh of the activation shows it.
        NetworkReachable = false;
        window->FormActivate();
        EXPECT_EQ(reloads, c.secureServer == 0 ? 1 : 0);
        EXPECT_EQ(window->Item("mRmoQuery")->isEnabled(), c.menusKept);
        sys().SecureServer = 0;
    }
}

}  // namespace
