// Batch-text escaping, short dates and the token scanner as tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "velto/records/TextRoutines.h"

using namespace velto::scan;

// Drives the escaping, date and token routines from tables. The escaping limit counts bytes of the
// source, not of the result, so a sign that is the last one inside the limit still comes out as
// its full entity. NextToken returns where it stopped, and the token test feeds that pointer back
// in to walk a text until an empty token comes.
TEST(TextRoutines, BatchTextEscaping) {
    struct Case { std::string source; std::size_t length; std::string out; } cases[] = {
        {"12+3-4*5/6<7>8", 14, "12+3-4*5/6&lt;7&gt;8"},
        {"A&B <公司>", 100, "A&amp;B &lt;公司&gt;"},
        {"abc<def", 4, "abc&lt;"},
        {"", 5, ""},
        {"&&", 1, "&amp;"},
        {"&lt;", 4, "&amp;lt;"},
    };
    for (const Case& c : cases) EXPECT_EQ(XmlEscapeBatchText(c.source, c.length), c.out) << c.source;
    EXPECT_EQ(XmlEscapeBatchText("<>"), "&lt;&gt;");
}

TEST(TextRoutines, ShortDates) {
    // A time after the date is ignored, while a month of one digit gives an empty result.
    struct Case { const char* in; const char* out; } cases[] = {
        {"2019-08-31", "190831"}, {"2000-01-01 10:00:00", "000101"}, {"2019-8-31", ""}, {"", ""}};
    for (const Case& c : cases) EXPECT_EQ(DateToYymmdd(c.in), c.out) << c.in;
}

TEST(TextRoutines, Tokens) {
    const char* text = "  12 34";
    std::string token;
    const char* rest = NextToken(token, text);
    EXPECT_EQ(token, "12");
    EXPECT_EQ(rest, text + 4) << "the blank before 34";
    rest = NextToken(token, rest);
    EXPECT_EQ(token, "34");
    EXPECT_EQ(rest, text + std::strlen(text)) << "the final NUL";
    rest = NextToken(token, rest);
    EXPECT_EQ(token, "");

    // Leading spaces are skipped, but a tab is not: when the text starts with one, the pointer
    // does not move and the token is empty. A caller has to step over such a character itself to
    // get further.
    struct Case { const char* in; const char* token; std::size_t stop; } cases[] = {
        {"", "", 0},      {"   ", "", 3},        {"a\tb", "a", 1},   {"\tb", "", 0},
        {"ab\r\n", "ab", 2}, {"x y", "x", 1},    {"  z", "z", 3},
    };
    for (const Case& c : cases) {
        const char* stop = NextToken(token, c.in);
        EXPECT_EQ(token, c.token) << c.in;
        EXPECT_EQ(static_cast<std::size_t>(stop - c.in), c.stop) << c.in;
    }
    // The token still holds z from the last case, so the check below shows that a null text clears
    // it.
    EXPECT_EQ(NextToken(token, nullptr), nullptr);
    EXPECT_EQ(token, "");
}
