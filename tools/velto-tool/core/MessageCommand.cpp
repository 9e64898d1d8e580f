// send-message N: sends window message N to the running Velto of the program folder, as other
// programs do ("1324" restarts the automatic scan); fails when no Velto runs there.
#include <QCoreApplication>
#include <iostream>

#include "platform/win/SingleInstance.h"
#include "platform/win/WinPath.h"
#include "tools/velto-tool/ToolCommand.h"

namespace velto_tool {
namespace {

int SendMessageCommand(const Args& args) {
    if (args.size() != 1 || args[0].empty() || args[0].size() > 6 ||
        args[0].find_first_not_of("0123456789") != std::string::npos)
        return Usage("send-message");
    int argc = 1;
    char name[] = "velto-tool";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    platform::win::SingleInstance velto("Velto", platform::win::ProgramFolder());
    if (!velto.SendToFirst(std::stoi(args[0]))) return Fail("no running Velto in " + platform::win::ProgramFolder());
    std::cout << "message " << args[0] << " sent\n";
    return 0;
}

}  // namespace

VELTO_TOOL_COMMAND("send-message", "N  (window message N to the running Velto of the program folder; 1324 restarts "
                                   "the automatic scan)",
                   SendMessageCommand);

}  // namespace velto_tool
