// The result list window offscreen over a database the test fills: the list of a month or a range
// written as RZ_Data.XML (xmllint), shown through the style sheet and printed to a PDF file (pdfinfo,
// pdftotext); the comparison with the loopback certification service (equal, fewer and more records
// on the server, the 5000 limit, refused and damaged replies); the import of the server's records;
// and the compare box with the setting behind it.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextBrowser>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/win/PrivateProfile.h"
#include "tests/support/Oracle.h"
#include "tests/support/WindowFixture.h"
#include "tests/velto/query/QueryFixture.h"
#include "velto/core/SettingsFile.h"
#include "velto/results/TfrmPrintzs.h"
#include "velto/service/CertificationSession.h"
#include "velto/service/PrivateFile.h"
#include "velto/service/ServiceHooks.h"

namespace {

using namespace querytest;
using testsupport::RunCommand;

// Checks the result list from the operator's click down to the stored rows, the written document
// and the requests the service received. A test stores local invoices, gives the peer its own
// records or canned replies, sets the global parameters and the reachable flag, and then calls
// Open, which reads them. ByRange or ByMonth chooses the period and btnDoReportClick runs the
// comparison and builds the list. Message boxes are answered from a queue in the order they
// appear, so answers have to be queued before the step that asks. Services the window would call
// outside itself are replaced by hooks.
constexpr const char* kTaxpayer = testsupport::kWindowTaxpayer;
constexpr const char* kOperator = testsupport::kWindowOperator;
constexpr const char* kPassword = testsupport::kWindowPassword;

// The code 4400191130, the number and the "cipher" + number text are the values by which a server
// record meets a local invoice of the same number. The time is passed in, so a test can tell an
// updated row (10:00) from an untouched one (09:00).
testpeers::CertificationPeer::Invoice ServerInvoice(const std::string& number, const std::string& time) {
    testpeers::CertificationPeer::Invoice invoice;
    invoice.taxpayer = kTaxpayer, invoice.fpdm = "4400191130", invoice.fphm = number, invoice.time = time;
    invoice.date = "2019-07-15", invoice.buyerId = kTaxpayer, invoice.sellerId = "91110108MA0000000K";
    invoice.amount = "100.00", invoice.tax = "13.00", invoice.cipher = "cipher" + number;
    return invoice;
}

// Both messages are present in each reply, and the two codes decide which one the window shows:
// code "1" brings up 服务暂停, and code "0" with another rzjgCode brings up 查询失败. With the defaults
// the reply counts as a success and the data is read.
std::string Envelope(const std::string& data, const std::string& code = "0", const std::string& rzjgCode = "0") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><RESULT><CODE>" + code + "</CODE><MESSAGE>服务暂停</MESSAGE><RZJGCODE>" +
           rzjgCode + "</RZJGCODE><RZJGMSG>查询失败</RZJGMSG><DATA>" + data + "</DATA></RESULT>";
}

// The reply to getInvoiceCount; HS carries the number that is compared with the local count. It is
// text, so a test can claim 5001 records without storing them.
std::string Summary(const std::string& count) { return Envelope("<HS>" + count + "</HS><JESUM>0.00</JESUM>"); }

// Fixture that puts the peer, the message handler and the window's service hooks in place around
// each test. The hooks and velto::Sys() are global, and several hooks capture this, so whatever
// SetUp replaces has to be put back before the fixture goes away.
class PrintListTest : public testsupport::WindowTest<QueryDatabaseTest> {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        StartPeer();
        InstallPeerKey();
        velto::SetMessageBoxHandler(
            [this](const std::string& text, const std::string&, velto::MessageIcon) { serviceBoxes.push_back(text); });
        velto::SysParams& sys = velto::Sys();
        sys.NSRSBH = kTaxpayer;
        // The "&" in the name makes the document prove its escaping: written raw it would not be
        // well-formed XML, and xmllint would fail.
        sys.NSRMC = "深圳市测试&有限公司";
        sys.AppFolder = Folder();
        sys.PrintCompare = 1;
        sys.Area = "";
        // Copied before the first hook is replaced; TearDown writes this copy back.
        saved = velto::PrintListWindowServices();
        velto::PrintListServices& s = velto::PrintListWindowServices();
        // Reads the member at the time of the call, so a test can change reachable between two
        // windows without installing the hook again.
        s.serverReachable = [this] { return reachable; };
        QuietServices(s);
        s.showLostInvoiceQuery = [this](QWidget*) { ++lostQueries; };
        // The address is asked for per session, so after StartPeer has replaced the peer in the
        // middle of a test, the next session goes to the new one.
        s.newSession = [this] { return PeerSession(peer->Url()); };
        // Stands in for the printer dialog: returning true counts as the operator's consent, and
        // the output goes to the file named by pdf. That path is read when printing, so it may be
        // set after the hook.
        s.askPrinter = [this](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(pdf));
            return true;
        };
        // The style sheet of the source tree is used, so the tests check the real layout and its
        // sums.
        s.styleSheetPath = [] { return testsupport::SourceDir() + "/velto/results/RZ_Data.xslt"; };
        pdf = home.Folder() + "list.pdf";
    }
    void TearDown() override {
        // The window goes first, while its host, its module and the hooks are still there.
        delete window;
        velto::PrintListWindowServices() = saved;
        // The handler captures this and would otherwise point into a destroyed fixture.
        velto::SetMessageBoxHandler({});
        velto::Sys().NSRSBH = "";
        velto::Sys().NSRMC = "";
        velto::Sys().AppFolder = "";
        velto::Sys().PrintCompare = 1;
        WindowTest::TearDown();
    }
    void StartPeer() {
        // Assigning a new peer destroys the earlier one with its invoices and its request log, so
        // a loop that calls this per case counts requests from zero. The account has to be added
        // again each time.
        peer = std::make_unique<testpeers::CertificationPeer>();
        ASSERT_TRUE(peer->Start());
        peer->AddAccount(kTaxpayer, kOperator, kPassword);
    }
    // The window as ShowPrintList makes and shows it.
    velto::TfrmPrintzs& Open() {
        // The fixture owns one window at a time; deleting the null pointer on the first call is
        // harmless. PrepareShow reads the compare setting, the mode and whether the server can be
        // reached, so those have to be set before Open, and questions it may ask have to be queued
        // by then.
        delete window;
        window = new velto::TfrmPrintzs(host, module);
        window->PrepareShow();
        return *window;
    }
    // A passed special invoice certified on 5 September 2019.
    void AddLocal(const std::string& number, const std::string& kind = "Z") {
        // RZSJ serves the lists by range and RZYF those by month, so both are set and the invoice
        // is found either way. ByMonth(2019, 9) selects RZYF 1913; 1914 is the month after.
        Row row = Invoice(number);
        row["RZSJ"] = std::string("2019-09-05 09:00:00");
        row["RZYF"] = std::int64_t{1913};
        row["FPLX"] = kind;
        Insert(row);
    }
    void ByRange(QDate from, QDate to) {
        // The radio button decides which of the two period inputs counts, so it is set along with
        // the dates. The end date is included up to its last second.
        window->rbtRzsj->setChecked(true);
        window->dtfrom->setDate(from);
        window->dtto2->setDate(to);
    }
    void ByMonth(int year, int month) {
        window->rbtRzyf->setChecked(true);
        window->edtYear->setValue(year);
        // The combo box counts from 0, so September, month 9, is index 8.
        window->cbxMonth->setCurrentIndex(month - 1);
    }
    int RequestsWith(const std::string& id) const {
        int n = 0;
        // Adds 1 for each matching request and 0 for the others. The sum covers the whole log
        // since the peer was started or ClearRequests was called, not just the last click.
        for (const auto& request : peer->Requests()) n += request.requestId == id;
        return n;
    }
    std::string SettingsText() const {
        // A missing file reads as empty text, so a search for "dybd" finds nothing both when no
        // file was written and when the line is absent.
        return std::filesystem::exists(velto::SettingsFilePath()) ? testsupport::ReadFileBytes(velto::SettingsFilePath()) : "";
    }

    std::unique_ptr<testpeers::CertificationPeer> peer;
    // Owned by the fixture: Open replaces it and TearDown deletes it.
    velto::TfrmPrintzs* window = nullptr;
    velto::PrintListServices saved;
    std::vector<std::string> serviceBoxes;
    // Off by default, so no comparison takes place unless a test asks for one.
    bool reachable = false;
    int lostQueries = 0;
    std::string pdf;
};

TEST_F(PrintListTest, MonthListIsWrittenShownAndPrinted) {
    ASSERT_TRUE(testsupport::HaveProgram("xmllint"));
    ASSERT_TRUE(testsupport::HaveProgram("pdfinfo"));
    AddLocal("00000001");
    AddLocal("00000002", "P");
    AddLocal("00000003");
    // Two rows that must stay out for different reasons: this one lies in the right month but has
    // RZJG 1, and the October one below differs only in its month. Three of the five stored
    // invoices remain.
    Row failed = Invoice("00000004");
    failed["RZJG"] = std::int64_t{1}, failed["RZYF"] = std::int64_t{1913};
    Insert(failed);
    Row october = Invoice("00000005");
    october["RZYF"] = std::int64_t{1914};
    Insert(october);
    velto::Sys().PrintCompare = 0;  // the box off: special and ordinary invoices
    Open();
    EXPECT_FALSE(window->CheckBox1->isChecked());
    EXPECT_FALSE(window->btnPrint->isEnabled());
    ByMonth(2019, 9);
    window->btnDoReportClick();
    EXPECT_TRUE(BoxTexts().isEmpty()) << BoxTexts().join("|").toStdString();
    EXPECT_EQ(window->RowCount(), 3);
    // Three invoices of 100.00 and 13.00 each give 300 and 39; the left-out rows would raise both
    // sums.
    EXPECT_DOUBLE_EQ(window->AmountSum(), 300);
    EXPECT_DOUBLE_EQ(window->TaxSum(), 39);
    EXPECT_TRUE(window->btnPrint->isEnabled());
    EXPECT_TRUE(window->dxBarSubItem1->isEnabled());
    EXPECT_EQ(RequestsWith("getInvoiceCount"), 0);

    const std::string document = window->DocumentPath();
    EXPECT_EQ(RunCommand("xmllint --noout '" + document + "'").exitCode, 0);
    // One query joins the row count, the period and the company name with "|". xmllint prints the
    // name unescaped, so it compares equal to the plain text set in SetUp.
    const auto rows = RunCommand("xmllint --xpath 'concat(count(/body/data/row),\"|\",/body/head/rq,\"|\",/body/head/qymc)' '" +
                                 document + "'");
    EXPECT_EQ(rows.out, "3|2019 年 09 月|深圳市测试&有限公司\n");
    // The document lives in a private folder, never beside the program.
    EXPECT_EQ(document.rfind(velto::PrivateFile::Folder(), 0), 0u) << document;
    for (const char* number : {"00000001", "00000002", "00000003"}) EXPECT_TRUE(window->Html().contains(number)) << number;
    EXPECT_FALSE(window->Html().contains("00000004"));
    EXPECT_FALSE(window->CppWebBrowser1->toPlainText().isEmpty());

    // Showing the window again keeps the period and the list.
    window->PrepareShow();
    EXPECT_TRUE(window->rbtRzyf->isChecked());
    EXPECT_EQ(window->cbxMonth->currentIndex(), 8);
    EXPECT_TRUE(window->Html().contains("00000001"));

    window->btnPrintClick();
    const auto info = RunCommand("pdfinfo '" + pdf + "'");
    // pdfinfo pads its labels, hence the run of blanks; the line break after the 1 keeps 10 or
    // more pages from matching.
    EXPECT_NE(info.out.find("Pages:           1\n"), std::string::npos) << info.out;
    const auto text = RunCommand("pdftotext '" + pdf + "' -");
    for (const char* wanted : {"00000001", "00000003", "300.00", "39.00"})
        EXPECT_NE(text.out.find(wanted), std::string::npos) << wanted << "\n" << text.out;
}

TEST_F(PrintListTest, RangeIncludesTheLastDayAndEmptyListsSaySo) {
    AddLocal("00000001");
    Row lastDay = Invoice("00000002");
    // The two added rows lie one second apart on either side of the limit: 23:59:59 on the end
    // date is listed and midnight of the next day is not, which gives 2 of 3.
    lastDay["RZSJ"] = std::string("2019-09-30 23:59:59");
    Insert(lastDay);
    Row nextMonth = Invoice("00000003");
    nextMonth["RZSJ"] = std::string("2019-10-01 00:00:00");
    Insert(nextMonth);
    velto::Sys().PrintCompare = 0;
    Open();
    ByRange(QDate(2019, 9, 1), QDate(2019, 9, 30));
    window->btnDoReportClick();
    EXPECT_EQ(window->RowCount(), 2);

    // The same window had a list a moment ago, so this also checks that an empty result clears the
    // old page and switches printing off again.
    ByRange(QDate(2019, 11, 1), QDate(2019, 11, 30));
    window->btnDoReportClick();
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("没有符合查询条件的发票认证数据。")});
    EXPECT_EQ(script.Boxes()[0].caption, QStringLiteral("提示"));
    EXPECT_EQ(script.Boxes()[0].icon, platform::ui::Icon::Warning);
    EXPECT_FALSE(window->btnPrint->isEnabled());
    EXPECT_TRUE(window->Html().isEmpty());
}

TEST_F(PrintListTest, WithoutTheStyleSheetTheDocumentIsStillShown) {
    AddLocal("00000001");
    velto::Sys().PrintCompare = 0;
    // Replaces the hook of SetUp for this test; the saved services put back in TearDown undo it.
    velto::PrintListWindowServices().styleSheetPath = [this] { return home.Folder() + "no-such-sheet.xslt"; };
    Open();
    ByMonth(2019, 9);
    window->btnDoReportClick();
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("拷贝模板文件失败")});
    EXPECT_TRUE(window->CppWebBrowser1->toPlainText().contains("00000001"));
    EXPECT_TRUE(window->btnPrint->isEnabled());
}

// The server's count against the local count for one day, with the operator's answers.
TEST_F(PrintListTest, ComparisonWithTheServicesRecords) {
    // The answers are taken in order. When the server has fewer records, the first question offers
    // the lost-invoice query (Yes opens it and ends without a list), and after No the second asks
    // whether to update and print. For example, 2 local and 1 on the server with No, Yes gives one
    // detail request, 2 listed and still 2 stored. Equal counts, or none on the server, ask
    // nothing and list the local rows.
    struct Case {
        const char* name;
        std::vector<std::string> local, server;
        std::vector<int> answers;
        int listed;  // -1: no list
        int detailRequests;
        int lostQueries;
        int storedAfter;
    } cases[] = {
        {"equal counts list at once", {"00000001", "00000002"}, {"00000001", "00000002"}, {}, 2, 0, 0, 2},
        {"the server has none", {"00000001", "00000002"}, {}, {}, 2, 0, 0, 2},
        {"the server has more", {"00000001"}, {"00000001", "00000002", "00000003"}, {}, 3, 1, 0, 3},
        {"fewer: the lost-invoice query", {"00000001", "00000002", "00000003"}, {"00000001"}, {platform::ui::IdYes}, -1, 0, 1, 3},
        {"fewer: printing stopped", {"00000001", "00000002"}, {"00000001"}, {platform::ui::IdNo, platform::ui::IdNo}, -1, 0, 0, 2},
        {"fewer: updated and printed", {"00000001", "00000002"}, {"00000001"}, {platform::ui::IdNo, platform::ui::IdYes}, 2, 1, 0, 2},
    };
    // Has to be set before Open, since a server out of reach would switch the compare box off and
    // no count would be requested.
    reachable = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows, peer, boxes, statuses and the query counter are all reset, because the checks
        // below are on absolute counts.
        Db().Execute("DELETE FROM RZ_FPDKL_MX");
        StartPeer();
        for (const std::string& number : c.local) AddLocal(number);
        for (const std::string& number : c.server) peer->AddCertified(ServerInvoice(number, "2019-09-05 10:00:00"));
        script.Clear();
        statuses.clear();
        lostQueries = 0;
        Open();
        ASSERT_TRUE(window->CheckBox1->isChecked());
        // Queued after Open, so they are kept for the questions of the click.
        for (int answer : c.answers) script.Queue(answer);
        ByRange(QDate(2019, 9, 5), QDate(2019, 9, 5));
        window->btnDoReportClick();
        EXPECT_EQ(RequestsWith("getInvoiceCount"), 1);
        EXPECT_EQ(RequestsWith("getInvoiceDetails"), c.detailRequests);
        EXPECT_EQ(lostQueries, c.lostQueries);
        // A listed value of -1 stands for a click that ended before a list was made, and the page
        // is then empty.
        EXPECT_EQ(window->Html().isEmpty(), c.listed < 0);
        if (c.listed >= 0) {
            EXPECT_EQ(window->RowCount(), c.listed);
        }
        EXPECT_EQ(Count("SELECT count(*) FROM RZ_FPDKL_MX"), c.storedAfter);
        if (c.detailRequests > 0) {
            EXPECT_TRUE(BoxTexts().contains(QString::fromStdString(velto::results::UpdateAnnouncement(
                static_cast<long>(c.local.size()), static_cast<long>(c.server.size())))));
            ASSERT_FALSE(statuses.empty());
            // The status counts the records the server sent, not the rows added: 1 local and 3 on
            // the server report 3 although only 2 are new.
            EXPECT_EQ(statuses.back(), "更新完毕，共更新 " + std::to_string(c.server.size()) + " 条发票数据。");
            // The server's certification time replaced the local one; nothing local was deleted.
            EXPECT_EQ(Count("SELECT count(*) FROM RZ_FPDKL_MX WHERE RZSJ = '2019-09-05 10:00:00'"),
                      static_cast<std::int64_t>(c.server.size()));
        }
    }
}

// The server's records of invoices that are stored here update those rows in place, whatever cipher
// form and names the server sends: one row per code and number, and the list's and the table's
// counts and sums are those of the invoices.
TEST_F(PrintListTest, TheServersRecordsOfStoredInvoicesAddNoSecondRow) {
    const int kInvoices = 13;
    // Pads to the eight digits of an invoice number, so n = 1 gives 00007001 and n = 13 gives
    // 00007013.
    auto number = [](int n) {
        char text[16];
        std::snprintf(text, sizeof text, "%08d", 7000 + n);
        return std::string(text);
    };
    // Both cases must end with 13 rows. With 10 local and 13 on the server, 10 are updated and 3
    // added; with 13 local and 12 on the server, 12 are updated and the last one keeps its local
    // values.
    struct Case {
        const char* name;
        int local;   // invoices 1..local stored here
        int server;  // invoices 1..server held by the service
        std::vector<int> answers;
    } cases[] = {
        {"the server has more", 10, kInvoices, {}},
        {"the server has fewer, updated on the second question", kInvoices, 12, {platform::ui::IdNo, platform::ui::IdYes}},
    };
    reachable = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Db().Execute("DELETE FROM RZ_FPDKL_MX");
        StartPeer();
        for (int n = 1; n <= c.local; ++n) {
            Row row = Invoice(number(n));
            row["RZSJ"] = std::string("2019-09-05 09:00:00");
            row["RZYF"] = std::int64_t{1913};
            row["FPJE"] = 1000.0;
            row["FPSE"] = 130.0;
            // Differs from the buyer name the service sends, so a row cannot be matched by its
            // names.
            row["GF_QYMC"] = std::string("本地购方");
            Insert(row);
        }
        for (int n = 1; n <= c.server; ++n) {
            auto invoice = ServerInvoice(number(n), "2019-09-05 10:00:00");
            invoice.amount = "1000.00", invoice.tax = "130.00";
            // Eight of them in the service's own cipher form and with its names; one without a cipher.
            if (n <= 8) invoice.cipher = "0" + std::to_string(n) + "<>*/+-" + number(n), invoice.buyerName = "服务端购方";
            // Numbers 10 and above keep the text from ServerInvoice, which equals the local
            // cipher. The table thus mixes three kinds of cipher, and matching on the cipher alone
            // would add second rows for numbers 1 to 9.
            if (n == 9) invoice.cipher = "1";
            peer->AddCertified(invoice);
        }
        script.Clear();
        Open();
        for (int answer : c.answers) script.Queue(answer);
        ByRange(QDate(2019, 9, 5), QDate(2019, 9, 5));
        window->btnDoReportClick();
        ASSERT_EQ(RequestsWith("getInvoiceDetails"), 1);

        EXPECT_EQ(Count("SELECT count(*) FROM RZ_FPDKL_MX"), kInvoices);
        EXPECT_EQ(Count("SELECT count(*) FROM (SELECT DISTINCT FPDM, FPHM FROM RZ_FPDKL_MX)"), kInvoices);
        EXPECT_EQ(Count("SELECT count(*) FROM (SELECT FPDM, FPHM FROM RZ_FPDKL_MX GROUP BY FPDM, FPHM HAVING count(*) > 1)"), 0);
        // Summed in hundredths and rounded to whole numbers, so the comparison is exact: 13
        // invoices of 1000.00 give 1300000. One duplicate row would add 100000.
        EXPECT_EQ(Count("SELECT CAST(round(sum(FPJE) * 100) AS INTEGER) FROM RZ_FPDKL_MX"), kInvoices * 100000);
        EXPECT_EQ(Count("SELECT CAST(round(sum(FPSE) * 100) AS INTEGER) FROM RZ_FPDKL_MX"), kInvoices * 13000);
        // The stored rows keep their keys and the cipher text read from the sheet.
        for (int n = 1; n <= c.local; ++n)
            EXPECT_EQ(Count("SELECT count(*) FROM RZ_FPDKL_MX WHERE FPHM = ? AND FPID = ? AND FPMW = ?",
                            {number(n), "fpid" + number(n) + "00000000", "cipher" + number(n)}),
                      1)
                << number(n);
        // As many rows carry the server's time as it holds records: 13 in the first case, 12 in
        // the second, where one row stays at 09:00.
        EXPECT_EQ(Count("SELECT count(*) FROM RZ_FPDKL_MX WHERE RZSJ = '2019-09-05 10:00:00'"), c.server);

        EXPECT_EQ(window->RowCount(), kInvoices);
        EXPECT_DOUBLE_EQ(window->AmountSum(), kInvoices * 1000.0);
        EXPECT_DOUBLE_EQ(window->TaxSum(), kInvoices * 130.0);
        EXPECT_TRUE(window->Html().contains(QStringLiteral("13000.00"))) << window->Html().toStdString();
    }
}

TEST_F(PrintListTest, TheLimitOfFiveThousandRecords) {
    const std::string rangeRefusal = "当前认证区间内查询到的认证记录大于5000条，请缩短查询认证时间区间。";
    const std::string monthRefusal = "当前认证月份的认证记录大于5000条，请使用【按认证时间】方式，调整查询认证起、止时间范围后重试。";
    // The limit itself is still allowed: 5000 goes on to the details, 5001 stops without a list.
    // Over the limit, a longer range and a month get their own messages, while a single day gets
    // none.
    struct Case {
        const char* name;
        std::string count;
        bool byMonth;
        QDate from, to;
        QStringList boxes;
        int detailRequests;
    } cases[] = {
        {"5001 in one day: silent", "5001", false, QDate(2019, 9, 5), QDate(2019, 9, 5), {}, 0},
        {"5001 in a range", "5001", false, QDate(2019, 9, 1), QDate(2019, 9, 30), {QString::fromStdString(rangeRefusal)}, 0},
        {"5001 in a month", "5001", true, {}, {}, {QString::fromStdString(monthRefusal)}, 0},
        {"5000 is compared", "5000", false, QDate(2019, 9, 5), QDate(2019, 9, 5),
         {QString::fromStdString(velto::results::UpdateAnnouncement(1, 5000))}, 1},
    };
    reachable = true;
    // Stored once for the whole loop. The peer holds one matching record, so the update in the
    // 5000 case leaves the local row count at 1.
    AddLocal("00000001");
    peer->AddCertified(ServerInvoice("00000001", "2019-09-05 10:00:00"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The peer is kept across the cases, so its log is cleared to count the detail requests of
        // this case alone.
        peer->ClearRequests();
        script.Clear();
        Open();
        if (c.byMonth)
            ByMonth(2019, 9);
        else
            ByRange(c.from, c.to);
        // Replaces the next reply, which is the one to the count request; the detail request that
        // may follow gets the peer's normal answer.
        peer->InjectFault(testpeers::PeerFault::Raw(Summary(c.count)));
        window->btnDoReportClick();
        EXPECT_EQ(BoxTexts(), c.boxes);
        EXPECT_EQ(RequestsWith("getInvoiceDetails"), c.detailRequests);
        // In these cases a list appears exactly when the details were fetched.
        EXPECT_EQ(window->Html().isEmpty(), c.detailRequests == 0);
    }
}

TEST_F(PrintListTest, RefusedAndDamagedSummaries) {
    // A refusal shows the service's own message. A reply that cannot be parsed shows its raw text
    // and then a message of the window's own. An empty count is reported but the local rows are
    // still listed, and status 500 ends without box or list.
    struct Case {
        const char* name;
        testpeers::PeerFault fault;
        QStringList boxes;
        bool listed;
    } cases[] = {
        {"service refuses", testpeers::PeerFault::Raw(Envelope("", "1")), {QStringLiteral("服务暂停")}, false},
        {"query refused", testpeers::PeerFault::Raw(Envelope("", "0", "400201")), {QStringLiteral("查询失败")}, false},
        {"not a document", testpeers::PeerFault::Raw("<RESULT><CODE>0"),
         {QStringLiteral("<RESULT><CODE>0"), QStringLiteral("增值税远程查询汇总文件有误")}, false},
        {"no count", testpeers::PeerFault::Raw(Envelope("<JESUM>0.00</JESUM>")),
         {QStringLiteral("服务器返回的认证记录数“”不是有效的整数。")}, true},
        {"HTTP failure", testpeers::PeerFault::Status(500), {}, false},
    };
    reachable = true;
    AddLocal("00000001");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script.Clear();
        Open();
        ByRange(QDate(2019, 9, 5), QDate(2019, 9, 5));
        peer->InjectFault(c.fault);
        window->btnDoReportClick();
        EXPECT_EQ(BoxTexts(), c.boxes);
        EXPECT_EQ(!window->Html().isEmpty(), c.listed);
        // The log is not cleared between the cases, so 0 here covers the ones before as well: no
        // bad summary leads on to a detail request.
        EXPECT_EQ(RequestsWith("getInvoiceDetails"), 0);
    }
}

// A detail reply with a damaged invoice in its middle changes no local row.
TEST_F(PrintListTest, ABadRowMidReplyLeavesLocalRowsIntact) {
    reachable = true;
    AddLocal("00000001");
    // One text made of number, time, TJCS and amount, so a change to one of these values, or an
    // extra row, shows up in a single comparison.
    const auto before = Db().QueryValue("SELECT group_concat(FPHM || RZSJ || TJCS || FPJE, ';') FROM RZ_FPDKL_MX");
    auto invoice = [](const std::string& number, const std::string& tjcs) {
        return "<FP><RZYF>201909</RZYF><NSRSBH>" + std::string(kTaxpayer) + "</NSRSBH><RZSJ>2019-09-05 10:00:00</RZSJ><TJCS>" +
               tjcs + "</TJCS><FPDM>4400191130</FPDM><FPHM>" + number +
               "</FPHM><FP_KPRQ>2019-07-15</FP_KPRQ><FPJE>555.00</FPJE><FPSE>5.00</FPSE><FP_MW>cipher" + number +
               "</FP_MW><RZJGFL>0</RZJGFL></FP>";
    };
    Open();
    ByRange(QDate(2019, 9, 5), QDate(2019, 9, 5));
    // The replies are used in the order they are queued: this one answers the count request, the
    // next one the detail request. 3 against 1 local invoice makes the window fetch the details
    // without a question.
    peer->InjectFault(testpeers::PeerFault::Raw(Summary("3")));
    // The first invoice is valid and matches the stored row with the amount 555.00, and the second
    // has a TJCS that is no number. If the first were kept when the second fails, the comparison
    // with before would show it.
    peer->InjectFault(testpeers::PeerFault::Raw(
        Envelope(invoice("00000001", "2") + invoice("00000002", "x") + invoice("00000003", "1"))));
    window->btnDoReportClick();
    EXPECT_TRUE(BoxTexts().contains(QStringLiteral("解析增值税发票明晰文件时出错")));
    EXPECT_EQ(Db().QueryValue("SELECT group_concat(FPHM || RZSJ || TJCS || FPJE, ';') FROM RZ_FPDKL_MX"), before);
    // The list follows from the local rows as they are.
    EXPECT_EQ(window->RowCount(), 1);
}

// Each invoice of a detail reply starts from a cleared record: names, goods mark, kind and
// fixed-asset mark of one invoice never pass to the next.
TEST_F(PrintListTest, EachServerInvoiceStartsFromAClearedRecord) {
    Open();
    // The first invoice fills the names, QD_BZ, FP_LB and GDZC_BZ, and the second leaves them out,
    // so a value carried over would turn up in the second row. The reply is read from a file and
    // needs no request to the peer.
    const std::string reply = home.Write(
        "rzmx.xml",
        Envelope("<FP><RZYF>201909</RZYF><RZSJ>2019-09-05</RZSJ><TJCS>1</TJCS><FPDM>4400191130</FPDM><FPHM>00000011</FPHM>"
                 "<FP_KPRQ>2019-07-15</FP_KPRQ><FPJE>100.00</FPJE><FPSE>13.00</FPSE><FP_MW>1</FP_MW><XF_QYMC>销方甲</XF_QYMC>"
                 "<GF_QYMC>购方甲</GF_QYMC><QD_BZ>Y</QD_BZ><FP_LB>FJ</FP_LB><GDZC_BZ>Y</GDZC_BZ><RZJGFL>0</RZJGFL></FP>"
                 "<FP><RZYF>201909</RZYF><RZSJ>2019-09-06 11:00:00</RZSJ><TJCS>2</TJCS><FPDM>4400191130</FPDM>"
                 "<FPHM>00000012</FPHM><FP_KPRQ>2019-07-16</FP_KPRQ><FPJE>200.00</FPJE><FPSE>26.00</FPSE>"
                 "<FP_MW>cipher12</FP_MW><RZJGFL>0</RZJGFL></FP>"));
    EXPECT_EQ(window->UpdateLocalFromServer(reply), 2);
    EXPECT_EQ(statuses.back(), "更新完毕，共更新 2 条发票数据。");
    auto text = [this](const std::string& sql) { return platform::db::DbValueText(Db().QueryValue(sql)); };
    // Three conversions show in the expected text: FP_LB "FJ" is stored as F, a time without a
    // clock part gets 10:00:00, and the cipher "1" is replaced by code, number and certification
    // day, 4400191130 + 00000011 + 2019-09-05.
    EXPECT_EQ(text("SELECT XF_QYMC || GF_QYMC || QD_BZ || FPLX || RZSJ || FPMW FROM RZ_FPDKL_MX WHERE FPHM = '00000011'"),
              "销方甲购方甲YF2019-09-05 10:00:00440019113000000011" "2019-09-05");
    // coalesce is needed because joining a NULL with || makes the whole text NULL. What remains is
    // Z, the kind an invoice gets when FP_LB is missing.
    EXPECT_EQ(text("SELECT coalesce(XF_QYMC, '') || coalesce(GF_QYMC, '') || FPLX || coalesce(GDZC, '') FROM RZ_FPDKL_MX "
                   "WHERE FPHM = '00000012'"),
              "Z");
    EXPECT_NE(text("SELECT coalesce(QD_BZ, '') FROM RZ_FPDKL_MX WHERE FPHM = '00000012'"), "Y");
}

TEST_F(PrintListTest, CompareBoxAndItsSetting) {
    // With IntimeMode 1, a reachable server and the setting off, showing the window asks whether
    // the comparison shall stay off: No turns it on again, Yes leaves it off. GDDT is not asked.
    // The "dybd" line holds the opposite of PrintCompare, so setting 1 is written as dybd=0 and
    // setting 0 as dybd=1.
    struct Case {
        const char* name;
        int intime;
        int setting;
        bool reachable;
        const char* area;
        std::vector<int> answers;
        bool asked;
        bool checked, enabled;
        int settingAfter;
        const char* saved;  // the "dybd" line written, or nullptr when nothing was written
    } cases[] = {
        {"on, reachable", 1, 1, true, "", {}, false, true, true, 1, nullptr},
        // A server that cannot be reached for now only switches the box off.
        {"on, unreachable", 1, 1, false, "", {}, false, false, false, 1, nullptr},
        {"off, reachable, kept on", 1, 0, true, "", {platform::ui::IdNo}, true, true, true, 1, "dybd=0"},
        {"off, reachable, confirmed", 1, 0, true, "", {platform::ui::IdYes}, true, false, true, 0, "dybd=1"},
        {"off in GDDT", 1, 0, true, "GDDT", {}, false, false, true, 0, "dybd=1"},
        {"batch mode", 0, 1, true, "", {}, false, false, true, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed per case, so a "dybd" line found afterwards was written by this showing.
        std::filesystem::remove(velto::SettingsFilePath());
        script.Clear();
        velto::Sys().IntimeMode = c.intime;
        velto::Sys().PrintCompare = static_cast<std::uint8_t>(c.setting);
        velto::Sys().Area = c.area;
        reachable = c.reachable;
        // Queued before Open here, because the question comes up while the window is being shown.
        for (int answer : c.answers) script.Queue(answer);
        Open();
        EXPECT_EQ(!script.Boxes().empty(), c.asked);
        if (c.asked) {
            EXPECT_EQ(script.Boxes()[0].text.toStdString(), velto::results::CompareOffQuestion());
            EXPECT_EQ(script.Boxes()[0].caption, QStringLiteral("系统提示"));
        }
        EXPECT_EQ(window->CheckBox1->isChecked(), c.checked);
        EXPECT_EQ(window->CheckBox1->isEnabled(), c.enabled);
        EXPECT_EQ(velto::Sys().PrintCompare, c.settingAfter);
        if (c.saved == nullptr) {
            EXPECT_EQ(SettingsText().find("dybd"), std::string::npos) << SettingsText();
        } else {
            EXPECT_NE(SettingsText().find(c.saved), std::string::npos) << SettingsText();
        }
    }

    // The operator's changes reach the settings file at once.
    velto::Sys().IntimeMode = 1;
    velto::Sys().PrintCompare = 1;
    velto::Sys().Area = "";
    reachable = true;
    Open();
    // Drops what showing the window may have recorded, so the size checked below counts the boxes
    // of the click.
    script.Clear();
    // Switching the box off asks for confirmation, and this Yes lets the click go through; the
    // later click that switches it on has no answer queued.
    script.Queue(platform::ui::IdYes);
    window->CheckBox1->click();
    EXPECT_EQ(BoxTexts().size(), 1);
    EXPECT_EQ(velto::Sys().PrintCompare, 0);
    EXPECT_NE(SettingsText().find("dybd=1"), std::string::npos);
    window->CheckBox1->click();
    EXPECT_EQ(velto::Sys().PrintCompare, 1);
    EXPECT_NE(SettingsText().find("dybd=0"), std::string::npos);
    // In batch mode the box changes nothing but the file is still written as it stands.
    velto::Sys().IntimeMode = 0;
    Open();
    // click() does nothing on a disabled box, so it is enabled first to make sure the handler
    // runs.
    window->CheckBox1->setEnabled(true);
    window->CheckBox1->click();
    EXPECT_EQ(velto::Sys().PrintCompare, 1);
    // TearDown does not reset IntimeMode, so the test puts it back itself.
    velto::Sys().IntimeMode = 1;
}

// With the box checked when the window was shown, ordinary invoices are left out until it is shown
// again.
TEST_F(PrintListTest, SpecialInvoicesOnlyWhileTheComparisonWasOnAtShowing) {
    AddLocal("00000001");
    AddLocal("00000002", "P");
    reachable = false;  // no comparison, but the box's state at showing still selects the filter
    velto::Sys().PrintCompare = 1;
    Open();
    // Shown unreachable: the box went off after the filter was taken from it.
    EXPECT_TRUE(window->SpecialOnly());
    ByMonth(2019, 9);
    window->btnDoReportClick();
    EXPECT_EQ(window->RowCount(), 1);
    // The second showing takes the filter from the box, which the first showing had switched off
    // because the server was out of reach. The "P" invoice now joins the list and the count goes
    // from 1 to 2.
    window->PrepareShow();
    EXPECT_FALSE(window->SpecialOnly());
    window->btnDoReportClick();
    EXPECT_EQ(window->RowCount(), 2);
}

}  // namespace
