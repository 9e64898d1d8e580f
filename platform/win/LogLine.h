// One line appended to a text log: GBK on disk, CR LF at the end, written in one append under one
// process-wide lock, so lines from several threads never interleave and none is lost.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace platform::win {

// Appends the GBK form of `utf8Line` plus CR LF, first creating the missing folders of `path` unless
// `createFolders` is false. A log that cannot be written loses the line and nothing else (false).
bool AppendLogLine(const std::string& path, std::string_view utf8Line, bool createFolders = true);

// Local time `when` in the given strftime form.
std::string FormatLocalTime(std::time_t when, const char* format);

}  // namespace platform::win
