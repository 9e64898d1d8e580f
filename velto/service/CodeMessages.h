// Messages for the status codes of the certification service's statistics, report and download
// requests: a table of code and text, ended by the format for codes it does not list.
#pragma once

#include <span>
#include <string>

namespace velto {

struct CodeMessage {
    int code;          // -1 ends the table
    const char* text;  // nullptr: show the reply's own message; for the last entry a format with %d
};

extern const CodeMessage kStatisticsMessages[];
extern const CodeMessage kLoginMessages[];
std::span<const CodeMessage> StatisticsMessages();
std::span<const CodeMessage> LoginMessages();

// The text the table gives for the code (UTF-8); a code it does not list fills the last entry's
// format, cut to 255 bytes.
std::string CodeMessageText(int code, std::span<const CodeMessage> table, const std::string& replyMessage);

// Shows that text in a box without caption, error icon; does nothing for a negative code.
void ShowCodeMessage(int code, std::span<const CodeMessage> table, const std::string& replyMessage = {});

}  // namespace velto
