// The texts of certification requests and replies: JSON composition (read back by Python's json),
// URL encoding, cipher rows, the reply envelope and the status-code messages.
#include <gtest/gtest.h>

#include "platform/text/TextCodec.h"
#include "tests/support/Oracle.h"
#include "velto/service/CodeMessages.h"
#include "velto/service/ReplyEnvelope.h"
#include "velto/service/RequestJson.h"
#include "velto/service/ServiceHooks.h"
#include "velto/service/SubmitQuery.h"

using namespace velto;

using platform::text::Utf8ToGbk;
using testsupport::RunCommand;
using testsupport::ShellQuote;

// The output is compared byte for byte, so the order of the members and the lack of spaces are
// part of the contract. The text is passed first and the id second, the reverse of their order in
// the JSON.
TEST(ComposeRequestJsonTest, PrintedWithoutWhitespaceAndGbkPassedThrough) {
    struct Case { const char* name; std::string text, id, expected; } cases[] = {
        {"query", "a=1&b=2", "authInvoice", R"({"requestId":"authInvoice","encode":"a=1&b=2"})"},
        {"empty text", "", "getInvoiceCount", R"({"requestId":"getInvoiceCount","encode":""})"},
        {"empty id", "x", "", R"({"requestId":"","encode":"x"})"},
        {"quote and backslash", "say \"hi\" \\ ok", "authInvoice", R"({"requestId":"authInvoice","encode":"say \"hi\" \\ ok"})"},
        {"GBK and the circle", Utf8ToGbk("名称◎公司"), "authInvoice",
         "{\"requestId\":\"authInvoice\",\"encode\":\"" + Utf8ToGbk("名称◎公司") + "\"}"},
    };
    for (const auto& c : cases) {
        // Starting from a non-empty string shows that a success replaces the output instead of
        // adding to it.
        std::string out = "unchanged";
        ASSERT_EQ(ComposeRequestJson(c.text, c.id, &out), 1) << c.name;
        EXPECT_EQ(out, c.expected) << c.name;
        // Python reads the same two members back (the bytes decoded as GBK).
        auto read = RunCommand("python3 -c " + ShellQuote("import json,sys\nd=json.loads(sys.stdin.buffer.read().decode('gbk'))\n"
                                                          "print(list(d.keys()), d['encode'].encode('gbk').hex(), d['requestId'])"),
                               out);
        // Python turns the text back into GBK and prints it as hex, so bytes are compared and the
        // console's encoding plays no part.
        EXPECT_EQ(read.out, "['requestId', 'encode'] " + testsupport::ToHex(c.text) + " " + c.id + "\n") << c.name;
    }
}

TEST(ComposeRequestJsonTest, FailureLeavesOutputAndLogs) {
    std::vector<std::string> logged;
    SetServiceLogSink({[&](const std::string& title, const std::string& category, const std::string& text) {
                           logged.push_back(title + "|" + category + "|" + text);
                       },
                       {}, {}});
    std::string out = "before";
    // The explicit length of 8 keeps the zero byte inside the string; built from the literal alone
    // it would end at "cut". The zero byte makes the composition fail, which returns 0.
    EXPECT_EQ(ComposeRequestJson(std::string("cut\0here", 8), "authInvoice", &out), 0);
    EXPECT_EQ(out, "before");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].rfind("ComposeRequestJson |JXLog|拼请求报文异常：", 0), 0u) << logged[0];
    // The sink writes to the local vector by reference, so it has to be replaced before the test
    // returns.
    SetServiceLogSink({});
}

// Lowercase letters are escaped too: 'a' is 0x61 and becomes %61. The hex digits are uppercase,
// and a space becomes %20, not a plus sign.
TEST(UrlEncodeTest, KeepsOnlyDigitsUppercaseAndFewMarks) {
    struct Case { std::string in, out; } cases[] = {
        {"0123456789", "0123456789"},
        {"ABCXYZ", "ABCXYZ"},
        {"abc", "%61%62%63"},
        {"+/<>", "%2B%2F%3C%3E"},
        {"-*.", "-*."},
        {" =&%", "%20%3D%26%25"},
        {"\xA1\xF2", "%A1%F2"},
        {std::string("\0\xFF", 2), "%00%FF"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(UrlEncode(c.in), c.out) << testsupport::ToHex(c.in);
}

TEST(SubmitQueryTest, CipherRowsByLength) {
    std::string c112;
    // The letters repeat after 26, but the four row starts fall on different letters for the
    // widths 21, 27 and 28 (for 21: A, V, Q, L), so a row taken from another row's start shows up.
    for (int i = 0; i < 112; ++i) c112 += static_cast<char>('A' + i % 26);
    struct Case { std::size_t length; std::size_t row; const char* mytx; } cases[] = {
        {84, 21, "01"}, {80, 21, "01"}, {1, 21, "01"}, {108, 27, "01"}, {112, 28, "02"}};
    for (const auto& c : cases) {
        CipherRows rows;
        std::string cipher = c112.substr(0, c.length);
        ASSERT_TRUE(SplitCipherRows(cipher, rows)) << c.length;
        EXPECT_EQ(rows.mytx, c.mytx);
        // Rows past the end are expected empty; without the length check substr would throw. With
        // 80 characters rows 0 to 2 hold 21 each and row 3, starting at 63, holds the last 17.
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ(rows.rows[i], i * c.row < cipher.size() ? cipher.substr(i * c.row, c.row) : "") << c.length << " row " << i;
    }
    for (std::size_t bad : {85u, 107u, 109u, 111u, 113u}) {
        CipherRows rows;
        EXPECT_FALSE(SplitCipherRows(std::string(bad, 'A'), rows)) << bad;
    }
}

TEST(SubmitQueryTest, AmpersandsBecomeCirclesAndPatternsFill) {
    // The literal is split because B is a hex digit and would otherwise be read as part of the
    // escape before it.
    EXPECT_EQ(ReplaceAmpersands("A&B&&"), "A\xA1\xF2" "B\xA1\xF2\xA1\xF2");
    EXPECT_EQ(ReplaceAmpersands(Utf8ToGbk("甲&乙")), Utf8ToGbk("甲◎乙"));
    // Values go in from left to right, for %s and %d alike, and a placeholder without a value
    // becomes empty text.
    EXPECT_EQ(FillQuery("a=%s&b=%d&c=%s", {"1", "22"}), "a=1&b=22&c=");
}

TEST(ReplyEnvelopeTest, ElementsByNameInAnyOrder) {
    ReplyEnvelope e;
    // The CODE inside X must not replace the one directly under the root, and DATA is kept as XML
    // together with its own tags.
    ASSERT_TRUE(ParseReplyEnvelope("<?xml version=\"1.0\" encoding=\"UTF-8\"?><R><RZSJ>2019-08-15 10:00:00</RZSJ>"
                                   "<RZJGMSG>ok</RZJGMSG><CODE>0</CODE><X><CODE>9</CODE></X><RZJGCODE>1002</RZJGCODE>"
                                   "<DATA><HS>3</HS></DATA></R>",
                                   e));
    EXPECT_EQ(e.code, "0");
    EXPECT_FALSE(e.message.has_value());
    EXPECT_EQ(e.rzjgCode, "1002");
    EXPECT_EQ(e.rzjgMessage, "ok");
    EXPECT_EQ(e.rzsj, "2019-08-15 10:00:00");
    EXPECT_EQ(e.dataXml, "<DATA><HS>3</HS></DATA>");
}

TEST(ReplyEnvelopeTest, DecodedAsSentWhateverTheDeclaration) {
    // GBK-only characters (not in GB2312) under a "UTF-8" and under a "GB2312" declaration.
    std::string name = "北京喆堃科技有限公司";
    // Both byte forms are tried under both declarations, so the parser has to tell them apart by
    // the bytes and not by the declared name.
    for (std::string declared : {"UTF-8", "GB2312"}) {
        ReplyEnvelope e;
        std::string xml = "<?xml version=\"1.0\" encoding=\"" + declared + "\"?><R><CODE>0</CODE><RZJGMSG>" + name +
                          "</RZJGMSG></R>";
        ASSERT_TRUE(ParseReplyEnvelope(Utf8ToGbk(xml), e)) << declared;
        EXPECT_EQ(e.rzjgMessage, name) << declared;
        ASSERT_TRUE(ParseReplyEnvelope(xml, e)) << "UTF-8 bytes under " << declared;
        EXPECT_EQ(e.rzjgMessage, name) << declared;
    }
}

TEST(ReplyEnvelopeTest, CutOrMalformedRepliesDoNotParse) {
    std::string whole = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><R><CODE>0</CODE><RZJGCODE>0</RZJGCODE></R>";
    ReplyEnvelope e;
    std::string error;
    // The longest cut drops just the final '>', so a reply that lacks a single byte is refused as
    // well.
    for (std::size_t cut : {std::size_t{0}, std::size_t{10}, whole.size() / 2, whole.size() - 1}) {
        EXPECT_FALSE(ParseReplyEnvelope(std::string_view(whole).substr(0, cut), e, &error)) << cut;
        EXPECT_FALSE(error.empty());
    }
    EXPECT_FALSE(ParseReplyEnvelope("100\r\nnot xml\r\n", e));
    EXPECT_FALSE(ParseReplyEnvelope("<R><CODE>0</CODE></R><R/>", e)) << "two documents";
}

TEST(ReplyEnvelopeTest, ResultCodes) {
    // Codes are compared as text, not as numbers: "0" is accepted while "00" is not, and 10010201
    // is refused though 10010200 and 10010202 pass.
    for (const char* code : {"0", "1002", "10010200", "10010202"}) EXPECT_TRUE(IsAcceptedRzjgCode(code)) << code;
    for (const char* code : {"", "00", "1", "1001", "10010201", "30020101"}) EXPECT_FALSE(IsAcceptedRzjgCode(code)) << code;
    for (const char* code : {"100101010701", "30020101", "30020201", "10010205"})
        EXPECT_EQ(SpecialRzjgMessage(code), std::string("错误代码：") + code + ",认证失败，请核对票面密文信息后重试。");
    EXPECT_EQ(SpecialRzjgMessage("2001"), "");
}

TEST(ShowCodeMessageTest, TablesAndDefaultFormat) {
    std::vector<std::string> shown;
    SetMessageBoxHandler([&](const std::string& text, const std::string& caption, MessageIcon icon) {
        EXPECT_EQ(caption, "");
        EXPECT_EQ(icon, MessageIcon::Error);
        shown.push_back(text);
    });
    ShowCodeMessage(201, StatisticsMessages());
    // A text given by the caller takes the place of the table's own.
    ShowCodeMessage(203, StatisticsMessages(), "服务器自己的说明");
    ShowCodeMessage(999, StatisticsMessages());
    // Code -1 shows no box, which is why five calls leave four messages.
    ShowCodeMessage(-1, StatisticsMessages());
    ShowCodeMessage(520, LoginMessages());
    SetMessageBoxHandler({});
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0], "从网上认证服务器上没有查询到符合条件的记录。");
    EXPECT_EQ(shown[1], "服务器自己的说明");
    EXPECT_EQ(shown[2], "网络连接出现错误（错误号：999），请稍后再试。");
    EXPECT_EQ(shown[3], "本企业网络认证服务已被禁止,\n请与主管税务机关网络认证管理人员联系。");
}
