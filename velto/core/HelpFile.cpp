// The help document's place.
#include "velto/core/HelpFile.h"

#include <filesystem>

namespace velto {

namespace fs = std::filesystem;

std::vector<std::string> HelpFileCandidates(const std::string& appFolder, const std::string& executableFolder) {
    std::vector<std::string> candidates;
    if (!appFolder.empty()) {
        // The data folder's text ends with a separator; its parent is the folder above.
        fs::path data = fs::path(appFolder).lexically_normal();
        // A trailing separator leaves the path without a file name, so this step only strips it:
        // "/srv/data/" becomes "/srv/data", whose parent is "/srv". Otherwise the first candidate
        // would lie in the data folder too.
        if (!data.has_filename()) data = data.parent_path();
        candidates.push_back((data.parent_path() / kHelpFileName).string());
        candidates.push_back((data / kHelpFileName).string());
    }
    if (!executableFolder.empty()) candidates.push_back((fs::path(executableFolder) / kHelpFileName).string());
    return candidates;
}

std::optional<std::string> FindHelpFile(const std::string& appFolder, const std::string& executableFolder) {
    for (const std::string& candidate : HelpFileCandidates(appFolder, executableFolder)) {
        std::error_code error;
        // The overload with an error code does not throw; a missing or unreadable place counts as
        // no file and the search goes on.
        if (fs::is_regular_file(candidate, error)) return candidate;
    }
    return std::nullopt;
}

}  // namespace velto
