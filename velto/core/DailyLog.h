// The three daily text logs of Velto: request traces ("LOG" of the program folder), traces of the
// acceptance framework, the scanner and transport-invoice entry (under a given folder), and the
// submission trace (one sub-folder a month). One file a day, GBK, every line ending in CR LF.
// Callers never pass a password in a message; where a traced text holds one they write asterisks.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <string_view>

namespace velto {

// Appends "time title  message" to <program folder>/LOG/<date>_<category>.txt. Returns 1.
int WriteDailyLog(std::string_view message, std::string_view title, std::string_view category);

// Appends "time message" to <folder>\LOG\<date>_<category>.txt; `folder` is a Windows path
// ("c:\rz") or the enterprise folder.
void WriteFolderLog(std::string_view message, std::string_view folder, std::string_view category);

// Appends "time message" to <folder>\LOG\<yyyy-mm>\<date>_submit.txt.
void WriteSubmitLog(std::string_view message, std::string_view folder);

// Where the three logs put a line written at `when` (local time), as Linux paths.
std::string DailyLogPath(std::string_view category, std::time_t when);
std::string FolderLogPath(std::string_view folder, std::string_view category, std::time_t when);
std::string SubmitLogPath(std::string_view folder, std::time_t when);

// The clock the logs read; nullptr restores the system clock. For checks around midnight.
void SetLogClock(std::function<std::time_t()> clock);

}  // namespace velto
