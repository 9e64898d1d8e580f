// Where the program's help document lies: the file "Tessimor.html" beside the data folder (in its
// parent folder), else in the data folder itself, else beside the program's executable, where the
// build ships it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velto {

inline constexpr char kHelpFileName[] = "Tessimor.html";

// The places looked at, in order.
std::vector<std::string> HelpFileCandidates(const std::string& appFolder, const std::string& executableFolder);
// The first candidate that is a file; nullopt when there is none.
std::optional<std::string> FindHelpFile(const std::string& appFolder, const std::string& executableFolder);

}  // namespace velto
