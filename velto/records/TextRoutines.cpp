// Batch-text escaping, short dates and the token scanner.
#include "velto/records/TextRoutines.h"

#include <algorithm>

#include "platform/text/XmlText.h"

namespace velto::scan {

std::string XmlEscapeBatchText(std::string_view source, std::size_t length) {
    return platform::text::XmlElementText(source.substr(0, std::min(length, source.size())));
}

// Only the length is checked; separators and digits are taken as they stand. For example,
// "2024-03-15" gives "24", "03" and "15", joined to "240315".
std::string DateToYymmdd(std::string_view date) {
    if (date.size() < 10) return {};
    std::string out;
    out += date.substr(2, 2);
    out += date.substr(5, 2);
    out += date.substr(8, 2);
    return out;
}

const char* NextToken(std::string& token, const char* source) {
    // Cleared before the source is read, so source must not point into token's own buffer.
    token.clear();
    if (source == nullptr) return nullptr;
    const char* p = source;
    while (*p == ' ') ++p;
    while (*p != '\0' && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') token += *p++;
    return p;
}

}  // namespace velto::scan
