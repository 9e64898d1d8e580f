// Registry values kept in the program folder's INI-format store.
#include "platform/win/Registry.h"

#include "platform/win/PrivateProfile.h"
#include "platform/win/WinPath.h"

namespace platform::win {
namespace {

std::string SectionOf(std::string_view keyPath) { return std::string(kLocalMachine) + "\\" + std::string(keyPath); }

}  // namespace

std::string RegistryStorePath() { return ProgramFolder() + "registry.ini"; }

bool RegistryWriteString(std::string_view keyPath, std::string_view name, std::string_view value,
                         const std::string& storePath) {
    return WriteProfileString(SectionOf(keyPath), name, value, storePath);
}

std::optional<std::string> RegistryReadString(std::string_view keyPath, std::string_view name,
                                              const std::string& storePath) {
    // Writers replace the store in one rename, so a plain read sees a whole file.
    return IniFile::Load(storePath).Get(SectionOf(keyPath), name);
}

}  // namespace platform::win
