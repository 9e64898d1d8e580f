// The frame's services to document windows: tabs keyed by caption, the slot table behind them, the
// start page and status line as windows come and go, and the status panels.
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QTabBar>

#include "tests/velto/mainwindow/MainWindowFixture.h"
#include "velto/mainwindow/StartPage.h"

using namespace velto;

using platform::ui::DocumentWindow;

namespace {

// The caller gets a plain pointer and does not delete it. A test ends the window with
// CloseDocument and Flush, after which the pointer must not be used, or leaves it to the frame's
// destruction.
DocumentWindow* OpenDocument(TfrmQoTessimor& frame, const QString& caption) {
    auto* window = new DocumentWindow(frame, caption);
    window->setWindowTitle(caption);
    window->ShowDocument();
    return window;
}

// Returns the captions from left to right, so comparing the list checks the order of the tabs as
// well as their number.
QStringList Tabs(const TfrmQoTessimor& frame) {
    QStringList tabs;
    for (int i = 0; i < frame.TabStrip()->count(); ++i) tabs << frame.TabStrip()->tabText(i);
    return tabs;
}

// QMdiArea wraps a document in a QMdiSubWindow, and activeSubWindow returns that wrapper.
// Comparisons therefore need the document's parent; the cast gives null if the parent is of
// another type.
QMdiSubWindow* FrameOf(QWidget* window) { return qobject_cast<QMdiSubWindow*>(window->parentWidget()); }

// No event loop runs in these tests, so objects given to deleteLater would stay alive. This
// delivers the pending deletions for all objects at once, and the tests call it after a close,
// before they look at the frame again.
void Flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

}  // namespace

TEST_F(MainWindowTest, StartsWithTheStartPageAndNoTabsOrStatusLine) {
    TfrmQoTessimor& frame = Open();
    // isVisible is false for a child until its top-level window is shown, so without this call the
    // two EXPECT_FALSE checks on the tabs and the status line would prove nothing.
    frame.show();
    EXPECT_TRUE(frame.StartPageWidget()->isVisible());
    EXPECT_FALSE(frame.TabStrip()->isVisible());
    EXPECT_FALSE(frame.StatusLine()->isVisible());
    EXPECT_EQ(frame.StatusPanelText(0), "扫描认证");
    EXPECT_TRUE(frame.StatusPanelText(1).startsWith("测试企业, "));
    EXPECT_EQ(frame.StatusPanelText(2), "AV176");
    EXPECT_TRUE(MainWindowReady);
    // The fixture gives the window a fresh temporary folder, so these folders must have been made
    // during Open. programFolder ends in a slash, which is why the names are simply appended.
    for (const char* folder : {"SEND", "update", "DATA/RECV", "DATA/Temp", "BKUP", "XML"})
        EXPECT_TRUE(QFileInfo(QString::fromStdString(params.programFolder) + folder).isDir()) << folder;
}

TEST_F(MainWindowTest, SameCaptionTwiceKeepsOneTabAndTheFirstWindow) {
    TfrmQoTessimor& frame = Open();
    frame.show();
    DocumentWindow* first = OpenDocument(frame, "打印(机)");
    DocumentWindow* other = OpenDocument(frame, "结果查询");
    EXPECT_EQ(frame.WindowArea()->activeSubWindow(), FrameOf(other));

    // A second window of the same caption only selects the first one's tab and brings it forward.
    DocumentWindow* second = OpenDocument(frame, "打印(机)");
    EXPECT_EQ(Tabs(frame), QStringList({"打印(机)", "结果查询"}));
    EXPECT_EQ(frame.ChildWindowCount(), 2);
    EXPECT_EQ(frame.ChildWindow(0), first);
    EXPECT_EQ(frame.TabStrip()->currentIndex(), 0);

    // The first of the two to close removes the tab; the other lives on without one.
    first->CloseDocument();
    Flush();
    EXPECT_EQ(Tabs(frame), QStringList({"结果查询"}));
    EXPECT_EQ(frame.ChildWindow(0), other);
    // The caption has no tab any more, so this close must find nothing to remove and must leave
    // the other document's tab alone.
    second->CloseDocument();
    Flush();
    EXPECT_EQ(Tabs(frame), QStringList({"结果查询"}));
}

TEST_F(MainWindowTest, RemovingAMiddleTabKeepsLaterTabsOnTheirWindows) {
    TfrmQoTessimor& frame = Open();
    frame.show();
    DocumentWindow* a = OpenDocument(frame, "发票扫描识别");
    DocumentWindow* b = OpenDocument(frame, "结果查询");
    DocumentWindow* c = OpenDocument(frame, "日志查询");
    DocumentWindow* d = OpenDocument(frame, "销货方维护");

    b->CloseDocument();
    Flush();
    EXPECT_EQ(Tabs(frame), QStringList({"发票扫描识别", "日志查询", "销货方维护"}));
    // The slots close up after the removal: c moves from 2 to 1, d from 3 to 2, and slot 3 answers
    // null. A slot must keep the same index as its tab, or a click would bring up the wrong
    // window.
    EXPECT_EQ(frame.ChildWindowCount(), 3);
    EXPECT_EQ(frame.ChildWindow(1), c);
    EXPECT_EQ(frame.ChildWindow(2), d);
    EXPECT_EQ(frame.ChildWindow(3), nullptr);

    // Choosing the tab after the removed one brings up that tab's window, not its neighbour's.
    frame.TabStrip()->setCurrentIndex(0);
    frame.TabStrip()->setCurrentIndex(1);
    EXPECT_EQ(frame.WindowArea()->activeSubWindow(), FrameOf(c));
    frame.TabStrip()->setCurrentIndex(2);
    EXPECT_EQ(frame.WindowArea()->activeSubWindow(), FrameOf(d));
    frame.TabStrip()->setCurrentIndex(0);
    EXPECT_EQ(frame.WindowArea()->activeSubWindow(), FrameOf(a));

    // A tab index beyond the table is ignored.
    frame.TabSet1Change(7);
    EXPECT_EQ(frame.WindowArea()->activeSubWindow(), FrameOf(a));
}

TEST_F(MainWindowTest, ClosingTheLastWindowRestoresTheStartPage) {
    TfrmQoTessimor& frame = Open();
    frame.show();
    DocumentWindow* a = OpenDocument(frame, "统计查询");
    DocumentWindow* b = OpenDocument(frame, "IE浏览器");
    EXPECT_FALSE(frame.StartPageWidget()->isVisible());
    EXPECT_TRUE(frame.StatusLine()->isVisible());
    EXPECT_TRUE(frame.TabStrip()->isVisible());
    // Both panels are set to something other than their defaults; otherwise the checks at the end
    // could not tell a reset from a text that never changed.
    frame.SetStatusText("正在查询...");
    frame.SetStatusScannerText("");

    a->CloseDocument();
    Flush();
    EXPECT_FALSE(frame.StartPageWidget()->isVisible());
    EXPECT_TRUE(frame.TabStrip()->isVisible());

    b->CloseDocument();
    Flush();
    EXPECT_TRUE(frame.StartPageWidget()->isVisible());
    EXPECT_FALSE(frame.StatusLine()->isVisible());
    EXPECT_FALSE(frame.TabStrip()->isVisible());
    EXPECT_EQ(frame.StatusPanelText(0), "扫描认证");
    EXPECT_EQ(frame.StatusPanelText(2), "AV176");
}

TEST_F(MainWindowTest, UnknownCaptionChangesNoTabButResetsThePanels) {
    TfrmQoTessimor& frame = Open();
    OpenDocument(frame, "用户权限管理");
    frame.SetStatusText("错误: x");
    frame.SetStatusScannerText("?");
    // The caption belongs to no window, so no tab may go, yet panels 0 and 2 return to their
    // defaults. The reset does not depend on finding the caption.
    frame.UnregisterChildWindow("不存在");
    EXPECT_EQ(Tabs(frame), QStringList({"用户权限管理"}));
    EXPECT_EQ(frame.StatusPanelText(0), "扫描认证");
    EXPECT_EQ(frame.StatusPanelText(2), "AV176");
}

TEST_F(MainWindowTest, ChoosingTheTabOfAMinimisedWindowRestoresIt) {
    TfrmQoTessimor& frame = Open();
    frame.show();
    DocumentWindow* a = OpenDocument(frame, "运输统一发票");
    OpenDocument(frame, "查询(机)");
    FrameOf(a)->showMinimized();
    ASSERT_TRUE(FrameOf(a)->isMinimized());
    // setCurrentIndex signals only a change, so this step relies on the second document having
    // taken the current tab away from the first.
    frame.TabStrip()->setCurrentIndex(0);
    EXPECT_FALSE(FrameOf(a)->isMinimized());
    EXPECT_EQ(frame.WindowArea()->activeSubWindow(), FrameOf(a));
}

TEST_F(MainWindowTest, TheTabTableHoldsThirtyTwoWindows) {
    TfrmQoTessimor& frame = Open();
    for (int i = 0; i < TfrmQoTessimor::kMaxChildWindows; ++i) OpenDocument(frame, QString("窗口%1").arg(i));
    EXPECT_EQ(frame.ChildWindowCount(), 32);
    // The slots run from 0 to 31, so this window would be the first one past the end. It is still
    // created, but it gets neither a slot nor a tab.
    auto* extra = new DocumentWindow(frame, "窗口32");
    EXPECT_EQ(frame.ChildWindowCount(), 32);
    EXPECT_EQ(frame.TabStrip()->count(), 32);
    extra->CloseDocument();  // leaving without a tab disturbs no other tab
    Flush();
    EXPECT_EQ(frame.TabStrip()->count(), 32);
    EXPECT_EQ(frame.TabStrip()->tabText(31), "窗口31");
}

TEST_F(MainWindowTest, StatusPanelZeroFollowsTheWidth) {
    TfrmQoTessimor& frame = Open();
    frame.show();
    for (int width : {1117, 1400, 900}) {
        frame.resize(width, 600);
        // Lets the resize and layout events run before the label is measured. The expected width
        // uses frame.width(), not the requested one, because the layout's least size may hold the
        // window wider; a frame of 1117 gives 907.
        QCoreApplication::processEvents();
        EXPECT_EQ(frame.findChild<QLabel*>("StatusPanel0")->width(), frame.width() - 210) << width;
    }
}

TEST_F(MainWindowTest, WindowsLeftOpenAtTheEndTouchNothing) {
    {
        TfrmQoTessimor& frame = Open();
        OpenDocument(frame, "发票扫描识别");
        OpenDocument(frame, "日志查询");
    }
    // The reference to the frame lived only in the block above, so it cannot be used once the
    // frame is gone. The settings record outlives the window and can still be read, and the
    // fixture's own reset in TearDown then finds an empty pointer.
    window.reset();  // destroys the frame with its windows still open
    EXPECT_TRUE(Sys().ProgramClosing != 0);
}

TEST_F(MainWindowTest, RestartScanWaitsForStartUpAndFollowsTheMode) {
    // The window is built by hand because Open would run FormCreate at once, and the first
    // RestartScan has to come before it. The handlers only note their names, so no scan is
    // started.
    window = std::make_unique<TfrmQoTessimor>(params);
    QStringList ran;
    window->SetCommandHandler("btnScanRenz", [&] { ran << "btnScanRenz"; });
    window->SetCommandHandler("btnScanReco", [&] { ran << "btnScanReco"; });
    window->RestartScan();
    EXPECT_TRUE(ran.isEmpty());
    window->FormCreate();
    sys().CertifyAfterScan = 1;
    window->RestartScan();
    sys().CertifyAfterScan = 0;
    window->RestartScan();
    // Two entries for three calls: the call made before FormCreate is dropped and not made up for
    // later. CertifyAfterScan 1 leads to btnScanRenz and 0 to btnScanReco, read anew at each call.
    EXPECT_EQ(ran, QStringList({"btnScanRenz", "btnScanReco"}));
}

// The first window fits a 1366 x 768 laptop screen with a task bar (about 40 pixels) and the window's
// own title bar (about 30): nothing of it lies outside, at its first size and at the least size its
// layout takes.
TEST_F(MainWindowTest, TheFirstWindowFitsALaptopScreen) {
    TfrmQoTessimor& frame = Open();
    frame.show();
    QCoreApplication::processEvents();
    // The room left for the window is 1366 x 698.
    const QSize room(1366, 768 - 40 - 30);
    // expandedTo takes the larger value in each direction, so the second size is the least one
    // that satisfies both the layout's hint and the explicit minimum. Checking the first size
    // alone would miss a layout that later forces the window beyond the screen.
    for (const QSize& size : {frame.size(), frame.minimumSizeHint().expandedTo(frame.minimumSize())}) {
        EXPECT_LE(size.width(), room.width()) << size.width() << " x " << size.height();
        EXPECT_LE(size.height(), room.height()) << size.width() << " x " << size.height();
    }
}
