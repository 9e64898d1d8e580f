// Splitting of the service's line replies.
#include "velto/service/LineReply.h"

#include <charconv>

namespace velto {

// Splits service replies into their parts without keeping any state. ParseStatusReply cuts off the
// first line with FirstBreak, has ParseReplyCode turn it into a number, and runs FirstBreak again
// on the tail to part the message from the bytes after it. ParseResultDigit works alone, on
// replies that carry a "Result=" marker.
bool FirstBreak(std::string_view text, std::size_t& at, std::size_t& length) {
    at = text.find('\n');
    if (at == std::string_view::npos) {
        length = 0;
        return false;
    }
    length = 1;
    // Stepping back over "\r" makes "\r\n" one break: in "12\r\nOK" at moves from 3 to 2 and
    // length is 2.
    if (at > 0 && text[at - 1] == '\r') {
        --at;
        length = 2;
    }
    return true;
}

bool ParseReplyCode(std::string_view text, int& code) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    if (text.empty()) return false;
    const bool negative = text.front() == '-';
    if (text.front() == '-' || text.front() == '+') text.remove_prefix(1);
    // Nine digits reach 999999999 at most, which fits a 32-bit int, so the conversion below cannot
    // overflow.
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    code = negative ? -value : value;
    return true;
}

bool ParseStatusReply(std::string_view reply, StatusReply& out) {
    std::size_t at = 0, length = 0;
    // Without a break length stays 0 and the tail is empty, so message and rest end up empty.
    if (!FirstBreak(reply, at, length)) at = reply.size();
    int code = 0;
    if (!ParseReplyCode(reply.substr(0, at), code)) return false;
    const std::string_view tail = reply.substr(at + length);
    std::size_t end = 0, endLength = 0;
    const bool more = FirstBreak(tail, end, endLength);
    // Written only after the code has parsed; a failed call leaves out as it was.
    out.code = code;
    out.message = std::string(tail.substr(0, more ? end : tail.size()));
    // A message line ended by a lone "\r" before the end of the reply keeps no "\r".
    if (!more && !out.message.empty() && out.message.back() == '\r') out.message.pop_back();
    out.rest = more ? std::string(tail.substr(end + endLength)) : std::string();
    return true;
}

int ParseResultDigit(std::string_view reply) {
    constexpr std::string_view kResult = "Result=";
    const std::size_t at = reply.find(kResult);
    if (at == std::string_view::npos || at + kResult.size() >= reply.size()) return -1;
    const char digit = reply[at + kResult.size()];
    return digit >= '0' && digit <= '9' ? digit - '0' : -1;
}

}  // namespace velto
