// Where the programs keep their files, and how the Windows paths they use map onto it: a drive
// "X:\" becomes <program folder>/drives/x/, "\" becomes "/", a relative path lies under the program
// folder, and a path already in Linux form (from the program folder itself) is kept.
#pragma once

#include <string>
#include <string_view>

namespace platform::win {

// The program folder with a trailing "/": $<envVar> when set, else the folder of the running
// executable when writable, else ~/.local/share/<appName> (created when missing).
std::string ResolveProgramFolder(const char* envVar, const std::string& appName);

// The program folder of Velto ($VELTO_HOME, the executable's folder, ~/.local/share/Velto).
std::string ProgramFolder();

// The Linux path of a Windows path, relative paths taken under `programFolder`.
std::string MapWindowsPath(std::string_view windowsPath, const std::string& programFolder);
std::string MapWindowsPath(std::string_view windowsPath);

}  // namespace platform::win
