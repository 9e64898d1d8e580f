// The scanner window's worker: one run takes sheet after sheet through the recognition engine and
// hands each result to the window on the main thread, waiting while the window checks it. One run at
// a time; stopping a run cancels the engine's scan and joins the worker, so the window releases the
// engine only once no recognition call can still be under way.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/recognition/EngineRecords.h"

namespace platform::recognition {
class RecognitionEngine;
}

namespace quarn {

// The recognised amount repaired: a "." read in the two places after the first "." was a "5" (1234.5.
// gives 1234.55, 56.. gives 56.55); anything after those two places is dropped then.
std::string RepairAmount(const std::string& amount);

// The record made ready for one sheet: zero, no source image (scan from the scanner), the seal word,
// and the engine's temporary image `tempImage` (GBK, cut to its field).
void PrepareRecord(std::uint8_t* record, const std::string& tempImage);

// After a recognised sheet: the amount repaired and the date "20" + its six digits (eight digits and a
// zero byte from offset 156).
void RepairRecognisedRecord(std::uint8_t* record);

// Whether a supported scanner is attached: a 15-character taxpayer number beginning with "3502" counts
// as having one; otherwise the attached devices' model texts are matched against the driver table.
bool HasSupportedScanner(const std::string& nsrsbh, const std::vector<std::string>& modelTexts);

// Calls from the worker into the main thread. `post` queues a closure to the main thread without
// waiting; Call waits until it has run. After Close every call is refused at once and a waiting
// worker goes on, so the main thread can join the worker without ever waiting on itself.
class MainThreadGate {
public:
    explicit MainThreadGate(std::function<void(std::function<void()>)> post);
    // Worker: false when the call was not run (closed).
    bool Call(std::function<void()> call);
    void Close();
    void Reopen();

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool closed = false;
    };
    std::function<void(std::function<void()>)> post_;
    std::shared_ptr<State> state_;
};

// The four steps a run hands to the window (each runs on the main thread while the worker waits) and
// the question after a sheet that was not recognised.
struct ScanRunSteps {
    std::function<void()> clearRecord;
    std::function<void(const std::uint8_t* record)> handleRecord;
    std::function<bool()> askInsert;  // "识别失败" / "扫描识别失败，请手动插入！": true for "插入"
    std::function<void()> insertManually;
    std::function<void()> jamNotice;
    std::function<void(const std::string& text)> log;  // worker thread
};

class FpScanRun {
public:
    FpScanRun(platform::recognition::RecognitionEngine& engine, MainThreadGate& gate, ScanRunSteps steps);
    ~FpScanRun();
    FpScanRun(const FpScanRun&) = delete;
    FpScanRun& operator=(const FpScanRun&) = delete;

    // Starts a run that writes the page image to `tempImage`; false (and nothing started) while a run
    // is active.
    bool Start(const std::string& tempImage);
    bool Running() const { return running_; }
    // Cancels the engine's scan, refuses the window's steps and joins the worker.
    void Stop();
    // Waits for a run to end by itself (tests, and a run that ends at its last sheet).
    void Join();

    // The record of the current sheet (read by the window only inside a step).
    const std::uint8_t* Record() const { return record_.data(); }

private:
    void Execute(std::string tempImage);

    platform::recognition::RecognitionEngine& engine_;
    MainThreadGate& gate_;
    ScanRunSteps steps_;
    std::array<std::uint8_t, platform::recognition::kRecognitionRecordSize> record_{};
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stop_{false};
};

}  // namespace quarn
