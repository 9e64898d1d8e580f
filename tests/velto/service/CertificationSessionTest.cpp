// The certification-service client against the loopback certification service over real HTTP: the
// exact requests, every reply code the client must tell apart, the line replies of the form posts,
// the remote queries, and what must never happen (secrets in logs, files left behind, failures
// reported as success).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/text/TextCodec.h"
#include "tests/peers/CertificationPeer.h"
#include "tests/peers/LoopbackProxy.h"
#include "tests/peers/SilentListener.h"
#include "tests/support/Oracle.h"
#include "tests/support/TempDir.h"
#include "velto/service/CertificationSession.h"
#include "velto/service/PrivateFile.h"
#include "velto/service/ReplyEnvelope.h"
#include "velto/service/RequestEncoding.h"
#include "velto/service/ServiceHooks.h"

using namespace velto;

using platform::text::Utf16ToUtf8;
using platform::text::Utf8ToGbk;
using platform::text::Utf8ToUtf16;
using testpeers::PeerFault;
using velto::scan::SetFieldText;

namespace {

const std::string kTaxpayer = "110101199001011234";
const std::string kOperator = "czy01";
const std::string kPassword = "Secret-77";
const std::string kTime = "2019-08-15 10:20:30";
const std::string kSeller = "91310000MA1FL00001";
const std::string kLoginFailed = "网络连接错误，\n登录税局网络认证服务器失败。";

// 84 characters whose rows show every encoding rule.
const std::string kRow1 = "0+1/2<3>4-5*6789ABCDE", kRow1Encoded = "0%2B1%2F2%3C3%3E4-5*6789ABCDE";
const std::string kRow2 = "FGHIJKLMNOPQRSTUVWXYZ", kRow2Encoded = kRow2;
const std::string kRow3 = "01234567890123456789=", kRow3Encoded = "01234567890123456789%3D";
const std::string kRow4 = "ab cd/ef+gh<ij>kl*m-n",
                  kRow4Encoded = "%61%62%20%63%64%2F%65%66%2B%67%68%3C%69%6A%3E%6B%6C*%6D-%6E";

std::string Digits(std::size_t n, int seed = 0) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('0' + (i * 7 + seed) % 10);
    return s;
}

// One invoice as a scan run holds it.
struct Invoice {
    velto::scan::RecognitionRecord recognition;
    velto::scan::InvoiceDetailRecord detail;
    velto::scan::ScanInvoiceRecord record;

    Invoice(const std::string& number, const std::string& cipher, std::int32_t flags = 0) {
        SetFieldText(record.taxpayerNumber, kTaxpayer);
        SetFieldText(record.hzmw, Digits(672));
        SetFieldText(record.goodsListText, Utf8ToGbk("1¤办公用品&纸¤箱¤10"));
        recognition.SetCipher(cipher);
        recognition.SetCode("1100192130");
        recognition.SetNumber(number);
        recognition.SetDate("190815");
        recognition.SetBuyerId(kTaxpayer);
        recognition.SetSellerId(kSeller);
        recognition.SetAmount("1000.00");
        recognition.SetTax("130.00");
        recognition.SetMachineNumber("499000000000");
        recognition.SetFlags(flags);
        detail.SetBuyerName(Utf8ToUtf16("北京喆&堃科技有限公司"));
        detail.SetSellerName(Utf8ToUtf16("上海供货公司"));
        record.recognition = &recognition;
        record.detail = &detail;
    }
    Invoice(const Invoice&) = delete;
};

struct Shown {
    std::string text, caption;
    MessageIcon icon;
};

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(peer.Start());
        peer.AddAccount(kTaxpayer, kOperator, kPassword);
        peer.SetCertificationTime(kTime);
        testpeers::PeerKey key;
        ServiceKey serviceKey;
        ASSERT_TRUE(ServiceKeyFromHex(key.modulusHex, key.publicExponentHex, serviceKey));
        SetServiceKey(serviceKey);
        SetMessageBoxHandler([this](const std::string& text, const std::string& caption, MessageIcon icon) {
            shown.push_back({text, caption, icon});
        });
        SetServiceLogSink({[this](const std::string& t, const std::string& c, const std::string& x) {
                               logs.push_back("daily|" + t + "|" + c + "|" + x);
                           },
                           [this](const std::string& f, const std::string& c, const std::string& x) {
                               logs.push_back("folder|" + f + "|" + c + "|" + x);
                           },
                           [this](const std::string& f, const std::string& x) { logs.push_back("submit|" + f + "|" + x); }});
    }
    void TearDown() override {
        ClearServiceKey();
        SetMessageBoxHandler({});
        SetServiceLogSink({});
    }

    CertificationSettings Settings() const {
        CertificationSettings s;
        s.taxpayerNumber = kTaxpayer;
        s.operatorCode = kOperator;
        s.serverPassword = kPassword;
        s.serverUrl = peer.Url();
        s.appFolder = "/enterprise/";
        s.connectTimeoutMs = 2000;
        s.totalTimeoutMs = 5000;
        return s;
    }

    testpeers::ReceivedRequest LastRequest() const {
        auto requests = peer.Requests();
        EXPECT_FALSE(requests.empty());
        return requests.empty() ? testpeers::ReceivedRequest{} : requests.back();
    }

    std::string Texts() const {
        std::string all;
        for (const Shown& s : shown) all += "[" + s.caption + "] " + s.text + "\n";
        return all;
    }

    testpeers::CertificationPeer peer;
    std::vector<Shown> shown;
    std::vector<std::string> logs;
};

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// ---- Certification of one invoice ----

TEST_F(SessionTest, PlainFormRequestBytes) {
    CertificationSession session(Settings());
    Invoice invoice("01234567", kRow1 + kRow2 + kRow3 + kRow4);
    ASSERT_EQ(session.rzSubmit(&invoice.record), 0) << Texts();
    std::string query = "nsrsbh=" + kTaxpayer +
                        "&action=wlrzhlht&fpdm=1100192130&fphm=01234567&kpyear=2019&kpmonth=08&kpday=15&gsbh=" +
                        kTaxpayer + "&miwen1=" + kRow1Encoded + "&miwen2=" + kRow2Encoded + "&miwen3=" + kRow3Encoded +
                        "&miwen4=" + kRow4Encoded + "&jine=1000.00&shuie=130.00&xsbh=" + kSeller +
                        "&gd=01&mytx=01&jqbh=499000000000&fplx=YB&fpyz=N";
    auto request = LastRequest();
    EXPECT_EQ(request.body, R"({"requestId":"authInvoice","encode":")" + query + "\"}");
    EXPECT_EQ(request.path, "/wlrz/fpwlrz.do") << "an empty address goes to the JSON address";
    EXPECT_EQ(session.ReplyTimeText(), kTime);
    EXPECT_EQ(session.ReplyMessageText(), "");
    EXPECT_TRUE(session.CipherShortForm());
    EXPECT_EQ(session.CipherLength(), 84);
    EXPECT_EQ(session.Mytx(), "01");
    EXPECT_TRUE(shown.empty()) << Texts();
    EXPECT_EQ(peer.Certified(), std::vector<std::string>{"1100192130/01234567"});
}

TEST_F(SessionTest, AntiCounterfeitFormRequestBytesAndRecordsKeepTheirAmpersands) {
    CertificationSettings settings = Settings();
    settings.fixedAssetMode = true;
    CertificationSession session(settings);
    std::string cipher112 = Digits(112, 3);
    Invoice invoice("01234568", cipher112, 0x01);
    invoice.recognition.SetDate("990815");
    ASSERT_EQ(session.rzSubmit(&invoice.record), 0) << Texts();
    std::string rows = cipher112;  // digits need no encoding
    std::string query = "nsrsbh=" + kTaxpayer +
                        "&action=hzfwhlht&fpdm=1100192130&fphm=01234568&kpyear=1999&kpmonth=08&kpday=15&gsbh=" +
                        kTaxpayer + "&miwen1=" + rows + Digits(672) + "&miwen2=" + Utf8ToGbk("北京喆◎堃科技有限公司") +
                        "&miwen3=" + Utf8ToGbk("上海供货公司") + "&miwen4=" + Utf8ToGbk("1¤办公用品◎纸¤箱¤10") +
                        "&jine=1000.00&shuie=130.00&xsbh=" + kSeller + "&gd=02&mytx=01&jqbh=499000000000&fplx=YB&fpyz=N";
    EXPECT_EQ(LastRequest().body, R"({"requestId":"authInvoice","encode":")" + query + "\"}");
    EXPECT_EQ(session.Mytx(), "02") << "the stored form code follows the cipher, the request says 01";
    EXPECT_EQ(session.CipherLength(), 112);
    EXPECT_FALSE(session.CipherShortForm());
    // Only the outgoing copy carries the circle.
    EXPECT_EQ(Utf16ToUtf8(invoice.detail.BuyerName()), "北京喆&堃科技有限公司");
    EXPECT_EQ(velto::scan::FieldText(invoice.record.goodsListText), Utf8ToGbk("1¤办公用品&纸¤箱¤10"));
    bool loggedQuery = false;
    for (const std::string& line : logs) loggedQuery |= line.rfind("folder|/enterprise/|日志|szpara = nsrsbh=", 0) == 0;
    EXPECT_TRUE(loggedQuery);
}

TEST_F(SessionTest, CipherRowsForEachLength) {
    CertificationSession session(Settings());
    struct Case { std::size_t length, row; const char* mytx; } cases[] = {{84, 21, "01"}, {80, 21, "01"}, {108, 27, "01"}, {112, 28, "02"}};
    int n = 0;
    for (const auto& c : cases) {
        std::string cipher = Digits(c.length, n);
        Invoice invoice("1000000" + std::to_string(n++), cipher);
        ASSERT_EQ(session.rzSubmit(&invoice.record), 0) << c.length;
        std::string query = LastRequest().query;
        std::string expected = "&miwen1=" + cipher.substr(0, c.row) + "&miwen2=" + cipher.substr(c.row, c.row) +
                               "&miwen3=" + cipher.substr(2 * c.row, c.row) + "&miwen4=" + cipher.substr(3 * c.row) + "&";
        EXPECT_NE(query.find(expected), std::string::npos) << c.length << ": " << query;
        EXPECT_NE(query.find(std::string("&mytx=") + c.mytx + "&"), std::string::npos) << c.length;
        EXPECT_EQ(session.CipherLength(), c.length <= 84 ? 84 : static_cast<int>(c.length));
    }
    // Any other length is never sent.
    peer.ClearRequests();
    Invoice odd("10000099", Digits(100));
    EXPECT_EQ(session.rzSubmit(&odd.record), -1);
    EXPECT_TRUE(peer.Requests().empty());
}

TEST_F(SessionTest, ReplyCodes) {
    const std::string gbkNames = Utf8ToGbk(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><RESULT><CODE>0</CODE><MESSAGE></MESSAGE><RZJGCODE>2001</RZJGCODE>"
        "<RZJGMSG>购方北京喆堃科技有限公司名称不符</RZJGMSG></RESULT>");
    const std::string parseFailure = "认证结果文件解析异常。";
    struct Case {
        const char* name;
        std::optional<PeerFault> fault;
        int result;
        std::string box;  // empty: no box
        MessageIcon icon;
        std::string message, time;
    } cases[] = {
        {"certified", std::nullopt, 0, "", MessageIcon::Warning, "", kTime},
        {"accepted 1002 repeat", PeerFault::Result("1002", "发票重复认证"), 0, "当前发票已认证，不得重复认证!", MessageIcon::Warning, "", ""},
        {"accepted 10010200", PeerFault::Result("10010200", "认证通过"), 0, "", MessageIcon::Warning, "", ""},
        {"accepted 10010202", PeerFault::Result("10010202", "认证通过"), 0, "", MessageIcon::Warning, "", ""},
        {"built message 100101010701", PeerFault::Result("100101010701", "x"), 1, "错误代码：100101010701,认证失败，请核对票面密文信息后重试。", MessageIcon::Warning, "", ""},
        {"built message 30020101", PeerFault::Result("30020101", "x"), 1, "错误代码：30020101,认证失败，请核对票面密文信息后重试。", MessageIcon::Warning, "", ""},
        {"built message 30020201", PeerFault::Result("30020201", "x"), 1, "错误代码：30020201,认证失败，请核对票面密文信息后重试。", MessageIcon::Warning, "", ""},
        {"built message 10010205", PeerFault::Result("10010205", "x"), 1, "错误代码：10010205,认证失败，请核对票面密文信息后重试。", MessageIcon::Warning, "", ""},
        {"refused", PeerFault::Result("2001", "发票代码号码不符"), 1, "发票代码号码不符", MessageIcon::Warning, "", ""},
        {"CODE not 0", PeerFault::Refusal("9", "纳税人未开通网络认证"), -1, "纳税人未开通网络认证", MessageIcon::Warning, "纳税人未开通网络认证", ""},
        {"missing RZSJ", PeerFault::Of(PeerFault::NoRzsj), 0, "", MessageIcon::Warning, "", ""},
        {"GBK names under UTF-8", PeerFault::Raw(gbkNames), 1, "购方北京喆堃科技有限公司名称不符", MessageIcon::Warning, "", ""},
        {"GBK reply", PeerFault::Of(PeerFault::GbkReply), 0, "", MessageIcon::Warning, "", kTime},
        {"missing CODE", PeerFault::Of(PeerFault::MissingElement, "CODE"), -1, parseFailure, MessageIcon::Error, "", ""},
        {"missing RZJGCODE", PeerFault::Of(PeerFault::MissingElement, "RZJGCODE"), -1, parseFailure, MessageIcon::Error, "", ""},
        {"missing RZJGMSG", PeerFault::Of(PeerFault::MissingElement, "RZJGMSG"), -1, parseFailure, MessageIcon::Error, "", ""},
        {"cut reply", PeerFault::Of(PeerFault::CutReply), -1, parseFailure, MessageIcon::Error, "", ""},
        {"not XML", PeerFault::Raw("<html>busy"), -1, parseFailure, MessageIcon::Error, "", ""},
        {"empty reply", PeerFault::Raw(""), -1, parseFailure, MessageIcon::Error, "", ""},
        {"HTTP 500", PeerFault::Status(500), -1, "", MessageIcon::Warning, "", ""},
    };
    CertificationSession session(Settings());
    int n = 0;
    for (const Case& c : cases) {
        shown.clear();
        if (c.fault) peer.InjectFault(*c.fault);
        Invoice invoice("200000" + std::to_string(10 + n++), kRow1 + kRow2 + kRow3 + kRow4);
        EXPECT_EQ(session.rzSubmit(&invoice.record), c.result) << c.name;
        if (c.box.empty()) {
            EXPECT_TRUE(shown.empty()) << c.name << ": " << Texts();
        } else {
            ASSERT_EQ(shown.size(), 1u) << c.name << ": " << Texts();
            EXPECT_EQ(shown[0].text, c.box) << c.name;
            EXPECT_EQ(shown[0].caption, "提示") << c.name;
            EXPECT_EQ(shown[0].icon, c.icon) << c.name;
        }
        EXPECT_EQ(session.ReplyMessageText(), c.message) << c.name;
        EXPECT_EQ(session.ReplyTimeText(), c.time) << c.name;
    }
}

TEST_F(SessionTest, CertifiedInvoiceStaysCertified) {
    CertificationSession session(Settings());
    Invoice invoice("30000001", kRow1 + kRow2 + kRow3 + kRow4);
    ASSERT_EQ(session.rzSubmit(&invoice.record), 0);
    EXPECT_TRUE(shown.empty());
    peer.SetCertificationTime("2019-09-01 08:00:00");
    ASSERT_EQ(session.rzSubmit(&invoice.record), 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "当前发票已认证，不得重复认证!");
    EXPECT_EQ(session.ReplyTimeText(), kTime) << "the first certification's time";
    EXPECT_EQ(peer.Certified().size(), 1u);
}

TEST_F(SessionTest, SubmitThroughTheConfiguredProxy) {
    testpeers::LoopbackProxy proxy("proxyuser", "proxy-secret");
    ASSERT_TRUE(proxy.Start());
    CertificationSettings settings = Settings();
    settings.proxyHost = "127.0.0.1";
    settings.proxyPort = static_cast<std::uint16_t>(proxy.Port());
    settings.proxyUser = "proxyuser";
    settings.proxyPassword = "proxy-secret";
    CertificationSession session(settings);
    Invoice invoice("30000002", kRow1 + kRow2 + kRow3 + kRow4);
    ASSERT_EQ(session.rzSubmit(&invoice.record), 0) << Texts();
    ASSERT_EQ(session.rzLogin(), 100) << Texts();
    auto seen = proxy.Requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].target, session.SecurePostUrl());
    EXPECT_EQ(seen[1].target, session.FormPostUrl());
    for (const auto& s : seen) EXPECT_EQ(s.proxyAuthorization, "Basic cHJveHl1c2VyOnByb3h5LXNlY3JldA==");
}

TEST_F(SessionTest, DeadServiceFailsWithinTheTimeOut) {
    testpeers::SilentListener silent;
    CertificationSettings settings = Settings();
    settings.serverUrl = "http://127.0.0.1:" + std::to_string(silent.Port());
    settings.connectTimeoutMs = 1000;
    settings.totalTimeoutMs = 1500;
    CertificationSession session(settings);
    Invoice invoice("30000003", kRow1 + kRow2 + kRow3 + kRow4);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(session.rzSubmit(&invoice.record), -1);
    EXPECT_EQ(session.rzLogin(), -1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    ASSERT_EQ(shown.size(), 1u) << "the transport failure of rzSubmit shows nothing; the login says why";
    EXPECT_EQ(shown[0].text, kLoginFailed);
}

// ---- Login and the line replies ----

TEST_F(SessionTest, LoginRequestAndReplies) {
    CertificationSession session(Settings());
    ASSERT_EQ(session.rzLogin(), 100) << Texts();
    auto request = LastRequest();
    EXPECT_EQ(request.path, "/wlrz/WlrzJmjControlServlet");
    EXPECT_TRUE(request.decoded);
    EXPECT_EQ(request.query, "nsrsbh=" + kTaxpayer + "&czydm=czy01&passwd=Secret-77&action=login");
    EXPECT_EQ(request.body.rfind("ENCODE=VQ", 0), 0u);
    EXPECT_EQ(request.body.substr(request.body.size() - 2), "\r\n");
    EXPECT_EQ(session.WelcomeText().rfind("欢迎使用网上认证系统\r\n", 0), 0u) << session.WelcomeText();
    EXPECT_TRUE(shown.empty());

    struct Case { const char* name; PeerFault fault; int result; std::string box; std::string welcome; } cases[] = {
        {"LF line breaks", PeerFault::Raw("100\nHello\n"), 100, "", "Hello\n"},
        {"refused", PeerFault::Raw(Utf8ToGbk("510\r\n被拒绝\r\n")), 510, "\r\n被拒绝\r\n登录税局网络认证服务器失败。", ""},
        {"no line break", PeerFault::Raw("100"), -1, "", ""},
        {"not a number", PeerFault::Raw("OK\r\nfine\r\n"), -1, kLoginFailed, ""},
        {"HTTP 500", PeerFault::Status(500), -1, kLoginFailed, ""},
    };
    for (const auto& c : cases) {
        shown.clear();
        peer.InjectFault(c.fault);
        EXPECT_EQ(session.rzLogin(), c.result) << c.name;
        if (c.box.empty()) {
            EXPECT_TRUE(shown.empty()) << c.name << Texts();
        } else {
            ASSERT_EQ(shown.size(), 1u) << c.name;
            EXPECT_EQ(shown[0].text, c.box) << c.name;
            EXPECT_EQ(shown[0].caption, "操作提示") << c.name;
            EXPECT_EQ(shown[0].icon, MessageIcon::Information) << c.name;
        }
        if (!c.welcome.empty()) {
            EXPECT_EQ(session.WelcomeText(), c.welcome) << c.name;
        }
    }
}

TEST_F(SessionTest, LoginRefusalsFromAccountState) {
    peer.AddAccount(kTaxpayer, "disabled", "p1", testpeers::AccountState::Disabled);
    peer.AddAccount(kTaxpayer, "expired", "p2", testpeers::AccountState::Expired);
    struct Case { std::string op, password; int code; } cases[] = {
        {kOperator, "wrong", 510}, {"disabled", "p1", 520}, {"expired", "p2", 525}, {"nobody", "x", 510}};
    for (const auto& c : cases) {
        shown.clear();
        CertificationSettings settings = Settings();
        settings.operatorCode = c.op;
        settings.serverPassword = c.password;
        CertificationSession session(settings);
        EXPECT_EQ(session.rzLogin(), c.code) << c.op;
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].text.find("登录税局网络认证服务器失败。"), std::string::npos);
    }
}

TEST_F(SessionTest, LoginWithoutServiceKeySendsNothing) {
    ClearServiceKey();
    CertificationSession session(Settings());
    EXPECT_EQ(session.rzLogin(), -1);
    EXPECT_TRUE(peer.Requests().empty());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, kLoginFailed);
}

TEST_F(SessionTest, SecureLoginGoesThroughDosend) {
    CertificationSettings settings = Settings();
    settings.secureServer = true;
    CertificationSession session(settings);
    ASSERT_EQ(session.rzLogin(), 100) << Texts();
    EXPECT_EQ(LastRequest().path, "/wlrz/fpwlrz.do");
    EXPECT_EQ(session.ReplyMessageText(), "欢迎使用网上认证系统");
    EXPECT_EQ(session.ReplyTimeText(), kTime);
    bool loggedResult = false;
    for (const std::string& line : logs) loggedResult |= line == "submit|/enterprise/|dosend -- 认证返回值 res = 1";
    EXPECT_TRUE(loggedResult);
}

TEST_F(SessionTest, DosendLineReplies) {
    CertificationSession session(Settings());
    struct Case { const char* name; PeerFault fault; int result; std::string message, time, box; } cases[] = {
        {"three lines and four more", PeerFault::Raw("100\r\nA\r\nB\r\nxxxx"), 100, "A", "B", ""},
        {"GBK message", PeerFault::Raw(Utf8ToGbk("201\r\n喆堃\r\n12:00\r\n\r\n\r\n")), 201, "喆堃", "12:00", ""},
        {"short", PeerFault::Raw("200\r\nonly"), 200, "", "", ""},
        {"not a number", PeerFault::Raw("abc\r\nA\r\nB\r\n\r\n\r\n"), 0, "A", "B", "从服务器收到错误信息或无法连接服务器"},
        {"HTTP 500", PeerFault::Status(500), -1, "", "", "本次提交失败，请重试"},
    };
    for (const auto& c : cases) {
        shown.clear();
        logs.clear();
        peer.InjectFault(c.fault);
        EXPECT_EQ(session.dosend("ENCODE=VQ00"), c.result) << c.name;
        EXPECT_EQ(session.ReplyMessageText(), c.message) << c.name;
        EXPECT_EQ(session.ReplyTimeText(), c.time) << c.name;
        if (c.box.empty()) {
            EXPECT_TRUE(shown.empty()) << c.name << Texts();
        } else {
            ASSERT_EQ(shown.size(), 1u) << c.name;
            EXPECT_EQ(shown[0].text, c.box) << c.name;
        }
    }
    EXPECT_EQ(logs.back(), "submit|/enterprise/|网络连接错误");
    EXPECT_EQ(shown[0].caption, "操作提示");
}

TEST_F(SessionTest, AcceptanceFrameworkReplyFileIsPrivateAndRemoved) {
    CertificationSettings settings = Settings();
    settings.acceptVersion = 1;
    CertificationSession session(settings);
    std::string replyFile;
    mode_t folderMode = 0;
    session.SetAcceptanceTransport([&](const std::string& request, const std::string& file, std::string& reply,
                                       const std::string& url) {
        EXPECT_EQ(request.rfind("ENCODE=VQ", 0), 0u);
        EXPECT_EQ(url, peer.Url());
        replyFile = file;
        struct stat st {};
        stat(std::filesystem::path(file).parent_path().c_str(), &st);
        folderMode = st.st_mode & 0777;
        std::ofstream(file, std::ios::binary) << "100\r\nvia framework\r\n";
        reply = "100\r\nvia framework\r\n";
        return 0;
    });
    EXPECT_EQ(session.rzLogin(), 100);
    EXPECT_EQ(session.WelcomeText(), "via framework\r\n");
    EXPECT_EQ(std::filesystem::path(replyFile).filename().string().rfind("login", 0), 0u);
    EXPECT_EQ(folderMode, 0700u);
    EXPECT_FALSE(std::filesystem::exists(replyFile));
    EXPECT_TRUE(peer.Requests().empty());

    session.SetAcceptanceTransport([](const std::string&, const std::string&, std::string&, const std::string&) {
        return -960011121;
    });
    EXPECT_EQ(session.rzLogin(), 0);
    EXPECT_EQ(shown.back().text, kLoginFailed);
    // Without a framework the route is unavailable, never a success.
    CertificationSession bare(settings);
    bare.SetAcceptanceTransport({});
    Invoice invoice("40000001", kRow1 + kRow2 + kRow3 + kRow4);
    EXPECT_EQ(bare.rzSubmit(&invoice.record), -1);
    EXPECT_EQ(bare.rzLogin(), 0);
}

TEST_F(SessionTest, SecretsNeverInLogsNorFilesLeftBehind) {
    testsupport::TempDir dir;
    std::filesystem::path cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    CertificationSettings settings = Settings();
    CertificationSession session(settings);
    EXPECT_EQ(session.rzLogin(), 100);
    settings.secureServer = true;
    CertificationSession secure(settings);
    EXPECT_EQ(secure.rzLogin(), 100);
    EXPECT_EQ(session.rzChangeServerPwd(kTaxpayer, kPassword, "Newer-88", kOperator), 100);
    Invoice invoice("40000002", kRow1 + kRow2 + kRow3 + kRow4);
    EXPECT_EQ(session.rzSubmit(&invoice.record), 0);
    EXPECT_EQ(session.rzDeleteResult(kTaxpayer, "1100192130", "40000002", "1912", "20198"), 4) << "old password";
    std::filesystem::current_path(cwd);
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path())) << "no par.txt, kolmar or reply file";
    for (const std::string& line : logs) {
        EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
        EXPECT_EQ(line.find("Newer-88"), std::string::npos) << line;
        EXPECT_EQ(line.find("ENCODE="), std::string::npos) << line;
        EXPECT_EQ(line.find("VQ000000"), std::string::npos) << line;
    }
}

// ---- Password change and deletion ----

TEST_F(SessionTest, PasswordChange) {
    CertificationSession session(Settings());
    EXPECT_EQ(session.rzChangeServerPwd(kTaxpayer, kPassword, "Newer-88", kOperator), 100);
    EXPECT_EQ(LastRequest().query, "nsrsbh=" + kTaxpayer + "&pwd=Secret-77&newpwd=Newer-88&action=pwd&czydm=czy01");
    EXPECT_EQ(peer.PasswordOf(kTaxpayer, kOperator), "Newer-88");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text.rfind("密码修改成功！\r\n", 0), 0u);
    EXPECT_EQ(shown[0].caption, "操作提示");

    EXPECT_EQ(session.rzChangeServerPwd(kTaxpayer, kPassword, "x", kOperator), 510);
    EXPECT_EQ(peer.PasswordOf(kTaxpayer, kOperator), "Newer-88");
    peer.InjectFault(PeerFault::Raw("no break"));
    shown.clear();
    EXPECT_EQ(session.rzChangeServerPwd(kTaxpayer, "Newer-88", "y", kOperator), -1);
    EXPECT_TRUE(shown.empty());
    peer.InjectFault(PeerFault::Status(503));
    EXPECT_EQ(session.rzChangeServerPwd(kTaxpayer, "Newer-88", "y", kOperator), -1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "网络连接错误");
    EXPECT_EQ(shown[0].caption, "提示");
    EXPECT_EQ(shown[0].icon, MessageIcon::Error);
}

TEST_F(SessionTest, Deletion) {
    CertificationSession session(Settings());
    Invoice invoice("50000001", kRow1 + kRow2 + kRow3 + kRow4);
    ASSERT_EQ(session.rzSubmit(&invoice.record), 0);
    // August 2019: month code (2019 - 1900) * 16 + 8 = 1912.
    EXPECT_EQ(session.rzDeleteResult(kTaxpayer, "1100192130", "50000001", "1904", "20194"), 3);
    EXPECT_EQ(session.rzDeleteResult(kTaxpayer, "1100192130", "50000001", "1912", "20198"), 1);
    EXPECT_EQ(LastRequest().query, "nsrsbh=" + kTaxpayer +
                                       "&czydm=czy01&passwd=Secret-77&action=delete&fpdm=1100192130&fphm=50000001"
                                       "&rzyf=1912&rzsj=20198&Submit=Submit");
    EXPECT_TRUE(peer.Certified().empty());
    EXPECT_EQ(session.rzDeleteResult(kTaxpayer, "1100192130", "50000001", "1912", "20198"), 2);
    struct Case { const char* name; PeerFault fault; } failures[] = {
        {"no Result=", PeerFault::Raw("<html>maintenance</html>")},
        {"no digit", PeerFault::Raw("Result=")},
        {"letter", PeerFault::Raw("Result=x")},
        {"HTTP 500", PeerFault::Status(500)},
    };
    for (const auto& c : failures) {
        peer.InjectFault(c.fault);
        EXPECT_EQ(session.rzDeleteResult(kTaxpayer, "1100192130", "50000001", "1912", "20198"), -1) << c.name;
    }
    peer.InjectFault(PeerFault::Raw("Result=0"));
    EXPECT_EQ(session.rzDeleteResult(kTaxpayer, "1100192130", "50000001", "1912", "20198"), 0);
}

// ---- Remote queries ----

TEST_F(SessionTest, RemoteQueriesByMonthAndByRange) {
    testsupport::TempDir dir;
    CertificationSession session(Settings());
    Invoice a("60000001", kRow1 + kRow2 + kRow3 + kRow4), b("60000002", kRow1 + kRow2 + kRow3 + kRow4, 1);
    ASSERT_EQ(session.rzSubmit(&a.record), 0);
    ASSERT_EQ(session.rzSubmit(&b.record), 0);

    std::string file = dir.Path() + "/hz.xml";
    ASSERT_EQ(session.rzRzjgYccx("", 20, 201908, "", "", 0, "", "", file, "hz"), 0);
    auto request = LastRequest();
    EXPECT_EQ(request.body, R"({"requestId":"getInvoiceCount","encode":"ssyf=201908&fplx=YB&cmd=hz&nsrsbh=)" + kTaxpayer + R"(&yccx=yf"})");
    EXPECT_EQ(request.path, "/wlrz/fpwlrz.do");
    ReplyEnvelope envelope;
    ASSERT_TRUE(ParseReplyEnvelope(ReadAll(file), envelope));
    EXPECT_NE(envelope.dataXml->find("<HS>2</HS>"), std::string::npos);
    bool logged = false;
    for (const std::string& line : logs) logged |= line == "daily|rzRzjgYccx|JXLog|拼请求报文：" + request.body;
    EXPECT_TRUE(logged);

    // Names in GBK under the "UTF-8" declaration come back as the same names.
    peer.InjectFault(PeerFault::Of(PeerFault::GbkReply));
    ASSERT_EQ(session.rzRzjgYccx("", 21, 0, "2019-08-01", "2019-09-01", 0, "", "", file, "mx"), 0);
    request = LastRequest();
    EXPECT_EQ(request.body, R"({"requestId":"getInvoiceDetails","encode":"nsrsbh=)" + kTaxpayer +
                                R"(&bfrom=2019-08-01&bto=2019-09-01&cmd=mx&yccx=sj&fplx=YB"})");
    ASSERT_TRUE(ParseReplyEnvelope(ReadAll(file), envelope));
    EXPECT_NE(envelope.dataXml->find("<GF_QYMC>北京喆◎堃科技有限公司</GF_QYMC>"), std::string::npos) << *envelope.dataXml;
    EXPECT_NE(envelope.dataXml->find("<FPHM>60000001</FPHM>"), std::string::npos);

    ASSERT_EQ(session.rzRzjgYccx("", 0, 201908, "", "", 0, "", "", file, "other"), 0);
    EXPECT_EQ(LastRequest().requestId, "");
    ASSERT_EQ(session.rzRzjgYccx("", 30, 201909, "", "", 0, "", "", file, "hz"), 0);
    EXPECT_NE(LastRequest().query.find("ssyf=201909&"), std::string::npos);
}

// Query replies are read whole, whatever their length: 200 detail rows (about 11 KB) and a 2 MB reply
// land complete in the reply file; a bare reply-file name goes to the private reply folder.
TEST_F(SessionTest, LongQueryRepliesArriveWhole) {
    auto envelope = [](int rows, std::size_t padTo) {
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><RESULT><CODE>0</CODE><MESSAGE>ok</MESSAGE><DATA>";
        for (int i = 0; i < rows; ++i)
            xml += "<ROW><FPDM>1100192130</FPDM><FPHM>" + std::to_string(60000000 + i) +
                   "</FPHM><RZJG>0</RZJG></ROW>";
        if (xml.size() < padTo) xml += "<PAD>" + std::string(padTo - xml.size(), 'x') + "</PAD>";
        return xml + "</DATA></RESULT>";
    };
    struct Case {
        const char* name;
        std::string reply;
        int rows;
    } cases[] = {
        {"200 rows", envelope(200, 0), 200},
        {"2 MB", envelope(5, 2u << 20), 5},
    };
    testsupport::TempDir dir;
    CertificationSession session(Settings());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& file : {dir.Path() + "/mx.xml", std::string("mx.xml")}) {
            peer.InjectFault(PeerFault::Raw(c.reply));
            ASSERT_EQ(session.rzRzjgYccx("", 20, 201908, "", "", 0, "", "", file, "mx"), 0);
            const std::string path = CertificationSession::ReplyFilePath(file);
            if (file.find('/') == std::string::npos) {
                EXPECT_EQ(path, PrivateFile::Folder() + "/mx.xml");
            }
            const std::string got = ReadAll(path);
            ASSERT_EQ(got.size(), c.reply.size());
            EXPECT_EQ(got, c.reply);
            ReplyEnvelope parsed;
            ASSERT_TRUE(ParseReplyEnvelope(got, parsed));
            std::size_t rows = 0;
            for (std::size_t at = 0; (at = parsed.dataXml->find("<ROW>", at)) != std::string::npos; ++at) ++rows;
            EXPECT_EQ(rows, static_cast<std::size_t>(c.rows));
            std::remove(path.c_str());
        }
    }
}

TEST_F(SessionTest, RemoteQueryFailuresAreNeverSuccess) {
    testsupport::TempDir dir;
    std::string file = dir.Write("hz.xml", "stale reply");
    CertificationSession session(Settings());
    peer.InjectFault(PeerFault::Status(500));
    EXPECT_EQ(session.rzRzjgYccx("", 20, 201908, "", "", 0, "", "", file, "hz"), 1);
    EXPECT_FALSE(std::filesystem::exists(file)) << "a stale reply is never left to be read as this one";

    // A composition that fails sends nothing.
    peer.ClearRequests();
    EXPECT_EQ(session.rzRzjgYccx("", 20, 201908, "", "", 0, "", "", file, std::string("hz\0x", 4)), 1);
    EXPECT_EQ(session.rzWpmxYccx("1100192130", "1", 0, file, std::string("wp\0mx", 5)), 1);
    EXPECT_TRUE(peer.Requests().empty());

    // An exception in the transport is shown and is a failure.
    CertificationSettings settings = Settings();
    settings.acceptVersion = 1;
    CertificationSession framework(settings);
    framework.SetAcceptanceTransport([](const std::string&, const std::string&, std::string&, const std::string&) -> int {
        throw std::runtime_error("设备通道异常");
    });
    shown.clear();
    EXPECT_EQ(framework.rzRzjgYccx("", 20, 201908, "", "", 0, "", "", file, "hz"), 1);
    EXPECT_EQ(framework.rzWpmxYccx("1100192130", "1", 0, file, "wpmx"), 1);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "设备通道异常");
    EXPECT_EQ(shown[0].caption, "提示");
    Invoice invoice("60000009", kRow1 + kRow2 + kRow3 + kRow4);
    EXPECT_EQ(framework.rzSubmit(&invoice.record), -1);
}

TEST_F(SessionTest, GoodsLinesQuery) {
    testsupport::TempDir dir;
    CertificationSession session(Settings());
    Invoice invoice("70000001", Digits(84), 1);
    ASSERT_EQ(session.rzSubmit(&invoice.record), 0);
    std::string file = dir.Path() + "/rzqdmx.xml";
    ASSERT_EQ(session.rzWpmxYccx("1100192130", "70000001", 0, file, "wpmx"), 0);
    auto request = LastRequest();
    EXPECT_EQ(request.body, R"({"requestId":"getInvoiceWpmx","encode":"nsrsbh=)" + kTaxpayer +
                                R"(&fpdm=1100192130&fphm=70000001&cmd=wpmx"})");
    EXPECT_EQ(request.path, "/wlrz/WlrzJmjControlServlet");
    ReplyEnvelope envelope;
    ASSERT_TRUE(ParseReplyEnvelope(ReadAll(file), envelope));
    EXPECT_EQ(*envelope.dataXml, "<DATA><HW><ID>1</ID><HW_MC>办公用品◎纸</HW_MC><DW>箱</DW><SL>10</SL></HW></DATA>");

    CertificationSettings settings = Settings();
    settings.secureServer = true;
    CertificationSession secure(settings);
    ASSERT_EQ(secure.rzWpmxYccx("1100192130", "70000001", 0, file, "wpmx"), 0);
    EXPECT_EQ(LastRequest().path, "/wlrz/fpwlrz.do");
}

// ---- Statistics, report and download: form posts with line replies ----

TEST_F(SessionTest, StatisticsReportAndDownload) {
    CertificationSession session(Settings());
    Invoice invoice("80000001", kRow1 + kRow2 + kRow3 + kRow4);
    ASSERT_EQ(session.rzSubmit(&invoice.record), 0);

    EXPECT_EQ(session.rzStatQuery(1912), 100);
    EXPECT_EQ(LastRequest().query, "nsrsbh=" + kTaxpayer + "&czydm=czy01&passwd=Secret-77&rzyf=1912&action=tjcx");
    EXPECT_TRUE(shown.empty()) << Texts();
    EXPECT_EQ(session.rzReportQuery(0, 1904), 201);
    EXPECT_EQ(LastRequest().query, "nsrsbh=" + kTaxpayer + "&czydm=czy01&passwd=Secret-77&action=tjcx&report=1&rzyf=1904");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "从网上认证服务器上没有查询到符合条件的记录。");
    EXPECT_EQ(shown[0].caption, "");
    peer.InjectFault(PeerFault::Raw(Utf8ToGbk("203\r\n服务器正在维护\r\n")));
    EXPECT_EQ(session.rzStatQuery(1912), 203);
    EXPECT_EQ(shown.back().text, "服务器正在维护");

    CertificationSettings wrong = Settings();
    wrong.serverPassword = "bad";
    CertificationSession refused(wrong);
    EXPECT_EQ(refused.rzStatQuery(1912), 501);
    EXPECT_EQ(shown.back().text, "未开户货用户名密码错！");
    peer.InjectFault(PeerFault::Status(500));
    EXPECT_EQ(session.rzStatQuery(1912), -1);
    EXPECT_EQ(shown.back().text, "网络连接错误");

    testsupport::TempDir dir;
    std::string pdf = "%PDF-1.4\n\x01\x02\r\n\x00 binary tail";
    pdf += std::string(1, '\0') + "end";
    peer.AddDownload("rzjg201908.pdf", pdf);
    std::string local = dir.Path() + "/rzjg.pdf";
    shown.clear();
    EXPECT_EQ(session.rzResultDownloadQuery("rzjg201908.pdf", local.c_str(), 0), 100);
    EXPECT_EQ(LastRequest().query, "nsrsbh=" + kTaxpayer +
                                       "&czydm=czy01&passwd=Secret-77&action=rzjgcx&cxfs=downld&file=rzjg201908.pdf&from=0");
    EXPECT_EQ(ReadAll(local), pdf);
    EXPECT_EQ(shown.back().text, "网络认证服务器登录成功！");
    EXPECT_EQ(session.rzResultDownloadQuery("missing.pdf", local.c_str(), 0), 202);
    EXPECT_EQ(shown.back().text, "网络连接出现错误（错误号：202），请稍后再试。");
    EXPECT_EQ(ReadAll(local), pdf) << "a refused download leaves the file alone";
}
