// The transport as the program wires it: settings from the settings record and the launcher's texts
// at each call, traces in the daily folder logs under the mapped "c:\rz", and no password in any file.
#include <gtest/gtest.h>

#include "tests/support/LocalTime.h"

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "platform/text/TextCodec.h"
#include "tests/support/Oracle.h"
#include "tests/velto/core/ProgramHome.h"
#include "tests/velto/service/FakeAcceptFramework.h"
#include "velto/core/AcceptTransportWiring.h"
#include "velto/core/DailyLog.h"
#include "velto/core/LaunchFields.h"
#include "velto/core/SysParams.h"

using namespace velto;

namespace {

// Runs the transport against a fake acceptance framework that keeps the messages it is sent, with
// the settings record, the launcher texts and the log clock set to known values. SetUp fills these
// process-wide values, and the tests then send through PostDataToShouLi or rzDownldDataFromShouLi.
// Results are read from three places: the fake's last call, the folder logs under the program
// home, and the messages gathered in shown_. TearDown resets the shared values for later tests in
// the process. The three passwords differ, so finding one shows which setting it came from.
const std::string kCertificatePassword = "Zq&cert<9";
const std::string kOperatorPassword = "Op-secret-4";
const std::string kProxyPassword = "Px-secret-6";

// 2019-08-27 09:05:07 local time.
std::time_t LogMoment() { return testsupport::LocalMoment(2019, 8, 27, 9, 5, 7); }

class AcceptTransportWiringTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetLogClock([] { return LogMoment(); });
        fake_ = std::make_shared<FakeAcceptFramework>();
        SetAcceptFramework(fake_);
        // The first callback stores "caption:text" and the second the bare text, so an entry in
        // shown_ also tells which hook delivered it.
        InstallAcceptTransportHooks([this](const std::string& text, const std::string& caption) {
            shown_.push_back(caption + ":" + text);
        }, [this](const std::string& text) { shown_.push_back(text); });
        Sys().NSRSBH = "91330100MA2H000002";
        Sys().AcceptVersion = 1;
        Sys().Rzfs = 0;
        Sys().CertificatePassword = kCertificatePassword;
        Launch().F_szPasswd = kOperatorPassword;
        Launch().F_fDLlogin = "Y";
        Launch().F_DLserverIP = "10.1.1.1";
        Launch().F_DLserverPort = "3128";
        Launch().F_ProxyUserName = "proxy-user";
        Launch().F_ProxyPassword = kProxyPassword;
    }

    void TearDown() override {
        SetAcceptFramework(nullptr);
        // The installed hooks capture this fixture, so they have to go before it is destroyed.
        SetAcceptTransportHooks({});
        SetLogClock(nullptr);
        Sys().NSRSBH = "";
        Sys().AcceptVersion = 0;
        Sys().Rzfs = 2;
        Sys().CertificatePassword.clear();
        Launch() = LaunchFields{};
    }

    std::string FolderLog(const std::string& category) {
        return ProgramHome::Read(FolderLogPath("c:\\rz", category, LogMoment()));
    }

    ProgramHome home_;
    std::shared_ptr<FakeAcceptFramework> fake_;
    std::vector<std::string> shown_;
};

TEST_F(AcceptTransportWiringTest, SettingsOfTheMomentGoIntoTheMessage) {
    fake_->script.reply = "<r/>";
    std::string reply;
    ASSERT_EQ(PostDataToShouLi("ENCODE=VQ00ab", home_.Folder() + "login", reply, "https://rz"), 0);
    const std::string& m = fake_->calls.back().message;
    EXPECT_NE(m.find("<nsrsbh>91330100MA2H000002</nsrsbh>"), std::string::npos);
    EXPECT_NE(m.find("<serviceId>kvz_rz_rt</serviceId>"), std::string::npos);
    EXPECT_NE(m.find("<digigalCertPassword>" + kOperatorPassword + "</digigalCertPassword>"), std::string::npos);
    EXPECT_NE(m.find("<proxyHost>10.1.1.1</proxyHost>"), std::string::npos);
    EXPECT_NE(m.find("<proxyAuthPassword>" + kProxyPassword + "</proxyAuthPassword>"), std::string::npos);

    // The hooks are not installed again after these changes, so the next message can show the new
    // values only if they are read at the call. With the operator password empty, the batch
    // carries the certificate password, escaped for XML: & becomes &amp; and < becomes &lt;.
    Launch().F_szPasswd.clear();
    Launch().F_fDLlogin = "N";
    Sys().FrameworkVersion = "4.3.88";
    std::string error;
    ASSERT_EQ(rzDownldDataFromShouLi(home_.Folder() + "RZ00101.xml", "q", "https://rz", error), 0);
    const std::string& batch = fake_->calls.back().message;
    EXPECT_NE(batch.find("<SSL>TA</SSL>"), std::string::npos);
    EXPECT_NE(batch.find("<password>Zq&amp;cert&lt;9</password>"), std::string::npos);
    EXPECT_NE(batch.find(">4.3.88</Key>"), std::string::npos);
    // TearDown does not reset FrameworkVersion, so the test puts it back itself.
    Sys().FrameworkVersion = "4.3.87";
}

TEST_F(AcceptTransportWiringTest, TracesLandInTheDailyFolderLogsWithoutSecrets) {
    fake_->script.reply = "<r/>";
    std::string reply;
    PostDataToShouLi("ENCODE=VQ00ab", home_.Folder() + "login", reply, "https://rz");
    PostDataToShouLi("nsrsbh=1&passwd=" + kOperatorPassword, home_.Folder() + "login", reply, "https://rz");
    // From here the fake reports a failed send. The third request therefore adds nothing to the
    // success log; it leaves one line in the failed log, made of the error text and the code, and
    // one message for the operator.
    fake_->script.sendCode = -960011120;
    fake_->script.errorText = "net";
    PostDataToShouLi("ENCODE=VQ00ab", home_.Folder() + "login", reply, "https://rz");

    EXPECT_EQ(FolderLog("PostDataToShouLi-success"),
              "2019-08-27 09:05:07 ENCODE=***\r\n2019-08-27 09:05:07 nsrsbh=1&passwd=***\r\n");
    EXPECT_EQ(FolderLog("PostDataToShouLi-failed"),
              "2019-08-27 09:05:07 net" + platform::text::Utf8ToGbk("处理错误") + "-960011120\r\n");
    EXPECT_EQ(shown_, std::vector<std::string>{"系统提示:网络不通。"});
    // grep -F takes the secret literally and -l prints the names of matching files, so empty
    // output means no match. The quoting matters because these passwords contain & and <, which
    // the shell would interpret.
    for (const std::string& secret : {kCertificatePassword, kOperatorPassword, kProxyPassword, std::string("VQ00ab")}) {
        auto r = testsupport::RunCommand("grep -rlF -- " + testsupport::ShellQuote(secret) + " " +
                                         testsupport::ShellQuote(home_.Folder()));
        EXPECT_EQ(r.out, "") << secret;
    }
}

}  // namespace
