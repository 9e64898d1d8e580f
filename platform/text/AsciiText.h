// Helpers over the ASCII part of a text, the same in every locale: letter case for names and keys
// that compare without case (settings keys, header names, file extensions), and hexadecimal digits.
// Bytes of 0x80 and above (GBK, UTF-8) are never changed and compare exactly.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::text {

constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b);
bool StartsWithIgnoreAsciiCase(std::string_view text, std::string_view prefix);
bool EndsWithIgnoreAsciiCase(std::string_view text, std::string_view suffix);
std::string AsciiLowerCopy(std::string_view text);
std::string AsciiUpperCopy(std::string_view text);

// The digit of a nibble (0-15): "0123456789abcdef", or upper case.
constexpr char HexDigit(unsigned nibble, bool upper = false) {
    return (upper ? "0123456789ABCDEF" : "0123456789abcdef")[nibble & 0x0F];
}
// The value of a hexadecimal digit of either case, -1 for any other character.
constexpr int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
// Two digits a byte, high nibble first.
void AppendHex(std::string& out, const unsigned char* bytes, std::size_t count, bool upper = false);
std::string HexEncode(std::string_view bytes, bool upper = false);
// The bytes of an even number of hexadecimal digits; false (out untouched) for anything else.
bool HexDecode(std::string_view hex, std::string& out);

}  // namespace platform::text
