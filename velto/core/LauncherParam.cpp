// Launcher parameter decoding and hand-off.
#include "velto/core/LauncherParam.h"

#include <cstring>

#include "platform/text/LauncherFrame.h"
#include "platform/text/TextCodec.h"
#include "velto/core/Base64.h"
#include "velto/core/DailyLog.h"

namespace velto {

namespace {

// Names the positions of the launcher's fields, which ParseLauncherParam uses to spread one
// decoded argument over LaunchFields and SysParams. The order must match the order in which the
// launcher joins its fields, because nothing in the frame names them. EncodeLauncherParam builds
// the same kind of frame from a field list, and WipeArgument erases the raw text once the fields
// have been copied out.
enum Field {
    kNsrsbh = 0, kQymc, kTest1, kPwd, kRzSubServer, kYsSubServer, kCzyid, kSzPasswd,
    kFdlLogin, kDlServerIp, kDlServerPort, kProxyUserName, kProxyPassword
};

}  // namespace

LaunchFields& Launch() {
    static LaunchFields fields;
    return fields;
}

std::optional<std::vector<std::string>> DecodeLauncherParam(std::string_view param) {
    return platform::text::DecodeLauncherFrame(param, kLauncherCode, kLauncherFieldCount);
}

bool ParseLauncherParam(std::string_view param, SysParams& params, LaunchFields& launch) {
    std::optional<std::vector<std::string>> gbk = DecodeLauncherParam(param);
    // Returning before the first assignment leaves both structures untouched when decoding fails.
    if (!gbk) return false;
    std::vector<std::string> f;
    // Fields arrive in GBK and are converted one by one after splitting, so the rest of the
    // program holds UTF-8.
    for (const std::string& field : *gbk) f.push_back(platform::text::GbkToUtf8(field));

    launch.F_Nsrsbh = f[kNsrsbh];
    launch.F_Qymc = f[kQymc];
    params.CertificatePassword = f[kPwd];
    launch.F_RzSubServer = f[kRzSubServer];
    launch.F_YSSubServer = f[kYsSubServer];
    launch.F_Czyid = f[kCzyid];
    launch.F_szPasswd = f[kSzPasswd];
    launch.F_fDLlogin = f[kFdlLogin];
    launch.F_DLserverIP = f[kDlServerIp];
    launch.F_DLserverPort = f[kDlServerPort];
    launch.F_ProxyUserName = f[kProxyUserName];
    launch.F_ProxyPassword = f[kProxyPassword];
    // One server address fills both settings as well as F_RzSubServer.
    params.RzServerUrl = f[kRzSubServer];
    params.ServerBaseUrl = f[kRzSubServer];

    // The passwords (fields 3, 7 and 12) and the raw parameter never reach the trace.
    WriteFolderLog("壳传入明文参数: F_Nsrsbh:" + f[kNsrsbh] + ",F_Qymc:" + f[kQymc] +
                       ",F_RzSubServer:" + f[kRzSubServer] + ",F_YSSubServer:" + f[kYsSubServer] +
                       ",F_Czyid:" + f[kCzyid] + ",F_fDLlogin:" + f[kFdlLogin] + ",F_DLserverIP:" + f[kDlServerIp] +
                       ",F_DLserverPort：" + f[kDlServerPort] + ",F_ProxyUserName:" + f[kProxyUserName] +
                       ",test_1" + f[kTest1],
                   "c:\\rz", "调用壳数据");
    return true;
}

std::string EncodeLauncherParam(const std::vector<std::string>& fieldsUtf8, std::string_view code) {
    std::string joined;
    for (std::size_t i = 0; i < fieldsUtf8.size(); ++i) {
        // The delimiter goes between fields, not after the last, and is not escaped, so a field
        // must not contain it.
        if (i > 0) joined += kLauncherDelimiter;
        joined += platform::text::Utf8ToGbk(fieldsUtf8[i]);
    }
    std::string param = "$";
    param += code;
    param += Base64EncodeText(joined);
    param += "$";
    return param;
}

// Overwrites up to the first NUL, so the argument must be writable and NUL-terminated; afterwards
// it reads as an empty string.
void WipeArgument(char* argument) {
    if (argument == nullptr) return;
    // volatile so that the stores are not dropped as dead writes
    volatile char* p = argument;
    while (*p != '\0') *p++ = '\0';
}

}  // namespace velto
