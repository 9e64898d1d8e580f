// Batch-text escaping, short dates and the token scanner.
#include "velto/records/TextRoutines.h"

#include <algorithm>

namespace velto::scan {

std::string XmlEscapeBatchText(std::string_view source, std::size_t length) {
    std::string out;
    const std::string_view text = source.substr(0, std::min(length, source.size()));
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string DateToYymmdd(std::string_view date) {
    if (date.size() < 10) return {};
    std::string out;
    out += date.substr(2, 2);
    out += date.substr(5, 2);
    out += date.substr(8, 2);
    return out;
}

const char* NextToken(std::string& token, const char* source) {
    token.clear();
    if (source == nullptr) return nullptr;
    const char* p = source;
    while (*p == ' ') ++p;
    while (*p != '\0' && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') token += *p++;
    return p;
}

}  // namespace velto::scan
