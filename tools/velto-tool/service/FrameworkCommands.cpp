// Acceptance-framework command: framework-check runs the network check through the framework this
// machine has (none on Linux, so it reports the framework unavailable and the other transports apply).
#include <iostream>

#include "tools/velto-tool/ToolCommand.h"
#include "velto/service/AcceptFramework.h"
#include "velto/service/AcceptTransport.h"
#include "velto/service/PrivateFile.h"

using namespace velto;

namespace velto_tool {
namespace {

int FrameworkCheckCommand(const Args& args) {
    if (args.size() != 1) return Usage("framework-check");
    if (dynamic_cast<UnavailableAcceptFramework*>(CurrentAcceptFramework().get()) != nullptr) {
        std::cerr << "velto-tool: the acceptance framework is not available on this system; Velto uses its other "
                     "transports (the posting service and form posts)\n";
        return 1;
    }
    PrivateFile reply("CheckNet");
    std::string code;
    if (CheckNet(reply.Path(), "", args[0], code)) {
        std::cout << "acceptance framework reachable\n";
        return 0;
    }
    std::cout << "acceptance framework check failed, code " << code << '\n';
    return 1;
}

}  // namespace

VELTO_TOOL_COMMAND("framework-check", "ADDRESS", FrameworkCheckCommand);

}  // namespace velto_tool
