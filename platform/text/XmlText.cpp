// Element text of the GBK XML files.
#include "platform/text/XmlText.h"

#include <cstdio>

#include "platform/text/TextCodec.h"

namespace platform::text {
namespace {

// Escapes UTF-8 values for the GBK XML files and refuses characters that XML can't hold.
// XmlElementText goes through the value character by character, copying, escaping or throwing,
// while IsXmlText applies this same test without building text. Both step over invalid UTF-8 one
// byte at a time and don't reject it. ThrowForRecord raises the error again with the record's name
// in front.
bool Forbidden(char32_t c) {
    return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xFFFE || c == 0xFFFF;
}

std::string CharacterName(char32_t c) {
    char text[32];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    return text;
}

}  // namespace

std::string XmlElementText(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const char c = utf8[i];
        if (static_cast<unsigned char>(c) < 0x80) {
            switch (c) {
                case '<': out += "&lt;"; break;
                case '>': out += "&gt;"; break;
                case '&': out += "&amp;"; break;
                case '\r': out += "&#13;"; break;
                default:
                    // Tab and LF pass this test and are copied raw; CR was escaped above.
                    if (Forbidden(static_cast<unsigned char>(c)))
                        throw XmlCharacterError("含有文件不能写入的控制字符 " + CharacterName(static_cast<unsigned char>(c)));
                    out += c;
            }
            ++i;
            continue;
        }
        char32_t cp = 0;
        const std::size_t n = Utf8CharacterAt(utf8, i, &cp);
        if (n == 0) {
            // The bad byte must stay as it is, so that the later conversion of the whole document
            // can replace it.
            out += c;
            ++i;
            continue;
        }
        if (Forbidden(cp)) throw XmlCharacterError("含有文件不能写入的字符 " + CharacterName(cp));
        if (GbkHasCharacter(utf8.substr(i, n))) {
            out.append(utf8.substr(i, n));
        } else {
            // U+1F600 is written as "&#x1F600;", plain ASCII that the conversion to GBK leaves
            // unchanged.
            out += "&#x";
            char hex[16];
            std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(cp));
            out += hex;
            out += ';';
        }
        i += n;
    }
    return out;
}

bool IsXmlText(std::string_view utf8) {
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        std::size_t n = Utf8CharacterAt(utf8, i, &cp);
        if (n == 0) {
            ++i;
            continue;
        }
        if (Forbidden(cp)) return false;
        i += n;
    }
    return true;
}

void ThrowForRecord(const XmlCharacterError& error, std::string_view record) {
    throw XmlCharacterError("发票 " + std::string(record) + " " + error.what());
}

}  // namespace platform::text
