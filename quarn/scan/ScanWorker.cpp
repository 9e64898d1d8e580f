// The scan worker, its record repairs and scanner detection.
#include "quarn/scan/ScanWorker.h"

#include <cstring>

#include "platform/recognition/RecognitionEngine.h"
#include "platform/text/TextCodec.h"

namespace quarn {

namespace rec = platform::recognition;
namespace rr = platform::recognition::recognition_record;

std::string RepairAmount(const std::string& amount) {
    // Only a second "." within the two places triggers the repair, so "12.345" comes back
    // unchanged with all its decimals. "8..1" has the places ".1", which turn into "51" and give
    // "8.51". A single place is padded: "7.." first gives "5", then "55", so "7.55".
    std::size_t dot = amount.find('.');
    if (dot == std::string::npos) return amount;
    std::string places = amount.substr(dot + 1, 2);
    if (places.find('.') == std::string::npos) return amount;
    for (char& c : places)
        if (c == '.') c = '5';
    // The engine reads a "5" in the decimal places as a "."; both places are meant.
    places.resize(2, '5');
    return amount.substr(0, dot + 1) + places;
}

// The buffer must hold at least kRecognitionRecordSize bytes. SealWord is handed the record before
// the temporary path is in it, so keep this order when adding fields.
void PrepareRecord(std::uint8_t* record, const std::string& tempImage) {
    std::memset(record, 0, rec::kRecognitionRecordSize);
    rec::PutText(record, rr::kSourcePath, "");
    rec::PutInt32(record, rr::kFlags, static_cast<std::int32_t>(rec::SealWord(record)));
    rec::PutText(record, rr::kTempPath, platform::text::Utf8ToGbk(tempImage));
}

// Run this once for each recognised sheet. A second run would take the first six characters of
// "20yymmdd" and turn them into "2020yymm". The date is read into a string before its field is
// cleared.
void RepairRecognisedRecord(std::uint8_t* record) {
    rec::PutText(record, rr::kAmount, RepairAmount(rec::GetText(record, rr::kAmount)));
    std::string date = "20" + rec::GetText(record, rr::kDate).substr(0, 6);
    // Eight digits and their zero byte reach one byte past the engine's date field.
    std::memset(record + rr::kDate.offset, 0, rr::kDate.width + 1);
    // No terminator is copied; the zero byte after the digits is the one left by the memset.
    std::memcpy(record + rr::kDate.offset, date.data(), date.size());
}

namespace {

struct DriverEntry {
    const char* first;
    const char* second;
};

// The supported models in the order they are probed; a model text beginning with an entry's text
// (or its second text) is that model.
const DriverEntry kDriverTable[] = {
    {"FB2600C", nullptr}, {"AV180+", nullptr}, {"C100", "F1300"}, {"F1300", nullptr}, {"C100+", nullptr},
    {"C200", nullptr},    {"C300", nullptr},   {"C500", "F5300"}, {"C500+", nullptr}, {"F5300", nullptr},
    {"C600", nullptr},    {"BF-0505", nullptr}, {"AV30", nullptr}, {"C700II", nullptr}, {"AV690U", nullptr},
    {"AV710", nullptr},   {"AV710", nullptr},  {"AVF75", nullptr}, {"AV160", nullptr}, {"FB1880", nullptr},
    {"FB1800C", nullptr}, {"AV120", nullptr},  {"AV121", nullptr}, {"AV180", nullptr}, {"AV830C", "AV830S"},
    {"AV830F", nullptr},  {"FB1600", nullptr}, {"AV210C", nullptr}, {"AV210C", nullptr}, {"AV212", nullptr},
    {"D800", nullptr},    {"C700", nullptr},   {"F800", nullptr},
};

// The null check covers entries without a second text. An empty prefix is turned away because it
// would match every model.
bool BeginsWith(const std::string& text, const char* prefix) {
    return prefix != nullptr && *prefix != '\0' && text.rfind(prefix, 0) == 0;
}

}  // namespace

bool HasSupportedScanner(const std::string& nsrsbh, const std::vector<std::string>& modelTexts) {
    if (nsrsbh.size() == 15 && nsrsbh.rfind("3502", 0) == 0) return true;
    // Just the yes or no is returned, so the table order does not affect the result. The
    // comparison respects case, and a short entry covers longer names: "C100" already matches a
    // "C100+" model.
    for (const DriverEntry& entry : kDriverTable)
        for (const std::string& model : modelTexts)
            if (BeginsWith(model, entry.first) || BeginsWith(model, entry.second)) return true;
    return false;
}

MainThreadGate::MainThreadGate(std::function<void(std::function<void()>)> post)
    : post_(std::move(post)), state_(std::make_shared<State>()) {}

// Call this from the worker only: it blocks until the main thread has run the closure, so the main
// thread would wait for itself. Task and state are held by shared pointers because the queued
// closure may run after this function has returned.
bool MainThreadGate::Call(std::function<void()> call) {
    struct Task {
        std::function<void()> call;
        bool done = false;
        bool abandoned = false;
    };
    auto task = std::make_shared<Task>();
    task->call = std::move(call);
    auto state = state_;
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        if (state->closed) return false;
    }
    post_([task, state] {
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            // Checked again at run time, since the gate may have closed while the closure was
            // queued. Skipping it then matters because a step can refer to locals of a worker
            // function that has moved on.
            if (state->closed || task->abandoned) return;
        }
        try {
            // The step runs without the mutex, so it can itself close the gate; locking this mutex
            // twice on one thread would hang.
            task->call();
        } catch (...) {
            // A step that fails ends only that step; the worker is told it did not run.
            std::lock_guard<std::mutex> lock(state->mutex);
            task->abandoned = true;
        }
        std::lock_guard<std::mutex> lock(state->mutex);
        // This is also reached after a step that threw, so the worker wakes up; the abandoned flag
        // then makes Call return false.
        task->done = true;
        state->changed.notify_all();
    });
    std::unique_lock<std::mutex> lock(state->mutex);
    // The condition covers wake-ups without cause and a step that finished before the wait began.
    state->changed.wait(lock, [&] { return task->done || state->closed; });
    if (!task->done || task->abandoned) {
        task->abandoned = true;
        return false;
    }
    return true;
}

void MainThreadGate::Close() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->closed = true;
    state_->changed.notify_all();
}

void MainThreadGate::Reopen() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->closed = false;
}

FpScanRun::FpScanRun(rec::RecognitionEngine& engine, MainThreadGate& gate, ScanRunSteps steps)
    : engine_(engine), gate_(gate), steps_(std::move(steps)) {}

// Destroying a std::thread that is still joinable ends the program, and the worker uses the
// members of this object until it is joined.
FpScanRun::~FpScanRun() { Stop(); }

bool FpScanRun::Start(const std::string& tempImage) {
    bool expected = false;
    // The exchange claims the run in one step, so of two simultaneous starts just one goes on.
    if (!running_.compare_exchange_strong(expected, true)) return false;
    // Assigning to a joinable std::thread would end the program, so the finished thread is joined
    // first. That join also has to come before Reopen, so no old worker can pass the reopened
    // gate.
    if (thread_.joinable()) thread_.join();  // the last run has ended; its thread is done
    stop_ = false;
    gate_.Reopen();
    thread_ = std::thread([this, tempImage] { Execute(tempImage); });
    return true;
}

void FpScanRun::Stop() {
    // The order matters. The flag keeps the loop from taking another sheet, Cancel reaches a
    // recognition under way, and Close releases a worker waiting for a step. Joining before Close
    // could wait for a worker that is itself waiting for this thread.
    stop_ = true;
    if (running_) engine_.Cancel();
    gate_.Close();
    if (thread_.joinable()) thread_.join();
}

void FpScanRun::Join() {
    if (thread_.joinable()) thread_.join();
}

void FpScanRun::Execute(std::string tempImage) {
    std::uint8_t* record = record_.data();
    try {
        std::memset(record, 0, record_.size());
        while (!stop_) {
            std::memset(record, 0, record_.size());
            // False means that the gate was closed or the step threw; either one ends the run.
            if (!gate_.Call(steps_.clearRecord)) break;
            PrepareRecord(record, tempImage);
            const int result = engine_.Recognise(record);
            if (steps_.log) {
                auto text = [&](rec::Field field) { return platform::text::GbkToUtf8(rec::GetText(record, field)); };
                // Logged before the repair, so the amount and date appear as the engine delivered
                // them.
                steps_.log("专票扫描数据:dwRetn=" + std::to_string(result) + ",专票代码:" + text(rr::kCode) +
                           ",专票号码:" + text(rr::kNumber) + ",开票日期:" + text(rr::kDate) + ",金额:" +
                           text(rr::kAmount));
            }
            // The stop flag is checked before the other results, so a cancelled scan does not
            // bring up the jam notice or the insert question.
            if (stop_ || result == rec::kEndOfRun) break;
            if (result == rec::kPaperJam) {
                gate_.Call(steps_.jamNotice);
                break;
            }
            if (result != rec::kRecognised) {
                bool insert = false;
                // Capturing the local by reference works because Call waits for the answer.
                // Declining the insert does not end the run; the loop goes on with the next sheet.
                if (!gate_.Call([&] { insert = steps_.askInsert(); })) break;
                if (insert && !gate_.Call(steps_.insertManually)) break;
                continue;
            }
            RepairRecognisedRecord(record);
            if (!gate_.Call([&] { steps_.handleRecord(record); })) break;
        }
    } catch (...) {
        // The run ends; the window may start the next one.
    }
    // Cleared last on both the normal and the failing path, because Start accepts a new run as
    // soon as it is false. The thread stays joinable until Start, Stop or Join collects it.
    running_ = false;
}

}  // namespace quarn
