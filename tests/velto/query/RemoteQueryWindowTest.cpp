// The remote query against the loopback certification service (summary, the 5000 limit, equal and
// unequal counts, the import), the goods-list window filled from canned replies, and the window's
// exports written to files (XML and text read back by iconv, Excel by openpyxl).
#include "tests/velto/query/WindowFixture.h"

#include <filesystem>

#include "tests/support/Oracle.h"
#include "tests/support/TempDir.h"
#include "velto/query/TqdmxForm.h"
#include "velto/query/rules/QueryModes.h"

namespace {

using namespace querytest;
using platform::db::DbValue;

// The cipher is built from the number, so ServerInvoice("00000001", ...) carries "cipher00000001".
// Tests that want the server to know a locally stored invoice rely on that match, while the other
// fields except time are the same for each record.
testpeers::CertificationPeer::Invoice ServerInvoice(const std::string& number, const std::string& time) {
    testpeers::CertificationPeer::Invoice invoice;
    invoice.taxpayer = kTaxpayer, invoice.fpdm = "4400191130", invoice.fphm = number, invoice.time = time;
    invoice.date = "2019-07-15", invoice.buyerId = kTaxpayer, invoice.sellerId = "91110108MA0000000K";
    invoice.amount = "100.00", invoice.tax = "13.00", invoice.cipher = "cipher" + number, invoice.sellerName = "销方有限公司";
    return invoice;
}

class RemoteQuery : public QueryWindowTest {
protected:
    // The click handler is called by hand because setChecked() on a Qt button does not emit
    // clicked(). The month is 1 to 12 and the combo box counts from zero, so August selects index
    // 7.
    void ByMonth(int year, int month) {
        window->ApplyMode(velto::query::kModeRemote);
        window->rbtRzyf->setChecked(true);
        window->rbtRzyfClick();
        window->edtYear->setValue(year);
        window->cbxMonth->setCurrentIndex(month - 1);
    }
    // Both ends belong to the range picker, so a one-day query passes the same date twice.
    void ByTime(QDate from, QDate to) {
        window->ApplyMode(velto::query::kModeRemote);
        window->rbtRzsj->setChecked(true);
        window->rbtRzsjClick();
        window->dtfrom->setDate(from);
        window->dtto2->setDate(to);
    }
    // Counts over the peer's whole request log, so a second query in the same test adds to the
    // first. The comparison yields 0 or 1, which is summed.
    int RequestsWith(const std::string& id) {
        int n = 0;
        for (const auto& request : peer.Requests()) n += request.requestId == id;
        return n;
    }
};

// One local invoice against three on the server makes the counts differ, which triggers one
// summary request and then one detail request. Number 00000001 is on both sides, so the import
// updates one row and adds two, ending at 3 rather than 4.
TEST_F(RemoteQuery, DifferentCountsImportTheServerRecords) {
    Insert(Invoice("00000001"));
    for (const char* number : {"00000001", "00000002", "00000003"}) peer.AddCertified(ServerInvoice(number, "2019-08-05 10:00:00"));
    ByMonth(2019, 8);
    window->btnRmoQueryClick();
    EXPECT_EQ(RequestsWith("getInvoiceCount"), 1);
    EXPECT_EQ(RequestsWith("getInvoiceDetails"), 1);
    // front() on an empty list is undefined, so the test has to stop here if no box was shown.
    ASSERT_FALSE(BoxTexts().isEmpty());
    EXPECT_EQ(BoxTexts().front(), QStringLiteral("本地有认证记录1条,\n服务器有认证记录3条,\n现在进行远程数据查询并更新本地数据。\n请稍候....\n"));
    EXPECT_EQ(statuses.back(), "从服务器查询到 3条记录，更新到本地数据库后，在本地查询到 3条符合条件的数据。");
    EXPECT_EQ(Count("SELECT count(*) FROM RZ_FPDKL_MX"), 3);
    // The stored invoice is found by its cipher and updated, not added twice.
    EXPECT_EQ(Count("SELECT count(*) FROM RZ_FPDKL_MX WHERE FPHM = '00000001'"), 1);
    // The updated row and the two new ones must end with the same month, result, kind and RZBM
    // values, so this count has to equal the total.
    EXPECT_EQ(Count("SELECT count(*) FROM RZ_FPDKL_MX WHERE RZYF = 1912 AND RZJG = 0 AND FPLX = 'Z' AND RZBM = '0101'"), 3);
    EXPECT_EQ(platform::db::DbValueText(Db().QueryValue("SELECT XF_QYMC FROM RZ_FPDKL_MX WHERE FPHM = '00000003'")), "销方有限公司");
    EXPECT_EQ(window->LocalQueryCount(), 3);
}

// The decision to download rests on the two counts: 1 against 1 skips getInvoiceDetails. The
// status line still uses the wording about updating the local database, with both figures at 1.
TEST_F(RemoteQuery, EqualCountsDownloadNothing) {
    Insert(Invoice("00000001"));
    peer.AddCertified(ServerInvoice("00000001", "2019-08-05 10:00:00"));
    ByMonth(2019, 8);
    window->btnRmoQueryClick();
    EXPECT_EQ(RequestsWith("getInvoiceDetails"), 0);
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("本地与服务器上的认证记录数相同，\n均为1条。\n")});
    EXPECT_EQ(statuses.back(), "从服务器查询到 1条记录，更新到本地数据库后，在本地查询到 1条符合条件的数据。");
}

// 5001 is the smallest count above the limit. The summary alone is enough to refuse, so no detail
// request goes out and the local table stays empty.
TEST_F(RemoteQuery, MoreThan5000RecordsAreRefusedBeforeAnyDownload) {
    for (int i = 0; i < 5001; ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "%08d", i);
        peer.AddCertified(ServerInvoice(number, "2019-08-05 10:00:00"));
    }
    ByMonth(2019, 8);
    window->btnRmoQueryClick();
    EXPECT_EQ(RequestsWith("getInvoiceDetails"), 0);
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("当前认证月份的认证记录大于5000条，请使用【按认证时间】方式，调整查询认证起、止时间范围后重试。")});
    EXPECT_EQ(Count("SELECT count(*) FROM RZ_FPDKL_MX"), 0);

    // The certified records all fall on 5 August, so this one-day range meets the same 5001. In
    // time mode the download is skipped as well, but no box appears. The zero below covers both
    // queries, since only the boxes are cleared.
    script.Clear();
    ByTime(QDate(2019, 8, 5), QDate(2019, 8, 5));
    window->btnRmoQueryClick();
    EXPECT_EQ(RequestsWith("getInvoiceDetails"), 0);
    EXPECT_TRUE(BoxTexts().isEmpty()) << BoxTexts().join("|").toStdString();
}

// The two dates are adjacent days but lie in different months, which is enough to be refused: the
// rule is the same calendar month, not a length of time. Both refusals happen before anything is
// sent, so even the summary request is missing from the peer's log.
TEST_F(RemoteQuery, APeriodOverTwoMonthsOrWithoutDatesSendsNothing) {
    ByTime(QDate(2019, 6, 30), QDate(2019, 7, 1));
    window->btnRmoQueryClick();
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("请设置查询认证起始结束时间在相同认证年月内。")});
    // Unticking the start leaves the end date set, so one missing bound is enough for the second
    // message. The boxes are not cleared in between, hence back().
    window->dtfromTick->setChecked(false);
    window->btnRmoQueryClick();
    EXPECT_EQ(BoxTexts().back(), QStringLiteral("请设置查询的起始或结束时间。"));
    EXPECT_TRUE(peer.Requests().empty());
}

// A refusal with a readable envelope shows just the server's message. A reply that is not XML
// gives two boxes, first the raw text and then the summary error. Neither gets as far as the
// detail request.
TEST_F(RemoteQuery, EnvelopeErrorsShowTheServersTextAndImportNothing) {
    ByMonth(2019, 8);
    peer.InjectFault(testpeers::PeerFault::Refusal("1", "纳税人不存在"));
    window->btnRmoQueryClick();
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("纳税人不存在")});
    script.Clear();
    peer.InjectFault(testpeers::PeerFault::Raw("not xml"));
    window->btnRmoQueryClick();
    // The extra parentheses are needed because the preprocessor does not treat braces as grouping
    // and would split the list at its comma into separate macro arguments.
    EXPECT_EQ(BoxTexts(), (QStringList{QStringLiteral("not xml"), QStringLiteral("增值税远程查询汇总文件有误")}));
    EXPECT_EQ(RequestsWith("getInvoiceDetails"), 0);
}

TEST_F(RemoteQuery, AnUnreadableDetailReplyStoresNothing) {
    // With no local invoice the counts are 0 and 1, so the query goes on to the detail request
    // that this test needs.
    peer.AddCertified(ServerInvoice("00000001", "2019-08-05 10:00:00"));
    ByMonth(2019, 8);
    // The summary is answered normally, the details with a submission count that is not a number.
    peer.InjectFault(testpeers::PeerFault::Delayed(0));
    // Injected faults are used up one per request, in order, so this one meets the detail request.
    // Only the second FP has the bad TJCS, yet the table must stay empty: one unreadable record
    // discards the whole reply, including the FP before it.
    peer.InjectFault(testpeers::PeerFault::Raw(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><R><CODE>0</CODE><MESSAGE/><RZJGCODE>0</RZJGCODE><RZJGMSG/>"
        "<DATA><FP><FPDM>1</FPDM><FP_MW>abc</FP_MW></FP><FP><FPDM>2</FPDM><TJCS>x</TJCS></FP></DATA></R>"));
    window->btnRmoQueryClick();
    EXPECT_EQ(BoxTexts().back(), QStringLiteral("解析增值税发票明晰文件时出错"));
    EXPECT_EQ(Count("SELECT count(*) FROM RZ_FPDKL_MX"), 0);
}

// The form and QueryLocalQdmx take no invoice argument; they find it through the velto::Qdmx
// globals, which must be set before either is used. SetUp assigns all four again for each test, so
// a test may change one without affecting the next.
class GoodsListWindow : public QueryWindowTest {
protected:
    void SetUp() override {
        QueryWindowTest::SetUp();
        velto::QdmxFpdm = "4400191130", velto::QdmxFphm = "00000001", velto::QdmxFpid = kKey, velto::QdmxFplx = "Z";
        InsertGoodsLine(kKey, 1, "旧货物一");
        InsertGoodsLine(kKey, 2, "旧货物二");
    }
    // Wraps the HW rows in an envelope whose codes report success, so a test's outcome depends on
    // the rows alone. An empty string gives a valid reply with an empty DATA.
    static std::string Reply(const std::string& rows) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><FPXT><CODE>0</CODE><MESSAGE></MESSAGE><RZJGCODE>0</RZJGCODE>"
               "<RZJGMSG>查询成功</RZJGMSG><DATA>" + rows + "</DATA></FPXT>";
    }
    // Returns one "ID|name|unit|quantity" string per stored line, ordered by ID. The ID is
    // selected last but printed first, so column 3 leads; bind positions count from 1 and columns
    // from 0.
    std::vector<std::string> StoredNames() {
        std::vector<std::string> names;
        auto rows = Db().Prepare("SELECT WP_MC, WP_DW, SL, ID FROM RZ_FPDKL_MX_QD WHERE FPID = ? ORDER BY ID");
        rows.Bind(1, std::string(kKey));
        while (rows.Step())
            names.push_back(platform::db::DbValueText(rows.Column(3)) + "|" + platform::db::DbValueText(rows.Column(0)) + "|" +
                            platform::db::DbValueText(rows.Column(1)) + "|" + platform::db::DbValueText(rows.Column(2)));
        return names;
    }
    static constexpr char kKey[] = "0123456789abcdef";
};

TEST_F(GoodsListWindow, ACannedReplyReplacesTheStoredLines) {
    EXPECT_EQ(velto::QueryLocalQdmx(module), 2);
    velto::TqdmxForm form(window, module);
    EXPECT_TRUE(form.mxtbButton->isEnabled());
    // Each row covers one conversion. A unit of "No" is stored empty and a quantity of "NO"
    // becomes 0; the second row has its elements in another order; an empty SL stays empty instead
    // of turning into 0.
    peer.InjectFault(testpeers::PeerFault::Raw(Reply("<HW><ID>1</ID><HW_MC>钢材</HW_MC><DW>No</DW><SL>NO</SL></HW>"
                                                     "<HW><SL>2.5</SL><ID>2</ID><HW_MC>螺丝</HW_MC><DW>个</DW></HW>"
                                                     "<HW><ID>3</ID><HW_MC>垫片</HW_MC><DW>盒</DW><SL></SL></HW>")));
    form.mxtbButtonClick();
    EXPECT_EQ(BoxTexts().back(), QStringLiteral("从服务器查询到 3条记录，更新到本地数据库后，在本地查询到 3条明细数据。"));
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"1|钢材||0", "2|螺丝|个|2.5", "3|垫片|盒|"}));
    EXPECT_EQ(form.gridModel->rowCount(), 3);
    const auto request = peer.Requests().back();
    EXPECT_EQ(request.requestId, "getInvoiceWpmx");
    EXPECT_NE(request.query.find("fpdm=4400191130&fphm=00000001&cmd=wpmx"), std::string::npos) << request.query;
}

// The cases share one form and one database, so the order matters: the first three must leave both
// old lines in place, and the empty DATA comes last because it deletes them.
TEST_F(GoodsListWindow, RefusedAndFailedRepliesLeaveTheStoredLines) {
    velto::TqdmxForm form(window, module);
    std::string rows;
    // The IDs run from 1 to 21, and the whole reply is turned down, not just its last row.
    for (int i = 1; i <= 21; ++i) rows += "<HW><ID>" + std::to_string(i) + "</ID><HW_MC>货物</HW_MC></HW>";
    peer.InjectFault(testpeers::PeerFault::Raw(Reply(rows)));
    form.mxtbButtonClick();
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"1|旧货物一|个|1", "2|旧货物二|个|1"}));

    // A single row is refused too when its ID is 25, so the row count is not the only thing
    // checked.
    peer.InjectFault(testpeers::PeerFault::Raw(Reply("<HW><ID>25</ID><HW_MC>货物</HW_MC></HW>")));
    form.mxtbButtonClick();
    EXPECT_EQ(StoredNames().size(), 2u);

    // A failed request stores nothing and shows nothing of this window's own.
    script.Clear();
    peer.InjectFault(testpeers::PeerFault::Status(500));
    form.mxtbButtonClick();
    EXPECT_EQ(StoredNames().size(), 2u);
    EXPECT_TRUE(script.Boxes().empty());

    // An empty DATA removes every line of the invoice.
    peer.InjectFault(testpeers::PeerFault::Raw(Reply("")));
    form.mxtbButtonClick();
    EXPECT_TRUE(StoredNames().empty());
    EXPECT_EQ(BoxTexts().back(), QStringLiteral("没有查询到符合查询条件的发票明细数据。"));
}

TEST_F(GoodsListWindow, AnOrdinaryInvoiceCannotBeRefreshed) {
    // This has to precede the construction of the form, because the button is inspected straight
    // afterwards with nothing in between to refresh it.
    velto::QdmxFplx = "P";
    velto::TqdmxForm form(window, module);
    EXPECT_FALSE(form.mxtbButton->isEnabled());
}

// The exports write the result of the last local query, so SetUp stores two invoices, opens up the
// filters and only then runs the query. One invoice is certified and one pending, giving each
// export both kinds of row.
class WindowExports : public QueryWindowTest {
protected:
    void SetUp() override {
        QueryWindowTest::SetUp();
        Insert(Invoice("00000001"));
        Row pending = Invoice("00000002");
        // The pending invoice has no certification time, and its seller name holds characters that
        // XML must escape.
        pending["RZJG"] = std::int64_t{255}, pending["RZSJ"] = DbValue{}, pending["XF_QYMC"] = std::string("甲&乙<公司>");
        Insert(pending);
        window->ApplyMode(velto::query::kModeQuery);
        window->ckbRzxf->setChecked(false);  // every result, the pending invoice too
        window->dtfromTick->setChecked(false);
        window->dtto2Tick->setChecked(false);
        window->RunLocalQuery();
    }
    testsupport::TempDir dir;
};

TEST_F(WindowExports, XmlAndTextGetTheirExtensionAndReadBack) {
    // saveName stands in for the file name the user picks and must be set before the click. The
    // extension is appended even when the name already ends in it, hence 结果.xml.xml.
    saveName = QString::fromStdString(dir.Path() + "/结果.xml");
    window->XmlBtnClick();
    const std::string xml = dir.Path() + "/结果.xml.xml";
    ASSERT_TRUE(std::filesystem::exists(xml));
    EXPECT_EQ(BoxTexts().back(), QString::fromStdString("认证数据已传出到文件" + xml + "，\n共传出相符的专用发票认证数据 2 条。"));
    // XPath counts from 1, and row[1] is the pending invoice 00000002, so 00000001 comes second.
    // string() returns the unescaped text, which shows that the name survives the round trip.
    auto lint = testsupport::RunCommand("xmllint --xpath 'string(/body/data/row[1]/xfmc)' " + testsupport::ShellQuote(xml));
    EXPECT_EQ(lint.out, "甲&乙<公司>\n");
    auto pendingDate = testsupport::RunCommand("xmllint --xpath 'string(/body/data/row[1]/rq)' " + testsupport::ShellQuote(xml));
    EXPECT_EQ(pendingDate.out, "待认证\n");

    saveName = QString::fromStdString(dir.Path() + "/结果");
    window->TxtBtnClick();
    // Decoding from GBK checks the file's encoding along with its wording, and the searches below
    // also pin the CRLF line ends.
    auto text = testsupport::RunCommand("iconv -f GBK -t UTF-8 " + testsupport::ShellQuote(dir.Path() + "/结果.txt"));
    EXPECT_NE(text.out.find("  编号:\"2\"  代码:4400191130  号码:00000001"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("认证状态：待认证\r\n"), std::string::npos) << text.out;

    // An empty name means no file was chosen, and the export then ends without a message.
    saveName.clear();
    script.Clear();
    window->TxtBtnClick();
    EXPECT_TRUE(script.Boxes().empty());
}

TEST_F(WindowExports, ExcelSheetReadBackByOpenpyxl) {
    saveName = QString::fromStdString(dir.Path() + "/结果");
    window->ExcelBtnClick();
    const std::string path = dir.Path() + "/结果.xlsx";
    ASSERT_TRUE(std::filesystem::exists(path)) << BoxTexts().join("|").toStdString();
    EXPECT_EQ(BoxTexts().back(), QString::fromStdString("认证数据已传出到文件" + path + "，\n共传出相符的专用发票认证数据 2 条。"));
    // Prints the sheet's size, then each row joined by "|" with empty cells as nothing, then a
    // "not text" line for each filled cell that is not a string.
    static const char kScript[] = R"(
import sys, openpyxl
ws = openpyxl.load_workbook(open(sys.argv[1], "rb")).worksheets[0]
print(ws.max_column, ws.max_row)
for row in ws.iter_rows(values_only=True):
    print("|".join("" if v is None else str(v) for v in row))
for row in ws.iter_rows():
    for c in row:
        if c.value is not None and c.data_type != "s": print("not text", c.coordinate)
)";
    auto out = testsupport::RunCommand("/usr/bin/python3 -c " + testsupport::ShellQuote(kScript) + " " + testsupport::ShellQuote(path));
    ASSERT_EQ(out.exitCode, 0) << "python3-openpyxl is needed";
    // 18 columns and 3 rows: the header plus the two invoices.
    EXPECT_NE(out.out.find("18 3\n"), std::string::npos) << out.out;
    EXPECT_NE(out.out.find("发票类型|固定资产|认证结果|发票代码|发票号码|开票日期|销方税号|销方名称|金额合计|税率|税额合计|认证时间|认证月份|"
                           "录入时间|提交次数|购方税号|购方名称|密文\n"),
              std::string::npos)
        << out.out;
    EXPECT_NE(out.out.find("专用发票||待认证|4400191130|00000002|"), std::string::npos) << out.out;
    // The certified row shows 2019年08月, so this bare 年月 without digits is the month cell of the
    // pending invoice.
    EXPECT_NE(out.out.find("|年月|"), std::string::npos) << out.out;
    EXPECT_NE(out.out.find("专用发票||认证通过|4400191130|00000001|2019-07-15 00:00:00|91110108MA0000000K||100.00|13|13.00|"
                           "2019-08-01 09:00:00|2019年08月|"),
              std::string::npos)
        << out.out;
    // Storing the cells as strings is what keeps values such as 00000001 and 100.00 from losing
    // their zeros.
    EXPECT_EQ(out.out.find("not text"), std::string::npos) << out.out;
}

}  // namespace
