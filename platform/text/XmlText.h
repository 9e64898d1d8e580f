// Element text of the GBK XML files the programs write. Every writer builds its document in UTF-8,
// puts each value through XmlElementText and converts the whole with Utf8ToGbk, so the same value
// always reads back the same: through our own reader, libxml2 and the style sheets alike.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace platform::text {

// A value holds a character no XML 1.0 file can carry in any form: a control character other than
// tab, LF and CR, or U+FFFE / U+FFFF. what() says which character.
class XmlCharacterError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// The UTF-8 value as element text of a GBK document: "<", ">", "&" as "&lt;", "&gt;", "&amp;"; CR as
// "&#13;" (a raw CR reads back as LF); a character GBK lacks (U+4DAE, anything outside the BMP, ...)
// as a character reference, so the file's "GBK" declaration stays true. Invalid UTF-8 bytes are left
// for Utf8ToGbk (which writes '?'). Throws XmlCharacterError for a character XML forbids.
std::string XmlElementText(std::string_view utf8);

// The same check alone: true when the value holds no character XML forbids.
bool IsXmlText(std::string_view utf8);

// An XmlCharacterError whose message names the record ("发票 代码 号码") before the character.
[[noreturn]] void ThrowForRecord(const XmlCharacterError& error, std::string_view record);

}  // namespace platform::text
