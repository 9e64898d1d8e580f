// The launcher parameter: "$", a two-character code ("01" for this program), the Base64 text of 13
// GBK fields joined by "</>", and "$". Decoding, the hand-off into the settings record and the
// launcher texts, and the building of a parameter for support and checks.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/LauncherFrame.h"
#include "velto/core/LaunchFields.h"
#include "velto/core/SysParams.h"

namespace velto {

inline constexpr std::size_t kLauncherFieldCount = 13;
inline constexpr std::string_view kLauncherCode = "01";
using platform::text::kLauncherDelimiter;
using platform::text::SplitByDelimiter;

// The 13 GBK fields of a parameter, or nullopt when the frame, the code or the field count is wrong.
std::optional<std::vector<std::string>> DecodeLauncherParam(std::string_view param);

// Checks and decodes the parameter, fills the launcher texts and the record's certificate password
// and server addresses, and writes the diagnostic line (without passwords) to the launcher trace.
// False, with nothing changed, on any format error.
bool ParseLauncherParam(std::string_view param, SysParams& params = Sys(), LaunchFields& launch = Launch());

// A parameter for 13 UTF-8 fields (GBK inside), with the given code.
std::string EncodeLauncherParam(const std::vector<std::string>& fieldsUtf8, std::string_view code = kLauncherCode);

// Overwrites a command-line argument in place so that the process's argument memory (what other
// local users can read in /proc) no longer holds the launcher's passwords.
void WipeArgument(char* argument);

}  // namespace velto
