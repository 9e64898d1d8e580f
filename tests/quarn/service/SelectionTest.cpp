// Selection save and confirmation against the loopback service: the batch lists, the summary page,
// refusals, the totals compared in cents and the local marking after a confirmation.
#include <gtest/gtest.h>

#include "quarn/app/PendingSelection.h"
#include "quarn/service/Selection.h"
#include "tests/quarn/service/ServiceFixture.h"

namespace quarntest {
namespace {

using namespace quarn;

// A third decimal is rounded, 0.005 to 1 cent and 0.004 to 0, and a missing whole or decimal part
// reads as zero, so "1." is 100 and ".5" is 50. Exponents, a second point, a bare sign and the
// number of sixteen digits give no value.
TEST(CentsTest, AmountTextsInWholeCents) {
    const struct {
        const char* text;
        std::optional<long long> cents;
    } cases[] = {
        {"1,234.50", 123450}, {" 12.3 ", 1230}, {"0.01", 1}, {"-0.01", -1}, {"100", 10000}, {"0.005", 1},
        {"0.004", 0}, {"1.", 100}, {".5", 50}, {"", std::nullopt}, {"1e3", std::nullopt}, {"1.2.3", std::nullopt},
        {"abc", std::nullopt}, {"-", std::nullopt}, {"1234567890123456", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseCents(c.text), c.cents) << c.text;
    // CentsText drops trailing zeros, CentsAmount keeps two decimals. For -5 the whole part is 0,
    // so the sign cannot come from it and has to be kept separately to give -0.05.
    EXPECT_EQ(CentsText(123450), "1234.5");
    EXPECT_EQ(CentsText(10000), "100");
    EXPECT_EQ(CentsText(1), "0.01");
    EXPECT_EQ(CentsText(-50), "-0.5");
    EXPECT_EQ(CentsAmount(123450), "1234.50");
    EXPECT_EQ(CentsAmount(0), "0.00");
    EXPECT_EQ(CentsAmount(-5), "-0.05");
}

using SummaryReplyTest = QuarnFolder;  // the parse writes its log lines into the program folder

// The reply is two parts joined by '*', the current totals and then the cumulative ones, with
// fields split at '~'. Fields 3, 4 and 5, counted from 0, are count, amount and tax; an extra
// field after them is ignored. "a~b~c~1~1,234.50~160.49" gives a count of 1, then 123450 and 16049
// cents.
TEST_F(SummaryReplyTest, TwoPartsWithSeparatorsAndBlanks) {
    const struct {
        const char* name;
        std::string reply;
        std::string problem;
        SelectionTotals current, cumulative;
    } cases[] = {
        {"plain", "a~b~c~2~200.00~26.00*a~b~c~5~500~65", "", {2, 20000, 2600}, {5, 50000, 6500}},
        {"thousands separators", "a~b~c~1~1,234.50~160.49~x*a~b~c~1~1,234.50~160.49", "", {1, 123450, 16049},
         {1, 123450, 16049}},
        {"tax last with blanks", "a~b~c~1~10~ 1.30 *a~b~c~0~0~ 0 ", "", {1, 1000, 130}, {0, 0, 0}},
        {"no star", "a~b~c~1~10~1.3", "获取本次汇总信息有误", {}, {}},
        {"too few fields", "a~b~c~1~10*a~b~c~1~10~1", "确认汇总信息无法识别：a~b~c~1~10*a~b~c~1~10~1", {}, {}},
        {"count not a number", "a~b~c~x~10~1*a~b~c~1~10~1", "确认汇总信息无法识别：a~b~c~x~10~1*a~b~c~1~10~1", {}, {}},
    };
    for (const auto& c : cases) {
        SelectionTotals current, cumulative;
        EXPECT_EQ(ParseSummaryReply(c.reply, current, cumulative), c.problem) << c.name;
        // An empty problem text means success. The totals are compared just in that case, so their
        // content after a problem is not fixed here.
        if (!c.problem.empty()) continue;
        EXPECT_EQ(current.count, c.current.count) << c.name;
        EXPECT_EQ(current.amountCents, c.current.amountCents) << c.name;
        EXPECT_EQ(current.taxCents, c.current.taxCents) << c.name;
        EXPECT_EQ(cumulative.count, c.cumulative.count) << c.name;
        EXPECT_EQ(cumulative.amountCents, c.cumulative.amountCents) << c.name;
        EXPECT_EQ(cumulative.taxCents, c.cumulative.taxCents) << c.name;
    }
}

class SelectionTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        ASSERT_TRUE(UpdateNsrSsq("202403", "2024-04-15", "2023-03-01", "2024-03-20", "202403", kTaxpayer));
        ASSERT_TRUE(GetNsrxxInfo(kTaxpayer));
        F_Skssq = "202403";
    }
    // An invoice both sides hold, saved as not selected.
    void AddInvoice(const std::string& fphm, const std::string& je, const std::string& se) {
        testpeers::DeductionInvoice invoice;
        invoice.fpdm = "1100224130";
        invoice.fphm = fphm;
        // The day comes from the last digit, 00000002 giving 2024-02-02, so a number ending in 0
        // would make an invalid date.
        invoice.kprq = "2024-02-0" + fphm.substr(fphm.size() - 1);
        invoice.je = je;
        invoice.se = se;
        peer_.AddInvoice(invoice);
        Db()->Execute("INSERT INTO dzdz_fpxxb (FPDM, FPHM, KPRQ, JE, SE, FPZT, DKGXBZ, QuarnBZ, RZZT, SKSSQ, SCBZ, FPLX)"
                      " VALUES ('1100224130', ?, ?, ?, ?, '00', 0, 0, '00', '', '1', '01')",
                      {fphm, invoice.kprq, std::stod(je), std::stod(se)});
    }
    // Here -1 selects and 0 cancels. The row is found by its number alone, so the numbers within a
    // test must differ. The change stays pending, with SCBZ '0', until gxbc saves it.
    void Tick(const std::string& fphm, int quarnbz) {
        auto db = Db();
        std::int64_t id = platform::db::DbValueInteger(
            db->QueryValue("SELECT ID FROM dzdz_fpxxb WHERE FPHM = ?", {fphm}));
        SetPendingSelection(*db, id, quarnbz);
    }
    // The whole list is walked so that the latest call of that name wins. Without one, a
    // default-constructed call comes back.
    testpeers::DeductionCall LastCall(const std::string& name) const {
        testpeers::DeductionCall last;
        for (const auto& call : peer_.Calls())
            if (call.call == name) last = call;
        return last;
    }
};

TEST_F(SelectionTest, SaveThenConfirmMarksTheInvoicesConfirmed) {
    AddInvoice("00000001", "1000.50", "130.07");
    AddInvoice("00000002", "200.00", "26.00");
    AddInvoice("00000003", "300.00", "39.00");
    Tick("00000001", -1);
    Tick("00000002", -1);
    // Answers the next page with OK; false would close it without sending.
    pageAnswers_ = {true};
    EXPECT_EQ(gxbc(), 1);
    ASSERT_EQ(pages_.size(), 1u);
    // Two selected invoices: 1000.50 + 200.00 = 1200.50 and tax 130.07 + 26.00 = 156.07, followed
    // by the cancelled ones, none here. The unticked third invoice is not counted.
    EXPECT_EQ(pages_[0], "gxbc1|2|1200.50|156.07|0|0.00|0.00");
    auto sent = LastCall("Quarntj");
    // The lists run in parallel, joined by '=', so the same position in each of them describes one
    // invoice. In zt, 2 selects and 0 cancels.
    EXPECT_EQ(sent.texts["fpdm"], "1100224130=1100224130");
    EXPECT_EQ(sent.texts["fphm"], "00000001=00000002");
    EXPECT_EQ(sent.texts["kprq"], "2024-02-01=2024-02-02");
    EXPECT_EQ(sent.texts["zt"], "2=2");
    EXPECT_EQ(Column("1100224130", "00000001", "SCBZ"), "1");
    EXPECT_EQ(Column("1100224130", "00000001", "PTGXSJ"), "2024-03-20 10:00:00");
    EXPECT_FALSE(HasPendingChanges(*Db()));
    EXPECT_EQ(Notices().back(), "保存成功|勾选保存成功！|确认");

    pages_.clear();
    pageAnswers_ = {true};
    EXPECT_EQ(GXQR(), 1);
    ASSERT_EQ(pages_.size(), 1u);
    // Local totals come first and the service's second, both as count, amount and tax and without
    // trailing zeros, unlike the save page.
    EXPECT_EQ(pages_[0], "qryz|2|1200.5|156.07|2|1200.5|156.07");
    for (const char* fphm : {"00000001", "00000002"}) {
        EXPECT_EQ(Column("1100224130", fphm, "RZZT"), "01");
        EXPECT_EQ(Column("1100224130", fphm, "SKSSQ"), "202403");
        EXPECT_EQ(Column("1100224130", fphm, "QRSJ"), "2024-03-20 10:00:00");
    }
    EXPECT_EQ(Column("1100224130", "00000003", "RZZT"), "00");
    EXPECT_EQ(Notices().back(), "提交成功|退税确认完成！|确认");
    EXPECT_TRUE(peer_.Invoices()[0].confirmed);
}

TEST_F(SelectionTest, ASingleRowAndOnlyCancellations) {
    AddInvoice("00000001", "100.00", "13.00");
    AddInvoice("00000002", "50.00", "6.50");
    Tick("00000001", -1);
    pageAnswers_ = {true};
    ASSERT_EQ(gxbc(), 1);
    auto sent = LastCall("Quarntj");
    EXPECT_EQ(sent.texts["fpdm"], "1100224130");
    EXPECT_EQ(sent.texts["zt"], "2");

    // Cancel it again, and cancel one that was never selected.
    Tick("00000001", 0);
    // This row already has QuarnBZ 0, yet setting it again makes it pending, so both rows are
    // sent.
    Tick("00000002", 0);
    pageAnswers_ = {true};
    ASSERT_EQ(gxbc(), 1);
    // In the cancelled half the tax comes before the amount: 13.00 + 6.50 = 19.50, then 100.00 +
    // 50.00 = 150.00.
    EXPECT_EQ(pages_.back(), "gxbc1|0|0.00|0.00|2|19.50|150.00");
    EXPECT_EQ(LastCall("Quarntj").texts["zt"], "0=0");
    for (const char* fphm : {"00000001", "00000002"}) {
        EXPECT_EQ(Column("1100224130", fphm, "PTGXSJ"), "<null>");
        EXPECT_EQ(Column("1100224130", fphm, "SCBZ"), "1");
    }
}

TEST_F(SelectionTest, NothingToSaveACancelledSummaryAndARefusedBatch) {
    AddInvoice("00000001", "100.00", "13.00");
    // The invoice exists but is unchanged since it was saved, with SCBZ '1', so it does not enter
    // the batch.
    EXPECT_EQ(gxbc(), 0);
    EXPECT_EQ(Notices(), std::vector<std::string>{"保存错误|不存在可勾选保存的数据！|确认"});

    // Rows that are deducted, abnormal or confirmed are never sent.
    Tick("00000001", -1);
    Db()->Execute("UPDATE dzdz_fpxxb SET DKGXBZ = -1");
    shown_.clear();
    EXPECT_EQ(gxbc(), 0);
    EXPECT_EQ(Notices(), std::vector<std::string>{"保存错误|不存在可勾选保存的数据！|确认"});
    Db()->Execute("UPDATE dzdz_fpxxb SET DKGXBZ = 0");

    // The summary closed without OK: nothing sent, nothing changed.
    pageAnswers_ = {false};
    EXPECT_EQ(gxbc(), 0);
    EXPECT_EQ(Calls("Quarntj"), 0);
    EXPECT_EQ(Column("1100224130", "00000001", "SCBZ"), "0");
    EXPECT_TRUE(HasPendingChanges(*Db()));

    // Refused: the notice, the row keeps SCBZ '0' and the change stays pending; saving again sends it.
    shown_.clear();
    peer_.InjectReply("Quarntj", 1, "不可勾选");
    // Two answers are queued because the refused save and the repeated one each show the summary.
    // The injected refusal serves the first call; the second gets the peer's normal answer.
    pageAnswers_ = {true, true};
    EXPECT_EQ(gxbc(), 0);
    EXPECT_EQ(Notices(), std::vector<std::string>{"保存失败|返回代码：1；描述：不可勾选。|确定"});
    EXPECT_EQ(Column("1100224130", "00000001", "SCBZ"), "0");
    EXPECT_TRUE(HasPendingChanges(*Db()));
    EXPECT_EQ(gxbc(), 1);
    EXPECT_EQ(LastCall("Quarntj").texts["fphm"], "00000001");
}

TEST_F(SelectionTest, TotalsAreComparedInCents) {
    AddInvoice("00000001", "100.00", "13.00");
    Tick("00000001", -1);
    pageAnswers_ = {true};
    ASSERT_EQ(gxbc(), 1);
    // The local side is 1 invoice, 10000 and 1300 cents. 100.004 and 13.004 round to those same
    // cents and agree, while 99.99 is 9999 and does not. The part before '*' decides: in the last
    // case the cumulative part still matches, but the current count of 2 does not.
    const struct {
        const char* summary;
        bool agree;
    } cases[] = {
        {"a~b~c~1~100.00~13.00*a~b~c~1~100~13", true},
        {"a~b~c~1~100.004~ 13.004 *a~b~c~1~100~13", true},    // less than a cent apart
        {"a~b~c~1~100.01~13.00*a~b~c~1~100~13", false},       // a cent more at the service
        {"a~b~c~1~99.99~13.00*a~b~c~1~100~13", false},        // a cent less
        {"a~b~c~1~100.00~12.99*a~b~c~1~100~13", false},
        {"a~b~c~2~100.00~13.00*a~b~c~1~100~13", false},
    };
    for (const auto& c : cases) {
        pages_.clear();
        peer_.InjectReply("TsQrhz", 1, c.summary);
        // Closing the page keeps even the agreeing cases from sending a confirmation, so the local
        // rows are the same for the next case.
        pageAnswers_ = {false};
        EXPECT_EQ(GXQR(), 0) << c.summary;
        ASSERT_EQ(pages_.size(), 1u) << c.summary;
        EXPECT_EQ(pages_[0].substr(0, pages_[0].find('|')), c.agree ? "qryz" : "qrbyz") << c.summary;
    }
    EXPECT_EQ(pages_.back(), "qrbyz|1|100|13|2|100|13");
    EXPECT_EQ(Calls("TsQrgx"), 0);
    // Selected but unsaved invoices count on neither side; an empty selection is told so.
    Db()->Execute("UPDATE dzdz_fpxxb SET SCBZ = '0'");
    peer_.InjectReply("TsQrhz", 1, "a~b~c~0~0~0*a~b~c~0~0~0");
    EXPECT_EQ(GXQR(), 0);
    EXPECT_EQ(Notices().back(), "无可确认数据|当前无勾选发票，无需提交确认！|确认");
}

TEST_F(SelectionTest, RefusedConfirmations) {
    AddInvoice("00000001", "100.00", "13.00");
    Tick("00000001", -1);
    pageAnswers_ = {true};
    ASSERT_EQ(gxbc(), 1);
    // The message N gives the network notice with code 0 as well as 1, since the real outcome is
    // then unknown; another message with code 0 asks for a later retry.
    const struct {
        int code;
        const char* message;
        const char* notice;
    } cases[] = {
        {0, "N", "提交失败|因网络不稳定可能导致确认失败，\n可重新下载发票查询实际确认结果。|确认"},
        {1, "N", "提交失败|因网络不稳定可能导致确认失败，\n可重新下载发票查询实际确认结果。|确认"},
        {0, "系统繁忙", "提交失败|退税确认失败，请稍后重试！|确认"},
    };
    for (const auto& c : cases) {
        peer_.InjectReply("TsQrgx", c.code, c.message);
        pageAnswers_ = {true};
        EXPECT_EQ(GXQR(), 0);
        EXPECT_EQ(Notices().back(), c.notice);
        EXPECT_EQ(Column("1100224130", "00000001", "RZZT"), "00");
    }
    peer_.InjectReply("TsQrhz", 1, "a~b~c~1~100~13");
    // Without '*' the summary cannot be split. The problem text from ParseSummaryReply becomes the
    // notice, and the run ends before a page needs an answer.
    EXPECT_EQ(GXQR(), 0);
    EXPECT_EQ(Notices().back(), "获取本次汇总信息有误||");
}

}  // namespace
}  // namespace quarntest
