// The spreadsheet library through Quarn's wrappers: workbooks it writes read back by Python's
// openpyxl, workbooks made by Python (openpyxl for .xlsx, xlwt for .xls) read by it, and Quarn's
// declaration export against its exact text and xmllint.
#include <gtest/gtest.h>

#include "platform/text/XmlText.h"

#include <filesystem>

#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/text/TextCodec.h"
#include "quarn/app/DeclarationExport.h"
#include "quarn/app/QuarnDatabase.h"
#include "quarn/app/QuarnShared.h"
#include "quarn/app/SheetWrappers.h"
#include "tests/quarn/app/QuarnFixture.h"
#include "tests/support/Oracle.h"

namespace fs = std::filesystem;
using testsupport::RunCommand;
using testsupport::ShellQuote;
using testsupport::CommandResult;

namespace {

// Checks spreadsheet export and import and the XML declaration export against independent readers
// and writers run as shell commands. The fixture gives each test a copy of the spreadsheet library
// and a fresh database with an invoice table. An export test adds invoices with Row, passes Rows()
// to the function under test and compares what Python or xmllint reads back. An import test goes
// the other way: MakeWorkbook writes a workbook and DRFromXls turns it into INSERT statements.
class Sheets : public quarntest::QuarnFolder {
protected:
    void SetUp() override {
        QuarnFolder::SetUp();
        // The library is copied beneath quarn::appPath, so a test can delete its copy to provoke
        // the missing-library result.
        fs::copy_file(EXCEL_LIBRARY_PATH, quarn::appPath + quarn::kSheetLibraryName);
        db_ = platform::db::Database::Open(quarn::appPath + "t.mdb", quarn::DatabasePassword(),
                                           platform::db::Database::OpenMode::Create);
        db_->Execute("CREATE TABLE dzdz_fpxxb (ID INTEGER PRIMARY KEY, FPDM TEXT, FPHM TEXT, KPRQ TEXT, XF_MC TEXT,"
                     " XFSBH TEXT, GFSBH TEXT, JE REAL, SE REAL, FPZT TEXT, QRSJ TEXT, QuarnBZ INTEGER)");
    }
    // Date, tax numbers and the tax amount 1.3 are fixed, so the expected texts repeat them. ID is
    // left to the database; Rows() sorts by it, and the tests expect the rows in the order they
    // were added.
    void Row(const std::string& dm, const std::string& hm, platform::db::DbValue je, const std::string& fpzt,
             int quarnbz, const std::string& qrsj = "2019-08-01 00:00:00", const std::string& xfmc = "销方") {
        db_->Execute("INSERT INTO dzdz_fpxxb (FPDM, FPHM, KPRQ, XF_MC, XFSBH, GFSBH, JE, SE, FPZT, QRSJ, QuarnBZ)"
                     " VALUES (?, ?, '2019-07-05', ?, '9111', '9199', ?, 1.3, ?, ?, ?)",
                     {dm, hm, xfmc, je, fpzt, qrsj, static_cast<std::int64_t>(quarnbz)});
    }
    // Runs the query again on each call, so rows added since the last call are included. The
    // reference is to the one shared rows_, not to an independent cursor: whoever moves it moves
    // it for the whole test.
    platform::db::DataSet& Rows() {
        rows_.SetSql("SELECT * FROM dzdz_fpxxb ORDER BY ID");
        rows_.SetDatabase(db_);
        rows_.Open();
        return rows_;
    }
    // Every cell of the first sheet as "A1=text|B1=...", row by row, plus formats asked for.
    std::string Python(const std::string& script) {
        // Error output is merged into r.out, so a failing script shows its traceback in the test
        // message. The check doesn't stop the test; the caller then compares that text too.
        CommandResult r = RunCommand("/usr/bin/python3 -c " + ShellQuote(script) + " 2>&1");
        EXPECT_EQ(r.exitCode, 0) << r.out;
        return r.out;
    }
    std::shared_ptr<platform::db::Database> db_;
    platform::db::DataSet rows_;
};

// Only builds the script; Python() runs it. Each sheet row becomes one line, its cells joined by
// "|" and empty cells printed as nothing. ShellQuote also supplies the quotes of the Python
// string.
std::string ReadCells(const std::string& path) {
    return "import openpyxl\n"
           "ws = openpyxl.load_workbook(" + ShellQuote(path) + ").worksheets[0]\n"
           "for row in ws.iter_rows():\n"
           "    print('|'.join('' if c.value is None else str(c.value) for c in row))\n";
}

TEST_F(Sheets, SelectionListReadBackByOpenpyxl) {
    Row("001100", "0001", 1234.5, "00", -1);
    // A null amount and an unselected row: the sheet is expected to show 0.00 and 否.
    Row("001100", "0002", platform::db::DbValue{}, "00", 0);
    std::string path = quarn::appPath + "选择.xlsx";
    EXPECT_EQ(quarn::DCToXls(path, Rows()), 0);
    EXPECT_TRUE(rows_.Eof());  // left at the end
    // Amounts are expected as text with two decimals. A numeric cell would print as 1234.5, so
    // "1234.50" also checks the cell type.
    EXPECT_EQ(Python(ReadCells(path)),
              "是否勾选(是/否)|发票代码|发票号码|开票日期|销方名称|销方税号|金额|税额\n"
              "是|001100|0001|2019-07-05|销方|9111|1234.50|1.30\n"
              "否|001100|0002|2019-07-05|销方|9111|0.00|1.30\n");
    // Cell values don't show formatting, so a second script prints it: a bold header, plain data
    // rows, the font, and "@", the number format for text.
    std::string formats = Python(
        "import openpyxl\nws = openpyxl.load_workbook(" + ShellQuote(path) + ").worksheets[0]\n"
        "print(ws['A1'].font.b, ws['A2'].font.b, ws['B2'].font.name, ws['B2'].font.sz, ws['B2'].number_format)\n"
        "d = ws.column_dimensions['A']\nprint(d.width, d.min, d.max)\n");
    // 20 characters are stored with the cell padding the format adds (20.71); nine columns, A to I.
    EXPECT_EQ(formats, "True False Arial 10.0 @\n20.7109375 1 9\n") << formats;
}

TEST_F(Sheets, ConfirmedListStatusTexts) {
    // The rows go through the forms of a status code: empty counts as 正常, "7" and "07" give the
    // same text, "10" is kept as it is, and "x" leaves both the status and the confirmation time
    // blank. This differs from FpztText, which returns "7" unchanged.
    Row("1", "1", 1, "", -1);
    Row("1", "2", 1, "7", -1);
    Row("1", "3", 1, "07", -1);
    Row("1", "4", 1, "10", -1);
    Row("1", "5", 1, "x", -1, "2019-08-02 10:11:12");
    // Pairs with the rows above on the confirmation time: a midnight time is expected to be
    // dropped, 10:11:12 to be kept.
    Row("1", "6", 1, "05", -1, "2019-08-02 10:11:12");
    std::string path = quarn::appPath + "mx.xlsx";
    EXPECT_EQ(quarn::MXDCToXls(path, Rows()), 0);
    EXPECT_EQ(Python(ReadCells(path)),
              "发票代码|发票号码|开票日期|销方名称|金额|税额|发票状态|确认时间\n"
              "1|1|2019-07-05|销方|1.00|1.30|正常|2019-08-01\n"
              "1|2|2019-07-05|销方|1.00|1.30|平台--|2019-08-01\n"
              "1|3|2019-07-05|销方|1.00|1.30|平台--|2019-08-01\n"
              "1|4|2019-07-05|销方|1.00|1.30|10|2019-08-01\n"
              "1|5|2019-07-05|销方|1.00|1.30||\n"
              "1|6|2019-07-05|销方|1.00|1.30|出口退税|2019-08-02 10:11:12\n");
}

TEST_F(Sheets, EmptyDatasetGivesTheHeaderAlone) {
    std::string path = quarn::appPath + "empty.xlsx";
    // No rows is a success, not an error code.
    EXPECT_EQ(quarn::DCToXls(path, Rows()), 0);
    EXPECT_EQ(Python(ReadCells(path)), "是否勾选(是/否)|发票代码|发票号码|开票日期|销方名称|销方税号|金额|税额\n");
}

TEST_F(Sheets, MissingLibraryOrExportIsAFailureAndWritesNothing) {
    fs::remove(quarn::appPath + quarn::kSheetLibraryName);
    std::vector<std::string> lines{"old"};
    EXPECT_EQ(quarn::DCToXls(quarn::appPath + "x.xls", Rows()), -2);
    EXPECT_EQ(quarn::DRFromXls(quarn::appPath + "x.xls", lines), -2);
    EXPECT_FALSE(fs::exists(quarn::appPath + "x.xls"));
    // The messages name the library that was not found.
    EXPECT_EQ(quarn::SheetImportMessage(-2), "导入失败：找不到表格程序库：" + quarn::appPath + quarn::kSheetLibraryName);
    EXPECT_EQ(quarn::DCToXls(quarn::appPath + "x.xls", Rows()), -2);
    EXPECT_EQ(quarn::SheetExportMessage(-2), "导出失败：找不到表格程序库：" + quarn::appPath + quarn::kSheetLibraryName);
    // The confirmed-invoice export exists only under its own spelling.
    EXPECT_EQ(quarn::CallSheetExport(EXCEL_LIBRARY_PATH, "MXDCToXls", quarn::appPath + "y.xlsx", Rows()), -2);
}

// Writes a workbook with Python: openpyxl for .xlsx, xlwt for .xls; rows given as Python lists.
void MakeWorkbook(const std::string& path, const std::string& rowsPython) {
    // Only a lower-case ".xls" ending selects xlwt, so "UPPER.XLS" is written by openpyxl. The
    // size test keeps the subtraction from wrapping around on short paths.
    std::string script =
        path.size() > 4 && path.substr(path.size() - 4) == ".xls"
            ? "import xlwt\nwb = xlwt.Workbook()\nws = wb.add_sheet('s')\n"
              "for r, row in enumerate(" + rowsPython + "):\n"
              "    for c, v in enumerate(row):\n"
              "        if v is not None: ws.write(r, c, v)\n"
              "wb.save(" + ShellQuote(path) + ")\n"
            : "import openpyxl\nwb = openpyxl.Workbook()\nws = wb.active\n"
              "for row in " + rowsPython + ": ws.append(row)\n"
              "wb.save(" + ShellQuote(path) + ")\n";
    CommandResult r = RunCommand("/usr/bin/python3 -c " + ShellQuote(script) + " 2>&1");
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(r.exitCode, 0) << r.out;
}

TEST_F(Sheets, ImportTable) {
    const std::string header = "['是否勾选(是/否)', '发票代码', '发票号码', '金额']";
    // Seven good rows, i from 0 to 6 with odd ones 是 and even ones 否, then three to be skipped: an
    // empty mark, 是 with a trailing space, and 不. The mark has to match exactly.
    const std::string tenRows =
        "[" + header + "] + [['是' if i % 2 else '否', '0011%d' % i, str(i), 1] for i in range(7)]"
        " + [['', '1', '8', 1], ['是 ', '1', '9', 1], ['不', '1', '10', 1]]";
    // result is the expected return value, lines the number of statements produced. On success
    // they differ: 10 counts the data rows including the skipped ones, 7 only those accepted. The
    // table expects -3 for missing columns or the upper-case extension, and -4 when no row is
    // accepted.
    struct Case {
        const char* name;
        std::string file, rows;
        int result;
        std::size_t lines;
    } cases[] = {
        {"xlsx, 3 of 10 rows skipped", "ten.xlsx", tenRows, 10, 7},
        {"xls, 3 of 10 rows skipped", "ten.xls", tenRows, 10, 7},
        {"header alone", "head.xlsx", "[" + header + "]", -4, 0},
        {"no number column", "nonum.xlsx", "[['是否勾选', '发票代码', '金额'], ['是', '1', 1]]", -3, 0},
        {"two columns", "two.xlsx", "[['是否勾选', '发票代码'], ['是', '1']]", -3, 0},
        {"upper-case extension", "UPPER.XLS", tenRows, -3, 0},
        {"no row accepted", "none.xlsx", "[" + header + ", ['x', '1', '1', 1], ['是', '', '2', 1]]", -4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = quarn::appPath + c.file;
        MakeWorkbook(path, c.rows);
        // The old entry proves that the vector is emptied, also when the import fails: those cases
        // expect 0 lines.
        std::vector<std::string> lines{"stale"};
        EXPECT_EQ(quarn::DRFromXls(path, lines), c.result);
        EXPECT_EQ(lines.size(), c.lines);
    }
    std::vector<std::string> lines;
    ASSERT_EQ(quarn::DRFromXls(quarn::appPath + "ten.xlsx", lines), 10);
    // The first data row has i = 0: mark 否 gives 0, the code is '0011' followed by 0, the number
    // is 0. The next row has 是, which gives -1, the value that also marks a selected invoice.
    EXPECT_EQ(lines[0], "insert into drb values (0,'00110','0','1')");
    EXPECT_EQ(lines[1], "insert into drb values (-1,'00111','1','1')");
}

TEST_F(Sheets, HeadersQuotesAndARoundTrip) {
    std::string path = quarn::appPath + "h.xlsx";
    // Columns are found by heading, not by position. 发票代码(必填) comes before the exact 发票代码, and its
    // value is the one expected, so the first heading that contains the name wins. The apostrophe
    // in the code must come out doubled to stay inside the SQL string.
    MakeWorkbook(path, "[['x', '发票代码(必填)', '发票代码', '是否勾选', '发票号码'], ['', \"11'00\", 'other', '是', '7']]");
    std::vector<std::string> lines;
    ASSERT_EQ(quarn::DRFromXls(path, lines), 1);
    EXPECT_EQ(lines, std::vector<std::string>{"insert into drb values (-1,'11''00','7','1')"});

    Row("001100", "0001", 1, "00", -1);
    Row("001100", "0002", 1, "00", 0);
    std::string written = quarn::appPath + "往返.xls";  // the OOXML content under an .xls name reads back
    ASSERT_EQ(quarn::DCToXls(written, Rows()), 0);
    ASSERT_EQ(quarn::DRFromXls(written, lines), 2);
    EXPECT_EQ(lines, (std::vector<std::string>{"insert into drb values (-1,'001100','0001','1')",
                                               "insert into drb values (0,'001100','0002','1')"}));
    // The lines run as they are against the staging table.
    auto staged = platform::db::Database::Open(quarn::appPath + "s.mdb", quarn::DatabasePassword(),
                                               platform::db::Database::OpenMode::Create);
    staged->Execute("CREATE TABLE drb (DKGXBZ INTEGER, FPDM TEXT, FPHM TEXT, SCBZ TEXT)");
    // Running the statements proves that they are valid SQL for these four columns; a text
    // comparison alone would not.
    for (const std::string& line : lines) staged->Execute(line);
    // One selected row and one unselected row: -1 + 0 = -1.
    EXPECT_EQ(platform::db::DbValueInteger(staged->QueryValue("SELECT SUM(DKGXBZ) FROM drb")), -1);
}

TEST_F(Sheets, DeclarationExportText) {
    // Markup characters in the seller name test the escaping; the second row tests an empty name
    // and an empty confirmation time, which must still give their elements.
    Row("1100", "0001", 100.5, "00", -1, "2019-08-01 10:00:00", "A&B <公司>");
    Row("1100", "0002", 200, "00", -1, "", "");
    // The taxpayer number and name in the head of the export come from these globals, so they are
    // set before the call.
    quarn::F_Nsrsbh = "91110000600037341X";
    quarn::F_Qymc = "外贸公司";
    // Formats differ from the spreadsheet: amounts have no padding (100.5 and 200), the invoice
    // date loses its dashes, and the confirmation time is cut to its date.
    EXPECT_EQ(quarn::DeclarationXmlText(Rows(), true, "20190805"),
              "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<body>\r\n<head>\r\n<code>RZ00102</code>\r\n"
              "<title>增值税专用发票抵扣联信息导出数据</title>\r\n<nsr>91110000600037341X</nsr>\r\n"
              "<qymc>外贸公司</qymc>\r\n<scrq>20190805</scrq>\r\n<rows>2</rows>\r\n</head>\r\n<data>\r\n"
              "<row id = \"1\">\r\n<dm>1100</dm>\r\n<hm>0001</hm>\r\n<gf>9199</gf>\r\n<gfmc></gfmc>\r\n<xf>9111</xf>\r\n"
              "<xfmc>A&amp;B &lt;公司&gt;</xfmc>\r\n<kr>20190705</kr>\r\n<je>100.5</je>\r\n<se>1.3</se>\r\n"
              "<rq>2019-08-01</rq>\r\n</row>\r\n"
              "<row id = \"2\">\r\n<dm>1100</dm>\r\n<hm>0002</hm>\r\n<gf>9199</gf>\r\n<gfmc></gfmc>\r\n<xf>9111</xf>\r\n"
              "<xfmc></xfmc>\r\n<kr>20190705</kr>\r\n<je>200</je>\r\n<se>1.3</se>\r\n<rq></rq>\r\n</row>\r\n"
              "</data>\r\n</body>\r\n");
    std::string path = quarn::appPath + "rz.xml";
    EXPECT_EQ(quarn::DCToXml(path, Rows(), false), 0);
    std::string bytes = testsupport::ReadFileBytes(path);
    // The searched text is plain ASCII, so it can be found in the GBK bytes without decoding.
    EXPECT_NE(bytes.find("<rq></rq>"), std::string::npos);
    // xmllint without a schema checks that the file is well formed, which includes bytes valid for
    // the declared encoding.
    CommandResult r = RunCommand("xmllint --noout " + ShellQuote(path) + " 2>&1");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    // A folder that doesn't exist gives an error code, not an exception.
    EXPECT_EQ(quarn::DCToXml(quarn::appPath + "no/such/dir/rz.xml", Rows(), true), -2);
}

TEST_F(Sheets, DeclarationExportKeepsEveryNameAndRefusesControlCharacters) {
    // Besides plain text and markup characters, the names hold a three-byte and a four-byte UTF-8
    // character and a line break. GBK has no code for a four-byte one, so it survives only if
    // written in another form, such as a character reference.
    const std::string names[] = {"外贸公司", "\xE4\xB6\xAE科技", "\xF0\xA0\x80\x80公司", "甲\r\n乙", "A&B<C>"};
    int n = 0;
    // The running number becomes the invoice number and keeps the rows in the order of the array.
    for (const std::string& name : names) Row("1100", std::to_string(++n), 1, "00", -1, "", name);
    quarn::F_Nsrsbh = "91110000600037341X";
    quarn::F_Qymc = "外贸公司";
    const std::string path = quarn::appPath + "names.xml";
    ASSERT_EQ(quarn::DCToXml(path, Rows(), false), 0);
    EXPECT_NE(testsupport::ReadFileBytes(path).find("encoding=\"GBK\""), std::string::npos);
    // Starts again at 0 because XPath positions count from 1: the first ++n selects row[1].
    n = 0;
    for (const std::string& name : names) {
        CommandResult r = RunCommand("xmllint --xpath 'string(/body/data/row[" + std::to_string(++n) + "]/xfmc)' " +
                                     ShellQuote(path));
        EXPECT_EQ(r.exitCode, 0);
        // xmllint ends its output with a line feed. An XML parser turns a raw carriage return and
        // line feed into a line feed alone, so the name with the line break comes back whole only
        // if its carriage return was written as a character reference.
        EXPECT_EQ(r.out, name + "\n");
    }
    // XML 1.0 can't hold the character with code 1, not even as a reference, so the export has to
    // refuse the row.
    Row("1100", "0099", 1, "00", -1, "", "甲\x01乙");
    try {
        quarn::DCToXml(path, Rows(), false);
        // Reached only when no exception came. A try block is used because the message is checked
        // as well.
        ADD_FAILURE() << "written";
    } catch (const platform::text::XmlCharacterError& error) {
        // The message must name the invoice by code and number, so that the refused row can be
        // found.
        EXPECT_NE(std::string(error.what()).find("1100 0099"), std::string::npos) << error.what();
    }
}

}  // namespace
