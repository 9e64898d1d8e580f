// The scan-gun window with QR texts typed into its box, and the scanner window over SANE's test
// backend and scripted engines: marks, the closing check, a failed save keeping the window open, the
// engine released only after the worker is joined, and page images in the private scan folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/recognition/EngineRecords.h"
#include "platform/recognition/RecognitionEngine.h"
#include "platform/ui/MessageBox.h"
#include "quarn/app/PendingSelection.h"
#include "quarn/scan/ScanChecks.h"
#include "quarn/scan/window/TfrmSmqgx.h"
#include "quarn/scan/window/TfrmSmygx.h"
#include "tests/platform/scanner/SaneTestBackend.h"
#include "tests/platform/ui/QtTestApp.h"
#include "tests/quarn/TaxpayerFixture.h"

namespace {

namespace rec = platform::recognition;
namespace rr = platform::recognition::recognition_record;
using platform::ui::IdNo;
using platform::ui::IdYes;

// Delivers queued Qt events on the test's thread, which a plain sleep would leave waiting. The
// condition is tested after each batch; 1000 turns of 10 ms bound the wait to roughly 10 seconds
// plus the time the events take.
bool ProcessUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 1000; ++i) {
        QApplication::processEvents();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Gives each test one stored invoice, a service that answers with serviceResult_, and scripted
// answers for message boxes.
class ScanWindows : public quarntest::TaxpayerDb {
protected:
    void SetUp() override {
        TaxpayerDb::SetUp();
        // The code, number, date and amount are those used in the QR texts, the hand-made record
        // and the scripted sheets below, so that all of them find this row.
        Add({.fpdm = "3200191130", .fphm = "00000001", .kprq = "2019-11-30", .je = 1234.5, .se = 160.49});
        // The hooks are global, so they are emptied before the test sets its own.
        quarn::ScanHooks() = {};
        quarn::ScanHooks().service.login = [] { return true; };
        // Nothing is sent: the call is logged as numbers/states, and the result is whatever the
        // test has put into serviceResult_.
        quarn::ScanHooks().service.submit = [this](const std::string&, const std::string& numbers, const std::string&,
                                                   const std::string& states) {
            submitted_.push_back(numbers + "/" + states);
            return serviceResult_;
        };
        quarn::ScanHooks().refreshAfterClose = [this] { ++mainRefreshes_; };
    }
    void TearDown() override {
        // The hooks capture this fixture, so they are dropped before it is destroyed.
        quarn::ScanHooks() = {};
        TaxpayerDb::TearDown();
    }
    std::vector<QString> Texts() const {
        std::vector<QString> texts;
        for (const auto& box : boxes_.Boxes()) texts.push_back(box.text);
        return texts;
    }
    platform::ui::MessageBoxScript boxes_;
    std::vector<std::string> submitted_;
    // 1 lets a save succeed; 0 makes it fail, which the closing test uses.
    int serviceResult_ = 1;
    int mainRefreshes_ = 0;
};

TEST_F(ScanWindows, ScanGunTextTypedIntoTheBoxMarksTheInvoice) {
    quarn::TfrmSmqgx window;
    window.show();
    QLineEdit* box = window.Input();
    // The closing comma matters: it makes an eighth, empty field. The text further down has seven
    // fields and is refused.
    QTest::keyClicks(box, QStringLiteral("01,04,3200191130,00000001,1234.50,20191130,12345678901234567890,"));
    QTest::keyClick(box, Qt::Key_Return);
    // An accepted text is removed, so the next scan starts in an empty box.
    EXPECT_TRUE(box->text().isEmpty());
    ASSERT_EQ(window.Grid()->rowCount(), 1);
    EXPECT_EQ(window.Grid()->item(0, 3)->text(), QStringLiteral("00000001"));
    EXPECT_EQ(window.Grid()->item(0, 0)->checkState(), Qt::Checked);
    EXPECT_EQ(window.Grid()->item(0, 7)->text(), QStringLiteral("已收票"));
    // The invoice is marked but not yet saved, which is what makes the window ask when it is
    // closed.
    EXPECT_TRUE(window.Selection().PendingSelection());
    EXPECT_TRUE(Texts().empty());

    // Seven fields: the question; "取消" keeps the text for another Enter.
    QTest::keyClicks(box, QStringLiteral("01,04,3200191130,00000001,1234.50,20191130,x"));
    // The answer is queued before the key press because the question opens while Enter is being
    // handled.
    boxes_.Queue(IdNo);
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(box->text(), QStringLiteral("01,04,3200191130,00000001,1234.50,20191130,x"));
    // One box in total, so the first, accepted text raised none.
    ASSERT_EQ(boxes_.Boxes().size(), 1u);
    EXPECT_EQ(boxes_.Boxes()[0].text, QStringLiteral("解析失败\n二维码解析失败，是否手动插入？"));

    // Closing with the mark pending, "否": the mark is dropped and the window closes.
    boxes_.Queue(IdNo);
    // True means that the window closed. The answer no discards the mark, and both columns below
    // are back at 0.
    EXPECT_TRUE(window.lbl_GBClick());
    EXPECT_EQ(Column("QuarnBZ", "00000001"), "0");
    EXPECT_EQ(Column("SPBZ", "00000001"), "0");
    EXPECT_EQ(mainRefreshes_, 1);
}

TEST_F(ScanWindows, FailedSaveAtClosingKeepsTheWindowOpenWithItsMarks) {
    scannertest::SaneTestBackend backend("");  // no scanner attached
    quarn::TfrmSmygx window;  // the scanner window, like the scan gun's, stays open
    window.show();
    // Drops the boxes shown while the window opened, so that they do not mix with those of the
    // closing check.
    boxes_.Clear();
    quarn::MarkingTarget target = window.Selection().Target();
    // The record goes straight to the handler, so neither an engine nor a worker takes part in
    // this test.
    quarn::HandleScanRecord(window.Selection().Dialogs(), target, {"3200191130", "00000001", "1234.50", "2019-11-30"});
    window.RefreshScanList();
    ASSERT_TRUE(window.Selection().PendingSelection());
    serviceResult_ = 0;
    boxes_.Queue(IdYes);  // save
    boxes_.Queue(IdYes);  // summary
    // The save was attempted, as the submitted entry below shows, but its failure makes closing
    // return false and the window stays visible.
    EXPECT_FALSE(window.lbl_GBClick());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(submitted_, (std::vector<std::string>{"00000001/2"}));
    // -1 is the mark that is still waiting to be saved. A failed save must leave it, or the user's
    // work would be lost.
    EXPECT_EQ(Column("QuarnBZ", "00000001"), "-1");
    EXPECT_TRUE(quarn::HasPendingChanges(*db_));
    // The main window is refreshed after a real close, so a refused one must not trigger it.
    EXPECT_EQ(mainRefreshes_, 0);
    // Saved the next time: closed, the marks kept and stamped.
    serviceResult_ = 1;
    // The second attempt asks the same two questions again, so both answers are queued anew.
    boxes_.Queue(IdYes);
    boxes_.Queue(IdYes);
    EXPECT_TRUE(window.lbl_GBClick());
    EXPECT_EQ(Column("SCBZ", "00000001"), "1");
    EXPECT_FALSE(quarn::HasPendingChanges(*db_));
}

// An engine that gives scripted sheets and then waits inside Recognise until cancelled.
class ScriptedEngine : public rec::RecognitionEngine {
public:
    int Prepare(std::uint32_t, int) override { return 0; }
    int Start() override { return started = 0; }
    void SetMode(int) override {}
    // Recognise gives up the mutex while it waits, so Release can enter during a call. It then
    // notes that a call was still inside, which is the order the test forbids.
    void Release(int) override {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        releasedDuringCall = inCall;
    }
    int Recognise(std::uint8_t* record) override {
        std::unique_lock<std::mutex> lock(mutex);
        // The path is noted before the choice between a sheet and waiting, so the blocked call
        // counts too.
        tempPaths.push_back(rec::GetText(record, rr::kTempPath));
        if (sheets > 0) {
            --sheets;
            rec::PutText(record, rr::kCode, "3200191130");
            rec::PutText(record, rr::kNumber, "00000001");
            rec::PutText(record, rr::kDate, "191130");
            // Amount and date come in another form than the stored 1234.5 and 2019-11-30: with a
            // thousands comma, and as six digits. The run has to convert them to find the invoice.
            rec::PutText(record, rr::kAmount, "1,234.50");
            return rec::kRecognised;
        }
        inCall = true;
        // A cancel that arrives before this point is not lost, because the predicate is tested
        // before sleeping.
        changed.wait(lock, [&] { return cancelled; });
        inCall = false;
        return rec::kEndOfRun;
    }
    bool DecodedCipherArea(std::uint8_t*) override { return false; }
    int Details(const std::uint8_t*, std::uint8_t*, const std::uint8_t*, int) override { return 0; }
    int Glyph(std::uint8_t*) override { return 0; }
    void Cancel() override {
        std::lock_guard<std::mutex> lock(mutex);
        cancelled = true;
        changed.notify_all();
    }
    // Takes the lock because the test polls this while the worker changes it.
    bool InCall() {
        std::lock_guard<std::mutex> lock(mutex);
        return inCall;
    }
    std::mutex mutex;
    std::condition_variable changed;
    int sheets = 1, started = -1;
    bool inCall = false, cancelled = false, released = false, releasedDuringCall = false;
    std::vector<std::string> tempPaths;
};

TEST_F(ScanWindows, ScannerRunMarksSheetsAndClosingJoinsBeforeRelease) {
    scannertest::SaneTestBackend backend("");  // no scanner at all
    quarn::F_Nsrsbh = "350200000000001";       // counts as having one
    ScriptedEngine engine;
    // The engine is set before the window is built and declared outside the window's block, so it
    // is there from the window's start to its end.
    rec::SetRecognitionEngine(&engine);
    {
        quarn::TfrmSmygx window;
        window.show();
        EXPECT_TRUE(window.ScannerFound());
        EXPECT_TRUE(window.EngineStarted());
        window.lbl_SMClick();
        window.lbl_SMClick();  // a second press while the run is active does nothing
        // The second call is the one that blocks, so by then the first sheet has been returned and
        // its mark can be checked.
        ASSERT_TRUE(ProcessUntil([&] { return engine.InCall(); }));
        ASSERT_EQ(window.Grid()->rowCount(), 1);
        EXPECT_EQ(Column("QuarnBZ", "00000001"), "-1");
        // One path from the scripted sheet and one from the call that is now waiting.
        EXPECT_EQ(engine.tempPaths.size(), 2u);
        // The page image lies in the user's private folder, never at a fixed path.
        const std::string& image = engine.tempPaths[0];
        EXPECT_EQ(image.find("C:"), std::string::npos);
        struct stat folder {};
        ASSERT_EQ(::stat(image.substr(0, image.rfind('/')).c_str(), &folder), 0);
        // The mask keeps the permission bits; 0700 gives access to the owner and to nobody else.
        EXPECT_EQ(folder.st_mode & 0777, 0700u);

        boxes_.Queue(IdNo);  // drop the mark at closing
        // The engine is still waiting inside Recognise here, so closing has to cancel the call and
        // join the worker to get through.
        EXPECT_TRUE(window.lbl_GBClick());
        EXPECT_FALSE(window.Run().Running());
    }
    // Checked after the block, when the window is gone and must have released its engine.
    EXPECT_TRUE(engine.released);
    EXPECT_FALSE(engine.releasedDuringCall);
    // The global pointer refers to a local object and is reset before that goes out of scope.
    rec::SetRecognitionEngine(nullptr);
    EXPECT_EQ(Column("QuarnBZ", "00000001"), "0");
}

TEST_F(ScanWindows, WithoutASupportedScannerScanningAndSettingsAreOff) {
    scannertest::SaneTestBackend backend(scannertest::SaneTestBackend::Conf("Solid white"));
    // This number does not count as having a scanner by itself, so the attached devices decide.
    quarn::F_Nsrsbh = "110105123456789";
    ScriptedEngine engine;
    rec::SetRecognitionEngine(&engine);
    {
        quarn::TfrmSmygx window;
        window.show();
        EXPECT_FALSE(window.ScannerFound());  // SANE's test device is no supported model
        EXPECT_FALSE(window.ScanButton()->isEnabled());
        EXPECT_FALSE(window.Settings()->isEnabled());
        // Inserting by hand and saving need no scanner and stay available.
        EXPECT_TRUE(window.InsertButton()->isEnabled());
        EXPECT_TRUE(window.SaveButton()->isEnabled());
        ASSERT_FALSE(boxes_.Boxes().empty());
        EXPECT_EQ(boxes_.Boxes()[0].text, QStringLiteral("连接失败\n请先安装扫描仪驱动并连通扫描仪！"));
        // Calling the handler directly bypasses the disabled button, so the handler itself must
        // refuse to start a run.
        window.lbl_SMClick();
        EXPECT_FALSE(window.Run().Running());
        EXPECT_TRUE(window.lbl_GBClick());
    }
    rec::SetRecognitionEngine(nullptr);
}

TEST_F(ScanWindows, JammedSheetFromTheTestScannerEndsTheRunWithItsNotice) {
    scannertest::SaneTestBackend backend(scannertest::SaneTestBackend::Conf("Solid black", "SANE_STATUS_JAMMED"));
    // With this number the window accepts the test device, whose model is not supported, and
    // scanning can start.
    quarn::F_Nsrsbh = "350200000000001";
    {
        quarn::TfrmSmygx window;  // the default engine, scanning from SANE's test device
        window.show();
        boxes_.Clear();
        window.lbl_SMClick();
        ASSERT_TRUE(ProcessUntil([&] { return !window.Run().Running(); }));
        // The notice appears once, and the run has ended without a cancel.
        ASSERT_EQ(boxes_.Boxes().size(), 1u);
        EXPECT_EQ(boxes_.Boxes()[0].text,
                  QStringLiteral("识别失败\n本张卡纸的发票和前一张发票（批量\n扫描时）未返回识别结果，请重新扫描！"));
        EXPECT_TRUE(window.lbl_GBClick());
    }
}

}  // namespace
