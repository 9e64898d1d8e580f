// Loading and saving Tessimor.ini, the registry mirror and the protected password keys.
#include "velto/core/SettingsFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/text/AsciiText.h"
#include "platform/text/TextCodec.h"
#include "platform/win/PrivateProfile.h"
#include "platform/win/Registry.h"
#include "platform/win/SecretStore.h"
#include "platform/win/WinPath.h"
#include "velto/core/Base64.h"
#include "velto/service/RequestEncoding.h"

namespace velto {

using platform::win::GetProfileInt;
using platform::win::GetProfileString;
using platform::win::WriteProfileString;

namespace {

// Room of the text keys (bytes without the terminator).
constexpr std::size_t kAddressRoom = 255;
// Like the other rooms here it bounds the text in GBK bytes, not UTF-8 ones: a Chinese character
// takes two.
constexpr std::size_t kPortRoom = 31;
constexpr std::size_t kProxyPasswordRoom = 31;
constexpr std::size_t kSwitchRoom = 7;
constexpr std::size_t kDybdRoom = 1;
// Long enough for the longest region form that SetAreaFlags tests, which takes six characters.
constexpr std::size_t kAreaRoom = 7;
constexpr std::size_t kFpImageRoom = 254;
// A protected value is longer than the password it holds.
constexpr std::size_t kProtectedRoom = 1023;

// The print page keys of "DySetup", in the order they are read and written.
struct PrintKey {
    // The same spelling is used for loading and saving, so a changed name would leave the values
    // of existing files unread.
    std::string_view name;
    // Points to a plain int member, so one table serves both directions; a member of another type,
    // such as one of the atomic switches, cannot be listed.
    int SysParams::*member;
};
constexpr PrintKey kPrintKeys[] = {
    {"PaperWidth", &SysParams::PaperWidth}, {"PaperHight", &SysParams::PaperHight},
    {"PaperSplit", &SysParams::PaperSplit}, {"LeftMargin", &SysParams::LeftMargin},
    {"RghtMargin", &SysParams::RghtMargin}, {"ToptMargin", &SysParams::ToptMargin},
    {"BotmMargin", &SysParams::BotmMargin},
};

// A function-local static is built at the first call, so SetFixedAssetMenuHandler works even when
// it is called during static initialisation. Nothing locks the handler.
std::function<void()>& FixedAssetMenuHandler() {
    static std::function<void()> handler;
    return handler;
}

// The member's present value goes in as the default, so a key missing from the file leaves the
// record as it was.
int ReadInt(const std::string& path, std::string_view key, int current) {
    return GetProfileInt(kSetupSection, key, current, path);
}

// A missing key and an empty one both come back as an empty text; callers that need a default test
// for that.
std::string ReadText(const std::string& path, std::string_view key, std::size_t room) {
    return GetProfileString(kSetupSection, key, "", room, path);
}

// Writes a password key in protected form; an empty password writes an empty value. When it cannot
// be protected the key is emptied, never written in clear.
void WriteProtected(const std::string& path, std::string_view key, std::string_view plain) {
    WriteProtectedSetting(path, kSetupSection, key, plain);
}

// Reads a password key. A value from before protection (`legacyBase64`: the Base64 text of the GBK
// password, else the password itself) is used once and rewritten protected at once.
std::string ReadProtected(const std::string& path, std::string_view key, std::size_t room, bool legacyBase64) {
    return ReadProtectedSetting(path, kSetupSection, key, room, legacyBase64);
}

}  // namespace

// The result tells only whether the file was written: with a password that could not be protected,
// `stored` stays empty and a successful write of that empty value still gives true. The key name
// goes into Protect here and into Unprotect on reading, so keep the two the same.
bool WriteProtectedSetting(const std::string& path, std::string_view section, std::string_view key,
                           std::string_view plain) {
    std::string stored;
    if (!plain.empty()) {
        if (auto protectedValue = platform::win::SecretStore::ForProgramFolder().Protect(plain, key))
            stored = *protectedValue;
    }
    return WriteProfileString(section, key, stored, path);
}

// Tries the stored value as a protected one first, then rejects what merely looks protected, and
// takes only the rest as a value from before protection. The order matters: a protected text that
// cannot be opened would otherwise be returned as the password. `room` limits the password itself,
// while the stored text is read with the larger kProtectedRoom.
std::string ReadProtectedSetting(const std::string& path, std::string_view section, std::string_view key,
                                 std::size_t room, bool legacyBase64) {
    std::string stored = GetProfileString(section, key, "", kProtectedRoom, path);
    if (stored.empty()) return {};
    if (auto plain = platform::win::SecretStore::ForProgramFolder().Unprotect(stored, key))
        return platform::text::CutUtf8ForGbk(*plain, room);
    // Protected under a key this installation no longer has: unusable, but not a clear value.
    if (platform::win::SecretStore::LooksProtected(stored)) return {};
    // Of the keys read in this file, only "PWD" passes `legacyBase64`. Its decoded bytes are GBK
    // and must become UTF-8 before the cut; the other keys held the password as plain text.
    std::string plain = legacyBase64 ? platform::text::GbkToUtf8(Base64DecodeText(stored)) : stored;
    plain = platform::text::CutUtf8ForGbk(plain, room);
    // Replaced only once the protected form exists, so a folder where the key file cannot be made
    // does not lose the password.
    if (auto protectedValue = platform::win::SecretStore::ForProgramFolder().Protect(plain, key))
        WriteProfileString(section, key, *protectedValue, path);
    return plain;
}

namespace {

// Flags are set to 1 and not cleared when another family is found, so a second load with a
// different area adds to the first; only the two GS flags are set anew within their family.
void SetAreaFlags(SysParams& params, const std::string& area) {
    auto begins = [&](std::string_view prefix) { return area.compare(0, prefix.size(), prefix) == 0; };
    // Looks at the fifth and sixth characters: "CZ01GS" sets both AreaCZ and AreaCZGS, while
    // "CZ01" is too short and sets AreaCZGS to 0. The size test comes first because compare throws
    // when the start lies beyond the end of the text.
    bool gsAtFive = area.size() >= 6 && area.compare(4, 2, "GS") == 0;
    if (begins("GD")) {
        params.AreaGD = 1;
        if (begins("GDDT")) {
            params.AreaGDDT = 1;
            // Overrides what the key "dybd" gave, so LoadSettings must read that key before it
            // calls this function.
            params.PrintCompare = 0;
        } else if (begins("GDIP")) {
            params.AreaGDIP = 1;
        }
    } else if (begins("CQ")) {
        params.AreaCQ = 1;
    } else if (begins("CZ")) {
        params.AreaCZ = 1;
        params.AreaCZGS = gsAtFive ? 1 : 0;
    } else if (begins("AH")) {
        params.AreaAH = 1;
        params.AreaAHGS = gsAtFive ? 1 : 0;
    }
    // No scanner is used in the GDDT region.
    if (params.AreaGDDT) params.ScannerUnavailable = 1;
}

// The key is handed over only when both halves are present and ServiceKeyFromHex accepts them;
// otherwise SetServiceKey is not called and the encoder keeps the key it has.
void LoadServiceKey(const std::string& path) {
    std::string modulus = ReadText(path, kServiceKeyModulusKey, kProtectedRoom);
    std::string exponent = ReadText(path, kServiceKeyExponentKey, kProtectedRoom);
    ServiceKey key;
    if (!modulus.empty() && !exponent.empty() && ServiceKeyFromHex(modulus, exponent, key)) SetServiceKey(key);
}

// Step 5 of a load: the certificate password, the certification address and the launcher's proxy.
void ExchangeLauncherValues(const std::string& path, SysParams& params, LaunchFields& launch) {
    // One missing value is enough to take both from the file, so a launcher that gave only an
    // address has it replaced too.
    if (params.CertificatePassword.empty() || params.RzServerUrl.empty()) {
        params.CertificatePassword = ReadProtected(path, "PWD", kAddressRoom, true);
        std::string server = ReadText(path, "CARZServer", kAddressRoom);
        params.RzServerUrl = server;
        // The file has one address for both services; YsServerUrl has no key of its own here.
        params.YsServerUrl = server;
        launch.F_DLserverIP = ReadText(path, "F_DLserverIP", kAddressRoom);
        launch.F_DLserverPort = ReadText(path, "F_DLserverPort", kPortRoom);
        launch.F_ProxyUserName = ReadText(path, "F_ProxyUserName", kAddressRoom);
        launch.F_ProxyPassword = ReadProtected(path, "F_ProxyPassword", kProxyPasswordRoom, false);
        launch.F_fDLlogin = ReadText(path, "F_DL", kSwitchRoom);
        return;
    }
    WriteProfileString(kSetupSection, "CARZServer", params.RzServerUrl, path);
    WriteProtected(path, "PWD", params.CertificatePassword);
    // Proxy values are written back only when the launcher switched the proxy on. Otherwise just
    // the switch becomes "N", and the proxy keys already in the file stay as they are.
    if (launch.F_fDLlogin == "Y") {
        WriteProfileString(kSetupSection, "F_DLserverIP", launch.F_DLserverIP, path);
        WriteProfileString(kSetupSection, "F_DLserverPort", launch.F_DLserverPort, path);
        WriteProfileString(kSetupSection, "F_ProxyUserName", launch.F_ProxyUserName, path);
        WriteProtected(path, "F_ProxyPassword", launch.F_ProxyPassword);
        WriteProfileString(kSetupSection, "F_DL", launch.F_fDLlogin, path);
    } else {
        WriteProfileString(kSetupSection, "F_DL", "N", path);
    }
}

}  // namespace

namespace {
constexpr std::string_view kDatabasePasswordKey = "DbPassword";
constexpr std::size_t kDatabasePasswordRoom = 127;
}  // namespace

// With `createWhenMissing` false this returns whatever ReadProtected yields, empty included, and
// makes no new password.
std::string LoadDatabasePassword(bool createWhenMissing) {
    const std::string path = SettingsFilePath();
    std::string password = ReadProtected(path, kDatabasePasswordKey, kDatabasePasswordRoom, false);
    if (!password.empty() || !createWhenMissing) return password;
    // 24 bytes from the system's random source, written as 48 hexadecimal characters.
    unsigned char bytes[24];
    if (getentropy(bytes, sizeof bytes) != 0) return {};
    // The 48 characters stay within kDatabasePasswordRoom, so a later read does not cut the
    // password.
    platform::text::AppendHex(password, bytes, sizeof bytes);
    // A password that was not stored is not returned: a database created with it could not be
    // opened after a restart.
    if (!SaveDatabasePassword(password)) return {};
    return password;
}

// Unlike WriteProtectedSetting, this leaves the key untouched when protection fails, so a stored
// password is not replaced by an empty one.
bool SaveDatabasePassword(const std::string& password) {
    auto stored = platform::win::SecretStore::ForProgramFolder().Protect(password, kDatabasePasswordKey);
    if (!stored) return false;
    return WriteProfileString(kSetupSection, kDatabasePasswordKey, *stored, SettingsFilePath());
}

// The name is appended directly, so ProgramFolder must end with a separator.
std::string SettingsFilePath() { return platform::win::ProgramFolder() + std::string(kSettingsFileName); }

// The order of the steps counts: IsHutongVersion is read before AcceptVersion, which defaults to
// it, and "dybd" before the area flags, which may overrule it.
void LoadSettings(SysParams& params, LaunchFields& launch) {
    const std::string path = SettingsFilePath();

    params.AntiCopy = ReadInt(path, "AntiCopy", params.AntiCopy);
    params.VeriDiko = ReadInt(path, "VeriDiko", params.VeriDiko);
    params.IntimeMode = ReadInt(path, "RzIntime", params.IntimeMode);
    params.YsIntime = ReadInt(path, "YsIntime", params.YsIntime);
    params.AutoCommit = ReadInt(path, "AutoCommit", params.AutoCommit);
    // The member is one byte wide, so 256 would be stored as 0; any nonzero number is turned into
    // 1 first.
    params.Autosave = ReadInt(path, "Autosave", params.Autosave) != 0 ? 1 : 0;
    params.NetSubmit = ReadInt(path, "NetSubmit", params.NetSubmit);
    params.RzIntimeover = ReadInt(path, "RzIntimeover", params.RzIntimeover);
    params.ZzsIsAcceptVersion = ReadInt(path, "ZzsIsAcceptVersion", params.ZzsIsAcceptVersion);
    params.YsIsAcceptVersion = ReadInt(path, "YsIsAcceptVersion", params.YsIsAcceptVersion);
    params.YsOperatorCode = ReadText(path, "YsCzydm", kAddressRoom);
    if (params.YsOperatorCode.empty()) params.YsOperatorCode = std::string(kDefaultTransportOperatorCode);
    params.YsOperatorPassword = ReadProtected(path, "YsPassWord", kProxyPasswordRoom, false);

    // Both certification modes are real time in this edition, whatever the file says.
    params.IntimeMode = 1;
    params.YsIntime = 1;

    params.IsHutongVersion = ReadInt(path, "IsHutongVersion", params.IsHutongVersion);
    params.UsekeydatAsUp = ReadInt(path, "UsekeydatAsUp", params.UsekeydatAsUp);
    // Without a key of its own, AcceptVersion takes the IsHutongVersion just read, not its own
    // earlier value.
    params.AcceptVersion = ReadInt(path, "AcceptVersion", params.IsHutongVersion);

    ExchangeLauncherValues(path, params, launch);

    params.Rzfs = ReadInt(path, "Rzfs", params.Rzfs);
    // The regional addresses below go to the same registry value, so when several are still
    // unmarked in one load, the last one mirrored remains.
    MirrorServerAddress(path, "JsIP", "zx_", false);

    params.PrintCompare = 0;
    // The key is inverted: "0" turns the comparison on, and anything else, a missing key included,
    // leaves it off. SaveSettings writes it the same way round.
    if (ReadText(path, "dybd", kDybdRoom) == "0") params.PrintCompare = 1;

    const std::string area = ReadText(path, "Area", kAreaRoom);
    params.Area = area;
    SetAreaFlags(params, area);
    if (params.AreaGD) {
        MirrorServerAddress(path, "GdIP", "zx_", false);
        MirrorServerAddress(path, "GdYsfpIP", "zx_", true);
    }
    if (area == "SC") {
        MirrorServerAddress(path, "ScIP", "my_", false);
        MirrorServerAddress(path, "ScYsfpIP", "my_", true);
        // Runs in the middle of the load: the print page, FromFile and the service key have not
        // been read yet, so the handler must not depend on them.
        if (FixedAssetMenuHandler()) FixedAssetMenuHandler()();
    }

    params.fdisposaltype = ReadInt(path, "fdisposaltype", params.fdisposaltype);
    params.FromFile = ReadInt(path, "FromFile", params.FromFile);
    params.FpImage = GetProfileString(kSetupSection, "FpImage", kDefaultFpImage, kFpImageRoom, path);
    params.PdfReport = ReadInt(path, "PdfReport", params.PdfReport);
    for (const PrintKey& key : kPrintKeys) params.*key.member = GetProfileInt(kPrintSection, key.name, params.*key.member, path);

    // Replaces the model name while images come from a file; with FromFile at 0 the name is left
    // alone.
    if (params.FromFile != 0) params.ScannerModelName = "图像文件";

    LoadServiceKey(path);
}

// All keys are set inside one UpdateProfile call instead of one file update per key. Passwords,
// addresses and the area are not among them; they have their own writers or are only read.
void SaveSettings(const SysParams& params) {
    const std::string path = SettingsFilePath();
    platform::win::UpdateProfile(path, [&](platform::win::IniFile& file) {
        auto setInt = [&](std::string_view section, std::string_view key, int value) {
            file.Set(section, key, std::to_string(value));
        };
        file.Set(kSetupSection, "FpImage", params.FpImage.str());
        // LoadSettings forces both real-time modes to 1, so the file's value has no effect on the
        // next load.
        setInt(kSetupSection, "RzIntime", params.IntimeMode);
        setInt(kSetupSection, "YsIntime", params.YsIntime);
        setInt(kSetupSection, "AutoCommit", params.AutoCommit);
        setInt(kSetupSection, "Autosave", params.Autosave);
        setInt(kSetupSection, "NetSubmit", params.NetSubmit);
        setInt(kSetupSection, "RzIntimeover", params.RzIntimeover);
        setInt(kSetupSection, "fdisposaltype", params.fdisposaltype);
        setInt(kSetupSection, "Rzfs", params.Rzfs);
        file.Set(kSetupSection, "dybd", params.PrintCompare == 1 ? "0" : "1");
        for (const PrintKey& key : kPrintKeys) setInt(kPrintSection, key.name, params.*key.member);
    });
}

void SaveTransportOperator(const SysParams& params) {
    const std::string path = SettingsFilePath();
    WriteProfileString(kSetupSection, "YsCzydm", params.YsOperatorCode, path);
    WriteProtected(path, "YsPassWord", params.YsOperatorPassword);
}

void WriteIniInt(std::string_view section, std::string_view key, int value, const std::string& filePath) {
    WriteProfileString(section, key, std::to_string(value), filePath);
}

void MirrorServerAddress(const std::string& filePath, std::string_view key, std::string_view marker, bool transport) {
    std::string value = ReadText(filePath, key, kAddressRoom);
    if (platform::text::GbkByteLength(value) <= 4 || value.compare(0, marker.size(), marker) == 0) return;
    // The registry comes first: marking the file before a failed registry write would stop any
    // further try.
    if (!platform::win::RegistryWriteString(kMirrorRegistryKey, transport ? "YSSubServer" : "RZSubServer", value))
        return;
    WriteProfileString(kSetupSection, key, std::string(marker) + value, filePath);
}

// Goes to a file of its own in the program folder, under the section "CODE"; hence the direct call
// of WriteProtectedSetting, as WriteProtected is fixed to "RzSetup".
void WriteProxyConfig(const std::string& host, int port, const std::string& user, const std::string& password) {
    const std::string path = platform::win::ProgramFolder() + std::string(kProxyConfigFileName);
    WriteProfileString("CODE", "ProxyServer", host, path);
    WriteProfileString("CODE", "ProxyPort", std::to_string(port), path);
    WriteProfileString("CODE", "ProxyUserName", user, path);
    WriteProtectedSetting(path, "CODE", "ProxyPassword", password);
}

void SavePasswordSetting(const SysParams& params) {
    // AppFolder holds a Windows path, which must be mapped before use and must end with its
    // separator, as the file name follows directly.
    std::string folder = platform::win::MapWindowsPath(params.AppFolder.str());
    WriteProtected(folder + std::string(kSettingsFileName), "PassWord", params.EnterprisePassword);
}

std::int64_t FileSizeOf(const std::string& filePath) {
    int fd = open(platform::win::MapWindowsPath(filePath).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    struct stat st {};
    // Opening a directory for reading succeeds, so the type is checked too; a result of 0 can also
    // mean an empty file.
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    close(fd);
    return ok ? static_cast<std::int64_t>(st.st_size) : 0;
}

int ListDialUpEntries(std::vector<std::string>& names, int maxEntries) {
    // Names left from an earlier call are dropped, so the list agrees with the returned count.
    names.clear();
    return 0;
}

// Set it before LoadSettings runs, as a later handler is not called for a load already done. An
// empty function removes the handler.
void SetFixedAssetMenuHandler(std::function<void()> handler) { FixedAssetMenuHandler() = std::move(handler); }

}  // namespace velto
