// Text at the edges of the system: internal text is UTF-8, files, wire requests and fixed-size records
// are GBK. Every conversion goes through here so that byte counts and cuts agree everywhere.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::text {

// UTF-8 -> GBK bytes. A character GBK lacks is written in its GB18030 form (a superset whose bytes
// equal GBK's wherever GBK has the character), so nothing is lost; invalid UTF-8 bytes become '?'.
std::string Utf8ToGbk(std::string_view utf8);

// GBK (read as GB18030, its superset) -> UTF-8. Undecodable bytes become U+FFFD.
std::string GbkToUtf8(std::string_view gbk);

bool IsValidUtf8(std::string_view bytes);

// Length of the valid UTF-8 sequence starting at utf8[at] with its code point in *codePoint; 0 when
// the bytes there are not a valid sequence.
std::size_t Utf8CharacterAt(std::string_view utf8, std::size_t at, char32_t* codePoint);

// True when GBK itself has the character (one UTF-8 sequence), not only its superset GB18030.
bool GbkHasCharacter(std::string_view utf8Character);

// Replies from services say "UTF-8" but may carry GBK: valid UTF-8 is kept, anything else is read
// as GB18030.
std::string DecodeReplyText(std::string_view bytes);

// Number of bytes the UTF-8 text takes in GBK.
std::size_t GbkByteLength(std::string_view utf8);

// Length of the longest prefix of the GBK bytes that fits maxBytes and ends on a character boundary
// (one-byte ASCII, two-byte GBK, four-byte GB18030 sequences).
std::size_t GbkCutLength(std::string_view gbk, std::size_t maxBytes);

// The GBK bytes cut to at most maxBytes at a character boundary.
std::string CutGbk(std::string_view gbk, std::size_t maxBytes);

// The UTF-8 text cut so that its GBK form fits maxBytes, never inside a character.
std::string CutUtf8ForGbk(std::string_view utf8, std::size_t maxBytes);

// UTF-8 <-> UTF-16 for the wide fields of fixed-size records.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

}  // namespace platform::text
