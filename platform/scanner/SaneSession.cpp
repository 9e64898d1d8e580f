// One thread owns every SANE call: jobs are queued to it and their callers wait with a time-out. A job
// whose caller gave up still runs to its end on that thread (SANE cannot be interrupted safely
// otherwise), but it writes no file and its result is dropped.
#include "platform/scanner/SaneSession.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/image/PageImageWriter.h"
#include "platform/scanner/ScanFrame.h"

namespace platform::scanner {
namespace {

using platform::image::MonoImage;
using platform::image::GreyImage;

// The shared state of one job between its caller and the SANE thread.
struct JobState {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    bool abandoned = false;  // the caller stopped waiting
};

class SaneThread {
public:
    static SaneThread& Instance() {
        // Never destroyed: a backend that hangs must not hold up the program's exit.
        static SaneThread* instance = new SaneThread;
        return *instance;
    }

    void Post(std::function<void()> job) {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        wake_.notify_one();
    }

    // Asks the acquisition in progress (or the next one to start) to stop; the SANE thread itself
    // cancels the device between two reads, so no SANE call ever runs on two threads at once.
    void Cancel() { cancel_ = true; }
    bool CancelRequested() const { return cancel_; }
    void ClearCancel() { cancel_ = false; }

private:
    SaneThread() : thread_([this] { Run(); }) { thread_.detach(); }

    void Run() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return !jobs_.empty(); });
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            job();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::atomic<bool> cancel_{false};
    std::thread thread_;
};

// sane_init .. sane_exit around one job.
class SaneInit {
public:
    SaneInit() { status_ = sane_init(nullptr, nullptr); }
    ~SaneInit() {
        if (status_ == SANE_STATUS_GOOD) sane_exit();
    }
    bool Ok() const { return status_ == SANE_STATUS_GOOD; }

private:
    SANE_Status status_;
};

std::string Text(SANE_String_Const text) { return text != nullptr ? text : ""; }

std::vector<ScannerDevice> DevicesNow() {
    std::vector<ScannerDevice> devices;
    const SANE_Device** list = nullptr;
    if (sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || list == nullptr) return devices;
    for (const SANE_Device** d = list; *d != nullptr; ++d)
        devices.push_back({Text((*d)->name), Text((*d)->vendor), Text((*d)->model), Text((*d)->type)});
    return devices;
}

// Runs `work` on the SANE thread; false when it did not finish within the time-out.
template <typename Result>
bool RunWithTimeout(std::chrono::milliseconds timeout, std::function<Result(JobState&)> work, Result& result) {
    auto state = std::make_shared<JobState>();
    auto value = std::make_shared<Result>();
    SaneThread::Instance().Post([state, value, work] {
        Result r = work(*state);
        std::lock_guard lock(state->mutex);
        *value = std::move(r);
        state->finished = true;
        state->done.notify_all();
    });
    std::unique_lock lock(state->mutex);
    if (!state->done.wait_for(lock, timeout, [&] { return state->finished; })) {
        state->abandoned = true;
        lock.unlock();
        SaneThread::Instance().Cancel();
        return false;
    }
    result = std::move(*value);
    return true;
}

ScanStatus StatusOf(SANE_Status status) {
    switch (status) {
        case SANE_STATUS_GOOD: return ScanStatus::Ok;
        case SANE_STATUS_CANCELLED: return ScanStatus::Cancelled;
        case SANE_STATUS_NO_DOCS: return ScanStatus::NoDocuments;
        case SANE_STATUS_JAMMED: return ScanStatus::Jammed;
        case SANE_STATUS_INVAL: return ScanStatus::NoDevice;
        default: return ScanStatus::Failed;
    }
}

// Sets the option of that name when the device has it and it can be set; a string option takes the
// first of `choices` the device lists.
void SetOption(SANE_Handle handle, const char* name, const std::vector<std::string>& choices, int number) {
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor* option = sane_get_option_descriptor(handle, i);
        if (option == nullptr) return;
        if (option->name == nullptr || std::strcmp(option->name, name) != 0) continue;
        if (!SANE_OPTION_IS_ACTIVE(option->cap) || !SANE_OPTION_IS_SETTABLE(option->cap)) return;
        if (option->type == SANE_TYPE_STRING && option->constraint_type == SANE_CONSTRAINT_STRING_LIST) {
            for (const std::string& choice : choices)
                for (const SANE_String_Const* s = option->constraint.string_list; *s != nullptr; ++s)
                    if (choice == *s) {
                        std::vector<char> value(static_cast<std::size_t>(std::max<SANE_Int>(option->size, 1)), '\0');
                        std::strncpy(value.data(), *s, value.size() - 1);
                        sane_control_option(handle, i, SANE_ACTION_SET_VALUE, value.data(), nullptr);
                        return;
                    }
        } else if (option->type == SANE_TYPE_INT && option->size == sizeof(SANE_Word)) {
            SANE_Word value = number;
            sane_control_option(handle, i, SANE_ACTION_SET_VALUE, &value, nullptr);
        } else if (option->type == SANE_TYPE_FIXED && option->size == sizeof(SANE_Word)) {
            SANE_Word value = SANE_FIX(number);
            sane_control_option(handle, i, SANE_ACTION_SET_VALUE, &value, nullptr);
        }
        return;
    }
}

// Reads one frame; the status that ended it (EOF is success). A cancellation asked for meanwhile
// cancels the device and reads on until the backend confirms it.
SANE_Status ReadFrame(SANE_Handle handle, RawPage& page) {
    SaneThread& sane = SaneThread::Instance();
    if (sane.CancelRequested()) return SANE_STATUS_CANCELLED;
    SANE_Status status = sane_start(handle);
    if (status != SANE_STATUS_GOOD) return status;
    status = sane_get_parameters(handle, &page.parameters);
    if (status != SANE_STATUS_GOOD) return status;
    // Parameters that disagree with each other end the scan before anything is read.
    if (!FrameParameterFault(page.parameters).empty()) return SANE_STATUS_IO_ERROR;
    std::vector<SANE_Byte> buffer(64 * 1024);
    bool cancelling = false;
    for (;;) {
        if (!cancelling && sane.CancelRequested()) {
            cancelling = true;
            sane_cancel(handle);
        }
        SANE_Int length = 0;
        status = sane_read(handle, buffer.data(), static_cast<SANE_Int>(buffer.size()), &length);
        if (status == SANE_STATUS_EOF) return cancelling ? SANE_STATUS_CANCELLED : SANE_STATUS_GOOD;
        if (status != SANE_STATUS_GOOD) return cancelling ? SANE_STATUS_CANCELLED : status;
        if (length < 0 || static_cast<std::size_t>(length) > buffer.size()) return SANE_STATUS_IO_ERROR;
        if (!AppendFrameBytes(page, buffer.data(), length, buffer.size())) return SANE_STATUS_NO_MEM;
    }
}

ScanOutcome Acquire(const std::string& device, const PageRequest& request, const std::string& path, JobState& state) {
    ScanOutcome outcome;
    SaneInit init;
    if (!init.Ok()) {
        outcome.status = ScanStatus::NoDevice;
        outcome.message = "SANE is not available";
        return outcome;
    }
    std::string name = device;
    if (name.empty()) {
        std::vector<ScannerDevice> devices = DevicesNow();
        if (devices.empty()) {
            outcome.status = ScanStatus::NoDevice;
            outcome.message = "no scanner is attached";
            return outcome;
        }
        name = devices.front().name;
    }
    SANE_Handle handle = nullptr;
    SANE_Status status = sane_open(name.c_str(), &handle);
    if (status != SANE_STATUS_GOOD) {
        outcome.status = status == SANE_STATUS_INVAL ? ScanStatus::NoDevice : StatusOf(status);
        outcome.message = std::string("cannot open ") + name + ": " + sane_strstatus(status);
        return outcome;
    }
    if (request.depth == 1)
        SetOption(handle, SANE_NAME_SCAN_MODE, {SANE_VALUE_SCAN_MODE_LINEART, "Binary", SANE_VALUE_SCAN_MODE_GRAY}, 0);
    else
        SetOption(handle, SANE_NAME_SCAN_MODE, {SANE_VALUE_SCAN_MODE_GRAY, "Grey", SANE_VALUE_SCAN_MODE_COLOR}, 0);
    SetOption(handle, SANE_NAME_BIT_DEPTH, {}, request.depth == 1 ? 1 : 8);
    SetOption(handle, SANE_NAME_SCAN_RESOLUTION, {}, request.dotsPerInch);

    RawPage page;
    status = ReadFrame(handle, page);
    sane_cancel(handle);
    sane_close(handle);
    if (status != SANE_STATUS_GOOD) {
        outcome.status = StatusOf(status);
        if (outcome.status == ScanStatus::NoDevice) outcome.status = ScanStatus::Failed;
        outcome.message = sane_strstatus(status);
        return outcome;
    }
    std::lock_guard lock(state.mutex);
    if (state.abandoned) {
        outcome.status = ScanStatus::TimedOut;
        return outcome;
    }
    return WritePage(page, request, path);
}

}  // namespace

std::optional<std::vector<ScannerDevice>> ListScanners(std::chrono::milliseconds timeout) {
    std::vector<ScannerDevice> devices;
    std::function<std::vector<ScannerDevice>(JobState&)> work = [](JobState&) {
        SaneInit init;
        return init.Ok() ? DevicesNow() : std::vector<ScannerDevice>{};
    };
    if (!RunWithTimeout(timeout, work, devices)) return std::nullopt;
    return devices;
}

ScanOutcome AcquirePage(const std::string& device, const PageRequest& request, const std::string& path,
                        std::chrono::milliseconds timeout) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    SaneThread::Instance().ClearCancel();
    ScanOutcome outcome;
    std::function<ScanOutcome(JobState&)> work = [device, request, path](JobState& state) {
        return Acquire(device, request, path, state);
    };
    if (!RunWithTimeout(timeout, work, outcome)) {
        outcome.status = ScanStatus::TimedOut;
        outcome.message = "the scanner did not answer in time";
    }
    return outcome;
}

void CancelAcquisition() { SaneThread::Instance().Cancel(); }

}  // namespace platform::scanner
