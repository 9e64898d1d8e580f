// Text routines of the batch file and the invoice checks.
#include "velto/scan/records/BatchTextHelpers.h"

namespace velto::scan {

// Each sign becomes exactly one letter, so the length stays the same. The result is purely
// hexadecimal only when the text holds nothing but hexadecimal digits and these six signs.
void CipherToHexDigits(std::string& text) {
    for (char& c : text) {
        switch (c) {
            case '+': c = 'A'; break;
            case '-': c = 'B'; break;
            case '*': c = 'C'; break;
            case '/': c = 'D'; break;
            case '<': c = 'E'; break;
            case '>': c = 'F'; break;
            default: break;
        }
    }
}

std::uint8_t HexDigitValue(int character) {
    if (character >= '0' && character <= '9') return static_cast<std::uint8_t>(character - '0');
    if (character >= 'A' && character <= 'F') return static_cast<std::uint8_t>(character - 'A' + 10);
    if (character >= 'a' && character <= 'f') return static_cast<std::uint8_t>(character - 'a' + 10);
    return 0;
}

// The limit counts source bytes before escaping, so the result can be longer: "a<b" with length 2
// gives "a&lt;". Working byte by byte is possible in GBK because the second byte of a two-byte
// character starts at 0x40, above all three escaped signs.
std::string XmlEscapeBatchText(std::string_view source, std::size_t length) {
    source = source.substr(0, length);
    std::string out;
    out.reserve(source.size());
    for (char c : source) {
        switch (c) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            default: out += c; break;
        }
    }
    return out;
}

}  // namespace velto::scan
