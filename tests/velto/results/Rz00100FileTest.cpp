// The RZ00100 writer against a golden GBK file made from the file's frame, xmllint's reading of it,
// and the value rules as tables.
#include <gtest/gtest.h>

#include "platform/text/TextCodec.h"
#include "tests/support/Oracle.h"
#include "tests/support/TempDir.h"
#include "velto/results/files/Rz00100File.h"
#include "velto/records/CipherText.h"
#include "velto/records/TextRoutines.h"

using namespace velto::results;
using testsupport::ReadFileBytes;

namespace {

// Sample invoices and a head go through the writer, and the result is checked three ways: whole
// against a stored golden file, streamed against in-memory output, and value by value through
// xmllint. The remaining tests call the amount, quantity, cipher text and escaping helpers
// directly with small tables. The three invoices built here are shared by the golden, streaming
// and xmllint tests. Changing one value therefore means changing the golden file, and often an
// XPath expectation too.
std::vector<BatchInvoice> GoldenInvoices() {
    BatchInvoice plain;
    plain.fpdm = " 4400191130 ";
    plain.fphm = "01234567";
    plain.fpgf = "91440300MA5ABCDE1X";
    plain.fpxf = "91110108MA0000000K";
    plain.year = 2019, plain.month = 8, plain.day = 27;
    plain.fpje = "100";
    plain.fpse = "13";
    plain.fpmw = "12+3-4*5/6<7>8";
    plain.hzmw = "IGNORED";
    plain.qdBz = "N";
    plain.fpid = "0123456789abcdef";
    plain.mytx = "01 ";
    plain.jqbh = " 661234567890 ";

    // A copy of the plain invoice, so whatever is not set below carries over, among it the
    // blank-padded fpdm and the fpmw with all six symbols.
    BatchInvoice goods = plain;
    goods.fphm = "01234568";
    goods.day = 28;
    goods.fpje = "12.567";
    goods.fpse = "0.1";
    goods.hzmw = "ABCDEF0123";
    goods.qdBz = "Y";
    goods.fpid = "0123456789abcde0";
    goods.mytx = "02";
    goods.jqbh = "";
    goods.xfmc = "销方&公司";
    // The first line has a name that needs escaping and a quantity in exponent form; the second
    // has a blank name and neither of the two optional values.
    goods.lines = {{"螺丝<M8>", std::string("个"), std::string("1.2e-05")}, {"  ", std::nullopt, std::nullopt}};

    // Copied from plain, not from goods, so its goods lines stay empty although qdBz marks a goods
    // list. Row 3 must then show wphs 0 and no wpxx element.
    BatchInvoice empty = plain;
    empty.fphm = "01234569";
    empty.month = 9, empty.day = 1;
    empty.fpje = "1234567.5";
    empty.fpse = "0";
    empty.fpmw = "0123456789";
    empty.hzmw = "";
    empty.qdBz = " Y ";
    empty.fpid = "0123456789abcde1";
    empty.mytx = "01";
    empty.jqbh = "";
    empty.xfmc = "";
    empty.gfmc = "购方";
    return {plain, goods, empty};
}

BatchHead GoldenHead() { return {"91440300MA5ABCDE1X", "深圳市测试有限公司&<>", 2026, 12, 14, 3}; }

std::string XPath(const std::string& file, const std::string& expression) {
    auto r = testsupport::RunCommand("xmllint --xpath " + testsupport::ShellQuote(expression) + " " +
                                     testsupport::ShellQuote(file));
    EXPECT_EQ(r.exitCode, 0) << expression;
    // xmllint ends its output with a line break; one is cut so that the callers can compare exact
    // values.
    if (!r.out.empty() && r.out.back() == '\n') r.out.pop_back();
    return r.out;
}

}  // namespace

TEST(Rz00100File, WholeFileEqualsTheGoldenFileByteForByte) {
    const std::string golden = ReadFileBytes(testsupport::SourceDir() + "/tests/fixtures/results/rz00100_golden.xml");
    // Stops the test when the golden file yields no bytes, before the comparison.
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(WriteRz00100(GoldenHead(), GoldenInvoices()), golden);
}

TEST(Rz00100File, StreamedFileEqualsTheInMemoryOne) {
    testsupport::TempDir dir;
    const std::string path = dir.Path() + "/batch.xml";
    // Binary mode keeps the bytes as written; text mode could change line ends on some platforms
    // and break the byte comparison.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    Rz00100Writer writer(file);
    writer.Head(GoldenHead());
    // Incremented before use, so the rows are numbered 1, 2, 3 and must match the numbering
    // WriteRz00100 gives by itself.
    int id = 0;
    for (const auto& invoice : GoldenInvoices()) writer.Row(++id, invoice);
    writer.Tail();
    // Flush comes after Tail and before the file is closed and read again, so its result covers
    // the complete output.
    EXPECT_TRUE(writer.Flush());
    std::fclose(file);
    EXPECT_EQ(ReadFileBytes(path), WriteRz00100(GoldenHead(), GoldenInvoices()));
}

TEST(Rz00100File, XmllintReadsTheValuesBack) {
    ASSERT_TRUE(testsupport::HaveProgram("xmllint"));
    testsupport::TempDir dir;
    const std::string path = dir.Write("batch.xml", WriteRz00100(GoldenHead(), GoldenInvoices()));
    EXPECT_EQ(testsupport::RunCommand("xmllint --noout " + path).exitCode, 0);
    // xmllint prints in UTF-8 whatever the file's encoding.
    EXPECT_EQ(XPath(path, "string(/body/head/qymc)"), "深圳市测试有限公司&<>");
    EXPECT_EQ(XPath(path, "count(/body/data/row)"), "3");
    // Row 1 has qdBz N: the symbols stay as they are and hzmw, "IGNORED", does not appear.
    EXPECT_EQ(XPath(path, "string(/body/data/row[1]/mw)"), "12+3-4*5/6<7>8");
    // Row 2 has qdBz Y: + - * / < > become A to F, giving 12A3B4C5D6E7F8, and hzmw follows
    // directly.
    EXPECT_EQ(XPath(path, "string(/body/data/row[2]/mw)"), "12A3B4C5D6E7F8ABCDEF0123");
    EXPECT_EQ(XPath(path, "string(/body/data/row[2]/xfmc)"), "销方&公司");
    EXPECT_EQ(XPath(path, "string(/body/data/row[2]/wpxx[1]/wpmc)"), "螺丝<M8>");
    EXPECT_EQ(XPath(path, "string(/body/data/row[2]/wpxx[1]/wpsl)"), "0.000012");
    EXPECT_EQ(XPath(path, "string(/body/data/row[3]/wphs)"), "0");
    EXPECT_EQ(XPath(path, "count(/body/data/row[3]/wpxx)"), "0");
    EXPECT_EQ(XPath(path, "count(/body/data/row[1]/*)"), "12");
}

TEST(Rz00100File, AnyStoredTextKeepsTheFileWellFormed) {
    ASSERT_TRUE(testsupport::HaveProgram("xmllint"));
    // The goods invoice is used because its mark brings both fpmw and hzmw into the mw element, so
    // markup in either one reaches the file.
    BatchInvoice v = GoldenInvoices()[1];
    v.fpdm = "<dm>&amp;";
    v.fpid = "a</sy>";
    v.jqbh = "&";
    v.hzmw = "</mw><x>";
    v.fpmw = "1&2";
    testsupport::TempDir dir;
    const std::string path = dir.Write("batch.xml", WriteRz00100(GoldenHead(), {v}));
    EXPECT_EQ(testsupport::RunCommand("xmllint --noout " + path).exitCode, 0);
    // The stored text already holds "&amp;amp;" as plain characters. Reading it back unchanged
    // shows that its ampersand is escaped again and not taken for a finished entity.
    EXPECT_EQ(XPath(path, "string(/body/data/row/dm)"), "<dm>&amp;");
    EXPECT_EQ(XPath(path, "string(/body/data/row/sy)"), "a</sy>");
}

// Digits after the second decimal are dropped towards zero, so 0.999 gives 0.99 and -5.678 gives
// -5.67. An exponent is resolved before the cut: 1.23456e2 is 123.456 and becomes 123.45, while
// 1e-05 leaves 0.00.
TEST(Rz00100File, AmountsHaveExactlyTwoDecimalsCutNotRounded) {
    struct Case {
        const char* name;
        const char* text;
        const char* expected;
    } cases[] = {
        {"whole", "100", "100.00"},         {"one decimal", "12.5", "12.50"}, {"cut", "12.567", "12.56"},
        {"tenth", "0.1", "0.10"},           {"two", "3.14", "3.14"},          {"blanks", " 7 ", "7.00"},
        {"nines cut", "0.999", "0.99"},     {"negative", "-5.678", "-5.67"},  {"exponent", "1.5E+3", "1500.00"},
        {"small exponent", "1e-05", "0.00"}, {"exponent cut", "1.23456e2", "123.45"}, {"point only", "8.", "8.00"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatBatchAmount(c.text), c.expected) << c.name;
}

// Only a negative exponent is written out: 2.5e-05 moves the point five places and gives 0.000025.
// Unlike an amount, 1.5E+3 is left as it stands, and so is text whose parts are not numbers.
TEST(Rz00100File, QuantitiesInExponentFormKeepEveryDigit) {
    struct Case {
        const char* name;
        const char* text;
        const char* expected;
    } cases[] = {
        {"plain", "3", "3"},
        {"plain decimals", "2.5", "2.5"},
        {"trimmed", " 12 ", "12"},
        {"upper case", "1.2E-4", "0.00012"},
        {"lower case as the data layer writes it", "2.5e-05", "0.000025"},
        {"single digit", "2E-04", "0.0002"},
        {"negative", "-1.5e-3", "-0.0015"},
        {"positive exponent stays as written", "1.5E+3", "1.5E+3"},
        {"not a number stays", "abcE-x", "abcE-x"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatBatchQuantity(c.text), c.expected) << c.name;
}

TEST(Rz00100File, CipherTextByInvoiceKind) {
    // With false the symbols are kept, < and > are escaped and the second text is dropped. With
    // true the symbols turn into letters and the trimmed second text is appended.
    EXPECT_EQ(BatchCipherText(" 12+3-4*5/6<7>8 ", "FFFF", false), "12+3-4*5/6&lt;7&gt;8");
    EXPECT_EQ(BatchCipherText(" 12+3-4*5/6<7>8 ", " 0A0B ", true), "12A3B4C5D6E7F80A0B");
    EXPECT_EQ(BatchCipherText("", "", true), "");
    EXPECT_TRUE(IsGoodsListMark(" Y "));
    EXPECT_FALSE(IsGoodsListMark("y"));
    EXPECT_FALSE(IsGoodsListMark(""));
}

TEST(BatchTextHelpers, DigitsEscapesAndHexForm) {
    std::string cipher = "+-*/<>09";
    velto::scan::CipherToHexDigits(cipher);
    EXPECT_EQ(cipher, "ABCDEF09");
    EXPECT_EQ(velto::scan::HexDigitValue('7'), 7);
    EXPECT_EQ(velto::scan::HexDigitValue('b'), 11);
    EXPECT_EQ(velto::scan::HexDigitValue('F'), 15);
    // The limit counts source characters, not output: the first four, "a<b>", are taken and then
    // grow to ten by escaping.
    EXPECT_EQ(velto::scan::XmlEscapeBatchText("a<b>&c", 4), "a&lt;b&gt;");
    EXPECT_EQ(velto::scan::XmlEscapeBatchText("名称&"), "名称&amp;");
}
