// Program folder resolution and the Windows path mapping.
#include "platform/win/WinPath.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>

namespace platform::win {
namespace {

// An empty folder becomes "/".
std::string WithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace

std::string ResolveProgramFolder(const char* envVar, const std::string& appName) {
    // A variable that is set but empty counts as unset. A folder named here is taken as it stands,
    // neither checked nor created.
    if (const char* home = std::getenv(envVar); home != nullptr && *home != '\0') return WithSlash(home);
    std::error_code ec;
    // The link names the running executable, whatever the current directory is. With `ec` a
    // failure does not throw but leads on to the home folder.
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        std::string folder = exe.parent_path().string();
        if (access(folder.c_str(), W_OK) == 0) return WithSlash(folder);
    }
    const char* user = std::getenv("HOME");
    std::string folder = std::string(user != nullptr ? user : "") + "/.local/share/" + appName;
    std::filesystem::create_directories(folder, ec);
    return WithSlash(folder);
}

std::string ProgramFolder() { return ResolveProgramFolder("VELTO_HOME", "Velto"); }

std::string MapWindowsPath(std::string_view windowsPath, const std::string& programFolder) {
    std::string path(windowsPath);
    // Separators are converted first, so the tests below need to look for "/" only.
    for (char& c : path)
        if (c == '\\') c = '/';
    std::string mapped;
    if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') {
        std::string rest = path.substr(2);
        while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
        // With the program folder "/opt/v", "C:\DATA\a.ini" becomes "/opt/v/drives/c/DATA/a.ini".
        // Only the drive letter is lowered; the rest keeps its case, which matters on Linux file
        // systems.
        mapped = WithSlash(programFolder) + "drives/" +
                 static_cast<char>(std::tolower(static_cast<unsigned char>(path[0]))) + "/" + rest;
    } else if (!path.empty() && path.front() == '/') {
        mapped = path;
    } else {
        mapped = WithSlash(programFolder) + path;
    }
    // Doubled separators (a folder ending in "\" joined with "\LOG\") mean one.
    std::string out;
    // Keeps the first "/" of each run, also at the start of the path.
    for (char c : mapped)
        if (!(c == '/' && !out.empty() && out.back() == '/')) out += c;
    return out;
}

std::string MapWindowsPath(std::string_view windowsPath) { return MapWindowsPath(windowsPath, ProgramFolder()); }

}  // namespace platform::win
