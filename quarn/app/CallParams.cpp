// Reading of Quarn's command line.
#include "quarn/app/CallParams.h"

#include "platform/text/LauncherFrame.h"
#include "platform/text/TextCodec.h"
#include "platform/win/PrivateProfile.h"
#include "platform/win/SecretStore.h"
#include "quarn/app/QuarnShared.h"

namespace quarn {

namespace {

constexpr char kProxySection[] = "CODE";
constexpr char kProxyPasswordKey[] = "ProxyPassword";
constexpr std::size_t kProxyValueRoom = 1023;

std::string ConfigPath() { return appPath + "config.ini"; }

platform::win::SecretStore Secrets() { return platform::win::SecretStore(appPath + "secret.key"); }

}  // namespace

bool GetCallParams(std::string_view param) {
    if (param.empty()) return false;
    std::optional<std::vector<std::string>> gbk =
        platform::text::DecodeLauncherFrame(param, {}, kCallParamFieldCount);
    if (!gbk) return false;
    std::vector<std::string> f;
    for (const std::string& field : *gbk) f.push_back(platform::text::GbkToUtf8(field));
    F_Nsrsbh = f[0];
    F_Qymc = f[1];
    F_Sfxh = f[2];
    F_Zskl = f[3];
    F_ProxyYN = f[8];
    F_ProxyServer = f[9];
    F_ProxyPort = f[10];
    F_ProxyUserName = f[11];
    F_ProxyPassword = f[12];
    if (F_Nsrsbh.empty() || F_Sfxh.empty()) return false;
    WriteProxyKeys();
    return true;
}

void WriteProxyKeys() {
    // Without a program folder there is no settings file to write (never one in the current folder).
    if (appPath.empty()) return;
    bool off = F_ProxyYN == "N";
    std::string protectedPassword;
    if (!off && !F_ProxyPassword.empty()) {
        // A password that cannot be protected is not written at all rather than written in clear.
        protectedPassword = Secrets().Protect(F_ProxyPassword, kProxyPasswordKey).value_or("");
    }
    platform::win::UpdateProfile(ConfigPath(), [&](platform::win::IniFile& ini) {
        ini.Set(kProxySection, "ProxyServer", off ? "" : F_ProxyServer);
        ini.Set(kProxySection, "ProxyPort", off ? "" : F_ProxyPort);
        ini.Set(kProxySection, "ProxyUserName", off ? "" : F_ProxyUserName);
        ini.Set(kProxySection, kProxyPasswordKey, protectedPassword);
    });
}

std::string ReadProxyPassword() {
    std::string stored =
        platform::win::GetProfileString(kProxySection, kProxyPasswordKey, "", kProxyValueRoom, ConfigPath());
    if (stored.empty()) return {};
    if (auto plain = Secrets().Unprotect(stored, kProxyPasswordKey)) return *plain;
    // A value protected with a key this installation no longer has is not a clear password.
    if (platform::win::SecretStore::LooksProtected(stored)) return {};
    return stored;
}

StartKind ReadCommandLine(const std::vector<std::string>& args) {
    bJCDY = false;
    DelNsrsbh.clear();
    if (args.size() == 1) {
        bJCDY = true;
        return GetCallParams(args[0]) ? StartKind::Session : StartKind::BadParameter;
    }
    if (args.size() == 2) {
        if (platform::text::GbkToUtf8(Base64DecodeStr(args[0])) == "DEL")
            DelNsrsbh = platform::text::GbkToUtf8(Base64DecodeStr(args[1]));
        return StartKind::DeletionRun;
    }
    return StartKind::Refused;
}

}  // namespace quarn
