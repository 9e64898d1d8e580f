// Choosing commands: the operator's rights, the commands that forward to others, the ones that only
// answer with a message, the exit question, and the bars built from the item tables.
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include "tests/velto/mainwindow/MainWindowFixture.h"
#include "velto/mainwindow/MenuItems.h"
#include "velto/mainwindow/StartPage.h"

using namespace velto;

using platform::ui::IdNo;
using platform::ui::IdYes;

TEST_F(MainWindowTest, AMissingRightIsASilentNoOp) {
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
        for (const std::string& without : {rights, std::string("YY"), std::string()}) {
            frame.Params().operatorRights = without;
            frame.RunMenuCommand(c.command);
            frame.Item(c.command)->trigger();
        }
        EXPECT_EQ(calls, 0);
        EXPECT_TRUE(boxes.Boxes().empty());
        frame.Params().operatorRights = "YYYYYYYY";
        frame.RunMenuCommand(c.command);
        EXPECT_EQ(calls, 1);
    }
}

TEST_F(MainWindowTest, ForwardingCommandsKeepTheRightsOfTheirTargets) {
    TfrmQoTessimor& frame = Open();
    QStringList ran;
    for (const char* name : {"btnScanRenz", "btnScanReco", "btnKeyiRenz", "btnKeyi", "dxBarButton3", "dxBarButton33"})
        frame.SetCommandHandler(name, [&ran, name] { ran << name; });

    frame.RunMenuCommand("btnScanGo");
    frame.RunMenuCommand("btnKeyiGo");
    emit frame.StartPageWidget()->ButtonClicked("lbl_SaoMiao");
    emit frame.StartPageWidget()->ButtonClicked("lbl_JiaoZheng");
    emit frame.StartPageWidget()->ButtonClicked("lbl_DaYin");
    frame.Params().realTime = false;
    frame.RunMenuCommand("btnScanGo");
    frame.RunMenuCommand("btnKeyiGo");
    emit frame.StartPageWidget()->ButtonClicked("lbl_SaoMiao");
    EXPECT_EQ(ran, QStringList({"btnScanRenz", "btnKeyiRenz", "btnScanRenz", "dxBarButton3", "dxBarButton33",
                                "btnScanReco", "btnKeyi", "btnScanReco"}));

    // The start-page scan button without the scan-entry right: nothing, not even a message.
    ran.clear();
    frame.Params().operatorRights = "YYNYY";
    emit frame.StartPageWidget()->ButtonClicked("lbl_SaoMiao");
    frame.RunMenuCommand("btnScanGo");
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(MainWindowTest, MessagesOfCommands) {
    TfrmQoTessimor& frame = Open();
    frame.Params().realTime = false;
    frame.Params().transportRealTime = false;
    frame.RunMenuCommand("dxBarButton30");
    frame.RunMenuCommand("dxbrbtnJdcyccx");
    frame.RunMenuCommand("dxBarButton24");  // its window is not built yet
    frame.RunMenuCommand("btnDialup");      // has no handler at all
    frame.RunMenuCommand("dxBarButton12");
    frame.RunMenuCommand("dxBarButton20");  // no help file in the test's program folder
    const auto& shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_TRUE(shown[3].text.startsWith(QStringLiteral("帮助文件不存在："))) << shown[3].text.toStdString();
    EXPECT_TRUE(shown[3].text.endsWith(QStringLiteral("Tessimor.chm"))) << shown[3].text.toStdString();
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
    TfrmQoTessimor& frame = Open();
    auto* bar = frame.findChild<QToolBar*>("MainToolBar");
    ASSERT_NE(bar, nullptr);
    auto luminance = [](const QColor& c) {
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const QPalette palette = bar->palette();
    const double text = luminance(palette.color(QPalette::Disabled, QPalette::ButtonText));
    const double back = luminance(palette.color(QPalette::Disabled, QPalette::Button));
    EXPECT_GE((std::max(text, back) + 0.05) / (std::min(text, back) + 0.05), 4.5);
}

TEST_F(MainWindowTest, ExitAsksFirst) {
    TfrmQoTessimor& frame = Open();
    frame.show();
    boxes.Queue(IdNo);
    frame.RunMenuCommand("dxBarButton5");
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "请确认是否退出本系统？");
    EXPECT_EQ(boxes.Boxes()[0].caption, "退出");
    EXPECT_EQ(boxes.Boxes()[0].buttons, platform::ui::Buttons::YesNo);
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
    item->trigger();
    EXPECT_FALSE(frame.Params().autoBackup);
    item->trigger();
    EXPECT_TRUE(frame.Params().autoBackup);
}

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
    EXPECT_EQ(links, QStringList({"增专：", "扫描", "校正", "查询", "打印", "机动车：", "扫描", "校正", "查询", "打印",
                                  "录入", "登录", "网络检测", "传输", "接收", "导出", "校验", "传出", "读入",
                                  "认证结果统计(&2)", "代理企业信息设置(&2)", "切换用户", "设置扫描仪参数(&8)",
                                  "系统帮助信息(&1)", "退出"}));

    // A link follows its item, except that a hidden link stays hidden; choosing it runs the item.
    frame.Params().netSubmit = true;
    MenuStates s = frame.CurrentMenuStates();
    s["btnDialup"].visible = true;
    s["dxBarButton3"].enabled = false;
    s["btnScanGo"].enabled = true;
    frame.ApplyMenuStates(s);
    for (QAction* a : toolbar->actions()) {
        if (a->text() == "登录") {
            EXPECT_FALSE(a->isVisible());
        }
        if (a->objectName() == "dxBarButton3Link") {
            EXPECT_FALSE(a->isEnabled());
        }
    }
    int ran = 0;
    frame.SetCommandHandler("btnScanRenz", [&] { ++ran; });
    frame.findChild<QAction*>("btnScanGoLink")->trigger();
    EXPECT_EQ(ran, 1);
}
