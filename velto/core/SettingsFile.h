// Tessimor.ini in the program folder (sections "RzSetup" and "DySetup") to and from the settings
// record, the registry mirror of server addresses for the outside transport-invoice scanning
// program, and the enterprise folder's copy holding the enterprise password. Passwords are kept in
// the file only in protected form.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "velto/core/LaunchFields.h"
#include "velto/core/SysParams.h"

namespace velto {

inline constexpr std::string_view kSettingsFileName = "Tessimor.ini";
inline constexpr std::string_view kSetupSection = "RzSetup";
inline constexpr std::string_view kPrintSection = "DySetup";
inline constexpr std::string_view kMirrorRegistryKey = "SOFTWARE\\VIDO_r_O";
// The certification service's RSA public key (hexadecimal), handed to the request encoder.
inline constexpr std::string_view kServiceKeyModulusKey = "ServiceKeyN";
inline constexpr std::string_view kServiceKeyExponentKey = "ServiceKeyE";

// <program folder>/Tessimor.ini
std::string SettingsFilePath();

// Reads the file into the record (and the launcher's proxy texts when the launcher gave no
// certificate password or address); writes the launcher's values back when it gave both.
void LoadSettings(SysParams& params = Sys(), LaunchFields& launch = Launch());

// Writes the run-time keys of the record.
void SaveSettings(const SysParams& params = Sys());

// Writes the transport operator code ("YsCzydm") and, protected, its password ("YsPassWord").
void SaveTransportOperator(const SysParams& params = Sys());

// Writes the decimal text of `value` as the key's value.
void WriteIniInt(std::string_view section, std::string_view key, int value, const std::string& filePath);

// Copies the address key of "RzSetup" to the registry value "YSSubServer" (transport) or
// "RZSubServer" and marks it in the file with `marker`; does nothing for a value of 4 characters or
// fewer or one already marked. Failures are swallowed: the value stays unmarked and is tried again.
void MirrorServerAddress(const std::string& filePath, std::string_view key, std::string_view marker, bool transport);

// Writes the enterprise password, protected, as "PassWord" into AppFolder's Tessimor.ini.
void SavePasswordSetting(const SysParams& params = Sys());

// The password of the installation's databases: the protected key "DbPassword" of "RzSetup". When
// the file has none and `createWhenMissing` is set, a random one is made and stored (protected)
// first; empty when none can be had.
std::string LoadDatabasePassword(bool createWhenMissing);
// Stores the database password, protected; false when it cannot be protected.
bool SaveDatabasePassword(const std::string& password);

// Size of the file in bytes; 0 when it cannot be opened.
std::int64_t FileSizeOf(const std::string& filePath);

// Names of the system's dial-up connections, at most `maxEntries`. This platform has no dial-up
// phone book, so the list is always empty.
int ListDialUpEntries(std::vector<std::string>& names, int maxEntries);

// Called when a settings load finds the "SC" region, to show the fixed-asset certification menu.
void SetFixedAssetMenuHandler(std::function<void()> handler);

}  // namespace velto
