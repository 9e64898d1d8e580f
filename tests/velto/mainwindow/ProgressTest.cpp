// The two progress boxes: the owner is out of reach exactly while a box is open, the boxes open on
// demand, and the start-up box follows its commands.
#include <QLabel>
#include <QProgressBar>

#include "tests/velto/mainwindow/MainWindowFixture.h"
#include "velto/mainwindow/TBarForm.h"
#include "velto/mainwindow/TfrmProgress.h"

using namespace velto;

TEST_F(MainWindowTest, ProgressBoxDisablesAndReenablesItsOwner) {
    TfrmQoTessimor& frame = Open();
    frame.show();
    QWidget owner;
    owner.show();

    ShowProgress(&owner, QStringLiteral("正在接收认证结果..."));
    ASSERT_NE(CurrentProgress(), nullptr);
    EXPECT_FALSE(owner.isEnabled());
    EXPECT_TRUE(CurrentProgress()->isEnabled());
    EXPECT_FALSE(CurrentProgress()->isModal());
    EXPECT_EQ(CurrentProgress()->Label1->text(), "正在接收认证结果...");
    SetProgressPos(40);
    SetProgressText("第 2 步");
    EXPECT_EQ(CurrentProgress()->ProgressBar1->value(), 40);
    EXPECT_EQ(CurrentProgress()->Label1->text(), "第 2 步");
    CloseProgress();
    EXPECT_EQ(CurrentProgress(), nullptr);
    EXPECT_TRUE(owner.isEnabled());
    CloseProgress();  // nothing open: nothing happens

    // Without an open box the first change opens one over the main window with the design text.
    SetProgressPos(50);
    ASSERT_NE(CurrentProgress(), nullptr);
    EXPECT_FALSE(frame.isEnabled());
    EXPECT_EQ(CurrentProgress()->ProgressBar1->value(), 50);
    EXPECT_EQ(CurrentProgress()->Label1->text(), "正在保存数据，请稍等... ...");
    // Its own close button gives the owner its input back as well.
    CurrentProgress()->close();
    EXPECT_EQ(CurrentProgress(), nullptr);
    EXPECT_TRUE(frame.isEnabled());
}

TEST_F(MainWindowTest, StartUpProgressCommands) {
    TfrmQoTessimor& frame = Open();
    for (const char* command : {"1", "2", "3", "x"}) {
        ProgressBarCallback(&frame, command, "无", 1, 4);
        EXPECT_EQ(CurrentBarForm(), nullptr) << command;
    }
    ProgressBarCallback(&frame, "0", "正在检查网络环境...", 1, 4);
    ASSERT_NE(CurrentBarForm(), nullptr);
    EXPECT_TRUE(CurrentBarForm()->isVisible());
    EXPECT_EQ(CurrentBarForm()->bar1->maximum(), 4);
    EXPECT_EQ(CurrentBarForm()->Label_bar->text(), "正在检查网络环境...");
    for (int i = 0; i < 3; ++i) ProgressBarCallback(&frame, "1", "正在检查网络环境...", 1, 4);
    EXPECT_EQ(CurrentBarForm()->bar1->value(), 3);
    ProgressBarCallback(&frame, "x", "其它", 1, 4);
    EXPECT_EQ(CurrentBarForm()->bar1->value(), 3);
    EXPECT_EQ(CurrentBarForm()->Label_bar->text(), "其它");
    ProgressBarCallback(&frame, "2", "", 1, 4);
    EXPECT_EQ(CurrentBarForm()->bar1->value(), 4);
    ProgressBarCallback(&frame, "3", "", 1, 4);
    EXPECT_EQ(CurrentBarForm(), nullptr);
}
