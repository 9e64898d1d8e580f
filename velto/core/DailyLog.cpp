// Daily log files. A line is appended in one write to a file opened for appending, under one
// process-wide lock (platform/win/LogLine), so lines from the main thread and the scan worker never
// interleave and a crash never costs the lines already written. A log that cannot be written loses
// its line and nothing else: the operation that logs goes on.
#include "velto/core/DailyLog.h"

#include <mutex>

#include "platform/win/LogLine.h"
#include "platform/win/WinPath.h"

namespace velto {

namespace {

std::mutex& LogLock() {
    static std::mutex lock;
    return lock;
}

std::function<std::time_t()>& LogClock() {
    static std::function<std::time_t()> clock;
    return clock;
}

std::time_t Now() { return LogClock() ? LogClock()() : std::time(nullptr); }

std::string Format(std::time_t when, const char* format) { return platform::win::FormatLocalTime(when, format); }

std::string DateText(std::time_t when) { return Format(when, "%Y-%m-%d"); }
std::string MonthText(std::time_t when) { return Format(when, "%Y-%m"); }
std::string TimeStamp(std::time_t when) { return Format(when, "%Y-%m-%d %H:%M:%S"); }

// Takes the time under the lock, so the lines of a file stand in the order of their times.
template <typename PathOf, typename LineOf>
void Append(PathOf pathOf, LineOf lineOf) {
    try {
        std::lock_guard<std::mutex> guard(LogLock());
        std::time_t when = Now();
        platform::win::AppendLogLine(pathOf(when), TimeStamp(when) + " " + lineOf());
    } catch (...) {
        // A lost log line must not abort the operation that logs.
    }
}

}  // namespace

std::string DailyLogPath(std::string_view category, std::time_t when) {
    return platform::win::ProgramFolder() + "LOG/" + DateText(when) + "_" + std::string(category) + ".txt";
}

std::string FolderLogPath(std::string_view folder, std::string_view category, std::time_t when) {
    return platform::win::MapWindowsPath(std::string(folder) + "\\LOG\\" + DateText(when) + "_" +
                                         std::string(category) + ".txt");
}

std::string SubmitLogPath(std::string_view folder, std::time_t when) {
    return platform::win::MapWindowsPath(std::string(folder) + "\\LOG\\" + MonthText(when) + "\\" + DateText(when) +
                                         "_submit.txt");
}

int WriteDailyLog(std::string_view message, std::string_view title, std::string_view category) {
    Append([&](std::time_t when) { return DailyLogPath(category, when); },
           [&] { return std::string(title) + "  " + std::string(message); });
    return 1;
}

void WriteFolderLog(std::string_view message, std::string_view folder, std::string_view category) {
    Append([&](std::time_t when) { return FolderLogPath(folder, category, when); },
           [&] { return std::string(message); });
}

void WriteSubmitLog(std::string_view message, std::string_view folder) {
    Append([&](std::time_t when) { return SubmitLogPath(folder, when); }, [&] { return std::string(message); });
}

void SetLogClock(std::function<std::time_t()> clock) {
    std::lock_guard<std::mutex> guard(LogLock());
    LogClock() = std::move(clock);
}

}  // namespace velto
