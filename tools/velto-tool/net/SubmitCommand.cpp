// submit: certifies one invoice with the certification service and prints what the service answered.
#include <cstdlib>
#include <iostream>
#include <map>

#include "platform/text/TextCodec.h"
#include "tools/velto-tool/ToolCommand.h"
#include "velto/records/ScanRecords.h"
#include "velto/service/CertificationSession.h"
#include "velto/service/ServiceHooks.h"

using namespace velto;

namespace velto_tool {
namespace {

// Turns command-line options into a certification request and reports the reply. SubmitCommand
// collects the options in a map keyed by name without dashes, FieldProblem refuses malformed
// invoice fields before anything is sent, and the values then fill the settings and the scan
// records. One CertificationSession submits the record, while a message handler prints what would
// have been shown in a box. The records and the session are locals that must live until the reply
// has been printed.
const char* kSubmitUsage =
    "--server URL --taxpayer ID --code FPDM --number FPHM --date YYMMDD --cipher TEXT [--buyer-id ID] "
    "[--seller-id ID] [--amount A] [--tax T] [--machine JQBH] [--buyer-name N] [--seller-name N] [--goods TEXT] "
    "[--hzmw HEX] [--flags N] [--fixed-asset] [--proxy HOST:PORT] [--proxy-user U] [--timeout MS]  "
    "(proxy password from $VELTO_PROXY_PASSWORD)";

// Characters, not bytes, of a UTF-8 text.
std::size_t CharacterCount(const std::string& utf8) {
    // UTF-8 continuation bytes have the form 10xxxxxx, so counting the other bytes counts
    // characters: the three bytes E4 B8 AD add 1.
    std::size_t count = 0;
    for (unsigned char c : utf8) count += (c & 0xC0) != 0x80;
    return count;
}

bool AllDigits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// The checks the scan window makes before an invoice may be submitted; empty when all pass.
std::string FieldProblem(std::map<std::string, std::string>& o) {
    // Indexing with [] adds an empty entry for an option not given, which is why the map is not
    // const and why absent and empty options are treated alike. The reference stays valid because
    // std::map insertions do not move existing entries.
    const std::string& date = o["date"];
    if (date.size() != 6 || !AllDigits(date)) return "--date must be six digits yymmdd, not \"" + date + "\"";
    // std::stoi cannot throw here, since the line above has established six digits.
    const int month = std::stoi(date.substr(2, 2)), day = std::stoi(date.substr(4, 2));
    const int year = 2000 + std::stoi(date.substr(0, 2));
    static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return "--date has month " + date.substr(2, 2);
    // Two-digit years cover only 2000 to 2099, where divisibility by 4 is the whole leap-year rule
    // (2000 is itself a leap year).
    const bool leap = year % 4 == 0;
    // The table holds 29 for February and one day is taken off outside leap years: 230229 is
    // refused because 29 > 28, while 240229 passes. The month test must come first, as it keeps
    // the index within the table.
    if (day < 1 || day > kDays[month - 1] - (month == 2 && !leap ? 1 : 0)) return "--date has no day " + date.substr(4, 2) + " in its month";
    if (!AllDigits(o["code"]) || (o["code"].size() != 10 && o["code"].size() != 12))
        return "--code must be the invoice code of 10 or 12 digits";
    if (!AllDigits(o["number"]) || o["number"].size() != 8) return "--number must be the invoice number of 8 digits";
    for (const char* id : {"taxpayer", "buyer-id", "seller-id"}) {
        // The buyer and seller numbers are optional, so empty ones are skipped; the taxpayer
        // number is checked even when empty.
        if (o[id].empty() && std::string(id) != "taxpayer") continue;
        if (velto::scan::CheckTaxpayerIdLength(o[id].c_str()) != 1)
            return std::string("--") + id + " must be a taxpayer number of 15 to 20 characters";
    }
    for (const char* amount : {"amount", "tax"}) {
        if (o[amount].empty()) continue;
        if (velto::scan::CheckAmountText(o[amount].c_str()) != 1)
            return std::string("--") + amount + " must be an amount with two decimals, such as 1000.00";
    }
    // Length is counted in characters so that the message gives the number a user would count. A
    // multi-byte character in a cipher of accepted length is then reported by the ASCII check
    // below.
    const std::size_t cipherLength = CharacterCount(o["cipher"]);
    if (cipherLength > 84 && cipherLength != 108 && cipherLength != 112)
        return "the cipher has " + std::to_string(cipherLength) + " characters; the service takes 84 or fewer, 108 or 112";
    // The printed cipher is digits and a few signs; anything else cannot be a cipher text.
    for (unsigned char c : o["cipher"])
        if (c < 0x21 || c > 0x7E) return "the cipher holds characters other than printable ASCII";
    return {};
}

int SubmitCommand(const Args& args) {
    std::map<std::string, std::string> o;
    bool fixedAsset = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--fixed-asset") {
            fixedAsset = true;
        } else if (args[i].rfind("--", 0) == 0 && i + 1 < args.size()) {
            // The flag without a value is tested before this branch; otherwise it would swallow
            // the argument after it. A repeated option keeps its last value.
            o[args[i].substr(2)] = args[i + 1];
            ++i;
        } else {
            return Usage("submit");
        }
    }
    // Runs before FieldProblem so that a missing option is reported as required, not as malformed.
    for (const char* required : {"server", "taxpayer", "code", "number", "date", "cipher"})
        if (o[required].empty()) return Fail(std::string("--") + required + " is required");
    if (std::string problem = FieldProblem(o); !problem.empty()) return Fail(problem);

    CertificationSettings settings;
    settings.serverUrl = o["server"];
    settings.secureServer = settings.serverUrl.rfind("https", 0) == 0;
    settings.taxpayerNumber = o["taxpayer"];
    settings.fixedAssetMode = fixedAsset;
    if (!o["proxy"].empty()) {
        // The last colon separates the port, so a host that itself contains colons stays whole:
        // "[::1]:8080" gives "[::1]" and 8080.
        std::size_t colon = o["proxy"].rfind(':');
        if (colon == std::string::npos) return Fail("--proxy takes HOST:PORT");
        int port = std::atoi(o["proxy"].c_str() + colon + 1);
        // Text that is no number reads as 0 and is refused here. The range must be checked before
        // the cast to 16 bits, which would turn 65537 into 1.
        if (port < 1 || port > 65535) return Fail("the proxy port must be 1 to 65535");
        settings.proxyHost = o["proxy"].substr(0, colon);
        settings.proxyPort = static_cast<std::uint16_t>(port);
        settings.proxyUser = o["proxy-user"];
        if (const char* password = std::getenv("VELTO_PROXY_PASSWORD")) settings.proxyPassword = password;
    }
    // The default timeout of the settings stands unless the option is given.
    if (!o["timeout"].empty()) settings.totalTimeoutMs = std::atol(o["timeout"].c_str());

    using platform::text::Utf8ToGbk;
    velto::scan::RecognitionRecord recognition;
    velto::scan::InvoiceDetailRecord detail;
    velto::scan::ScanInvoiceRecord record;
    // The encodings differ by field: the taxpayer number and goods text are converted to GBK, the
    // buyer and seller names to UTF-16, and the rest is passed as typed.
    velto::scan::SetFieldText(record.taxpayerNumber, Utf8ToGbk(o["taxpayer"]));
    velto::scan::SetFieldText(record.hzmw, o["hzmw"]);
    velto::scan::SetFieldText(record.goodsListText, Utf8ToGbk(o["goods"]));
    recognition.SetCipher(o["cipher"]);
    recognition.SetCode(o["code"]);
    recognition.SetNumber(o["number"]);
    recognition.SetDate(o["date"]);
    // Without --buyer-id the taxpayer submitting the invoice is taken as its buyer.
    recognition.SetBuyerId(o["buyer-id"].empty() ? o["taxpayer"] : o["buyer-id"]);
    recognition.SetSellerId(o["seller-id"]);
    recognition.SetAmount(o["amount"]);
    recognition.SetTax(o["tax"]);
    recognition.SetMachineNumber(o["machine"]);
    recognition.SetFlags(std::atoi(o["flags"].c_str()));
    detail.SetBuyerName(platform::text::Utf8ToUtf16(o["buyer-name"]));
    detail.SetSellerName(platform::text::Utf8ToUtf16(o["seller-name"]));
    // The record holds only pointers to these two locals, so they must outlive rzSubmit.
    record.recognition = &recognition;
    record.detail = &detail;

    // Installed before the submission so that messages raised during it appear in the output;
    // cleared again once the reply is printed.
    SetMessageBoxHandler([](const std::string& text, const std::string& caption, MessageIcon) {
        std::cout << "shown: " << (caption.empty() ? "" : "[" + caption + "] ") << text << '\n';
    });
    CertificationSession session(settings);
    int result = session.rzSubmit(&record);
    const ReplyEnvelope& reply = session.LastSubmitReply();
    // Reply fields are optional, and an absent one prints as an empty value, just like one that
    // came back empty.
    std::cout << "result: " << result << '\n'
              << "CODE: " << reply.code.value_or("") << '\n'
              << "MESSAGE: " << reply.message.value_or("") << '\n'
              << "RZJGCODE: " << reply.rzjgCode.value_or("") << '\n'
              << "RZJGMSG: " << reply.rzjgMessage.value_or("") << '\n'
              << "time: " << session.ReplyTimeText() << '\n';
    SetMessageBoxHandler({});
    // The failure reason goes to standard error, keeping the result lines on standard output in a
    // fixed form.
    if (!session.LastSubmitFailure().empty())
        std::cerr << "velto-tool: no certification reply: " << session.LastSubmitFailure() << '\n';
    return result == 0 ? 0 : 1;
}

}  // namespace

VELTO_TOOL_COMMAND("submit", kSubmitUsage, SubmitCommand);

}  // namespace velto_tool
