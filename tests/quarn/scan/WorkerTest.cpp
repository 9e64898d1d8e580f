// The scan worker over a scripted engine: its results, the repairs the window receives, one run at a
// time, and a stop that joins the worker before the engine may be released.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <mutex>

#include "platform/recognition/RecognitionEngine.h"
#include "quarn/scan/ScanWorker.h"

namespace {

namespace rec = platform::recognition;
namespace rr = platform::recognition::recognition_record;

// Answers Recognise from a list of (result, amount, date); blocks on an empty list until cancelled.
class ScriptedEngine : public rec::RecognitionEngine {
public:
    // One scripted answer: the code Recognise returns and the two texts it writes. In these tests
    // 0 leads to handling, 1 to the jam notice, 4 to the insert question, and 2 ends the run.
    struct Sheet {
        int result;
        std::string amount, date;
    };
    int Prepare(std::uint32_t, int) override { return 0; }
    int Start() override { return 0; }
    void SetMode(int) override {}
    void Release(int) override { released = true; }
    int Recognise(std::uint8_t* record) override {
        std::unique_lock<std::mutex> lock(mutex);
        // The result is and-ed in, so one wrong seal on any call stays visible at the end of the
        // test. It is compared before the record is filled, while the record is still as the
        // worker passed it.
        sealOk = sealOk && rec::GetInt32(record, rr::kFlags) == static_cast<std::int32_t>(rec::SealWord(record));
        tempPath = rec::GetText(record, rr::kTempPath);
        if (sheets.empty()) {
            inCall = true;
            // Waiting gives up the mutex, so Cancel and the test's look at inCall can get in. The
            // predicate covers a cancel that came before the wait and ignores spurious wake-ups.
            changed.wait(lock, [&] { return cancelled; });
            inCall = false;
            // If Release ran while the worker was still inside this call, the flag is set here and
            // stays set.
            if (released) useAfterRelease = true;
            return rec::kEndOfRun;
        }
        Sheet sheet = sheets.front();
        sheets.pop_front();
        rec::PutText(record, rr::kCode, "3200191130");
        rec::PutText(record, rr::kNumber, "00000001");
        rec::PutText(record, rr::kDate, sheet.date);
        rec::PutText(record, rr::kAmount, sheet.amount);
        return sheet.result;
    }
    bool DecodedCipherArea(std::uint8_t*) override { return false; }
    int Details(const std::uint8_t*, std::uint8_t*, const std::uint8_t*, int) override { return 1; }
    int Glyph(std::uint8_t*) override { return 0; }
    void Cancel() override {
        // The flag changes under the mutex, so the change cannot fall between the waiter's check
        // and its sleep and be missed. It stays true until a test resets it.
        std::lock_guard<std::mutex> lock(mutex);
        cancelled = true;
        changed.notify_all();
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Sheet> sheets;
    bool cancelled = false, inCall = false, released = false, useAfterRelease = false, sealOk = true;
    std::string tempPath;
};

// The main thread of the test: posted calls queue here and the test serves them.
class TestMainThread {
public:
    // The returned function holds a pointer to this object, so the object must outlive the gate
    // and the run. The tests ensure this by declaring it before them.
    std::function<void(std::function<void()>)> Poster() {
        return [this](std::function<void()> call) {
            std::lock_guard<std::mutex> lock(mutex_);
            calls_.push_back(std::move(call));
        };
    }
    // Serves calls until `done` or the time runs out (bounded).
    bool ServeUntil(const std::function<bool()>& done) {
        // An idle pass sleeps 5 ms, so 2000 passes give up after about 10 seconds instead of
        // hanging the test. A served call uses up a pass but does not sleep.
        for (int i = 0; i < 2000; ++i) {
            std::function<void()> call;
            {
                // The lock covers taking the call but not running it. A call that posts another
                // one would otherwise deadlock on this non-recursive mutex.
                std::lock_guard<std::mutex> lock(mutex_);
                if (!calls_.empty()) {
                    call = std::move(calls_.front());
                    calls_.pop_front();
                }
            }
            if (call) {
                call();
                continue;
            }
            // The condition is tested when no call was found in the queue, so work posted earlier
            // is done before success is reported.
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> calls_;
};

// What the steps observed, in order. The steps hold it by reference, so it must live longer than
// the run.
struct Seen {
    std::vector<std::string> steps;
    std::vector<std::string> amounts, dates;
};

// Builds steps that log their names; insert is the fixed answer to the question whether to insert
// by hand.
quarn::ScanRunSteps Steps(Seen& seen, bool insert) {
    quarn::ScanRunSteps steps;
    steps.clearRecord = [&seen] { seen.steps.push_back("clear"); };
    steps.handleRecord = [&seen](const std::uint8_t* record) {
        seen.steps.push_back("handle");
        // The texts are copied out during the step, so the later checks do not depend on what
        // becomes of the record buffer.
        seen.amounts.push_back(rec::GetText(record, rr::kAmount));
        seen.dates.push_back(rec::GetText(record, rr::kDate));
    };
    steps.askInsert = [&seen, insert] {
        seen.steps.push_back("ask");
        return insert;
    };
    steps.insertManually = [&seen] { seen.steps.push_back("insert"); };
    steps.jamNotice = [&seen] { seen.steps.push_back("jam"); };
    return steps;
}

TEST(ScanWorker, ResultsAndTheRepairsTheWindowReceives) {
    ScriptedEngine engine;
    engine.sheets = {{0, "1234.5.", "191130"}, {4, "", ""}, {0, "56..", ""}, {0, "100.", "200101"}, {2, "", ""}};
    TestMainThread main;
    quarn::MainThreadGate gate(main.Poster());
    Seen seen;
    quarn::FpScanRun run(engine, gate, Steps(seen, true));
    ASSERT_TRUE(run.Start("/tmp/private/page.tif"));
    // Posted steps run on this thread, and just while it serves them, so the test has to keep
    // serving until the run reports its end.
    ASSERT_TRUE(main.ServeUntil([&] { return !run.Running(); }));
    run.Join();
    // There are five clears for five sheets, one ahead of each Recognise call. The last belongs to
    // the call that answers 2, which ends the run without a further step.
    EXPECT_EQ(seen.steps, (std::vector<std::string>{"clear", "handle", "clear", "ask", "insert", "clear", "handle", "clear",
                                                    "handle", "clear"}));
    // Three amounts for three sheets with result 0; the sheet with result 4 goes to the question
    // and never reaches handleRecord.
    EXPECT_EQ(seen.amounts, (std::vector<std::string>{"1234.55", "56.55", "100."}));
    // The century is put in front of the text whatever its length: 191130 becomes 20191130, and an
    // empty date becomes just 20.
    EXPECT_EQ(seen.dates, (std::vector<std::string>{"20191130", "20", "20200101"}));
    EXPECT_TRUE(engine.sealOk);
    EXPECT_EQ(engine.tempPath, "/tmp/private/page.tif");
}

TEST(ScanWorker, PaperJamEndsTheRunAfterItsNotice) {
    ScriptedEngine engine;
    engine.sheets = {{1, "", ""}, {0, "1.00", "191130"}};
    TestMainThread main;
    quarn::MainThreadGate gate(main.Poster());
    Seen seen;
    quarn::FpScanRun run(engine, gate, Steps(seen, false));
    ASSERT_TRUE(run.Start("x.tif"));
    ASSERT_TRUE(main.ServeUntil([&] { return !run.Running(); }));
    EXPECT_EQ(seen.steps, (std::vector<std::string>{"clear", "jam"}));
    // The second sheet is still in the list, which shows that the engine was not asked again after
    // the jam.
    EXPECT_EQ(engine.sheets.size(), 1u);
}

TEST(ScanWorker, OneRunAtATimeAndStopJoinsBeforeRelease) {
    ScriptedEngine engine;  // no sheets: the run waits inside the engine
    TestMainThread main;
    quarn::MainThreadGate gate(main.Poster());
    Seen seen;
    quarn::FpScanRun run(engine, gate, Steps(seen, false));
    ASSERT_TRUE(run.Start("x.tif"));
    EXPECT_FALSE(run.Start("x.tif"));  // the second press does nothing
    // Stop must meet a worker that is blocked in the engine, so the test first waits for that
    // state, serving the clear step on the way.
    ASSERT_TRUE(main.ServeUntil([&] {
        std::lock_guard<std::mutex> lock(engine.mutex);
        return engine.inCall;
    }));
    run.Stop();  // cancels and joins
    EXPECT_FALSE(run.Running());
    // Stop has joined the worker by now. Were it still waiting in Recognise, it would find
    // released set on waking and record the use.
    engine.Release(0);
    EXPECT_FALSE(engine.useAfterRelease);
    // A stopped run can be followed by a new one.
    engine.cancelled = false;
    // With the worker joined, the list can be changed without the lock. A result of 2 lets this
    // run end by itself, with no cancel.
    engine.sheets = {{2, "", ""}};
    ASSERT_TRUE(run.Start("x.tif"));
    ASSERT_TRUE(main.ServeUntil([&] { return !run.Running(); }));
}

TEST(ScanWorker, AmountRepairTable) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"1234.5.", "1234.55"}, {"12.3.4", "12.35"}, {"56..", "56.55"}, {"100.00", "100.00"},
                 {"100.", "100."},       {"1,234.56", "1,234.56"}, {"0.5", "0.5"}, {"0..", "0.55"}, {"", ""}};
    // Where a second point occurs, the expected text keeps what stands before it and is filled
    // with fives to two decimals: 12.3.4 gives 12.3 and then 12.35. Texts with one point or none
    // stay as they are, even 100. without decimals.
    for (const Case& c : cases) EXPECT_EQ(quarn::RepairAmount(c.in), c.out) << c.in;
}

TEST(ScannerDetection, TaxpayerRuleAndModelTable) {
    struct Case {
        const char* name;
        std::string nsrsbh;
        std::vector<std::string> models;
        bool found;
    } cases[] = {
        {"3502 with 15 characters", "350200000000001", {}, true},
        {"3502 with 18 characters is probed", "350200000000000001", {}, false},
        {"second text of entry 3", "110105123456789", {"F1300"}, true},
        {"five characters of AVF750", "110105123456789", {"AVF751"}, true},
        {"four characters of F8000", "110105123456789", {"F8001"}, true},
        {"six characters of FB1880C", "110105123456789", {"FB1880X"}, true},
        {"SANE's test device", "110105123456789", {"frontend-tester"}, false},
    };
    // The model rows use a 15-character number that does not begin with 3502, so the model list
    // alone decides. AVF751 matches AVF750 because the first five characters agree; the last one
    // differs.
    for (const Case& c : cases) EXPECT_EQ(quarn::HasSupportedScanner(c.nsrsbh, c.models), c.found) << c.name;
}

}  // namespace
