// The registry as the programs and the outside transport-invoice scanning program share it: an
// INI-format store in the program folder, one section per key ("HKEY_LOCAL_MACHINE\<key path>"),
// the same key and value names as on Windows.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::win {

inline constexpr std::string_view kLocalMachine = "HKEY_LOCAL_MACHINE";

// The store of the program folder: "registry.ini".
std::string RegistryStorePath();

// Writes a string value under HKEY_LOCAL_MACHINE (the key is created when missing); false when the
// store cannot be written.
bool RegistryWriteString(std::string_view keyPath, std::string_view name, std::string_view value,
                         const std::string& storePath = RegistryStorePath());

std::optional<std::string> RegistryReadString(std::string_view keyPath, std::string_view name,
                                              const std::string& storePath = RegistryStorePath());

}  // namespace platform::win
