// Quarn's daily log writer.
#include "quarn/app/QuarnLog.h"

#include <mutex>

#include "platform/win/LogLine.h"
#include "quarn/app/QuarnShared.h"

namespace quarn {

namespace {

// A static inside a function is built on first use, so logging works even while other global
// objects are still being set up.
std::mutex& ClockLock() {
    static std::mutex lock;
    return lock;
}

std::function<std::time_t()>& Clock() {
    static std::function<std::time_t()> clock;
    return clock;
}

// The clock function runs with the lock held. It must not log or call SetQuarnLogClock, as
// std::mutex cannot be taken twice by one thread.
std::time_t Now() {
    std::lock_guard<std::mutex> guard(ClockLock());
    return Clock() ? Clock()() : std::time(nullptr);
}

}  // namespace

std::string LogFilePath(std::time_t when) {
    return appPath + F_Nsrsbh + "/LOG/" + platform::win::FormatLocalTime(when, "%Y-%m-%d") + "_log.txt";
}

bool WriteLog(std::string_view text, std::string_view tag, std::string_view /*logName*/) {
    try {
        // Read once for both the file name and the stamp, so a line written at midnight lands in
        // its own day's file.
        std::time_t when = Now();
        platform::win::AppendLogLine(LogFilePath(when), platform::win::FormatLocalTime(when, "%Y-%m-%d %H:%M:%S") +
                                                            " " + std::string(tag) + "  " + std::string(text));
    } catch (...) {
        // A lost log line never stops the operation that logs.
    }
    return true;
}

void SetQuarnLogClock(std::function<std::time_t()> clock) {
    std::lock_guard<std::mutex> guard(ClockLock());
    Clock() = std::move(clock);
}

}  // namespace quarn
