// protect-setting: writes a password key of a settings file in protected form, the value read from
// standard input (so it never appears on a command line), under the key file of the program folder.
#include <iostream>

#include "platform/win/WinPath.h"
#include "tools/velto-tool/ToolCommand.h"
#include "velto/core/SettingsFile.h"

namespace velto_tool {
namespace {

int ProtectSettingCommand(const Args& args) {
    if (args.size() != 2 && args.size() != 3) return Usage("protect-setting");
    std::string value = ReadStdin();
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
    if (value.empty()) return Fail("no value on standard input");
    const std::string file =
        args.size() == 3 ? args[2] : platform::win::ProgramFolder() + std::string(velto::kSettingsFileName);
    if (!velto::WriteProtectedSetting(file, args[0], args[1], value)) return Fail("cannot write " + file);
    std::cout << file << '\n';
    return 0;
}

}  // namespace

VELTO_TOOL_COMMAND("protect-setting", "SECTION KEY [FILE]  (value from standard input; FILE defaults to Tessimor.ini of the program folder)",
                   ProtectSettingCommand);

}  // namespace velto_tool
