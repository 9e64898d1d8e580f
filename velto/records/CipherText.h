// The printed cipher of a VAT invoice: its sixteen symbols "0"-"9", "+", "-", "*", "/", "<", ">" stand
// for the hexadecimal digits 0 to 15. Reading it as bytes, writing bytes back as cipher text, its check
// byte in the 84- and 108-character layouts, and the mark of an invoice issued by the tax office on a
// seller's behalf.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velto::scan {

// Lengths of the three cipher layouts (four rows of 21, 27 and 28 characters).
inline constexpr std::size_t kCipher84 = 84;
inline constexpr std::size_t kCipher108 = 108;
inline constexpr std::size_t kCipher112 = 112;

// 0..15 for a cipher symbol, -1 for any other character.
int CipherCharValue(char c);

// The value of one hexadecimal digit ("0"-"9", "A"-"F", "a"-"f" give 0..15); any other character 0.
std::uint8_t HexDigitValue(int c);

// In place: "+" "-" "*" "/" "<" ">" become "A" "B" "C" "D" "E" "F"; every other character stays.
void CipherToHexDigits(std::string& text);
void CipherToHexDigits(char* text, std::size_t length);

// 54 bytes to the 108-character cipher: two symbols a byte, high nibble first.
std::string CipherBytesToText(const std::uint8_t* bytes, std::size_t count = 54);
// The same into out, which must hold 2 x count + 1 characters; a NUL follows the text.
void CipherBytesToText(const std::uint8_t* bytes, char* out, std::size_t count = 54);

// The first 2 x count characters as bytes. False when the text is shorter or holds a character outside
// the cipher alphabet among them (the bytes are then not complete).
bool ReadCipherBytes(std::string_view text, std::size_t count, std::vector<std::uint8_t>& bytes);

// Layout of a 108-character cipher: new when bit 5 of byte 52 XOR byte 23 is set. False for a text
// that cannot be read as 54 bytes.
bool IsNewCipherLayout(std::string_view text);

// 1 when the cipher passes its check, else 0: 112 characters always pass; 84 characters carry the sum
// of their first 41 bytes (mod 256) in byte 41; any other length is judged as 108 characters, in the
// old layout by the sum of bytes 0..52 (mod 256) in byte 53, in the new one by the nibble sum in the
// high nibble of byte 53. A text shorter than 108 characters (the empty one too) fails. A new-layout
// mismatch writes one line to the call log.
int CheckCipherText(std::string_view text);

// True for the cipher of an invoice issued by the tax office on a seller's behalf (the seller's
// taxpayer number then carries "DK"). Texts shorter than 84 characters are never such a cipher.
bool ClassifyCipherText(std::string_view text);

}  // namespace velto::scan
