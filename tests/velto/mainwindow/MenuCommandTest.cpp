// Choosing commands: the operator's rights, the commands that forward to others, the ones that only
// answer with a message, the exit question, and the bars built from the item tables.
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/Oracle.h"
#include "tests/support/TempDir.h"
#include "tests/velto/mainwindow/MainWindowFixture.h"
#include "velto/core/HelpFile.h"
#include "velto/mainwindow/MenuItems.h"
#include "velto/mainwindow/StartPage.h"
#include "velto/core/ShowFunctions.h"

using namespace velto;

using platform::ui::IdNo;
using platform::ui::IdYes;

// Each command gets a counting handler and is tried with three rights strings, by name and through
// its bar action, so six refused attempts must leave the count at zero.
TEST_F(MainWindowTest, AMissingRightIsASilentNoOp) {
    // The number is the zero-based place of the command's letter in OperatorRights. For
    // btnNetUpload it is 3, so the refused string becomes "YYYNYYYY".
    struct Case { const char* command; int right; } cases[] = {
        {"btnScanRenz", 2}, {"btnKeyiRenz", 2}, {"dxBarButton3", 2}, {"btnScanReco", 2}, {"btnKeyi", 2},
        {"btnCheckfp", 2}, {"dxBarButton4", 2}, {"btnNetUpload", 3}, {"btnNetRecv", 3}, {"btnFloppyExpo", 3},
        {"btnFloppyRecv", 3}, {"dxBarButton10", 4},
    };
    TfrmQoTessimor& frame = Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        int calls = 0;
        frame.SetCommandHandler(c.command, [&] { ++calls; });
        std::string rights = "YYYYYYYY";
        rights[static_cast<std::size_t>(c.right)] = 'N';
        // "YY" and the empty string end before places 2, 3 and 4. A letter that is not there has
        // to count as a refusal, so the rights lookup must cope with short strings.
        for (const std::string& without : {rights, std::string("YY"), std::string()}) {
            sys().OperatorRights = without;
            frame.RunMenuCommand(c.command);
            frame.Item(c.command)->trigger();
        }
        EXPECT_EQ(calls, 0);
        EXPECT_TRUE(boxes.Boxes().empty());
        // The full rights come back and the same handler must run exactly once. This shows that
        // the zero above came from the right and not from a handler that was never reached.
        sys().OperatorRights = "YYYYYYYY";
        frame.RunMenuCommand(c.command);
        EXPECT_EQ(calls, 1);
    }
}

// The forwarding commands and start-page buttons have no recorder of their own. The six possible
// targets record their names instead, so the list shows where each choice ended up and in which
// order.
TEST_F(MainWindowTest, ForwardingCommandsKeepTheRightsOfTheirTargets) {
    TfrmQoTessimor& frame = Open();
    QStringList ran;
    // The name is captured by value because the loop variable is gone by the time a handler runs,
    // while the shared list is captured by reference.
    for (const char* name : {"btnScanRenz", "btnScanReco", "btnKeyiRenz", "btnKeyi", "dxBarButton3", "dxBarButton33"})
        frame.SetCommandHandler(name, [&ran, name] { ran << name; });

    frame.RunMenuCommand("btnScanGo");
    frame.RunMenuCommand("btnKeyiGo");
    emit frame.StartPageWidget()->ButtonClicked("lbl_SaoMiao");
    emit frame.StartPageWidget()->ButtonClicked("lbl_JiaoZheng");
    emit frame.StartPageWidget()->ButtonClicked("lbl_DaYin");
    // The mode is read when the command runs, not when the window opens. After this switch the
    // same scan and key commands reach btnScanReco and btnKeyi instead of btnScanRenz and
    // btnKeyiRenz.
    sys().IntimeMode = 0;
    frame.RunMenuCommand("btnScanGo");
    frame.RunMenuCommand("btnKeyiGo");
    emit frame.StartPageWidget()->ButtonClicked("lbl_SaoMiao");
    // The first five names come from the real-time calls and the last three from the batch calls.
    // A forwarder that ran its target twice, or ran both targets, would lengthen the list.
    EXPECT_EQ(ran, QStringList({"btnScanRenz", "btnKeyiRenz", "btnScanRenz", "dxBarButton3", "dxBarButton33",
                                "btnScanReco", "btnKeyi", "btnScanReco"}));

    // The start-page scan button without the scan-entry right: nothing, not even a message.
    ran.clear();
    // Place 2 holds the N. IntimeMode is still 0, so both calls below aim at btnScanReco, whose
    // right sits at that place. The check therefore belongs to the target and holds for either way
    // in.
    sys().OperatorRights = "YYNYY";
    emit frame.StartPageWidget()->ButtonClicked("lbl_SaoMiao");
    frame.RunMenuCommand("btnScanGo");
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_TRUE(boxes.Boxes().empty());
}

// Six commands are run but four boxes are expected, so two of them must stay silent. The boxes are
// kept in the order shown, which lets the checks below address them by index.
TEST_F(MainWindowTest, MessagesOfCommands) {
    TfrmQoTessimor& frame = Open();
    // Batch mode has to be set before the two query commands run. With IntimeMode at 1,
    // dxBarButton30 opens its query window instead of warning, as
    // EachCommandOpensItsWindowInItsMode expects.
    sys().IntimeMode = 0;
    sys().YsIntime = 0;
    frame.RunMenuCommand("dxBarButton30");
    frame.RunMenuCommand("dxbrbtnJdcyccx");
    frame.RunMenuCommand("dxBarButton24");  // its window is not built yet
    frame.RunMenuCommand("btnDialup");      // has no handler at all
    frame.RunMenuCommand("dxBarButton12");
    frame.RunMenuCommand("dxBarButton20");  // no help file in the test's program folder
    const auto& shown = boxes.Boxes();
    // The size is asserted, not just expected, because the lines below index up to 3 and would
    // read past the end of a shorter list.
    ASSERT_EQ(shown.size(), 4u);
    // The box names the full path, and its folder part depends on where the test runs. So the
    // fixed beginning and the file name at the end are compared, not the whole text.
    EXPECT_TRUE(shown[3].text.startsWith(QStringLiteral("帮助文件不存在："))) << shown[3].text.toStdString();
    EXPECT_TRUE(shown[3].text.endsWith(QStringLiteral("Tessimor.html"))) << shown[3].text.toStdString();
    for (int i : {0, 1}) {
        EXPECT_EQ(shown[i].text, "批量认证无此功能，请切换实时认证后，再查询。");
        EXPECT_EQ(shown[i].caption, "系统提示");
        EXPECT_EQ(shown[i].icon, platform::ui::Icon::Warning);
    }
    EXPECT_EQ(shown[2].text, TfrmQoTessimor::NotYetAvailableText());
}

// Greyed toolbar captions keep a contrast of at least 4.5 : 1 with the bar (the usual threshold for
// readable text).
TEST_F(MainWindowTest, DisabledToolbarCaptionsStayReadable) {
    // The colours are read from the bar's own palette after the window is built, in the Disabled
    // group, so nothing has to be drawn or shown.
    TfrmQoTessimor& frame = Open();
    auto* bar = frame.findChild<QToolBar*>("MainToolBar");
    ASSERT_NE(bar, nullptr);
    // This is the usual relative luminance of an sRGB colour: each channel is made linear, then
    // weighted by how bright the eye finds it. Black gives 0 and white gives 1.
    auto luminance = [](const QColor& c) {
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const QPalette palette = bar->palette();
    const double text = luminance(palette.color(QPalette::Disabled, QPalette::ButtonText));
    const double back = luminance(palette.color(QPalette::Disabled, QPalette::Button));
    // The lighter colour goes on top whichever of the two it is, so the check holds for dark and
    // light bars alike. On a white bar the text may have a luminance of at most 1.05 / 4.5 - 0.05,
    // about 0.18.
    EXPECT_GE((std::max(text, back) + 0.05) / (std::min(text, back) + 0.05), 4.5);
}

TEST_F(MainWindowTest, ExitAsksFirst) {
    TfrmQoTessimor& frame = Open();
    // The window must really be shown first. Otherwise isVisible() would be false from the start
    // and the checks after each answer would say nothing about the command.
    frame.show();
    // The answer is queued before the command runs, because the question is asked and answered
    // inside RunMenuCommand.
    boxes.Queue(IdNo);
    frame.RunMenuCommand("dxBarButton5");
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "请确认是否退出本系统？");
    EXPECT_EQ(boxes.Boxes()[0].caption, "退出");
    EXPECT_EQ(boxes.Boxes()[0].buttons, platform::ui::Buttons::YesNo);
    // After No, both effects of leaving must be absent: the closing flag stays 0 and the window
    // stays open. The second run with Yes expects the opposite of both.
    EXPECT_FALSE(Sys().ProgramClosing != 0);
    EXPECT_TRUE(frame.isVisible());

    boxes.Queue(IdYes);
    frame.RunMenuCommand("dxBarButton5");
    EXPECT_TRUE(Sys().ProgramClosing != 0);
    EXPECT_FALSE(frame.isVisible());
}

TEST_F(MainWindowTest, AutomaticBackupFollowsItsCheckButton) {
    TfrmQoTessimor& frame = Open();
    QAction* item = frame.Item("btnAutoBkup");
    EXPECT_TRUE(item->isChecked());
    // Triggering a checkable action flips its check mark before the command is signalled. The item
    // starts checked, so the first trigger must store 0 in AUTOF1 and the second 1.
    item->trigger();
    EXPECT_EQ(sys().AUTOF1, 0);
    item->trigger();
    EXPECT_EQ(sys().AUTOF1, 1);
}

// The texts are compared as whole ordered lists, accelerators included. Adding, renaming or moving
// an item in the tables means changing the matching list here too.
TEST_F(MainWindowTest, BarsAsDesigned) {
    TfrmQoTessimor& frame = Open();
    struct Key { const char* item; const char* key; } keys[] = {
        {"dxBarButton20", "F1"}, {"btnScanRenz", "F2"}, {"btnScanReco", "F3"},
        {"btnDialup", "F4"}, {"dxBarButton15", "F9"}, {"btnSetScanner", "F10"},
    };
    for (const Key& k : keys) EXPECT_EQ(frame.Item(k.item)->shortcut(), QKeySequence(k.key)) << k.item;

    QStringList top;
    for (QAction* a : frame.menuBar()->actions()) top << a->text();
    EXPECT_EQ(top, QStringList({"认证处理(&A)", "查询统计(&C)", "设置维护(&D)", "系统帮助(&G)"}));

    QStringList settings;
    // Separators are actions as well, with no caption of their own, so they are skipped to keep
    // the lists to real entries.
    for (QAction* a : frame.SubMenu("dxBarSubItem4")->actions())
        if (!a->isSeparator()) settings << a->text();
    EXPECT_EQ(settings, QStringList({"切换用户", "企业基本信息设置(&1)", "代理企业信息设置(&2)", "网络传输参数设置(&3)",
                                     "认证参数设置(&4)", "企业密码设置(&11)", "错误文件查询(&12)", "读入加密私钥文件(&5)",
                                     "销货方客户信息维护(&6)", "选择扫描仪(&7)", "设置扫描仪参数(&8)",
                                     "数据库维护(&9)", "退出时自动备份(&10)"}));

    auto* toolbar = frame.findChild<QToolBar*>("MainToolBar");
    ASSERT_NE(toolbar, nullptr);
    QStringList links;
    for (QAction* a : toolbar->actions())
        if (!a->isSeparator()) links << a->text();
    // The four captions from 扫描 to 打印 occur twice, once after 增专： and once after 机动车：. Their place
    // in the list is what tells the two groups apart.
    EXPECT_EQ(links, QStringList({"增专：", "扫描", "校正", "查询", "打印", "机动车：", "扫描", "校正", "查询", "打印",
                                  "录入", "登录", "网络检测", "传输", "接收", "导出", "校验", "传出", "读入",
                                  "认证结果统计(&2)", "代理企业信息设置(&2)", "切换用户", "设置扫描仪参数(&8)",
                                  "系统帮助信息(&1)", "退出"}));

    // A link follows its item, except that a hidden link stays hidden; choosing it runs the item.
    sys().NetSubmit = 1;
    // The computed states are copied and three entries are forced by hand before they are applied.
    // The link checks then rest on these values and not on what the mode rules would choose.
    MenuStates s = frame.CurrentMenuStates();
    s["btnDialup"].visible = true;
    s["dxBarButton3"].enabled = false;
    s["btnScanGo"].enabled = true;
    frame.ApplyMenuStates(s);
    for (QAction* a : toolbar->actions()) {
        if (a->text() == "登录") {
            EXPECT_FALSE(a->isVisible());
        }
        // A link is an action of its own, named after its item with "Link" added. It has to be
        // given the item's state, here disabled, separately from the item.
        if (a->objectName() == "dxBarButton3Link") {
            EXPECT_FALSE(a->isEnabled());
        }
    }
    int ran = 0;
    frame.SetCommandHandler("btnScanRenz", [&] { ++ran; });
    // Two hops are tested at once: the link runs btnScanGo, which in real-time mode forwards to
    // btnScanRenz, where the counter sits.
    frame.findChild<QAction*>("btnScanGoLink")->trigger();
    EXPECT_EQ(ran, 1);
}

// Each command opens its window through the show-function table in the right mode, sets the flags
// the scan window reads, and without its right opens nothing and says nothing.
TEST_F(MainWindowTest, EachCommandOpensItsWindowInItsMode) {
    TfrmQoTessimor& frame = Open();
    std::vector<std::string> opened;
    // All these names get a recorder, not just the one a case expects, so a command that opens a
    // different window or a second one shows up in the comparison.
    const char* shows[] = {show::kScanForm, show::kPilaxForm, show::kBatchReceive, show::kBackup, show::kPrintList,
                           show::kSbexpoForm, show::kDyPageDialog, show::kQueryForm, show::kYsScanForm,
                           show::kHyfpScanForm, show::kJdcfpScanForm, show::kYscxForm, show::kYsdyForm,
                           show::kYsUpForm, show::kSetupForm, show::kUserForm, show::kChaPwdForm,
                           show::kOperationLogForm, show::kYctjcxForm, show::kPdfReportForm, show::kNoticePage,
                           show::kXfnsrForm, show::kAboutBox, show::kVehicleScanProgram,
                           show::kSelectScannerSource, show::kTestScanToFile};
    for (const char* name : shows) {
        std::string n = name;
        // The recorder writes the name and mode as one string, such as "ShowScanForm 5". The name
        // is copied into the lambda because the loop's string ends with each pass.
        frame.Commands().Register(name, [&opened, n](int mode) { opened.push_back(n + " " + std::to_string(mode)); });
    }
    // One command may need two rows. dxBarButton3 opens the scan form in mode 9 and sets the
    // certify flag in real time, but uses mode 4 and clears it in batch. btnCheckfp keeps mode 3
    // and changes just the flag.
    struct Case {
        const char* command;
        int realTime;  // IntimeMode
        const char* opens;  // "" when nothing opens
        int certify;        // CertifyAfterScan afterwards, -1 unchanged
    } cases[] = {
        {"btnScanRenz", 1, "ShowScanForm 5", 1},   {"btnKeyiRenz", 1, "ShowScanForm 8", 1},
        {"dxBarButton3", 1, "ShowScanForm 9", 1},  {"dxBarButton3", 0, "ShowScanForm 4", 0},
        {"btnScanReco", 1, "ShowScanForm 0", 0},   {"btnKeyi", 1, "ShowScanForm 1", 0},
        {"btnCheckfp", 1, "ShowScanForm 3", 1},    {"btnCheckfp", 0, "ShowScanForm 3", 0},
        {"btnScanGo", 0, "ShowScanForm 0", 0},     {"btnKeyiGo", 1, "ShowScanForm 8", 1},
        {"btnNetUpload", 1, "ShowPilaxForm 1", -1}, {"btnFloppyExpo", 1, "ShowPilaxForm 2", -1},
        {"dxBarButton6", 1, "ShowPilaxForm 3", -1}, {"btnNetRecv", 1, "ShowBatchReceive 1", -1},
        {"btnFloppyRecv", 1, "ShowBatchReceive 2", -1}, {"dxBarButton4", 1, "ShowQueryForm 2", -1},
        {"DelButton", 1, "ShowQueryForm 3", -1},   {"dxBarButton11", 1, "ShowQueryForm 0", -1},
        {"dxBarButton30", 1, "ShowQueryForm 8", -1}, {"dxBarButton33", 1, "ShowPrintList 0", -1},
        {"dxBarButton10", 1, "ShowSbexpoForm 0", -1}, {"dxBarButton32", 1, "ShowYctjcxForm 0", -1},
        {"dxBarButton34", 1, "RunDyPageDialog 0", -1}, {"YSScanBtn", 1, "RunVehicleScanProgram 0", -1},
        {"dxbrbtnHySmsb", 1, "RunVehicleScanProgram 1", -1}, {"dxbrbtnScan", 1, "RunVehicleScanProgram 2", -1},
        {"dxbrbtnSglr", 1, "ShowJdcfpScanForm 3", -1}, {"dxbrbtnPLSglr", 1, "ShowJdcfpScanForm 3", -1},
        {"dxbrbtnWtgxz", 1, "ShowJdcfpScanForm 2", -1}, {"dxBarBtnJdcLyjy", 1, "ShowJdcfpScanForm 4", -1},
        {"YSCXBtn", 1, "ShowYscxForm 1", -1},      {"dxbrbtnJdcbdcx", 1, "ShowYscxForm 3", -1},
        {"dxbrbtnJdcyccx", 1, "ShowYscxForm 4", -1}, {"dxBarBtnHyZzsXz", 1, "ShowYscxForm 5", -1},
        {"dxBarBtnJdcTgXz", 1, "ShowYscxForm 6", -1}, {"dxbrbtnYsfpBatchRzUp", 1, "ShowYsUpForm 1", -1},
        {"dxbrbtnYsfpBatchRzDown", 1, "ShowYsUpForm 2", -1}, {"YSDYBtn", 1, "ShowYsdyForm 0", -1},
        {"btnQySetup", 1, "ShowSetupForm 0", -1},  {"dxBarButton15", 1, "ShowSetupForm 1", -1},
        {"dxBarButton1", 1, "ShowSetupForm 2", -1}, {"dxBarButton14", 1, "ShowUserForm 0", -1},
        {"dxBarButton2", 1, "ShowChaPwdForm 0", -1}, {"mCustomerInfo", 1, "ShowXfnsrForm 0", -1},
        {"dxBarButton27", 1, "ShowOperationLogForm 0", -1}, {"btnSeleScanner", 1, "SelectScannerSource 0", -1},
        {"btnSetScanner", 1, "TestScanToFile 0", -1}, {"dxBarButton24", 1, "ShowBackup 0", -1},
        {"dxBarButton21", 1, "ShowAboutBox 0", -1}, {"dxBarButton12", 1, "", -1},
        {"btnSjgzGo", 1, "", -1},  // no notice address: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + (c.realTime ? " real time" : " batch"));
        opened.clear();
        boxes.Clear();
        sys().IntimeMode = c.realTime;
        // 7 is neither of the values the scan commands store. If it is still there afterwards the
        // command left the flag alone, which is what -1 in the table asks for.
        sys().CertifyAfterScan = 7;
        // A scan command can clear this flag and then refuses to run until it is set again, so it
        // is renewed for each case.
        sys().ScanIdle = 1;
        frame.RunMenuCommand(c.command);
        // The first character is tested because comparing the pointer with "" would compare
        // addresses, not text.
        if (*c.opens == '\0')
            EXPECT_TRUE(opened.empty());
        else
            EXPECT_EQ(opened, std::vector<std::string>({c.opens}));
        EXPECT_EQ(sys().CertifyAfterScan, c.certify < 0 ? 7 : c.certify);
        EXPECT_TRUE(boxes.Boxes().empty());

        // Without any right the guarded commands open nothing and show nothing.
        if (frame.Commands().RightOf(c.command) >= 0 || std::string(c.command) == "btnScanRenz") {
            // btnScanRenz is named in the condition so that it is checked here whatever RightOf
            // returns for it.
            opened.clear();
            sys().OperatorRights = "YYNNN";
            // ScanIdle is set again after the first run. Without this an automatic scan could stay
            // closed because of the idle flag, and the check would prove nothing about the right.
            sys().ScanIdle = 1;
            frame.RunMenuCommand(c.command);
            EXPECT_TRUE(opened.empty());
            EXPECT_TRUE(boxes.Boxes().empty());
            // The rights must be restored, or the guarded commands in the following rows would
            // open nothing.
            sys().OperatorRights = "YYYYYYYY";
        }
    }

    // The notice address opens the browser; the PDF setting chooses the PDF result list.
    opened.clear();
    sys().SJGGDZ = "http://127.0.0.1/notice.html";
    frame.RunMenuCommand("btnSjgzGo");
    // With this setting dxBarButton33 leaves ShowPrintList, which it opened in the table above,
    // and goes to ShowPdfReportForm.
    sys().PdfReport = 1;
    frame.RunMenuCommand("dxBarButton33");
    EXPECT_EQ(opened, std::vector<std::string>({"ShowNoticePage 0", "ShowPdfReportForm 0"}));
}

TEST_F(MainWindowTest, ServerLoginGuardsTheTransportEntryCommands) {
    TfrmQoTessimor& frame = Open();
    std::vector<std::string> opened;
    int logins = 0;
    bool loginSucceeds = false;
    frame.Commands().Register(show::kServerLoginDialog, [&](int) {
        ++logins;
        if (loginSucceeds) sys().ServerLoggedIn = 1;
    });
    frame.Commands().Register(show::kYsScanForm, [&](int mode) { opened.push_back("Ys " + std::to_string(mode)); });
    frame.Commands().Register(show::kHyfpScanForm, [&](int mode) { opened.push_back("Hy " + std::to_string(mode)); });
    frame.RunMenuCommand("YSMBtn");   // refused login: silently nothing
    loginSucceeds = true;
    frame.RunMenuCommand("YSMBtn");
    frame.RunMenuCommand("dxbrbtnHyWtgfpxz");  // already logged in: no second login
    // The first YSMBtn asks and is refused, the second asks and succeeds, and dxbrbtnHyWtgfpxz
    // finds the flag set. That makes two logins and two windows for three commands.
    EXPECT_EQ(logins, 2);
    EXPECT_EQ(opened, std::vector<std::string>({"Ys 3", "Hy 2"}));
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(MainWindowTest, TheAutomaticScanWaitsForTheRecognitionCall) {
    TfrmQoTessimor& frame = Open();
    int scans = 0;
    frame.Commands().Register(show::kScanForm, [&](int) { ++scans; });
    // The flag works as a gate: the first run finds 1, opens the form and leaves 0, so the second
    // run does nothing. The recorder does not set it back, so the test does that itself in the
    // worker's place.
    sys().ScanIdle = 1;
    frame.RunMenuCommand("btnScanRenz");
    frame.RunMenuCommand("btnScanRenz");  // the worker has made no recognition call yet
    EXPECT_EQ(scans, 1);
    EXPECT_EQ(sys().ScanIdle, 0);
    sys().ScanIdle = 1;  // the worker's recognition call
    frame.RunMenuCommand("btnScanRenz");
    EXPECT_EQ(scans, 2);
}

// The key-file command tests the chosen file before it replaces KEY.DAT, and replaces it only with
// a key file of this enterprise.
TEST_F(MainWindowTest, AKeyFileReplacesKeyDatOnlyWhenItBelongsToTheEnterprise) {
    // The folder ends with a slash because file names are appended to it directly, both here and
    // for KEY.DAT in AppFolder.
    const std::string enterprise = folder.Path() + "/ent/";
    std::filesystem::create_directories(enterprise);
    sys().AppFolder = enterprise;
    sys().NSRSBH = "91440300MA5ABCDE1X";
    // Builds a key file with the taxpayer number at offset 50. With an 18-character number that is
    // 50 + 18 + 200 = 268 bytes. The stream is a temporary, so the file is closed before its path
    // is returned.
    auto keyFile = [&](const std::string& name, const std::string& taxpayer) {
        std::string path = folder.Path() + "/" + name;
        std::ofstream(path, std::ios::binary) << std::string(50, '\x30') << taxpayer << std::string(200, '\x02');
        return QString::fromStdString(path);
    };
    // Reads the file anew on each call, so it shows what is on disk at that moment. A missing file
    // gives an empty string.
    auto installed = [&] {
        std::ifstream in(enterprise + "KEY.DAT", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    std::ofstream(enterprise + "KEY.DAT", std::ios::binary) << "previous key of this enterprise";
    TfrmQoTessimor& frame = Open();
    QString chosen;
    // The chooser reads the variable by reference, so assigning to it before a command decides
    // which file that command is given.
    frame.SetKeyFileChooser([&] { return chosen; });

    chosen = keyFile("other.dat", "91110108MA01OTHER1");
    frame.RunMenuCommand("dxBarButton29");
    chosen = "";  // cancelled
    frame.RunMenuCommand("dxBarButton29");
    // Checked after both the foreign file and the cancelled choice, since neither may touch the
    // key already in place.
    EXPECT_EQ(installed(), "previous key of this enterprise");
    chosen = keyFile("key.dat", "91440300MA5ABCDE1X");
    frame.RunMenuCommand("dxBarButton29");
    EXPECT_NE(installed().find("91440300MA5ABCDE1X"), std::string::npos);
    chosen = QString::fromStdString(folder.Path() + "/missing.dat");
    frame.RunMenuCommand("dxBarButton29");

    // Four runs give three boxes because cancelling is silent. A path that does not exist gets the
    // same message as a key file of another enterprise.
    ASSERT_EQ(boxes.Boxes().size(), 3u);
    EXPECT_EQ(boxes.Boxes()[0].text, "目前使用的Key.dat加密私钥文件不是本企业的开户密钥文件。");
    EXPECT_EQ(boxes.Boxes()[1].text, "安装成功！");
    EXPECT_EQ(boxes.Boxes()[2].text, "目前使用的Key.dat加密私钥文件不是本企业的开户密钥文件。");
    for (const auto& box : boxes.Boxes()) {
        EXPECT_EQ(box.caption, "系统提示");
        EXPECT_EQ(box.icon, platform::ui::Icon::Warning);
    }
    // No half-finished copy may be left beside KEY.DAT, whether the last attempt succeeded or was
    // refused.
    EXPECT_FALSE(std::filesystem::exists(enterprise + "KEY.DAT.new"));
}

// The help command shows the help document found beside the data folder or in it in the program's
// own browser; the document the program ships is well-formed HTML in Chinese covering every task.
TEST_F(MainWindowTest, TheHelpCommandShowsTheShippedHelpDocument) {
    const std::string shipped = testsupport::SourceDir() + "/velto/app/help/Tessimor.html";
    // Needs xmllint on the machine. Its messages go to the error stream, so that is joined to the
    // output to appear in the failure text.
    const auto lint = testsupport::RunCommand("xmllint --html --noout " + shipped + " 2>&1");
    EXPECT_EQ(lint.exitCode, 0) << lint.out;
    const std::string text = testsupport::ReadFileBytes(shipped);
    for (const char* topic : {"登录", "扫描", "校正", "认证", "查询", "打印", "批量认证文件", "备份", "Velto", "Quarn"})
        EXPECT_NE(text.find(topic), std::string::npos) << topic;

    TfrmQoTessimor& frame = Open();
    int shownPages = 0;
    frame.Commands().Register(show::kHelpPage, [&shownPages](int) { ++shownPages; });
    // The copy must be in place before the command runs. Without it dxBarButton20 shows the
    // missing-file message checked in MessagesOfCommands.
    std::filesystem::copy_file(shipped, sys().AppFolder.str() + "Tessimor.html");
    frame.RunMenuCommand("dxBarButton20");
    EXPECT_EQ(shownPages, 1);
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(FindHelpFile(sys().AppFolder.str(), ""), sys().AppFolder.str() + "Tessimor.html");
}
