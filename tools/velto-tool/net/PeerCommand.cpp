// peer: runs the loopback certification service for the demo until it is stopped.
#include <signal.h>

#include <cstdlib>
#include <iostream>

#include "tests/peers/CertificationPeer.h"
#include "tools/velto-tool/ToolCommand.h"

namespace velto_tool {
namespace {

int PeerCommand(const Args& args) {
    int port = -1;
    std::vector<std::string> accounts;
    for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == "--port") {
            const std::string& text = args[i + 1];
            if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
                return Fail("--port takes a number from 0 to 65535, not \"" + text + "\"");
            port = std::stoi(text);
        }
        else if (args[i] == "--account") accounts.push_back(args[i + 1]);
        else return Usage("peer");
    }
    if (args.size() % 2 != 0 || port < 0 || port > 65535) return Usage("peer");

    // Block the stop signals before any thread starts, so that only sigwait below receives them.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    testpeers::CertificationPeer peer;
    for (const std::string& account : accounts) {
        std::size_t a = account.find(':'), b = account.find(':', a == std::string::npos ? a : a + 1);
        if (a == std::string::npos || b == std::string::npos) return Fail("--account takes TAXPAYER:OPERATOR:PASSWORD");
        peer.AddAccount(account.substr(0, a), account.substr(a + 1, b - a - 1), account.substr(b + 1));
    }
    if (!peer.Start(port)) return Fail("cannot listen on 127.0.0.1:" + std::to_string(port) + " (in use?)");
    testpeers::PeerKey key;
    std::cout << "certification service at " << peer.Url() << '\n'
              << "service key: --n " << key.modulusHex << " --e " << key.publicExponentHex << '\n'
              << std::flush;
    int received = 0;
    sigwait(&stop, &received);
    peer.Stop();
    return 0;
}

}  // namespace

VELTO_TOOL_COMMAND("peer", "--port N [--account TAXPAYER:OPERATOR:PASSWORD]...  (loopback certification service; 0 = a free port)",
                   PeerCommand);

}  // namespace velto_tool
