// Quarn's command line: one launcher parameter starts a session; two parameters, the Base64 texts of
// "DEL" and of a taxpayer number, make a deletion run that only records the number.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quarn {

inline constexpr std::size_t kCallParamFieldCount = 13;

// Parses the launcher parameter into F_Nsrsbh, F_Qymc, F_Sfxh, F_Zskl and F_ProxyYN .. F_ProxyPassword
// and writes the proxy keys of config.ini. False for a bad frame, a field count other than 13, or an
// empty taxpayer number or province index (the fields are filled before that last test, as callers
// of the original relied on).
bool GetCallParams(std::string_view param);

// Section "CODE" of appPath + "config.ini": the four proxy keys, the password in protected form; all
// four empty when the switch is exactly "N". Errors are ignored.
void WriteProxyKeys();

// The proxy password as stored in config.ini (protected form, or a clear value written elsewhere).
std::string ReadProxyPassword();

enum class StartKind { Session, DeletionRun, Refused, BadParameter };

// What the command line (without the program name) asks for; a session start parses the parameter
// (GetCallParams) and a deletion run fills DelNsrsbh, as the entry does before any window exists.
StartKind ReadCommandLine(const std::vector<std::string>& args);

inline constexpr char kUseLauncherText[] = "请使用“Pemlux”桌面图标进入。";
inline constexpr char kBadParameterText[] = "调用参数出错，客户端版本不匹配";

}  // namespace quarn
