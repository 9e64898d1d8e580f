// The scripted message box: answers come from the queue in order, an empty queue answers with the
// box's first button, and an untitled box carries the application's title.
#include <gtest/gtest.h>

#include <QLayout>
#include <QMessageBox>

#include "platform/ui/MessageBox.h"
#include "tests/platform/ui/QtTestApp.h"

using namespace platform::ui;

TEST(MessageBox, ScriptAnswersAndRecords) {
    MessageBoxScript script;
    script.Queue(IdNo);
    script.Queue(IdCancel);
    EXPECT_EQ(MessageBox(nullptr, "请确认是否退出本系统？", "退出", Buttons::YesNo, Icon::Question), IdNo);
    EXPECT_EQ(MessageBox(nullptr, "是否清除所有操作日志记录？", "清除日志", Buttons::OkCancel, Icon::Question), IdCancel);

    struct Case { Buttons buttons; int first; } defaults[] = {
        {Buttons::Ok, IdOk}, {Buttons::OkCancel, IdOk}, {Buttons::YesNo, IdYes},
        {Buttons::YesNoCancel, IdYes}, {Buttons::RetryCancel, IdRetry}, {Buttons::AbortRetryIgnore, IdAbort}};
    for (const Case& c : defaults) EXPECT_EQ(MessageBox(nullptr, "x", "y", c.buttons, Icon::None), c.first);

    MessageBox(nullptr, "无法连接本地网上认证数据库。", "", Buttons::Ok, Icon::Error);
    const auto& boxes = script.Boxes();
    ASSERT_EQ(boxes.size(), 9u);
    EXPECT_EQ(boxes[0].text, "请确认是否退出本系统？");
    EXPECT_EQ(boxes[0].caption, "退出");
    EXPECT_EQ(boxes[0].icon, Icon::Question);
    EXPECT_EQ(boxes[1].buttons, Buttons::OkCancel);
    EXPECT_EQ(boxes.back().caption, "扫描认证");  // untitled: the application's title
    EXPECT_EQ(boxes.back().icon, Icon::Error);
}

TEST(MessageBox, NestedScriptsRestoreTheOuterOne) {
    MessageBoxScript outer;
    {
        MessageBoxScript inner;
        MessageBox(nullptr, "inner");
        EXPECT_EQ(inner.Boxes().size(), 1u);
    }
    MessageBox(nullptr, "outer");
    ASSERT_EQ(outer.Boxes().size(), 1u);
    EXPECT_EQ(outer.Boxes()[0].text, "outer");
}

// A box whose text is shorter than its title is as wide as the title bar needs (a window manager cuts
// the title of a narrower one); a long text keeps its own width.
TEST(MessageBox, IsWideEnoughForItsWholeTitle) {
    struct Case {
        const char* name;
        const char* text;
    } cases[] = {{"short text", "网络不通。"}, {"long text", "识别系统返回无法识别的错误，可能原因如下：没有正确连接扫描仪或扫描仪没有开机。"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMessageBox plain(QMessageBox::Critical, "系统提示：网络检测", c.text, QMessageBox::Ok);
        QMessageBox widened(QMessageBox::Critical, "系统提示：网络检测", c.text, QMessageBox::Ok);
        WidenForTitle(widened);
        plain.layout()->activate();
        widened.layout()->activate();
        const int needed = TitleBarWidth(widened);
        EXPECT_GE(widened.sizeHint().width(), needed);
        EXPECT_GE(widened.sizeHint().width(), plain.sizeHint().width());
        if (plain.sizeHint().width() >= needed) {
            EXPECT_EQ(widened.sizeHint().width(), plain.sizeHint().width());
        }
    }
}
