// ASCII letter case and hexadecimal digits.
#include "platform/text/AsciiText.h"

namespace platform::text {

// Compares and converts text byte by byte through the header's ASCII helpers, so no locale is
// involved; the prefix and suffix tests cut out a piece of equal length and leave the comparison
// to the equality test.
bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

bool StartsWithIgnoreAsciiCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsIgnoreAsciiCase(text.substr(0, prefix.size()), prefix);
}

bool EndsWithIgnoreAsciiCase(std::string_view text, std::string_view suffix) {
    // The size test comes first because the subtraction would wrap for a longer suffix.
    return text.size() >= suffix.size() && EqualsIgnoreAsciiCase(text.substr(text.size() - suffix.size()), suffix);
}

std::string AsciiLowerCopy(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = AsciiLower(c);
    return out;
}

std::string AsciiUpperCopy(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = AsciiUpper(c);
    return out;
}

void AppendHex(std::string& out, const unsigned char* bytes, std::size_t count, bool upper) {
    out.reserve(out.size() + count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        out += HexDigit(bytes[i] >> 4, upper);
        // HexDigit masks the high nibble away: 0x3A gives '3', then 'a'.
        out += HexDigit(bytes[i], upper);
    }
}

std::string HexEncode(std::string_view bytes, bool upper) {
    std::string out;
    // Unsigned bytes keep the shift in AppendHex from working on negative values.
    AppendHex(out, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), upper);
    return out;
}

bool HexDecode(std::string_view hex, std::string& out) {
    if (hex.size() % 2 != 0) return false;
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int high = HexValue(hex[i]), low = HexValue(hex[i + 1]);
        if (high < 0 || low < 0) return false;
        // "4f" gives 4 * 16 + 15 = 79.
        bytes += static_cast<char>(high * 16 + low);
    }
    // Assigned only after each pair has decoded; empty input gives empty output.
    out = std::move(bytes);
    return true;
}

}  // namespace platform::text
