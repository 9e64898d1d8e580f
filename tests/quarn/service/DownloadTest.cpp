// The download run against the loopback service: the two queries, the markings with their reference
// dates, and the runs that must not mark anything (capped, failed, incomplete, empty).
#include <gtest/gtest.h>

#include "tests/quarn/service/ServiceFixture.h"

namespace quarntest {
namespace {

using namespace quarn;

// An invoice as the service lists it. All share the code 1100224130, which keeps them apart from
// the local rows that tests insert under 1100 or 9900.
testpeers::DeductionInvoice Invoice(const std::string& fphm, const std::string& kprq, const std::string& status = "0") {
    testpeers::DeductionInvoice invoice;
    invoice.fpdm = "1100224130";
    invoice.fphm = fphm;
    invoice.kprq = kprq;
    invoice.xfmc = "销方";
    invoice.je = "100.00";
    invoice.se = "13.00";
    invoice.status = status;
    return invoice;
}

// Each test starts logged in, with its periods already stored.
class DownloadTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        // The stored periods of an earlier session start.
        ASSERT_TRUE(UpdateNsrSsq("202403", "2024-04-15", "2017-01-01", "2024-03-20", "202403", kTaxpayer));
        // Loads the stored periods, so that a download need not ask the service for them first.
        ASSERT_TRUE(GetNsrxxInfo(kTaxpayer));
        F_Skssq = "202403";
        ASSERT_EQ(LoginWithProxy(), 1);
        // The calls made by the login are dropped, so the call lists in the tests begin with the
        // download itself.
        peer_.ClearCalls();
    }
};

TEST_F(DownloadTest, StoredPeriodsNeedOnlyTheTwoQueries) {
    peer_.AddInvoice(Invoice("00000001", "2024-01-10", "4"));
    testpeers::DeductionInvoice confirmed = Invoice("00000002", "2024-01-11");
    confirmed.confirmed = true;
    // The confirmation time is kept as QRSJ, and the invoice is stored with RZZT 01, unlike the
    // plain one.
    confirmed.qrsj = "2024-03-05 09:00:00";
    peer_.AddInvoice(confirmed);
    EXPECT_EQ(downLoadData(1), 1);
    // One query for the unconfirmed invoices and one for the confirmed ones; a period query here
    // would mean that the stored values were not used.
    EXPECT_EQ(peer_.CallNames(), (std::vector<std::string>{"Quarncx", "Quarncx"}));
    EXPECT_EQ(peer_.Calls()[0].texts["kprq_q"], "2017-01-01");
    EXPECT_EQ(peer_.Calls()[0].texts["kprq_z"], "2024-03-20");
    // The service's status 4 is stored as 03, and the default 0 as 00, so the codes are translated
    // and not copied.
    EXPECT_EQ(Column("1100224130", "00000001", "FPZT"), "03");
    EXPECT_EQ(Column("1100224130", "00000002", "RZZT"), "01");
    EXPECT_EQ(Column("1100224130", "00000002", "SKSSQ"), "202403");
    EXPECT_EQ(Column("1100224130", "00000002", "QRSJ"), "2024-03-05 09:00:00");
    EXPECT_EQ(Column("1100224130", "00000002", "GXSJ"), "2024-03-20 10:00:00");
    // The progress window spans both queries: it is shown once and closed once.
    EXPECT_EQ(progress_, (std::vector<std::string>{"show", "close"}));
    EXPECT_EQ(pendingKept_, 1);
}

TEST_F(DownloadTest, InvoicesTheServiceNoLongerListsAreMarkedAndOverdueOnesOffered) {
    // The deadlines are measured against this date, not against the clock of the machine.
    F_Fwqsj = "2018-03-01";
    // The service must list at least one invoice, since an empty reply marks nothing.
    peer_.AddInvoice(Invoice("00000001", "2017-03-02"));
    // Local invoices of an earlier download that the service does not list now: normal, not
    // deducted, no month.
    const std::string earlier = "2024-03-01 08:00:00";
    InsertLocal("1100", "0001", "2017-03-01", "00", "00", "", 0, earlier);        // +180 days before 2018-03-01
    InsertLocal("1100", "0002", "2017-07-01", "00", "00", "", 0, earlier);        // +360 days after it
    InsertLocal("1100", "0003", "2017-03-01", "00", "00", "202402", 0, earlier);  // has a month: untouched
    InsertLocal("1100", "0004", "2017-03-01", "02", "00", "", 0, earlier);        // not normal: untouched
    InsertLocal("1100", "0005", "2016-03-01", "06", "01", "", 0, earlier);        // confirmed: never overdue
    // The answer yes to the question about overdue invoices, which opens the window counted at the
    // end.
    answers_ = {true};
    EXPECT_EQ(downLoadData(1), 1);
    // 2017-03-01 plus 180 days is 2017-08-28, before the reference date, so the row becomes 09.
    // The next one lasts until 2018-06-26 and gets 06, the mark for no longer listed.
    EXPECT_EQ(Column("1100", "0001", "FPZT"), "09");
    EXPECT_EQ(Column("1100", "0002", "FPZT"), "06");
    EXPECT_EQ(Column("1100", "0003", "FPZT"), "00");
    EXPECT_EQ(Column("1100", "0004", "FPZT"), "02");
    EXPECT_EQ(Column("1100", "0005", "FPZT"), "06");
    // The invoice the service listed keeps the status it reports.
    EXPECT_EQ(Column("1100224130", "00000001", "FPZT"), "00");
    ASSERT_EQ(Questions().size(), 1u);
    EXPECT_EQ(Questions()[0],
              "逾期发票|存在逾期发票 1张，是否处理，【是】可自动弹出\n \"发票预警查询\" 界面查看，【否】稍后自行查看。");
    EXPECT_EQ(overdueWindows_, 1);
}

TEST_F(DownloadTest, DeadlineRuleAroundTheFirstOfJuly2017) {
    // Reference date, invoice date, whether it becomes overdue (checked against date arithmetic by hand:
    // before 2017-07-01 the invoice has 180 days, from then on 360).
    const struct {
        const char* reference;
        const char* kprq;
        bool overdue;
    } cases[] = {
        {"2018-03-01", "2017-03-01", true},    // 2017-08-28 < 2018-03-01
        {"2018-03-01", "2017-07-01", false},   // 2018-06-26
        {"2017-12-28", "2017-06-30", true},    // 2017-12-27 < 2017-12-28
        {"2017-12-27", "2017-06-30", false},   // equal day: not before
        {"2018-06-27", "2017-07-01", true},    // 2018-06-26 < 2018-06-27
        {"2018-06-26", "2017-07-01", false},
    };
    // Keeps the reply from being empty, without which no row would be marked and every case would
    // stay at 06.
    peer_.AddInvoice(Invoice("00000001", "2018-01-01"));
    int n = 0;
    for (const auto& c : cases) {
        // Each case has its own number and its row is deleted at the end of the pass, so earlier
        // cases cannot affect later ones.
        std::string fphm = std::to_string(++n);
        InsertLocal("9900", fphm, c.kprq, "06", "00", "", 0, "2024-03-01 08:00:00");
        F_Fwqsj = c.reference;
        answers_ = {false};
        ASSERT_EQ(downLoadData(1), 1);
        EXPECT_EQ(Column("9900", fphm, "FPZT"), c.overdue ? "09" : "06") << c.reference << " " << c.kprq;
        Db()->Execute("DELETE FROM dzdz_fpxxb WHERE FPDM = '9900'");
    }
}

TEST_F(DownloadTest, ACappedReplyMarksNothingAndReportsTheFailure) {
    // Fills the reply exactly to the cap. Such a reply may have been cut off, so an invoice
    // missing from it is no proof that the service dropped it.
    for (int i = 0; i < kDownloadCap; ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "%08d", i);
        peer_.AddInvoice(Invoice(number, "2024-01-10"));
    }
    InsertLocal("1100", "0001", "2024-01-01", "00", "00", "", 0, "2024-03-01 08:00:00");
    EXPECT_EQ(downLoadData(1), 0);
    // The capped reply is still stored: its rows plus the local one.
    EXPECT_EQ(Rows(), kDownloadCap + 1);
    EXPECT_EQ(Column("1100", "0001", "FPZT"), "00");  // not marked "06"
    EXPECT_EQ(Calls("Quarncx"), 2);                   // the confirmed download still ran
    EXPECT_EQ(Notices(), std::vector<std::string>{"下载数据失败，请稍后重试。||"});
    EXPECT_NE(LogText().find("未退税下载数据5000张"), std::string::npos);
}

TEST_F(DownloadTest, AWriteErrorMarksNothing) {
    testpeers::DeductionInvoice bad = Invoice("00000009", "2024-01-10");
    // The raw record replaces the one built from the fields. Its month 99 makes writing the row
    // fail.
    bad.record = "1100=0009=2024-99-10=s=1=1=0=0====0==-";
    peer_.AddInvoice(Invoice("00000001", "2024-01-10"));
    // Added after the good invoice, which is why the notice names row 2.
    peer_.AddInvoice(bad);
    InsertLocal("1100", "0001", "2024-01-01", "00", "00", "", 0, "2024-03-01 08:00:00");
    EXPECT_EQ(downLoadData(1), 0);
    EXPECT_EQ(Column("1100", "0001", "FPZT"), "00");
    // The row written before the error stays in the table; the error stops the marking, not what
    // is already stored.
    EXPECT_EQ(Column("1100224130", "00000001", "FPZT"), "00");
    ASSERT_EQ(Notices().size(), 1u);
    // A search limited to position 0 tests how the text begins; the database's own wording after
    // it is left open.
    EXPECT_EQ(Notices()[0].rfind("写入数据出错(第2行)", 0), 0u);
}

TEST_F(DownloadTest, FailuresAndEmptyReplies) {
    InsertLocal("1100", "0001", "2024-01-01", "00", "00", "", 0, "2024-03-01 08:00:00");
    // Nothing at all: notice, no marking.
    EXPECT_EQ(downLoadData(1), 0);
    EXPECT_EQ(Notices(), std::vector<std::string>{"没有要下载的发票数据||"});
    EXPECT_EQ(Column("1100", "0001", "FPZT"), "00");

    // A failed query.
    shown_.clear();
    // Emptied together with the notices, so the checks below see the second run alone.
    progress_.clear();
    peer_.InjectReply("Quarncx", 0, "查询失败");
    EXPECT_EQ(downLoadData(1), 0);
    // The user gets the general notice, not the service's own text.
    EXPECT_EQ(Notices(), std::vector<std::string>{"下载数据失败，请稍后重试。||"});
    // The progress window is closed after a failure too.
    EXPECT_EQ(progress_, (std::vector<std::string>{"show", "close"}));
}

TEST_F(DownloadTest, MissingPeriodsAreRefreshedFirst) {
    // An empty start date is enough to make the run fetch the periods again, although the others
    // are still set.
    DbKprqq.clear();
    peer_.SetPeriod("202402;20240315;202402");
    peer_.SetDateRange("20230201-20240229");
    peer_.AddInvoice(Invoice("00000001", "2024-01-10"));
    EXPECT_EQ(downLoadData(1), 1);
    // The period calls must come first because both queries take their dates from the replies.
    EXPECT_EQ(peer_.CallNames(), (std::vector<std::string>{"Hqssq", "Qrgycx", "Quarncx", "Quarncx"}));
    EXPECT_EQ(F_Skssq, "202402");
    // The end date stays 2024-03-20 although the range from the service ends on 2024-02-29.
    EXPECT_EQ(DbKprqz, "2024-03-20");
    EXPECT_EQ(peer_.Calls()[2].texts["kprq_q"], "2023-02-01");
    EXPECT_EQ(peer_.Calls()[2].texts["kprq_z"], "2024-03-20");
    // The confirmed query starts on the first day of month 202402, not at the start of the range.
    EXPECT_EQ(peer_.Calls()[3].texts["kprq_q"], "2024-02-01");

    // A refund month of five or seven characters: notice, nothing downloaded.
    for (const char* reply : {"202402;20240315;20242", "202402;20240315;2024021"}) {
        shown_.clear();
        peer_.ClearCalls();
        // Emptied in each pass so that the month is asked for again and the malformed reply is
        // really read.
        F_Skssq.clear();
        peer_.SetPeriod(reply);
        EXPECT_EQ(downLoadData(1), 0) << reply;
        EXPECT_EQ(Notices(), std::vector<std::string>{"获取退税月份有误||"});
        // The check comes before the queries, so a bad month costs no download.
        EXPECT_EQ(Calls("Quarncx"), 0);
    }
}

TEST_F(DownloadTest, RecordsWithoutAClosingSeparator) {
    peer_.SetClosingSeparator(false);
    peer_.AddInvoice(Invoice("00000001", "2024-01-10"));
    peer_.AddInvoice(Invoice("00000002", "2024-01-11"));
    EXPECT_EQ(downLoadData(1), 1);
    // Without a separator at the end the last record must still be recognised; a parser that
    // relies on it would store one row.
    EXPECT_EQ(Rows(), 2);
}

}  // namespace
}  // namespace quarntest
