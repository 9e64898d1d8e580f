// Element text of the GBK XML files, as a table: what each kind of character becomes, and the
// characters no XML file can carry.
#include <gtest/gtest.h>

#include "platform/text/XmlText.h"

using namespace platform::text;

// Escapes one sample for each kind of character and compares the result, then offers characters
// that must be refused with an XmlCharacterError. IsXmlText is asked about the same inputs, so the
// check and the escaper have to agree on what is allowed. The last step looks at ThrowForRecord,
// which puts the record's number in front of the error's text.
TEST(XmlText, EachKindOfCharacter) {
    struct Case {
        const char* what;
        std::string in, out;
    } cases[] = {
        {"plain and GBK", "AB 深圳", "AB 深圳"},
        {"markup", "a<b>&c\"d'", "a&lt;b&gt;&amp;c\"d'"},
        {"GB18030 only", "\xE4\xB6\xAE", "&#x4DAE;"},
        {"outside the BMP", "\xF0\xA0\x80\x80", "&#x20000;"},
        {"CR LF", "a\r\nb", "a&#13;\nb"},
        {"tab", "a\tb", "a\tb"},
        {"C1 control", "\xC2\x85", "&#x85;"},
        {"invalid UTF-8 left for the converter", "a\xFF" "b", "a\xFF" "b"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(XmlElementText(c.in), c.out);
        EXPECT_TRUE(IsXmlText(c.in));
    }
}

TEST(XmlText, CharactersNoXmlFileCarriesAreRefused) {
    // The explicit length 3 keeps the NUL inside the string; without it the value would be just
    // "a".
    const std::string values[] = {std::string("a\0b", 3), "\x01", "a\x08", "\x0B", "\x0C", "\x1F", "\xEF\xBF\xBE", "\xEF\xBF\xBF"};
    for (const std::string& value : values) {
        EXPECT_FALSE(IsXmlText(value));
        EXPECT_THROW(XmlElementText(value), XmlCharacterError);
    }
    try {
        ThrowForRecord(XmlCharacterError("含有控制字符"), "4400191130 00000017");
    } catch (const XmlCharacterError& error) {
        EXPECT_STREQ(error.what(), "发票 4400191130 00000017 含有控制字符");
    }
}
