// Session start, login loop, enterprise check and the tax-period query against the loopback service.
#include <gtest/gtest.h>

#include "platform/text/TextCodec.h"
#include "tests/quarn/service/ServiceFixture.h"

namespace quarntest {
namespace {

using namespace quarn;

// The type starts one character after the taxpayer number and ends before the first equals sign.
// In "head" + n + ":WM=tail=more" the colon is skipped and "WM" ends at the first "=", so
// "tail=more" plays no part. The Chinese comma counts as one character although it takes several
// bytes.
TEST(EnterpriseTypeTest, TextAfterTheNumberAndOneCharacterUpToTheEqualsSign) {
    const std::string n = "91110108MA01DEMO8X";
    const struct {
        const char* name;
        std::string message;
        std::string type;
    } cases[] = {
        {"foreign trade", n + "|WM=某公司", "WM"},
        {"lower case is another type", n + "|wm=某公司", "wm"},
        {"no equals sign", n + "|WM", ""},
        {"a Chinese separator", n + "，WM=x", "WM"},
        {"number later in the text", "head" + n + ":WM=tail=more", "WM"},
        {"other type", n + "|SC=x", "SC"},
        {"empty", "", ""},
    };
    // The case name is printed on failure, since the messages look much alike.
    for (const auto& c : cases) EXPECT_EQ(EnterpriseType(c.message, n), c.type) << c.name;
}

// The reply is split at its semicolons, and the problem text names the first part that fails.
// "202403;20240415" has a period but no second separator, so the deadline is reported. The last
// part must be six digits with a month from 01 to 12, and a further semicolon spoils it even with
// nothing behind it.
TEST(PeriodReplyTest, ChecksEachPartAndTheRefundMonth) {
    const struct {
        const char* name;
        std::string reply;
        std::string problem;
        std::string month;
    } cases[] = {
        {"three parts", "202403;20240415;202403", "", "202403"},
        {"no separator", "202403", "获取的所属期有误", ""},
        {"one separator", "202403;20240415", "获取的勾选操作时间有误", ""},
        {"a fourth part", "202403;20240415;202403;x", "获取退税月份有误", ""},
        {"trailing separator", "202403;20240415;202403;", "获取退税月份有误", ""},
        {"five characters", "202403;20240415;20243", "获取退税月份有误", ""},
        {"seven characters", "202403;20240415;2024031", "获取退税月份有误", ""},
        {"month 13", "202403;20240415;202413", "获取退税月份有误", ""},
        {"month 00", "202403;20240415;202400", "获取退税月份有误", ""},
        {"not digits", "202403;20240415;2024'1", "获取退税月份有误", ""},
        {"six bytes of Chinese", "202403;20240415;退税月", "获取退税月份有误", ""},
        {"December", "202412;20250115;202412", "", "202412"},
    };
    for (const auto& c : cases) {
        std::string period, deadline, month;
        EXPECT_EQ(SplitPeriodReply(c.reply, period, deadline, month), c.problem) << c.name;
        // The month is compared only for accepted replies; what the outputs hold after a refusal
        // is left open.
        if (c.problem.empty()) {
            EXPECT_EQ(month, c.month) << c.name;
        }
    }
}

using SessionTest = ServiceTest;

// The password is checked before the first request, so the peer's call list stays empty. The two
// trailing bars in the expected notice are its empty second text and button.
TEST_F(SessionTest, AnEmptyCertificatePasswordIsToldAndNothingIsCalled) {
    F_Zskl.clear();
    EXPECT_EQ(init(), 0);
    EXPECT_TRUE(peer_.Calls().empty());
    ASSERT_EQ(Notices().size(), 1u);
    EXPECT_EQ(Notices()[0], std::string(kNoCertificatePasswordText) + "||");
}

// Follows one full start. Login comes first, then the enterprise check, the period, the date range
// and two invoice queries, and the results must reach the stored settings, the period label and
// the invoice table.
TEST_F(SessionTest, InitLogsInChecksTheEnterpriseStoresThePeriodAndDownloads) {
    testpeers::DeductionInvoice invoice;
    invoice.fpdm = "1100224130";
    invoice.fphm = "00000001";
    invoice.kprq = "2024-02-10";
    invoice.xfmc = "销方";
    invoice.je = "100.00";
    invoice.se = "13.00";
    peer_.AddInvoice(invoice);
    // The service offers a range up to 2024-03-31, eleven days after the fixed today, so the two
    // possible range ends can be told apart.
    peer_.SetDateRange("20230301-20240331");
    EXPECT_EQ(init(), kInitStarted);
    EXPECT_EQ(peer_.CallNames(),
              (std::vector<std::string>{"login", "Nsrcx", "Hqssq", "Qrgycx", "Quarncx", "Quarncx"}));
    // The range end is today, not the service's end date.
    EXPECT_EQ(DbKprqq, "2023-03-01");
    EXPECT_EQ(DbKprqz, "2024-03-20");
    EXPECT_EQ(DbQrjzr, "2024-04-15");
    EXPECT_EQ(DbSkssq, "202403");
    EXPECT_EQ(F_Skssq, "202403");
    EXPECT_EQ(periodShown_, "2023-03-01|2024-03-20|勾选月份：2024年03月");
    EXPECT_EQ(Column("1100224130", "00000001", "FPZT"), "00");
    // The queries named the stored range (unconfirmed) and the month to today (confirmed).
    auto calls = peer_.Calls();
    // Indexes 4 and 5 are the two Quarncx calls, after login, Nsrcx, Hqssq and Qrgycx.
    EXPECT_EQ(calls[4].texts["kprq_q"], "2023-03-01");
    EXPECT_EQ(calls[4].numbers["qrzt"], 0);
    EXPECT_EQ(calls[4].numbers["gxzt"], -1);
    EXPECT_EQ(calls[4].numbers["fpzt"], -1);
    EXPECT_EQ(calls[5].texts["kprq_q"], "2024-03-01");
    EXPECT_EQ(calls[5].texts["kprq_z"], "2024-03-20");
    EXPECT_EQ(calls[5].numbers["qrzt"], 1);
}

// The tails give the types "wm", "SC" and, lacking an equals sign, an empty one. None equals "WM",
// so init stops with its own result code each time.
TEST_F(SessionTest, EnterpriseThatIsNotForeignTradeGets999) {
    const char* messages[] = {"|wm=x", "|SC=x", "|WM"};
    for (const char* tail : messages) {
        peer_.SetEnterpriseMessage(std::string(kTaxpayer) + tail);
        EXPECT_EQ(init(), kInitNotForeignTrade) << tail;
    }
}

TEST_F(SessionTest, TaxPeriodMessagesEndTheStart) {
    const struct {
        const char* reply;
        const char* notice;
    } cases[] = {
        {"202403", "获取的所属期有误||"},
        {"202403;20240415", "获取的勾选操作时间有误||"},
        {"202403;20240415;202403;x", "获取退税月份有误||"},
        {"202403;20240415;20241", "获取退税月份有误||"},
        {"202403;20240415;202413", "获取退税月份有误||"},
    };
    // The peer's calls are not cleared between cases, so a count of 0 covers the runs so far: a
    // bad period must stop the start before an invoice query is sent.
    for (const auto& c : cases) {
        shown_.clear();
        peer_.SetPeriod(c.reply);
        EXPECT_EQ(init(), 0) << c.reply;
        EXPECT_EQ(Notices(), std::vector<std::string>{c.notice}) << c.reply;
        EXPECT_EQ(Calls("Quarncx"), 0);
    }
    // A failed period query, and a failed range query (which shows nothing).
    shown_.clear();
    peer_.SetPeriod("202403;20240415;202403");
    // An injected reply serves one call only. The second init below therefore gets a good period
    // again and fails at the range query instead.
    peer_.InjectReply("Hqssq", 0, "繁忙");
    EXPECT_EQ(init(), 0);
    EXPECT_EQ(Notices(), std::vector<std::string>{"获取所属期失败||"});
    shown_.clear();
    peer_.InjectReply("Qrgycx", 0, "繁忙");
    EXPECT_EQ(init(), 0);
    EXPECT_TRUE(Notices().empty());
}

// Without a dash the whole text becomes the range end and the start stays empty, yet the result is
// still 10. Only an empty range is a failure with a notice.
TEST_F(SessionTest, ARangeWithoutADashStillGivesThePeriod) {
    // GetSsq is called directly here, so the login that init would have made has to come first.
    ASSERT_EQ(LoginWithProxy(), 1);
    peer_.SetDateRange("20240331");
    std::string skssq, qrjzr, kprqq, kprqz, tsskssq;
    EXPECT_EQ(GetSsq(skssq, qrjzr, kprqq, kprqz, tsskssq), 10);
    EXPECT_EQ(kprqq, "");
    EXPECT_EQ(kprqz, "20240331");
    EXPECT_EQ(tsskssq, "202403");
    peer_.SetDateRange("");
    EXPECT_EQ(GetSsq(skssq, qrjzr, kprqq, kprqz, tsskssq), 0);
    EXPECT_EQ(Notices(), std::vector<std::string>{"获取开票日期起、至失败||"});
}

// Covers the three ways a rejected login ends: attempts used up, question cancelled, reset dialog
// cancelled.
TEST_F(SessionTest, ResetDialogsAndAttempts) {
    // Every login rejected: two reset dialogs; each typed password is tried once.
    answers_ = {true, true, true, true};
    passwords_ = {"First111", "Second22"};
    F_Zskl = "Wrong000";
    EXPECT_EQ(LoginWithProxy(), 0);
    EXPECT_EQ(Count("reset"), 2);
    auto calls = peer_.Calls();
    // Three logins: the original password, then one for each typed password. A third rejection
    // opens no further dialog.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].texts["zskl"], "First111");
    EXPECT_EQ(calls[2].texts["zskl"], "Second22");
    // Failed attempts must not replace the password held in memory.
    EXPECT_EQ(F_Zskl, "Wrong000");

    // A rejected login whose question is cancelled asks for no password.
    shown_.clear();
    peer_.ClearCalls();
    answers_ = {false};
    EXPECT_EQ(LoginWithProxy(), 0);
    EXPECT_EQ(Count("reset"), 0);
    EXPECT_EQ(Calls("login"), 1);

    // A cancelled reset dialog ends the login.
    shown_.clear();
    peer_.ClearCalls();
    // The question is answered with yes, but the empty password queue makes the dialog return
    // nothing, so no second login follows.
    answers_ = {true};
    passwords_.clear();
    EXPECT_EQ(LoginWithProxy(), 0);
    EXPECT_EQ(Count("reset"), 1);
    EXPECT_EQ(Calls("login"), 1);
}

// A typed password is kept in memory and in the database only once the service has accepted it.
TEST_F(SessionTest, AConfirmedNewPasswordIsSavedAfterItsLogin) {
    F_Zskl = "Old00000";
    answers_ = {true};
    passwords_ = {kPassword};
    EXPECT_EQ(LoginWithProxy(), 1);
    EXPECT_EQ(F_Zskl, kPassword);
    // The stored form is fetched before DbZsmm is compared, so the check looks at the table's
    // value and not at an earlier one.
    ASSERT_TRUE(GetNsrZsmm(kTaxpayer));
    EXPECT_TRUE(StoredPasswordMatches(DbZsmm, kPassword));
    EXPECT_NE(LogText().find("修改密码后登陆成功，保存密码！"), std::string::npos);
    EXPECT_TRUE(Notices().empty());

    // After the second rejection the newly typed password is still tried (and kept).
    F_Zskl = "Old00000";
    shown_.clear();
    answers_ = {true, true};
    passwords_ = {"Wrong111", kPassword};
    EXPECT_EQ(LoginWithProxy(), 1);
    EXPECT_EQ(Count("reset"), 2);
    EXPECT_EQ(F_Zskl, kPassword);

    // A login that needed no dialog saves nothing.
    ASSERT_TRUE(UpdateNsrZsmm(kTaxpayer, StoredPasswordForm("Other999")));
    EXPECT_EQ(LoginWithProxy(), 1);
    ASSERT_TRUE(GetNsrZsmm(kTaxpayer));
    EXPECT_TRUE(StoredPasswordMatches(DbZsmm, "Other999"));
}

// A missing device has no limit of two as password resets have. Three retries and one cancel make
// four logins and four questions.
TEST_F(SessionTest, TheDevicePromptMayBeRetriedAnyNumberOfTimes) {
    peer_.SetDeviceMissing(true);
    answers_ = {true, true, true, false};
    EXPECT_EQ(LoginWithProxy(), 0);
    EXPECT_EQ(Calls("login"), 4);
    ASSERT_EQ(Questions().size(), 4u);
    EXPECT_EQ(Questions()[0], "登录失败|尚未连接设备，退出请点击【取消】,\n等待插入设备点击【重试】后登录。");
    // The device arrives during the prompts.
    shown_.clear();
    peer_.ClearCalls();
    answers_ = {true};
    // The injected reply answers the first login as if the device were missing; the retry then
    // reaches the peer's normal check and succeeds, which makes two calls.
    peer_.InjectReply("login", 0, "未插USBKEY");
    peer_.SetDeviceMissing(false);
    EXPECT_EQ(LoginWithProxy(), 1);
    EXPECT_EQ(Calls("login"), 2);
}

// Any flag other than exactly "Y" means a direct connection, including "y" and "YES".
TEST_F(SessionTest, OnlyAnUpperCaseYSetsTheProxy) {
    for (const char* flag : {"y", "YES", "N", ""}) {
        F_ProxyYN = flag;
        F_ProxyServer = "127.0.0.1";
        F_ProxyPort = "1";  // nothing listens: a proxy in use would fail the login
        // Should a proxy be used after all, the failed login's question is cancelled and the
        // result is 0, not 1.
        answers_ = {false};
        EXPECT_EQ(LoginWithProxy(), 1) << flag;
    }
    // The proxy log line is written before a login through a proxy, so its absence confirms that
    // all four flags went direct.
    EXPECT_EQ(LogText().find("loginDL-before"), std::string::npos);
    // "Y" with a port that is no number ends the action with a notice.
    F_ProxyYN = "Y";
    // The port must be a number as a whole; leading digits are not enough, and the notice quotes
    // the text as entered.
    F_ProxyPort = "80a";
    EXPECT_EQ(LoginWithProxy(), 0);
    EXPECT_EQ(Notices(), std::vector<std::string>{"代理端口“80a”不是有效的数字||"});
}

}  // namespace
}  // namespace quarntest
