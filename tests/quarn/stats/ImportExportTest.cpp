// The spreadsheet import (a workbook made by Python, read through the spreadsheet library) and the
// batch export's names and files.
#include <gtest/gtest.h>

#include <filesystem>
#include <ctime>
#include <fstream>

#include "platform/db/DataSet.h"
#include "quarn/app/PendingSelection.h"
#include "quarn/app/SheetWrappers.h"
#include "quarn/stats/BatchExport.h"
#include "quarn/stats/SpreadsheetImport.h"
#include "tests/quarn/TaxpayerFixture.h"
#include "tests/support/Oracle.h"

namespace {

using testsupport::RunCommand;
using testsupport::ShellQuote;

// Runs the import as the program does: a workbook is read through the library into staging lines,
// these are staged and counted, and the counters decide whether anything is applied.
class Import : public quarntest::TaxpayerDb {
protected:
    void SetUp() override {
        TaxpayerDb::SetUp();
        // The library is looked for in the program folder first, and this folder is new for each
        // test, so a copy is placed there once the base class has prepared it.
        std::filesystem::copy_file(EXCEL_LIBRARY_PATH, quarn::appPath + "libExcelInterface_Quarn.so");
    }
    // Writes a workbook with the heading row and the given rows, and returns its path. rowsPython
    // is pasted in as a Python list of lists; cells stay text when quoted, so "01" keeps its zero.
    std::string Workbook(const std::string& name, const std::string& rowsPython) {
        std::string path = quarn::appPath + name;
        // The path is quoted once as a string inside the script, and the finished script is quoted
        // again for the shell.
        std::string script = "import openpyxl\nwb = openpyxl.Workbook()\nws = wb.active\n"
                             "ws.append(['是否勾选', '发票代码', '发票号码'])\n"
                             "for row in " + rowsPython + ": ws.append(row)\n"
                             "wb.save(" + ShellQuote(path) + ")\n";
        // Python's error output is joined to the normal output so that a failed check can print
        // it. EXPECT is used because ASSERT cannot stand in a function that returns a value.
        auto r = RunCommand("/usr/bin/python3 -c " + ShellQuote(script) + " 2>&1");
        EXPECT_EQ(r.exitCode, 0) << r.out;
        return path;
    }
    // Lists the invoice numbers the program itself regards as changed. The added ordering makes
    // the result comparable with a fixed list.
    std::vector<std::string> Changed() {
        std::vector<std::string> numbers;
        platform::db::Statement q = db_->Prepare(quarn::ChangedInvoicesSql() + " ORDER BY a.FPHM");
        while (q.Step()) numbers.push_back(platform::db::DbValueText(q.Column(2)));
        return numbers;
    }
};

// Each row is built to land in one counter. Ten rows divide into 2 selected, 1 deselected, 1
// confirmed, 1 selected for deduction, 1 repeated and 4 left over.
TEST_F(Import, CountersAndPendingChangesOfAMixedSheet) {
    Add({.fpdm = "11", .fphm = "01"});                                  // select
    Add({.fpdm = "11", .fphm = "02"});                                  // select
    Add({.fpdm = "11", .fphm = "03", .quarnbz = -1});                   // deselect
    Add({.fpdm = "11", .fphm = "04", .quarnbz = -1, .rzzt = "01"});     // confirmed
    Add({.fpdm = "11", .fphm = "05", .dkgxbz = -1});                    // selected for deduction
    Add({.fpdm = "11", .fphm = "06", .quarnbz = -1});                   // already selected
    Add({.fpdm = "11", .fphm = "07", .fpzt = "02"});                    // not normal
    std::string path = Workbook("list.xlsx",
                                "[['是','11','01'],['是','11','02'],['否','11','03'],['是','11','04'],"
                                "['是','11','05'],['是','11','06'],['是','11','07'],['是','11','99'],"
                                "['也许','11','01'],['是',\"1'1\",'08']]");
    quarn::ImportRead read = quarn::ReadImportFile(path);
    // A result of zero or more is the number of rows read; failures are negative.
    ASSERT_EQ(read.result, 10);
    quarn::ImportCounters c = quarn::StageAndCount(read.result, read.lines);
    EXPECT_EQ(c.ygx, 2);
    EXPECT_EQ(c.wgx, 1);
    EXPECT_EQ(c.yrz, 1);
    EXPECT_EQ(c.ydk, 1);
    EXPECT_EQ(c.cfdr, 1);
    // The remainder is what the other five counters leave: 10 - 2 - 1 - 1 - 1 - 1 = 4.
    EXPECT_EQ(c.Remainder(), 4);  // status 02, unknown invoice, "也许", the quoted code
    // The quoted code was staged as data, not as SQL.
    EXPECT_EQ(platform::db::DbValueText(db_->QueryValue("SELECT FPDM FROM drb WHERE FPHM = '08'")), "1'1");

    // Counting alone changes no invoice; this step does. A newly selected row gets QuarnBZ -1 and
    // SCBZ 0, which marks it as not yet saved.
    ASSERT_TRUE(quarn::ApplyImport(c));
    EXPECT_EQ(Column("QuarnBZ", "01"), "-1");
    EXPECT_EQ(Column("SCBZ", "01"), "0");
    EXPECT_EQ(Column("QuarnBZ", "03"), "0");
    // Invoice 05 was asked for but is selected for deduction, so it must stay as it was.
    EXPECT_EQ(Column("QuarnBZ", "05"), "0");
    EXPECT_EQ(Changed(), (std::vector<std::string>{"01", "02", "03"}));
    EXPECT_TRUE(quarn::HasPendingChanges(*db_));

    // Declining the save puts every imported change back.
    quarn::DiscardPendingChanges(*db_);
    EXPECT_EQ(Column("QuarnBZ", "01"), "0");
    EXPECT_EQ(Column("SCBZ", "01"), "1");
    EXPECT_EQ(Column("QuarnBZ", "03"), "-1");
    auto summary = quarn::ImportSummary(c);
    // The summary is read by position: entry 0 holds the newly selected, 2 the repeated and 5 the
    // remainder.
    EXPECT_EQ(summary[0].count, "2张");
    EXPECT_EQ(summary[2].caption, "导入重复发票：");
    EXPECT_EQ(summary[5].count, "4张");
    EXPECT_EQ(summary[5].closing, "，是导入异常发票");
}

// Both rows ask for the state the invoice already has, one selected and one not, so they count as
// repeated. ApplyImport then returns false and leaves nothing pending.
TEST_F(Import, SheetWithNothingToChangeChangesNothing) {
    Add({.fpdm = "11", .fphm = "01", .quarnbz = -1});
    Add({.fpdm = "11", .fphm = "02"});
    std::string path = Workbook("same.xls.xlsx", "[['是','11','01'],['否','11','02']]");
    quarn::ImportRead read = quarn::ReadImportFile(path);
    ASSERT_EQ(read.result, 2);
    quarn::ImportCounters c = quarn::StageAndCount(read.result, read.lines);
    EXPECT_EQ(c.cfdr, 2);
    EXPECT_EQ(c.Remainder(), 0);
    EXPECT_FALSE(quarn::ApplyImport(c));
    EXPECT_FALSE(quarn::HasPendingChanges(*db_));
    EXPECT_TRUE(Changed().empty());
}

TEST_F(Import, LibraryFailuresAndTheirNotices) {
    std::ofstream(quarn::appPath + "list.csv") << "是否勾选,发票代码,发票号码\n是,1,2\n";
    // The file exists and its content is readable text, but it is no workbook, so the result is a
    // failure code and not a row count.
    EXPECT_EQ(quarn::ReadImportFile(quarn::appPath + "list.csv").result, -3);
    struct Case {
        int result;
        // An empty line and no line are different results here: -2 gives empty text, while -5 has
        // no entry at all.
        std::optional<std::string> line;
    } cases[] = {{-1, "启动 Excel 出错, 可能是没有安装Excel"}, {-2, ""}, {-3, "导入文件数据非法"},
                 {-4, "导入文件中数据为空"}, {-5, std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(quarn::ImportFailureLine(c.result), c.line) << c.result;
}

// Staging lines arrive as SQL text but are taken apart and never run as they stand, so only one
// exact shape may pass. The first value must be -1 or 0, the code may not be empty, and the last
// value must be '1'. A doubled quote stands for one: 'a''b' gives a'b. A second statement behind
// the closing bracket makes the whole line invalid.
TEST(StagingLines, OnlyTheLibrarysExactFormIsStaged) {
    struct Case {
        const char* line;
        bool ok;
        int wanted;
        const char* code;
        const char* number;
    } cases[] = {
        {"insert into drb values (-1,'11','22','1')", true, -1, "11", "22"},
        {"insert into drb values (0,'a''b','2','1')", true, 0, "a'b", "2"},
        {"insert into drb values (1,'11','22','1')", false, 0, "", ""},
        {"insert into drb values (-1,'11','22','1'); delete from dzdz_fpxxb", false, 0, "", ""},
        {"insert into drb values (-1,'11'','22','1')", false, 0, "", ""},
        {"insert into drb values (-1,'','22','1')", false, 0, "", ""},
        {"insert into drb values (-1,'11','22','0')", false, 0, "", ""},
        {"", false, 0, "", ""},
    };
    for (const Case& c : cases) {
        auto row = quarn::ParseStagingLine(c.line);
        // This must stop the test on a mismatch, because the checks below read through the
        // optional.
        ASSERT_EQ(row.has_value(), c.ok) << c.line;
        if (!row) continue;
        EXPECT_EQ(row->wanted, c.wanted);
        EXPECT_EQ(row->fpdm, c.code);
        EXPECT_EQ(row->fphm, c.number);
    }
}

// Holds an open two-row grid and scripted export prompts, so that a test can follow names,
// overwriting and notices without windows.
class Export : public quarntest::TaxpayerDb {
protected:
    void SetUp() override {
        TaxpayerDb::SetUp();
        std::filesystem::copy_file(EXCEL_LIBRARY_PATH, quarn::appPath + "libExcelInterface_Quarn.so");
        // The ampersand has to be escaped in XML, so a company name with one tests more than a
        // plain name would.
        quarn::F_Qymc = "甲&乙公司";
        Add({.fpdm = "3200", .fphm = "00000001", .quarnbz = -1});
        // Differs from the first row in selection, date and amounts, so swapped rows or columns
        // would show.
        Add({.fpdm = "3200", .fphm = "00000002", .kprq = "2024-01-01", .je = 1234.5, .se = 0.25});
        // The grid is opened after the invoices are added, so its two rows are there from the
        // start.
        rows_.SetDatabase(db_);
        rows_.SetSql("SELECT * FROM dzdz_fpxxb ORDER BY FPHM");
        rows_.Open();
        ui_.confirmOverwrite = [this] {
            // Counted before answering, so a test can tell a declined overwrite from one that was
            // never asked about.
            ++asked_;
            return overwrite_;
        };
        ui_.notice = [this](const std::string& text) { notices_.push_back(text); };
    }
    // Reads at most n bytes without text conversion. The result is cut to the bytes really read,
    // so a shorter file gives a shorter string and no padding.
    std::string Head(const std::string& path, std::size_t n) {
        std::ifstream in(path, std::ios::binary);
        std::string bytes(n, '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(n));
        return bytes.substr(0, static_cast<std::size_t>(in.gcount()));
    }
    platform::db::DataSet rows_;
    quarn::ExportUi ui_;
    int asked_ = 0;
    // Overwriting is allowed unless a test turns it off.
    bool overwrite_ = true;
    std::vector<std::string> notices_;
};

// Only a name ending in exactly ".xml" gives XML; "a.XML" becomes a workbook, and "xml" without a
// dot does not count.
TEST_F(Export, NamesAndTheCaseSensitiveXmlEnding) {
    EXPECT_EQ(quarn::ProposedExportName(true, "110105123456789", "20240506"), "已认证发票导出_110105123456789_T20240506");
    EXPECT_EQ(quarn::ProposedExportName(false, "91", "20240101"), "未认证发票导出_91_T20240101");
    struct Case {
        const char* name;
        bool xml;
    } cases[] = {{"a.xml", true}, {"a.XML", false}, {"a.Xml", false}, {"a.xls", false}, {"xml", false}};
    for (const Case& c : cases) EXPECT_EQ(quarn::IsXmlExportName(c.name), c.xml) << c.name;

    rows_.Last();  // the export starts from the first row whatever the grid's position
    EXPECT_EQ(quarn::RunBatchExport(rows_, quarn::appPath + "out.xml", false, ui_), quarn::ExportOutcome::WrittenXml);
    std::string golden = Head(testsupport::SourceDir() + "/tests/fixtures/quarn/batch_export_golden.xml", 4096);
    char today[16];
    // The export writes the real date, so the expected file carries the word TODAY, which is
    // replaced here by the date in the same eight-digit form.
    std::time_t now = std::time(nullptr);
    std::strftime(today, sizeof today, "%Y%m%d", std::localtime(&now));
    // The 5 is the length of "TODAY".
    golden.replace(golden.find("TODAY"), 5, today);
    EXPECT_EQ(Head(quarn::appPath + "out.xml", 4096), golden);
    EXPECT_TRUE(notices_.empty());

    // ".XML" writes a workbook: its cells as Python's openpyxl reads them.
    EXPECT_EQ(quarn::RunBatchExport(rows_, quarn::appPath + "out.XML", false, ui_), quarn::ExportOutcome::Workbook);
    EXPECT_EQ(notices_, (std::vector<std::string>{"导出成功"}));
    // openpyxl goes by the name's ending, so it reads a copy named as a workbook.
    std::filesystem::copy_file(quarn::appPath + "out.XML", quarn::appPath + "copy.xlsx");
    // Only the first four columns are printed, one line per row, which is enough to check heading,
    // selection text, invoice key and date.
    const std::string script = "import openpyxl\nws = openpyxl.load_workbook(" + ShellQuote(quarn::appPath + "copy.xlsx") +
                               ").active\nfor row in ws.iter_rows(values_only=True): print('|'.join(str(v) for v in row[:4]))\n";
    auto r = RunCommand("/usr/bin/python3 -c " + ShellQuote(script) + " 2>&1");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(r.out, "是否勾选(是/否)|发票代码|发票号码|开票日期\n是|3200|00000001|2024-05-06\n否|3200|00000002|2024-01-01\n");
}

// Declining must leave the old bytes alone, while accepting replaces them.
TEST_F(Export, ExistingFileKeptWhenDeclinedAndEmptyGridRefused) {
    const std::string path = quarn::appPath + "old.xls";
    std::ofstream(path) << "keep me";
    overwrite_ = false;
    EXPECT_EQ(quarn::RunBatchExport(rows_, path, false, ui_), quarn::ExportOutcome::Declined);
    EXPECT_EQ(asked_, 1);
    EXPECT_EQ(Head(path, 7), "keep me");
    overwrite_ = true;
    EXPECT_EQ(quarn::RunBatchExport(rows_, path, false, ui_), quarn::ExportOutcome::Workbook);
    // Workbooks are zip archives, which begin with "PK", so the old text is gone even though the
    // name ends in .xls.
    EXPECT_EQ(Head(path, 2), "PK");

    platform::db::DataSet empty;
    empty.SetDatabase(db_);
    // The condition is never true, so the grid has its columns but no rows.
    empty.SetSql("SELECT * FROM dzdz_fpxxb WHERE 0");
    empty.Open();
    // The successful export above left its own notice, which would spoil the comparison below.
    notices_.clear();
    EXPECT_EQ(quarn::RunBatchExport(empty, quarn::appPath + "none.xls", false, ui_), quarn::ExportOutcome::NoRows);
    EXPECT_EQ(notices_, (std::vector<std::string>{"没有要导出的数据"}));
    // The refusal comes before a file is created, so no empty workbook stays behind.
    EXPECT_FALSE(std::filesystem::exists(quarn::appPath + "none.xls"));
}

}  // namespace

namespace {

// All three failures return the same -2, so the cause can only be learned from the message.
TEST_F(Export, AFailedWorkbookNamesItsCause) {
    const std::string library = quarn::appPath + "libExcelInterface_Quarn.so";
    const struct {
        const char* name;
        std::string libraryPath;
        const char* exportName;
        std::string file;
        std::string message;
    } cases[] = {
        {"no library", quarn::appPath + "missing.so", "DCToXls", quarn::appPath + "a.xlsx",
         "导出失败：找不到表格程序库：" + quarn::appPath + "missing.so"},
        {"no function", library, "NoSuchExport", quarn::appPath + "a.xlsx",
         "导出失败：表格程序库" + library + "中没有函数NoSuchExport"},
        {"file not writable", library, "DCToXls", quarn::appPath + "no/folder/a.xlsx",
         "导出失败：文件无法写入：" + quarn::appPath + "no/folder/a.xlsx"},
    };
    for (const auto& c : cases) {
        // Each call gets the grid on its first row, whatever the call before did with the
        // position.
        rows_.First();
        int result = quarn::CallSheetExport(c.libraryPath, c.exportName, c.file, rows_);
        EXPECT_EQ(result, -2) << c.name;
        // The message is fetched right after its call, because the cause belongs to the latest one
        // and the next call replaces it.
        EXPECT_EQ(quarn::SheetExportMessage(result), c.message) << c.name;
    }
    // A call that works leaves no cause behind.
    rows_.First();
    EXPECT_EQ(quarn::CallSheetExport(library, "DCToXls", quarn::appPath + "b.xlsx", rows_), 0);
    // A success must clear the cause; otherwise a later message could name the failure of an
    // earlier export.
    EXPECT_EQ(quarn::LastSheetFailure(), "");
    std::vector<std::string> lines;
    // The import keeps its cause the same way, but its notice begins with the import's own words.
    EXPECT_EQ(quarn::CallSheetImport(quarn::appPath + "missing.so", quarn::appPath + "b.xlsx", lines), -2);
    EXPECT_EQ(quarn::SheetImportMessage(-2), "导入失败：找不到表格程序库：" + quarn::appPath + "missing.so");
}

// Checks the order of the search: program folder, then the folder of the running program, then a
// fallback name for the message.
TEST_F(Export, TheLibraryIsFoundBesideTheProgramWhenTheDataFolderHasNone) {
    // The program folder's copy goes first.
    EXPECT_EQ(quarn::SheetLibraryPath("libExcelInterface_Quarn.so"), quarn::appPath + "libExcelInterface_Quarn.so");
    // A name only the installation folder holds (this test program itself stands in for the library).
    const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe");
    EXPECT_EQ(quarn::SheetLibraryPath(self.filename().string()), self.string());
    // Found nowhere: the program folder's name, so the failure names where it was looked for.
    EXPECT_EQ(quarn::SheetLibraryPath("libNowhere.so"), quarn::appPath + "libNowhere.so");
}

}  // namespace
