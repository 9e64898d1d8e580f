// The main window's report windows over a real main window: the statistics window over the loopback
// certification service, the PDF result list opening a PDF made by the test, the browser on a local
// and a loopback http page, the seller grid's rows and footer, the about box, and the outside
// transport scanning program started with its arguments and ended alone (a script stands in for it).
#include <QComboBox>
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <httplib.h>
#include <thread>

#include "platform/db/Database.h"
#include "platform/ui/DataGrid.h"
#include "platform/win/Registry.h"
#include "tests/peers/CertificationPeer.h"
#include "tests/velto/mainwindow/MainWindowFixture.h"
#include "velto/core/ProgramHooks.h"
#include "velto/core/SettingsFile.h"
#include "velto/core/Tdbm.h"
#include "velto/mainwindow/reportrules/StatisticsReport.h"
#include "velto/mainwindow/reports/TfrmAbout.h"
#include "velto/mainwindow/reports/TfrmIE.h"
#include "velto/mainwindow/reports/TfrmPdfReport.h"
#include "velto/mainwindow/reports/TfrmXfnsr.h"
#include "velto/mainwindow/reports/TfrmYctjcx.h"
#include "velto/mainwindow/reports/VehicleScanHost.h"
#include "velto/mainwindow/setup/TfrmDial.h"
#include "velto/service/CertificationSession.h"
#include "velto/service/RequestEncoding.h"
#include "velto/service/ServiceHooks.h"

using namespace platform::db;

namespace {

namespace fs = std::filesystem;

// One number serves as the enterprise folder's name, the signed-in taxpayer, the peer's account
// and the buyer on the test invoice. These have to agree, so take it from here and do not retype
// it.
constexpr char kTaxpayer[] = "91440300MA5ABCDE1X";

// Gives each test an enterprise folder of its own and a session that already counts as logged in.
// Only a test that calls OpenDatabase swaps the global dbm for the fixture's module, and TearDown
// undoes exactly that.
class ReportWindowsTest : public MainWindowTest {
protected:
    // The base set-up runs first because the enterprise folder is made inside the folder the base
    // supplies. Tests that need the logged-out state set ServerLoggedIn back to 0 themselves.
    void SetUp() override {
        MainWindowTest::SetUp();
        // The closing slash matters: file names are appended directly, as in enterprise +
        // "REPT/201912.pdf".
        enterprise = folder.Path() + "/" + kTaxpayer + "/";
        fs::create_directories(enterprise);
        sys().AppFolder = enterprise;
        sys().NSRSBH = kTaxpayer;
        sys().ServerLoggedIn = 1;
    }
    void TearDown() override {
        // Without this guard a test that never opened the database would put the null in saved
        // into dbm. The pointer goes back before the module's database closes, so dbm does not
        // name a closed module.
        if (opened) {
            dbm = saved;
            module.CloseDatabase();
        }
        MainWindowTest::TearDown();
    }
    // Creates the database file, opens it and then points dbm at the module. If opening fails, the
    // assertion leaves this helper before the swap, so opened stays false and TearDown leaves dbm
    // alone.
    void OpenDatabase() {
        module.SetDatabasePassword("pw-123456");
        // Both callbacks do nothing, so messages and status texts from the module do not reach the
        // boxes a test counts.
        module.SetReporter({[](const std::string&, const std::string&, MessageIcon) {}, [](const std::string&) {}});
        module.CreateDatabaseFile(enterprise + kEnterpriseDatabaseName);
        ASSERT_TRUE(module.OpenDatabaseFile(enterprise));
        saved = dbm;
        dbm = &module;
        opened = true;
    }
    // A one-page PDF written by Qt's own PDF writer.
    std::string MakePdf(const std::string& path) {
        QPdfWriter writer(QString::fromStdString(path));
        QPainter painter(&writer);
        painter.drawText(QPointF(100, 100), QStringLiteral("企业认证结果清单 2019-12"));
        // Ending the painter completes the document on disk, so a caller can open or copy the file
        // as soon as the path is returned. No new page is requested, which is why the page count
        // is 1.
        painter.end();
        return path;
    }

    std::string enterprise;
    // Belongs to the fixture, so it outlives the windows a test opens on its datasets and is still
    // there when TearDown closes the database.
    Tdbm module;
    // The former value of dbm; it means something only while opened is true.
    Tdbm* saved = nullptr;
    bool opened = false;
};

}  // namespace

TEST_F(ReportWindowsTest, SellerGridShowsTheRowsAndCountsThemInItsFooter) {
    OpenDatabase();
    // Both rows carry the same QYSH, so a footer of 2 has to be a count of rows; counting distinct
    // numbers in that column would give 1.
    for (const char* name : {"上海供货公司", "北京喆&堃科技有限公司"})
        module.DAODatabase1()->Execute("INSERT INTO RZ_QY_XFNSR (QYSH, QYMC, ADDR) VALUES (?, ?, ?)",
                                       {std::string("310101199001011234"), std::string(name), std::string("中国")});
    module.dtXfnsr.Close();  // not opened by anything before the window
    Open();
    ShowXfnsrForm(window.get());
    TfrmXfnsr* first = XfnsrForm();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->DBGridEh1->View()->model()->rowCount(), 2);
    EXPECT_EQ(first->DBGridEh1->FooterText("QYSH"), "合计：");
    EXPECT_EQ(first->DBGridEh1->FooterText("QYMC"), "2");
    EXPECT_EQ(first->DBGridEh1->View()->model()->headerData(first->DBGridEh1->Model().column("QYMC"), Qt::Horizontal),
              "销货方企业名称");
    // A second show must bring back the existing window: the pointer stays the same and the strip
    // still has one tab.
    ShowXfnsrForm(window.get());
    EXPECT_EQ(XfnsrForm(), first);
    EXPECT_EQ(window->TabStrip()->count(), 1);
    EXPECT_EQ(window->TabStrip()->tabText(0), "销货方维护");

    // A row added through the grid's dataset moves the footer.
    module.dtXfnsr.Append();
    module.dtXfnsr.SetValue("QYSH", std::string("440300199001011234"));
    module.dtXfnsr.SetValue("QYMC", std::string("深圳新公司"));
    // No refresh is called between Post and the footer check, so the grid has to follow its
    // dataset by itself, going from 2 to 3.
    module.dtXfnsr.Post();
    EXPECT_EQ(first->DBGridEh1->FooterText("QYMC"), "3");
    first->btnRetn->click();
    // Deferred deletions wait for an event loop, and the test is not running one here. Delivering
    // them by hand lets the closed window go before the accessor is checked for null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(XfnsrForm(), nullptr);
}

TEST_F(ReportWindowsTest, PdfResultListOpensTheMonthsFile) {
    Open();
    ShowPdfReportForm(window.get());
    TfrmPdfReport* form = PdfReportForm();
    ASSERT_NE(form, nullptr);
    const std::string made = MakePdf(folder.Path() + "/made.pdf");
    EXPECT_TRUE(form->OpenPdf(QString::fromStdString(made)));
    EXPECT_EQ(form->Document->pageCount(), 1);
    EXPECT_FALSE(form->OpenPdf(QString::fromStdString(folder.Path() + "/missing.pdf")));

    std::vector<std::string> asked;
    // The two callbacks replace the service calls and log what they were given. The first supplies
    // the server's file name, the second puts a file at the local path, and both answer 100, after
    // which the form shows the list.
    form->SetService(
        [&](int month, std::string& serverFile) {
            asked.push_back("report " + std::to_string(month));
            serverFile = "rzqd_201912.pdf";
            return 100;
        },
        [&](const std::string& serverFile, const std::string& local) {
            asked.push_back("download " + serverFile + " " + local);
            // copy_file creates no folders, so REPT has to exist by the time the form asks for the
            // download. Overwriting is allowed because the second successful run later in this
            // test writes the same 201912.pdf.
            fs::copy_file(made, local, fs::copy_options::overwrite_existing);
            return 100;
        });
    form->edtYear->setValue(2019);
    // The index counts from 0, so 11 is December.
    form->cbxMonth->setCurrentIndex(11);
    form->BitBtn1Click();
    // The order is part of the check: the name returned by the first call is what the second one
    // asks for. December 2019 reaches the service as 1916, while the local file is named 201912.
    EXPECT_EQ(asked, std::vector<std::string>({"report 1916", "download rzqd_201912.pdf " + enterprise + "REPT/201912.pdf"}));
    EXPECT_EQ(form->Document->pageCount(), 1);

    // Without the server's session "确定" runs the server login (the program's dialog in the
    // command table, against the loopback service). Cancelled: nothing is asked.
    testpeers::CertificationPeer peer;
    ASSERT_TRUE(peer.Start());
    peer.AddAccount(kTaxpayer, "czy01", "Secret-77");
    // Code and password repeat the account just added to the peer, so a login confirmed without
    // typing can succeed.
    sys().OperatorCode = "czy01";
    sys().ServerPassword = "Secret-77";
    sys().RzServerUrl = peer.Url();
    window->Commands().Register(show::kServerLoginDialog, [this](int) { ShowServerLoginDialog(window.get()); });
    // The clerk's answer to each dialog that comes up: the login dialog, then the welcome box.
    std::vector<std::string> dialogs;
    // Answers modal dialogs from timers, because BitBtn1Click does not return while a dialog is
    // up. The caller must keep the returned pointer for the length of the click: the function
    // holds only a weak pointer to itself, which avoids an ownership cycle and stops the polling
    // once the caller lets go.
    auto answer = [&dialogs](bool logIn) {
        auto next = std::make_shared<std::function<void()>>();
        *next = [&dialogs, logIn, weak = std::weak_ptr<std::function<void()>>(next)] {
            // Looks again in 10 ms, but only while the caller still holds the function; a timer
            // that fires later finds the weak pointer empty and sets no new one.
            auto again = [weak] {
                if (auto self = weak.lock()) QTimer::singleShot(10, *self);
            };
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* dial = qobject_cast<TfrmDial*>(modal)) {
                dialogs.push_back("login");
                // The next look is set up before the click, since a successful login brings up the
                // welcome box, which may hold the click until it is answered. After a cancel no
                // further dialog is expected, so the chain ends.
                if (logIn) again();
                (logIn ? dial->btnConnect : dial->Button2)->click();
            } else if (auto* welcome = qobject_cast<TfrmWelcome*>(modal)) {
                dialogs.push_back("welcome");
                welcome->accept();
            } else {
                // No dialog it knows is up yet, so it keeps waiting.
                again();
            }
        };
        QTimer::singleShot(0, *next);
        return next;
    };
    testpeers::PeerKey key;
    ServiceKey serviceKey;
    ASSERT_TRUE(ServiceKeyFromHex(key.modulusHex, key.publicExponentHex, serviceKey));
    // The client encodes its requests with this key, so it has to be the peer's own public key for
    // the peer to read them.
    SetServiceKey(serviceKey);
    // The first half of the test left two entries in the log and a valid session; all of it is
    // reset so that the next checks see only the cancelled login.
    asked.clear();
    boxes.Clear();
    sys().ServerLoggedIn = 0;
    {
        // Naming the result keeps it alive to the end of the block. A discarded temporary would be
        // gone before the click, and the polling would stop after its first look.
        auto pending = answer(false);
        form->BitBtn1Click();
    }
    EXPECT_EQ(dialogs, std::vector<std::string>({"login"}));
    EXPECT_TRUE(asked.empty());
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "请先建立网络连接并登录到税局网络认证服务器。");

    // Logged in there: the list is asked for and shown.
    dialogs.clear();
    boxes.Clear();
    {
        auto pending = answer(true);
        form->BitBtn1Click();
    }
    EXPECT_EQ(dialogs, std::vector<std::string>({"login", "welcome"}));
    EXPECT_EQ(sys().ServerLoggedIn, 1);
    // The streamed text is evaluated only when the check fails, that is when there is at least one
    // box, so index 0 exists.
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text.toStdString();
    EXPECT_EQ(asked, std::vector<std::string>({"report 1916", "download rzqd_201912.pdf " + enterprise + "REPT/201912.pdf"}));
    EXPECT_EQ(form->Document->pageCount(), 1);
    ClearServiceKey();
}

TEST_F(ReportWindowsTest, StatisticsWindowShowsTheServicesFiguresAndClearsOnFailure) {
    testpeers::CertificationPeer peer;
    ASSERT_TRUE(peer.Start());
    peer.AddAccount(kTaxpayer, "czy01", "Secret-77");
    // Puts the certification into December 2019, the month queried first below; November then has
    // nothing to report.
    peer.SetCertificationTime("2019-12-05 10:00:00");
    testpeers::PeerKey key;
    ServiceKey serviceKey;
    ASSERT_TRUE(ServiceKeyFromHex(key.modulusHex, key.publicExponentHex, serviceKey));
    SetServiceKey(serviceKey);
    sys().OperatorCode = "czy01";
    sys().ServerPassword = "Secret-77";
    // The service's boxes reach the operator through the program's hooks, installed as the program
    // installs them at entry.
    ProgramHooks hooks;
    // Routes the service's messages through the same message box function as the windows, so the
    // test can count them in boxes.
    hooks.messageBox = [](const std::string& text, const std::string& caption, MessageIcon icon) {
        platform::ui::MessageBox(nullptr, QString::fromStdString(text), QString::fromStdString(caption),
                                 platform::ui::Buttons::Ok, icon);
    };
    hooks.statusText = [](const std::string&) {};
    InstallProgramHooks(hooks, nullptr);
    // The start-up puts the launcher's address in use, so the peer is the launcher's server.
    sys().ServerBaseUrl = peer.Url();
    sys().RzServerUrl = peer.Url();

    // One invoice of 1000.00 and 130.00 certified in December 2019.
    {
        // The record keeps plain pointers to recognition and detail, so both have to live until
        // rzSubmit returns.
        velto::scan::RecognitionRecord recognition;
        velto::scan::InvoiceDetailRecord detail;
        velto::scan::ScanInvoiceRecord record;
        velto::scan::SetFieldText(record.taxpayerNumber, kTaxpayer);
        recognition.SetCipher("012345678901234567890123456789012345678901234567890123456789012345678901234567890123");
        recognition.SetCode("1100192130");
        recognition.SetNumber("80000001");
        recognition.SetDate("191201");
        recognition.SetBuyerId(kTaxpayer);
        recognition.SetSellerId("310101199001011234");
        recognition.SetAmount("1000.00");
        recognition.SetTax("130.00");
        record.recognition = &recognition;
        record.detail = &detail;
        CertificationSettings settings;
        settings.taxpayerNumber = kTaxpayer;
        settings.operatorCode = "czy01";
        settings.serverPassword = "Secret-77";
        settings.serverUrl = peer.Url();
        CertificationSession session(settings);
        // The submission must return 0 before the window is opened; without a certified invoice
        // the December query would have nothing to show.
        ASSERT_EQ(session.rzSubmit(&record), 0);
    }

    Open();
    ShowYctjcxForm(window.get());
    TfrmYctjcx* form = YctjcxForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(window->TabStrip()->tabText(0), "统计查询");
    form->edtYear->setValue(2019);
    form->cbxMonth->setCurrentIndex(11);
    form->btnYctjcxClick();
    StatisticsReply expected{};
    // The first two entries both hold the single invoice; the empty braces leave the remaining
    // ones at zero.
    expected[0] = expected[1] = {1, 1000.00, 130.00};
    // The expected text comes from the program's own formatter, so this compares the figures and
    // the month and does not pin the layout. The table's title is checked separately in the saved
    // file.
    EXPECT_EQ(form->RichEdit1->toPlainText().toStdString(), FormatStatisticsReport(2019, 12, expected));
    EXPECT_TRUE(boxes.Boxes().empty());

    // A month without certifications: the service's message, and the old table is gone.
    form->cbxMonth->setCurrentIndex(10);
    form->btnYctjcxClick();
    EXPECT_TRUE(form->RichEdit1->toPlainText().isEmpty());
    ASSERT_EQ(boxes.Boxes().size(), 1u);

    // This local hides the fixture's member of the same name. The test opens no database, so the
    // member is not needed here.
    const std::string saved = folder.Path() + "/tj.txt";
    // The failed November query emptied the text, so December is asked for again to have something
    // to save.
    form->cbxMonth->setCurrentIndex(11);
    form->btnYctjcxClick();
    form->btnSaveitClick(QString::fromStdString(saved));
    std::ifstream in(saved);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("网上认证结果统计表"), std::string::npos);
    // The parent folders do not exist, so the file cannot be created, and the failure must show up
    // as a box for the operator.
    form->btnSaveitClick(QString::fromStdString(folder.Path() + "/no/such/folder/tj.txt"));
    EXPECT_TRUE(boxes.Boxes().back().text.startsWith(QStringLiteral("无法打开文件 '"))) << boxes.Boxes().back().text.toStdString();
    ClearServiceKey();
    SetMessageBoxHandler({});

    // Without the server login the window does not open.
    form->CloseDocument();
    // The old window has to be really gone, or the accessor could still return it and the final
    // null check would say nothing about the refused opening.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    sys().ServerLoggedIn = 0;
    ShowYctjcxForm(window.get());
    EXPECT_EQ(YctjcxForm(), nullptr);
}

TEST_F(ReportWindowsTest, BrowserShowsLocalAndLoopbackPagesInOneWindow) {
    const std::string page = folder.Path() + "/notice.html";
    // The temporary stream closes at the end of this statement, so the page is complete on disk
    // before the browser reads it.
    std::ofstream(page) << "<html><head><title>税局公告</title></head><body><p>本地公告</p></body></html>";
    httplib::Server server;
    server.Get("/gg.html", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("<html><head><title>网上公告</title></head><body><p>环回公告</p></body></html>",
                        "text/html; charset=utf-8");
    });
    // The system picks a free port, and binding before the thread starts makes its number known
    // for the address built below.
    int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });

    Open();
    ShowWebPage(window.get(), QString::fromStdString(page));
    TfrmIE* browser = WebPageForm();
    ASSERT_NE(browser, nullptr);
    EXPECT_NE(browser->CppWebBrowser1->toPlainText().indexOf("本地公告"), -1);
    EXPECT_EQ(browser->windowTitle(), "税局公告- Internet Explorer");
    const QString remote = QStringLiteral("http://127.0.0.1:%1/gg.html").arg(port);
    // The second page goes into the window already open, which gives the back button a page to
    // return to.
    ShowWebPage(window.get(), remote);
    EXPECT_EQ(WebPageForm(), browser);
    EXPECT_NE(browser->CppWebBrowser1->toPlainText().indexOf("环回公告"), -1);
    EXPECT_EQ(browser->cbxUrl->currentText(), remote);
    // Going back must restore the title along with the content, not just the text.
    browser->btnPrev->click();
    EXPECT_NE(browser->CppWebBrowser1->toPlainText().indexOf("本地公告"), -1);
    EXPECT_EQ(browser->windowTitle(), "税局公告- Internet Explorer");
    // listen_after_bind returns only once the server is stopped, so joining first would wait
    // forever.
    server.stop();
    serving.join();
}

TEST_F(ReportWindowsTest, AboutBoxShowsTheVersionAndClosesOnItsButton) {
    Open();
    TfrmAbout box(window.get());
    EXPECT_EQ(box.lblVerStr->text(), "版本号：V02.0.20190827.1600");
    EXPECT_EQ(box.size(), QSize(472, 283));
    box.show();
    // A release as Qt reports it: the left button is the one that changed, and none is held any
    // more.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // sendEvent delivers at once, so result and visibility can be checked on the next lines
    // without an event loop.
    QCoreApplication::sendEvent(box.lblquit, &release);
    EXPECT_EQ(box.result(), QDialog::Accepted);
    EXPECT_FALSE(box.isVisible());
}

TEST_F(ReportWindowsTest, TheScanningProgramGetsItsArgumentsAndOnlyOurChildIsEnded) {
    const std::string program = folder.Path() + "/YSFP/Vandrik.exe";
    fs::create_directories(folder.Path() + "/YSFP");
    // The script writes each argument on a line of its own to a file beside itself. It then uses
    // exec, so sleep takes over the same process and ending that process leaves no second one
    // behind.
    std::ofstream(program) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\nexec sleep 60\n";
    fs::permissions(program, fs::perms::owner_all);
    // The blank, the quote and the semicolon would split the argument or start a command if the
    // path ever went through a shell unquoted.
    const std::string spaced = folder.Path() + "/企业 甲'; echo x/";
    fs::create_directories(spaced);
    sys().AppFolder = spaced;
    Open();

    // A process of the same name that this program did not start.
    fs::create_directories(folder.Path() + "/other");
    fs::copy_file(program, folder.Path() + "/other/Vandrik.exe");
    QProcess stranger;
    stranger.start(QString::fromStdString(folder.Path() + "/other/Vandrik.exe"), {QStringLiteral("stranger")});
    ASSERT_TRUE(stranger.waitForStarted(5000));

    VehicleScanHost host(params.programFolder);
    sys().ScannerUnavailable = 1;
    // With the scanner unavailable Run refuses with a box, yet the registry values checked below
    // are already written: YsfpType holds the second argument, 1, and Path the enterprise folder.
    EXPECT_FALSE(host.Run(window.get(), 1));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "运行认证扫描程序认证前，请先安装扫描仪驱动程序并接通扫描仪!");
    EXPECT_EQ(platform::win::RegistryReadString(kMirrorRegistryKey, "YsfpType").value_or(""), "1");
    EXPECT_EQ(platform::win::RegistryReadString(kMirrorRegistryKey, "Path").value_or(""), spaced);

    sys().ScannerUnavailable = 0;
    // Clears any earlier output so the loop below reads only what this run writes; removing a file
    // that does not exist is no error.
    fs::remove(program + ".args");
    ASSERT_TRUE(host.Run(window.get(), 2));
    EXPECT_EQ(platform::win::RegistryReadString(kMirrorRegistryKey, "YsfpType").value_or(""), "2");
    std::string args;
    // The child writes its file in its own time, so this waits up to 200 × 20 ms, four seconds. An
    // empty file counts as not ready, since the shell creates it before printing into it.
    for (int i = 0; i < 200 && args.empty(); ++i) {
        QThread::msleep(20);
        std::ifstream in(program + ".args");
        args.assign(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_EQ(args, spaced + "\n");  // one argument, as it is
    EXPECT_TRUE(host.ChildRunning());
    host.EndChild();
    EXPECT_FALSE(host.ChildRunning());
    EXPECT_EQ(stranger.state(), QProcess::Running);
    // Ends the other process explicitly and waits for it, so the QProcess is not destroyed while
    // it is still running.
    stranger.kill();
    stranger.waitForFinished(5000);

    // With the program file gone, Run has to report that it cannot be found instead of starting
    // anything.
    fs::remove(program);
    EXPECT_FALSE(host.Run(window.get(), 0));
    EXPECT_NE(boxes.Boxes().back().text.indexOf("找不到运输发票扫描程序"), -1);
}
