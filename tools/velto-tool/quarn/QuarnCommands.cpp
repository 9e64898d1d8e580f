// quarn-callparams-decode: Quarn's launcher parameter as Quarn reads it (any two-character code, the
// fields it keeps), for support staff. Passwords are shown as asterisks.
#include <iostream>

#include "quarn/app/CallParams.h"
#include "quarn/app/QuarnShared.h"
#include "tools/velto-tool/ToolCommand.h"

namespace velto_tool {
namespace {

std::string Masked(const std::string& text) { return text.empty() ? "" : "******"; }

int QuarnCallParamsDecode(const Args& args) {
    if (args.size() != 1) return Usage("quarn-callparams-decode");
    // Nothing is written: the proxy keys go to a settings file only when Quarn itself starts.
    quarn::appPath.clear();
    if (!quarn::GetCallParams(args[0])) {
        std::cerr << quarn::kBadParameterText << '\n';
        return 1;
    }
    std::cout << "F_Nsrsbh " << quarn::F_Nsrsbh << '\n'
              << "F_Qymc " << quarn::F_Qymc << '\n'
              << "F_Sfxh " << quarn::F_Sfxh << '\n'
              << "F_Zskl " << Masked(quarn::F_Zskl) << '\n'
              << "F_ProxyYN " << quarn::F_ProxyYN << '\n'
              << "F_ProxyServer " << quarn::F_ProxyServer << '\n'
              << "F_ProxyPort " << quarn::F_ProxyPort << '\n'
              << "F_ProxyUserName " << quarn::F_ProxyUserName << '\n'
              << "F_ProxyPassword " << Masked(quarn::F_ProxyPassword) << '\n';
    return 0;
}

}  // namespace

VELTO_TOOL_COMMAND("quarn-callparams-decode", "PARAM (Quarn's launcher parameter: the fields Quarn keeps)",
                   QuarnCallParamsDecode);

}  // namespace velto_tool
