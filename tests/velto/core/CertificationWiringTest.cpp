// The certification-service client as the program wires it: settings from the settings record and the
// launcher's texts, log lines in the daily logs of the program folder, the cipher form and welcome
// text back in the record, and the acceptance-framework route through the program's transport.
#include <gtest/gtest.h>

#include "tests/support/LocalTime.h"

#include <ctime>
#include <memory>

#include "platform/text/TextCodec.h"
#include "tests/peers/CertificationPeer.h"
#include "tests/peers/LoopbackProxy.h"
#include "tests/support/Oracle.h"
#include "tests/velto/core/ProgramHome.h"
#include "tests/velto/service/FakeAcceptFramework.h"
#include "velto/core/AcceptTransportWiring.h"
#include "velto/core/CertificationWiring.h"
#include "velto/core/DailyLog.h"
#include "velto/core/LaunchFields.h"
#include "velto/core/SysParams.h"
#include "velto/service/RequestEncoding.h"

using namespace velto;

using platform::text::Utf8ToGbk;
using velto::scan::SetFieldText;

namespace {

// Drives CertificationSession against a certification service on the loopback interface, and once
// against a fake acceptance framework instead. The path is the same in both: the tests fill Sys()
// and Launch(), CertificationSettingsNow() gathers them, and a session built from the result logs
// in or submits an invoice. StoreWelcomeText and StoreSubmitForm then carry the session's results
// back into Sys(). Because the record, the hooks, the service key and the log clock are shared by
// the whole process, SetUp installs them and TearDown restores them.
const std::string kTaxpayer = "91330100MA2H000002";
const std::string kPassword = "Srv-secret-5";
const std::string kProxyPassword = "Px-secret-6";

// 2019-08-27 09:05:07 local time.
std::time_t LogMoment() { return testsupport::LocalMoment(2019, 8, 27, 9, 5, 7); }

class CertificationWiringTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(peer_.Start());
        peer_.AddAccount(kTaxpayer, "op7", kPassword);
        peer_.SetCertificationTime("2019-08-27 09:05:00");
        testpeers::PeerKey key;
        ServiceKey serviceKey;
        // The client gets the modulus and public exponent of the peer's own key, so both ends work
        // with the same key pair.
        ASSERT_TRUE(ServiceKeyFromHex(key.modulusHex, key.publicExponentHex, serviceKey));
        SetServiceKey(serviceKey);
        SetLogClock([] { return LogMoment(); });
        InstallCertificationHooks([this](const std::string& text, const std::string& caption, MessageIcon) {
            shown_.push_back(caption + ":" + text);
        });
        SysParams& sys = Sys();
        sys.AppFolder = home_.Folder();
        sys.NSRSBH = kTaxpayer;
        sys.OperatorCode = "op7";
        sys.ServerPassword = kPassword;
        sys.RzServerUrl = peer_.Url();
    }
    void TearDown() override {
        // The hook captures this fixture, so it is replaced before shown_ goes away.
        InstallCertificationHooks({});
        SetServiceLogSink({});
        SetLogClock(nullptr);
        ClearServiceKey();
        SysParams& sys = Sys();
        sys.AppFolder = "";
        sys.NSRSBH = "";
        sys.OperatorCode = "";
        sys.ServerPassword = "";
        // The address goes back to the program's default, not to an empty text, because later
        // tests in the process share this record.
        sys.RzServerUrl = std::string(kDefaultCertificationUrl);
        sys.PROXY = "";
        sys.XPORT = 80;
        sys.ZzsIsAcceptVersion = 0;
        sys.WelcomeText.clear();
        sys.CipherLength = 84;
        sys.CipherShortForm = 1;
        sys.MYTX = "01";
        Launch() = LaunchFields{};
    }

    ProgramHome home_;
    testpeers::CertificationPeer peer_;
    std::vector<std::string> shown_;
};

// An invoice ready for rzSubmit. The record points at the recognition and detail members of the
// same object, so an Invoice must outlive the submit and must not be copied: the copy's record
// would still point into the original.
struct Invoice {
    velto::scan::RecognitionRecord recognition;
    velto::scan::InvoiceDetailRecord detail;
    velto::scan::ScanInvoiceRecord record;
    explicit Invoice(const std::string& cipher) {
        SetFieldText(record.taxpayerNumber, kTaxpayer);
        recognition.SetCipher(cipher);
        recognition.SetCode("3300191130");
        recognition.SetNumber("00012345");
        recognition.SetDate("190820");
        recognition.SetBuyerId(kTaxpayer);  // the service refuses a request without the buyer
        recognition.SetAmount("500.00");
        recognition.SetTax("65.00");
        record.recognition = &recognition;
        record.detail = &detail;
    }
};

}  // namespace

TEST_F(CertificationWiringTest, SettingsComeFromTheRecordAndTheLauncher) {
    Sys().SecureServer = 1;
    Sys().PROXY = "10.1.1.1";
    // 40000 lies above 32767, so a port squeezed into a signed 16-bit number on the way would come
    // back negative.
    Sys().XPORT = 40000;
    Sys().FixedAssetMode = 1;
    Sys().ZzsIsAcceptVersion = 1;
    Launch().F_ProxyUserName = "proxy-user";
    Launch().F_ProxyPassword = kProxyPassword;
    CertificationSettings s = CertificationSettingsNow();
    EXPECT_EQ(s.taxpayerNumber, kTaxpayer);
    EXPECT_EQ(s.operatorCode, "op7");
    EXPECT_EQ(s.serverPassword, kPassword);
    EXPECT_EQ(s.serverUrl, peer_.Url());
    EXPECT_TRUE(s.secureServer);
    EXPECT_EQ(s.proxyHost, "10.1.1.1");
    EXPECT_EQ(s.proxyPort, 40000);
    EXPECT_EQ(s.proxyUser, "proxy-user");
    EXPECT_EQ(s.proxyPassword, kProxyPassword);
    EXPECT_TRUE(s.fixedAssetMode);
    EXPECT_EQ(s.acceptVersion, 1);
    EXPECT_EQ(s.appFolder, home_.Folder());
    // These two fields are not among those TearDown restores, so they are reset here; the proxy
    // fields and ZzsIsAcceptVersion are left to TearDown.
    Sys().SecureServer = 0;
    Sys().FixedAssetMode = 0;
}

TEST_F(CertificationWiringTest, LoginAndCertificationLeaveTheirTraceAndNoSecret) {
    testpeers::LoopbackProxy proxy("proxy-user", kProxyPassword);
    ASSERT_TRUE(proxy.Start());
    Sys().PROXY = "127.0.0.1";
    // The port is asked for after Start(), once the proxy is listening.
    Sys().XPORT = static_cast<PortNumber>(proxy.Port());
    Launch().F_ProxyUserName = "proxy-user";
    Launch().F_ProxyPassword = kProxyPassword;

    // The settings are gathered at this point, so the proxy and its account have to be in place
    // before the session is built.
    CertificationSession session(CertificationSettingsNow());
    // A successful login returns 100, unlike rzSubmit, whose success is 0. On failure the last
    // message shown to the operator explains the result.
    ASSERT_EQ(session.rzLogin(), 100) << (shown_.empty() ? "" : shown_.back());
    StoreWelcomeText(session);
    EXPECT_EQ(Sys().WelcomeText.rfind("欢迎使用网上认证系统", 0), 0u);

    // A 112-character cipher moves three record fields off the values TearDown restores: the
    // length from 84 to 112, the short form from 1 to 0, and MYTX from "01" to "02". They change
    // in Sys() through StoreSubmitForm, which therefore has to follow the submit.
    std::string cipher112(112, '7');
    Invoice invoice(cipher112);
    ASSERT_EQ(session.rzSubmit(&invoice.record), 0);
    StoreSubmitForm(session);
    EXPECT_EQ(Sys().CipherLength.load(), 112);
    EXPECT_EQ(Sys().CipherShortForm.load(), 0);
    EXPECT_EQ(Sys().MYTX.get(), "02");
    EXPECT_EQ(proxy.Requests().size(), 2u) << "both went through the configured proxy";

    std::string submitLog = ProgramHome::Read(SubmitLogPath(home_.Folder(), LogMoment()));
    // The logged res is 1 although rzSubmit returned 0 for the same invoice, so the number in the
    // log must not be read as the method's return value.
    EXPECT_NE(submitLog.find("2019-08-27 09:05:07 rzSubmit -- " + Utf8ToGbk("认证返回值") + " res = 1\r\n"), std::string::npos)
        << submitLog;
    EXPECT_NE(submitLog.find("{\"requestId\":\"authInvoice\",\"encode\":\"nsrsbh=" + kTaxpayer), std::string::npos);
    std::string jxLog = ProgramHome::Read(DailyLogPath("JXLog", LogMoment()));
    EXPECT_NE(jxLog.find("rzSubmit  " + Utf8ToGbk("拼请求报文：")), std::string::npos) << jxLog;
    // The request is logged in its plain nsrsbh= form, as checked above. Besides the two
    // passwords, the search therefore covers ENCODE= and VQ000000, texts that would show the
    // encoded form had been written to a file.
    for (const std::string& secret : {kPassword, kProxyPassword, std::string("ENCODE="), std::string("VQ000000")}) {
        auto r = testsupport::RunCommand("grep -rlF -- " + testsupport::ShellQuote(secret) + " " +
                                         testsupport::ShellQuote(home_.Folder()));
        EXPECT_EQ(r.out, "") << secret;
    }
    EXPECT_TRUE(shown_.empty());
}

TEST_F(CertificationWiringTest, AcceptanceFrameworkRouteUsesTheProgramTransport) {
    auto fake = std::make_shared<FakeAcceptFramework>();
    SetAcceptFramework(fake);
    InstallAcceptTransportHooks([this](const std::string& text, const std::string& caption) {
        shown_.push_back(caption + ":" + text);
    }, [](const std::string&) {});
    // This switch selects the route: with 1 the submit goes to the acceptance framework, and the
    // peer, though running, must see no request.
    Sys().ZzsIsAcceptVersion = 1;
    // CODE 0 together with RZJGCODE 0 makes rzSubmit return 0, and RZSJ becomes the reply time.
    // The message text is in GBK bytes although the declaration names UTF-8, and the submit must
    // still succeed.
    fake->script.reply = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><R><CODE>0</CODE><MESSAGE/><RZJGCODE>0</RZJGCODE>"
                         "<RZJGMSG>" + Utf8ToGbk("认证通过") + "</RZJGMSG><RZSJ>2019-08-27 09:00:00</RZSJ></R>";
    CertificationSession session(CertificationSettingsNow());
    Invoice invoice(std::string(84, '5'));
    ASSERT_EQ(session.rzSubmit(&invoice.record), 0) << (shown_.empty() ? "" : shown_.back());
    EXPECT_EQ(session.ReplyTimeText(), "2019-08-27 09:00:00");
    ASSERT_EQ(fake->calls.size(), 1u);
    EXPECT_EQ(fake->calls[0].data.rfind("{\"requestId\":\"authInvoice\",\"encode\":\"nsrsbh=", 0), 0u);
    EXPECT_TRUE(peer_.Requests().empty());

    // When the transport fails, the two calls report it differently: rzSubmit returns -1, while
    // rzLogin returns 0 where success would be 100.
    fake->script.sendCode = -960011120;
    fake->script.errorText = "net";
    EXPECT_EQ(session.rzSubmit(&invoice.record), -1);
    EXPECT_EQ(session.rzLogin(), 0);
    // The fixture's TearDown does not touch the acceptance framework or its hooks, so they are
    // removed here; one of the hooks captures the fixture.
    SetAcceptFramework(nullptr);
    SetAcceptTransportHooks({});
}
