// The warning window offscreen (ticks, "不再监控", closing) and the import command from its file choice
// to its summary.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <filesystem>
#include <fstream>

#include "platform/ui/MessageBox.h"
#include "quarn/stats/StatisticsRules.h"
#include "quarn/stats/window/SheetCommands.h"
#include "quarn/stats/window/TfrmYjcx.h"
#include "tests/platform/ui/QtTestApp.h"
#include "tests/quarn/TaxpayerFixture.h"
#include "tests/support/Oracle.h"

namespace {

// Drives the warning window and the spreadsheet import through their widgets and hooks, without an
// operator. SetUp adds three invoices that the default warning boxes accept, and the tests click
// cells, header and buttons of the window built on that query. Message boxes are collected in
// boxes_ and read back afterwards. What was stored is checked by reading TPBZ from the database or
// by opening a second window.
class WarningWindow : public quarntest::TaxpayerDb {
protected:
    void SetUp() override {
        TaxpayerDb::SetUp();
        Add({.fpdm = "1", .fphm = "1", .je = 1234.5, .fpzt = "04"});
        Add({.fpdm = "1", .fphm = "2", .fpzt = "01"});
        Add({.fpdm = "1", .fphm = "3", .fpzt = "09"});
    }
    platform::ui::MessageBoxScript boxes_;
};

TEST_F(WarningWindow, TickedRowsLeaveTheListAndStayOut) {
    quarn::TfrmYjcx window(quarn::BuildWarningSql(0, {}));
    window.show();
    QTableWidget* grid = window.Grid();
    ASSERT_EQ(grid->rowCount(), 3);
    // Column 8 shows the status as text, here 04, and column 6 the amount with a thousands
    // separator: 1234.5 becomes "1,234.50".
    EXPECT_EQ(grid->item(0, 8)->text(), QStringLiteral("红冲"));
    EXPECT_EQ(grid->item(0, 6)->text(), QStringLiteral("1,234.50"));
    EXPECT_TRUE(window.Footer().contains(QStringLiteral("3 张")));
    // The signal is emitted directly, so no mouse position matters. The click lands in column 3,
    // yet the tick appears in column 0.
    emit grid->cellClicked(1, 3);
    EXPECT_EQ(grid->item(1, 0)->checkState(), Qt::Checked);
    window.StopButton()->click();
    EXPECT_EQ(grid->rowCount(), 2);
    // Removing ticked rows is silent; a box appears only when there was nothing to remove.
    EXPECT_TRUE(boxes_.Boxes().empty());
    EXPECT_EQ(Column("TPBZ", "2"), "-1");
    window.close();

    // The second window runs the query afresh, so two rows here mean that the removal came from
    // the stored TPBZ.
    quarn::TfrmYjcx again(quarn::BuildWarningSql(0, {}));
    again.show();
    EXPECT_EQ(again.Grid()->rowCount(), 2);
}

TEST_F(WarningWindow, SelectAllClearAllAndCloseWriteNothing) {
    {
        quarn::TfrmYjcx window(quarn::BuildWarningSql(0, {}));
        window.show();
        // Section 0 is the tick column, whose header works as a switch for all rows.
        emit window.Grid()->horizontalHeader()->sectionClicked(0);
        EXPECT_EQ(window.Grid()->horizontalHeaderItem(0)->text(), QStringLiteral("全清"));
        emit window.Grid()->horizontalHeader()->sectionClicked(0);
        EXPECT_EQ(window.Grid()->horizontalHeaderItem(0)->text(), QStringLiteral("全选"));
        window.StopButton()->click();
        ASSERT_EQ(boxes_.Boxes().size(), 1u);
        EXPECT_EQ(boxes_.Boxes()[0].text, QStringLiteral("您未勾选数据，请先勾选"));
        emit window.Grid()->horizontalHeader()->sectionClicked(0);  // all ticked, then closed
        window.CloseButton()->click();
    }
    EXPECT_EQ(db_->QueryValue("SELECT COUNT(*) FROM dzdz_fpxxb WHERE TPBZ <> 0"), platform::db::DbValue{std::int64_t{0}});
}

TEST_F(WarningWindow, ImportCommandFromFileToSummary) {
    std::filesystem::copy_file(EXCEL_LIBRARY_PATH, quarn::appPath + "libExcelInterface_Quarn.so");
    // Only 11/01 exists in the database. The sheet also names 11/99, which finds no invoice and
    // must be counted as a failure.
    Add({.fpdm = "11", .fphm = "01"});
    const std::string path = quarn::appPath + "list.xlsx";
    // The path is quoted once to serve as a string literal inside the Python script; the whole
    // script is then quoted again for the shell.
    const std::string script = "import openpyxl\nwb = openpyxl.Workbook()\nws = wb.active\n"
                               "ws.append(['是否勾选', '发票代码', '发票号码'])\nws.append(['是', '11', '01'])\n"
                               "ws.append(['是', '11', '99'])\nwb.save(" + testsupport::ShellQuote(path) + ")\n";
    // Without the workbook the checks below would mean nothing, so a failed script ends the test
    // here.
    ASSERT_EQ(testsupport::RunCommand("/usr/bin/python3 -c " + testsupport::ShellQuote(script)).exitCode, 0);
    std::string listed;
    quarn::ImportHooks hooks;
    // The hooks stand in for the file dialog and for the list of changed invoices, so the command
    // runs with no window at all.
    hooks.chooseFile = [&](QWidget*) { return path; };
    hooks.showChanged = [&](const std::string& sql) { listed = sql; };
    quarn::ImportCounters counters = quarn::RunSpreadsheetImport(nullptr, hooks);
    EXPECT_EQ(counters.ygx, 1);
    // Two data rows, one of them imported, leave a remainder of 1.
    EXPECT_EQ(counters.Remainder(), 1);
    EXPECT_EQ(listed, quarn::ChangedInvoicesSql());
    ASSERT_EQ(boxes_.Boxes().size(), 1u);
    EXPECT_TRUE(boxes_.Boxes()[0].text.contains(QStringLiteral("已成功导入发票：1张，并设置为退税勾选状态")));
    EXPECT_TRUE(boxes_.Boxes()[0].text.contains(QStringLiteral("导入失败发票：1张，是导入异常发票")));

    // A file of the wrong kind: "导入失败" with its line; nothing changes.
    boxes_.Clear();
    hooks.chooseFile = [&](QWidget*) { return quarn::appPath + "list.csv"; };
    std::ofstream(quarn::appPath + "list.csv") << "x";
    counters = quarn::RunSpreadsheetImport(nullptr, hooks);
    // The file is refused before any row is counted, so total stays 0 and the only box is the
    // failure notice.
    EXPECT_EQ(counters.total, 0);
    ASSERT_EQ(boxes_.Boxes().size(), 1u);
    EXPECT_EQ(boxes_.Boxes()[0].text, QStringLiteral("导入失败\n导入文件数据非法"));
}

}  // namespace
