// The refund-data download: archives and workbooks made by Python (zipfile, openpyxl) served by the
// loopback service, the invoice file, the maps and the refusals.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/win/IniFile.h"
#include "quarn/service/RefundData.h"
#include "tests/quarn/service/ServiceFixture.h"
#include "tests/support/Oracle.h"

namespace quarntest {
namespace {

using namespace quarn;

// Builds a zip archive with Python: `entries` is a Python list literal of (name, kind, payload), kind
// "sheet" (payload: a list of rows written by openpyxl as text cells) or "bytes".
std::string PythonArchive(const testsupport::TempDir& dir, const std::string& entries) {
    const std::string out = dir.Path() + "/archive.zip";
    // The entries text is pasted into the script as Python source, so it must be a valid literal,
    // and a line break inside a cell needs a doubled backslash in the C++ text. The str() call
    // keeps cells as text, so "1,000.00" and leading zeros arrive unchanged.
    const std::string script =
        "import io, sys, zipfile, openpyxl\n"
        "entries = " + entries + "\n"
        "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
        "    for name, kind, payload in entries:\n"
        "        if kind == 'sheet':\n"
        "            wb = openpyxl.Workbook(); ws = wb.active\n"
        "            for row in payload: ws.append([str(v) for v in row])\n"
        "            buf = io.BytesIO(); wb.save(buf); z.writestr(name, buf.getvalue())\n"
        "        else:\n"
        "            z.writestr(name, payload)\n";
    dir.Write("make.py", script);
    auto made = testsupport::RunCommand("/usr/bin/python3 " + dir.Path() + "/make.py " + out);
    EXPECT_EQ(made.exitCode, 0) << made.out;
    // The bytes are returned rather than the path, since the next call with the same folder
    // overwrites archive.zip.
    return testsupport::ReadFileBytes(out);
}

// Python source for the heading row; the invoice rows in the tests below give their cells in this
// order.
const char kHeader[] =
    "['发票代码','发票号码','发票状态','开票日期','销方名称','金额','税额','销方税号','确认时间','认证方式','发票类型']";

// Some texts contain two known words, and a fixed precedence decides: 增值税专票(机动车) is 01 rather than
// 03, 作废后红冲 is 01 rather than 04, and 正常异常 is 00 rather than 03. A text without a known word comes
// back unchanged, the empty one included.
TEST(RefundMapsTest, TypeAndStatusByContainedWord) {
    const struct {
        const char* text;
        const char* fplx;
    } types[] = {{"增值税专票", "01"}, {"货运专票", "02"}, {"机动车销售发票", "03"}, {"通行费发票", "12"},
                 {"增值税专票(机动车)", "01"}, {"普通发票", "普通发票"}, {"", ""}};
    for (const auto& t : types) EXPECT_EQ(MapInvoiceType(t.text), t.fplx) << t.text;
    const struct {
        const char* word;
        const char* fpzt;
    } words[] = {{"正常", "00"}, {"已作废", "01"}, {"失控发票", "02"}, {"异常", "03"}, {"红冲", "04"},
                 {"作废后红冲", "01"}, {"正常异常", "00"}, {"其他", "其他"}};
    for (const auto& w : words) EXPECT_EQ(MapStatusWord(w.word), w.fpzt) << w.word;
}

class RefundDataTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        // A fatal failure here keeps the test body from running, so no test goes on without a
        // login.
        ASSERT_EQ(LoginWithProxy(), 1);
    }
    testsupport::TempDir work_;
};

TEST_F(RefundDataTest, TheMonthsInvoicesAreWrittenAsConfirmed) {
    InsertLocal("1100224130", "00000001", "2024-01-05", "00", "00", "", 0);
    // These local values differ from what the import would write for a new invoice, so a column
    // overwritten by mistake would show.
    Db()->Execute("UPDATE dzdz_fpxxb SET XF_MC = '本地名称', SCBZ = '0', GFSBH = 'LOCAL'");
    // The second seller name contains an ASCII comma, the separator of the lists in the invoice
    // file. The blank row must drop out whole, or the lists would hold four items instead of
    // three. The third invoice has a blank time and no verification method.
    std::string rows = std::string("[") + kHeader +
                       ",['1100224130','00000001','正常','2024-01-05','服务名称','1,000.00','130.00','911100001',"
                       "'2024-03-10 09:00:00','扫描认证','增值税专票'],"
                       "['1100224130','00000002','已作废','2024-01-06','销方,有限公司','200.50','26.07','911100002',"
                       "'2024-03-11  10:00:00','勾选认证','通行费'],"
                       "['','','','','','','','','','',''],"
                       "['1100224130','00000003','异常','2024-01-07','c','3','0.39','-',' ','','普通']]";
    peer_.SetArchive("202403", PythonArchive(work_, "[('data.xlsx', 'sheet', " + rows + ")]"));
    EXPECT_EQ(YTSZipData("202403"), kRefundDone);
    // Googletest evaluates the streamed text only on failure, so Notices()[0] is not touched while
    // the list is empty.
    EXPECT_TRUE(Notices().empty()) << Notices()[0];

    const struct {
        const char* fphm;
        const char* column;
        const char* value;
    } expected[] = {
        // Known: the service's columns, its own name, amount, buyer and SCBZ kept.
        {"00000001", "RZZT", "01"}, {"00000001", "SKSSQ", "202403"}, {"00000001", "QuarnBZ", "-1"},
        {"00000001", "SPBZ", "1"},  {"00000001", "RZSJ", "2024-03-10 09:00:00"}, {"00000001", "QRSJ", "<null>"},
        {"00000001", "FPLX", "01"}, {"00000001", "XF_MC", "本地名称"}, {"00000001", "JE", "100"},
        {"00000001", "SCBZ", "0"},  {"00000001", "GFSBH", "LOCAL"}, {"00000001", "GXSJ", "2024-03-20 10:00:00"},
        // New: inserted with the file's name, date, amounts, this taxpayer and SCBZ 1.
        {"00000002", "FPZT", "01"}, {"00000002", "FPLX", "12"}, {"00000002", "SPBZ", "0"},
        {"00000002", "QRSJ", "2024-03-11 10:00:00"}, {"00000002", "RZSJ", "<null>"}, {"00000002", "XF_MC", "销方，有限公司"},
        {"00000002", "JE", "200.5"}, {"00000002", "SE", "26.07"}, {"00000002", "KPRQ", "2024-01-06"},
        {"00000002", "GFSBH", kTaxpayer}, {"00000002", "SCBZ", "1"}, {"00000002", "DKGXBZ", "0"},
        {"00000003", "FPZT", "03"}, {"00000003", "FPLX", "普通"}, {"00000003", "QRSJ", "<null>"},
        {"00000003", "XFSBH", "-"},
    };
    // The verification method chooses the time column: 扫描认证 fills RZSJ and leaves QRSJ null, 勾选认证
    // does the reverse. A seller number of "-" is stored as it stands here, whereas WriteFPDB
    // turns it into an empty text.
    for (const auto& e : expected) EXPECT_EQ(Column("1100224130", e.fphm, e.column), e.value) << e.fphm << " " << e.column;
    EXPECT_EQ(Rows(), 3);
    // The archive and the spreadsheet are gone; the invoice file stays.
    EXPECT_FALSE(std::filesystem::exists(appPath + "Download/attachment.zip"));
    EXPECT_FALSE(std::filesystem::exists(appPath + "Download/data.xls"));
    auto ini = platform::win::IniFile::Load(appPath + "Tessimor_xls.ini");
    // Thousands commas are removed before the amounts are joined; "1,000.00" would otherwise read
    // as two items and shift the amounts against the numbers.
    EXPECT_EQ(ini.Get("INVOICE", "JE").value_or(""), "1000.00,200.50,3");
    EXPECT_EQ(ini.Get("INVOICE", "INvHM").value_or(""), "00000001,00000002,00000003");
    EXPECT_EQ(peer_.Calls().back().texts["skssq"], "202403");
}

TEST_F(RefundDataTest, LineBreaksInCellsKeepEveryItemWithItsInvoice) {
    // Alt+Enter in a cell is a line feed (or CR LF) inside the cell's text.
    std::string rows = std::string("[") + kHeader +
                       ",['1100224130','00000001','正常','2024-01-05','甲公司\\n分公司','1\\n000.00','130.00','911100001',"
                       "'2024-03-10 09:00:00','扫描认证','增值税专票'],"
                       "['1100224130','00000002','正常','2024-01-06','乙\\r\\n公司','200.50','26\\r\\n.07','911100002',"
                       "'2024-03-11 10:00:00','勾选认证','通行费']]";
    peer_.SetArchive("202403", PythonArchive(work_, "[('data.xlsx', 'sheet', " + rows + ")]"));
    EXPECT_EQ(YTSZipData("202403"), kRefundDone);
    EXPECT_TRUE(Notices().empty()) << Notices()[0];
    const std::string bytes = testsupport::ReadFileBytes(appPath + "Tessimor_xls.ini");
    auto ini = platform::win::IniFile::Load(appPath + "Tessimor_xls.ini");
    // A break in a name becomes one fullwidth comma, with CR LF counted once. In an amount it is
    // removed, so 26, CR LF and .07 give 26.07. An ini value ends with its line, so a break left
    // in would cut the list short.
    EXPECT_EQ(ini.Get("INVOICE", "XFMC").value_or(""), "甲公司，分公司,乙，公司");
    EXPECT_EQ(ini.Get("INVOICE", "JE").value_or(""), "1000.00,200.50");
    EXPECT_EQ(ini.Get("INVOICE", "SE").value_or(""), "130.00,26.07");
    EXPECT_EQ(ini.Get("INVOICE", "INvHM").value_or(""), "00000001,00000002");
    EXPECT_EQ(Column("1100224130", "00000002", "XF_MC"), "乙，公司");
    EXPECT_EQ(Column("1100224130", "00000002", "SE"), "26.07");
}

TEST_F(RefundDataTest, AFileWithoutInvoicesIsNoDataAndBrokenFilesAreFailures) {
    // Header only: no data for the month (no failure notice), the files stay.
    peer_.SetArchive("202403", PythonArchive(work_, std::string("[('data.xlsx', 'sheet', [") + kHeader + "])]"));
    // No data is a result of its own, apart from kRefundFailed, so a caller can tell an empty
    // month from a broken file.
    EXPECT_EQ(YTSZipData("202403"), kRefundNoData);
    EXPECT_TRUE(Notices().empty());
    EXPECT_TRUE(std::filesystem::exists(appPath + "Download/data.xls"));

    const struct {
        const char* name;
        std::string archive;
        const char* notice;
    } cases[] = {
        {"not a zip archive", "this is no archive", "远程查询失败：退税数据文件无法解压。||"},
        {"an archive without files", PythonArchive(work_, "[]"), "远程查询失败：退税数据文件无法解压。||"},
        {"no workbook inside", PythonArchive(work_, "[('data.xls', 'bytes', b'plain text')]"), nullptr},
    };
    for (const auto& c : cases) {
        shown_.clear();
        peer_.SetArchive("202403", c.archive);
        EXPECT_EQ(YTSZipData("202403"), kRefundFailed) << c.name;
        ASSERT_EQ(Notices().size(), 1u) << c.name;
        // A null notice selects the prefix check: for the entry that is no workbook, the wording
        // after the prefix is left open.
        if (c.notice) EXPECT_EQ(Notices()[0], c.notice) << c.name;
        else EXPECT_EQ(Notices()[0].rfind("退税数据文件无法读取：", 0), 0u) << Notices()[0];
    }
    // The service answers that the month has no refund data: its own words, not headed as a failure,
    // and the progress box gone before the notice shows.
    shown_.clear();
    // The hook writes into the same list as the notices, which records their order. Notices()
    // leaves the close entry out, so it returns one item while shown_ holds two.
    Hooks().closeProgress = [this] { shown_.push_back({"close", ""}); };
    EXPECT_EQ(YTSZipData("202402"), kRefundFailed);
    EXPECT_EQ(Notices(), std::vector<std::string>{"远程查询：该月份没有退税数据||"});
    ASSERT_EQ(shown_.size(), 2u);
    EXPECT_EQ(shown_[0].kind, "close");
    EXPECT_EQ(Rows(), 0);
}

TEST_F(RefundDataTest, EntryNamesNeverBecomePaths) {
    std::string rows = std::string("[") + kHeader +
                       ",['1100','0001','正常','2024-01-05','s','1','0.13','9','2024-03-10 09:00:00','','']]";
    peer_.SetArchive("202403", PythonArchive(work_, "[('../../escape.xlsx', 'sheet', " + rows + ")]"));
    // The entry's name is ignored, not refused: the workbook behind it is still imported.
    EXPECT_EQ(YTSZipData("202403"), kRefundDone);
    EXPECT_EQ(Column("1100", "0001", "RZZT"), "01");
    // Where the entry's name would have led, from the program folder and from its download folder.
    for (const char* place : {"escape.xlsx", "../escape.xlsx", "../../escape.xlsx", "Download/escape.xlsx"})
        EXPECT_FALSE(std::filesystem::exists(appPath + place)) << place;
    // Walking the tree also catches a copy in a subfolder that the fixed places above do not name.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(appPath))
        EXPECT_EQ(entry.path().filename().string().find("escape"), std::string::npos) << entry.path();
}

TEST_F(RefundDataTest, InvoiceFilesWithUnequalListsAreRefused) {
    // The base set below has three items in each list, and a case replaces one or two of them. A
    // lone 扫描认证 is one item against three and is refused; ",," is three empty items and fits. An
    // empty text is no list at all, which the optional RZFS and FPLX may be, while a required key
    // holding just blanks means no data.
    const struct {
        const char* name;
        std::map<std::string, std::string> keys;
        int result;
    } cases[] = {
        {"one number short", {{"INvHM", "1,2"}}, kRefundFailed},
        {"one time too many", {{"RZSJ", "2024-03-01,2024-03-01,2024-03-01,2024-03-01"}}, kRefundFailed},
        {"optional method short", {{"RZFS", "扫描认证"}}, kRefundFailed},
        {"optional keys empty", {{"RZFS", ""}, {"FPLX", ""}}, kRefundDone},
        {"a required key empty", {{"XFSBH", "  "}}, kRefundNoData},
    };
    for (const auto& c : cases) {
        shown_.clear();
        // The row count is compared with 0 below, so each case starts from an empty table.
        Db()->Execute("DELETE FROM dzdz_fpxxb");
        platform::win::IniFile ini;
        std::map<std::string, std::string> keys = {
            {"InvDM", "1100,1100,1100"}, {"INvHM", "1,2,3"}, {"GXZT", "正常,正常,正常"},
            {"KPRQ", "2024-01-01,2024-01-02,2024-01-03"}, {"XFMC", "a,b,c"}, {"JE", "1,2,3"}, {"SE", "0.1,0.2,0.3"},
            {"XFSBH", "9,9,9"}, {"RZSJ", "2024-03-01,2024-03-01,2024-03-01"}, {"RZFS", "扫描认证,,"}, {"FPLX", ",,"}};
        for (const auto& [key, value] : c.keys) keys[key] = value;
        for (const auto& [key, value] : keys) ini.Set("INVOICE", key, value);
        ASSERT_TRUE(ini.Save(work_.Path() + "/t.ini"));
        EXPECT_EQ(WriteInvoicesFromIni(work_.Path() + "/t.ini", "202403"), c.result) << c.name;
        if (c.result == kRefundFailed) {
            // The lengths are compared before the first insert. With one number short, the first
            // two invoices would be complete, yet neither may be stored.
            EXPECT_EQ(Rows(), 0) << c.name;
            EXPECT_EQ(Notices(), std::vector<std::string>{"退税数据文件有误：各列的数据个数不一致，未写入任何发票。||"})
                << c.name;
        }
    }
}

TEST_F(RefundDataTest, AWriteErrorKeepsTheInvoicesBeforeIt) {
    // The lists are handed over directly, without an ini file; the same position in each of them
    // belongs to one invoice. Verification methods and invoice types are not given, and three
    // times are blank, none of which stops the first two inserts.
    RefundLists lists;
    lists.codes = {"1100", "1100", "1100", "1100"};
    lists.numbers = {"1", "2", "3", "4"};
    lists.dates = {"2024-01-01", "2024-01-02", "bad date", "2024-01-04"};
    lists.sellers = {"a", "b", "c", "d"};
    lists.amounts = {"1", "2", "3", "4"};
    lists.taxes = {"0.1", "0.2", "0.3", "0.4"};
    lists.sellerNumbers = {"9", "9", "9", "9"};
    lists.times = {"2024-03-01 08:00:00", "", "", ""};
    lists.statuses = {"正常", "正常", "正常", "正常"};
    EXPECT_FALSE(WriteYRZDB(lists, "202403"));
    // The first two inserts are kept although the third date cannot be read; the fourth invoice is
    // not tried.
    EXPECT_EQ(Rows(), 2);
    ASSERT_EQ(Notices().size(), 1u);
    EXPECT_EQ(Notices()[0].rfind("写入数据出错(第3行)：INSERT INTO dzdz_fpxxb", 0), 0u);
    // The log line counts the invoices handed over, four, not the two rows stored.
    EXPECT_NE(LogText().find("大票量下载已认证的发票入库完成，共：4张"), std::string::npos);
}

}  // namespace
}  // namespace quarntest
