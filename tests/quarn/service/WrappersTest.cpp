// The call wrappers against the loopback deduction service: result codes, notices and questions,
// message wrapping, log lines, transport failures and TLS verification.
#include <gtest/gtest.h>

#include "tests/peers/LoopbackProxy.h"
#include "tests/peers/TlsPeer.h"
#include "tests/quarn/service/ServiceFixture.h"
#include "tests/support/Oracle.h"

namespace quarntest {
namespace {

using namespace quarn;

// The limit counts a Chinese character as two bytes, although these literals are UTF-8. In the
// straddling case "a" and 11 characters make 23 bytes; the next would end at byte 25, so it moves
// to the second line whole.
TEST(WrapMessageTest, CutsAfterTheByteCountAtACharacter) {
    const struct {
        const char* name;
        std::string message;
        std::size_t bytes;
        std::string wrapped;
    } cases[] = {
        {"24 bytes stay whole", std::string(24, 'a'), 24, std::string(24, 'a')},
        {"25 bytes: 24, break, 1", std::string(25, 'a'), 24, std::string(24, 'a') + "\n" + "a"},
        {"Chinese: 12 characters are 24 bytes", "证书密码错误请重新输入证书密码", 24, "证书密码错误请重新输入证\n书密码"},
        {"a character straddling the cut moves to the next line", "a证书密码错误请重新输入证书", 24,
         "a证书密码错误请重新输入\n证书"},
        {"save wrap at 22 with CR LF", std::string(23, 'x'), 22, std::string(22, 'x') + "\r\n" + "x"},
    };
    for (const auto& c : cases) {
        // The login wraps at 24 with a plain line feed and the save at 22 with CR LF, so the limit
        // alone tells which break a case needs.
        std::string breakText = c.bytes == 22 ? "\r\n" : "\n";
        EXPECT_EQ(WrapMessage(c.message, c.bytes, breakText), c.wrapped) << c.name;
    }
}

using WrappersTest = ServiceTest;

// Separates the outcomes a caller must tell apart: accepted, no device, retry and cancel.
TEST_F(WrappersTest, LoginResults) {
    // Accepted with 1 and with 3.
    EXPECT_EQ(FpdkLogin(F_SfUrl, kTaxpayer, kPassword, ""), 1);
    peer_.InjectReply("login", 3, "已登录");
    EXPECT_EQ(FpdkLogin(F_SfUrl, kTaxpayer, kPassword, ""), 3);
    EXPECT_TRUE(shown_.empty());

    // "未插USBKEY" anywhere in the message: 10 and nothing shown.
    peer_.InjectReply("login", 5, "错误：未插USBKEY");
    EXPECT_EQ(FpdkLogin(F_SfUrl, kTaxpayer, kPassword, ""), kLoginNoDevice);
    EXPECT_TRUE(shown_.empty());

    // A rejection asks; "重试" gives 11, "取消" 12. The message is wrapped after 24 bytes.
    answers_ = {true, false};
    // Only the first login gets this reply; the second is turned down by the peer itself because
    // the password is wrong. That makes two questions for the two answers.
    peer_.InjectReply("login", 0, "证书密码错误，请重新输入证书");
    EXPECT_EQ(FpdkLogin(F_SfUrl, kTaxpayer, "wrong", ""), kLoginRetry);
    EXPECT_EQ(FpdkLogin(F_SfUrl, kTaxpayer, "wrong", ""), kLoginCancel);
    ASSERT_EQ(Questions().size(), 2u);
    // Only the service's message is wrapped: 12 characters fill the 24 bytes and the last two
    // follow the break. The code in front and the full stop behind are not counted.
    EXPECT_EQ(Questions()[0], "登录服务失败|返回代码：0；描述：证书密码错误，请重新输入\n证书。");
}

// A transport failure at login becomes code -1 and is offered as a question, while most later
// calls throw FpdkError.
TEST_F(WrappersTest, UnreachableOrBrokenServiceIsARejectedLoginAndAFailedCall) {
    peer_.InjectHttpStatus("login", 500);
    answers_ = {false};
    EXPECT_EQ(FpdkLogin(F_SfUrl, kTaxpayer, kPassword, ""), kLoginCancel);
    ASSERT_EQ(Questions().size(), 1u);
    EXPECT_NE(Questions()[0].find("返回代码：-1"), std::string::npos) << Questions()[0];

    ASSERT_EQ(FpdkLogin(F_SfUrl, kTaxpayer, kPassword, ""), 1);
    std::string text;
    // The bodies are no JSON, an object without a code, an array, and a code that is no integer.
    // None gives a usable result code, so each must throw.
    for (const std::string& body : {std::string("not json"), std::string("{\"message\":\"x\"}"), std::string("[1]"),
                                    std::string("{\"code\":1.5}")}) {
        peer_.InjectRawBody("Hqssq", body);
        EXPECT_THROW(FpdkHqssq(text), FpdkError) << body;
    }
    peer_.InjectHttpStatus("TsQrhz", 503);
    EXPECT_THROW(FpdkTsQrhz(text), FpdkError);
    // The invoice query's status is read by its code: -1, handed back unchanged.
    peer_.InjectHttpStatus("Quarncx", 500);
    // The invoice query differs from the calls above: its caller reads the code, so no exception
    // is raised.
    EXPECT_EQ(FpdkQuarncx("", "", "2024-01-01", "2024-03-20", "", 0, -1, text), kFpdkNoAnswer);
}

// Set-up has dropped the current helper and no login follows, so there is no session for these
// calls to use.
TEST_F(WrappersTest, CallsWithoutALoginAreRefused) {
    std::string text;
    EXPECT_THROW(FpdkHqssq(text), FpdkError);
    EXPECT_THROW(FpdkGetKey(6, text), FpdkError);
    EXPECT_THROW(FpdkTsFpgx("a", "b", "c", "2"), FpdkError);
}

// The text argument carries the data on success and the service's message on failure, so callers
// must look at the code first.
TEST_F(WrappersTest, QueryCodesAndMessages) {
    ASSERT_EQ(FpdkLogin(F_SfUrl, kTaxpayer, kPassword, ""), 1);
    std::string text;
    EXPECT_EQ(FpdkHqssq(text), 1);
    EXPECT_EQ(text, "202403;20240415;202403");
    peer_.InjectReply("Hqssq", 0, "系统繁忙");
    EXPECT_EQ(FpdkHqssq(text), 0);
    EXPECT_EQ(text, "系统繁忙");

    // GetKey gives 1 also for an empty item.
    EXPECT_EQ(FpdkGetKey(6, text), 1);
    EXPECT_EQ(text, "");
    EXPECT_EQ(FpdkQrgycx(text), 1);
    EXPECT_EQ(FpdkGetKey(6, text), 1);
    EXPECT_EQ(text, "20230301-20240331");

    // The invoice query hands a failing code back unchanged.
    peer_.InjectReply("Quarncx", 7, "查询失败");
    EXPECT_EQ(FpdkQuarncx("", "", "2024-01-01", "2024-03-20", "", 0, -1, text), 7);
    EXPECT_EQ(text, "查询失败");

    // Confirmation: only code 1 with exactly "Y".
    const struct {
        int code;
        const char* message;
        int result;
    } confirmations[] = {{1, "Y", 1}, {1, "N", 0}, {1, "y", 0}, {1, "Y ", 0}, {0, "Y", 0}};
    // Lower case, a trailing space, or "Y" with code 0 all count as not confirmed.
    for (const auto& c : confirmations) {
        peer_.InjectReply("TsQrgx", c.code, c.message);
        EXPECT_EQ(FpdkTsQrgx(text), c.result) << c.code << " " << c.message;
    }
    EXPECT_NE(LogText().find("TsQrgx-Error  retMess:N"), std::string::npos);
}

// The save turns the service's code round: 0 from the service gives 1, and 1 from the service is a
// failure, unlike the queries where 1 means success.
TEST_F(WrappersTest, SelectionSaveSucceedsOnlyWithCodeZero) {
    ASSERT_EQ(FpdkLogin(F_SfUrl, kTaxpayer, kPassword, ""), 1);
    peer_.InjectReply("Quarntj", 0, "保存成功");
    EXPECT_EQ(FpdkTsFpgx("1100", "0001", "2024-03-01", "2"), 1);
    EXPECT_TRUE(Notices().empty());

    // The first 11 characters take exactly 22 bytes, so the break falls after them. The next case
    // sends just those 11 and must get no break.
    peer_.InjectReply("Quarntj", 1, "勾选发票不在可勾选范围内请核实");
    EXPECT_EQ(FpdkTsFpgx("1100", "0001", "2024-03-01", "2"), 0);
    ASSERT_EQ(Notices().size(), 1u);
    // 22 bytes, CR LF, the rest.
    EXPECT_EQ(Notices()[0], "保存失败|返回代码：1；描述：勾选发票不在可勾选范围\r\n内请核实。|确定");
    // Exactly 22 bytes stay on one line.
    peer_.InjectReply("Quarntj", 2, "勾选发票不在可勾选范围");
    EXPECT_EQ(FpdkTsFpgx("1100", "0001", "2024-03-01", "2"), 0);
    EXPECT_EQ(Notices().back(), "保存失败|返回代码：2；描述：勾选发票不在可勾选范围。|确定");
}

// Passwords pass through the proxy settings, the login and the reset dialog here, and the log must
// hold none of the three.
TEST_F(WrappersTest, NoPasswordReachesTheLog) {
    F_ProxyYN = "Y";
    testpeers::LoopbackProxy proxy("proxyuser", "Proxy#Secret9");
    ASSERT_TRUE(proxy.Start());
    F_ProxyServer = "127.0.0.1";
    F_ProxyPort = std::to_string(proxy.Port());
    F_ProxyUserName = "proxyuser";
    F_ProxyPassword = "Proxy#Secret9";
    ASSERT_EQ(LoginWithProxy(), 1);
    // The login went through the proxy, with its credentials.
    ASSERT_FALSE(proxy.Requests().empty());
    // The proxy sees the service's path in the request, which shows that the login did not go
    // direct.
    EXPECT_NE(proxy.Requests()[0].target.find("/fpdk"), std::string::npos);
    EXPECT_FALSE(proxy.Requests()[0].proxyAuthorization.empty());

    passwords_ = {"NewPass77"};
    answers_ = {true, true};
    // The first login is rejected by injection, the second because the peer does not know
    // "NewPass77". The second question is accepted too, but no typed password is left, so the
    // login ends with 0.
    peer_.InjectReply("login", 0, "证书密码错误");
    ASSERT_EQ(MyLogin(F_SfUrl, kTaxpayer, kPassword, ""), 0);  // NewPass77 is not the peer's password
    std::string log = LogText();
    // These two checks show that the log was really written; without them an empty log would pass
    // the search for passwords.
    EXPECT_NE(log.find("login-before  URL=" + F_SfUrl + ",SH=" + kTaxpayer), std::string::npos);
    EXPECT_NE(log.find("loginDL-before  szProxy=127.0.0.1,wProxyPort="), std::string::npos);
    for (const char* secret : {kPassword, "Proxy#Secret9", "NewPass77"})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    proxy.Stop();
}

TEST_F(WrappersTest, TheServiceCertificateIsVerified) {
    testsupport::TempDir dir;
    std::string cert = dir.Path() + "/cert.pem", key = dir.Path() + "/key.pem";
    auto made = testsupport::RunCommand("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
                                        "-addext subjectAltName=IP:127.0.0.1 -keyout " + key + " -out " + cert +
                                        " 2>/dev/null");
    ASSERT_EQ(made.exitCode, 0);
    testpeers::TlsPeer tls(cert, key);
    ASSERT_TRUE(tls.Start());
    // The failed handshake is reported as a rejected login, whose question is cancelled here.
    answers_ = {false};
    std::string url = "https://127.0.0.1:" + std::to_string(tls.Port()) + "/fpdk";
    EXPECT_EQ(FpdkLogin(url, kTaxpayer, kPassword, ""), kLoginCancel);
    ASSERT_EQ(Questions().size(), 1u);
    EXPECT_NE(LogText().find("certificate"), std::string::npos);
}

TEST_F(WrappersTest, RefundArchiveIsWrittenWholeIntoTheDownloadFolder) {
    ASSERT_EQ(FpdkLogin(F_SfUrl, kTaxpayer, kPassword, ""), 1);
    // The length is given because the data holds zero bytes; built from the pointer alone, the
    // string would end after four bytes.
    std::string bytes("PK\x03\x04\0\0binary\xff", 14);
    peer_.SetArchive("202403", bytes);
    EXPECT_EQ(FpdkDownloadTs("202403"), 1);
    EXPECT_EQ(testsupport::ReadFileBytes(appPath + "Download/attachment.zip"), bytes);
    // A refusal is not success, whatever its code.
    EXPECT_NE(FpdkDownloadTs("202402"), 1);
    peer_.InjectReply("DownloadTs", 0, "无附件");
    EXPECT_THROW(FpdkDownloadTs("202403"), FpdkError);
}

}  // namespace
}  // namespace quarntest
