// A clerk's day with the real program, in this process on Qt's offscreen platform, on a temporary
// program folder, against the loopback certification service: started with the launcher parameter,
// the login and the network check through the acceptance framework pass, the start-page tiles show,
// "网络检测" says the network works, "切换用户" (hidden from the menus, run as its command) logs in
// again, the "自动扫描认证" tile opens the real-time scan window whose run reads, stores and certifies
// the day's invoice pages, "查询" lists them as passed, "清单打印" prints the result list to a PDF file
// (read back with pdftotext), "申报进项数据导出" writes the declaration file (checked with xmllint),
// "数据库维护" backs the month up (the archive read with Python's zipfile), the result list is queried
// again with the comparison against the service (which also holds an invoice certified at its desk:
// one row per invoice afterwards), another program's message
// 1324 opens the automatic scan, the exit command logs "退出系统" and makes the backup. Then the same
// start with the service down: the check fails with its message, the real-time commands are off, and
// nothing of the first day is lost. Nothing is set by hand: the program folder holds only what an
// installer leaves (acceptance address, service key, and image files as this office's page source),
// and the pages are drawn by the tests' page maker into the image folder.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QTimer>
#include <QTableView>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QTabWidget>
#include <QToolButton>
#include <QProcess>
#include <QRadioButton>
#include <QStatusBar>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <functional>
#include <string>
#include <vector>

#include "platform/db/Database.h"
#include "platform/db/DbValue.h"
#include "platform/ui/MessageBox.h"
#include "platform/win/PrivateProfile.h"
#include "tests/peers/CertificationPeer.h"
#include "tests/support/Oracle.h"
#include "tests/support/TempDir.h"
#include "tests/support/pages/InvoicePageMaker.h"
#include "velto/app/Program.h"
#include "velto/app/QtLauncherHost.h"
#include "velto/core/LauncherEntry.h"
#include "velto/core/LauncherParam.h"
#include "velto/core/SettingsFile.h"
#include "velto/core/SysParams.h"
#include "velto/core/Tdbm.h"
#include "velto/mainwindow/MainWindowGlobals.h"
#include "velto/mainwindow/StartPage.h"
#include "velto/mainwindow/TfrmQoTessimor.h"
#include "velto/query/QueryGridModel.h"
#include "velto/query/TfrmQuery.h"
#include "velto/results/TfrmBkup.h"
#include "velto/results/TfrmPrintzs.h"
#include "velto/results/TfrmSbexpo.h"
#include "velto/scan/window/TfrmScan.h"
#include "velto/mainwindow/accounts/TfrmUser.h"
#include "velto/mainwindow/accounts/TfrmYhadd.h"
#include "velto/mainwindow/login/TfrmLogin.h"
#include "velto/mainwindow/setup/TfrmSetup.h"
#include "velto/results/TfrmBatchReceive.h"
#include "velto/results/TfrmPilax.h"

using namespace velto;

namespace {

constexpr char kTaxpayer[] = "91110108MA01DEMO8X";

// The program's entry with the message loop replaced by the clerk's actions.
class ClerkHost : public QtLauncherHost {
public:
    ClerkHost(int& argc, char** argv, std::function<void()> clerk) : QtLauncherHost(argc, argv), clerk_(std::move(clerk)) {}
    int RunMessageLoop() override {
        QApplication::processEvents();
        if (clerk_) clerk_();
        return 0;
    }

private:
    std::function<void()> clerk_;
};

class ClerkDayTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* h = std::getenv("VELTO_HOME")) savedHome_ = h;
        setenv("VELTO_HOME", home.Path().c_str(), 1);
        // This office has no scanner: SANE is given no backend to load.
        setenv("SANE_CONFIG_DIR", sane.Path().c_str(), 1);
        sane.Write("dll.conf", "");
        ASSERT_TRUE(peer.Start());
        // The installation's acceptance address and service key: the loopback service answers the
        // framework too. This office takes its pages from the numbered image files the scanner
        // station leaves in the image folder.
        const std::string settings = SettingsFilePath();
        platform::win::WriteProfileString(kSetupSection, "AcceptAddress", peer.Url(), settings);
        platform::win::WriteProfileString(kSetupSection, "ServiceKeyN", testpeers::PeerKey{}.modulusHex, settings);
        platform::win::WriteProfileString(kSetupSection, "ServiceKeyE", testpeers::PeerKey{}.publicExponentHex, settings);
        platform::win::WriteProfileString(kSetupSection, "FromFile", "1", settings);
    }
    void TearDown() override {
        if (savedHome_.empty())
            unsetenv("VELTO_HOME");
        else
            setenv("VELTO_HOME", savedHome_.c_str(), 1);
    }

    // Starts the program as the launcher does, lets the clerk act on its main window, and ends it as
    // the end of the message loop ends it.
    void Day(const std::function<void(TfrmQoTessimor&)>& clerk) {
        DayAs({kTaxpayer, "演示科技有限公司", "", "", url, "", "demo", "", "", "", "", "", ""}, clerk);
    }
    // The same with other launcher fields (another enterprise, or none: the login dialog).
    // `atStart` runs once the application exists, before the main window is made (to answer the login
    // dialog).
    void DayAs(const std::vector<std::string>& launcherFields, const std::function<void(TfrmQoTessimor&)>& clerk,
               const std::function<void()>& atStart = {}) {
        // A fresh process's state.
        ResetSysParams();
        NetworkReachable = false;
        OnlineFlag = false;
        MainWindowReady = false;
        std::string param = EncodeLauncherParam(launcherFields);
        std::vector<char> arg(param.begin(), param.end());
        arg.push_back('\0');
        char name[] = "Velto";
        char* argv[] = {name, arg.data(), nullptr};
        int qtArgc = 1;
        Program program;
        bool acted = false;
        ClerkHost host(qtArgc, argv, [&] {
            ASSERT_NE(program.MainWindow(), nullptr);
            acted = true;
            clerk(*program.MainWindow());
        });
        SetStartupStep(StartupObject::DataModule, [&program, &atStart] {
            if (atStart) atStart();
            program.CreateDataModule();
        });
        SetStartupStep(StartupObject::MainWindow, [&program] { program.CreateMainWindow(); });
        WinMain(2, argv, host);
        program.Close();
        SetStartupStep(StartupObject::DataModule, nullptr);
        SetStartupStep(StartupObject::MainWindow, nullptr);
        EXPECT_TRUE(acted);
    }

    std::string EnterpriseFolder(const std::string& taxpayer = kTaxpayer) const { return home.Path() + "/" + taxpayer + "/"; }

    // Acts on the next modal window of type T once it is up (a dialog the program opens and runs).
    template <class T>
    static void WhenModal(std::function<void(T*)> act, int tries = 2000) {
        QTimer::singleShot(5, [act, tries] {
            if (auto* window = qobject_cast<T*>(QApplication::activeModalWidget())) {
                act(window);
                return;
            }
            if (tries > 0) WhenModal<T>(act, tries - 1);
        });
    }

    std::vector<std::string> Actions() {
        std::vector<std::string> actions;
        auto db = platform::db::Database::Open(EnterpriseFolder() + kEnterpriseDatabaseName, LoadDatabasePassword(false),
                                               platform::db::Database::OpenMode::Existing);
        auto s = db->Prepare("SELECT CZ FROM RZ_CZRZ ORDER BY rowid");
        while (s.Step()) actions.push_back(platform::db::DbValueText(s.Column(0)));
        return actions;
    }

    // The day's invoices, as the scanner station leaves them in the image folder (C:\VAVER\FIMG).
    std::vector<invoicepages::InvoicePage> LeavePages(int count) {
        const std::string folder = home.Path() + "/drives/c/VAVER/FIMG/";
        std::filesystem::create_directories(folder);
        std::vector<invoicepages::InvoicePage> pages;
        for (int n = 1; n <= count; ++n) {
            invoicepages::InvoicePage page;
            page.number = "0000000" + std::to_string(n);
            page.cipherArea = invoicepages::MakeCipherArea(static_cast<unsigned>(n));
            std::string error;
            const std::string name = folder + "A000" + std::to_string(n) + ".tif";
            EXPECT_TRUE(invoicepages::WriteInvoicePage(page, name, error)) << error;
            pages.push_back(page);
        }
        return pages;
    }

    // "自动扫描认证" from the start page: the scan window opens in real-time mode and its run takes
    // the pages in; an invoice the run hands over is confirmed as the clerk sees it.
    // In batch mode the tile runs "自动扫描录入": the invoices are stored for the batch file
    // (`passed` false: their result is not checked here).
    void ScanFromTheTile(TfrmQoTessimor& window, int pages, const QString& title = QStringLiteral("实时认证数据扫描"),
                         bool passed = true) {
        StartPageButton* tile = window.StartPageWidget()->Button("lbl_SaoMiao");
        ASSERT_NE(tile, nullptr);
        ASSERT_TRUE(tile->isVisibleTo(window.StartPageWidget()));
        QTest::mouseClick(tile, Qt::LeftButton);
        QApplication::processEvents();
        TfrmScan* scan = ScanForm();
        ASSERT_NE(scan, nullptr);
        EXPECT_EQ(scan->windowTitle(), title);
        QElapsedTimer waited;
        waited.start();
        // The run ends after the last page: " 停止 " goes off and " 返回 " comes on.
        while (!(scan->btnRetn->isEnabled() && !scan->btnStop->isEnabled() && scan->lsvLogs->topLevelItemCount() >= pages) &&
               waited.elapsed() < 300000) {
            if (scan->InputMode() == 2 && scan->btnOK->isEnabled()) {
                const std::size_t before = boxes.Boxes().size();
                QTest::mouseClick(scan->btnOK, Qt::LeftButton);
                // A confirmation the window refuses would be refused again: the test stops and says why.
                ASSERT_EQ(boxes.Boxes().size(), before) << boxes.Boxes().back().text.toStdString();
            }
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        ASSERT_TRUE(scan->btnRetn->isEnabled()) << "the run did not end";
        ASSERT_EQ(scan->lsvLogs->topLevelItemCount(), pages);
        for (int i = 0; passed && i < pages; ++i) EXPECT_EQ(scan->lsvLogs->topLevelItem(i)->text(2), QStringLiteral("通过")) << i;
        QTest::mouseClick(scan->btnRetn, Qt::LeftButton);
        QApplication::processEvents();
    }

    // "查询": the clerk ticks "认证通过" and queries; the grid lists the day's invoices as passed.
    static void QueryPassed(TfrmQoTessimor& window, const std::vector<invoicepages::InvoicePage>& pages) {
        window.Item("dxBarButton4")->trigger();
        QApplication::processEvents();
        ASSERT_NE(frmQuery, nullptr);
        if (!frmQuery->ckbRzxf->isChecked()) QTest::mouseClick(frmQuery->ckbRzxf, Qt::LeftButton);
        frmQuery->btnQuery->trigger();
        QApplication::processEvents();
        QAbstractItemModel* grid = frmQuery->DBGrid1->model();
        ASSERT_EQ(grid->rowCount(), static_cast<int>(pages.size()));
        const int number = QueryGridModel::GridColumn("FPHM"), result = QueryGridModel::GridColumn("RZJG");
        ASSERT_GE(number, 0);
        ASSERT_GE(result, 0);
        std::vector<std::string> listed;
        for (int row = 0; row < grid->rowCount(); ++row) {
            EXPECT_EQ(grid->index(row, result).data().toString(), QStringLiteral("认证通过")) << row;
            listed.push_back(grid->index(row, number).data().toString().toStdString());
        }
        std::sort(listed.begin(), listed.end());
        for (std::size_t i = 0; i < pages.size(); ++i) EXPECT_EQ(listed[i], pages[i].number);
        frmQuery->CloseDocument();
        QApplication::processEvents();
    }

    // The print dialog the program opens next: the clerk picks printing to a PDF file, names the
    // file and prints.
    static void PrintToPdfWhenAsked(const std::string& pdf, bool& answered) {
        QTimer::singleShot(0, [pdf, &answered] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) {
                PrintToPdfWhenAsked(pdf, answered);
                return;
            }
            if (auto* printers = dialog->findChild<QComboBox*>("printers")) {
                for (int i = 0; i < printers->count(); ++i)
                    if (printers->itemText(i).contains("PDF")) printers->setCurrentIndex(i);
            }
            if (auto* file = dialog->findChild<QLineEdit*>("filename")) file->setText(QString::fromStdString(pdf));
            answered = true;
            if (auto* buttons = dialog->findChild<QDialogButtonBox*>())
                QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
            else
                dialog->accept();
        });
    }

    // "清单打印": the result list of the day, printed to a PDF file that lists the invoices.
    void PrintResultList(TfrmQoTessimor& window, const std::vector<invoicepages::InvoicePage>& pages) {
        window.Item("dxBarButton33")->trigger();
        QApplication::processEvents();
        TfrmPrintzs* list = PrintListForm();
        ASSERT_NE(list, nullptr);
        QTest::mouseClick(list->btnQuery, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_TRUE(list->btnPrint->isEnabled());
        const std::string pdf = home.Path() + "/清单.pdf";
        bool answered = false;
        PrintToPdfWhenAsked(pdf, answered);
        QTest::mouseClick(list->btnPrint, Qt::LeftButton);
        EXPECT_TRUE(answered);
        const auto text = testsupport::RunCommand("pdftotext -layout " + testsupport::ShellQuote(pdf) + " -");
        for (const auto& page : pages) EXPECT_NE(text.out.find(page.number), std::string::npos) << page.number << "\n" << text.out;
        // Two invoices of 1000.00 and 130.00 tax each: the totals line.
        const std::size_t total = text.out.find("合计：2份");
        ASSERT_NE(total, std::string::npos) << text.out;
        const std::string totals = text.out.substr(total, text.out.find('\n', total) - total);
        const std::size_t amount = totals.find("2000.00");
        ASSERT_NE(amount, std::string::npos) << totals;
        EXPECT_NE(totals.find("260.00", amount), std::string::npos) << totals;
        list->CloseDocument();
        QApplication::processEvents();
    }

    // "申报进项数据导出": the clerk queries the day's certified invoices and sends them out for the
    // declaration; the file lands in the enterprise's DATA folder, well-formed, with both invoices.
    void ExportForDeclaration(TfrmQoTessimor& window, const std::vector<invoicepages::InvoicePage>& pages) {
        ASSERT_TRUE(Enabled(window, "dxBarButton10"));
        bool driven = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TfrmSbexpo*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            driven = true;
            QTest::mouseClick(dialog->btnQuery, Qt::LeftButton);
            EXPECT_TRUE(dialog->btnExport->isEnabled()) << dialog->StatusBar1->currentMessage().toStdString();
            QTest::mouseClick(dialog->btnExport, Qt::LeftButton);
            if (dialog->isVisible()) dialog->reject();
        });
        window.Item("dxBarButton10")->trigger();
        EXPECT_TRUE(driven);
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(EnterpriseFolder() + "DATA"))
            if (entry.path().filename().string().rfind("RZ00102", 0) == 0) files.push_back(entry.path().string());
        ASSERT_EQ(files.size(), 1u);
        declarationFile = files[0];
        const auto lint = testsupport::RunCommand("xmllint --noout " + testsupport::ShellQuote(files[0]) + " 2>&1");
        EXPECT_EQ(lint.exitCode, 0) << lint.out;
        std::ifstream in(files[0], std::ios::binary);
        const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (const auto& page : pages) EXPECT_NE(xml.find(page.number), std::string::npos) << page.number << "\n" << xml;
    }

    // "数据库维护": the clerk backs up this month's records; the archive opens with Python's zipfile
    // and holds both invoices.
    void BackUpTheMonth(TfrmQoTessimor& window, const std::vector<invoicepages::InvoicePage>& pages) {
        ASSERT_TRUE(Enabled(window, "dxBarButton24"));
        std::string archive;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TfrmBkup*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            QTest::mouseClick(dialog->rboCurmon, Qt::LeftButton);
            archive = dialog->edBkupto->text().toStdString();
            QTest::mouseClick(dialog->BitBtn3, Qt::LeftButton);
            if (dialog->isVisible()) dialog->reject();
        });
        window.Item("dxBarButton24")->trigger();
        ASSERT_FALSE(archive.empty());
        // The log names the backup file that went into the archive beside it.
        backupFile = std::filesystem::path(archive).replace_extension(".xml").string();
        const auto read = testsupport::RunCommand(
            "python3 -c 'import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1])\nassert z.testzip() is None\n"
            "sys.stdout.buffer.write(b\"\".join(z.read(n) for n in z.namelist()))' " +
            testsupport::ShellQuote(archive));
        ASSERT_EQ(read.exitCode, 0) << archive;
        for (const auto& page : pages) EXPECT_NE(read.out.find(page.number), std::string::npos) << page.number << "\n" << read.out;
    }

    // "清单打印" with "打印前进行比对": the service also holds an invoice certified at the tax office's
    // desk; the clerk ticks the comparison and queries. The local table is brought up to the server's:
    // the day's invoices are updated where they stand and the desk's invoice is added, one row each.
    void PrintWithTheComparison(TfrmQoTessimor& window, const std::vector<invoicepages::InvoicePage>& pages) {
        testpeers::CertificationPeer::Invoice desk;
        desk.taxpayer = kTaxpayer, desk.fpdm = pages[0].code, desk.fphm = "00000099", desk.date = "2019-08-15";
        desk.buyerId = kTaxpayer, desk.sellerId = "91310115MA1H7XYZ2Q", desk.amount = "1000.00", desk.tax = "130.00";
        desk.cipher = "1";
        desk.time = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toStdString();
        peer.AddCertified(desk);
        window.Item("dxBarButton33")->trigger();
        QApplication::processEvents();
        TfrmPrintzs* list = PrintListForm();
        ASSERT_NE(list, nullptr);
        if (!list->CheckBox1->isChecked()) QTest::mouseClick(list->CheckBox1, Qt::LeftButton);
        ASSERT_TRUE(list->CheckBox1->isChecked());
        boxes.Clear();
        QTest::mouseClick(list->btnQuery, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_FALSE(boxes.Boxes().empty());
        EXPECT_TRUE(boxes.Boxes()[0].text.startsWith(QStringLiteral("本地有认证记录2条,"))) << boxes.Boxes()[0].text.toStdString();
        const std::size_t invoices = pages.size() + 1;
        EXPECT_EQ(list->RowCount(), static_cast<int>(invoices));
        EXPECT_DOUBLE_EQ(list->AmountSum(), 1000.0 * static_cast<double>(invoices));
        EXPECT_DOUBLE_EQ(list->TaxSum(), 130.0 * static_cast<double>(invoices));
        const auto stored = StoredInvoices();
        ASSERT_EQ(stored.size(), invoices);
        std::set<std::pair<std::string, std::string>> pairs;
        for (const auto& row : stored) {
            pairs.insert({row[0], row[1]});
            EXPECT_EQ(row[2], "0") << row[1];
        }
        EXPECT_EQ(pairs.size(), invoices) << "an invoice stored twice";
        list->CloseDocument();
        QApplication::processEvents();
    }

    std::vector<std::vector<std::string>> StoredInvoices(const std::string& taxpayer = kTaxpayer) {
        std::vector<std::vector<std::string>> rows;
        auto db = platform::db::Database::Open(EnterpriseFolder(taxpayer) + kEnterpriseDatabaseName, LoadDatabasePassword(false),
                                               platform::db::Database::OpenMode::Existing);
        auto s = db->Prepare("SELECT FPDM, FPHM, RZJG FROM RZ_FPDKL_MX ORDER BY FPHM");
        while (s.Step()) rows.push_back({platform::db::DbValueText(s.Column(0)), platform::db::DbValueText(s.Column(1)),
                                         platform::db::DbValueText(s.Column(2))});
        return rows;
    }

    static bool Enabled(TfrmQoTessimor& window, const char* item) {
        QAction* action = window.Item(item);
        return action != nullptr && action->isEnabled();
    }
    static bool TileShown(TfrmQoTessimor& window, const char* tile) {
        const auto& states = window.CurrentMenuStates();
        auto it = states.find(tile);
        return it != states.end() && it->second.visible && it->second.enabled;
    }

    testsupport::TempDir home;
    testsupport::TempDir sane;
    testpeers::CertificationPeer peer;
    std::string url;
    std::string declarationFile;  // the day's declaration export
    std::string backupFile;       // the day's backup
    platform::ui::MessageBoxScript boxes;

private:
    std::string savedHome_;
};

}  // namespace

TEST_F(ClerkDayTest, ADayOnLineThenADayWithTheServiceDown) {
    url = peer.Url();
    Day([&](TfrmQoTessimor& window) {
        EXPECT_TRUE(window.isVisible());
        // The start-up's check went through the acceptance framework and passed silently.
        EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text.toStdString();
        EXPECT_TRUE(NetworkReachable);
        EXPECT_TRUE(OnlineFlag);
        auto requests = peer.Requests();
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests[0].path, "/acceptframework/check");
        EXPECT_NE(requests[0].techMessage.find(kTaxpayer), std::string::npos);
        // The four tiles, the real-time scan, the remote queries, the correction commands and the
        // results group are there for the clerk.
        for (const char* tile : {"lbl_SaoMiao", "lbl_ChaXun", "lbl_JiaoZheng", "lbl_DaYin"}) EXPECT_TRUE(TileShown(window, tile)) << tile;
        for (const char* item : {"btnScanRenz", "mRmoQuery", "dxBarButton30", "dxBarButton3", "dxBarButton4", "dxBarButton33"})
            EXPECT_TRUE(Enabled(window, item)) << item;

        // "网络检测" says so too.
        window.Item("dxBarButton7")->trigger();
        ASSERT_FALSE(boxes.Boxes().empty());
        EXPECT_EQ(boxes.Boxes().back().text, QStringLiteral("网络可用,连接代理网站正常！"));

        // "切换用户": the login runs again (silently, with the launcher's taxpayer number), the
        // settings are read again and the network is checked again without a message.
        boxes.Clear();
        peer.ClearRequests();
        window.SwitchUser();
        EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text.toStdString();
        EXPECT_EQ(peer.Requests().size(), 1u);
        EXPECT_TRUE(NetworkReachable);
        for (const char* item : {"mRmoQuery", "dxBarButton30", "dxBarButton3"}) EXPECT_TRUE(Enabled(window, item)) << item;

        // The day's invoices: scanned from the tile, stored and certified.
        auto pages = LeavePages(2);
        ScanFromTheTile(window, 2);
        auto stored = StoredInvoices();
        ASSERT_EQ(stored.size(), pages.size());
        for (std::size_t i = 0; i < pages.size(); ++i)
            EXPECT_EQ(stored[i], (std::vector<std::string>{pages[i].code, pages[i].number, "0"})) << i;

        QueryPassed(window, pages);
        PrintResultList(window, pages);
        ExportForDeclaration(window, pages);
        BackUpTheMonth(window, pages);
        PrintWithTheComparison(window, pages);

        // Another program asks for the automatic scan (message 1324): the scan window opens.
        ASSERT_EQ(ScanForm(), nullptr);
        QProcess other;
        other.start(VELTO_TOOL_PATH, {"send-message", "1324"});
        ASSERT_TRUE(other.waitForStarted(10000));
        QElapsedTimer waited;
        waited.start();
        while ((other.state() != QProcess::NotRunning || ScanForm() == nullptr) && waited.elapsed() < 60000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(other.exitCode(), 0);
        ASSERT_NE(ScanForm(), nullptr);
        ScanForm()->CloseDocument();
        QApplication::processEvents();

        // "退出本系统": yes.
        boxes.Clear();
        boxes.Queue(platform::ui::IdYes);
        window.Item("dxBarButton5")->trigger();
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("请确认是否退出本系统？"));
    });
        const std::vector<std::string> dayOne{"登录成功", "登录成功", "成功扫描录入发票 2 份。",
                                          "申报数据输出(" + declarationFile + ")",
                                          "认证数据备份(" + backupFile + ")", "退出系统"};
    EXPECT_EQ(Actions(), dayOne);
    EXPECT_TRUE(std::filesystem::exists(EnterpriseFolder() + "BKUP/NBAKRUN.ZIP"));

    // The next morning the service is down.
    peer.Stop();
    boxes.Clear();
    Day([&](TfrmQoTessimor& window) {
        ASSERT_FALSE(boxes.Boxes().empty());
        // The start-up's box tells the failure and the commands it turned off.
        EXPECT_EQ(boxes.Boxes()[0].text.section('\n', 0, 0), QStringLiteral("网络不通。"));
        EXPECT_TRUE(boxes.Boxes()[0].text.contains(QStringLiteral("现已关闭"))) << boxes.Boxes()[0].text.toStdString();
        EXPECT_TRUE(boxes.Boxes()[0].text.contains(QStringLiteral("实时认证处理"))) << boxes.Boxes()[0].text.toStdString();
        EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("系统提示"));
        EXPECT_FALSE(NetworkReachable);
        for (const char* item : {"btnScanRenz", "btnKeyiRenz", "mRmoQuery", "dxBarButton30", "dxBarButton3"})
            EXPECT_FALSE(Enabled(window, item)) << item;
        for (const char* tile : {"lbl_ChaXun", "lbl_JiaoZheng", "lbl_SaoMiao"}) EXPECT_FALSE(TileShown(window, tile)) << tile;
        // Local work stays: the results group and the local query.
        EXPECT_TRUE(Enabled(window, "dxBarButton4"));
        boxes.Queue(platform::ui::IdYes);
        window.Item("dxBarButton5")->trigger();
    });
        std::vector<std::string> dayTwo = dayOne;
    dayTwo.insert(dayTwo.end(), {"登录成功", "退出系统"});
    EXPECT_EQ(Actions(), dayTwo);
    EXPECT_EQ(StoredInvoices().size(), 3u) << "the day's two and the desk's one";
    EXPECT_TRUE(std::filesystem::exists(EnterpriseFolder() + "BKUP/NBAKRUN.ZIP"));
}

// A new office: the installer gives the administrator "sys" its password and the initial password of
// new enterprises (velto-tool, from standard input, as the README says). The administrator logs in
// through the login dialog, chooses batch certification with disk transfer in "网络传输参数设置"
// (its page "认证参数设置") and adds the office's enterprise in "代理企业信息设置". The enterprise's
// day then runs in batch mode: the tile scans the invoices in without certifying them, "传出" writes
// the batch file into the transfer folder, the tax office (Python, from that file alone) answers
// with a result file, and "读入" stores the results: the invoices end certified.
TEST_F(ClerkDayTest, AnAdministratorSetsUpABatchOfficeAndItsDay) {
    url = peer.Url();
    // The buyer the day's invoices name: the office's own taxpayer number.
    const std::string batchTaxpayer = invoicepages::InvoicePage{}.buyerId;
    const std::string adminPassword = "Adm-4711-x";
    for (const auto& [command, input] : std::vector<std::pair<std::string, std::string>>{
             {"admin-password", adminPassword + "\n"}, {"protect-setting RzSetup DefaultEnterprisePassword", "503172\n"}}) {
        const auto run = testsupport::RunCommand(std::string(VELTO_TOOL_PATH) + " " + command, input);
        ASSERT_EQ(run.exitCode, 0) << command << "\n" << run.out;
    }
    // The password is kept as a digest only.
    for (const char* file : {"Tessimor.ini", "RuRid9a.mdb"}) {
        std::ifstream in(home.Path() + "/" + file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes.find(adminPassword), std::string::npos) << file;
    }

    // The administrator's day: a start without a taxpayer number shows the login dialog.
    bool loginShown = false;
    auto answerTheLogin = [&] {
        WhenModal<TfrmLogin>([&](TfrmLogin* login) {
            loginShown = true;
            login->edUser->setText("sys");
            login->edPwdr->setText(QString::fromStdString(adminPassword));
            QTest::mouseClick(login->btnLogin, Qt::LeftButton);
        });
    };
    DayAs({"", "", "", "", "", "", "", "", "", "", "", "", ""}, [&](TfrmQoTessimor& window) {
        ASSERT_TRUE(loginShown);
        EXPECT_EQ(Sys().OperatorCode.str(), "sys");
        for (const char* item : {"dxBarButton14", "dxBarButton15"}) EXPECT_TRUE(TileShown(window, item)) << item;

        // F9: the installation's server address and certificate password, and batch certification
        // with disk transfer as the default of new enterprises.
        bool confirmed = false;
        WhenModal<TfrmSetup>([&](TfrmSetup* setup) {
            setup->edtCARZserver->setText("https://rz.example.invalid");
            setup->btnChangePWD_1Click();
            setup->edtHTPWD_1->setText("Cert-1234");
            setup->btnPWDConfirm_1Click();
            setup->PageControl1->setCurrentIndex(2);
            EXPECT_TRUE(setup->PageControl1->isTabVisible(2));
            QTest::mouseClick(setup->rbtRzBatch, Qt::LeftButton);
            QTest::mouseClick(setup->rbtFloppySubmit, Qt::LeftButton);
            QTest::mouseClick(setup->btnOK, Qt::LeftButton);
            confirmed = !setup->isVisible();
            if (setup->isVisible()) setup->reject();
        });
        boxes.Clear();
        window.Item("dxBarButton15")->trigger();
        ASSERT_TRUE(confirmed) << (boxes.Boxes().empty() ? std::string() : boxes.Boxes().back().text.toStdString());

        // "代理企业信息设置": the office's enterprise.
        window.Item("dxBarButton14")->trigger();
        QApplication::processEvents();
        TfrmUser* users = UserForm();
        ASSERT_NE(users, nullptr);
        ASSERT_TRUE(users->btnAddnew->isEnabled());
        WhenModal<TfrmYhadd>([&](TfrmYhadd* add) {
            add->edYhdm->setText(QString::fromStdString(batchTaxpayer));
            add->edYhxm->setText("批量科技有限公司");
            QTest::mouseClick(add->btnOK, Qt::LeftButton);
            if (add->isVisible()) add->reject();
        });
        QTest::mouseClick(users->btnAddnew, Qt::LeftButton);
        ASSERT_FALSE(boxes.Boxes().empty());
        EXPECT_EQ(boxes.Boxes().back().text, QStringLiteral("成功添加企业"));
        boxes.Queue(platform::ui::IdYes);
        window.Item("dxBarButton5")->trigger();
    }, answerTheLogin);

    // The enterprise's day, started by the launcher: batch mode with disk transfer.
    auto pages = LeavePages(2);
    peer.ClearRequests();
    boxes.Clear();
    DayAs({batchTaxpayer, "批量科技有限公司", "", "", url, "", "demo", "", "", "", "", "", ""}, [&](TfrmQoTessimor& window) {
        EXPECT_EQ(Sys().IntimeMode, 0);
        EXPECT_EQ(Sys().NetSubmit, 0);
        EXPECT_TRUE(NetworkReachable);
        EXPECT_FALSE(Enabled(window, "mSubAutoRenz"));
        for (const char* item : {"btnScanReco", "btnFloppyExpo", "btnFloppyRecv"}) EXPECT_TRUE(TileShown(window, item)) << item;

        ScanFromTheTile(window, 2, QStringLiteral("批量认证数据扫描"), false);
        auto stored = StoredInvoices(batchTaxpayer);
        ASSERT_EQ(stored.size(), pages.size());
        for (const auto& row : stored) EXPECT_NE(row[2], "0") << row[1];
        for (const auto& request : peer.Requests()) EXPECT_EQ(request.path, "/acceptframework/check");

        // "传出": the batch file goes to the office's transfer folder (its removable disk).
        const std::string outbox = home.Path() + "/传出/";
        std::filesystem::create_directories(outbox);
        bool written = false;
        WhenModal<TfrmPilax>([&](TfrmPilax* batch) {
            QTest::mouseClick(batch->dxBarButton1, Qt::LeftButton);
            EXPECT_TRUE(batch->btnCommit->isEnabled());
            batch->cmbDir->setEditText(QString::fromStdString(outbox));
            QTest::mouseClick(batch->btnCommit, Qt::LeftButton);
            written = !batch->isVisible();
            if (batch->isVisible()) batch->reject();
        });
        window.Item("btnFloppyExpo")->trigger();
        ASSERT_TRUE(written) << (boxes.Boxes().empty() ? std::string() : boxes.Boxes().back().text.toStdString());
        std::vector<std::filesystem::path> sent;
        for (const auto& entry : std::filesystem::directory_iterator(outbox))
            if (entry.path().extension() == ".zip") sent.push_back(entry.path());
        ASSERT_EQ(sent.size(), 1u);

        // The tax office reads the batch and answers every invoice as passed.
        std::string resultName = sent[0].stem().string();
        ASSERT_EQ(resultName.rfind("RZ00100", 0), 0u) << resultName;
        resultName[6] = '1';
        const std::string result = outbox + resultName + ".xml";
        const auto office = testsupport::RunCommand(
            "python3 -c '" R"(import re, sys, time, zipfile
z = zipfile.ZipFile(sys.argv[1])
text = b"".join(z.read(n) for n in z.namelist()).decode("gbk")
rows = re.findall(r"<row id=\"\d+\">(.*?)</row>", text, re.S)
def field(row, name):
    m = re.search("<%s>(.*?)</%s>" % (name, name), row, re.S)
    return m.group(1) if m else ""
now = time.strftime("%Y-%m-%d %H:%M:%S")
out = "".join("<row><jg>0</jg>" + "".join("<%s>%s</%s>" % (n, field(r, n), n) for n in ("sy", "dm", "hm", "kr", "gf", "xf", "je", "se", "mw")) + "<rq>" + now + "</rq></row>" for r in rows)
doc = "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<body><head><code>RZ00101</code></head><data>" + out + "</data></body>"
open(sys.argv[2], "wb").write(doc.encode("gbk"))
print(len(rows)))" "' " +
            testsupport::ShellQuote(sent[0].string()) + " " + testsupport::ShellQuote(result));
        ASSERT_EQ(office.exitCode, 0) << office.out;
        EXPECT_EQ(office.out, "2\n");

        // "读入": the clerk picks the result file and receives it.
        bool received = false;
        WhenModal<TfrmBatchReceive>([&](TfrmBatchReceive* receive) {
            WhenModal<QFileDialog>([&](QFileDialog* files) {
                files->selectFile(QString::fromStdString(result));
                QMetaObject::invokeMethod(files, "accept", Qt::DirectConnection);
            });
            QTest::mouseClick(receive->btnInfile, Qt::LeftButton);
            EXPECT_TRUE(receive->btnReceipt->isEnabled());
            QTest::mouseClick(receive->btnReceipt, Qt::LeftButton);
            received = true;
            if (receive->isVisible()) receive->reject();
        });
        window.Item("btnFloppyRecv")->trigger();
        ASSERT_TRUE(received);
        stored = StoredInvoices(batchTaxpayer);
        ASSERT_EQ(stored.size(), pages.size());
        for (std::size_t i = 0; i < pages.size(); ++i)
            EXPECT_EQ(stored[i], (std::vector<std::string>{pages[i].code, pages[i].number, "0"})) << i;

        boxes.Queue(platform::ui::IdYes);
        window.Item("dxBarButton5")->trigger();
    });
}
