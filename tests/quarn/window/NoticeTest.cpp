// The notice window's pages, the general notice functions, the skin functions and the progress box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <filesystem>

#include "platform/ui/ProgressBox.h"
#include "quarn/app/QuarnShared.h"
#include "quarn/window/Skin.h"
#include "quarn/window/TfrmTkts.h"
#include "tests/quarn/app/QuarnFixture.h"
#include "tests/quarn/window/QtWindowTest.h"

using namespace quarn;

namespace {

// Checks how notices are shown and answered, how skin pictures follow a label's state, and how the
// progress box runs. With a NoticeScript in place, notices take their answers from its queue and
// leave a record of page, caption, texts and size. Without one, a test runs the real modal window
// through WhenModal, or shows it and sends it key events. The skin tests write small pictures
// under resPath and check which file each picture loaded.
class Notices : public quarntest::QuarnFolder {};

TEST_F(Notices, OneButtonNoticePages) {
    NoticeScript script;
    // Answers are used up in the order they are queued, one per notice: true is OK and false is
    // the close button.
    script.Queue(true);
    script.Queue(false);  // closed with the close button
    // The number of arguments picks the page: a single text gives the plain notice with the
    // default button 确定, while a heading, a text and a button text give the two-line page.
    EXPECT_TRUE(ShowMyMsgbox("请输入证书密码"));
    EXPECT_FALSE(ShowMyMsgbox("无权限登录", "当前登录企业非外贸企业或者外综服企业，无权使用该功能", "确认"));
    ASSERT_EQ(script.Notices().size(), 2u);
    const NoticeScript::Shown& one = script.Notices()[0];
    EXPECT_EQ(one.page, TfrmTkts::PageNotice);
    EXPECT_EQ(one.caption, "提示");
    EXPECT_EQ(one.texts, QStringList({"请输入证书密码", "确定"}));
    EXPECT_EQ(one.size, QSize(400, 230));
    const NoticeScript::Shown& two = script.Notices()[1];
    EXPECT_EQ(two.page, TfrmTkts::PageTwoLines);
    EXPECT_EQ(two.caption, "两行提示");
    EXPECT_EQ(two.texts, QStringList({"无权限登录", "当前登录企业非外贸企业或者外综服企业，无权使用该功能", "确认"}));
}

TEST_F(Notices, QuestionKeepsEmptyButtonTexts) {
    NoticeScript script;
    script.Queue(false);
    // Empty button texts are passed on as they are; no default such as 确定 is filled in.
    EXPECT_FALSE(ShowMyMsgbox_XZTS("未勾选保存", "文本", "", ""));
    ASSERT_EQ(script.Notices().size(), 1u);
    EXPECT_EQ(script.Notices()[0].caption, "选择提示");
    EXPECT_EQ(script.Notices()[0].texts, QStringList({"未勾选保存", "文本", "", ""}));
    EXPECT_TRUE(ShowMyMsgbox_XZTS("h", "t", "是", "否"));  // empty queue: OK
}

TEST_F(Notices, PagesShowTheirValuesAndTheMonth) {
    // The confirm, mismatch and refused pages take their month from this global, so 201908 has to
    // be set before the notices run.
    F_Skssq = "201908";
    struct Case {
        int page;
        const char* caption;
        QStringList contains;
    };
    // The month pages and the summary are checked by whole texts, spacing and line break included.
    // The import page expects 0张 although none of the six values set below is 0.
    const Case cases[] = {
        {TfrmTkts::PageSaveSummary, "gxbc1", {"本次退税勾选发票：3张", "金额合计：300.00元    税额合计：39.00元",
                                              "本次取消退税勾选发票：1张", "金额合计：50.00元    税额合计：6.50元"}},
        {TfrmTkts::PageConfirm, "qryz", {"本次确认月份为2019年08月", "正式提交请“确认”，放弃提交请“取消”"}},
        {TfrmTkts::PageMismatch, "qrbyz", {"本次确认月份为2019年08月"}},
        {TfrmTkts::PageRefused, "qrbcg",
         {"本次确认不成功！", "原因：您税款所属期2019年08月的申报工作已完成，本批次发票请您\n在下期进行勾选认证操作！"}},
        {TfrmTkts::PageImport, "导入提示", {"0张"}},
    };
    for (const Case& c : cases) {
        NoticeScript script;
        TfrmTkts box;
        box.NoticePage = c.page;
        box.NoticeValue1 = "3";
        box.NoticeValue2 = "300.00";
        box.NoticeValue3 = "39.00";
        // The first three values are count, amount and tax of the selected invoices. The next
        // three are those of the cancelled ones, but with tax before amount: 1, then 6.50, then
        // 50.00.
        box.NoticeValue4 = "1";
        box.NoticeValue5 = "6.50";
        box.NoticeValue6 = "50.00";
        // Nothing is queued, so the script answers OK.
        EXPECT_EQ(box.Run(), QDialog::Accepted);
        ASSERT_EQ(script.Notices().size(), 1u);
        EXPECT_EQ(script.Notices()[0].caption, c.caption);
        // QStringList's contains compares whole entries, so a text that merely includes the
        // expected one does not count.
        for (const QString& text : c.contains) EXPECT_TRUE(script.Notices()[0].texts.contains(text)) << c.caption << " " << text.toStdString();
    }
}

TEST_F(Notices, ButtonsGiveOkAndCancel) {
    // A real modal run: the page's confirming button answers OK, the close button Cancel.
    for (bool ok : {true, false}) {
        TfrmTkts box;
        box.NoticePage = TfrmTkts::PageQuestion;
        // Has to be set up before Run, which blocks in its own event loop. The zero timer fires
        // inside that loop, when the dialog is the active modal window.
        quarntest::WhenModal([ok](QWidget* w) {
            auto* tkts = qobject_cast<TfrmTkts*>(w);
            ASSERT_NE(tkts, nullptr);
            (ok ? tkts->Button("lbl_xzts_qd") : tkts->Button("lbl_GB"))->Click();
        });
        EXPECT_EQ(box.Run(), ok ? QDialog::Accepted : QDialog::Rejected);
    }
}

void WritePng(const std::string& path, QColor colour) {
    // QImage::save does not create folders, so the parent folder is made first.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(QString::fromStdString(path), "PNG"));
}

TEST_F(Notices, SkinPicturesByTagAndLabelStates) {
    QWidget window;
    auto* plain = new SkinPicture(&window, "img_plain", "A/plain", kTagPlain);
    auto* title = new SkinPicture(&window, "img_title", "A/title", kTagTitleButton);
    auto* missing = new SkinPicture(&window, "img_missing", "A/none", kTagPlain);
    // The button's hint names a picture that is created only further down. That works because the
    // name is looked up when a mouse function runs.
    auto* button = new SkinButton(&window, "lbl_btn", "确定", "img_last");
    auto* empty = new SkinButton(&window, "lbl_empty", "x", "");
    // The last component of the window is a picture with tag 88: it gets its picture too.
    auto* last = new SkinPicture(&window, "img_last", "A/btn", kTagLabelButton);
    // The tag decides the file name: a plain picture loads A/plain.png, a title button
    // A/title_normal.png, and a label button one file for each of its three states.
    WritePng(resPath + "A/plain.png", Qt::red);
    WritePng(resPath + "A/title_normal.png", Qt::green);
    for (const char* state : {"normal", "hold", "down"}) WritePng(resPath + std::string("A/btn_") + state + ".png", Qt::blue);

    pub_loadImage(&window);
    EXPECT_EQ(plain->LoadedFile().toStdString(), resPath + "A/plain.png");
    EXPECT_EQ(title->LoadedFile().toStdString(), resPath + "A/title_normal.png");
    EXPECT_EQ(last->LoadedFile().toStdString(), resPath + "A/btn_normal.png");
    EXPECT_FALSE(missing->HasFile());  // no file: the picture stays empty and is drawn instead

    // The path is from the label's hint to the picture of that name, then to the state's file:
    // entering loads hold, pressing down, leaving normal.
    pub_lblMouseEnter(&window, button);
    EXPECT_EQ(last->LoadedFile().toStdString(), resPath + "A/btn_hold.png");
    pub_lblMouseDown(&window, button);
    EXPECT_EQ(last->LoadedFile().toStdString(), resPath + "A/btn_down.png");
    pub_lblMouseLeave(&window, button);
    EXPECT_EQ(last->LoadedFile().toStdString(), resPath + "A/btn_normal.png");
    // This pair behaves differently from the one above: entering goes straight to the down state,
    // without hold.
    lbl_Comm_2TMouseEnter(&window, button);
    EXPECT_EQ(last->State(), "down");
    lbl_Comm_2TMouseLeave(&window, button);
    EXPECT_EQ(last->State(), "normal");
    // A label without a hint changes nothing.
    pub_lblMouseDown(&window, empty);
    EXPECT_EQ(last->State(), "normal");
    // A missing state file leaves the loaded picture as it was.
    std::filesystem::remove(resPath + "A/btn_hold.png");
    pub_lblMouseEnter(&window, button);
    EXPECT_EQ(last->LoadedFile().toStdString(), resPath + "A/btn_normal.png");
    // Every picture can be painted with or without its file.
    EXPECT_FALSE(window.grab().isNull());
}

TEST_F(Notices, ProgressBoxOpensOnDemandAndRunsByItself) {
    QWidget main;
    main.show();
    // No box is open yet, so setting a position creates one and disables the given window until
    // the progress is closed.
    platform::ui::SetProgressPos(50, &main);
    platform::ui::ProgressBox* box = platform::ui::CurrentProgress();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(main.isEnabled());
    EXPECT_EQ(box->ProgressBar1->value(), 50);
    EXPECT_EQ(box->Label1->text(), "正在保存数据，请稍等... ...");
    EXPECT_EQ(box->windowTitle(), "进度提示");
    EXPECT_FALSE(box->tmr1->isActive());
    EXPECT_EQ(box->tmr1->interval(), 200);
    // The box was at 50. Starting again from 0, each tick adds a tenth: ten ticks reach 100, and
    // the eleventh goes back to 0. The timer is not running, so the ticks are called by hand.
    box->ProgressBar1->setValue(0);
    for (int tick = 1; tick <= 10; ++tick) box->Tick();
    EXPECT_EQ(box->ProgressBar1->value(), 100);
    box->Tick();
    EXPECT_EQ(box->ProgressBar1->value(), 0);
    platform::ui::CloseProgress();
    EXPECT_EQ(platform::ui::CurrentProgress(), nullptr);
    EXPECT_TRUE(main.isEnabled());
    platform::ui::CloseProgress();  // none open: nothing happens
}

}  // namespace

namespace {

// Enter answers a notice with its first button: OK on a one-button notice and on a question; Escape
// is the question's cancel.
TEST_F(Notices, EnterPressesTheFirstButton) {
    struct Case {
        const char* name;
        int page;
        int key;
        int result;
    } cases[] = {
        {"notice, Enter", TfrmTkts::PageNotice, Qt::Key_Return, QDialog::Accepted},
        {"notice, keypad Enter", TfrmTkts::PageNotice, Qt::Key_Enter, QDialog::Accepted},
        {"question, Enter", TfrmTkts::PageQuestion, Qt::Key_Return, QDialog::Accepted},
        {"question, Escape", TfrmTkts::PageQuestion, Qt::Key_Escape, QDialog::Rejected},
    };
    for (const auto& c : cases) {
        TfrmTkts box;
        box.NoticePage = c.page;
        // Run is not used here, so the page is prepared by hand before the window is shown without
        // a modal loop.
        box.FormShow();
        box.show();
        // -1 is neither Accepted nor Rejected. Without it, the Escape case could pass on a result
        // that was there before the key.
        box.setResult(-1);
        // Qt marks the keypad's Enter with its own key code and modifier, so both forms are
        // covered.
        QKeyEvent press(QEvent::KeyPress, c.key, c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        // sendEvent delivers the key before it returns, so the result can be read on the next
        // line.
        QApplication::sendEvent(&box, &press);
        EXPECT_EQ(box.result(), c.result) << c.name;
    }
}

}  // namespace
