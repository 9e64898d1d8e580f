// Quarn's daily log: one file a day in the taxpayer's "LOG" folder, appPath + F_Nsrsbh + "/LOG/",
// named "yyyy-mm-dd_log.txt"; each line "yyyy-mm-dd hh:mm:ss", a blank, the tag, two blanks, the
// text (GBK, CR LF). The main thread and the scan worker write to it; lines never mix.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <string_view>

namespace quarn {

// Appends the line. `logName` is the name callers pass ("JXLog"); it enters neither file nor line.
// True; a log that cannot be written loses the line and nothing else. Callers never pass passwords.
bool WriteLog(std::string_view text, std::string_view tag, std::string_view logName = "JXLog");

// The file a line written at `when` (local time) goes to.
std::string LogFilePath(std::time_t when);

// The clock the log reads; nullptr restores the system clock.
void SetQuarnLogClock(std::function<std::time_t()> clock);

}  // namespace quarn
