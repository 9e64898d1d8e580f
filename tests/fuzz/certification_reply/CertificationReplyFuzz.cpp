// The certification service's line replies as the client splits them: a line ends at its first break
// ("\r\n" or a lone "\n"), the status reply puts its pieces back together byte for byte, a code is
// the number its line spells, and a deletion result is a single digit.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tests/fuzz/FuzzSupport.h"
#include "velto/service/LineReply.h"

namespace {

void CheckBreak(std::string_view reply) {
    std::size_t at = 0, length = 0;
    const bool found = velto::FirstBreak(reply, at, length);
    const std::size_t feed = reply.find('\n');
    if (found != (feed != std::string_view::npos)) std::abort();
    if (!found) return;
    if (at + length != feed + 1 || (length == 2 && reply[at] != '\r') || (length == 1 && at > 0 && reply[at - 1] == '\r'))
        std::abort();
}

void CheckCode(std::string_view line) {
    int code = 0;
    if (!velto::ParseReplyCode(line, code)) return;
    // The digits of the code are in the line, and nothing but blanks, a sign and a "\r" beside them.
    const std::string digits = std::to_string(code < 0 ? -static_cast<long long>(code) : code);
    const std::size_t first = line.find_first_of("0123456789");
    const std::size_t last = line.find_last_of("0123456789");
    std::string_view spelled = line.substr(first, last - first + 1);
    while (spelled.size() > 1 && spelled.front() == '0') spelled.remove_prefix(1);
    if (spelled != digits) std::abort();
    if (line.find_first_not_of(" \t\r+-0123456789") != std::string_view::npos) std::abort();
}

void CheckStatus(std::string_view reply) {
    velto::StatusReply status;
    if (!velto::ParseStatusReply(reply, status)) return;
    if (status.message.find('\n') != std::string::npos) std::abort();
    // The reply ends with the message line's break and the rest, or with the message itself.
    if (!status.rest.empty() && reply.substr(reply.size() - status.rest.size()) != status.rest) std::abort();
    if (reply.find(status.message) == std::string_view::npos) std::abort();
}

void CheckDeletion(std::string_view reply) {
    const int digit = velto::ParseResultDigit(reply);
    if (digit < -1 || digit > 9) std::abort();
    if (digit >= 0 && reply.find("Result=" + std::to_string(digit)) != reply.find("Result=")) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view reply = fuzzsupport::AsText(data, size);
    CheckBreak(reply);
    CheckCode(reply.substr(0, reply.find('\n')));
    CheckStatus(reply);
    CheckDeletion(reply);
    return 0;
}
