// UTF-8 <-> GBK/GB18030 conversions, byte counts and cuts, checked against Python's codecs.
#include <gtest/gtest.h>

#include "platform/text/TextCodec.h"
#include "tests/support/Oracle.h"

using namespace platform::text;

namespace {
// Converts sample texts and checks the bytes against a python3 child process, then checks lengths,
// cuts, reply decoding and replacements against fixed values. PythonEncode is the outside
// reference: the text travels on standard input and the result comes back as captured output, so
// the shell never sees the text. The codec name is pasted into the command line, so it has to be a
// plain word.
std::string PythonEncode(const std::string& utf8, const char* codec) {
    return testsupport::RunCommand("python3 -c \"import sys; sys.stdout.buffer.write(sys.stdin.buffer.read().decode('utf-8').encode('" +
                                std::string(codec) + "'))\"",
                            utf8)
        .out;
}
}  // namespace

TEST(TextCodec, GbkAgreesWithPython) {
    const char* samples[] = {"扫描认证", "系统提示：请确认当前使用的扫描认证版本", "ABC 123 （全角）", "增值税专用发票￥"};
    for (const char* s : samples) {
        std::string gbk = Utf8ToGbk(s);
        EXPECT_EQ(gbk, PythonEncode(s, "gbk")) << s;
        EXPECT_EQ(GbkToUtf8(gbk), s);
        EXPECT_EQ(GbkByteLength(s), gbk.size());
    }
}

TEST(TextCodec, CharactersOutsideGbkKeepTheirGb18030Form) {
    // The literal is split before B because B is a hex digit and would be read as part of the \x80
    // escape.
    std::string s = "A\xF0\xA0\x80\x80" "B";  // U+20000
    std::string gbk = Utf8ToGbk(s);
    EXPECT_EQ(gbk, PythonEncode(s, "gb18030"));
    EXPECT_EQ(gbk.size(), 6u);
    EXPECT_EQ(GbkToUtf8(gbk), s);
}

TEST(TextCodec, CutsNeverSplitACharacter) {
    std::string gbk = Utf8ToGbk("A扫描\xF0\xA0\x80\x80认");  // 1 + 2 + 2 + 4 + 2 bytes
    // Characters end at 1, 3, 5, 9 and 11, so limits 6 and 8 fall inside the four-byte one and go
    // back to 5.
    struct Case { std::size_t max; std::size_t expected; } cases[] = {
        {0, 0}, {1, 1}, {2, 1}, {3, 3}, {4, 3}, {5, 5}, {6, 5}, {8, 5}, {9, 9}, {10, 9}, {11, 11}, {100, 11}};
    for (const Case& c : cases) EXPECT_EQ(GbkCutLength(gbk, c.max), c.expected) << c.max;
    EXPECT_EQ(CutGbk(gbk, 4), Utf8ToGbk("A扫"));
    // The limit counts GBK bytes although the text is UTF-8: the result takes 5, and one more
    // character would need 7.
    EXPECT_EQ(CutUtf8ForGbk("A扫描认证", 6), "A扫描");
    EXPECT_EQ(CutUtf8ForGbk("A扫描认证", 4), "A扫");
    EXPECT_EQ(CutUtf8ForGbk("", 4), "");
}

TEST(TextCodec, RepliesAreDecodedNotRelabelled) {
    std::string utf8 = "<MESSAGE>认证通过</MESSAGE>";
    EXPECT_EQ(DecodeReplyText(utf8), utf8);
    EXPECT_EQ(DecodeReplyText(Utf8ToGbk(utf8)), utf8) << "GBK bytes under a UTF-8 label are read as GB18030";
    // C0 80 is an overlong NUL; ED A0 80 below encodes a surrogate.
    EXPECT_FALSE(IsValidUtf8("\xC0\x80"));
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));
    EXPECT_TRUE(IsValidUtf8(""));
}

TEST(TextCodec, InvalidBytesAreReplacedNotDropped) {
    EXPECT_EQ(Utf8ToGbk("a\xFF" "b"), "a?b");
    EXPECT_EQ(GbkToUtf8("a\x80" "b"), "a\xEF\xBF\xBD" "b");
}

TEST(TextCodec, Utf16RoundTrip) {
    std::string s = "发票\xF0\xA0\x80\x80x";
    std::u16string w = Utf8ToUtf16(s);
    EXPECT_EQ(w.size(), 5u) << "the U+20000 takes a surrogate pair";
    EXPECT_EQ(w[0], u'发');
    EXPECT_EQ(Utf16ToUtf8(w), s);
    EXPECT_EQ(Utf16ToUtf8(u"\xD800"), "\xEF\xBF\xBD") << "a lone surrogate";
}
