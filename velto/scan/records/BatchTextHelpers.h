// Small text routines of the batch file and the invoice checks: the hexadecimal form of a cipher text
// of an anti-counterfeit invoice, the value of one hexadecimal digit, and the escaping of names and
// goods texts written into the batch file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velto::scan {

// In place: "+" -> "A", "-" -> "B", "*" -> "C", "/" -> "D", "<" -> "E", ">" -> "F"; others stay.
void CipherToHexDigits(std::string& text);

// 0-9 for "0".."9", 10-15 for "A".."F" and "a".."f". Callers pass hexadecimal digits only; any other
// character gives 0.
std::uint8_t HexDigitValue(int character);

// The first `length` bytes of `source` (the whole text when shorter) with "<", ">" and "&" written as
// "&lt;", "&gt;" and "&amp;"; every other byte is copied.
std::string XmlEscapeBatchText(std::string_view source, std::size_t length = std::string_view::npos);

}  // namespace velto::scan
