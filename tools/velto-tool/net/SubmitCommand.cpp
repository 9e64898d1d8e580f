// submit: certifies one invoice with the certification service and prints what the service answered.
#include <cstdlib>
#include <iostream>
#include <map>

#include "platform/text/TextCodec.h"
#include "tools/velto-tool/ToolCommand.h"
#include "velto/service/CertificationSession.h"
#include "velto/service/ServiceHooks.h"

using namespace velto;

namespace velto_tool {
namespace {

const char* kSubmitUsage =
    "--server URL --taxpayer ID --code FPDM --number FPHM --date YYMMDD --cipher TEXT [--buyer-id ID] "
    "[--seller-id ID] [--amount A] [--tax T] [--machine JQBH] [--buyer-name N] [--seller-name N] [--goods TEXT] "
    "[--hzmw HEX] [--flags N] [--fixed-asset] [--proxy HOST:PORT] [--proxy-user U] [--timeout MS]  "
    "(proxy password from $VELTO_PROXY_PASSWORD)";

int SubmitCommand(const Args& args) {
    std::map<std::string, std::string> o;
    bool fixedAsset = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--fixed-asset") {
            fixedAsset = true;
        } else if (args[i].rfind("--", 0) == 0 && i + 1 < args.size()) {
            o[args[i].substr(2)] = args[i + 1];
            ++i;
        } else {
            return Usage("submit");
        }
    }
    for (const char* required : {"server", "taxpayer", "code", "number", "date", "cipher"})
        if (o[required].empty()) return Fail(std::string("--") + required + " is required");
    std::size_t cipherLength = o["cipher"].size();
    if (cipherLength > 84 && cipherLength != 108 && cipherLength != 112)
        return Fail("the cipher has " + std::to_string(cipherLength) + " characters; the service takes 84 or fewer, 108 or 112");

    CertificationSettings settings;
    settings.serverUrl = o["server"];
    settings.secureServer = settings.serverUrl.rfind("https", 0) == 0;
    settings.taxpayerNumber = o["taxpayer"];
    settings.fixedAssetMode = fixedAsset;
    if (!o["proxy"].empty()) {
        std::size_t colon = o["proxy"].rfind(':');
        if (colon == std::string::npos) return Fail("--proxy takes HOST:PORT");
        int port = std::atoi(o["proxy"].c_str() + colon + 1);
        if (port < 1 || port > 65535) return Fail("the proxy port must be 1 to 65535");
        settings.proxyHost = o["proxy"].substr(0, colon);
        settings.proxyPort = static_cast<std::uint16_t>(port);
        settings.proxyUser = o["proxy-user"];
        if (const char* password = std::getenv("VELTO_PROXY_PASSWORD")) settings.proxyPassword = password;
    }
    if (!o["timeout"].empty()) settings.totalTimeoutMs = std::atol(o["timeout"].c_str());

    using platform::text::Utf8ToGbk;
    velto::scan::RecognitionRecord recognition;
    velto::scan::InvoiceDetailRecord detail;
    velto::scan::ScanInvoiceRecord record;
    velto::scan::SetFieldText(record.taxpayerNumber, Utf8ToGbk(o["taxpayer"]));
    velto::scan::SetFieldText(record.hzmw, o["hzmw"]);
    velto::scan::SetFieldText(record.goodsListText, Utf8ToGbk(o["goods"]));
    recognition.SetCipher(o["cipher"]);
    recognition.SetCode(o["code"]);
    recognition.SetNumber(o["number"]);
    recognition.SetDate(o["date"]);
    recognition.SetBuyerId(o["buyer-id"].empty() ? o["taxpayer"] : o["buyer-id"]);
    recognition.SetSellerId(o["seller-id"]);
    recognition.SetAmount(o["amount"]);
    recognition.SetTax(o["tax"]);
    recognition.SetMachineNumber(o["machine"]);
    recognition.SetFlags(std::atoi(o["flags"].c_str()));
    detail.SetBuyerName(platform::text::Utf8ToUtf16(o["buyer-name"]));
    detail.SetSellerName(platform::text::Utf8ToUtf16(o["seller-name"]));
    record.recognition = &recognition;
    record.detail = &detail;

    SetMessageBoxHandler([](const std::string& text, const std::string& caption, MessageIcon) {
        std::cout << "shown: " << (caption.empty() ? "" : "[" + caption + "] ") << text << '\n';
    });
    CertificationSession session(settings);
    int result = session.rzSubmit(&record);
    const ReplyEnvelope& reply = session.LastSubmitReply();
    std::cout << "result: " << result << '\n'
              << "CODE: " << reply.code.value_or("") << '\n'
              << "MESSAGE: " << reply.message.value_or("") << '\n'
              << "RZJGCODE: " << reply.rzjgCode.value_or("") << '\n'
              << "RZJGMSG: " << reply.rzjgMessage.value_or("") << '\n'
              << "time: " << session.ReplyTimeText() << '\n';
    SetMessageBoxHandler({});
    return result == 0 ? 0 : 1;
}

}  // namespace

VELTO_TOOL_COMMAND("submit", kSubmitUsage, SubmitCommand);

}  // namespace velto_tool
