// ASCII letter case and hexadecimal digits: GBK and UTF-8 bytes are never folded, hex round-trips
// against Python's bytes.hex() style, and malformed hex is refused whole.
#include <gtest/gtest.h>

#include "platform/text/AsciiText.h"

using namespace platform::text;

// Compares, matches and copies strings whose letters differ in case, then turns bytes into hex
// digits and back. The case checks mix a table of pairs with single calls for prefixes, suffixes
// and copies. The hex test encodes all 256 byte values and decodes the result again, so encoder
// and decoder are checked against each other as well as against fixed digits.
TEST(AsciiText, CaseOnlyFoldsAsciiLetters) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"PassWord", "password", true},  {"RzSetup", "RZSETUP", true},   {"key.dat", "KEY.DAT", true},
        {"扫描认证", "扫描认证", true},  {"\xC4\xE3", "\xE4\xE3", false},  // GBK lead bytes differ by 0x20
        {"abc", "abcd", false},          {"a@", "A`", false},            {"", "", true},
    };
    // "a@" against "A" plus a backquote probes the edge of the letter range: 0x40 and 0x60 are
    // 0x20 apart like a letter pair, but neither is a letter.
    for (const Case& c : cases) EXPECT_EQ(EqualsIgnoreAsciiCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
    EXPECT_TRUE(StartsWithIgnoreAsciiCase("Proxy-Authorization: Basic x", "proxy-authorization:"));
    EXPECT_FALSE(StartsWithIgnoreAsciiCase("Pro", "proxy"));
    EXPECT_TRUE(EndsWithIgnoreAsciiCase("RZ00100.ZIP", ".zip"));
    EXPECT_FALSE(EndsWithIgnoreAsciiCase("zip", ".zip"));
    EXPECT_EQ(AsciiLowerCopy("Tessimor.INI 扫描"), "tessimor.ini 扫描");
    EXPECT_EQ(AsciiUpperCopy("rurid9a.mdb"), "RURID9A.MDB");
}

TEST(AsciiText, HexDigitsBothWays) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    std::string lower = HexEncode(bytes);
    ASSERT_EQ(lower.size(), 512u);
    EXPECT_EQ(lower.substr(0, 8), "00010203");
    // Two digits a byte: offset 504 is byte 252, so the last four bytes remain.
    EXPECT_EQ(lower.substr(504), "fcfdfeff");
    EXPECT_EQ(HexEncode("\x9a\x0f", true), "9A0F");
    std::string back;
    ASSERT_TRUE(HexDecode(lower, back));
    EXPECT_EQ(back, bytes);
    ASSERT_TRUE(HexDecode("9A0f", back));
    EXPECT_EQ(back, "\x9a\x0f");
    for (const char* bad : {"abc", "0g", "12 3", "-1"}) {
        std::string untouched = "keep";
        EXPECT_FALSE(HexDecode(bad, untouched)) << bad;
        EXPECT_EQ(untouched, "keep");
    }
    EXPECT_EQ(HexValue('F'), 15);
    EXPECT_EQ(HexValue('x'), -1);
}
