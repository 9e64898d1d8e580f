// The rules of the settings dialog, the server login, the enterprise password change and the
// certificate-password dialog: validation tables, what is written where (passwords only protected),
// and the password change's codes against the loopback certification service.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/win/PrivateProfile.h"
#include "platform/win/SecretStore.h"
#include "tests/peers/CertificationPeer.h"
#include "tests/velto/core/ProgramHome.h"
#include "velto/core/SettingsFile.h"
#include "velto/core/SysParams.h"
#include "velto/mainwindow/setup/SetupRules.h"
#include "velto/service/RequestEncoding.h"

using namespace velto;

namespace {

// A form that ConfirmSetup accepts as it stands. Each test changes only the fields it is about, so
// a refusal can be traced to that change.
SetupForm GoodForm() {
    SetupForm f;
    f.nsrsbh = "440300123456789";
    f.nsrmc = "深圳甲公司";
    f.addr = "深圳";
    f.carzServer = "https://rz.example.invalid:7001";
    f.certPassword = "Cert-1234";
    f.rzServer = "rzhost";
    return f;
}

// Each test has its own ProgramHome and a fresh record, so checks that a file does not exist
// cannot be upset by another test.
class SetupRulesTest : public ::testing::Test {
protected:
    // Returns the whole settings file as text; the folder name already ends in a separator, so the
    // file name is simply appended.
    std::string Ini() const { return ProgramHome::Read(home.Folder() + "Tessimor.ini"); }
    ProgramHome home;
    SysParams params;
};

}  // namespace

TEST_F(SetupRulesTest, ConfirmationRefusalsInOrder) {
    // Each row changes one thing in the good form. The row with 14 digits between blanks is 18
    // characters long and would pass the range of 15 to 20 if measured untrimmed, so its refusal
    // shows that trimming comes first. The https prefix is compared by case: capitals are refused.
    struct Case {
        const char* name;
        // The lambdas capture nothing, so they convert to plain function pointers.
        void (*change)(SetupForm&);
        const char* refusal;  // nullptr: accepted
    } cases[] = {
        {"all good", [](SetupForm&) {}, nullptr},
        {"taxpayer 14", [](SetupForm& f) { f.nsrsbh = "44030012345678"; }, "企业税务登记号或企业名称设置错误，\n请正确完成各项初始参数的设置。"},
        {"taxpayer 15", [](SetupForm& f) { f.nsrsbh = "440300123456789"; }, nullptr},
        {"taxpayer 20", [](SetupForm& f) { f.nsrsbh = "44030012345678901234"; }, nullptr},
        {"taxpayer 21", [](SetupForm& f) { f.nsrsbh = "440300123456789012345"; }, "企业税务登记号或企业名称设置错误，\n请正确完成各项初始参数的设置。"},
        {"taxpayer 15 after trimming", [](SetupForm& f) { f.nsrsbh = "  44030012345678  "; }, "企业税务登记号或企业名称设置错误，\n请正确完成各项初始参数的设置。"},
        {"name blanks only", [](SetupForm& f) { f.nsrmc = "   "; }, "企业税务登记号或企业名称设置错误，\n请正确完成各项初始参数的设置。"},
        {"server blanks only", [](SetupForm& f) { f.carzServer = "  "; }, "网络认证服务器地址设置错误，\n请正确完成各项初始参数的设置。"},
        {"certificate password blanks only", [](SetupForm& f) { f.certPassword = "    "; }, "密码不能为空."},
        {"http", [](SetupForm& f) { f.carzServer = "http://rz.example.invalid"; }, "CA认证服务器地址设置有误,请加入https://"},
        {"HTTPS in capitals", [](SetupForm& f) { f.carzServer = "HTTPS://rz.example.invalid"; }, "CA认证服务器地址设置有误,请加入https://"},
        {"Https mixed", [](SetupForm& f) { f.carzServer = "Https://rz.example.invalid"; }, "CA认证服务器地址设置有误,请加入https://"},
        {"https with blanks around", [](SetupForm& f) { f.carzServer = " https://rz.example.invalid "; }, nullptr},
        {"proxy port 0", [](SetupForm& f) { f.proxy = true; f.proxyHost = "127.0.0.1"; f.proxyPort = "0"; }, "代理服务器端口号应为1到65535之间的整数。"},
        {"proxy port 65536", [](SetupForm& f) { f.proxy = true; f.proxyHost = "127.0.0.1"; f.proxyPort = "65536"; }, "代理服务器端口号应为1到65535之间的整数。"},
        {"proxy port 70000 never truncated", [](SetupForm& f) { f.proxy = true; f.proxyHost = "127.0.0.1"; f.proxyPort = "70000"; }, "代理服务器端口号应为1到65535之间的整数。"},
        {"proxy port not a number", [](SetupForm& f) { f.proxy = true; f.proxyHost = "127.0.0.1"; f.proxyPort = "80a"; }, "代理服务器端口号应为1到65535之间的整数。"},
        {"proxy port 65535", [](SetupForm& f) { f.proxy = true; f.proxyHost = "127.0.0.1"; f.proxyPort = "65535"; }, nullptr},
        {"server port out of range", [](SetupForm& f) { f.rzServer = "rzhost:65536"; }, "服务器端口号应为1到65535之间的整数。"},
    };
    for (const auto& c : cases) {
        SetupForm form = GoodForm();
        c.change(form);
        // A new record for each row, so values stored by an accepted row cannot influence the next
        // one.
        SysParams fresh;
        // Any code other than "sys" will do here; with that one the taxpayer number and name would
        // not be checked.
        fresh.OperatorCode = "440300123456789";
        auto refusal = ConfirmSetup(form, fresh);
        if (!c.refusal) {
            // The text is read only if there is a refusal, so an accepted form is not dereferenced
            // as an empty optional.
            EXPECT_FALSE(refusal) << c.name << ": " << (refusal ? refusal->text : "");
        } else {
            ASSERT_TRUE(refusal) << c.name;
            EXPECT_EQ(refusal->text, c.refusal) << c.name;
            EXPECT_EQ(refusal->icon, MessageIcon::Error) << c.name;
        }
    }
}

// The administrator "sys" has no enterprise: its settings (the ones new enterprises start from) are
// confirmed without a taxpayer number or name; every other check still holds for it.
TEST_F(SetupRulesTest, TheAdministratorConfirmsWithoutAnEnterprise) {
    // The exemption depends on the exact lower-case code "sys" and covers only the number and the
    // name; an http address is still refused for it.
    struct Case {
        const char* name;
        const char* operatorCode;
        void (*change)(SetupForm&);
        const char* refusal;
    } cases[] = {
        {"administrator, no enterprise", "sys", [](SetupForm& f) { f.nsrsbh = ""; f.nsrmc = ""; }, nullptr},
        {"administrator, http address", "sys", [](SetupForm& f) { f.nsrsbh = ""; f.carzServer = "http://rz.example.invalid"; }, "CA认证服务器地址设置有误,请加入https://"},
        {"code SYS is no administrator", "SYS", [](SetupForm& f) { f.nsrsbh = ""; f.nsrmc = ""; }, "企业税务登记号或企业名称设置错误，\n请正确完成各项初始参数的设置。"},
        {"enterprise without number", "440300123456789", [](SetupForm& f) { f.nsrsbh = ""; }, "企业税务登记号或企业名称设置错误，\n请正确完成各项初始参数的设置。"},
    };
    for (const auto& c : cases) {
        SetupForm form = GoodForm();
        // The form says false while the record starts at 1, so finding 0 afterwards proves that
        // the confirmation really wrote the value.
        form.realTime = false;
        c.change(form);
        SysParams fresh;
        fresh.OperatorCode = c.operatorCode;
        fresh.IntimeMode = 1;
        auto refusal = ConfirmSetup(form, fresh);
        if (!c.refusal) {
            EXPECT_FALSE(refusal) << c.name << ": " << (refusal ? refusal->text : "");
            EXPECT_EQ(fresh.IntimeMode, 0) << c.name;
        } else {
            ASSERT_TRUE(refusal) << c.name;
            EXPECT_EQ(refusal->text, c.refusal) << c.name;
        }
    }
}

TEST_F(SetupRulesTest, ServerAndPortForms) {
    // Without a colon the port is 80. Once a colon is there, a port in range must follow:
    // "rzhost:" is refused and does not fall back to 80.
    struct Case {
        const char* text;
        bool ok;
        const char* host;
        int port;
    } cases[] = {
        {"rzhost", true, "rzhost", 80},
        {"rzhost:8080", true, "rzhost", 8080},
        {"10.0.0.1:443", true, "10.0.0.1", 443},
        {"rzhost:", false, "", 0},
        {"rzhost:0", false, "", 0},
        {"rzhost:65536", false, "", 0},
        {"rzhost:-1", false, "", 0},
    };
    for (const auto& c : cases) {
        auto address = SplitServerPort(c.text);
        ASSERT_EQ(address.has_value(), c.ok) << c.text;
        // A refused text has no address to look at, so the empty host and port 0 in those rows are
        // only fillers.
        if (!c.ok) continue;
        EXPECT_EQ(address->host, c.host) << c.text;
        EXPECT_EQ(address->port, c.port) << c.text;
    }
    // Joining leaves out port 80, the one that splitting assumes, so "rzhost" comes back unchanged
    // from a round trip.
    EXPECT_EQ(JoinServerPort("rzhost", 80), "rzhost");
    EXPECT_EQ(JoinServerPort("rzhost", 8080), "rzhost:8080");
}

TEST_F(SetupRulesTest, ConfirmedValuesReachTheRecordAndTheFiles) {
    SetupForm form = GoodForm();
    form.rzServer = "rzhost:8080";
    form.online = 2;
    form.realTime = false;
    form.autosave = true;
    form.proxy = true;
    // The blanks around the host are deliberate: the record and config.ini must both hold it
    // trimmed.
    form.proxyHost = " 127.0.0.1 ";
    form.proxyPort = "40000";
    // An empty result means the form was accepted, and only then are values stored, so the checks
    // below depend on it.
    ASSERT_FALSE(ConfirmSetup(form, params));
    EXPECT_EQ(params.NSRSBH.str(), "440300123456789");
    // The one certification address from the form ends up in both URLs of the record.
    EXPECT_EQ(params.RzServerUrl, "https://rz.example.invalid:7001");
    EXPECT_EQ(params.YsServerUrl, "https://rz.example.invalid:7001");
    // The server field "rzhost:8080" is stored split, with the host in SERVER and the number in
    // PORT.
    EXPECT_EQ(params.SERVER.str(), "rzhost");
    EXPECT_EQ(params.PORT, 8080);
    EXPECT_EQ(params.PROXY.str(), "127.0.0.1");
    EXPECT_EQ(params.XPORT, 40000);
    EXPECT_EQ(params.ONLINE, 2);
    EXPECT_EQ(params.IntimeMode, 0);
    EXPECT_EQ(params.AutoCommit, 1);
    EXPECT_EQ(params.Autosave, 1);
    EXPECT_EQ(params.CertificatePassword, "Cert-1234");

    const std::string config = home.Folder() + "config.ini";
    // The default "?" separates a missing key from an empty one. For the user name and password
    // below, "" therefore means that the keys were written with no value.
    EXPECT_EQ(platform::win::GetProfileString("CODE", "ProxyServer", "?", 255, config), "127.0.0.1");
    EXPECT_EQ(platform::win::GetProfileString("CODE", "ProxyPort", "?", 255, config), "40000");
    EXPECT_EQ(platform::win::GetProfileString("CODE", "ProxyUserName", "?", 255, config), "");
    EXPECT_EQ(platform::win::GetProfileString("CODE", "ProxyPassword", "?", 255, config), "");
    EXPECT_NE(Ini().find("CARZServer=https://rz.example.invalid:7001"), std::string::npos);

    // The database values are taken from the confirmed record, so they must agree with what was
    // just stored in it.
    EnterpriseSettings rows = EnterpriseSettingsOf(params);
    EXPECT_EQ(rows.NSRSBH, "440300123456789");
    EXPECT_EQ(rows.PORT, 8080);
    EXPECT_EQ(rows.XPORT, 40000);
    EXPECT_EQ(rows.IntimeMode, 0);
}

TEST_F(SetupRulesTest, ProxyOffLeavesTheProxyFileUntouched) {
    // Line ends are spelled out because the file is compared byte for byte at the end.
    const std::string config = home.Write("config.ini", "[CODE]\r\nProxyServer=10.1.1.1\r\nProxyPort=3128\r\n");
    // The record starts with the proxy set, so clearing it is visible: the host becomes empty and
    // the port goes from 3128 back to 80.
    params.PROXY = "10.1.1.1";
    params.XPORT = 3128;
    SetupForm form = GoodForm();
    form.proxy = false;
    // Host and port stay filled in while the switch is off; the switch decides, and these values
    // must not be stored.
    form.proxyHost = "10.1.1.1";
    form.proxyPort = "3128";
    ASSERT_FALSE(ConfirmSetup(form, params));
    EXPECT_TRUE(params.PROXY.empty());
    EXPECT_EQ(params.XPORT, 80);
    // The whole text is compared, so an added key or a changed line end would show as well as a
    // lost proxy address.
    EXPECT_EQ(ProgramHome::Read(config), "[CODE]\r\nProxyServer=10.1.1.1\r\nProxyPort=3128\r\n");
}

TEST_F(SetupRulesTest, RefusedConfirmationWritesNothing) {
    SetupForm form = GoodForm();
    form.proxy = true;
    form.proxyHost = "127.0.0.1";
    // Only the port is wrong and every other field is good, so this shows that all checks are
    // finished before the first value is written. Storing fields as they are checked would leave a
    // half-changed record behind.
    form.proxyPort = "99999";
    ASSERT_TRUE(ConfirmSetup(form, params));
    EXPECT_FALSE(home.Exists("config.ini"));
    EXPECT_FALSE(home.Exists("Tessimor.ini"));
    EXPECT_TRUE(params.CertificatePassword.empty());
}

TEST_F(SetupRulesTest, CertificatePasswordsAreReadableOnlyThroughTheSecretStore) {
    SetupForm form = GoodForm();
    // The blanks check trimming, and the mix of scripts checks that the protected value survives
    // with its Chinese characters intact.
    form.certPassword = "  证书Pw-778899  ";
    ASSERT_FALSE(ConfirmSetup(form, params));
    EXPECT_EQ(params.CertificatePassword, "证书Pw-778899");
    // Every file in the folder is searched, not only the one expected to hold the password. The
    // ASCII tail is used because its bytes are the same in UTF-8 and GBK, so the search does not
    // depend on a file's encoding.
    for (const std::string& file : home.Files()) {
        std::string bytes = ProgramHome::Read(file);
        EXPECT_EQ(bytes.find("Pw-778899"), std::string::npos) << file;
    }
    // Reads the value as it lies in the file, still protected, so that its form and its opening
    // can be checked separately.
    std::string stored = platform::win::GetProfileString("RzSetup", "PWD", "", 1023, home.Folder() + "Tessimor.ini");
    EXPECT_TRUE(platform::win::SecretStore::LooksProtected(stored));
    EXPECT_EQ(platform::win::SecretStore::ForProgramFolder().Unprotect(stored, "PWD"), "证书Pw-778899");
    // Bound to its key: the same value under another key does not open.
    EXPECT_FALSE(platform::win::SecretStore::ForProgramFolder().Unprotect(stored, "PassWord"));

    // The second way to store the password, used without the form, must trim and protect it too.
    // It replaces the value stored above under the same key.
    StoreCertificatePassword(params, " abcdef ");
    EXPECT_EQ(ReadProtectedSetting(home.Folder() + "Tessimor.ini", "RzSetup", "PWD", 255, true), "abcdef");
}

TEST(CertificatePasswordChecks, LengthsAfterTrimming) {
    // Length is measured in GBK bytes after trimming. Two Chinese characters make 4 bytes and are
    // refused by the 6-byte limit, although their 6 UTF-8 bytes would pass; four make 8 and
    // satisfy both dialogs. Only the certificate-password dialog has a separate message for an
    // empty entry.
    struct Case {
        const char* entry;
        const char* setupRefusal;   // the settings dialog (8 bytes)
        const char* dialogRefusal;  // the certificate-password dialog (6 bytes)
    } cases[] = {
        {"", "密码不能小于8位！", "请您输入证书密码！"},
        {"        ", "密码不能小于8位！", "请您输入证书密码！"},
        {"12345", "密码不能小于8位！", "证书密码不能小于6位！"},
        {"  12345  ", "密码不能小于8位！", "证书密码不能小于6位！"},
        {"123456", "密码不能小于8位！", nullptr},
        {"1234567", "密码不能小于8位！", nullptr},
        {"12345678", nullptr, nullptr},
        {"证书密码", nullptr, nullptr},  // 8 GBK bytes
        {"证书", "密码不能小于8位！", "证书密码不能小于6位！"},
    };
    for (const auto& c : cases) {
        auto setup = SetupCertificatePasswordRefusal(c.entry);
        auto dialog = CertificateDialogRefusal(c.entry);
        // A missing refusal is compared as an empty text, so the check fails with a readable
        // message instead of dereferencing an empty optional.
        if (c.setupRefusal) EXPECT_EQ(setup ? setup->text : "", c.setupRefusal) << c.entry;
        else EXPECT_FALSE(setup) << c.entry;
        if (c.dialogRefusal) EXPECT_EQ(dialog ? dialog->text : "", c.dialogRefusal) << c.entry;
        else EXPECT_FALSE(dialog) << c.entry;
    }
    // Zero gives no explanation, and the text for 3 differs from the one for 1 by warning of a
    // lock.
    EXPECT_EQ(CertificateDialogExplanation(0), "");
    EXPECT_EQ(CertificateDialogExplanation(1), "您的Harnix证书口令为空或输入错误，请重新输入。");
    EXPECT_EQ(CertificateDialogExplanation(3), "您的证书口令已重复输入错误，请核实后再输入，以防锁死。");
}

TEST(PasswordRule, SixToSixteenLettersAndDigitsWithOneOfEach) {
    // Only letters and digits count towards the length: "ab-12-cd" has six of them and passes,
    // while "a1!!!!" is six characters long but has only two. Sixteen is still accepted and
    // seventeen is not.
    struct Case {
        const char* password;
        bool met;
    } cases[] = {
        {"abc123", true},     {"ABC123", true},          {"abcdef", false},          {"123456", false},
        {"ab12", false},      {"abcdefgh12345678", true}, {"abcdefgh123456789", false}, {"ab-12-cd", true},
        {"a1!!!!", false},    {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(PasswordRuleMet(c.password), c.met) << c.password;
    // Backspace has to pass the key filter or the field could not be corrected. The filter is
    // stricter than the rule above: it stops "-", which PasswordRuleMet tolerates.
    EXPECT_TRUE(PasswordKeyAccepted(U'\b'));
    EXPECT_TRUE(PasswordKeyAccepted(U'z'));
    EXPECT_TRUE(PasswordKeyAccepted(U'Q'));
    EXPECT_TRUE(PasswordKeyAccepted(U'7'));
    EXPECT_FALSE(PasswordKeyAccepted(U' '));
    EXPECT_FALSE(PasswordKeyAccepted(U'-'));
    EXPECT_FALSE(PasswordKeyAccepted(U'密'));
}

TEST(ServerLogin, DecisionByCodeAndRule) {
    // Only code 100 gets as far as the password rule, and the rule applies only when operator and
    // password are both filled in. "abc" is too short for it, yet with an empty operator it still
    // logs in.
    struct Case {
        const char* name;
        int code;
        const char* operatorCode;
        const char* password;
        ServerLoginDecision::Kind kind;
    } cases[] = {
        {"refused", 510, "01", "abc123", ServerLoginDecision::Refused},
        {"no answer", -1, "01", "abc123", ServerLoginDecision::Refused},
        {"good", 100, "01", "abc123", ServerLoginDecision::LoggedIn},
        {"weak", 100, "01", "abcdef", ServerLoginDecision::WeakPassword},
        {"empty operator skips the rule", 100, "", "abc", ServerLoginDecision::LoggedIn},
        {"empty password skips the rule", 100, "01", "", ServerLoginDecision::LoggedIn},
    };
    for (const auto& c : cases) EXPECT_EQ(DecideServerLogin(c.code, c.operatorCode, c.password).kind, c.kind) << c.name;
}

TEST(PasswordChange, RefusalsAndCodeTable) {
    // Rows follow the checks: empty fields, then the repetition, then the rule. The rule is for
    // the new password alone; the four-character "old1" is accepted as the old one, so an
    // enterprise with a weak password can still change it.
    struct Refusal {
        const char* name;
        const char* oldPassword;
        const char* newPassword;
        const char* repeated;
        const char* text;
    } refusals[] = {
        {"old empty", "", "abc123", "abc123", "密码不能为空"},
        {"old blanks", "   ", "abc123", "abc123", "密码不能为空"},
        {"new empty", "old1", "", "", "密码不能为空"},
        {"repetition differs", "old1", "abc123", "abc124", "两次密码不同，请确认"},
        {"rule", "old1", "abcdef", "abcdef", "登录密码必须为6-16位数字及字母组合。"},
        {"lower case accepted", "old1", "abc123", "abc123", nullptr},
    };
    for (const auto& c : refusals) {
        auto refusal = PasswordChangeRefusal(c.oldPassword, c.newPassword, c.repeated);
        if (c.text) EXPECT_EQ(refusal ? refusal->text : "", c.text) << c.name;
        else EXPECT_FALSE(refusal) << c.name;
    }
    // Codes 0 and 1 both mean success. Codes outside the table, such as -2, 8 and 100, get a
    // general text that quotes the number; note that 100 is a failure here, while in the server
    // login it is the good answer.
    struct Code {
        int code;
        bool success;
        const char* text;
    } codes[] = {
        {0, true, "当前企业密码修改成功"},    {1, true, "当前企业密码修改成功"},
        {-1, false, "无法连接服务器"},          {2, false, "用户不存在！！！"},
        {3, false, "查询用户信息表出现异常！！！"}, {4, false, "数据文件接收异常！！！"},
        {5, false, "数据库连接错误！！！"},      {6, false, "客户端参数传递错误！！！"},
        {7, false, "原密码有误！！！"},
        {-2, false, "企业密码修改失败（返回码-2），原密码仍然有效。"},
        {8, false, "企业密码修改失败（返回码8），原密码仍然有效。"},
        {100, false, "企业密码修改失败（返回码100），原密码仍然有效。"},
    };
    for (const auto& c : codes) {
        PasswordChangeResult result = InterpretPasswordChange(c.code);
        EXPECT_EQ(result.success, c.success) << c.code;
        EXPECT_EQ(result.message.text, c.text) << c.code;
    }
}

// Runs the real client call against a peer on the loopback, with one enterprise whose password
// each test knows.
class PasswordChangeServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        testpeers::PeerKey key;
        ServiceKey serviceKey;
        ASSERT_TRUE(ServiceKeyFromHex(key.modulusHex, key.publicExponentHex, serviceKey));
        // The key has to be in place before the first request, because the client encodes the
        // passwords with it and the peer must be able to decode them.
        SetServiceKey(serviceKey);
        ASSERT_TRUE(peer.Start());
        peer.SetEnterprisePassword("440300123456789", "Old12345");
    }
    // The test that stops the peer itself makes this a second Stop, so Stop has to bear being
    // called twice. Clearing the key keeps it from reaching tests outside this fixture.
    void TearDown() override {
        peer.Stop();
        ClearServiceKey();
    }
    // Takes the taxpayer first for readable rows, whereas rzChangePwd expects it after both
    // passwords. All of these are strings, so the compiler would not notice a swap.
    int Change(const std::string& taxpayer, const std::string& oldPassword, const std::string& newPassword) {
        return rzChangePwd(peer.Url(), oldPassword, newPassword, taxpayer, "", 80);
    }
    testpeers::CertificationPeer peer;
};

TEST_F(PasswordChangeServiceTest, CodesFromTheService) {
    EXPECT_EQ(Change("440300000000000", "Old12345", "New12345"), 2);
    EXPECT_EQ(Change("440300123456789", "Wrong123", "New12345"), 7);
    // A refused change must leave the stored password as it was; this is read from the peer and
    // not inferred from the code.
    EXPECT_EQ(peer.EnterprisePasswordOf("440300123456789"), "Old12345");
    EXPECT_EQ(Change("440300123456789", "Old12345", "New12345"), 0);
    EXPECT_EQ(peer.EnterprisePasswordOf("440300123456789"), "New12345");
    ASSERT_FALSE(peer.Requests().empty());
    // The peer could decode the request, so the search below is made on a body that really carried
    // the passwords.
    EXPECT_TRUE(peer.Requests().back().decoded);
    // The passwords travel only inside the encoded form.
    EXPECT_EQ(peer.Requests().back().body.find("New12345"), std::string::npos);

    // A number at the start of the reply is passed on unchanged, even -2, and a line after it is
    // ignored. A reply without a number, an empty one and an HTTP error all become -1.
    struct Injected {
        const char* name;
        testpeers::PeerFault fault;
        int code;
    } injected[] = {
        {"code 3", testpeers::PeerFault::Raw("3\r\n"), 3},
        {"code 1", testpeers::PeerFault::Raw("1\r\nok\r\n"), 1},
        {"code -2", testpeers::PeerFault::Raw("-2\r\n"), -2},
        {"no number", testpeers::PeerFault::Raw("<html>busy</html>"), -1},
        {"empty", testpeers::PeerFault::Raw(""), -1},
        {"HTTP 500", testpeers::PeerFault::Status(500), -1},
    };
    for (const auto& c : injected) {
        peer.InjectFault(c.fault);
        // The old password is wrong on purpose: a request the peer handled normally would give 7,
        // which no row expects, so each code can only come from the injected reply.
        EXPECT_EQ(Change("440300123456789", "Nope1234", "Newer123"), c.code) << c.name;
    }
    // Code 1 counts as success for the client, yet the peer changed nothing; the password is still
    // the one set by the earlier good call.
    EXPECT_EQ(peer.EnterprisePasswordOf("440300123456789"), "New12345");
}

TEST_F(PasswordChangeServiceTest, NoServiceMeansNoConnection) {
    // The address is taken while the peer is running, then the peer is stopped, so the call goes
    // to a port where it no longer answers.
    std::string url = peer.Url();
    peer.Stop();
    // The result is the same -1 that InterpretPasswordChange turns into the message about not
    // reaching the server.
    EXPECT_EQ(rzChangePwd(url, "Old12345", "New12345", "440300123456789", "", 80), -1);
}
