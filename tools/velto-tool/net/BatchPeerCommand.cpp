// batch-peer: runs the loopback batch-transfer service for the demo until it is stopped.
#include <cstdlib>
#include <iostream>

#include "tests/peers/BatchTransferPeer.h"
#include "tools/velto-tool/ToolCommand.h"
#include "tools/velto-tool/net/PeerRun.h"

namespace velto_tool {
namespace {

int BatchPeerCommand(const Args& args) {
    // -1 means no --port was given, which the range check after the loop refuses; 0 passes, as it
    // asks for a free port.
    int port = -1;
    bool answerUploads = false;
    std::vector<std::string> enterprises;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // The only option without a value, so it comes first; from here on an option in last
        // place, such as a trailing "--port", is a usage error.
        if (args[i] == "--answer-uploads") answerUploads = true;
        else if (i + 1 >= args.size()) return Usage("batch-peer");
        else if (args[i] == "--port") {
            if (int refused = ParsePort(args[++i], port)) return refused;
        } else if (args[i] == "--enterprise") enterprises.push_back(args[++i]);
        else return Usage("batch-peer");
    }
    if (port < 0 || port > 65535) return Usage("batch-peer");

    // Declared before the peer, so it is destroyed after it on every return path.
    StopSignals stop;

    testpeers::BatchTransferPeer peer;
    for (const std::string& enterprise : enterprises) {
        // Splits at the first colon, so a password may hold colons: "123:a:b" gives "123" and
        // "a:b".
        const std::size_t at = enterprise.find(':');
        if (at == std::string::npos) return Fail("--enterprise takes TAXPAYER:PASSWORD");
        peer.AddEnterprise(enterprise.substr(0, at), enterprise.substr(at + 1));
    }
    if (answerUploads) peer.AnswerUploads();
    if (!peer.Start(port)) return Fail("cannot listen on 127.0.0.1:" + std::to_string(port));
    // Flushed because Wait blocks: a reader on a pipe would otherwise not see the address while
    // the service runs.
    std::cout << "batch-transfer service at " << peer.Url() << '\n' << std::flush;
    stop.Wait();
    peer.Stop();
    return 0;
}

}  // namespace

VELTO_TOOL_COMMAND("batch-peer", "--port N [--enterprise TAXPAYER:PASSWORD]... [--answer-uploads]  (loopback batch-transfer "
                                 "service; 0 = a free port; --answer-uploads: the tax office answers every uploaded "
                                 "batch with its result file, every invoice passed)",
                   BatchPeerCommand);

}  // namespace velto_tool
