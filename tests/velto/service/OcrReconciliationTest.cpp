// Reconciling recognised invoice texts with the service's reference texts: substring search, the
// punctuation/case and look-alike repairs, the 9-character mask and the goods-lines text.
#include <gtest/gtest.h>

#include "platform/text/TextCodec.h"
#include "velto/service/OcrReconciliation.h"

using namespace velto;

namespace {

// GBK of "¤".
const std::string kSep = "\xA1\xE8";

// Literals in this source are UTF-8, while the goods-lines text is GBK, so expected names are
// converted before they are compared.
std::string Gbk(const char* utf8) { return platform::text::Utf8ToGbk(utf8); }

}  // namespace

// The start goes in as the index to search from, -1 meaning the beginning, and comes back as the
// first matched index; the end is the last matched index, inclusive. "AB" in "XXABX" gives 2 and
// 3, and from start 3 it is not found. An empty pattern, a start past the text and a pattern
// longer than the remaining part all count as not found.
TEST(OcrReconciliationTest, FindWideSubstring) {
    struct Case { const char16_t* text; const char16_t* pattern; int start; bool found; int first, last; } cases[] = {
        {u"XXABX", u"AB", -1, true, 2, 3},
        {u"XXABX", u"AB", 2, true, 2, 3},
        {u"XXABX", u"AB", 3, false, -1, -1},
        {u"AAAB", u"AAB", -1, true, 1, 3},  // overlapping start after a partial match
        {u"ABABAC", u"ABAC", -1, true, 2, 5},
        {u"ABC", u"", -1, false, -1, -1},
        {u"AB", u"ABC", -1, false, -1, -1},
        {u"ABC", u"BC", 2, false, -1, -1},  // longer than the searched part
        {u"ABC", u"C", 9, false, -1, -1},
        {u"", u"A", -1, false, -1, -1},
        {u"增值税发票", u"发票", -1, true, 3, 4},
    };
    for (const auto& c : cases) {
        // 99 cannot be a result here, so the comparison with -1 shows that the end is also written
        // when nothing is found.
        int start = c.start, end = 99;
        EXPECT_EQ(FindWideSubstring(c.text, c.pattern, &start, &end), c.found) << platform::text::Utf16ToUtf8(c.text);
        EXPECT_EQ(start, c.first);
        EXPECT_EQ(end, c.last);
    }
}

// The text is repaired position by position. In "xbc" against "ABC", x is another letter than A
// and stays, while b and c differ only in case and become B and C. A shorter text grows to the
// reference's length: punctuation is taken over, and other characters become blanks so that a
// missing digit remains visible.
TEST(OcrReconciliationTest, ReconcileOcrText) {
    struct Case { const char* name; std::u16string recognised; const char16_t* reference; const char16_t* expected; } cases[] = {
        {"fullwidth parenthesis from the reference", u"北京科技有限公司(分公司", u"北京科技有限公司（分公司）", u"北京科技有限公司（分公司）"},
        {"fullwidth comma", u"甲乙.丙", u"甲乙，丙", u"甲乙，丙"},
        {"letter case from the reference", u"abc", u"ABC", u"ABC"},
        {"other letters stay", u"xbc", u"ABC", u"xBC"},
        {"digits and ideographs stay", u"12发", u"13票", u"12发"},
        {"shorter text padded with blanks", u"AB", u"AB12", u"AB  "},
        {"shorter text takes the reference's punctuation", u"AB", u"AB-()", u"AB-()"},
        {"longer text keeps its tail", u"ABCDEF", u"AB", u"ABCDEF"},
        // Every fullwidth form shares its first GBK byte, so any of them matches a fullwidth letter.
        {"fullwidth letter case", u"\uFF41\uFF11", u"\uFF21\uFF22", u"\uFF21\uFF22"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The function changes its first argument in place, so each case works on a copy.
        std::u16string r = c.recognised;
        ReconcileOcrText(r, c.reference);
        EXPECT_EQ(platform::text::Utf16ToUtf8(r), platform::text::Utf16ToUtf8(c.expected));
    }
}

TEST(OcrReconciliationTest, ResolveOcrConfusions) {
    struct Case {
        const char* name;
        std::u16string recognised;
        // Other readings for the same positions as the recognised text. A blank offers no
        // alternative, and the strings may be shorter than the text or empty.
        const char16_t* candidates1;
        const char16_t* candidates2;
        const char16_t* reference;
        const char16_t* expected;
    } cases[] = {
        {"l read for 1", u"l23", u"   ", u"   ", u"123", u"123"},
        {"O read for fullwidth zero", u"A\uFF10O", u"   ", u"   ", u"A\uFF10\uFF10", u"A\uFF10\uFF10"},
        {"5 against S without candidate stays", u"5", u" ", u" ", u"S", u"5"},
        {"5 against S with candidate S", u"5", u" ", u"S", u"S", u"S"},
        {"class through a candidate", u"X", u"I", u" ", u"L", u"L"},
        {"nine class", u"g", u" ", u" ", u"9", u"9"},
        {"eight class", u"8", u" ", u" ", u"R", u"R"},
        {"different classes stay", u"8", u" ", u" ", u"9", u"8"},
        {"missing candidates", u"l", u"", u"", u"1", u"1"},
        {"beyond the recognised text nothing changes", u"1", u"11", u"11", u"1I", u"1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::u16string r = c.recognised;
        ResolveOcrConfusions(r, c.candidates1, c.candidates2, c.reference);
        EXPECT_EQ(platform::text::Utf16ToUtf8(r), platform::text::Utf16ToUtf8(c.expected));
    }
}

// Differences are counted over all compared fields together. Exactly one differing character is
// taken as a reading error: it is corrected from the reference and the mask stays all zeros. With
// two or more nothing is corrected and the fields are marked. One wrong character each in seller
// and buyer therefore gives "110000000", although either alone would have been repaired.
TEST(OcrReconciliationTest, CompareInvoiceTextsMask) {
    InvoiceDetailTexts reference;
    reference.sellerName = u"北京销售有限公司";
    reference.buyerName = u"上海购买有限公司";
    reference.goods[0] = {u"钢材", u"吨", "10"};
    reference.goods[1] = {u"水泥", u"袋", "2"};
    // When this argument is empty the goods lines are not compared at all, so a row with wrong
    // goods keeps both its text and a mask of zeros.
    const std::u16string goods = u"钢材¤吨¤10";

    struct Case {
        const char* name;
        // Spoils a copy of the reference, so that what the row changes is the only difference
        // between the two sides. A name one character short counts as one difference, while extra
        // characters past the reference's end count as none.
        void (*change)(InvoiceDetailTexts&);
        std::u16string referenceGoods;
        const char* mask;
        // Receives the recognised texts after the comparison, to tell a corrected field from one
        // left as it was; null where the mask alone is enough.
        void (*check)(const InvoiceDetailTexts& fixed, const InvoiceDetailTexts& reference);
    } cases[] = {
        {"all equal", [](InvoiceDetailTexts&) {}, goods, "000000000", nullptr},
        {"one buyer character: corrected", [](InvoiceDetailTexts& r) { r.buyerName[2] = u'员'; }, goods, "000000000",
         [](const InvoiceDetailTexts& f, const InvoiceDetailTexts& ref) { EXPECT_EQ(f.buyerName, ref.buyerName); }},
        {"two buyer characters", [](InvoiceDetailTexts& r) { r.buyerName[2] = u'员'; r.buyerName[3] = u'员'; }, goods, "010000000",
         [](const InvoiceDetailTexts& f, const InvoiceDetailTexts& ref) { EXPECT_NE(f.buyerName, ref.buyerName); }},
        {"one seller character: corrected", [](InvoiceDetailTexts& r) { r.sellerName[0] = u'南'; }, goods, "000000000",
         [](const InvoiceDetailTexts& f, const InvoiceDetailTexts& ref) { EXPECT_EQ(f.sellerName, ref.sellerName); }},
        {"seller and buyer", [](InvoiceDetailTexts& r) { r.sellerName[0] = u'南'; r.buyerName[0] = u'下'; }, goods, "110000000", nullptr},
        {"seller one short at its end", [](InvoiceDetailTexts& r) { r.sellerName.pop_back(); }, goods, "000000000",
         [](const InvoiceDetailTexts& f, const InvoiceDetailTexts& ref) { EXPECT_EQ(f.sellerName, ref.sellerName); }},
        {"recognised longer than the reference is equal", [](InvoiceDetailTexts& r) { r.sellerName += u"X"; }, goods, "000000000", nullptr},
        {"one character of line 2's name: corrected", [](InvoiceDetailTexts& r) { r.goods[1].name[0] = u'木'; }, goods, "000000000",
         [](const InvoiceDetailTexts& f, const InvoiceDetailTexts& ref) { EXPECT_EQ(f.goods[1].name, ref.goods[1].name); }},
        {"one character of line 1's unit: corrected", [](InvoiceDetailTexts& r) { r.goods[0].unit = u"t"; }, goods, "000000000",
         [](const InvoiceDetailTexts& f, const InvoiceDetailTexts& ref) { EXPECT_EQ(f.goods[0].unit, ref.goods[0].unit); }},
        {"name of line 1 and unit of line 2", [](InvoiceDetailTexts& r) { r.goods[0].name[0] = u'铁'; r.goods[1].unit = u"包"; }, goods,
         "001100000", nullptr},
        {"goods not compared without reference goods", [](InvoiceDetailTexts& r) { r.goods[0].name = u"铁铁"; }, u"", "000000000",
         [](const InvoiceDetailTexts& f, const InvoiceDetailTexts&) { EXPECT_EQ(f.goods[0].name, u"铁铁"); }},
        {"empty reference name not compared", [](InvoiceDetailTexts& r) { r.goods[6].name = u"多余"; }, goods, "000000000", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InvoiceDetailTexts recognised = reference;
        c.change(recognised);
        // A starting value that is no valid mask, so the all-equal row proves that the mask is
        // written even when there is nothing to report.
        std::string mask = "unset", text;
        CompareInvoiceTexts(recognised, reference, c.referenceGoods, mask, text);
        EXPECT_EQ(mask, c.mask);
        if (c.check) c.check(recognised, reference);
    }
}

TEST(OcrReconciliationTest, GoodsLinesText) {
    InvoiceDetailTexts reference;  // empty: nothing compared, nothing corrected
    struct Case { const char* name; std::vector<InvoiceDetailTexts::GoodsLine> lines; std::string expected; } cases[] = {
        {"two lines", {{u"A", u"B", "10"}, {u"C", u"D", "2"}}, "2A" + kSep + "B" + kSep + "10" + kSep + "C" + kSep + "D" + kSep + "2"},
        {"no lines", {}, ""},
        {"a single-blank name is left out", {{u" ", u"kg", "1"}}, "1" + kSep + "kg" + kSep + "1"},
        {"an empty line ends the list", {{u"A", u"", ""}, {u"", u"", ""}, {u"C", u"D", "2"}}, "1A" + kSep + kSep},
        {"Chinese names in GBK", {{u"钢材", u"吨", "1.5"}}, "1" + Gbk("钢材") + kSep + Gbk("吨") + kSep + "1.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InvoiceDetailTexts recognised;
        // Lines not set here stay empty, which is what ends the list.
        for (std::size_t i = 0; i < c.lines.size(); ++i) recognised.goods[i] = c.lines[i];
        std::string mask, text;
        CompareInvoiceTexts(recognised, reference, u"", mask, text);
        EXPECT_EQ(text, c.expected);
        // With an empty reference there is nothing to differ from, so the mask stays clear
        // whatever the lines hold.
        EXPECT_EQ(mask, "000000000");
    }

    // Seven long lines do not fit 513 bytes: whole lines are left out and the count says so.
    InvoiceDetailTexts recognised;
    // A line takes 80 bytes of name, 2 of unit, 3 of digits and two separators of 2, together 89.
    // Five lines with four separators between them and the count make 454 bytes; a sixth would
    // make 545, past the limit of 513.
    for (auto& line : recognised.goods) line = {std::u16string(40, u'钢'), u"吨", "100"};
    std::string mask, text;
    CompareInvoiceTexts(recognised, reference, u"", mask, text);
    std::string line = Gbk("钢钢钢钢钢钢钢钢钢钢钢钢钢钢钢钢钢钢钢钢钢钢钢钢钢钢钢钢钢钢钢钢钢钢钢钢钢钢钢钢") + kSep + Gbk("吨") + kSep + "100";
    // The leading count is the number of lines written, 5, and not the 7 recognised, so a reader
    // can split the text by it.
    std::string five = "5" + line + kSep + line + kSep + line + kSep + line + kSep + line;
    EXPECT_LE(text.size(), kGoodsLinesTextMaxBytes);
    EXPECT_EQ(text, five);
}
