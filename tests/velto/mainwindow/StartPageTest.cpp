// The start page: pictures by scanner and network state, drawn ones where files are missing (and
// start-up still completing), hovering, and the notice file.
#include <QEnterEvent>
#include <QImage>
#include <QLabel>

#include "platform/text/TextCodec.h"
#include "tests/velto/mainwindow/MainWindowFixture.h"
#include "velto/mainwindow/StartPage.h"

using namespace velto;

namespace {

// Sends the enter or leave event straight to the widget, so the handlers have run when this
// returns and no real mouse is involved. The three points of the enter event are its local, scene
// and global positions.
void Hover(QWidget* w, bool enter) {
    if (enter) {
        QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(w, &event);
    } else {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(w, &event);
    }
}

}  // namespace

TEST_F(MainWindowTest, MissingPicturesAreDrawnAndStartUpCompletes) {
    TfrmQoTessimor& frame = Open();  // the program folder has no "resimg" at all
    for (const char* image : {"img_ZhuYe", "img_GuangGao", "img_GongGao", "img_SaoMiao", "img_JiaoZheng",
                              "img_ChaXun", "img_DaYin"}) {
        auto* label = frame.StartPageWidget()->findChild<QLabel*>(image);
        // A missing label ends the test here, before the next line would use the null pointer.
        ASSERT_NE(label, nullptr) << image;
        EXPECT_FALSE(label->pixmap().isNull()) << image;
    }
    // The settings that follow the pictures in start-up were applied.
    for (const char* hidden : {"dxBarButton29", "dxBarButton1", "dxBarButton2", "dxBarButton6", "dxBarButton13"})
        EXPECT_FALSE(frame.Item(hidden)->isVisible()) << hidden;
    // Set only if start-up ran through, so a missing picture must not break it off.
    EXPECT_TRUE(MainWindowReady);
}

TEST_F(MainWindowTest, PictureFilesBesideTheProgramAreUsed) {
    // Plain red is easy to tell from a drawn replacement.
    QImage red(160, 255, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    // Writing this empty file creates the folder; QImage::save does not create folders.
    folder.Write("resimg/ZJM/.keep", "");
    ASSERT_TRUE(red.save(QString::fromStdString(folder.Path()) + "/resimg/ZJM/btn_DaYin_normal.png"));
    TfrmQoTessimor& frame = Open();
    QImage shown = frame.StartPageWidget()->findChild<QLabel*>("img_DaYin")->pixmap().toImage();
    // The point lies near the middle of the 160 by 255 picture, away from its edges.
    EXPECT_EQ(shown.pixelColor(80, 120), QColor(255, 0, 0));
    // A picture that exists but cannot be read is drawn instead.
    folder.Write("resimg/ZJM/btn_ChaXun_hui.png", "not a picture");
    // The file exists but holds plain text, so checking for existence alone would not be enough.
    // LoadPicture is called directly, without opening another window.
    EXPECT_FALSE(StartPage::LoadPicture(QString::fromStdString(folder.Path()) + "/resimg/", "ZJM/btn_ChaXun_hui.png").isNull());
}

TEST_F(MainWindowTest, ButtonPicturesByScannerAndNetwork) {
    // Scanning needs both the network and the scanner, the query and correction tiles just the
    // network. With a scanner but no network all three are grey; with the network but no scanner
    // only scanning is.
    struct Case { bool reachable, scanner; const char* saoMiao; const char* chaXun; const char* jiaoZheng; } cases[] = {
        {false, true, "_hui", "_hui", "_hui"},
        {true, false, "_hui", "_normal", "_normal"},
        {true, true, "_normal", "_normal", "_normal"},
    };
    for (const Case& c : cases) {
        NetworkReachable = c.reachable;
        // The parameter is the reverse of the case's flag: a present scanner is stored as 0. Both
        // states are set before Open(), so the pictures are chosen from them.
        sys().ScannerUnavailable = c.scanner ? 0 : 1;
        StartPage* page = Open().StartPageWidget();
        EXPECT_EQ(page->PictureOf("img_SaoMiao"), QString("ZJM/btn_SaoMiao%1.png").arg(c.saoMiao));
        EXPECT_EQ(page->PictureOf("img_ChaXun"), QString("ZJM/btn_ChaXun%1.png").arg(c.chaXun));
        EXPECT_EQ(page->PictureOf("img_JiaoZheng"), QString("ZJM/btn_JiaoZheng%1.png").arg(c.jiaoZheng));
        // The print tile depends on neither state and is the same in each round.
        EXPECT_EQ(page->PictureOf("img_DaYin"), "ZJM/btn_DaYin_normal.png");
    }
}

TEST_F(MainWindowTest, HoveringShowsTheHoldPictureAndLeavingTheStatePicture) {
    NetworkReachable = true;
    // With the network up and no scanner, the print tile is normal and the scan tile grey, which
    // gives the test one tile of each kind.
    sys().ScannerUnavailable = 1;
    StartPage* page = Open().StartPageWidget();
    Hover(page->Button("lbl_DaYin"), true);
    EXPECT_EQ(page->PictureOf("lbl_DaYin"), "ZJM/btn_DaYin_hold.png");
    Hover(page->Button("lbl_DaYin"), false);
    EXPECT_EQ(page->PictureOf("lbl_DaYin"), "ZJM/btn_DaYin_normal.png");
    // A grey button stays grey after the mouse has passed over it.
    Hover(page->Button("lbl_SaoMiao"), true);
    // Leaving must work out the picture from the current state again; going back to "normal" for
    // every tile would show a usable scan button.
    Hover(page->Button("lbl_SaoMiao"), false);
    EXPECT_EQ(page->PictureOf("lbl_SaoMiao"), "ZJM/btn_SaoMiao_hui.png");
}

TEST_F(MainWindowTest, NoticeFile) {
    // The order of the cases matters, since they share one window: the last three expect the text
    // that the second one left. In the first, the GBK bytes are decoded, each CR LF becomes a
    // single line feed and the final break is dropped, so two lines remain.
    struct Case { const char* name; std::optional<std::string> bytes; const char* shown; } cases[] = {
        {"GBK lines", platform::text::Utf8ToGbk("系统公告：\r\n请于月底前完成认证。\r\n"), "系统公告：\n请于月底前完成认证。"},
        {"UTF-8, no final break", std::string("第一行\n第二行"), "第一行\n第二行"},
        {"document type line", std::string("<!DOCTYPE html>\n<p>x</p>\n"), "第一行\n第二行"},
        {"empty", std::string(), "第一行\n第二行"},
        {"gone", std::nullopt, "第一行\n第二行"},  // a file that disappears leaves the last text
    };
    TfrmQoTessimor& frame = Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = folder.Path() + "/welcome.txt";
        // An empty string still writes a file of zero bytes; only a case without a value removes
        // the file.
        if (c.bytes)
            folder.Write("welcome.txt", *c.bytes);
        else
            std::remove(path.c_str());
        // Each activation reads the notice file again, so the window need not be reopened between
        // cases.
        frame.FormActivate();
        EXPECT_EQ(frame.StartPageWidget()->NoticeText(), QString::fromUtf8(c.shown));
        EXPECT_TRUE(frame.StartPageWidget()->NoticeMemoText().isEmpty());
    }
}
