// The result printing window offscreen: the month's totals and list, the page texts of a printed
// PDF (read back with pdftotext and pdfinfo), the export question and the remote-query refusal.
#include <gtest/gtest.h>

#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <filesystem>

#include "quarn/print/ResultPrintRules.h"
#include "quarn/print/TfrmJgdy.h"
#include "tests/platform/ui/QtTestApp.h"
#include "tests/quarn/service/ServiceFixture.h"
#include "tests/support/Oracle.h"

namespace quarntest {
namespace {

using namespace quarn;

// Covers the month, name, amount and footer helpers on plain values. A stored month that cannot
// exist falls back to the month of the date: "201913" with "2024-03-20" opens 202403. An empty
// refusal text means the query may go ahead.
TEST(ResultPrintRulesTest, MonthsNamesAndRefusals) {
    EXPECT_EQ(OpeningMonth("201906", "2024-03-20"), "201906");
    EXPECT_EQ(OpeningMonth("", "2024-03-20"), "202403");
    EXPECT_EQ(OpeningMonth("201913", "2024-03-20"), "202403");
    EXPECT_EQ(MonthLabel("201906"), "所属月份：2019年06月");
    EXPECT_EQ(DefaultExportName("201906"), "2019年06月的已确认退税发票明细表");
    EXPECT_EQ(RemoteQueryRefusal("202404", "202403"), "选择的退税月份大于当前月份！");
    // The current month itself is allowed. The refusal starts with the month after it.
    EXPECT_EQ(RemoteQueryRefusal("202403", "202403"), "");
    EXPECT_EQ(RemoteQueryRefusal("", "202403"), "请先选择要查询的退税月份！");
    EXPECT_TRUE(ExportsAsXml("a.xml"));
    EXPECT_FALSE(ExportsAsXml("a.XML"));
    EXPECT_FALSE(ExportsAsXml("a.xls"));
    // The amount is a whole number of cents, so 123456789 reads as 1,234,567.89.
    EXPECT_EQ(GroupedCents(123456789), "1,234,567.89");
    EXPECT_EQ(GroupedCents(0), "0.00");
    EXPECT_EQ(PageFooter(2, 3), "第2页/共3页");
    EXPECT_EQ(StatusText("09"), "逾期发票");
}

class ResultPrintTest : public ServiceTest {
protected:
    // Adds n invoices with RZZT '01' to the given month. They share one code, amount and tax, so
    // expected totals are n times 1000.50 and n times 130.07. The default quarnbz of -1 makes them
    // selected; 0 leaves them out of the detail list.
    void AddConfirmed(int n, const std::string& month, int quarnbz = -1) {
        for (int i = 0; i < n; ++i) {
            // The number is built from Rows() in each pass because the invoice code is the same
            // for the whole batch.
            std::string fphm = std::to_string(10000000 + static_cast<int>(Rows()));
            Db()->Execute("INSERT INTO dzdz_fpxxb (FPDM, FPHM, KPRQ, XF_MC, JE, SE, FPZT, DKGXBZ, QuarnBZ, RZZT, SKSSQ,"
                          " QRSJ, SCBZ) VALUES ('1100224130', ?, '2024-02-01', '销方', 1000.5, 130.07, '00', 0, ?, '01',"
                          " ?, '2024-03-05 09:00:00', '1')",
                          {fphm, std::int64_t{quarnbz}, month});
        }
    }
};

TEST_F(ResultPrintTest, AMonthWithoutInvoicesHasZeroTotalsAndNoPrinting) {
    // The month is set before the form is built, because the form takes its opening month from it.
    // Later changes go through SetMonth.
    F_Skssq = "201906";
    TfrmJgdy form;
    EXPECT_EQ(form.Month(), "201906");
    EXPECT_FALSE(form.HasData());
    EXPECT_EQ(form.SummaryGrid()->item(0, 1)->text(), "0");
    EXPECT_EQ(form.SummaryGrid()->item(0, 2)->text(), "0.00");
    EXPECT_FALSE(form.PrintSummaryButton()->isEnabled());
    EXPECT_FALSE(form.PrintDetailButton()->isEnabled());
    EXPECT_FALSE(form.ExportButton()->isEnabled());
}

TEST_F(ResultPrintTest, TotalsCountEveryConfirmedInvoiceTheListOnlySelectedOnes) {
    F_Skssq = "202403";
    AddConfirmed(3, "202403");
    AddConfirmed(1, "202403", 0);  // confirmed but not selected: in the totals only
    AddConfirmed(2, "202402");
    TfrmJgdy form;
    EXPECT_TRUE(form.HasData());
    EXPECT_EQ(form.SummaryGrid()->item(0, 1)->text(), "4");
    // Four March invoices count here: 4 x 1000.50 = 4,002.00 and, in the next column, 4 x 130.07 =
    // 520.28. The two February rows stay out.
    EXPECT_EQ(form.SummaryGrid()->item(0, 2)->text(), "4,002.00");
    EXPECT_EQ(form.SummaryGrid()->item(0, 3)->text(), "520.28");
    EXPECT_EQ(form.DetailGrid()->rowCount(), 3);
    EXPECT_EQ(form.DetailGrid()->item(0, 4)->text(), "1,000.50");
    EXPECT_EQ(form.DetailGrid()->item(0, 6)->text(), "正常");
    // Changing the month reloads the list by itself; no separate refresh is called.
    form.SetMonth("202402");
    EXPECT_EQ(form.DetailGrid()->rowCount(), 2);
}

TEST_F(ResultPrintTest, TheDetailPrintsToPdfWithPageNumbers) {
    F_Skssq = "202403";
    // Enough rows to run past one page, which the page number checks below depend on.
    AddConfirmed(120, "202403");
    TfrmJgdy form;
    const std::string pdf = dir_.Path() + "/detail.pdf";
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    form.PrintDetail(printer);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    auto info = testsupport::RunCommand("pdfinfo " + pdf + " | sed -n 's/^Pages: *//p'");
    // atoi gives 0 when pdfinfo prints nothing, so the check that follows also stops the test if
    // the page count could not be read.
    int pages = std::atoi(info.out.c_str());
    ASSERT_GT(pages, 1);
    auto text = testsupport::RunCommand("pdftotext -layout " + pdf + " -");
    EXPECT_NE(text.out.find("发票明细"), std::string::npos);
    // The expected footer uses the count that pdfinfo read, so the test does not depend on how
    // many rows fit on a page.
    EXPECT_NE(text.out.find("第1页/共" + std::to_string(pages) + "页"), std::string::npos) << text.out.substr(0, 400);
    EXPECT_NE(text.out.find("第" + std::to_string(pages) + "页/共" + std::to_string(pages) + "页"), std::string::npos);
    EXPECT_NE(text.out.find("1,000.50"), std::string::npos);

    const std::string summary = dir_.Path() + "/summary.pdf";
    QPrinter second(QPrinter::HighResolution);
    second.setOutputFormat(QPrinter::PdfFormat);
    second.setOutputFileName(QString::fromStdString(summary));
    form.PrintSummary(second);
    auto summaryText = testsupport::RunCommand("pdftotext -layout " + summary + " -");
    EXPECT_NE(summaryText.out.find("退税发票统计表"), std::string::npos);
    // 120 x 1000.50 = 120,060.00.
    EXPECT_NE(summaryText.out.find("120,060.00"), std::string::npos) << summaryText.out;
}

TEST_F(ResultPrintTest, ExportAsksBeforeReplacingAFile) {
    F_Skssq = "202403";
    AddConfirmed(2, "202403");
    TfrmJgdy form;
    const std::string file = dir_.Path() + "/list.xml";
    // The target exists beforehand, so its content shows whether the export wrote to it.
    dir_.Write("list.xml", "old");
    std::string suggested;
    // Stands in for the file dialog: it keeps the proposed name and returns the path of the
    // existing file.
    form.saveDialog = [&](const std::string& name) {
        suggested = name;
        return file;
    };
    // Answering no must leave the old bytes in place; the second run answers yes and replaces
    // them.
    answers_ = {false};
    form.OnExport();
    EXPECT_EQ(suggested, "2024年03月的已确认退税发票明细表");
    EXPECT_EQ(testsupport::ReadFileBytes(file), "old");
    answers_ = {true};
    form.OnExport();
    EXPECT_NE(testsupport::ReadFileBytes(file).find("1100224130"), std::string::npos);
    EXPECT_EQ(Notices().back(), "导出成功||");
}

TEST_F(ResultPrintTest, RemoteQueryOfALaterMonthIsRefusedWithoutALogin) {
    F_Skssq = "202403";
    TfrmJgdy form;
    // Fixes the current month, so that the outcome does not depend on the day the test runs.
    form.currentMonth = [] { return std::string("202403"); };
    form.SetMonth("202404");
    form.OnRemoteQuery();
    EXPECT_EQ(Notices(), std::vector<std::string>{"选择的退税月份大于当前月份！||"});
    // The month is checked before the service is contacted, so not even a login is recorded.
    EXPECT_TRUE(peer_.Calls().empty());

    // The current month with no data at the service: the service's words, not headed as a failure.
    shown_.clear();
    form.remoteQueryWaitMs = 0;
    form.SetMonth("202403");
    peer_.InjectReply("DownloadTs", 1, "无数据");
    form.OnRemoteQuery();
    EXPECT_EQ(Notices(), std::vector<std::string>{"远程查询：无数据||"});
    EXPECT_EQ(peer_.CallNames(), (std::vector<std::string>{"login", "DownloadTs"}));

    // A service that fails otherwise: the failure notice, its words on the second line.
    shown_.clear();
    peer_.InjectReply("DownloadTs", 5, "系统繁忙");
    form.OnRemoteQuery();
    EXPECT_EQ(Notices(), std::vector<std::string>{"远程查询失败，请稍后再试！|系统繁忙|"});
}

}  // namespace
}  // namespace quarntest
