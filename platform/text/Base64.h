// Base64 of the launcher parameters, the settings files and the logins: a lax decoder that accepts what
// the launcher sends (no validation beyond the "=" fill rules) and a standard RFC 4648 encoder.
#pragma once

#include <string>
#include <string_view>

namespace platform::text {

// Decodes `count` characters of `in` (0 = up to its NUL) into `out`, adds a NUL and returns the
// number of bytes written (NUL not counted). `out` must hold Base64DecodedCapacity(count) bytes.
// Characters outside the alphabet count as 0; "=" only matters in the last group.
int Base64Decode(unsigned char* out, const char* in, int count);

// Room Base64Decode needs for `count` input characters, terminator included.
int Base64DecodedCapacity(int count);

// The decoded bytes up to the first NUL (GBK bytes, not converted).
std::string Base64DecodeText(std::string_view text);

// The alphabet character of index 0..63, "=" for any other index.
char Base64Char(int index);

// Encodes `length` bytes of `source` (0 = up to its NUL) into `destination` with "=" fill and a NUL;
// returns the number of characters. `destination` must hold 4 * ((length + 2) / 3) + 1 bytes.
int Base64EncodeBuffer(char* destination, const unsigned char* source, int length);

// Standard Base64 of the text's bytes, no line breaks; empty for an empty text.
std::string Base64EncodeText(std::string_view text);

}  // namespace platform::text
