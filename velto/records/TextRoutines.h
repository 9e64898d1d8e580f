// Small text routines shared by the batch file writer, the server-record imports and the remote
// statistics report: entity escaping of batch-file values, short dates, and a blank-separated token
// scanner.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velto::scan {

// The first `length` bytes of the source (at most all of it) as element text of a GBK XML file
// (platform::text::XmlElementText): "<", ">", "&" as entities, CR and characters GBK lacks as
// character references. Throws platform::text::XmlCharacterError for a character XML forbids.
std::string XmlEscapeBatchText(std::string_view source, std::size_t length);
inline std::string XmlEscapeBatchText(std::string_view source) { return XmlEscapeBatchText(source, source.size()); }

// "yyyy-mm-dd" to "yymmdd" (characters 3-4, 6-7 and 9-10). A text shorter than 10 characters gives
// an empty text.
std::string DateToYymmdd(std::string_view date);

// Skips leading spaces, then copies up to the next NUL, space, tab, CR or LF into token and returns a
// pointer to that delimiter (not past it). A null source gives an empty token and null.
const char* NextToken(std::string& token, const char* source);

}  // namespace velto::scan
