// deduction-peer: runs the loopback invoice-deduction service for the demo until it is stopped.
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "tests/peers/DeductionPeer.h"
#include "tools/velto-tool/ToolCommand.h"
#include "tools/velto-tool/net/PeerRun.h"

namespace velto_tool {
namespace {

int DeductionPeerCommand(const Args& args) {
    int port = -1;
    int invoices = 0;
    std::vector<std::pair<std::string, std::string>> taxpayers;
    for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == "--port") {
            if (int refused = ParsePort(args[i + 1], port)) return refused;
        } else if (args[i] == "--invoices") {
            invoices = std::atoi(args[i + 1].c_str());
        } else if (args[i] == "--taxpayer") {
            const std::size_t at = args[i + 1].find(':');
            if (at == std::string::npos) return Fail("--taxpayer takes NUMBER:PASSWORD");
            taxpayers.emplace_back(args[i + 1].substr(0, at), args[i + 1].substr(at + 1));
        } else {
            return Usage("deduction-peer");
        }
    }
    if (args.size() % 2 != 0 || port < 0 || port > 65535 || invoices < 0 || invoices > 100000)
        return Usage("deduction-peer");

    StopSignals stop;

    testpeers::DeductionPeer peer;
    for (const auto& [number, password] : taxpayers) peer.AddTaxpayer(number, password);
    // Demo invoices of the last months: a few of them abnormal, one already received. A received
    // invoice counts as selected for the refund (Quarn marks it so when it downloads it), so the
    // service holds it selected too: the demo's workspace and service then agree on the selection.
    for (int i = 0; i < invoices; ++i) {
        testpeers::DeductionInvoice invoice;
        char number[16], date[16];
        std::snprintf(number, sizeof number, "%08d", 1000 + i);
        std::snprintf(date, sizeof date, "2024-%02d-%02d", 1 + i % 3, 1 + i % 28);
        invoice.fpdm = "1100224130";
        invoice.fphm = number;
        invoice.kprq = date;
        invoice.xfmc = i % 2 ? "北京演示贸易有限公司" : "上海示例科技有限公司";
        invoice.je = std::to_string(1000 + i * 10) + ".00";
        invoice.se = std::to_string(130 + i) + ".00";
        invoice.status = i % 7 == 6 ? "4" : "0";
        invoice.received = i == 0 ? "1" : "0";
        if (invoice.received == "1") {
            invoice.gxzt = "1";
            invoice.ptgxsj = "2024-01-05 10:00:00";
        }
        invoice.xfsbh = "91110000MA01SELL" + std::to_string(10 + i % 90);
        peer.AddInvoice(invoice);
    }
    if (!peer.Start(port)) return Fail("cannot listen on 127.0.0.1:" + std::to_string(port));
    std::cout << "deduction service at " << peer.Url() << '\n' << std::flush;
    stop.Wait();
    peer.Stop();
    return 0;
}

}  // namespace

VELTO_TOOL_COMMAND("deduction-peer",
                   "--port N [--taxpayer NUMBER:PASSWORD]... [--invoices N]  (loopback invoice-deduction service; 0 = a free port)",
                   DeductionPeerCommand);

}  // namespace velto_tool
