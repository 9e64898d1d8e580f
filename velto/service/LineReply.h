// Replies of the certification service's form address, which answer in lines: a status code line,
// then a message line, then (for a download) the bytes of the file. The service ends its lines with
// "\r\n" or with "\n"; a line ends at the first of either, whatever the bytes after it hold.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velto {

// The first line break of `text`: where it starts and how long it is ("\r\n" 2, a lone "\n" 1);
// false when the text has none.
bool FirstBreak(std::string_view text, std::size_t& at, std::size_t& length);

// A decimal code of at most nine digits, optionally signed, with blanks (and a trailing "\r") around it.
bool ParseReplyCode(std::string_view text, int& code);

// A status reply split into its lines: the code of the first line, the message of the second (its
// GBK or UTF-8 bytes, without the line break) and the bytes after the message line. A reply without
// a line break is its code line alone.
struct StatusReply {
    int code = 0;
    std::string message;
    std::string rest;
};
// False when the first line is not a code.
bool ParseStatusReply(std::string_view reply, StatusReply& out);

// The digit after the first "Result=" of a deletion reply, or -1 when there is none.
int ParseResultDigit(std::string_view reply);

}  // namespace velto
