// The service's line replies: a line ends at its first break, "\r\n" or a lone "\n", whatever the bytes
// after it hold (a downloaded file's bytes may hold either).
#include <gtest/gtest.h>

#include <string>

#include "velto/service/LineReply.h"

using namespace velto;
using namespace std::string_literals;

// Feeds tables of replies to three parsers: one finds the first line break, one splits a status
// reply into code, message and remaining bytes, and one picks a digit out of a page. The break
// rule carries over to the status reply, where the bytes after the second line belong to a file
// and must come through unchanged. A failed parse is told by false or by -1.
TEST(LineReply, FirstBreakIsTheEarliestOfEitherForm) {
    struct Case {
        const char* name;
        std::string reply;
        bool found;
        // The index of the break's first character, and its size: 2 for "\r\n", 1 for a lone "\n".
        // In "100\r \nx" the "\r" has a blank behind it, so the break is the "\n" at index 5 with
        // length 1.
        std::size_t at, length;
    };
    const Case cases[] = {
        {"crlf", "100\r\nrest", true, 3, 2},
        {"lf", "100\nrest", true, 3, 1},
        {"lf before a later crlf", "100\nmessage\r\nbytes", true, 3, 1},
        {"crlf before a later lf", "100\r\nmessage\nbytes", true, 3, 2},
        {"lone cr is no break", "100\rmessage", false, 0, 0},
        {"cr not next to the lf", "100\r \nx", true, 5, 1},
        {"break first", "\nx", true, 0, 1},
        {"crlf first", "\r\nx", true, 0, 2},
        {"none", "100", false, 0, 0},
        {"empty", "", false, 0, 0},
    };
    for (const Case& c : cases) {
        std::size_t at = 99, length = 99;
        EXPECT_EQ(FirstBreak(c.reply, at, length), c.found) << c.name;
        // The position has a meaning only when a break was found; the zeros in the other rows are
        // not compared.
        if (c.found) {
            EXPECT_EQ(at, c.at) << c.name;
            EXPECT_EQ(length, c.length) << c.name;
        }
    }
}

// The first line is the code, the second the message, the rest raw bytes. Blanks around the code
// are allowed, so " -5 " gives -5, but 1000000000 is refused for its ten digits although it would
// fit an int. A message that ends in a lone "\r" loses it.
TEST(LineReply, StatusReplyLinesAndDownloadedBytes) {
    struct Case {
        const char* name;
        std::string reply;
        bool parsed;
        int code;
        std::string message, rest;
    };
    const Case cases[] = {
        {"crlf lines", "100\r\n下载成功\r\nfile bytes", true, 100, "下载成功", "file bytes"},
        {"lf status, crlf in the bytes", "100\nok\nPK\x03\x04\r\n\r\n"s, true, 100, "ok", "PK\x03\x04\r\n\r\n"s},
        {"lf status, crlf later in the message", "100\nok\r\nrest", true, 100, "ok", "rest"},
        {"bytes holding lone lfs", "100\r\nok\r\na\nb\r\n", true, 100, "ok", "a\nb\r\n"},
        {"code only", "203", true, 203, "", ""},
        {"code and break only", "203\r\n", true, 203, "", ""},
        {"message without a break", "203\r\nno such file\r", true, 203, "no such file", ""},
        {"negative code with blanks", " -5 \nbad", true, -5, "bad", ""},
        {"not a code", "ok\r\n100\r\n", false, 0, "", ""},
        {"code with a letter", "10O\r\nx", false, 0, "", ""},
        {"ten digits", "1000000000\r\nx", false, 0, "", ""},
        {"empty", "", false, 0, "", ""},
    };
    for (const Case& c : cases) {
        StatusReply status;
        ASSERT_EQ(ParseStatusReply(c.reply, status), c.parsed) << c.name;
        if (!c.parsed) continue;
        EXPECT_EQ(status.code, c.code) << c.name;
        EXPECT_EQ(status.message, c.message) << c.name;
        EXPECT_EQ(status.rest, c.rest) << c.name;
    }
}

// The digit must directly follow the first "Result=", matched with its capital letter. -1 cannot
// be mistaken for a digit, so it covers both a missing marker and a marker without a digit.
TEST(LineReply, DeletionResultDigit) {
    struct Case {
        const char* name;
        std::string reply;
        int digit;
    };
    const Case cases[] = {
        {"plain", "Result=1", 1},
        {"in a page", "<html>Result=4\r\n</html>", 4},
        {"first of two", "Result=2 Result=3", 2},
        {"not a digit", "Result=x", -1},
        {"nothing after", "Result=", -1},
        {"absent", "result=1", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseResultDigit(c.reply), c.digit) << c.name;
}
