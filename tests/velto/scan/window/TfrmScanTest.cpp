// The scan window offscreen over a temporary database and a scripted engine: the mode table and the
// buttons of each input mode as rules, a mode that only shows the window, a file run listed in the
// run log with its numbering going on across runs, a second opening refused while the worker lives,
// and " 返回 " during a hand-over ending the run without storing and without waiting for it.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>

#include "platform/ui/DocumentHost.h"
#include "platform/ui/MessageBox.h"
#include "tests/platform/ui/QtTestApp.h"
#include "tests/support/pages/InvoicePageMaker.h"
#include "tests/velto/scan/run/ScriptedEngine.h"
#include "velto/scan/run/ScanFormModes.h"
#include "velto/scan/window/TfrmScan.h"

using namespace velto;
using scanruntest::FakeSheet;
using scanruntest::ScriptedEngine;

namespace {

// Stands in for the main window. It keeps what the scan window reports, the registered captions
// and the last status text, so that a test can read them back afterwards.
class Host : public platform::ui::DocumentHost {
public:
    // Qt::WA_DeleteOnClose makes closing the subwindow delete it together with the form inside,
    // rather than leave a hidden one behind in the area.
    void AddDocumentWindow(QWidget* window) override { area.addSubWindow(window)->setAttribute(Qt::WA_DeleteOnClose); }
    bool RegisterChildWindow(QWidget*, const QString& caption) override {
        captions << caption;
        return true;
    }
    // removeAll drops every entry with this caption, so ChildWindowCount falls by more than one if
    // the same caption was registered twice.
    void UnregisterChildWindow(const QString& caption) override { captions.removeAll(caption); }
    int ChildWindowCount() const override { return static_cast<int>(captions.size()); }
    void SetStartPageVisible(bool) override {}
    void SetStatusLineVisible(bool) override {}
    bool IsProgramClosing() const override { return false; }
    void SetStatusText(const QString& text) override { status = text; }
    QMdiArea area;
    QString status;
    QStringList captions;
};

struct ModeCase {
    int mode;
    const char* caption;
    // Compared with ScanFormMode::kind through value_or(0), so 0 stands for a mode that has no run
    // at all, as in modes 2 and 11.
    int kind;  // 0: none
    bool keyboard;
};

TEST(ScanFormModes, EachModeHasItsCaptionAndRun) {
    const ModeCase cases[] = {{0, "批量认证数据扫描", kScanNew, false},     {1, "批量认证数据手工录入", kScanNew, true},
                              {2, "", 0, false},                            {3, "录入数据检验", kVerifyPending, false},
                              {4, "未通过发票数据修正（批量）", kCorrectFailed, false}, {5, "实时认证数据扫描", kScanNew, false},
                              {6, "固定资产发票数据扫描识别", kScanNew, false}, {7, "固定资产发票数据手工录入", kScanNew, true},
                              {8, "实时认证数据手工录入", kScanNew, true},   {9, "未通过发票数据修正（实时）", kCorrectFailed, false},
                              {10, "发票数据修正", kCorrectOne, false},      {11, "", 0, false}};
    for (const auto& c : cases) {
        const ScanFormMode m = ScanFormModeOf(c.mode);
        EXPECT_EQ(m.caption, c.caption) << c.mode;
        EXPECT_EQ(m.kind.value_or(0), c.kind) << c.mode;
        EXPECT_EQ(m.keyboard, c.keyboard) << c.mode;
        // The fixed-asset flag has no column of its own in the table: it must be set for 6 and 7
        // and clear for the other ten modes.
        EXPECT_EQ(m.fixedAssets, c.mode == 6 || c.mode == 7) << c.mode;
    }
}

TEST(ScanFormModes, ButtonsFollowTheInputMode) {
    struct Case {
        int input, kind, source;
        bool noScanner;
        // Expected enabled state of each button. The third and fifth rows differ only in
        // noScanner, which takes the rescan button away; the last two show that verifying and
        // correcting swap rescan for back.
        bool ok, cancel, rescan, back;
    } cases[] = {
        {0, kScanNew, kFromScanner, false, false, false, false, true},
        {1, kScanNew, kFromKeyboard, false, true, true, false, true},
        {2, kScanNew, kFromScanner, false, true, true, true, false},
        {2, kScanNew, kFromFile, false, true, true, true, false},
        {2, kScanNew, kFromScanner, true, true, true, false, false},
        {2, kVerifyPending, kFromFile, false, true, true, false, true},
        {2, kCorrectOne, kFromFile, false, true, true, false, true},
    };
    for (const auto& c : cases) {
        const ScanButtons b = ButtonsForInputMode(c.input, c.kind, c.source, c.noScanner);
        EXPECT_EQ(b.ok, c.ok);
        EXPECT_EQ(b.cancel, c.cancel);
        // The printed input, kind and source do not tell the third row from the fifth, because
        // noScanner is not among them.
        EXPECT_EQ(b.rescan, c.rescan) << c.input << " " << c.kind << " " << c.source;
        EXPECT_EQ(b.back, c.back) << c.input << " " << c.kind;
    }
}

class ScanWindow : public storetest::StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        // The engine is registered by address and belongs to the fixture, so TearDown has to take
        // it out again before the fixture is destroyed.
        platform::recognition::SetRecognitionEngine(&engine);
        Sys().NSRSBH = storetest::kTaxpayer;
        Sys().AppFolder = Folder();
        // The default for these tests is a run from a file with automatic storing: a sheet with
        // nothing wrong reaches the table without a click. A test for the scanner sets FromFile
        // back to 0 before it opens the window.
        Sys().FromFile = 1;
        Sys().AutoCommit = 1;
        Sys().FpImage = "/pages/A0001.tif";
    }
    void TearDown() override {
        // The order matters. Closing the window releases a worker that waits for the operator, the
        // wait lets it finish, and only then are the run and the engine it uses taken away. A test
        // that closed its window already has no form here.
        if (ScanForm() != nullptr) ScanForm()->CloseDocument();
        WaitForWorker();
        ShutdownScanRun();
        platform::recognition::SetRecognitionEngine(nullptr);
        // Sys() is shared beyond this fixture, so the settings are put back for the tests that
        // follow.
        Sys().FromFile = 0;
        Sys().NSRSBH = "";
        Sys().AppFolder = "";
        Sys().FpImage = std::string(kDefaultFpImage);
        StoreTest::TearDown();
    }
    // Pumps events until `done` holds or ten seconds pass.
    template <typename Done>
    bool PumpUntil(Done done) {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < 10000) {
            // Work queued for the window is handled only while this thread processes events; a
            // plain sleep would leave it undelivered for the whole wait.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(2);
        }
        // One more round delivers what was posted just as the condition came true. The condition
        // is then asked again, so the result describes the state after that round, and a timeout
        // gives false.
        QCoreApplication::processEvents();
        return done();
    }
    bool WaitForWorker() { return PumpUntil([] { return !ScanWorkerAlive(); }); }
    // Builds a sheet whose cipher and number both follow from n; Good(2) is numbered "00000002".
    // With ownBuyer false the buyer is another enterprise, which makes the run hand the sheet over
    // instead of storing it.
    FakeSheet Good(int n, bool ownBuyer = true) {
        FakeSheet s;
        s.cipher = invoicepages::Make84Cipher(static_cast<unsigned>(n));
        char number[16];
        std::snprintf(number, sizeof number, "%08d", n);
        s.number = number;
        if (!ownBuyer) s.buyer = "91440300MA5ZZZZZ9Y";
        return s;
    }

    Host host;
    ScriptedEngine engine;
    platform::ui::MessageBoxScript boxes;
};

TEST_F(ScanWindow, ModeTwoOnlyShowsTheWindow) {
    ShowScanForm(host, 2);
    ASSERT_NE(ScanForm(), nullptr);
    EXPECT_FALSE(ScanWorkerAlive());
    EXPECT_EQ(ScanForm()->windowTitle(), QStringLiteral("扫描识别"));
    // The caption registered with the host is not the window title checked above; the two are
    // separate texts.
    EXPECT_EQ(host.captions, QStringList{QStringLiteral("发票扫描识别")});
}

// The window maximised in the main window's client area of a small and of a large screen: every
// part of the invoice drawing can be brought into view, by scrolling where it does not fit.
TEST_F(ScanWindow, TheWholeDrawingIsReachableOnASmallScreen) {
    struct Case {
        const char* name;
        int width, height;  // the client area left under the menu, tool and status bars
        bool fits;
    } cases[] = {{"1366x768", 1366, 640, false}, {"1024x768", 1024, 640, false}, {"1920x1080", 1920, 950, true}};
    ShowScanForm(host, 2);
    ASSERT_NE(ScanForm(), nullptr);
    // value(0) gives a null pointer for an empty list, so a missing subwindow fails the next check
    // instead of crashing.
    QMdiSubWindow* sub = host.area.subWindowList().value(0);
    ASSERT_NE(sub, nullptr);
    host.area.show();
    // A maximised subwindow follows the size of the area, so each resize in the loop also resizes
    // the scan window.
    sub->showMaximized();
    for (const Case& c : cases) {
        host.area.resize(c.width, c.height);
        // The new layout and scroll ranges are settled through events, so they must be processed
        // before anything is measured.
        QCoreApplication::processEvents();
        InvoicePanel* panel = ScanForm()->invoicePanel;
        // The drawing is the smallest rectangle around both panels. Its left and top must not be
        // negative, since scrolling starts at 0 and could never reach that part.
        const QRect drawing = panel->fpDataPnl->geometry().united(panel->Panel5->geometry());
        EXPECT_GE(drawing.left(), 0) << c.name;
        EXPECT_GE(drawing.top(), 0) << c.name;
        QScrollArea* scroll = nullptr;
        // Climbs from the panel's parent and stops at the nearest scroll area; it ends with null
        // if there is none.
        for (QWidget* w = panel->parentWidget(); w != nullptr && scroll == nullptr; w = w->parentWidget())
            scroll = qobject_cast<QScrollArea*>(w);
        ASSERT_NE(scroll, nullptr) << c.name << ": nothing scrolls the drawing";
        const QWidget* view = scroll->viewport();
        // The lower edge of the viewport must itself lie inside the client area. Otherwise the
        // scroll sums below could come out right while the last strip stayed hidden.
        EXPECT_LE(view->mapTo(&host.area, QPoint(view->width(), view->height())).y(), c.height) << c.name;
        // A scroll bar's maximum is the part of the content that does not fit. A view 600 wide
        // over content 900 wide has a maximum of 300 and so reaches 900; where all fits the
        // maximum is 0.
        const int reachableWidth = view->width() + scroll->horizontalScrollBar()->maximum();
        const int reachableHeight = view->height() + scroll->verticalScrollBar()->maximum();
        // QRect::right() is left + width - 1, so a drawing 900 wide from 0 has right() 899 and
        // needs 900 pixels.
        EXPECT_GE(reachableWidth, drawing.right() + 1) << c.name;
        EXPECT_GE(reachableHeight, drawing.bottom() + 1) << c.name;
        if (c.fits) {
            EXPECT_GE(view->width(), drawing.right() + 1) << c.name;
            EXPECT_GE(view->height(), drawing.bottom() + 1) << c.name;
        } else {
            EXPECT_LT(view->height(), drawing.bottom() + 1) << c.name << ": the case does not test scrolling";
        }
    }
}

TEST_F(ScanWindow, AFileRunIsListedAndTheNumberingGoesOn) {
    // The line count carries on from earlier runs in the same process, so the expected numbers are
    // relative: with 5 lines before, the rows read 6, 7 and, after the second run, 8.
    const int before = ScanRun::LogLineCount();
    engine.sheets = {Good(1), Good(2)};
    ShowScanForm(host, 0);
    EXPECT_EQ(ScanForm()->windowTitle(), QStringLiteral("批量认证数据扫描"));
    ASSERT_TRUE(WaitForWorker());
    QTreeWidget* logs = ScanForm()->lsvLogs;
    ASSERT_EQ(logs->topLevelItemCount(), 2);
    EXPECT_EQ(logs->topLevelItem(0)->text(0), QString::number(before + 1));
    EXPECT_EQ(logs->topLevelItem(1)->text(1), QStringLiteral("00000002"));
    EXPECT_EQ(logs->topLevelItem(1)->text(2), QStringLiteral("待认证"));
    EXPECT_EQ(engine.sources[0], "/pages/A0001.tif");
    EXPECT_FALSE(ScanForm()->btnStop->isEnabled());
    EXPECT_EQ(host.status, QStringLiteral("扫描认证")) << "the main window's status line after the run";

    engine.sheets = {Good(3)};
    // The window is still open but its worker has ended, so this opening is accepted. The same
    // list keeps its two rows, and the new sheet becomes the third.
    ShowScanForm(host, 0);
    ASSERT_TRUE(WaitForWorker());
    EXPECT_EQ(logs->topLevelItem(2)->text(0), QString::number(before + 3));
    EXPECT_EQ(Count("RZ_FPDKL_MX"), 3);
}

TEST_F(ScanWindow, AnOpeningWhileTheWorkerLivesIsRefusedAndReturnDuringAHandOverStoresNothing) {
    // The first sheet stops the run at a hand-over; the second is there to show whether the run
    // goes on after the window is closed.
    engine.sheets = {Good(4, false), Good(5)};
    ShowScanForm(host, 0);
    ASSERT_TRUE(PumpUntil([] { return ScanForm()->InputMode() == 2; }));
    EXPECT_TRUE(ScanForm()->btnOK->isEnabled());
    EXPECT_TRUE(ScanForm()->btnRescan->isEnabled());
    EXPECT_FALSE(ScanForm()->btnRetn->isEnabled());
    // The hand-over shows at once what is wrong with the invoice: another enterprise's buyer number.
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("购货方错误"));
    // Cleared so that the next count sees only the box from the refused opening.
    boxes.Clear();

    ShowScanForm(host, 5);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("当前尚有未处理完的发票，请完成当前操作，或“返回“关闭当前处理！"));

    ScanForm()->btnCloseClick();
    EXPECT_EQ(ScanForm(), nullptr) << "the window closed without waiting";
    ASSERT_TRUE(WaitForWorker());
    EXPECT_EQ(Count("RZ_FPDKL_MX"), 0);
    // The engine takes sheets off this list as it reads them, so one left over means the second
    // was never asked for.
    EXPECT_EQ(engine.sheets.size(), 1u) << "the run stopped";
}

TEST_F(ScanWindow, ReturnAfterACorrectionRunAsksForTheQueryRowsAgain) {
    int refreshed = 0;
    // The hook counts into a local variable by reference, which is why it is replaced by an empty
    // one at the end of the test.
    SetCorrectionClosedHook([&refreshed] { ++refreshed; });
    struct Case {
        // Mode 0 is a new scan and must leave the query alone; mode 10 corrects one invoice and
        // must refresh it exactly once.
        int mode;
        int refreshes;
    } cases[] = {{0, 0}, {10, 1}};
    for (const Case& c : cases) {
        refreshed = 0;
        ShowScanForm(host, c.mode);
        ASSERT_TRUE(WaitForWorker()) << c.mode;
        ScanForm()->btnCloseClick();
        EXPECT_EQ(ScanForm(), nullptr);
        EXPECT_EQ(refreshed, c.refreshes) << "mode " << c.mode;
    }
    SetCorrectionClosedHook({});
}

// A 112-character sheet handed over: its machine number is drawn red when the engine doubted it,
// as the other fields are, and in the ordinary colour when another field sent the sheet over.
TEST_F(ScanWindow, TheEnginesDoubtOfTheMachineNumberShowsInItsEditor) {
    const struct {
        const char* name;
        unsigned doubt;
        bool red;
    } cases[] = {{"machine number doubted", 1u << 8, true}, {"amount doubted", 1u << 6, false}};
    for (const auto& c : cases) {
        FakeSheet s = Good(9);
        // The first 28 characters are repeated at the end: 84 + 28 gives the 112 characters of the
        // longer cipher.
        s.cipher += s.cipher.substr(0, 28);
        s.machine = "499099621184";
        s.doubt = c.doubt;
        engine.sheets = {s};
        ShowScanForm(host, 0);
        ASSERT_TRUE(PumpUntil([] { return ScanForm()->InputMode() == 2; })) << c.name;
        // Fetched anew in each round, because the previous round closed its window and the editor
        // went with it.
        QLineEdit* jqbh = ScanForm()->invoicePanel->jqbh;
        EXPECT_EQ(jqbh->text(), QString::fromLatin1(s.machine.c_str())) << c.name;
        // One comparison serves both cases: the colour must be red when the machine number is
        // doubted and must not be red when the amount is.
        EXPECT_EQ(jqbh->palette().color(QPalette::Text) == QColor(255, 0, 0), c.red) << c.name;
        ScanForm()->btnCloseClick();
        ASSERT_TRUE(WaitForWorker()) << c.name;
        boxes.Clear();
    }
}

// A sheet from the scanner, handed over: the image window shows the page the scan left.
TEST_F(ScanWindow, AScannedSheetShowsItsPage) {
    Sys().FromFile = 0;
    Sys().ScannerUnavailable = 0;
    // The page as a scan leaves it: a TIFF file.
    const std::string page = Folder() + "scanned.tif";
    std::string error;
    ASSERT_TRUE(invoicepages::WriteInvoicePage(invoicepages::InvoicePage{}, page, error)) << error;
    // The foreign buyer number forces the hand-over; a sheet without fault would be stored and
    // never wait in the window.
    FakeSheet scanned = Good(7, false);
    scanned.page = page;
    engine.sheets = {scanned};
    ShowScanForm(host, 0);
    ASSERT_TRUE(PumpUntil([] { return ScanForm()->InputMode() == 2; }));
    EXPECT_EQ(engine.sources[0], "") << "from the scanner";
    EXPECT_TRUE(ScanForm()->invoicePanel->ImageLoaded());
    // isVisibleTo asks whether the widget would show if the form were shown, so the result does
    // not depend on the host area being on screen.
    EXPECT_TRUE(ScanForm()->invoicePanel->fpShadow->isVisibleTo(ScanForm()));
    ScanForm()->btnCloseClick();
    ASSERT_TRUE(WaitForWorker());
}

TEST_F(ScanWindow, ConfirmStoresTheInvoiceOnlyOnceTheOperatorHasCorrectedIt) {
    engine.sheets = {Good(6, false)};
    ShowScanForm(host, 0);
    ASSERT_TRUE(PumpUntil([] { return ScanForm()->InputMode() == 2; }));
    // Drops the box raised by the hand-over itself, leaving only the one that the confirmation
    // raises.
    boxes.Clear();
    ScanForm()->btnDoneClick();
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("发票购货方纳税人识别号与本企业纳税人识别号不一致。"));
    EXPECT_EQ(ScanForm()->InputMode(), 2) << "the worker keeps waiting";
    EXPECT_TRUE(ScanWorkerAlive());

    // Only the editor is changed, not the engine's sheet, so the stored FPGF value shows that
    // confirming reads the window.
    ScanForm()->invoicePanel->gfnsrsbh->setText(QString::fromLatin1(storetest::kTaxpayer));
    ScanForm()->btnDoneClick();
    ASSERT_TRUE(WaitForWorker());
    EXPECT_EQ(Count("RZ_FPDKL_MX"), 1);
    EXPECT_EQ(Text("SELECT FPGF FROM RZ_FPDKL_MX"), storetest::kTaxpayer) << "stored as corrected";
}

}  // namespace
