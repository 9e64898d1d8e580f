// The single certification requests against the loopback certification service: what reaches the
// service (decoded with its private key), what the logs keep (never the password), and how each
// reply and failure becomes a result code, a stamp, message boxes and a certification time.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/text/TextCodec.h"
#include "tests/peers/CertificationPeer.h"
#include "tests/velto/core/ProgramHome.h"
#include "tests/velto/transport/FreightVatFixture.h"
#include "velto/core/SysParams.h"
#include "velto/service/RequestEncoding.h"
#include "velto/service/ServiceHooks.h"
#include "velto/transport/TransportCertification.h"
#include "velto/transport/TransportRequest.h"
#include "velto/transport/TransportSetup.h"
#include "velto/transport/TransportStore.h"

namespace velto::transport {
namespace {

using testpeers::PeerFault;

const std::string kTaxpayer = "370203163562133";
const std::string kOperator = "ysop01";
const std::string kPassword = "Ys-secret-77";
const std::string kTime = "2019-08-05 10:11:12";

FreightFields Freight() {
    FreightFields f;
    f.year = "19";
    f.month = "08";
    f.day = "05";
    f.code = "137021620001";
    f.number = "00123456";
    f.machine = "499000101010";
    f.cipher = {"0123456789<>+-*/0123456789<>+-*/0123", "4567", "", "", ""};
    f.receiver = "+" + kTaxpayer;
    f.carrier = "370211000000001";
    f.shipper = "370200111111111";
    f.taxOffice = "13702000000";
    f.freight = "12.00";
    f.kind = "01";
    return f;
}

FreightVatFields FreightVatOf() { return transporttest::FreightVatInvoice(kTaxpayer); }

MotorVehicleFields Motor() {
    MotorVehicleFields f;
    f.year = "19";
    f.month = "08";
    f.day = "05";
    f.code = "137001920001";
    f.number = "00112233";
    f.machine = "889900112233";
    for (std::size_t i = 0; i < 5; ++i) f.cipher[i] = std::string(38, static_cast<char>('1' + i));
    f.buyer = kTaxpayer;
    f.seller = "91370200MA3C000001";
    f.total = "100.00";
    f.tax = "12.30";
    f.rate = "13";
    f.taxOffice = "137020000";
    f.vin = "LSVAA4182E2000001";
    return f;
}

class TransportCertificationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(peer_.Start());
        peer_.AddTransportOperator(kOperator, kPassword);
        peer_.SetCertificationTime(kTime);
        testpeers::PeerKey key;
        ServiceKey serviceKey;
        ASSERT_TRUE(ServiceKeyFromHex(key.modulusHex, key.publicExponentHex, serviceKey));
        SetServiceKey(serviceKey);
        ServiceLogSink sink;
        sink.folder = [this](const std::string& folder, const std::string& category, const std::string& text) {
            logs_.push_back(folder + "|" + category + "|" + text);
        };
        sink.daily = [this](const std::string& title, const std::string& category, const std::string& text) {
            logs_.push_back(title + "|" + category + "|" + text);
        };
        SetServiceLogSink(sink);
        settings_.taxpayerNumber = kTaxpayer;
        settings_.operatorCode = kOperator;
        settings_.operatorPassword = kPassword;
        settings_.transportUrl = peer_.Url();
        settings_.dataFolder = "/qy/";
        settings_.connectTimeoutMs = 2000;
        settings_.totalTimeoutMs = 4000;
    }
    void TearDown() override {
        SetServiceLogSink({});
        ClearServiceKey();
    }

    void ExpectNoPasswordLogged() {
        for (const std::string& line : logs_) EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
    }
    static std::vector<std::string> Texts(const CertificationOutcome& out) {
        std::vector<std::string> texts;
        for (const Notice& n : out.notices) texts.push_back(n.caption + ":" + n.text);
        return texts;
    }

    testpeers::CertificationPeer peer_;
    TransportSettings settings_;
    std::vector<std::string> logs_;
};

TEST_F(TransportCertificationTest, FreightRequestReachesTheServiceAndPasses) {
    TransportCertifier certifier(settings_);
    CertificationOutcome out = certifier.SubmitYsCertification(Freight());
    EXPECT_EQ(out.result, 0);
    EXPECT_EQ(out.stamp, Stamp::Passed);
    EXPECT_FALSE(out.netFailed);
    EXPECT_EQ(out.certificationTime, kTime);
    EXPECT_TRUE(out.notices.empty());
    EXPECT_EQ(out.kprqText, "2019-08-05");

    auto requests = peer_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/WlrzYsfpControlServlet");
    EXPECT_EQ(requests[0].body.rfind("fphm=00123456&fpdm=137021620001&ENCODE=VQ", 0), 0u);
    ASSERT_TRUE(requests[0].decoded);
    EXPECT_EQ(requests[0].query, BuildYsrzRequest(Freight(), kOperator, kPassword));
    EXPECT_EQ(peer_.TransportCertified(), std::vector<std::string>{"137021620001/00123456"});

    // The request, the taxpayer and the reply go to the enterprise folder's log, the password never.
    ASSERT_EQ(logs_.size(), 3u);
    EXPECT_EQ(logs_[0], "/qy/|日志|" + BuildYsrzRequest(Freight(), kOperator, ""));
    EXPECT_EQ(logs_[1], "/qy/|日志|" + kTaxpayer);
    ExpectNoPasswordLogged();
}

TEST_F(TransportCertificationTest, FreightServiceCodes) {
    TransportCertifier certifier(settings_);
    ASSERT_EQ(certifier.SubmitYsCertification(Freight()).result, 0);
    // The service answers 520 for an invoice it has certified: passed, with its message.
    CertificationOutcome again = certifier.SubmitYsCertification(Freight());
    EXPECT_EQ(again.result, 520);
    EXPECT_EQ(again.stamp, Stamp::Passed);
    EXPECT_EQ(Texts(again), std::vector<std::string>{"系统提示:该发票已认证"});

    settings_.operatorPassword = "wrong";
    CertificationOutcome refused = TransportCertifier(settings_).SubmitYsCertification(Freight());
    EXPECT_EQ(refused.result, 501);
    EXPECT_EQ(refused.stamp, Stamp::NotPassed);
    EXPECT_FALSE(refused.certificationTime);
    EXPECT_EQ(Texts(refused), std::vector<std::string>{"系统提示:操作员代码或密码错误"});
}

TEST_F(TransportCertificationTest, FreightReplyTable) {
    auto gbk = [](const std::string& s) { return platform::text::Utf8ToGbk(s); };
    struct Case {
        const char* name;
        std::string reply;
        int result;
        Stamp stamp;
        std::vector<std::string> notices;
        std::optional<std::string> time;
    } cases[] = {
        {"passed", gbk("0\r\n认证通过\r\n2019-08-05 10:11:12  137021620001 00123456\r\nabcd"), 0, Stamp::Passed, {},
         "2019-08-05 10:11:12"},
        {"another number", gbk("0\r\n认证通过\r\n2019-08-05 10:11:12  137021620001 00123457\r\nabcd"), 252,
         Stamp::NotPassed,
         {"系统提示:当前认证发票号码[00123456]与认证返回结果发票号码[00123457]不一致", "系统提示:认证通过"},
         "2019-08-05 10:11:12"},
        {"another code and number", gbk("0\r\nm\r\n2019-08-05 10:11:12  137021620009 00123457\r\nabcd"), 252,
         Stamp::NotPassed,
         {"系统提示:当前认证发票代码[137021620001]与认证返回结果发票代码[137021620009]不一致",
          "系统提示:当前认证发票号码[00123456]与认证返回结果发票号码[00123457]不一致", "系统提示:m"},
         "2019-08-05 10:11:12"},
        {"530 notice", gbk("530\r\n已认证\r\n2019-08-05 10:11:12  x y\r\nabcd"), 530, Stamp::Passed,
         {"系统提示:已认证"}, "2019-08-05 10:11:12"},
        {"refused with time", gbk("3\r\n不符\r\n2019-08-05 10:11:12  x y\r\nabcd"), 3, Stamp::NotPassed,
         {"系统提示:不符"}, "2019-08-05 10:11:12"},
        {"two lines: no time", "0\r\nok\r\nabcd", 0, Stamp::Passed, {}, std::nullopt},
        {"ends after line 3: no code test", "0\r\nok\r\n2019-08-05 10:11:12  x y\r\n", 0, Stamp::Passed, {},
         std::nullopt},
        {"letters", "ERROR\r\nx\r\n", -1, Stamp::Unchanged, {"系统提示:网络连接错误"}, std::nullopt},
        {"no line end", "busy", -1, Stamp::NotPassed, {"系统提示:"}, std::nullopt},
        {"blank before the code", " 0\r\nok\r\nabcd", 0, Stamp::Passed, {}, std::nullopt},
        {"blank after the code", "0 \r\nok\r\nabcd", 0, Stamp::Passed, {}, std::nullopt},
        {"blanks around a refusal", " 3 \r\nm\r\nabcd", 3, Stamp::NotPassed, {"系统提示:m"}, std::nullopt},
        {"tab after the code", "0\t\r\nok\r\nabcd", -1, Stamp::Unchanged, {"系统提示:网络连接错误"}, std::nullopt},
        {"blank inside the code", "5 20\r\nok\r\nabcd", -1, Stamp::Unchanged, {"系统提示:网络连接错误"}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        peer_.InjectFault(PeerFault::Raw(c.reply));
        CertificationOutcome out = TransportCertifier(settings_).SubmitYsCertification(Freight());
        EXPECT_EQ(out.result, c.result);
        EXPECT_EQ(out.stamp, c.stamp);
        EXPECT_EQ(Texts(out), c.notices);
        EXPECT_EQ(out.certificationTime, c.time);
        EXPECT_FALSE(out.netFailed);
    }
}

TEST_F(TransportCertificationTest, AFreightReplyTooLongToReadLeavesTheInvoicePending) {
    // A passing reply padded past the 8191 bytes the reply buffer holds.
    peer_.InjectFault(PeerFault::Raw("0\r\nok\r\n2019-08-05 10:11:12  3700154320 00654321\r\n" + std::string(9000, 'x')));
    CertificationOutcome out = TransportCertifier(settings_).SubmitHyCertification(FreightVatOf());
    EXPECT_EQ(out.result, kYsReplyNotRead);
    EXPECT_EQ(out.stamp, Stamp::Unchanged);
    EXPECT_FALSE(out.netFailed);
    EXPECT_FALSE(out.certificationTime);
    ASSERT_EQ(out.notices.size(), 1u);
    EXPECT_EQ(out.notices[0].text.find("结果文件"), std::string::npos) << out.notices[0].text;
    EXPECT_NE(out.notices[0].text.find("待认证"), std::string::npos) << out.notices[0].text;
    for (EntryWindow window : {EntryWindow::Freight, EntryWindow::FreightVat}) {
        const SaveResultCode code = TransportResultCode(window, out.result);
        EXPECT_EQ(code.text, "待认证");
        EXPECT_EQ(code.rzjg, 255);
        EXPECT_TRUE(code.pending);
    }
}

TEST_F(TransportCertificationTest, FreightTransportFailures) {
    peer_.InjectFault(PeerFault::Status(500));
    CertificationOutcome http = TransportCertifier(settings_).SubmitYsCertification(Freight());
    EXPECT_EQ(http.result, -1);
    EXPECT_FALSE(http.netFailed);  // saved as not passed
    ASSERT_EQ(http.notices.size(), 1u);
    EXPECT_EQ(http.notices[0].caption, "提示");
    EXPECT_EQ(http.notices[0].icon, MessageIcon::Error);

    // The acceptance framework carries it when switched on; its failure code and text.
    settings_.acceptFramework = true;
    TransportCertifier framework(settings_);
    std::string seenBody, seenAddress;
    framework.SetAcceptanceTransport([&](const std::string& body, const std::string&, std::string& reply,
                                         const std::string& address) {
        seenBody = body;
        seenAddress = address;
        reply = "网络不通。-960011121";
        return -960011121;
    });
    CertificationOutcome failed = framework.SubmitYsCertification(Freight());
    EXPECT_EQ(failed.result, -1);
    EXPECT_EQ(Texts(failed), std::vector<std::string>{"提示:网络不通。-960011121"});
    EXPECT_EQ(seenBody.rfind("fphm=00123456&fpdm=137021620001&ENCODE=VQ", 0), 0u);
    EXPECT_EQ(seenAddress, peer_.Url());

    framework.SetAcceptanceTransport([](const std::string&, const std::string&, std::string&, const std::string&) -> int {
        throw std::runtime_error("发送异常");
    });
    CertificationOutcome thrown = framework.SubmitYsCertification(Freight());
    EXPECT_EQ(thrown.result, -1);
    EXPECT_EQ(Texts(thrown), std::vector<std::string>{"提示:发送异常"});
    EXPECT_FALSE(thrown.netFailed);

    framework.SetAcceptanceTransport([](const std::string&, const std::string&, std::string& reply, const std::string&) {
        reply = "0\r\nok\r\n2019-08-05 10:11:12  137021620001 00123456\r\nabcd";
        return 0;
    });
    EXPECT_EQ(framework.SubmitYsCertification(Freight()).result, 0);
    EXPECT_TRUE(peer_.Requests().size() == 1u);  // only the first request went over HTTP
}

TEST_F(TransportCertificationTest, UnexpectedFailureIsMinusFiveAndNothingMayBeSaved) {
    // The event log failing before anything is sent stands for any unexpected error of the request.
    ServiceLogSink failing;
    failing.folder = [](const std::string&, const std::string&, const std::string&) {
        throw std::runtime_error("日志写入失败");
    };
    SetServiceLogSink(failing);
    CertificationOutcome out = TransportCertifier(settings_).SubmitYsCertification(Freight());
    EXPECT_EQ(out.result, -5);
    EXPECT_TRUE(out.netFailed);
    EXPECT_EQ(Texts(out), (std::vector<std::string>{":与服务器连接发生异常", "系统提示:日志写入失败"}));
    EXPECT_EQ(out.notices[0].icon, MessageIcon::None);
    EXPECT_TRUE(peer_.Requests().empty());
}

TEST_F(TransportCertificationTest, NoOperatorSettingsNothingIsSent) {
    for (auto clear : {+[](TransportSettings& s) { s.operatorCode.clear(); },
                       +[](TransportSettings& s) { s.operatorPassword.clear(); }}) {
        TransportSettings settings = settings_;
        clear(settings);
        CertificationOutcome out = TransportCertifier(settings).SubmitYsCertification(Freight());
        EXPECT_TRUE(out.notSent);
        EXPECT_EQ(out.result, -1);
    }
    EXPECT_TRUE(peer_.Requests().empty());
}

TEST_F(TransportCertificationTest, FreightVatRepliesWithLineFeeds) {
    const FreightVatFields f = FreightVatOf();
    peer_.InjectFault(PeerFault::Raw("0\nok\n2019-08-05 10:11:12  3700154320 00654321\nabcd"));
    CertificationOutcome out = TransportCertifier(settings_).SubmitHyCertification(f);
    EXPECT_EQ(out.result, 0);
    EXPECT_EQ(out.certificationTime, kTime);
    auto requests = peer_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].query, BuildHyRequest(f, kOperator, kPassword));
    // Freight VAT invoices log the request and the reply only.
    EXPECT_EQ(logs_.size(), 2u);
    ExpectNoPasswordLogged();
}

TEST_F(TransportCertificationTest, MotorVehicleRequestIsTheAuthCarJson) {
    TransportCertifier certifier(settings_);
    CertificationOutcome out = certifier.SubmitJdcCertification(Motor());
    EXPECT_EQ(out.result, 0);
    EXPECT_EQ(out.stamp, Stamp::Passed);
    EXPECT_EQ(out.certificationTime, kTime);
    auto requests = peer_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/WlrzYsfpControlServlet");
    EXPECT_EQ(requests[0].body,
              "{\"requestId\":\"authCar\",\"encode\":\"" + BuildAuthCarRequest(Motor()) + "\"}");
    EXPECT_EQ(requests[0].requestId, "authCar");

    CertificationOutcome again = certifier.SubmitJdcCertification(Motor());
    EXPECT_EQ(again.result, 0);
    EXPECT_EQ(Texts(again), std::vector<std::string>{"提示:当前发票已认证，不得重复认证!"});
}

TEST_F(TransportCertificationTest, MotorVehicleReplyTable) {
    struct Case {
        const char* name;
        PeerFault fault;
        int result;
        bool netFailed;
        Stamp stamp;
        std::vector<std::string> notices;
        std::optional<std::string> time;
    } cases[] = {
        {"service error", PeerFault::Refusal("1", "服务暂停"), -1, false, Stamp::Unchanged, {"提示:服务暂停"}, std::nullopt},
        {"cipher refusal", PeerFault::Result("30020101", "x"), 1, false, Stamp::NotPassed,
         {"提示:错误代码：30020101,认证失败，请核对票面密文信息后重试。"}, std::nullopt},
        {"other refusal", PeerFault::Result("10010201", "发票信息不符"), 1, false, Stamp::NotPassed,
         {"提示:发票信息不符"}, std::nullopt},
        {"passed without RZSJ", PeerFault::Of(PeerFault::NoRzsj), 0, false, Stamp::Passed, {}, std::nullopt},
        {"GBK under a UTF-8 label", PeerFault::Of(PeerFault::GbkReply), 0, false, Stamp::Passed, {}, kTime},
        {"no RZJGMSG", PeerFault::Of(PeerFault::MissingElement, "RZJGMSG"), -1, true, Stamp::Unchanged,
         {"系统提示:认证结果文件解析异常"}, std::nullopt},
        {"not XML", PeerFault::Raw("<RESULT><CODE>0"), -1, true, Stamp::Unchanged, {"系统提示:认证结果文件解析异常"},
         std::nullopt},
        {"empty reply", PeerFault::Raw(""), -1, true, Stamp::Unchanged, {"系统提示:认证结果文件解析异常"}, std::nullopt},
        {"HTTP 500", PeerFault::Status(500), -1, false, Stamp::Unchanged, {}, std::nullopt},
    };
    int serial = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MotorVehicleFields f = Motor();
        f.number = "0011" + std::to_string(1000 + serial++);
        peer_.InjectFault(c.fault);
        CertificationOutcome out = TransportCertifier(settings_).SubmitJdcCertification(f);
        EXPECT_EQ(out.result, c.result);
        EXPECT_EQ(out.netFailed, c.netFailed);
        EXPECT_EQ(out.stamp, c.stamp);
        EXPECT_EQ(Texts(out), c.notices);
        EXPECT_EQ(out.certificationTime, c.time);
    }
}

TEST(TransportSettingsNow, EmptyTransportAddressTakesTheCertificationAddressForGood) {
    ProgramHome home;
    SysParams params;
    params.RzServerUrl = "http://127.0.0.1:9";
    params.YsOperatorCode = "op";
    params.YsOperatorPassword = "pw";
    params.YsIsAcceptVersion = 1;
    TransportSettings s = TransportSettingsNow(params);
    EXPECT_EQ(s.transportUrl, "http://127.0.0.1:9");
    EXPECT_EQ(params.YsServerUrl, "http://127.0.0.1:9");
    EXPECT_TRUE(s.acceptFramework);
    EXPECT_EQ(s.operatorPassword, "pw");
    params.RzServerUrl = "http://other";
    EXPECT_EQ(TransportSettingsNow(params).transportUrl, "http://127.0.0.1:9");
}

}  // namespace
}  // namespace velto::transport
