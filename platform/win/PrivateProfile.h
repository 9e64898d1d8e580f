// The private-profile calls the programs use on their settings files (read a text into a buffer of
// a given size, read an integer, write a text), with texts in UTF-8 and the files in GBK.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/win/IniFile.h"

namespace platform::win {

// The key's value, or `defaultValue` when the file, section or key is missing; cut at a character
// boundary so that its GBK form fits `maxBytes` bytes (the buffer size less its terminator).
std::string GetProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                             std::size_t maxBytes, const std::string& path);

// The key's value read as a decimal integer: `defaultValue` when missing or empty, the leading
// digits (with an optional sign) otherwise, 0 when there are none.
int GetProfileInt(std::string_view section, std::string_view key, int defaultValue, const std::string& path);

// Writes the key (creating the file and section when needed); false when the file cannot be written.
bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value,
                        const std::string& path);

// Reads, changes and writes the file once, under the same lock as the single calls.
bool UpdateProfile(const std::string& path, const std::function<void(IniFile&)>& change);

}  // namespace platform::win
