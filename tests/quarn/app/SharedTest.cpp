// The shared unit's small functions, as tables.
#include "quarn/app/QuarnShared.h"

#include <gtest/gtest.h>

#include "platform/win/IniFile.h"
#include "tests/quarn/app/QuarnFixture.h"

namespace {

// Lengths 15, 17, 18 and 20 pass, 16 does not. The path has 17 characters and the number with a
// space has 18, so these two are refused for their characters, not their length.
TEST(QuarnShared, TaxpayerNumberCheck) {
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {
        {"91110000600037341X", true},    // 18, digits and capitals
        {"110105123456789", true},       // 15
        {"11010512345678901", true},     // 17
        {"11010512345678901234", true},  // 20
        {"91110000600037341x", false},   // a lower-case letter
        {"9111000060003734", false},     // 16
        {"", false},
        {"../../../etc/pass", false},
        {"911100006000373 1X", false},
    };
    for (const Case& c : cases) EXPECT_EQ(quarn::CheckQYSH(c.text), c.ok) << c.text;
}

TEST(QuarnShared, QuotingAmountsDatesAndSplitting) {
    // Each single quote is doubled, as an SQL text literal needs; text without quotes is
    // unchanged.
    EXPECT_EQ(quarn::CheckStr("O'Brien's 'x'"), "O''Brien''s ''x''");
    EXPECT_EQ(quarn::CheckStr("plain"), "plain");

    struct Amount {
        std::string in, out;
    } amounts[] = {{"", "0.00"}, {"12", "12.00"}, {"3.456", "3.46"}, {"-0.5", "-0.50"}, {"1234567.891", "1234567.89"}};
    // Each row is copied because FormatAmountText rewrites its argument in place: "3.456" goes in
    // and the same string then holds "3.46".
    for (Amount a : amounts) {
        quarn::FormatAmountText(a.in, 2);
        EXPECT_EQ(a.in, a.out);
    }
    std::string bad = "abc";
    EXPECT_THROW(quarn::FormatAmountText(bad), std::invalid_argument);

    EXPECT_EQ(quarn::GetRQ("2019-07-05"), "2019年07月05日");
    // A time after a space is accepted and dropped, while any other tail, like the "x" below, is
    // an error. The day is checked against the calendar: 29 February exists in 2020 but not in
    // 2019.
    EXPECT_EQ(quarn::GetRQ("2020-02-29 10:00:00"), "2020年02月29日");
    for (const char* notDate : {"2019-02-29", "2019-13-01", "20190705", "", "2019-07-05x"})
        EXPECT_THROW(quarn::GetRQ(notDate), std::invalid_argument) << notDate;

    struct Split {
        std::string text, separator;
        std::vector<std::string> pieces;
    } splits[] = {
        {"a</>b</>c", "</>", {"a", "b", "c"}},
        {"</>", "</>", {"", ""}},
        {"a</>", "</>", {"a", ""}},
        {"abc", "</>", {"abc"}},
        {"abc", "", {"abc"}},
        {"", "</>", {""}},
    };
    for (const Split& s : splits) {
        // The pieces are appended to what the list already holds, so a caller who reuses a list
        // must clear it first. Empty pieces are kept: "a</>" gives "a" and "".
        std::vector<std::string> pieces{"kept"};
        quarn::SplitStringByStr(s.text, s.separator, pieces);
        std::vector<std::string> expected{"kept"};
        expected.insert(expected.end(), s.pieces.begin(), s.pieces.end());
        EXPECT_EQ(pieces, expected) << s.text;
    }

    EXPECT_EQ(quarn::Base64EncodeStr("ab"), "YWI=");
    EXPECT_EQ(quarn::Base64DecodeStr("YWI="), "ab");
    // Only whole groups of four characters are decoded. "YWJ" has none and gives nothing; "YWJjZA"
    // has one, "YWJj", and gives "abc".
    EXPECT_EQ(quarn::Base64DecodeStr("YWJ"), "");
    EXPECT_EQ(quarn::Base64DecodeStr("YWJjZA"), "abc");  // the unfinished group is ignored
}

class Province : public quarntest::QuarnFolder {};

TEST_F(Province, ServiceAddressFromTheProvinceTable) {
    WriteProvinceTable();
    EXPECT_TRUE(quarn::GetSFUrl("11"));
    EXPECT_EQ(quarn::F_SfUrl, "https://127.0.0.1:1/fpdk");
    EXPECT_EQ(quarn::F_SFBYUrl, "https://127.0.0.1:2/fpdk");
    // An index the table lacks also empties both addresses, so those of province 11 cannot be used
    // for another province.
    EXPECT_FALSE(quarn::GetSFUrl("12"));
    EXPECT_EQ(quarn::F_SfUrl, "");
    EXPECT_EQ(quarn::F_SFBYUrl, "");
}

TEST_F(Province, MissingOrBrokenTableFindsNothing) {
    // There is no config.xml in the fresh folder yet; the next step writes one that breaks off
    // inside a tag. Both count as not found rather than as an error thrown at the caller.
    EXPECT_FALSE(quarn::GetSFUrl("11"));
    dir_.Write("config.xml", "<provinces><province xh=\"11\" url=\"x\"");
    EXPECT_FALSE(quarn::GetSFUrl("11"));
    // An entity from outside is never fetched or expanded into an address.
    dir_.Write("config.xml",
               "<!DOCTYPE p [<!ENTITY e SYSTEM \"file:///etc/hostname\">]><provinces>"
               "<province xh=\"11\" url=\"&e;\" backup=\"b\"/></provinces>");
    // The result is left open on purpose of the check below: a host name file normally ends in a
    // newline, so a newline in the address would show that the file's content got in.
    quarn::GetSFUrl("11");
    EXPECT_EQ(quarn::F_SfUrl.find('\n'), std::string::npos);
}

TEST_F(Province, ProvinceIndexGoesToTheSettingsFile) {
    EXPECT_TRUE(quarn::XGSF("11"));
    EXPECT_EQ(platform::win::IniFile::Load(quarn::appPath + "config.ini").Get("Setting", "sfxh").value_or(""), "11");
}

}  // namespace
