// The goods-list text of a real-time request against the same text built by Python from the lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/TextCodec.h"
#include "tests/velto/records/ScanOracle.h"
#include "velto/records/GoodsListText.h"

using namespace velto::scan;

namespace {

// Builds a detail record from UTF-8 lines and compares the text made from it with the answer of
// the Python oracle, both as hex. Detail and OracleArgument turn the same lines into the two
// inputs, so a case is written once. The second test fills the fixed text field of a
// ScanInvoiceRecord past its end and checks where the text is cut.
struct Line {
    std::string name, unit, quantity;  // UTF-8
};

InvoiceDetailRecord Detail(const std::vector<Line>& lines) {
    InvoiceDetailRecord d;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        d.SetLineName(i, platform::text::Utf8ToUtf16(lines[i].name));
        d.SetLineUnit(i, platform::text::Utf8ToUtf16(lines[i].unit));
        d.SetLineQuantity(i, lines[i].quantity);
    }
    return d;
}

// Byte 0x1F parts the fields of a line and 0x1E the lines, so empty fields and blanks reach the
// oracle intact.
std::string OracleArgument(const std::vector<Line>& lines) {
    std::string arg;
    for (std::size_t i = 0; i < lines.size(); ++i)
        arg += (i ? "\x1e" : "") + lines[i].name + "\x1f" + lines[i].unit + "\x1f" + lines[i].quantity;
    return arg;
}

}  // namespace

TEST(GoodsListText, AgreesWithTheOracle) {
    struct Case { const char* name; std::vector<Line> lines; } cases[] = {
        {"no lines", {}},
        {"two lines", {{"办公用品", "箱", "12.5"}, {"打印纸", "包", "3"}}},
        {"name and unit without quantity", {{"螺丝", "个", ""}}},
        {"a blank name still counts", {{" ", "台", "1"}, {"电脑", "台", "2"}}},
        {"an empty line ends the list", {{"甲", "个", "1"}, {"", "", ""}, {"乙", "个", "2"}}},
        {"nine lines, seven taken",
         {{"一", "a", "1"}, {"二", "b", "2"}, {"三", "c", "3"}, {"四", "d", "4"}, {"五", "e", "5"},
          {"六", "f", "6"}, {"七", "g", "7"}, {"八", "h", "8"}, {"九", "i", "9"}}},
        {"only a quantity", {{"", "", "-2"}}},
        {"names with ¤ and ASCII", {{"A¤B", "kg", "0.5"}}},
    };
    std::vector<scan_test::Query> queries;
    std::vector<std::string> ours;
    for (const Case& c : cases) {
        queries.push_back({"goods", OracleArgument(c.lines)});
        ours.push_back(testsupport::ToHex(BuildGoodsListText(Detail(c.lines))));
    }
    const auto answers = scan_test::AskOracle(queries);
    // Stops here when the counts differ, because the loop below uses one index for ours, answers
    // and cases.
    ASSERT_EQ(answers.size(), queries.size()) << "python3 oracle failed";
    for (std::size_t i = 0; i < answers.size(); ++i) EXPECT_EQ(ours[i], answers[i]) << cases[i].name;

    // Spells out one result without the oracle: the line count, then name and unit each followed
    // by A1 E8, the GBK bytes of ¤, with the empty quantity adding nothing.
    EXPECT_EQ(BuildGoodsListText(Detail({{"螺丝", "个", ""}})),
              "1" + platform::text::Utf8ToGbk("螺丝") + "\xA1\xE8" + platform::text::Utf8ToGbk("个") + "\xA1\xE8");
}

TEST(GoodsListText, LongListsAreCutToTheFieldOnACharacterBoundary) {
    std::vector<Line> lines;
    // A line gives 72 bytes of name and 8 of unit in GBK, so seven lines pass 513 bytes even
    // before the quantities: 7 * 80 = 560.
    for (int i = 0; i < 7; ++i) lines.push_back({std::string(60, 'x') + "名称名称名称", "单位单位", "12345678901234567890"});
    InvoiceDetailRecord detail = Detail(lines);
    ScanInvoiceRecord record;
    record.detail = &detail;
    SetGoodsListText(record);
    const std::string text = FieldText(record.goodsListText);
    EXPECT_EQ(text.size(), 513u);
    const std::string full = BuildGoodsListText(detail);
    ASSERT_GT(full.size(), 513u);
    EXPECT_EQ(full.compare(0, text.size(), text), 0);
    // CutGbk would shorten a text that ended in half a character, so an unchanged result shows
    // that the cut fell between two characters.
    EXPECT_EQ(platform::text::CutGbk(text, 513), text) << "no half character at the end";
    EXPECT_EQ(record.goodsListText.back(), '\0');
}
