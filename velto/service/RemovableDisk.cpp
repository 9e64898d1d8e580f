// Floppy drives are gone; the removable-media folder takes their place with the same prompts.
#include "velto/service/RemovableDisk.h"

#include <unistd.h>

#include <cctype>
#include <filesystem>

namespace velto {

namespace {

// Sends targets on drive A: or B: to the configured media folder. CopyToRemovableDisk prompts
// while that folder is not a usable directory, then copies to the path RemovableTargetPath works
// out; other targets need no prompt and keep their path.
constexpr int kMaxInsertPrompts = 3;

bool IsRemovableDrive(const std::string& target) {
    if (target.size() < 2 || target[1] != ':') return false;
    char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(target[0])));
    return drive == 'A' || drive == 'B';
}

bool IsAccessible(const std::string& folder) {
    std::error_code ec;
    // Creating a file in a folder takes both write and search permission.
    return !folder.empty() && std::filesystem::is_directory(folder, ec) && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

std::string RemovableTargetPath(const std::string& target, const RemovableMedia& media) {
    if (!IsRemovableDrive(target)) return target;
    // With the folder "/media/d", "A:\out\x.dat" becomes "/media/d/out/x.dat".
    std::string rest = target.substr(2);
    for (char& c : rest)
        if (c == '\\') c = '/';
    while (!rest.empty() && rest.front() == '/') rest.erase(rest.begin());
    std::string path = media.folder;
    if (!path.empty() && path.back() != '/') path += '/';
    return path + rest;
}

bool CopyToRemovableDisk(const std::string& source, const std::string& target, const RemovableMedia& media) {
    if (IsRemovableDrive(target)) {
        int prompts = 0;
        while (!IsAccessible(media.folder)) {
            // A missing callback counts as a refusal and ends the copy.
            if (!media.promptInsertDisk || !media.promptInsertDisk()) return false;
            if (++prompts == kMaxInsertPrompts) return false;
        }
    }
    std::error_code ec;
    // Replaces an existing target; errors of the copy arrive in ec and become false.
    std::filesystem::copy_file(source, RemovableTargetPath(target, media), std::filesystem::copy_options::overwrite_existing, ec);
    return !ec;
}

}  // namespace velto
