// The "--port" value and the stop signals of the loopback-service commands.
#include "tools/velto-tool/net/PeerRun.h"

#include <pthread.h>

#include "tools/velto-tool/ToolCommand.h"

namespace velto_tool {

int ParsePort(const std::string& text, int& port) {
    // Digits only: "abc" or "12abc" would otherwise read as 0 or 12 and listen somewhere not asked for.
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos ||
        std::stoi(text) > 65535)
        return Fail("--port takes a number from 0 to 65535, not \"" + text + "\"");
    port = std::stoi(text);
    return 0;
}

StopSignals::StopSignals() {
    sigemptyset(&set_);
    sigaddset(&set_, SIGINT);
    sigaddset(&set_, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set_, nullptr);
}

void StopSignals::Wait() {
    int received = 0;
    sigwait(&set_, &received);
}

}  // namespace velto_tool
