// Acceptance-framework command: framework-check runs the network check's connectivity exchange
// against the framework at ADDRESS (the framework's own address and the service address it names).
#include <iostream>
#include <memory>

#include "platform/text/TextCodec.h"
#include "tools/velto-tool/ToolCommand.h"
#include "velto/service/AcceptFramework.h"
#include "velto/service/AcceptTransport.h"
#include "velto/service/HttpAcceptFramework.h"
#include "velto/service/PrivateFile.h"
#include "velto/service/RequestJson.h"

using namespace velto;

namespace velto_tool {
namespace {

// Installs a temporary acceptance framework for the given address, runs the network check through
// it and reports the outcome by exit status. The framework is set globally, so it must be in place
// before CheckNet and is removed straight afterwards.
int FrameworkCheckCommand(const Args& args) {
    if (args.size() != 1 || args[0].empty()) return Usage("framework-check");
    const std::string address = args[0];
    // The address is captured by value, so the callback does not depend on this function's local
    // variable.
    SetAcceptFramework(std::make_shared<HttpAcceptFramework>([address] {
        AcceptFrameworkEndpoint endpoint;
        endpoint.address = address;
        return endpoint;
    }));
    std::string request;
    ComposeRequestJson("", "", &request);
    PrivateFile reply("CheckNet");
    std::string code;
    bool reachable = CheckNet(reply.Path(), request, address, code);
    // Cleared before the result is examined, so success and failure both leave no framework
    // installed.
    SetAcceptFramework(nullptr);
    if (reachable) {
        std::cout << "acceptance framework at " << address << " reachable\n";
        return 0;
    }
    int value = 0;
    try {
        value = std::stoi(code);
    } catch (const std::exception&) {
        // An empty or non-numeric code cannot be looked up, so this value selects the message
        // while the original code is still printed.
        value = kFrameworkBadOutput;
    }
    std::cerr << "velto-tool: acceptance framework check failed, code " << code << ": "
              << FrameworkErrorMessage(value) << '\n';
    return 1;
}

}  // namespace

VELTO_TOOL_COMMAND("framework-check", "ADDRESS", FrameworkCheckCommand);

}  // namespace velto_tool
