// peer: runs the loopback certification service for the demo until it is stopped.
#include <cstdlib>
#include <iostream>

#include "tests/peers/CertificationPeer.h"
#include "tools/velto-tool/ToolCommand.h"
#include "tools/velto-tool/net/PeerRun.h"

namespace velto_tool {
namespace {

// Parses flag and value pairs, loads the accounts and enterprise passwords into a
// CertificationPeer, then starts it and blocks until SIGINT or SIGTERM arrives. Everything is
// checked before Start, so a malformed argument never leaves a listening service behind.
int PeerCommand(const Args& args) {
    int port = -1;
    std::vector<std::string> accounts;
    std::vector<std::string> enterprises;
    for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == "--port") {
            if (int refused = ParsePort(args[i + 1], port)) return refused;
        } else if (args[i] == "--account") accounts.push_back(args[i + 1]);
        else if (args[i] == "--enterprise") enterprises.push_back(args[i + 1]);
        else return Usage("peer");
    }
    // An odd count means the last flag has no value, which the loop above skips; port is still -1
    // when --port was not given.
    if (args.size() % 2 != 0 || port < 0 || port > 65535) return Usage("peer");

    // Threads inherit the signal mask, so this must precede peer.Start.
    StopSignals stop;

    testpeers::CertificationPeer peer;
    for (const std::string& account : accounts) {
        // Without a first colon the second search starts at npos and also fails. Only two colons
        // split: "T:O:p:q" gives the password "p:q".
        std::size_t a = account.find(':'), b = account.find(':', a == std::string::npos ? a : a + 1);
        if (a == std::string::npos || b == std::string::npos) return Fail("--account takes TAXPAYER:OPERATOR:PASSWORD");
        peer.AddAccount(account.substr(0, a), account.substr(a + 1, b - a - 1), account.substr(b + 1));
    }
    for (const std::string& enterprise : enterprises) {
        std::size_t a = enterprise.find(':');
        if (a == std::string::npos) return Fail("--enterprise takes TAXPAYER:PASSWORD");
        peer.SetEnterprisePassword(enterprise.substr(0, a), enterprise.substr(a + 1));
    }
    if (!peer.Start(port)) return Fail("cannot listen on 127.0.0.1:" + std::to_string(port) + " (in use?)");
    testpeers::PeerKey key;
    // Flushed because Wait blocks next, and a piped reader would otherwise see nothing.
    std::cout << "certification service at " << peer.Url() << '\n'
              << "service key: --n " << key.modulusHex << " --e " << key.publicExponentHex << '\n'
              << std::flush;
    stop.Wait();
    peer.Stop();
    return 0;
}

}  // namespace

VELTO_TOOL_COMMAND("peer", "--port N [--account TAXPAYER:OPERATOR:PASSWORD]... [--enterprise TAXPAYER:PASSWORD]...  (loopback certification service; 0 = a free port)",
                   PeerCommand);

}  // namespace velto_tool
