// Headless scan runs over a temporary enterprise database with a scripted engine and window: each run
// kind and source, the engine's results with the photocopy and deduction-copy settings, every row of
// the hand-over table and every answer, a stop after the current sheet, a rescan reading the same
// file again, a real-time run certified by the loopback service, and a window closed or a program
// ended during a hand-over or a scan (no hang; run under ASan).
#include <gtest/gtest.h>

#include <QDate>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <optional>

#include <linux/capability.h>
// SQLCipher-style headers declare sqlite3_key only under this macro, so it must be defined before
// sqlite3.h is included. LockHolder below needs that call to open the encrypted database.
#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/recognition/DefaultRecognitionEngine.h"
#include "platform/recognition/EngineRecords.h"
#include "platform/recognition/RecognitionEngine.h"
#include "platform/text/TextCodec.h"
#include "platform/ui/MessageBox.h"
#include "tests/peers/CertificationPeer.h"
#include "tests/platform/ui/QtTestApp.h"
#include "tests/support/Oracle.h"
#include "tests/support/pages/InvoicePageMaker.h"
#include "tests/velto/core/StoreFixture.h"
#include "tests/velto/scan/run/ScriptedEngine.h"
#include "velto/core/CertificationWiring.h"
#include "velto/records/FieldRepairs.h"
#include "velto/scan/run/ScanRun.h"
#include "velto/service/RequestEncoding.h"

using namespace velto;
namespace rec = platform::recognition;
namespace rr = platform::recognition::recognition_record;

namespace {

using scanruntest::FakeSheet;
using scanruntest::ScriptedEngine;

// The window: answers each hand-over from a script (on the main thread, after the call returned).
class ScriptedView : public ScanView {
public:
    // The hook runs before the answer queue is looked at, so a test can stop or detach the run
    // even when it scripted no answer. With the queue empty nothing is posted, and the run stays
    // in its hand-over until something else ends it.
    void SetInputMode(int mode) override {
        modes.push_back(mode);
        if (onHandOver) onHandOver(mode);
        if (answers.empty()) return;
        const int answer = answers.front();
        answers.pop_front();
        // The zero timer delivers the answer from the event loop, after this call has returned to
        // its caller. The answer is copied into the lambda because its queue entry is already gone
        // by then.
        QTimer::singleShot(0, [this, answer] {
            // The pointer is tested when the timer fires, not when it was set: Run() clears it
            // once the loop has ended, so a late timer finds null and does nothing.
            if (run) run->Answer(answer);
        });
    }
    void RefreshRecord() override { ++refreshes; }
    // Number and result are joined with one space, so a sheet without a readable number gives a
    // line that begins with a space, such as " 识别错". The hook runs after the push, so a test
    // counting lines in it already sees the new one.
    void AddScanLogLine(const std::string& number, const std::string& result) override {
        lines.push_back(number + " " + result);
        if (onLine) onLine();
    }
    void ShowScanTip(const std::string& text) override { tips.push_back(text); }
    void EndScanRun() override { ended = true; }

    // Not owned. The fixture sets it before the thread starts and clears it before the run is
    // destroyed.
    ScanRun* run = nullptr;
    // One entry is used up for each hand-over, first in first out. Leaving it empty is how a test
    // keeps a run waiting.
    std::deque<int> answers;
    std::function<void(int)> onHandOver;
    std::function<void()> onLine;
    std::vector<int> modes;
    std::vector<std::string> lines, tips;
    int refreshes = 0;
    // Stays false when the view is detached before the run ends, which is how the closed-window
    // test tells the two endings apart.
    bool ended = false;
};

// Fixture that owns everything a run borrows by reference or pointer: record session, engine and
// view are members, so they outlive the ScanRun that Run() creates. A test may call Run() several
// times against the same database to check how a later run treats rows left by an earlier one.
class ScanRunTest : public storetest::StoreTest {
protected:
    // The base set-up comes first because the values below use its folder. The settings are
    // program-wide, and a run from files starts at the FpImage given here, so the expected paths
    // begin with A0001.
    void SetUp() override {
        StoreTest::SetUp();
        Sys().NSRSBH = storetest::kTaxpayer;
        Sys().OperatorCode = "czy01";
        Sys().AppFolder = Folder();
        Sys().FpImage = "/pages/A0001.tif";
    }
    // Sys() outlives the fixture, so taxpayer number, folder and image path are put back before
    // the base cleans up. Otherwise the next test would start with a folder that belonged to this
    // one.
    void TearDown() override {
        Sys().NSRSBH = "";
        Sys().AppFolder = "";
        Sys().FpImage = std::string(kDefaultFpImage);
        StoreTest::TearDown();
    }

    // The number n both seeds the cipher and becomes the invoice number padded to eight digits:
    // Good(3) yields "00000003". Different n therefore give distinguishable log lines and rows,
    // while the same n twice gives the same invoice, as the rescan and duplicate tests need.
    FakeSheet Good(int n) {
        FakeSheet s;
        s.cipher = invoicepages::Make84Cipher(static_cast<unsigned>(n));
        char number[16];
        std::snprintf(number, sizeof number, "%08d", n);
        s.number = number;
        return s;
    }

    // Runs to its end (bounded) and returns the log lines.
    std::vector<std::string> Run(ScanRunParams params, std::unique_ptr<CertificationSession> session = nullptr,
                                 rec::RecognitionEngine* reader = nullptr) {
        // A test may pass an engine of its own, otherwise the scripted one is used. The session is
        // moved in, so each certifying run needs a new one.
        auto run = std::make_unique<ScanRun>(params, records, &view, reader != nullptr ? *reader : engine, std::move(session));
        view.run = run.get();
        QEventLoop loop;
        // Connected before start(), so even a run that ends at once is noticed: the signal comes
        // from the run's thread and is queued to the loop on this one.
        QObject::connect(run.get(), &QThread::finished, &loop, &QEventLoop::quit);
        // Upper bound of 300000 ms, five minutes. If it fires first, the loop ends while the
        // thread is still running and the isFinished check below reports it.
        QTimer::singleShot(300000, &loop, &QEventLoop::quit);
        run->start();
        // The main thread must keep handling events here, because the view's answers arrive
        // through zero timers on this thread.
        loop.exec();
        EXPECT_TRUE(run->isFinished()) << "the run did not end";
        // The outcome is copied out now because the run is destroyed when this function returns.
        stored = run->StoredCount();
        storeFailed = run->StoreFailed();
        certifyingOff = run->CertifyingOff();
        // Cleared before the run goes out of scope, so that no answer still waiting in the event
        // queue reaches a destroyed object.
        view.run = nullptr;
        return view.lines;
    }
    std::int64_t Rows() { return Count("RZ_FPDKL_MX"); }

    scan::ScanSession records;
    ScriptedEngine engine;
    ScriptedView view;
    // This member hides the base fixture's member of the same name. A test that wants the base's
    // list has to write storetest::StoreTest::boxes, as the already-passed test does.
    platform::ui::MessageBoxScript boxes;
    // Outcome of the latest Run(); a second call in the same test overwrites it.
    int stored = 0;
    bool storeFailed = false, certifyingOff = false;
};

// Settings for an ordinary batch: new sheets with runSubmit on, the other switches left at their
// defaults. Under them a sheet with a good cipher and the enterprise's own buyer number is stored
// without a hand-over.
ScanRunParams Batch(int source = kFromScanner) {
    ScanRunParams p;
    p.kind = kScanNew;
    p.source = source;
    p.runSubmit = true;
    return p;
}

// Two sheets lead to three engine calls: the third finds the script empty, and that is what ends
// the run. A scanner has no file name, so each call carries an empty path.
TEST_F(ScanRunTest, ScannerSheetsAreStoredUntilTheEngineEndsTheRun) {
    engine.sheets = {Good(1), Good(2)};
    auto lines = Run(Batch());
    EXPECT_EQ(lines, (std::vector<std::string>{"00000001 待认证", "00000002 待认证"}));
    EXPECT_EQ(Rows(), 2);
    EXPECT_EQ(stored, 2);
    EXPECT_TRUE(view.modes.empty()) << "nothing was handed over";
    EXPECT_TRUE(view.ended);
    EXPECT_EQ(view.tips.back(), "扫描结束，请按“返回”键返回主窗口。");
    EXPECT_EQ(engine.sources, (std::vector<std::string>{"", "", ""}));
}

struct ResultCase {
    const char* name;
    int result;
    bool antiCopy, veriDiko;
    const char* line;  // empty: stored as usual
    const char* caption;  // a scanned sheet has no image path: the box carries the program's title
};

class EngineResults : public ScanRunTest, public ::testing::WithParamInterface<ResultCase> {};

// Each case feeds one sheet with the given engine result. Results 5 and 6 count as refusals only
// when the matching setting is on; with it off the sheet must be stored like any other.
TEST_P(EngineResults, AreListedAndSkippedOrTakenIn) {
    const ResultCase& c = GetParam();
    FakeSheet s = Good(3);
    s.result = c.result;
    engine.sheets = {s};
    ScanRunParams p = Batch();
    p.antiCopy = c.antiCopy;
    p.veriDiko = c.veriDiko;
    auto lines = Run(p);
    ASSERT_EQ(lines.size(), 1u);
    // An empty expected line means the result was to be ignored, so the sheet must have gone the
    // ordinary way into the table. The box checks below apply to refused sheets.
    if (std::string(c.line).empty()) {
        EXPECT_EQ(lines[0], "00000003 待认证");
        EXPECT_EQ(Rows(), 1);
        return;
    }
    // A refused sheet still gets a log line with its number, but no row, and the operator sees
    // exactly one box.
    EXPECT_EQ(lines[0], std::string("00000003 ") + c.line);
    EXPECT_EQ(Rows(), 0);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption.toStdString(), c.caption);
}

// For results 7 and 1 the code is appended to the caption ("扫描识别错7") while the log line stays the
// same. The two refusals carry the plain title instead. The lambda names the cases; googletest
// requires these names to be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Results, EngineResults,
    ::testing::Values(ResultCase{"PhotocopyIgnored", 5, false, false, "", ""},
                      ResultCase{"PhotocopyRefused", 5, true, false, "复印件", "扫描认证"},
                      ResultCase{"NotDeductionCopyIgnored", 6, false, false, "", ""},
                      ResultCase{"NotDeductionCopyRefused", 6, false, true, "非抵扣联", "扫描认证"},
                      ResultCase{"RecognitionError", 7, false, false, "识别错", "扫描识别错7"},
                      ResultCase{"Jam", 1, false, false, "识别错", "扫描识别错1"}),
    [](const auto& info) { return std::string(info.param.name); });

struct TableCase {
    const char* name;
    bool certifyAfterScan, autosave, runSubmit;
    bool goodCipher;   // F
    bool ownBuyer;     // buyer-id flag
    // True when the sheet is expected to be stored without the window being asked.
    bool direct;
};

class HandOverTable : public ScanRunTest, public ::testing::WithParamInterface<TableCase> {};

// Sets the three switches and the two sheet properties of one table row, then looks at whether the
// view was asked at all. The row count is 1 either way, since a hand-over is answered with a
// confirmation.
TEST_P(HandOverTable, DecidesWhoConfirms) {
    const TableCase& c = GetParam();
    FakeSheet s = Good(4);
    // Swaps the first character for a different one: '0' becomes '1' and anything else becomes
    // '0'. The cipher keeps its length and alphabet, so what fails is the check of its content,
    // not of its form.
    if (!c.goodCipher) s.cipher[0] = s.cipher[0] == '0' ? '1' : '0';
    if (!c.ownBuyer) s.buyer = "91440300MA5ZZZZZ9Y";
    engine.sheets = {s};
    // Queued for direct rows too, where it simply stays unused. If such a row were handed over by
    // mistake, the run would still end and the modes check would report it.
    view.answers = {kConfirmed};
    // Built from defaults rather than with Batch(), which would switch runSubmit on and make the
    // rows without it impossible to express.
    ScanRunParams p;
    p.kind = kScanNew;
    p.source = kFromScanner;
    p.certifyAfterScan = c.certifyAfterScan;
    p.autosave = c.autosave;
    p.runSubmit = c.runSubmit;
    Run(p);
    EXPECT_EQ(view.modes.empty(), c.direct);
    EXPECT_EQ(Rows(), 1) << "confirmed or direct, the invoice is stored";
}

// The first row has autosave on as well and is still direct, so certifying takes precedence over
// autosave. Autosave without certifying shows even a faultless sheet. With runSubmit the cipher
// decides; with none of the three switches the buyer number decides, and a bad cipher from the own
// buyer passes directly.
INSTANTIATE_TEST_SUITE_P(
    Rows, HandOverTable,
    ::testing::Values(TableCase{"CertifyGood", true, true, false, true, true, true},
                      TableCase{"CertifyBadCipher", true, false, false, false, true, false},
                      TableCase{"AutosaveAlwaysShows", false, true, true, true, true, false},
                      TableCase{"SubmitGood", false, false, true, true, true, true},
                      TableCase{"SubmitBadCipher", false, false, true, false, true, false},
                      TableCase{"NoSubmitOwnBuyerBadCipher", false, false, false, false, true, true},
                      TableCase{"NoSubmitOtherBuyer", false, false, false, true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct DoubtCase {
    const char* name;
    // Bit mask in which bit n marks field n as read with doubt. Bits can be combined: (1u << 4) |
    // (1u << 7) is 16 + 128 = 144 and marks two fields.
    unsigned doubt;
    std::string buyer;  // as read; empty: the enterprise's own number
    bool direct;
};

class DoubtfulFields : public ScanRunTest, public ::testing::WithParamInterface<DoubtCase> {};

// The cipher is good and certifying is on, a combination that the hand-over table lets through
// directly. A hand-over here is therefore caused by the doubt mask.
TEST_P(DoubtfulFields, SendTheSheetToTheOperator) {
    FakeSheet s = Good(8);
    s.doubt = GetParam().doubt;
    if (!GetParam().buyer.empty()) s.buyer = GetParam().buyer;
    engine.sheets = {s};
    view.answers = {kConfirmed};
    ScanRunParams p;
    p.kind = kScanNew;
    p.source = kFromScanner;
    p.certifyAfterScan = true;
    Run(p);
    EXPECT_EQ(view.modes.empty(), GetParam().direct);
    EXPECT_EQ(Rows(), 1);
}

// A doubtful buyer number that equals the enterprise's own is still shown, whereas one recognised
// as a misreading of it is replaced and its doubt dropped. The last case shows that this clears
// the buyer's doubt alone: the tax doubt beside it still leads to a hand-over.
INSTANTIATE_TEST_SUITE_P(
    Fields, DoubtfulFields,
    ::testing::Values(DoubtCase{"NoneDoubtful", 0, "", true}, DoubtCase{"Amount", 1u << 6, "", false},
                      DoubtCase{"Cipher", 1u << 0, "", false}, DoubtCase{"BuyerExactlyOurs", 1u << 4, "", false},
                      DoubtCase{"MachineNumber", 1u << 8, "", false},
                      // 14 of the first 15 characters are the enterprise's: the number is taken as its own.
                      DoubtCase{"BuyerTakenAsOurs", 1u << 4, std::string(storetest::kTaxpayer).substr(0, 14) + "ZZZZ", true},
                      DoubtCase{"BuyerTakenAsOursButTaxDoubtful", (1u << 4) | (1u << 7),
                                std::string(storetest::kTaxpayer).substr(0, 14) + "ZZZZ", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScanRunTest, PagesAreReadFromPrintAndABlankOneIsARecognitionError) {
    // The program's own engine over a blank page, an ordinary printed page and an anti-counterfeit one
    // (its cipher and HZMW restored from the codes, its names read from print: no empty-name box).
    const std::string blank = Folder() + "/A0001.tif";
    // ImageMagick draws a plain white page of 2400 by 1400 pixels. It is a valid image with no
    // invoice form on it, so loading succeeds and recognition is what fails.
    ASSERT_EQ(testsupport::RunCommand("convert -size 2400x1400 xc:white -depth 8 " + blank).exitCode, 0);
    invoicepages::InvoicePage page;
    // On an ordinary page the cipher is printed as text, so the engine has to read it from print
    // instead of restoring it from codes.
    page.antiCounterfeit = false;
    page.cipher = invoicepages::Make84Cipher(12);
    page.number = "00000012";
    page.buyerId = storetest::kTaxpayer;
    page.amount = "4321.09";
    page.tax = "561.74";
    std::string error;
    ASSERT_TRUE(invoicepages::WriteInvoicePage(page, Folder() + "/A0002.tif", error)) << error;
    invoicepages::InvoicePage anti;
    anti.cipherArea = invoicepages::MakeCipherArea(13);
    anti.number = "00000013";
    anti.buyerId = storetest::kTaxpayer;
    // The zint program draws the codes of the anti-counterfeit page. Without it A0003 is not
    // written, the run ends at the missing file, and the expectations below shrink accordingly.
    const bool codes = testsupport::HaveProgram("zint");
    if (codes) {
        ASSERT_TRUE(invoicepages::WriteInvoicePage(anti, Folder() + "/A0003.tif", error)) << error;
    }
    rec::EngineOptions options;
    // The paths in this test are already real file paths, so the engine is told to use them
    // unchanged.
    options.mapPath = [](const std::string& p) { return p; };
    options.cipherCheck = velto::EngineCipherCheck;
    rec::DefaultRecognitionEngine reader(options);
    Sys().FpImage = Folder() + "/A0001.tif";
    // One confirmation for each readable page, in case the engine marks a field as doubtful. The
    // test does not check the hand-overs, just what is stored in the end.
    view.answers = {kConfirmed, kConfirmed};
    auto lines = Run(Batch(kFromFile), nullptr, &reader);
    // No number could be read from the blank page, hence the line that starts with a space. The
    // run goes on to A0002 after that error.
    std::vector<std::string> expected{" 识别错", "00000012 待认证"};
    if (codes) expected.push_back("00000013 待认证");
    ASSERT_EQ(lines, expected);
    ASSERT_FALSE(boxes.Boxes().empty());
    EXPECT_EQ(boxes.Boxes().front().caption.toStdString(), "扫描识别错" + std::to_string(rec::kNoForm));
    for (const auto& box : boxes.Boxes())
        EXPECT_EQ(box.text.toStdString().find("为空"), std::string::npos) << "names were read: " << box.text.toStdString();
    EXPECT_EQ(Text("SELECT FPDM || '/' || FPHM || '/' || FPMW FROM RZ_FPDKL_MX WHERE FPHM = '00000012'"),
              page.code + "/" + page.number + "/" + page.cipher);
    // Amounts are formatted to two decimals in SQL so that they compare as text with the printed
    // values, here "4321.09/561.74".
    EXPECT_EQ(Text("SELECT printf('%.2f/%.2f', FPJE, FPSE) FROM RZ_FPDKL_MX WHERE FPHM = '00000012'"), page.amount + "/" + page.tax);
    if (codes) {
        EXPECT_EQ(Text("SELECT FPMW FROM RZ_FPDKL_MX WHERE FPHM = '00000013'"), invoicepages::CipherText108(anti.cipherArea));
        EXPECT_EQ(Text("SELECT HZMW FROM RZ_FPDKL_MX WHERE FPHM = '00000013'"), invoicepages::HzmwText(anti.cipherArea));
        EXPECT_EQ(Text("SELECT GF_QYMC || '/' || XF_QYMC FROM RZ_FPDKL_MX WHERE FPHM = '00000013'"),
                  anti.buyerName + "/" + anti.sellerName);
    }
}

// The foreign buyer number forces the hand-over. Cancelling it drops sheet 5 with neither a log
// line nor a row, yet the run continues and takes sheet 6.
TEST_F(ScanRunTest, ACancelledCorrectionSkipsTheSheet) {
    FakeSheet bad = Good(5);
    bad.buyer = "91440300MA5ZZZZZ9Y";
    engine.sheets = {bad, Good(6)};
    view.answers = {kCorrectionCancelled};
    auto lines = Run(Batch());
    EXPECT_EQ(lines, (std::vector<std::string>{"00000006 待认证"}));
    EXPECT_EQ(Rows(), 1);
}

TEST_F(ScanRunTest, ARescanReadsTheSameFileAgain) {
    FakeSheet bad = Good(7);
    bad.buyer = "91440300MA5ZZZZZ9Y";
    // Both entries carry number 7: the first is the reading with a wrong buyer, the second what
    // the engine returns when asked again. The path must repeat for the second call and advance to
    // A0002 only after the good reading, and the table must end up with one row, not two.
    engine.sheets = {bad, Good(7)};
    view.answers = {kRescan};
    Run(Batch(kFromFile));
    ASSERT_GE(engine.sources.size(), 3u);
    EXPECT_EQ(engine.sources[0], "/pages/A0001.tif");
    EXPECT_EQ(engine.sources[1], "/pages/A0001.tif");
    EXPECT_EQ(engine.sources[2], "/pages/A0002.tif");
    EXPECT_EQ(Rows(), 1);
    ASSERT_FALSE(boxes.Boxes().empty());
    EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("操作提示"));
}

// The run asks for keyboard entry with mode 1, unlike the 2 seen when a read or stored invoice is
// handed over. Cancelling the first entry ends the run with nothing logged or stored.
TEST_F(ScanRunTest, KeyboardEntryEndsWhenCancelled) {
    view.answers = {kEntryCancelled};
    // Set to 0 beforehand so that the value 1 checked after the run is known to come from the run
    // itself and not from an earlier state.
    Sys().ScanIdle = 0;  // the automatic scan command found this run busy
    auto lines = Run(Batch(kFromKeyboard));
    EXPECT_EQ(Sys().ScanIdle.load(), 1) << "the automatic scan command works again after the run";
    EXPECT_EQ(view.modes, (std::vector<int>{1}));
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(Rows(), 0);
    EXPECT_TRUE(engine.sources.empty()) << "the keyboard needs no engine";
}

TEST_F(ScanRunTest, StopEndsTheRunAfterTheCurrentSheet) {
    FakeSheet bad = Good(8);
    bad.buyer = "91440300MA5ZZZZZ9Y";
    engine.sheets = {bad, Good(9), Good(10)};
    view.answers = {kConfirmed};
    // Stop() is called while the sheet is in the operator's hands, before the queued confirmation
    // is delivered. The confirmation must still count: sheet 8 is listed, and sheets 9 and 10 stay
    // in the script.
    view.onHandOver = [this](int) { view.run->Stop(); };
    auto lines = Run(Batch());
    EXPECT_EQ(lines, (std::vector<std::string>{"00000008 待认证"}));
    EXPECT_EQ(engine.sheets.size(), 2u) << "no further sheet was taken";
}

// With an empty table there is nothing to verify, so the run must finish without asking the view
// or the engine. The view is still told that it ended.
TEST_F(ScanRunTest, AVerifyRunWithoutPendingInvoicesEndsAtOnce) {
    ScanRunParams p;
    p.kind = kVerifyPending;
    p.source = kFromFile;
    Run(p);
    EXPECT_TRUE(view.ended);
    EXPECT_TRUE(view.lines.empty());
    EXPECT_TRUE(engine.sources.empty());
}

TEST_F(ScanRunTest, AVerifyRunHandsOverEveryStoredInvoice) {
    engine.sheets = {Good(11), Good(12)};
    Run(Batch());
    ASSERT_EQ(Rows(), 2);
    // Assigning a fresh view empties modes, lines and answers of the first run. The object keeps
    // its address, so the pointer handed to the next run stays valid.
    view = ScriptedView{};
    view.answers = {kConfirmed, kCorrectionCancelled};
    ScanRunParams p;
    p.kind = kVerifyPending;
    p.source = kFromFile;
    auto lines = Run(p);
    EXPECT_EQ(view.modes, (std::vector<int>{2, 2}));
    // The first invoice is confirmed and listed; the second is cancelled and gets no line, though
    // both were handed over.
    EXPECT_EQ(lines, (std::vector<std::string>{"00000011 待认证"}));
}

// No answer is scripted, so the run is waiting in its hand-over when the window goes away. It must
// wake up, store nothing and take no further sheet.
TEST_F(ScanRunTest, ClosingTheWindowDuringAHandOverEndsTheRunWithoutStoring) {
    FakeSheet bad = Good(13);
    bad.buyer = "91440300MA5ZZZZZ9Y";
    engine.sheets = {bad, Good(14)};
    view.onHandOver = [this](int) {
        ScanRun* run = view.run;
        // Posted rather than called directly, so that the view is detached after SetInputMode has
        // returned and not from inside it. The run pointer is copied first so that the lambda does
        // not depend on the view.
        QTimer::singleShot(0, [run] { run->DetachView(); });
    };
    Run(Batch());
    EXPECT_EQ(Rows(), 0);
    EXPECT_EQ(engine.sheets.size(), 1u);
    EXPECT_FALSE(view.ended) << "the window was gone";
}

// The engine is held inside a scan, the one point where the run cannot look at a stop request by
// itself. Shutdown() has to cancel the engine and wait for the thread, so it must be finished when
// the call returns.
TEST_F(ScanRunTest, ProgramExitDuringAScanCancelsItAndJoins) {
    engine.block = true;
    auto run = std::make_unique<ScanRun>(Batch(), records, &view, engine, nullptr);
    run->start();
    // Waits at most 500 times 10 ms, about five seconds, until the engine reports that it is
    // blocked. Events are processed meanwhile because the run may have calls queued to this thread
    // before it starts scanning.
    for (int i = 0; i < 500 && !engine.blocked; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    ASSERT_TRUE(engine.blocked);
    run->Shutdown();
    EXPECT_TRUE(run->isFinished());
    EXPECT_TRUE(engine.cancelled);
}

// The texts of every file below the folder, read whole.
std::string FilesBelow(const std::string& folder) {
    std::string all;
    // Passing an error code to the iterator's constructor makes a missing folder yield an empty
    // range, and so an empty string, instead of an exception.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ignored)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        // The contents are joined without separators and in no fixed order. That is enough for
        // looking up a phrase, but nothing should be concluded from positions in the result.
        all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return all;
}

// An anti-counterfeit sheet whose engine left only the page: its four codes carry `area`.
class RestoredSheets : public ScanRunTest {
protected:
    // Writes a page whose codes carry the given area and returns a sheet that points to it with an
    // empty cipher, so the run has to restore the cipher from the image. The number n is part of
    // the file name, so several sheets in one test do not overwrite each other.
    FakeSheet AntiCounterfeit(int n, const invoicepages::CipherAreaBytes& area) {
        invoicepages::InvoicePage page;
        page.cipherArea = area;
        page.resultFile = false;
        const std::string path = Folder() + "/page" + std::to_string(n) + ".tif";
        std::string error;
        // An EXPECT, because googletest's fatal assertions return without a value and can be used
        // only in functions returning void.
        EXPECT_TRUE(invoicepages::WriteInvoicePage(page, path, error)) << error;
        FakeSheet s = Good(n);
        s.cipher = "";  // the printed cipher is the codes
        s.antiCounterfeit = true;
        s.page = path;
        return s;
    }
};

// The sheet arrives without a cipher, so the stored FPMW and HZMW can only come from decoding the
// page. That no hand-over happens shows the restored cipher also passed the check made on ordinary
// sheets.
TEST_F(RestoredSheets, TheCipherAreaIsDecodedFromThePageTheEngineLeft) {
    const auto area = invoicepages::MakeCipherArea(41);
    engine.sheets = {AntiCounterfeit(41, area)};
    auto lines = Run(Batch());
    EXPECT_EQ(lines, (std::vector<std::string>{"00000041 待认证"}));
    ASSERT_EQ(Rows(), 1) << "restored, checked and stored without a hand-over";
    EXPECT_TRUE(view.modes.empty());
    EXPECT_EQ(Text("SELECT FPMW FROM RZ_FPDKL_MX"), invoicepages::CipherText108(area));
    EXPECT_EQ(Text("SELECT HZMW FROM RZ_FPDKL_MX"), invoicepages::HzmwText(area));
    EXPECT_EQ(Text("SELECT MYTX || '/' || GF_QYMC || '/' || XF_QYMC FROM RZ_FPDKL_MX"),
              "01/北京演示科技有限公司/上海样例贸易有限公司");
    EXPECT_EQ(engine.detailCalls, 1);
    EXPECT_NE(std::find(view.tips.begin(), view.tips.end(), "还原结束。"), view.tips.end()) << "the page was decoded";
}

TEST_F(RestoredSheets, AnUnreadablePageIsARecognitionErrorWithALogLine) {
    FakeSheet s = Good(42);
    // The sheet asks for restoring but names no page, so loading fails. Its number was read all
    // the same and appears in the log line, and sheet 43 must still be processed.
    s.antiCounterfeit = true;  // no page left
    engine.sheets = {s, Good(43)};
    auto lines = Run(Batch());
    EXPECT_EQ(lines, (std::vector<std::string>{"00000042 识别错", "00000043 待认证"}));
    EXPECT_EQ(Rows(), 1);
    ASSERT_FALSE(boxes.Boxes().empty());
    EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("扫描识别错4"));
    // The program's own log is searched as one text, because the failing step and the invoice it
    // concerns must both be found there whatever file they were written to.
    const std::string logs = FilesBelow(Folder());
    EXPECT_NE(logs.find("ximage->Load"), std::string::npos);
    EXPECT_NE(logs.find("[1100192130][00000042]"), std::string::npos);
}

// Each empty name produces a box of its own, buyer first and goods second, but the sheet is handed
// over once. Cancelling it leaves the next sheet to be stored normally.
TEST_F(RestoredSheets, EmptyDecodedNamesAreShownAndHandedOver) {
    FakeSheet s = AntiCounterfeit(44, invoicepages::MakeCipherArea(44));
    s.buyerName.clear();
    s.goodsName.clear();
    engine.sheets = {s, Good(45)};
    view.answers = {kCorrectionCancelled};
    auto lines = Run(Batch());
    EXPECT_EQ(view.modes, (std::vector<int>{2})) << "the names check holds the restored sheet only";
    EXPECT_EQ(lines, (std::vector<std::string>{"00000045 待认证"}));
    std::vector<QString> texts;
    // Caption and text are joined into one string per box, so that a single comparison covers
    // number, order and content.
    for (const auto& b : boxes.Boxes()) texts.push_back(b.caption + "|" + b.text);
    EXPECT_EQ(texts, (std::vector<QString>{QStringLiteral("继续|二维码密文中购方名称为空！"),
                                           QStringLiteral("继续|二维码密文中货物名称为空！")}));
}

// The future date is computed when the test runs, since a fixed date would one day lie in the
// past. The other cases use impossible dates, which stay impossible.
struct DateCase {
    const char* name;
    bool tomorrow;       // else the date text below
    const char* date;
    const char* message;
};

class IssueDates : public ScanRunTest, public ::testing::WithParamInterface<DateCase> {};

// The sheet is otherwise good, so the date is the reason for the box and the hand-over. Cancelling
// then leaves the table empty.
TEST_P(IssueDates, AreCheckedAndTheInvoiceHandedOver) {
    const DateCase& c = GetParam();
    FakeSheet s = Good(46);
    s.date = c.tomorrow ? QDate::currentDate().addDays(1).toString("yyMMdd").toStdString() : c.date;
    engine.sheets = {s};
    view.answers = {kCorrectionCancelled};
    Run(Batch());
    EXPECT_EQ(view.modes, (std::vector<int>{2}));
    EXPECT_EQ(Rows(), 0);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("继续"));
    EXPECT_EQ(boxes.Boxes()[0].text.toStdString(), c.message);
}

// Dates are six digits, year, month, day: "191315" has month 13, and "190230" is 30 February,
// which passes a plain range check of month and day and fails only against the calendar.
INSTANTIATE_TEST_SUITE_P(
    Dates, IssueDates,
    ::testing::Values(DateCase{"MonthThirteen", false, "191315", "发票开票日期识别或录入错误, 请根据发票票面进行校正。"},
                      DateCase{"FebruaryThirtieth", false, "190230", "发票开票日期识别或录入错误, 请根据发票票面进行校正。"},
                      DateCase{"Tomorrow", true, "", "发票开票日期大于系统当前日期，数据无效，请根据发票票面校正开票日期。"}),
    [](const auto& info) { return std::string(info.param.name); });

class RealTimeRun : public ScanRunTest {
protected:
    // Starts the loopback service and points the program-wide settings at it. This must happen
    // before a test calls CertificationSettingsNow(), whose result is given to the session. A
    // failed ASSERT here makes googletest skip the test body.
    void SetUp() override {
        ScanRunTest::SetUp();
        ASSERT_TRUE(peer.Start());
        peer.SetCertificationTime("2019-08-27 09:05:00");
        testpeers::PeerKey key;
        ServiceKey serviceKey;
        // The key used for requests is replaced with the public half of the peer's key, so that
        // the loopback service can read what the program sends.
        ASSERT_TRUE(ServiceKeyFromHex(key.modulusHex, key.publicExponentHex, serviceKey));
        SetServiceKey(serviceKey);
        InstallCertificationHooks([](const std::string&, const std::string&, MessageIcon) {});
        Sys().RzServerUrl = peer.Url();
        Sys().IntimeMode = 1;
    }
    // Hooks, key, address and mode are program-wide, so they are reset here or the plain scan
    // tests that follow would run with them. The base comes last, in reverse of the set-up.
    void TearDown() override {
        InstallCertificationHooks({});
        ClearServiceKey();
        Sys().RzServerUrl = std::string(kDefaultCertificationUrl);
        Sys().IntimeMode = 0;
        ScanRunTest::TearDown();
    }
    testpeers::CertificationPeer peer;
};

TEST_F(RealTimeRun, InvoicesAreCertifiedByTheServiceAndStoredWithTheResult) {
    engine.sheets = {Good(21), Good(22)};
    ScanRunParams p = Batch();
    p.intime = true;
    p.certifyAfterScan = true;
    auto lines = Run(p, std::make_unique<CertificationSession>(CertificationSettingsNow()));
    EXPECT_EQ(lines, (std::vector<std::string>{"00000021 通过", "00000022 通过"}));
    EXPECT_EQ(peer.Certified().size(), 2u);
    // Result and submission count per row: "0/1" is passed after one submission. An invoice not
    // yet certified reads "255/0" instead.
    EXPECT_EQ(Text("SELECT group_concat(RZJG || '/' || TJCS, ',') FROM RZ_FPDKL_MX"), "0/1,0/1");
}

// The first run certifies the invoice; the second scans it again with the same settings. The
// recorded requests are cleared in between, so an empty list proves that the second run sent
// nothing, and the count must stay at 1.
TEST_F(RealTimeRun, AnInvoiceAlreadyPassedIsListedWithoutARequest) {
    engine.sheets = {Good(23)};
    ScanRunParams p = Batch();
    p.intime = true;
    p.certifyAfterScan = true;
    Run(p, std::make_unique<CertificationSession>(CertificationSettingsNow()));
    view = ScriptedView{};
    engine.sheets = {Good(23)};
    peer.ClearRequests();
    auto lines = Run(p, std::make_unique<CertificationSession>(CertificationSettingsNow()));
    EXPECT_EQ(lines, (std::vector<std::string>{"00000023 通过"}));
    EXPECT_TRUE(peer.Requests().empty());
    EXPECT_EQ(Text("SELECT RZJG || '/' || TJCS FROM RZ_FPDKL_MX"), "0/1");
}

// Scanned again without certifying (an office certifying by batch file), an invoice that already
// passed is listed "通过", as its row says, never "待认证" beside the invoices still to send.
TEST_F(RealTimeRun, AnInvoiceAlreadyPassedScannedWithoutCertifyingIsListedPassed) {
    engine.sheets = {Good(28)};
    ScanRunParams p = Batch();
    p.intime = true;
    p.certifyAfterScan = true;
    Run(p, std::make_unique<CertificationSession>(CertificationSettingsNow()));
    view = ScriptedView{};
    engine.sheets = {Good(28), Good(29)};
    peer.ClearRequests();
    // This run has neither a session nor the certifying switches, so the "通过" for number 28 can
    // only come from its stored row. Number 29 has no row yet and is listed as pending.
    auto lines = Run(Batch());
    EXPECT_EQ(lines, (std::vector<std::string>{"00000028 通过", "00000029 待认证"}));
    EXPECT_TRUE(peer.Requests().empty());
    EXPECT_EQ(Text("SELECT RZJG || '/' || TJCS FROM RZ_FPDKL_MX WHERE FPHM = '00000028'"), "0/1");
}

// A stored invoice the run finds by its key already passed (certified from a result file, so never
// counted as submitted, and selected again as not yet submitted) is the duplicate a rescan would be:
// the clerk is told when it passed, it is listed "通过" and never certified a second time.
TEST_F(RealTimeRun, AStoredInvoiceAlreadyPassedIsNotCertifiedAgain) {
    engine.sheets = {Good(26), Good(27)};
    Run(Batch());
    ASSERT_EQ(Rows(), 2);
    // Makes number 26 look passed but with a submission count of 0. That count is what lets the
    // verify run still select it, so the run itself has to notice the result.
    Db().Execute("UPDATE RZ_FPDKL_MX SET RZJG = 0, TJCS = 0, RZSJ = '2019-08-20 10:00:00' WHERE FPHM = '00000026'");
    // Kept only to be printed if the final comparison fails, so that the change made by the run
    // can be seen.
    const std::string before = Text("SELECT group_concat(FPHM || ':' || RZJG || '/' || TJCS, ',') FROM RZ_FPDKL_MX");
    view = ScriptedView{};
    view.answers = {kConfirmed, kConfirmed};
    // Empties the base fixture's list, where this warning arrives; the scripted boxes of
    // ScanRunTest are a separate object.
    storetest::StoreTest::boxes.clear();
    peer.ClearRequests();
    ScanRunParams p;
    p.kind = kVerifyPending;
    p.source = kFromFile;
    p.intime = true;
    p.certifyAfterScan = true;
    auto lines = Run(p, std::make_unique<CertificationSession>(CertificationSettingsNow()));
    // Sorted because the order in which the stored invoices are selected is not what this test is
    // about.
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"00000026 通过", "00000027 通过"}));
    const auto certified = peer.Certified();
    ASSERT_EQ(certified.size(), 1u) << "only the pending invoice is certified";
    EXPECT_NE(certified[0].find("00000027"), std::string::npos) << certified[0];
    // The inner query orders the rows before they are joined, so the expected string is stable.
    // Number 26 keeps its count of 0, showing that no second submission was recorded, while 27
    // goes to 1.
    EXPECT_EQ(Text("SELECT group_concat(FPHM || ':' || RZJG || '/' || TJCS, ',') FROM (SELECT * FROM RZ_FPDKL_MX ORDER BY FPHM)"),
              "00000026:0/0,00000027:0/1")
        << before;
    const auto& shown = storetest::StoreTest::boxes;
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].icon, MessageIcon::Warning);
    EXPECT_EQ(shown[0].text,
              "发票（代码：" + Text("SELECT FPDM FROM RZ_FPDKL_MX WHERE FPHM = '00000026'") +
                  ", 号码：00000026）已于 2019-08-20 10:00:00 认证通过。");
}

// Follows a restored sheet into the request itself: the HZMW, the decoded buyer name and the goods
// lines must all be sent, not just stored.
TEST_F(RealTimeRun, ARestoredInvoiceIsSentWithItsNamesAndGoodsLines) {
    invoicepages::InvoicePage page;
    page.cipherArea = invoicepages::MakeCipherArea(25);
    page.resultFile = false;
    const std::string path = Folder() + "/page25.tif";
    std::string error;
    ASSERT_TRUE(invoicepages::WriteInvoicePage(page, path, error)) << error;
    FakeSheet s = Good(25);
    s.cipher = "";
    s.antiCounterfeit = true;
    s.page = path;
    engine.sheets = {s};
    ScanRunParams p = Batch();
    p.intime = true;
    p.certifyAfterScan = true;
    auto lines = Run(p, std::make_unique<CertificationSession>(CertificationSettingsNow()));
    EXPECT_EQ(lines, (std::vector<std::string>{"00000025 通过"}));
    ASSERT_EQ(peer.Certified().size(), 1u);
    const auto requests = peer.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string& sent = requests[0].query;  // GBK
    EXPECT_NE(sent.find(invoicepages::HzmwText(page.cipherArea) + "&"), std::string::npos) << "the restored HZMW";
    // The query is in GBK, so the expected UTF-8 text is converted before the search. The
    // surrounding "&" signs make sure the whole value matches and not a part of a longer one.
    EXPECT_NE(sent.find(platform::text::Utf8ToGbk("&miwen2=北京演示科技有限公司&")), std::string::npos)
        << "the decoded buyer name";
    EXPECT_NE(sent.find(platform::text::Utf8ToGbk("&miwen4=1办公用品¤批¤2&")), std::string::npos) << "the goods lines";
    EXPECT_EQ(Text("SELECT RZJG || '/' || TJCS || '/' || QD_BZ FROM RZ_FPDKL_MX"), "0/1/Y");
}

// The service answers with status 500, which gives no verdict on the invoice. It must stay pending
// with "255/0": a failed exchange is not counted as a submission.
TEST_F(RealTimeRun, ATransportFailureLeavesTheInvoicePending) {
    peer.InjectFault(testpeers::PeerFault::Status(500));
    engine.sheets = {Good(24)};
    ScanRunParams p = Batch();
    p.intime = true;
    p.certifyAfterScan = true;
    auto lines = Run(p, std::make_unique<CertificationSession>(CertificationSettingsNow()));
    EXPECT_EQ(lines, (std::vector<std::string>{"00000024 待认证"}));
    EXPECT_EQ(Text("SELECT RZJG || '/' || TJCS FROM RZ_FPDKL_MX"), "255/0");
}

// Number 31 goes from "2/3" to "255/3": the failed result gives way to pending because a corrected
// invoice awaits a new verdict, but the three earlier submissions must not be forgotten. Number 32
// is at the limit of ten, is not selected and stays at "2/10".
TEST_F(RealTimeRun, ACorrectionRunKeepsTheStoredSubmissionCountWhenTheServiceIsNotReached) {
    engine.sheets = {Good(31), Good(32)};
    Run(Batch());
    ASSERT_EQ(Rows(), 2);
    // Two failed invoices: one submitted three times, one that has reached the limit of ten.
    Db().Execute("UPDATE RZ_FPDKL_MX SET RZJG = 2, TJCS = 3 WHERE FPHM = '00000031'");
    Db().Execute("UPDATE RZ_FPDKL_MX SET RZJG = 2, TJCS = 10 WHERE FPHM = '00000032'");
    peer.InjectFault(testpeers::PeerFault::Status(500));
    view = ScriptedView{};
    view.answers = {kConfirmed, kConfirmed};
    ScanRunParams p;
    p.kind = kCorrectFailed;
    p.source = kFromFile;
    p.intime = true;
    auto lines = Run(p, std::make_unique<CertificationSession>(CertificationSettingsNow()));
    // Only the invoice below ten submissions is selected and handed over.
    EXPECT_EQ(view.modes, (std::vector<int>{2}));
    EXPECT_EQ(lines, (std::vector<std::string>{"00000031 待认证"}));
    EXPECT_EQ(Text("SELECT group_concat(FPHM || ':' || RZJG || '/' || TJCS, ',') FROM (SELECT * FROM RZ_FPDKL_MX ORDER BY FPHM)"),
              "00000031:255/3,00000032:2/10");
}

// What keeps the database from taking a write, as a clerk's office meets it.
enum class Obstacle { ReadOnlyFolder, LockHeldPastTimeout, FailsAfterCertification };

// Root writes into a read-only folder anyway: this thread gives up that override for a while.
class WithoutFileOverride {
public:
    // Linux keeps capabilities per thread, and new threads inherit those of their creator. The
    // object must therefore exist before the run's thread is started, or that thread could still
    // write into the folder.
    WithoutFileOverride() {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        header_.pid = 0;
        // If the current set cannot be read, nothing is changed and dropped_ stays false, so the
        // destructor will not write back a set that was never filled in.
        if (syscall(SYS_capget, &header_, saved_) != 0) return;
        // Version 3 of the interface describes 64 capabilities in two 32-bit halves, so two
        // elements are needed. The three capabilities removed here all lie in the first.
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        // Only the effective bits are cleared. The permitted ones remain, which is what allows the
        // destructor to raise them again.
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        dropped_ = syscall(SYS_capset, &header_, reduced) == 0;
    }
    // Acts on the calling thread, so the object has to be destroyed on the thread that created it.
    ~WithoutFileOverride() {
        if (dropped_) syscall(SYS_capset, &header_, saved_);
    }
    // A copy would write the saved set back a second time, possibly in the middle of another drop.
    WithoutFileOverride(const WithoutFileOverride&) = delete;
    WithoutFileOverride& operator=(const WithoutFileOverride&) = delete;

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2] = {};
    bool dropped_ = false;
};

// Another writer (a second connection, as another program would hold it) keeps the file locked.
class LockHolder {
public:
    // BEGIN EXCLUSIVE takes the lock at once instead of at the first write, and the SELECT reads a
    // real table, which fails if the password was wrong since sqlite3_key alone does not report
    // that. Held() is true only if both statements succeeded.
    LockHolder(const std::string& path, const std::string& password) {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return;
        sqlite3_key(db_, password.data(), static_cast<int>(password.size()));
        held_ = sqlite3_exec(db_, "BEGIN EXCLUSIVE; SELECT count(*) FROM RZ_FPDKL_MX;", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~LockHolder() {
        if (held_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        // SQLite usually returns a handle even when opening fails, so it is closed in either case;
        // closing a null handle does nothing.
        sqlite3_close(db_);
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    bool Held() const { return held_; }

private:
    sqlite3* db_ = nullptr;
    bool held_ = false;
};

struct StoreFailureCase {
    const char* name;
    Obstacle obstacle;
    bool certified;    // the service certified the invoice before the store failed
    const char* line;  // the log line of the invoice
    const char* says;  // what the box says of it
};

class StoreFailures : public RealTimeRun, public ::testing::WithParamInterface<StoreFailureCase> {};

// Sets up one obstacle, runs two sheets and checks that the run stops at the first. The invoice is
// stored as pending before it is sent, so a store that fails at that point means nothing was
// certified, while a later failure leaves a certified invoice whose result is not in the table.
TEST_P(StoreFailures, StopTheRunAndSayWhatBecameOfTheInvoice) {
    const StoreFailureCase& c = GetParam();
    engine.sheets = {Good(51), Good(52)};
    ScanRunParams p = Batch();
    p.intime = true;
    p.certifyAfterScan = true;
    const std::string folder = Folder();
    // Optional, so that only the obstacle of the current case is created, and so that it can be
    // removed at a chosen point before the checks.
    std::optional<WithoutFileOverride> noOverride;
    std::optional<LockHolder> lock;
    int posts = 0;
    switch (c.obstacle) {
        case Obstacle::ReadOnlyFolder:
            std::filesystem::permissions(folder, std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                                     std::filesystem::perms::others_write,
                                         std::filesystem::perm_options::remove);
            // Done after the folder's permissions were changed, and before Run() creates the
            // thread that must inherit the reduced set.
            noOverride.emplace();
            break;
        case Obstacle::LockHeldPastTimeout:
            lock.emplace(folder + kEnterpriseDatabaseName, "pw-123456");
            // Without this check a lock that was never taken would let the run succeed, and the
            // failure would point to the wrong place.
            ASSERT_TRUE(lock->Held());
            break;
        case Obstacle::FailsAfterCertification:
            module.fpTab.BeforePost = [&posts](DataSet&) {
                // The first post stores the pending invoice and passes; the second records the
                // service's result and fails. At that moment the service has already certified the
                // invoice.
                if (++posts == 2) throw DbError(DbError::Kind::Engine, "disk I/O error: disk full");
            };
            break;
    }
    auto lines = Run(p, std::make_unique<CertificationSession>(CertificationSettingsNow()));
    // The obstacles are removed before the checks, because these read the database and the folder
    // must be writable again for clean-up. The BeforePost hook is cleared as well, since it refers
    // to the local counter.
    noOverride.reset();
    lock.reset();
    module.fpTab.BeforePost = nullptr;
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);

    EXPECT_EQ(lines, (std::vector<std::string>{std::string("00000051 ") + c.line}));
    // Shows the order of work: where the first store fails, the service must not have seen the
    // invoice at all.
    EXPECT_EQ(peer.Certified().size(), c.certified ? 1u : 0u) << "only a stored invoice is sent";
    EXPECT_EQ(engine.sheets.size(), 1u) << "the run stopped at the invoice";
    EXPECT_TRUE(storeFailed);
    EXPECT_EQ(stored, 0);
    const platform::ui::MessageBoxScript::Shown* box = nullptr;
    for (const auto& shown : boxes.Boxes())
        if (shown.caption == QStringLiteral("保存失败")) box = &shown;
    ASSERT_NE(box, nullptr);
    EXPECT_NE(box->text.toStdString().find("号码 00000051"), std::string::npos) << box->text.toStdString();
    EXPECT_NE(box->text.toStdString().find(c.says), std::string::npos) << box->text.toStdString();
    EXPECT_EQ(box->icon, platform::ui::Icon::Error);
    // Whatever the database holds of the invoice, it never holds it as certified.
    EXPECT_EQ(Text("SELECT count(*) FROM RZ_FPDKL_MX WHERE RZJG <> 255"), "0");
}

INSTANTIATE_TEST_SUITE_P(
    Obstacles, StoreFailures,
    ::testing::Values(StoreFailureCase{"ReadOnlyFolder", Obstacle::ReadOnlyFolder, false, "未保存", "既未保存也未认证"},
                      StoreFailureCase{"LockHeldPastTimeout", Obstacle::LockHeldPastTimeout, false, "未保存", "既未保存也未认证"},
                      StoreFailureCase{"FailsAfterCertification", Obstacle::FailsAfterCertification, true, "已认证未保存",
                                       "已提交认证（认证通过），但认证结果未能保存到数据库"}),
    [](const auto& info) { return std::string(info.param.name); });

// How the service fails to answer; a run asks once, then stores without certifying or stops.
enum class Silence { Unreachable, Hung, Broken };

struct SilenceCase {
    const char* name;
    Silence silence;
    int answer;
};

class ServiceSilence : public RealTimeRun, public ::testing::WithParamInterface<SilenceCase> {};

// Three sheets meet a service that gives no usable answer. The run must find out at the first
// sheet, ask the operator once and act on that answer for the rest, instead of waiting for a
// timeout on each sheet.
TEST_P(ServiceSilence, CostsOneExchangeAndAsksWhetherToGoOnStoring) {
    const SilenceCase& c = GetParam();
    CertificationSettings settings = CertificationSettingsNow();
    // With a limit of 1500 ms the hung service, which delays its reply by 5000 ms, is sure to be
    // given up, and the test stays short.
    settings.totalTimeoutMs = 1500;
    switch (c.silence) {
        case Silence::Unreachable: {
            // A second peer is started only to obtain an address and then stopped, so that nothing
            // is listening there when the run connects.
            testpeers::CertificationPeer closed;
            ASSERT_TRUE(closed.Start());
            settings.serverUrl = closed.Url();
            closed.Stop();
            break;
        }
        case Silence::Hung:
            for (int i = 0; i < 3; ++i) peer.InjectFault(testpeers::PeerFault::Delayed(5000));
            // One fault for each sheet. If the run wrongly asked again for the second sheet, it
            // would meet the same silence, and the request count below would show it.
            break;
        case Silence::Broken:
            for (int i = 0; i < 3; ++i) peer.InjectFault(testpeers::PeerFault::Raw("<html>proxy error</html>"));
            break;
    }
    engine.sheets = {Good(71), Good(72), Good(73)};
    boxes.Queue(c.answer);
    ScanRunParams p = Batch();
    p.intime = true;
    p.certifyAfterScan = true;
    auto lines = Run(p, std::make_unique<CertificationSession>(settings));

    int asked = 0;
    for (const auto& box : boxes.Boxes())
        if (box.caption == QStringLiteral("无法连接服务器")) {
            ++asked;
            EXPECT_EQ(box.buttons, platform::ui::Buttons::YesNo);
            EXPECT_NE(box.text.toStdString().find("无法连接服务器"), std::string::npos);
        }
    EXPECT_EQ(asked, 1);
    // In the unreachable case the session points to another address, so this peer's request list
    // would say nothing about it.
    if (c.silence != Silence::Unreachable) {
        EXPECT_EQ(peer.Requests().size(), 1u) << "one exchange, not one a sheet";
    }
    // Yes stores all three invoices as pending with certifying switched off. No still stores the
    // invoice in hand, so one row exists and two sheets remain.
    if (c.answer == platform::ui::IdYes) {
        EXPECT_EQ(lines, (std::vector<std::string>{"00000071 待认证", "00000072 待认证", "00000073 待认证"}));
        EXPECT_TRUE(certifyingOff);
    } else {
        EXPECT_EQ(lines, (std::vector<std::string>{"00000071 待认证"}));
        EXPECT_EQ(engine.sheets.size(), 2u) << "the run stopped after the invoice in hand";
    }
    EXPECT_EQ(Text("SELECT group_concat(RZJG || '/' || TJCS, ',') FROM RZ_FPDKL_MX"),
              c.answer == platform::ui::IdYes ? "255/0,255/0,255/0" : "255/0");
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ServiceSilence,
    ::testing::Values(SilenceCase{"UnreachableGoOn", Silence::Unreachable, platform::ui::IdYes},
                      SilenceCase{"UnreachableStop", Silence::Unreachable, platform::ui::IdNo},
                      SilenceCase{"HungGoOn", Silence::Hung, platform::ui::IdYes},
                      SilenceCase{"HungStop", Silence::Hung, platform::ui::IdNo},
                      SilenceCase{"BrokenGoOn", Silence::Broken, platform::ui::IdYes}),
    [](const auto& info) { return std::string(info.param.name); });

// The path must not move past a file that was not there: the first run stops at A0002 and leaves
// it as the next image. The second run therefore begins with A0002, which is why that path appears
// twice in the list; the engine's list is not reset between the runs.
TEST_F(ScanRunTest, AnImageRunEndingOnAMissingFileReadsThatFileNext) {
    engine.sheets = {Good(61)};  // A0001 is there, A0002 not yet
    Run(Batch(kFromFile));
    EXPECT_EQ(Sys().FpImage.str(), "/pages/A0002.tif");
    view = ScriptedView{};
    engine.sheets = {Good(62)};  // the page arrives
    Run(Batch(kFromFile));
    EXPECT_EQ(engine.sources, (std::vector<std::string>{"/pages/A0001.tif", "/pages/A0002.tif", "/pages/A0002.tif",
                                                        "/pages/A0003.tif"}));
    EXPECT_EQ(Rows(), 2);
}

struct YearCase {
    const char* name;
    int yearsBack;
    bool direct;
};

class RepairedYears : public ScanRunTest, public ::testing::WithParamInterface<YearCase> {};

// A year other than the current one is treated as a misreading, and the sheet goes to the operator
// with the date flag at 'N'. The current year passes directly and is stored as read.
TEST_P(RepairedYears, AreDoubtfulAndShownToTheOperator) {
    FakeSheet s = Good(81);
    // One month back keeps the date from lying in the future, so the future-date check does not
    // interfere. The years are subtracted after that.
    s.date = QDate::currentDate().addMonths(-1).addYears(-GetParam().yearsBack).toString("yyMMdd").toStdString();
    engine.sheets = {s};
    std::string flagsAtHandOver;
    // The flags are copied while the operator has the sheet, because the run no longer exists once
    // Run() has returned.
    view.onHandOver = [&](int) { flagsAtHandOver = view.run->Flags().fieldFlags; };
    view.answers = {kCorrectionCancelled};
    ScanRunParams p = Batch();
    p.certifyAfterScan = true;
    Run(p);
    EXPECT_EQ(view.modes.empty(), GetParam().direct);
    if (GetParam().direct) {
        // The first ten characters are the date part, so a time stored behind it does not matter.
        EXPECT_EQ(Text("SELECT substr(FPRQ, 1, 10) FROM RZ_FPDKL_MX"),
                  QDate::currentDate().addMonths(-1).toString("yyyy-MM-dd").toStdString());
    } else {
        ASSERT_EQ(flagsAtHandOver.size(), 8u);
        EXPECT_EQ(flagsAtHandOver[scan::kDateFlag], 'N') << flagsAtHandOver;
        EXPECT_EQ(Rows(), 0) << "a guessed year is never stored unseen";
    }
}

INSTANTIATE_TEST_SUITE_P(Years, RepairedYears,
                         ::testing::Values(YearCase{"ThisYear", 0, true}, YearCase{"SevenYearsBack", 7, false},
                                           YearCase{"TwoYearsBack", 2, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// What a run leaves that anyone can see: the run log, tips, hand-overs, boxes, the stored rows in the
// order they were written, what the service certified in order, and the next image file.
struct Transcript {
    std::vector<std::string> lines, tips, boxes, rows, certified;
    std::vector<int> modes;
    std::string nextImage;
    int stored = 0;
    // The defaulted comparison covers each member, so a field added to this struct takes part in
    // the comparison without further work. PrintTo has to be extended by hand.
    bool operator==(const Transcript&) const = default;
};

// googletest finds this function by argument-dependent lookup, so it must stay in the same
// namespace as Transcript. It makes a failed comparison show both runs item by item.
void PrintTo(const Transcript& t, std::ostream* out) {
    auto list = [out](const char* name, const std::vector<std::string>& items) {
        *out << "\n  " << name << ":";
        for (const auto& item : items) *out << " [" << item << "]";
    };
    list("lines", t.lines);
    list("tips", t.tips);
    list("boxes", t.boxes);
    list("rows", t.rows);
    list("certified", t.certified);
    *out << "\n  modes:";
    for (int m : t.modes) *out << ' ' << m;
    *out << "\n  next image: " << t.nextImage << ", stored " << t.stored;
}

// The ways a run over image files stops or waits.
enum class Stop { Jam, EmptyFeeder, Cancel, HandOver };

struct ReadAheadCase {
    const char* name;
    Stop stop;
};

// Runs the same book of sheets twice, once with one engine and once with several reading ahead,
// and compares the transcripts. Reading ahead may change the speed, but nothing a user, the
// database or the service can see.
class ReadAheadRuns : public RealTimeRun, public ::testing::WithParamInterface<ReadAheadCase> {
protected:
    // The number is padded to four digits, matching the way the run steps file names: Page(3) is
    // "/pages/A0003.tif".
    static std::string Page(int n) {
        char name[32];
        std::snprintf(name, sizeof name, "/pages/A%04d.tif", n);
        return name;
    }
    // Eight files, one of them an anti-counterfeit sheet restored from its page, with the case's
    // stop among them.
    void Script(Stop stop) {
        // Page n carries invoice 90 + n, so pages 1 to 8 hold 91 to 98. Later Put calls for the
        // same path are meant to replace these entries.
        for (int n = 1; n <= 8; ++n) book.Put(Page(n), Good(90 + n));
        // Without zint the codes cannot be drawn, and page 5 stays an ordinary sheet with the same
        // number 95.
        if (testsupport::HaveProgram("zint")) {
            invoicepages::InvoicePage page;
            page.cipherArea = invoicepages::MakeCipherArea(95);
            page.resultFile = false;
            const std::string path = Folder() + "/page95.tif";
            std::string error;
            ASSERT_TRUE(invoicepages::WriteInvoicePage(page, path, error)) << error;
            FakeSheet s = Good(95);
            s.cipher.clear();
            s.antiCounterfeit = true;
            s.page = path;
            book.Put(Page(5), s);
        }
        FakeSheet foreign = Good(93);
        foreign.buyer = "91440300MA5ZZZZZ9Y";
        switch (stop) {
            case Stop::Jam: {
                FakeSheet jam = Good(93);
                jam.result = rec::kPaperJam;
                book.Put(Page(3), jam);
                break;
            }
            case Stop::EmptyFeeder:
                // Starts a new book so that page 4 is absent. Pages 5 and 6 exist behind the gap:
                // engines reading ahead may already have read them, but the run must end at page 4
                // and store neither.
                book = scanruntest::SheetBook{};
                for (int n : {1, 2, 3, 5, 6}) book.Put(Page(n), Good(90 + n));  // A0004 is not there yet
                break;
            case Stop::Cancel:
                break;
            // Three sheets need the operator: page 3 and page 7 for a foreign buyer, page 6 for a
            // doubtful amount. Read-ahead results for later pages have to wait meanwhile without
            // getting out of order.
            case Stop::HandOver: {
                book.Put(Page(3), foreign);
                FakeSheet doubtful = Good(96);
                doubtful.doubt = 1u << scan::kAmountFlag;
                book.Put(Page(6), doubtful);
                FakeSheet refused = Good(97);
                refused.buyer = "91440300MA5ZZZZZ9Y";
                book.Put(Page(7), refused);
                break;
            }
        }
    }
    Transcript RunOnce(Stop stop, int slotCount) {
        // A new peer for each run, so that its list of certified invoices starts empty. Its
        // address must be set before CertificationSettingsNow() is called for the session below.
        testpeers::CertificationPeer fresh;
        EXPECT_TRUE(fresh.Start());
        fresh.SetCertificationTime("2019-08-27 09:05:00");
        Sys().RzServerUrl = fresh.Url();
        Sys().FpImage = Page(1);
        // Rows of the previous run would be recognised as already passed, and the second run would
        // then send nothing and differ for that reason alone.
        Db().Execute("DELETE FROM RZ_FPDKL_MX");
        view = ScriptedView{};
        boxes.Clear();
        // Four answers for three sheets: the second one asks for a rescan, so one sheet is handed
        // over twice, and the last is cancelled.
        if (stop == Stop::HandOver) view.answers = {kConfirmed, kRescan, kConfirmed, kCorrectionCancelled};
        ScanRunParams p = Batch(kFromFile);
        p.intime = true;
        p.certifyAfterScan = true;
        // Built without the counter, so reads by the run's own engine are not mixed up with those
        // of the read-ahead engines.
        scanruntest::BookEngine serial(book);
        auto run = std::make_unique<ScanRun>(p, records, &view, serial,
                                             std::make_unique<CertificationSession>(CertificationSettingsNow()));
        // A slot count of 1 leaves reading ahead off, which gives the reference run. Otherwise the
        // factory supplies additional engines that share the book and the counter.
        if (slotCount > 1)
            run->SetReadAhead([this] { return std::make_unique<scanruntest::BookEngine>(book, &readAheadReads); }, slotCount);
        view.run = run.get();
        QEventLoop loop;
        QObject::connect(run.get(), &QThread::finished, &loop, &QEventLoop::quit);
        // " 停止 " pressed as the third invoice is listed.
        if (stop == Stop::Cancel)
            view.onLine = [&] {
                // Compared for equality, so Stop() is called once, at the third line. The lambda
                // refers to the local run, and that is why the hook is cleared after the loop.
                if (view.lines.size() == 3) run->Stop();
            };
        QTimer::singleShot(300000, &loop, &QEventLoop::quit);
        run->start();
        loop.exec();
        EXPECT_TRUE(run->isFinished());
        view.run = nullptr;
        view.onLine = nullptr;
        Transcript t;
        t.lines = view.lines;
        t.tips = view.tips;
        t.modes = view.modes;
        for (const auto& box : boxes.Boxes()) t.boxes.push_back((box.caption + "|" + box.text).toStdString());
        // Ordering by rowid gives the order in which the rows were inserted, since the table was
        // emptied first. The cipher is part of each row, so a wrongly restored or swapped sheet
        // shows up too.
        auto rows = Db().Prepare("SELECT FPHM || ':' || RZJG || '/' || TJCS || '/' || FPMW FROM RZ_FPDKL_MX ORDER BY rowid");
        while (rows.Step()) t.rows.push_back(platform::db::DbValueText(rows.Column(0)));
        t.certified = fresh.Certified();
        t.nextImage = Sys().FpImage.str();
        t.stored = run->StoredCount();
        return t;
    }

    scanruntest::SheetBook book;
    // Atomic because the read-ahead engines may count from threads other than the one that checks
    // the value.
    std::atomic<int> readAheadReads{0};
};

// The serial run must store something, or two empty transcripts would compare equal and prove
// nothing. The counter must be 0 after it and above 0 after the second run, so that the comparison
// is really between the two ways of reading.
TEST_P(ReadAheadRuns, StoreAndCertifyWhatAOneEngineRunDoesInTheSameOrder) {
    Script(GetParam().stop);
    const Transcript serial = RunOnce(GetParam().stop, 1);
    ASSERT_EQ(readAheadReads.load(), 0);
    ASSERT_FALSE(serial.rows.empty());
    const Transcript ahead = RunOnce(GetParam().stop, 4);
    EXPECT_GT(readAheadReads.load(), 0) << "the sheets were read by the other engines";
    EXPECT_EQ(ahead, serial);
}

INSTANTIATE_TEST_SUITE_P(Stops, ReadAheadRuns,
                         ::testing::Values(ReadAheadCase{"Jam", Stop::Jam}, ReadAheadCase{"EmptyFeeder", Stop::EmptyFeeder},
                                           ReadAheadCase{"Cancel", Stop::Cancel}, ReadAheadCase{"HandOver", Stop::HandOver}),
                         [](const auto& info) { return std::string(info.param.name); });

struct StepCase {
    const char* from;
    const char* next;
    const char* prev;
};

// The number wraps from 9999 to 0000 going forward but stops at 0000 going back. A name without
// digits is unchanged. A longer run of digits is cut to its last four: "p12345678901.bmp" counts
// from 8901 and gives "p8902.bmp" or "p8900.bmp".
TEST(ImageFileNames, StepTheNumberKeepingItsWidth) {
    const StepCase cases[] = {{"C:\\VAVER\\FIMG\\A0001.tif", "C:\\VAVER\\FIMG\\A0002.tif", "C:\\VAVER\\FIMG\\A0000.tif"},
                              {"A9999.tif", "A0000.tif", "A9998.tif"},
                              {"A0000.tif", "A0001.tif", "A0000.tif"},
                              {"page.tif", "page.tif", "page.tif"},
                              {"p12345678901.bmp", "p8902.bmp", "p8900.bmp"}};
    for (const auto& c : cases) {
        // Both functions change the string they are given, so each gets its own copy of the
        // starting name.
        std::string next = c.from, prev = c.from;
        scan::NextImageFileName(next);
        scan::PrevImageFileName(prev);
        EXPECT_EQ(next, c.next) << c.from;
        EXPECT_EQ(prev, c.prev) << c.from;
    }
}

}  // namespace
