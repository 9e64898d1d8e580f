// The confirmation of a value's reading by means other than reading it again: its glyphs against the
// value's other glyphs read as the same symbol, and the tax against the amount.
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/recognition/FieldConfirmation.h"

namespace rec = platform::recognition;

namespace {

// Glyphs drawn as strokes on a small grid of 4 x 4 pixel squares: "#" ink, "." paper.
using Shape = std::vector<std::string>;
const Shape kSeven = {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."};
const Shape kJay = {"#####", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."};
const Shape kSerifSeven = {"#####", "#...#", "#..#.", "..#..", ".#...", ".#...", "##..."};
const Shape kOne = {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."};
constexpr int kSquare = 4, kCellPitch = 30, kGlyphTop = 20;

struct DrawnValue {
    platform::image::GreyImage page;
    std::vector<rec::InkBlob> cells;
};

DrawnValue DrawGlyphs(const std::vector<const Shape*>& glyphs, int noiseSeed = 0) {
    DrawnValue v;
    v.page.width = 40 + kCellPitch * static_cast<int>(glyphs.size()), v.page.height = 80;
    v.page.pixels.assign(static_cast<std::size_t>(v.page.width) * v.page.height, 245);
    unsigned noise = static_cast<unsigned>(noiseSeed) * 2654435761u + 1;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const Shape& s = *glyphs[i];
        const int left = 20 + kCellPitch * static_cast<int>(i);
        for (std::size_t r = 0; r < s.size(); ++r)
            for (std::size_t c = 0; c < s[r].size(); ++c) {
                if (s[r][c] != '#') continue;
                for (int y = 0; y < kSquare; ++y)
                    for (int x = 0; x < kSquare; ++x) {
                        noise = noise * 1103515245u + 12345u;
                        const int grey = noiseSeed != 0 && (noise >> 16) % 11 == 0 ? 200 : 20;  // a few pale pixels
                        v.page.pixels[static_cast<std::size_t>(kGlyphTop + static_cast<int>(r) * kSquare + y) * v.page.width + left +
                                      static_cast<int>(c) * kSquare + x] = static_cast<std::uint8_t>(grey);
                    }
            }
        rec::InkBlob cell{left, kGlyphTop, left + 5 * kSquare, kGlyphTop + 7 * kSquare, 0, 20};
        v.cells.push_back(cell);
    }
    return v;
}

TEST(FellowGlyphs, AGlyphReadAsASymbolItDoesNotLookLikeStandsOut) {
    // "7 7 J" read as "777": the J is unlike both sevens; the sevens are alike; the one is alone.
    const DrawnValue v = DrawGlyphs({&kSeven, &kSeven, &kJay, &kOne}, 3);
    const std::vector<rec::Fellows> f = rec::CompareFellowGlyphs(v.page, v.cells, {"7", "7", "7", "1"});
    ASSERT_EQ(f.size(), 4u);
    EXPECT_EQ(f[0], rec::Fellows::kAlike);
    EXPECT_EQ(f[1], rec::Fellows::kAlike);
    EXPECT_EQ(f[2], rec::Fellows::kUnlike);
    EXPECT_EQ(f[3], rec::Fellows::kNone);
}

// Ink joined to the foot of cell `k` of a drawn value (page pixels from its box's left and from its
// foot, `width` by `height`), the cell's box grown to hold it, as a fleck of noise or toner grows it.
void InkJoinedBelow(DrawnValue& v, std::size_t k, int left, int width, int height) {
    rec::InkBlob& cell = v.cells[k];
    for (int y = cell.bottom; y < cell.bottom + height; ++y)
        for (int x = cell.left + left; x < cell.left + left + width; ++x)
            v.page.pixels[static_cast<std::size_t>(y) * v.page.width + x] = 20;
    cell.bottom += height;
}

TEST(FellowGlyphs, AFleckJoinedToAGlyphsEdgeIsLeftOutOnlyWhereNoRivalLooksLikeWhatIsLeft) {
    struct Case {
        const char* name;
        std::vector<const Shape*> glyphs;
        std::vector<std::string> read;
        int fleckWidth, fleckHeight;  // joined below the first cell's foot, under its stem
        rec::Fellows first;
    };
    const Case cases[] = {
        // A dot three pixels wide and five deep under the seven's stem: the box grows by five rows,
        // beyond the play of two prints, and the seven is still its fellow's print without it.
        {"DotUnderTheStem", {&kSeven, &kSeven, &kOne}, {"7", "7", "1"}, 3, 5, rec::Fellows::kAlike},
        // Ten rows of a stroke's width are more ink than any fleck: no cut leaves them out.
        {"StrokeUnderTheStem", {&kSeven, &kSeven, &kOne}, {"7", "7", "1"}, 4, 10, rec::Fellows::kUnlike},
        // Two ones read as sevens: without the dot the first is the other's print, but as much the
        // print of the value's one, so the dot left out may have been what told it from a one.
        {"WhatIsLeftLooksLikeARival", {&kOne, &kOne, &kOne}, {"7", "7", "1"}, 3, 5, rec::Fellows::kUnlike},
    };
    for (const Case& c : cases) {
        DrawnValue v = DrawGlyphs(c.glyphs);
        InkJoinedBelow(v, 0, 5, c.fleckWidth, c.fleckHeight);
        EXPECT_EQ(rec::CompareFellowGlyphs(v.page, v.cells, c.read)[0], c.first) << c.name;
        // A value's stricter likenesses (a 0 held to the print of another 0) leave no ink out.
        if (c.first == rec::Fellows::kAlike) {
            const rec::Fellows strict = rec::CompareFellowGlyphs(v.page, v.cells, c.read, rec::kSameZero)[0];
            EXPECT_EQ(strict, rec::Fellows::kUnlike) << c.name;
        }
    }
}

TEST(FellowGlyphs, ReadingsThatDifferAreSettledOnlyByAGlyphLikeAConfirmedOne) {
    const DrawnValue v = DrawGlyphs({&kSeven, &kOne, &kSeven, &kOne}, 5);
    rec::CellsReading apart;
    apart.complete = true;
    apart.characters = {"7", "1", "T", "1"};
    apart.confidence = {95, 95, 60, 95};
    apart.crowded.assign(4, false);
    apart.text = "71T1";
    std::string why;
    // The third cell, read "T" apart, looks like the first, read "7" by both readings.
    EXPECT_TRUE(rec::ReadingsAgree(v.page, v.cells, {"7", "1", "7", "1"}, apart, false, why)) << why;
    // Read apart as another symbol at 95, the cell contradicts the first reading: no glyph settles it.
    apart.confidence = {95, 95, 95, 95};
    EXPECT_FALSE(rec::ReadingsAgree(v.page, v.cells, {"7", "1", "7", "1"}, apart, false, why));
    apart.confidence = {95, 95, 60, 95};
    // Read "7" by the first reading in the second cell, nothing confirms it: a one is no seven.
    apart.characters = {"7", "T", "7", "1"};
    EXPECT_FALSE(rec::ReadingsAgree(v.page, v.cells, {"7", "7", "7", "1"}, apart, false, why));
    // Agreeing but unsure apart, with no glyph of its symbol confirmed elsewhere, a value is sure
    // only with a check character that holds.
    apart.characters = {"7", "1", "7", "1"};
    apart.confidence = {95, 30, 95, 30};
    EXPECT_FALSE(rec::ReadingsAgree(v.page, v.cells, {"7", "1", "7", "1"}, apart, false, why));
    const DrawnValue lone = DrawGlyphs({&kSeven, &kOne, &kJay}, 7);
    apart.characters = {"7", "1", "J"};
    apart.confidence = {95, 95, 30};
    apart.crowded.assign(3, false);
    EXPECT_FALSE(rec::ReadingsAgree(lone.page, lone.cells, {"7", "1", "J"}, apart, false, why));
    EXPECT_TRUE(rec::ReadingsAgree(lone.page, lone.cells, {"7", "1", "J"}, apart, true, why)) << why;
}

TEST(FellowGlyphs, ALetterOrDigitOfOneShapeWithAnotherNeedsAFellowGlyph) {
    // An id without a check read "71J": the J (a letter of a seven's shape) stands alone in it; the
    // seven has no other seven beside it either (a one has no letter of its shape in an id).
    const DrawnValue id = DrawGlyphs({&kSeven, &kOne, &kJay, &kJay, &kSeven}, 9);
    const std::vector<rec::InkBlob> value(id.cells.begin(), id.cells.begin() + 3), other(id.cells.begin() + 3, id.cells.end());
    EXPECT_FALSE(rec::LookAlikesConfirmed(id.page, {value, {"7", "1", "J"}}, {}));
    // The other id of the page, in the same print, holds a J of the same glyph and a seven: confirmed.
    EXPECT_TRUE(rec::LookAlikesConfirmed(id.page, {value, {"7", "1", "J"}}, {{other, {"J", "7"}}}));
    // The J's glyph is no seven: read "717", the value stays doubtful even with sevens beside it.
    EXPECT_FALSE(rec::LookAlikesConfirmed(id.page, {value, {"7", "1", "7"}}, {{other, {"J", "7"}}}));
    // Two sevens of one glyph confirm each other.
    const DrawnValue plain = DrawGlyphs({&kSeven, &kSeven}, 11);
    EXPECT_TRUE(rec::LookAlikesConfirmed(plain.page, {plain.cells, {"7", "7"}}, {}));
    // A one of the other value's glyph read "7" here: a glyph unlike every other read as its symbol
    // in the same print was misread in one of them.
    const DrawnValue misread = DrawGlyphs({&kSeven, &kOne, &kSeven, &kSeven}, 13);
    const std::vector<rec::InkBlob> first(misread.cells.begin(), misread.cells.begin() + 2), second(misread.cells.begin() + 2, misread.cells.end());
    EXPECT_FALSE(rec::LookAlikesConfirmed(misread.page, {first, {"7", "7"}}, {{second, {"7", "7"}}}));
    EXPECT_TRUE(rec::LookAlikesConfirmed(misread.page, {first, {"7", "1"}}, {{second, {"7", "7"}}}));
}

// A value drawn with other glyphs of the same print after it: the value's cells are the first
// `first.size()` glyphs, the rest make one fellow value read as `fellowSymbols`.
struct WitnessCase {
    const char* name;
    std::vector<const Shape*> glyphs;
    std::vector<std::string> first;
    std::vector<std::string> apart;
    std::vector<int> apartConfidence;
    bool checked;
    std::vector<std::string> fellowSymbols;
    bool agree;
    bool printSettles = false;  // a print of a witness may settle a sure contradiction (taxpayer ids)
};

void PrintTo(const WitnessCase& c, std::ostream* os) { *os << c.name; }

class GlyphWitnesses : public ::testing::TestWithParam<WitnessCase> {};

TEST_P(GlyphWitnesses, SettleOnlyWhatTheReadingApartLeftOpen) {
    const WitnessCase& c = GetParam();
    const DrawnValue drawn = DrawGlyphs(c.glyphs, 17);
    const std::size_t n = c.first.size();
    const std::vector<rec::InkBlob> value(drawn.cells.begin(), drawn.cells.begin() + static_cast<long>(n));
    std::vector<rec::ValueGlyphs> fellows;
    if (!c.fellowSymbols.empty()) fellows.push_back({{drawn.cells.begin() + static_cast<long>(n), drawn.cells.end()}, c.fellowSymbols});
    rec::CellsReading apart;
    apart.complete = true;
    apart.characters = c.apart;
    apart.confidence = c.apartConfidence;
    apart.crowded.assign(n, false);
    for (const std::string& a : c.apart) apart.text += a;
    std::string why;
    EXPECT_EQ(rec::ReadingsAgree(drawn.page, value, c.first, apart, c.checked, why, fellows, static_cast<std::size_t>(-1), nullptr,
                                 c.printSettles),
              c.agree)
        << why;
}

INSTANTIATE_TEST_SUITE_P(
    Readings, GlyphWitnesses,
    ::testing::Values(
        // Unsure apart, the seven looks like a seven of a sum read surely: confirmed by its glyph.
        WitnessCase{"FellowOfItsSymbol", {&kSeven, &kOne, &kSeven}, {"7", "1"}, {"T", "1"}, {60, 95}, false, {"7"}, true},
        // The fellow glyph is read as another symbol: it witnesses nothing for the seven.
        WitnessCase{"FellowOfAnotherSymbol", {&kSeven, &kOne, &kSeven}, {"7", "1"}, {"T", "1"}, {60, 95}, false, {"1"}, false},
        // A one of the sum's is no witness for a seven, though read as one.
        WitnessCase{"FellowOfAnotherShape", {&kSeven, &kOne, &kOne}, {"7", "1"}, {"T", "1"}, {60, 95}, false, {"7"}, false},
        // Without a check character a sure reading apart as another symbol stands, whatever the glyph.
        WitnessCase{"SurelyOtherwiseUnchecked", {&kSeven, &kOne, &kSeven}, {"7", "1"}, {"T", "1"}, {95, 95}, false, {"7"}, false},
        // Unless a third reading settles it: the glyph is a print of a seven read surely elsewhere, to
        // the pixel, and like no glyph read as the symbol read apart.
        WitnessCase{"SurelyOtherwiseUncheckedPrintOfItsSymbol", {&kSeven, &kOne, &kSeven}, {"7", "1"}, {"T", "1"}, {95, 95}, false, {"7"}, true, true},
        // Only alike, as a seven of another face is, it is no third reading.
        WitnessCase{"SurelyOtherwiseUncheckedOnlyAlike", {&kSeven, &kOne, &kSerifSeven}, {"7", "1"}, {"T", "1"}, {95, 95}, false, {"7"}, false, true},
        // A print of a seven that looks like a glyph read as a T as well settles nothing.
        WitnessCase{"SurelyOtherwiseUncheckedLikeTheSymbolReadApart", {&kSeven, &kOne, &kSeven, &kSeven}, {"7", "1"}, {"T", "1"}, {95, 95}, false, {"7", "T"}, false, true},
        // The first reading's symbol has no print elsewhere: the contradiction stands.
        WitnessCase{"SurelyOtherwiseUncheckedNoPrint", {&kSeven, &kOne, &kOne}, {"7", "1"}, {"T", "1"}, {95, 95}, false, {"1"}, false, true},
        // With one that holds, the other characters confirmed leave the check one symbol for the
        // cell read otherwise: the one read first.
        WitnessCase{"SurelyOtherwiseChecked", {&kSeven, &kOne, &kJay}, {"7", "1", "J"}, {"7", "1", "T"}, {95, 95, 95}, true, {}, true},
        // Two cells left open are more than the check settles.
        WitnessCase{"TwoOpenCellsChecked", {&kSeven, &kOne, &kJay, &kJay}, {"7", "1", "J", "J"}, {"T", "1", "T", "T"}, {95, 95, 95, 95}, true, {}, false},
        // Read apart as a symbol whose glyph it looks like (a J beside it read "J" by both readings):
        // the first reading is refuted, check or none.
        WitnessCase{"LooksLikeTheSymbolReadApart", {&kJay, &kOne, &kJay}, {"J", "1", "7"}, {"J", "1", "J"}, {95, 95, 95}, true, {}, false},
        // A glyph unlike the others read as its symbol: refused without a check, the one open cell
        // with one.
        WitnessCase{"UnlikeItsFellowsUnchecked", {&kSeven, &kOne, &kSeven, &kJay}, {"7", "1", "7", "7"}, {"7", "1", "7", "7"}, {95, 95, 95, 95}, false, {}, false},
        WitnessCase{"UnlikeItsFellowsChecked", {&kSeven, &kOne, &kSeven, &kJay}, {"7", "1", "7", "7"}, {"7", "1", "7", "7"}, {95, 95, 95, 95}, true, {}, true},
        WitnessCase{"UnlikeAndAnotherOpenChecked", {&kSeven, &kOne, &kSeven, &kJay}, {"7", "1", "7", "7"}, {"7", "T", "7", "7"}, {95, 95, 95, 95}, true, {}, false},
        // Two prints read "7" by both readings, unlike each other (a seven and a J): the one that looks
        // like a seven of a sum read surely (of a face with serifs: alike, no print of it to the pixel)
        // is taken for one, and the check settles the other alone.
        WitnessCase{"UnlikePairOneLikeAFellowChecked", {&kSeven, &kOne, &kJay, &kSerifSeven}, {"7", "1", "7"}, {"7", "1", "7"}, {95, 95, 95}, true, {"7"}, true},
        // Without a check nothing settles the other.
        WitnessCase{"UnlikePairOneLikeAFellowUnchecked", {&kSeven, &kOne, &kJay, &kSerifSeven}, {"7", "1", "7"}, {"7", "1", "7"}, {95, 95, 95}, false, {"7"}, false},
        // No fellow glyph of a seven (one read "1" witnesses nothing): two cells open.
        WitnessCase{"UnlikePairNoFellowChecked", {&kSeven, &kOne, &kJay, &kSerifSeven}, {"7", "1", "7"}, {"7", "1", "7"}, {95, 95, 95}, true, {"1"}, false},
        // The check settles one cell: with another left open by the reading apart, none.
        WitnessCase{"UnlikePairAndAnotherOpenChecked", {&kSeven, &kOne, &kJay, &kSerifSeven}, {"7", "1", "7"}, {"7", "T", "7"}, {95, 95, 95}, true, {"7"}, false},
        // The print like a fellow's seven, read apart as another symbol, is no seven both readings
        // agree on: both stay open.
        WitnessCase{"UnlikePairLikeAFellowReadOtherwiseApart", {&kSeven, &kOne, &kJay, &kSerifSeven}, {"7", "1", "7"}, {"T", "1", "7"}, {70, 95, 95}, true, {"7"}, false}),
    [](const ::testing::TestParamInfo<WitnessCase>& i) { return std::string(i.param.name); });

struct UnderBarCase {
    const char* name;
    std::vector<std::string> apart;
    std::vector<int> apartConfidence;
    std::vector<bool> crowded;
    bool confirmed;
};

void PrintTo(const UnderBarCase& c, std::ostream* os) { *os << c.name; }

class UnderTheBar : public ::testing::TestWithParam<UnderBarCase> {};

// The first reading "7J1" left its J under the bar (at 62): only a reading apart that takes that very
// cell, alone, for a J above the bar itself lets it pass; the cells read surely need no more here.
TEST_P(UnderTheBar, ACharacterUnderTheBarMustPassItApart) {
    const UnderBarCase& c = GetParam();
    rec::CellsReading apart;
    apart.characters = c.apart;
    apart.confidence = c.apartConfidence;
    apart.crowded = c.crowded;
    EXPECT_EQ(rec::UnderBarCharactersConfirmed({"7", "J", "1"}, {96, 62, 93}, apart), c.confirmed);
}

INSTANTIATE_TEST_SUITE_P(
    Readings, UnderTheBar,
    ::testing::Values(UnderBarCase{"ReadAgainAboveTheBar", {"7", "J", "1"}, {95, 88, 40}, {false, false, false}, true},
                      UnderBarCase{"ReadAgainButUnderTheBar", {"7", "J", "1"}, {95, 70, 95}, {false, false, false}, false},
                      UnderBarCase{"ReadAsAnotherSymbol", {"7", "7", "1"}, {95, 97, 95}, {false, false, false}, false},
                      UnderBarCase{"CrowdedCell", {"7", "J", "1"}, {95, 90, 95}, {false, true, false}, false},
                      UnderBarCase{"NothingReadThere", {"7", "", "1"}, {95, 0, 95}, {false, false, false}, false},
                      UnderBarCase{"CellsMissing", {"7", "J"}, {95, 90}, {false, false}, false}),
    [](const ::testing::TestParamInfo<UnderBarCase>& i) { return std::string(i.param.name); });

// A value whose check character holds may leave one character under the bar to the check, which
// names the one symbol that cell can hold once every other character is confirmed; a second open
// character, or a check that does not hold, leaves the value doubtful, and so does a glyph that looks
// like another read as the symbol read apart there. A sure value names the cell it left to the check
// (none where every character was confirmed): a later doubt about another cell finds the check spent.
struct LeftToCheckCase {
    const char* name;
    std::vector<const Shape*> glyphs;
    std::vector<std::string> first;
    std::vector<int> firstConfidence;
    std::vector<std::string> apart;
    std::vector<int> apartConfidence;
    bool checked;
    bool sure;
    std::vector<std::size_t> leftToTheCheck;  // where sure
};

void PrintTo(const LeftToCheckCase& c, std::ostream* os) { *os << c.name; }

class LeftToTheCheck : public ::testing::TestWithParam<LeftToCheckCase> {};

TEST_P(LeftToTheCheck, OneCharacterUnderTheBarAtMost) {
    const LeftToCheckCase& c = GetParam();
    const DrawnValue drawn = DrawGlyphs(c.glyphs, 19);
    rec::CellsReading apart;
    apart.complete = true;
    apart.characters = c.apart;
    apart.confidence = c.apartConfidence;
    apart.crowded.assign(c.apart.size(), false);
    for (const std::string& a : c.apart) apart.text += a;
    std::size_t open = drawn.cells.size();
    const bool settled =
        rec::UnderBarCharactersSettled(drawn.page, drawn.cells, c.first, c.firstConfidence, apart, {}, c.checked ? &open : nullptr);
    std::string why;
    std::vector<std::size_t> left = {99};
    const bool sure = settled && rec::ReadingsAgree(drawn.page, drawn.cells, c.first, apart, c.checked, why, {}, open, &left);
    EXPECT_EQ(sure, c.sure) << why;
    if (sure) {
        EXPECT_EQ(left, c.leftToTheCheck);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Readings, LeftToTheCheck,
    ::testing::Values(
        LeftToCheckCase{"ReadOtherwiseApart", {&kSeven, &kOne, &kJay, &kOne}, {"7", "1", "J", "1"}, {98, 98, 40, 98}, {"7", "1", "1", "1"},
                        {98, 98, 60, 98}, true, true, {2}},
        LeftToCheckCase{"NothingReadApart", {&kSeven, &kOne, &kJay, &kOne}, {"7", "1", "J", "1"}, {98, 98, 10, 98}, {"7", "1", "", "1"},
                        {98, 98, 0, 98}, true, true, {2}},
        LeftToCheckCase{"EveryCharacterConfirmed", {&kSeven, &kOne, &kJay, &kOne}, {"7", "1", "J", "1"}, {98, 98, 98, 98},
                        {"7", "1", "J", "1"}, {98, 98, 98, 98}, true, true, {}},
        LeftToCheckCase{"WithoutACheck", {&kSeven, &kOne, &kJay, &kOne}, {"7", "1", "J", "1"}, {98, 98, 40, 98}, {"7", "1", "1", "1"},
                        {98, 98, 60, 98}, false, false, {}},
        LeftToCheckCase{"TwoUnderTheBar", {&kSeven, &kOne, &kJay, &kOne}, {"7", "1", "J", "1"}, {40, 98, 40, 98}, {"1", "1", "1", "1"},
                        {60, 98, 60, 98}, true, false, {}},
        LeftToCheckCase{"AnotherCellReadOtherwise", {&kSeven, &kOne, &kJay, &kOne}, {"7", "1", "J", "1"}, {98, 98, 40, 98},
                        {"J", "1", "1", "1"}, {95, 98, 60, 98}, true, false, {}},
        LeftToCheckCase{"LooksLikeTheSymbolReadApart", {&kSeven, &kOne, &kSeven, &kOne}, {"7", "1", "J", "1"}, {98, 98, 40, 98},
                        {"7", "1", "7", "1"}, {98, 98, 95, 98}, true, false, {}}),
    [](const ::testing::TestParamInfo<LeftToCheckCase>& i) { return std::string(i.param.name); });

// Without a check, a character under the bar that the reading apart takes unsurely for another symbol
// (or for more than one, or for none) is settled only by being a print of a glyph both readings gave
// surely as it, and of none so read as the other symbol; a reading apart sure of the other symbol stands.
struct UnsureApartCase {
    const char* name;
    std::vector<const Shape*> glyphs;
    std::vector<std::string> first;
    std::string apartThere;  // the reading apart of cell 2
    int apartConfidence;
    bool crowded;
    bool sure;
};

void PrintTo(const UnsureApartCase& c, std::ostream* os) { *os << c.name; }

class UnsureApart : public ::testing::TestWithParam<UnsureApartCase> {};

TEST_P(UnsureApart, SettledByAPrintOfTheFirstReadingAlone) {
    const UnsureApartCase& c = GetParam();
    const DrawnValue drawn = DrawGlyphs(c.glyphs);
    rec::CellsReading apart;
    apart.complete = true;
    apart.characters = c.first;
    apart.characters[2] = c.apartThere;
    apart.confidence = {98, 98, c.apartConfidence, 98};
    apart.crowded = {false, false, c.crowded, false};
    for (const std::string& a : apart.characters) apart.text += a;
    const std::vector<int> firstConfidence = {98, 98, 40, 98};
    const bool settled = rec::UnderBarCharactersSettled(drawn.page, drawn.cells, c.first, firstConfidence, apart, {});
    EXPECT_EQ(settled, c.sure);
    std::string why;
    EXPECT_EQ(settled && rec::ReadingsAgree(drawn.page, drawn.cells, c.first, apart, false, why, {}, drawn.cells.size(),
                                            nullptr, true),
              c.sure)
        << why;
}

INSTANTIATE_TEST_SUITE_P(
    Readings, UnsureApart,
    ::testing::Values(
        UnsureApartCase{
            "OtherSymbolUnsurely", {&kSeven, &kOne, &kSeven, &kOne}, {"7", "1", "7", "1"}, "T", 55, false, true},
        UnsureApartCase{
            "MoreThanOneCharacter", {&kSeven, &kOne, &kSeven, &kOne}, {"7", "1", "7", "1"}, "T", 85, true, true},
        UnsureApartCase{"NothingReadApart", {&kSeven, &kOne, &kSeven, &kOne}, {"7", "1", "7", "1"}, "", 0, false, true},
        UnsureApartCase{
            "OtherSymbolSurely", {&kSeven, &kOne, &kSeven, &kOne}, {"7", "1", "7", "1"}, "T", 95, false, false},
        UnsureApartCase{
            "NoPrintOfTheFirstReading", {&kSeven, &kOne, &kJay, &kOne}, {"7", "1", "J", "1"}, "T", 55, false, false},
        UnsureApartCase{"APrintOfTheOtherSymbolToo",
                        {&kSeven, &kOne, &kSeven, &kSeven},
                        {"7", "1", "7", "T"},
                        "T",
                        55,
                        false,
                        false}),
    [](const ::testing::TestParamInfo<UnsureApartCase>& i) { return std::string(i.param.name); });

struct TwoOpenCase {
    const char* name;
    const char* id;     // as read first
    const char* apart;  // as read apart
    std::size_t a, b;   // the two cells left open
    bool settled;
    const char* offeredA = "";  // what another reading offered in each of them
    const char* offeredB = "";
    bool fleckA = false, fleckB = false;  // read alike by every reading, in question only for a fleck
};

void PrintTo(const TwoOpenCase& c, std::ostream* os) { *os << c.name; }

class TwoCellsLeftToTheCheck : public ::testing::TestWithParam<TwoOpenCase> {};

// Two cells of a unified social credit code left open (two prints of one symbol unlike each other):
// one misread character always breaks the check, two keep it by chance, so the check settles both
// only where no pair of symbols their glyphs may be taken for would keep it.
TEST_P(TwoCellsLeftToTheCheck, SettledOnlyWhereNoPairOfMisreadingsKeepsIt) {
    const TwoOpenCase& c = GetParam();
    std::vector<std::string> first;
    for (const char* p = c.id; *p != '\0'; ++p) first.emplace_back(1, *p);
    rec::CellsReading apart;
    for (const char* p = c.apart; *p != '\0'; ++p) apart.characters.emplace_back(1, *p), apart.confidence.push_back(95), apart.crowded.push_back(false);
    apart.Recount();
    EXPECT_EQ(rec::CheckSettlesTwo(first, apart, c.a, c.b, c.offeredA, c.offeredB, c.fleckA, c.fleckB), c.settled);
}

INSTANTIATE_TEST_SUITE_P(
    Readings, TwoCellsLeftToTheCheck,
    ::testing::Values(
        // Its two 5s: no misreading of the two, nor of either alone, holds.
        TwoOpenCase{"NoPairKeepsIt", "91642355KL3M2DGB6A", "91642355KL3M2DGB6A", 6, 7, true},
        // Its two 0s: a Q and a 6 in their place hold as well.
        TwoOpenCase{"ALookAlikePairKeepsIt", "91016088NEU23DN3D2", "91016088NEU23DN3D2", 2, 5, false},
        // The second 5 read apart as an E: a 9 in the first's place with it holds.
        TwoOpenCase{"TheReadingApartKeepsIt", "91642355KL3M2DGB6A", "9164235EKL3M2DGB6A", 6, 7, false},
        // Another reading offered an M and an A for the two 5s, no look-alikes of a 5: together they
        // hold, so that reading stands against the check; either alone beside a 5's look-alikes does not.
        TwoOpenCase{"WhatAnotherReadingOfferedKeepsIt", "91642355KL3M2DGB6A", "91642355KL3M2DGB6A", 6, 7, false, "M", "A"},
        TwoOpenCase{"OneOfferedKeepsNothing", "91642355KL3M2DGB6A", "91642355KL3M2DGB6A", 6, 7, true, "M", ""},
        // A reading offers the symbol it read among its choices: the number as read is no rival of itself.
        TwoOpenCase{"TheirOwnSymbolsOfferedKeepNothing", "91642355KL3M2DGB6A", "91642355KL3M2DGB6A", 6, 7, true, "5M",
                    "5"},
        // A B read alike by every reading beside a 6 settled by the check alone: an R and an E in their
        // places hold, but no fleck makes a B of an R; of an 8 it may, and an 8 there holds with no
        // look-alike of the 6. A J, which a fleck closes into a 3, holds in a 3's place with an R.
        TwoOpenCase{"ALookAlikePairOfAFleckedCellKeepsIt", "91324079CNU67AM9BD", "91324079CNU67AM9BD", 16, 11, false,
                    "B"},
        TwoOpenCase{"NothingAFleckMakesKeepsIt", "91324079CNU67AM9BD", "91324079CNU67AM9BD", 16, 11, true, "B", "",
                    true},
        TwoOpenCase{"WhatAFleckMakesKeepsIt", "91324079CNU67AM9BD", "91324079CNU67AM9BD", 2, 16, false, "3", "", true},
        TwoOpenCase{"CheckFails", "91642355KL3M2DGB6B", "91642355KL3M2DGB6B", 6, 7, false},
        TwoOpenCase{"OneCell", "91642355KL3M2DGB6A", "91642355KL3M2DGB6A", 6, 6, false},
        TwoOpenCase{"NotEighteen", "9164235KL3M2DGB6A", "9164235KL3M2DGB6A", 5, 6, false}),
    [](const ::testing::TestParamInfo<TwoOpenCase>& i) { return std::string(i.param.name); });

struct TaxCase {
    const char* name;
    const char* amount;
    const char* tax;
    bool fits;
};

void PrintTo(const TaxCase& c, std::ostream* os) { *os << c.name; }

class TaxAgainstAmount : public ::testing::TestWithParam<TaxCase> {};

TEST_P(TaxAgainstAmount, FitsOnlyATaxAtARateInUse) {
    const TaxCase& c = GetParam();
    EXPECT_EQ(rec::TaxFitsAmount(c.amount, c.tax), c.fits);
}

INSTANTIATE_TEST_SUITE_P(Sums, TaxAgainstAmount,
                         ::testing::Values(TaxCase{"ThirteenPercent", "855108.02", "111164.04", true},
                                           TaxCase{"ThreePercent", "855108.02", "25653.24", true},
                                           TaxCase{"ADigitMisread", "855108.02", "25053.24", false},
                                           TaxCase{"ACentOffByRounding", "1234.56", "160.50", true},
                                           TaxCase{"OneAndAHalfPercent", "2000.00", "30.00", true},
                                           TaxCase{"NoTax", "118.00", "0.00", true},
                                           // Nothing is due at no rate on any line: a cent there is the
                                           // 1 % tax of a small amount, never the 0 % one of a larger.
                                           TaxCase{"ACentAtNoRate", "90.58", "0.01", false},
                                           TaxCase{"ACentAtOnePercent", "1.45", "0.01", true},
                                           TaxCase{"RedInvoice", "-1000.00", "-60.00", true},
                                           TaxCase{"SignsDiffer", "-1000.00", "60.00", false},
                                           TaxCase{"NotASum", "12.3", "1.60", false},
                                           TaxCase{"TwoPoints", "12..30", "1.60", false}),
                         [](const ::testing::TestParamInfo<TaxCase>& i) { return std::string(i.param.name); });

struct HeldCase {
    const char* name;
    const char* amount;
    std::vector<std::size_t> amountPlaces;
    const char* tax;
    std::vector<std::size_t> taxPlaces;
    bool amountHeld, taxHeld;
};

void PrintTo(const HeldCase& c, std::ostream* os) { *os << c.name; }

class SumsWeighedTogether : public ::testing::TestWithParam<HeldCase> {};

TEST_P(SumsWeighedTogether, SettleOnlyDigitsNoOtherFittingPairChanges) {
    const HeldCase& c = GetParam();
    const rec::SumsHeld held = rec::SumsHeldTogether(c.amount, c.amountPlaces, c.tax, c.taxPlaces);
    EXPECT_EQ(held.amount, c.amountHeld);
    EXPECT_EQ(held.tax, c.taxHeld);
}

INSTANTIATE_TEST_SUITE_P(
    Sums, SumsWeighedTogether,
    ::testing::Values(
        // 6 % of 14530.65 is 871.84: another units digit of the amount moves the tax by 0.06 a yuan,
        // which no other hundreds digit or first decimal of the tax makes up for.
        HeldCase{"BothSettled", "14530.65", {4}, "871.84", {0, 4}, true, true},
        // The amount's cents move its 6 % by less than a cent; the tax's first decimal is its own.
        HeldCase{"CentsLeftTheTaxSettled", "703.41", {4, 5}, "42.20", {3}, false, true},
        // Another hundreds digit of the amount moves its 3 % by whole yuan: the tax's units follow it.
        HeldCase{"TheTaxFollowsTheAmount", "325289.81", {4, 5, 7}, "9758.69", {3}, false, false},
        // The tax's last digit fits a cent either side.
        HeldCase{"TheTaxsLastDigit", "1397325.13", {}, "181652.27", {8}, true, false},
        // 3.93 is 11 % of 35.86 to the cent less: a digit misread there would fit as well.
        HeldCase{"AnotherRateFits", "35.86", {}, "3.23", {2}, true, false},
        // 5967675.91 at 3 % is 179030.28: the pair as read fits no rate.
        HeldCase{"ThePairDoesNotFit", "5967675.91", {}, "179030.23", {4, 8}, false, false},
        HeldCase{"APlaceOnThePoint", "703.41", {3}, "42.20", {}, false, false},
        HeldCase{"APlacePastTheSum", "703.41", {}, "42.20", {5}, false, false},
        HeldCase{"SixAmountPlaces", "1234567.89", {0, 1, 2, 3, 4, 5}, "160493.83", {}, false, false},
        HeldCase{"RedInvoice", "-14530.65", {5}, "-871.84", {1, 5}, true, true}),
    [](const ::testing::TestParamInfo<HeldCase>& i) { return std::string(i.param.name); });

struct LookAlikeHeldCase {
    const char* name;
    const char* amount;
    std::vector<std::size_t> amountPlaces;
    std::vector<std::string> amountRivals;
    const char* tax;
    std::vector<std::size_t> taxPlaces;
    std::vector<std::string> taxRivals;
    bool amountHeld, taxHeld;
};

void PrintTo(const LookAlikeHeldCase& c, std::ostream* os) { *os << c.name; }

class SumsWeighedTogetherAsLookAlikes : public ::testing::TestWithParam<LookAlikeHeldCase> {};

TEST_P(SumsWeighedTogetherAsLookAlikes, SettleOnlyDigitsNoFittingPairOfLookAlikesChanges) {
    const LookAlikeHeldCase& c = GetParam();
    const rec::SumsHeld held =
        rec::SumsHeldTogether(c.amount, c.amountPlaces, c.tax, c.taxPlaces, c.amountRivals, c.taxRivals);
    EXPECT_EQ(held.amount, c.amountHeld);
    EXPECT_EQ(held.tax, c.taxHeld);
}

INSTANTIATE_TEST_SUITE_P(
    Sums, SumsWeighedTogetherAsLookAlikes,
    ::testing::Values(
        // 13 % of 1997.74 is 259.71. Any digit in those places leaves both open; the amount's 7 read as a
        // 1 or a 2 moves the tax by 0.78 a yuan or more, which no look-alike of the tax's 2 or 7 makes up.
        LookAlikeHeldCase{"NoLookAlikeFits", "1997.74", {5}, {"12"}, "259.71", {0, 4}, {"1379", "12"}, true, true},
        // 74454.72 at 6 % is 4467.28: the amount's 2 read for a 7 and the tax's 1 for a 4 fit together.
        LookAlikeHeldCase{"LookAlikesFitTogether", "24454.72", {0}, {"1379"}, "1467.28", {0}, {"0247"}, false, false},
        // The amount's last digit moves its 6 % by less than a cent: there no look-alike is refuted.
        LookAlikeHeldCase{"TheAmountsCentsStayOpen", "2412.02", {0, 3, 6}, {"1379", "0247", "1379"}, "217.08", {0, 2},
                          {"1379", "058"}, false, true},
        // Six places of the amount, each with its look-alikes only, are few enough pairs to weigh.
        LookAlikeHeldCase{"SixPlacesOfLookAlikes", "3487127.82", {0, 1, 2, 3, 4, 5},
                          {"2589", "19", "0369", "12", "0247", "1379"}, "313841.50", {}, {}, true, true},
        // A digit without rivals (a 0 whose foot alone a rule took) holds as read; given its look-alikes,
        // the amount's last digit stays open: 13 % of 535.32 is 69.59, and of 535.31 as well.
        LookAlikeHeldCase{"ADigitWithoutRivals", "535.32", {5}, {""}, "69.59", {}, {}, true, true},
        LookAlikeHeldCase{"ADigitWithRivals", "535.32", {5}, {"1379"}, "69.59", {}, {}, false, true},
        LookAlikeHeldCase{"RivalsNotOneToAPlace", "535.32", {5}, {"1379"}, "69.59", {}, {"0348"}, false, false}),
    [](const ::testing::TestParamInfo<LookAlikeHeldCase>& i) { return std::string(i.param.name); });

struct SinglingCase {
    const char* name;
    const char* sum;
    std::vector<std::size_t> places;
    const char* partner;
    bool isAmount;
    bool settled;
};

void PrintTo(const SinglingCase& c, std::ostream* os) { *os << c.name; }

class PartnerOfASum : public ::testing::TestWithParam<SinglingCase> {};

TEST_P(PartnerOfASum, SettlesOnlyDigitsNoLookAlikeOfWhichFits) {
    const SinglingCase& c = GetParam();
    const auto fits = [&](const std::string& s) { return c.isAmount ? rec::TaxFitsAmount(s, c.partner) : rec::TaxFitsAmount(c.partner, s); };
    EXPECT_EQ(rec::PartnerSinglesOut(c.sum, c.places, fits), c.settled);
}

INSTANTIATE_TEST_SUITE_P(
    Sums, PartnerOfASum,
    ::testing::Values(
        // 9 % of 50160.82 is 4514.47: the 7 may have been a 1 or a 2 (its bar lost or its foot added),
        // neither of which the amount fits, though it fits a 6 or an 8 there, which no stroke makes of it.
        SinglingCase{"TheTaxsLastSevenAndItsFirstFour", "4514.47", {0, 6}, "50160.82", false, true},
        // 13 % of 14.00 is 1.82: the 2 may have been a 3, and the amount fits 1.83 as well.
        SinglingCase{"ALastDigitItsNeighbourMayBe", "1.82", {3}, "14.00", false, false},
        // Another cent of the amount moves its 9 % by less than a cent.
        SinglingCase{"TheAmountsCents", "50160.82", {7}, "4514.47", true, false},
        // 1 % of 20.46 and of 20.40 alike: the 6 may be a 0 whose gap a rule closed.
        SinglingCase{"ALookAlikeFitsAsWell", "20.46", {4}, "0.20", true, false},
        SinglingCase{"TheSumAsReadDoesNotFit", "4514.41", {6}, "50160.82", false, false},
        SinglingCase{"APlaceOnThePoint", "4514.47", {4}, "50160.82", false, false},
        SinglingCase{"APlacePastTheSum", "4514.47", {7}, "50160.82", false, false},
        SinglingCase{"NothingInQuestion", "4514.47", {}, "50160.82", false, true}),
    [](const ::testing::TestParamInfo<SinglingCase>& i) { return std::string(i.param.name); });

// A sum's cells as a monospaced face sets them, 23 pixels apart, 17 wide and 28 high: its "¥" in the
// first place, each character of `printed` in its own place after it; a point is left out, as a rule
// erased with it leaves its place empty.
struct LostPointCase {
    const char* name;
    std::string printed;
    std::vector<rec::ErasedRule> rules;
    int unsureCell;         // a cell read below the bar (-1: none)
    const char* expected;
};

void PrintTo(const LostPointCase& c, std::ostream* os) { *os << c.name; }

class SumsPointOnARule : public ::testing::TestWithParam<LostPointCase> {};

TEST_P(SumsPointOnARule, IsPutBeforeTheLastTwoDigitsOnlyWhereARuleTookItsPlace) {
    const LostPointCase& c = GetParam();
    std::vector<rec::InkBlob> cells{{0, 100, 20, 128}};
    rec::CellsReading apart;
    apart.characters.push_back("¥");
    for (std::size_t k = 0; k < c.printed.size(); ++k) {
        if (c.printed[k] == '.') continue;
        const int left = 23 * static_cast<int>(k + 1);
        cells.push_back({left, 100, left + 17, 128});
        apart.characters.push_back(std::string(1, c.printed[k]));
    }
    apart.confidence.assign(cells.size(), 95);
    apart.crowded.assign(cells.size(), false);
    if (c.unsureCell >= 0) apart.confidence[static_cast<std::size_t>(c.unsureCell)] = 60;
    apart.Recount();
    EXPECT_EQ(rec::SumWithPointLostToRule(cells, apart, c.rules), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sums, SumsPointOnARule,
    ::testing::Values(
        LostPointCase{"AnUprightRuleThroughItsPlace", "183555.35", {{161, 0, 169, 300, {}}}, -1, "183555.35"},
        LostPointCase{"ARuleAlongTheFeet", "2475.40", {{-50, 124, 400, 132, {}}}, -1, "2475.40"},
        LostPointCase{"TheFewestDigits", "7.72", {{-50, 124, 400, 132, {}}}, -1, "7.72"},
        // The rule along the tops runs over the point's place but not where a point stands.
        LostPointCase{"ARuleAlongTheTops", "2475.40", {{-50, 96, 400, 104, {}}}, -1, ""},
        LostPointCase{"AnUprightRuleThroughADigit", "183555.35", {{50, 0, 58, 300, {}}}, -1, ""},
        LostPointCase{"NoRule", "183555.35", {}, -1, ""},
        // Two places empty: a digit may have gone with the point.
        LostPointCase{"ADigitsPlaceEmptyBeside", "2475..40", {{-50, 124, 400, 132, {}}}, -1, ""},
        // A place empty after the "¥" as well: a digit may have gone with a rule there.
        LostPointCase{"ADigitsPlaceEmptyAfterTheYuan", ".2475.40", {{-50, 124, 400, 132, {}}}, -1, ""},
        // No place empty: the digits hold no point's place.
        LostPointCase{"NoPlaceForAPoint", "247540", {{-50, 124, 400, 132, {}}}, -1, ""},
        LostPointCase{"ACellBelowTheBar", "2475.40", {{-50, 124, 400, 132, {}}}, 3, ""}),
    [](const ::testing::TestParamInfo<LostPointCase>& i) { return std::string(i.param.name); });

// Digits for the comparison beside an erased rule: an 8 and a 0 differ only across their waist.
const Shape kZero = {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."};
const Shape kEight = {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."};
const Shape kTwo = {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"};
const Shape kFour = {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."};
const Shape kSix = {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."};
const Shape kNine = {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."};
const Shape kThree = {"####.", "....#", "....#", ".###.", "....#", "....#", "####."};
const Shape kFive = {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."};
// A 1 of a face whose base reaches out either side of its stem, further than its flag does.
const Shape kBasedOne = {"..#..", ".##..", "#.#..", "..#..", "..#..", "..#..", "#####"};

struct BesideRuleCase {
    const char* name;
    const Shape* drawn;       // the digit printed under the rule (cell 0)
    char read;                // as both readings took it
    int ruleRow, ruleRows;    // the grid rows the rule lay on across cell 0 (and `ruleReach` cells more)
    int ruleReach;
    bool upright;             // the rule runs down through cell 0 instead
    std::vector<const Shape*> fellows;
    std::string fellowSymbols;
    bool print;
    int ruleThinner = 0;      // pixels the rule falls short of its last grid row
    int paleEvery = 0;        // cell 0 printed rough: one of every so many of its pixels left pale
    bool inkBox = false;      // cell 0 is the box of the ink the erasing left, not the printed glyph's
    int uprightColumn = 2;    // the grid column of cell 0 an upright rule begins at (-1: just left of it)
    int uprightColumns = 1;   // and how many grid columns wide it is
    int ruleGrey = 20;        // the rule's grey as printed (a coloured rule scans paler than the ink)
};

void PrintTo(const BesideRuleCase& c, std::ostream* os) { *os << c.name; }

// The glyphs drawn as case `c` lays out: the page as printed, with the rule over them, the copy its
// erasing left (the rule's rows paper again, and with them the digits' ink there), the rule, and the
// cell of the digit under it as its ink is left.
struct RuleOverGlyphs {
    DrawnValue drawn;
    platform::image::GreyImage withRule, erased;
    rec::ErasedRule rule;
    rec::InkBlob cell;
};

RuleOverGlyphs DrawRuleOverGlyphs(const BesideRuleCase& c) {
    std::vector<const Shape*> glyphs = {c.drawn};
    glyphs.insert(glyphs.end(), c.fellows.begin(), c.fellows.end());
    RuleOverGlyphs out{DrawGlyphs(glyphs), {}, {}, {}, {}};
    DrawnValue& drawn = out.drawn;
    if (c.paleEvery > 0)
        for (int y = drawn.cells[0].top; y < drawn.cells[0].bottom; ++y)
            for (int x = drawn.cells[0].left; x < drawn.cells[0].right; ++x)
                if (((x - drawn.cells[0].left) * 7 + (y - drawn.cells[0].top) * 13) % c.paleEvery == 0)
                    drawn.page.pixels[static_cast<std::size_t>(y) * drawn.page.width + x] = 200;
    out.withRule = drawn.page, out.erased = drawn.page;
    const rec::InkBlob& first = drawn.cells[0];
    if (c.upright) {
        const int left = first.left + c.uprightColumn * kSquare;
        out.rule = {left, 0, left + c.uprightColumns * kSquare, drawn.page.height, {}};
    } else {
        const int top = kGlyphTop + c.ruleRow * kSquare, bottom = top + c.ruleRows * kSquare - c.ruleThinner;
        out.rule = {first.left - 4, top, drawn.cells[static_cast<std::size_t>(c.ruleReach)].right + 4, bottom, {}};
    }
    for (int y = out.rule.top; y < out.rule.bottom; ++y)
        for (int x = out.rule.left; x < out.rule.right; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * drawn.page.width + x;
            out.withRule.pixels[at] = static_cast<std::uint8_t>(std::min<int>(out.withRule.pixels[at], c.ruleGrey));
            out.erased.pixels[at] = 245;
        }
    // The cell is what ink the erasing left: a rule along the top takes the box's top with it.
    out.cell = first;
    if (!c.upright && out.rule.top <= out.cell.top) out.cell.top = out.rule.bottom;
    if (c.inkBox) {
        rec::InkBlob ink{first.right, first.bottom, first.left, first.top, 0, 20};
        for (int y = first.top; y < first.bottom; ++y)
            for (int x = first.left; x < first.right; ++x)
                if (out.erased.pixels[static_cast<std::size_t>(y) * drawn.page.width + x] < 128)
                    ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x + 1),
                    ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y + 1);
        out.cell = ink;
    }
    return out;
}

// Whether the glyph drawn as case `c` lays out, read as `c.read` with the rule erased, is settled as
// a print of its fellows beside the rule's rows, against `rivals`.
bool SettledBesideRule(const BesideRuleCase& c, const char* rivals, bool everyRivalShown) {
    const RuleOverGlyphs r = DrawRuleOverGlyphs(c);
    std::vector<rec::ValueGlyphs> fellows(1);
    for (std::size_t k = 0; k < c.fellows.size(); ++k)
        fellows[0].cells.push_back(r.drawn.cells[k + 1]), fellows[0].symbols.push_back(std::string(1, c.fellowSymbols[k]));
    return rec::PrintOfFellowBesideRules(r.erased, r.withRule, r.cell, c.read, rivals, fellows, {r.rule}, everyRivalShown);
}

class BesideErasedRule : public ::testing::TestWithParam<BesideRuleCase> {};

TEST_P(BesideErasedRule, SettlesADigitOnlyWhereNoRivalFitsTheRowsLeft) {
    const BesideRuleCase& c = GetParam();
    static const std::string kRivals[10] = {"689", "47", "37", "2589", "19", "36", "058", "12", "0369", "0348"};
    EXPECT_EQ(SettledBesideRule(c, kRivals[c.read - '0'].c_str(), false), c.print);
}

INSTANTIATE_TEST_SUITE_P(
    Digits, BesideErasedRule,
    ::testing::Values(
        // A 7 crossed through its middle, beside prints of a 7 and of the 1 and 2 it could pass for.
        BesideRuleCase{"CrossedThroughItsMiddle", &kSeven, '7', 3, 1, 0, false, {&kSeven, &kOne, &kTwo}, "712", true},
        // A 0 whose top the rule took, its box shorter by it: set on the fellow's by its foot.
        BesideRuleCase{"TopTakenWithTheRule", &kZero, '0', 0, 1, 0, false, {&kZero, &kSix, &kEight, &kNine}, "0689", true},
        // So printed rough (a fifth of its pixels pale): further from a 0's print than two clean prints
        // of a symbol come, yet more than twice as near it as any 6, 8 or 9 so cut.
        BesideRuleCase{"RoughTopTakenWithTheRule", &kZero, '0', 0, 1, 0, false, {&kZero, &kSix, &kEight, &kNine}, "0689", true, 0, 5},
        // A rule over more of its top leaves too little of it to hold a rough print to its fellow's.
        BesideRuleCase{"RoughTopTakenWithAWideRule", &kZero, '0', 0, 2, 0, false, {&kZero, &kSix, &kEight, &kNine}, "0689", false, 0, 5},
        // A 6 whose hook went with the rule, read as a 0: what is left is a 6's print, not a rough 0's.
        BesideRuleCase{"HookTakenReadAsZero", &kSix, '0', 0, 1, 0, false, {&kZero, &kSix, &kEight, &kNine}, "0689", false},
        // A rule that ran on above the 0 took its top rows further down than the rows beside the box it
        // left: the fellows stand taller than those rows leave room for, and no taller than the band.
        BesideRuleCase{"TopTakenByABandRunningOnAbove", &kZero, '0', -1, 3, 0, false, {&kZero, &kSix, &kEight, &kNine}, "0689", true, 2},
        // The 6 whose hook so went, read as a 0: what is left beside the band is still no 0's print.
        BesideRuleCase{"HookTakenByABandRunningOnAbove", &kSix, '0', -1, 3, 0, false, {&kZero, &kSix, &kEight, &kNine}, "0689", false, 2},
        // The rough 0 crossed through its middle beside prints of a 0 alone: no print shows what a 6, an
        // 8 or a 9 so cut looks like.
        BesideRuleCase{"RoughRivalsNotAmongTheFellows", &kZero, '0', 3, 1, 0, false, {&kZero}, "0", false, 0, 5},
        // An 8 whose waist lay on the rule reads as a 0: beside the rule's rows it is an 8's print too.
        BesideRuleCase{"WaistOnTheRule", &kEight, '0', 3, 1, 0, false, {&kZero, &kSix, &kEight, &kNine}, "0689", false},
        // A rule over six of the 7's 28 rows, through its middle: the rows left are still enough to
        // compare, and no print of a 1 or a 2 looks like them.
        BesideRuleCase{"CrossedByAThickRule", &kSeven, '7', 3, 2, 0, false, {&kSeven, &kOne, &kTwo}, "712", true, 2},
        // A 7 whose bar the rule took, read as a 1: no print of a 1 looks like what is left.
        BesideRuleCase{"BarTakenReadAsOne", &kSeven, '1', 0, 1, 0, false, {&kOne, &kFour, &kSeven}, "147", false},
        // No print of the 2 a 7 could pass for among the fellows: nothing rules it out.
        BesideRuleCase{"RivalNotAmongTheFellows", &kSeven, '7', 3, 1, 0, false, {&kSeven, &kOne}, "71", false},
        // A rule along the foot alone took no stroke two digits differ by alone: the rows above it are a 7's
        // print, and the 2 without a print is no 2 there (a 2 whose base lay on it is no 7's print above).
        BesideRuleCase{"RivalNotAmongTheFellowsRuleAlongTheFoot", &kSeven, '7', 6, 1, 0, false, {&kSeven, &kOne}, "71", true},
        BesideRuleCase{"BaseOnTheRuleReadAsSeven", &kTwo, '7', 6, 1, 0, false, {&kSeven, &kOne}, "71", false},
        // Over a fifth of the digit along the foot: the rows left may not tell it from a rival unseen.
        BesideRuleCase{"RivalNotAmongTheFellowsWideRuleAlongTheFoot", &kSeven, '7', 5, 2, 0, false, {&kSeven, &kOne}, "71", false},
        // The only 7 among the fellows lies under the same rule: no witness.
        BesideRuleCase{"FellowUnderTheRule", &kSeven, '7', 3, 1, 1, false, {&kSeven, &kOne, &kTwo}, "712", false},
        // An upright rule takes columns, not rows.
        BesideRuleCase{"UprightRule", &kSeven, '7', 0, 0, 0, true, {&kSeven, &kOne, &kTwo}, "712", false},
        // A 4 whose bar, its widest stroke, lay on the rule: the box of the ink left is narrower than a
        // 4's, yet beside the rule's rows as wide as its fellow's and a print of it, clear of a 1 and a 9.
        BesideRuleCase{"WidestStrokeTakenWithTheRule", &kFour, '4', 4, 1, 0, false, {&kFour, &kOne, &kNine}, "419",
                       true, 0, 0, true},
        // A 1 whose base lay on the rule along its foot: the ink left, its flag and stem, stands off the
        // middle of the printed 1's box; set on the ink left beside the rule, a print of the 1 is one.
        BesideRuleCase{"BaseTakenWithTheRuleAlongTheFoot", &kBasedOne, '1', 6, 1, 0, false,
                       {&kBasedOne, &kFour, &kSeven}, "147", true, 0, 0, true},
        // A 7 whose foot lay on that rule, read as a 1: set on its ink so, still no 1's print.
        BesideRuleCase{"FootTakenWithTheRuleReadAsOne", &kSeven, '1', 6, 1, 0, false, {&kBasedOne, &kFour, &kSeven},
                       "147", false, 0, 0, true},
        // A 9 read as a 4 under the same rule: as wide beside it, but no 4's print.
        BesideRuleCase{"WidestStrokeTakenReadAsAnother", &kNine, '4', 4, 1, 0, false, {&kFour, &kOne, &kNine}, "419",
                       false, 0, 0, true},
        // Too much of the digit under the rule to compare what is left.
        BesideRuleCase{"MostRowsOnTheRule", &kThree, '3', 2, 3, 0, false, {&kThree, &kTwo, &kFive, &kEight, &kNine}, "32589", false}),
    [](const ::testing::TestParamInfo<BesideRuleCase>& i) { return std::string(i.param.name); });

// The same digits under an upright rule through their middle column: compared beside the columns it
// took, a glyph is settled only as a print of its own fellows, clearly apart from every rival's.
class BesideErasedUprightRule : public ::testing::TestWithParam<BesideRuleCase> {};

TEST_P(BesideErasedUprightRule, SettlesADigitOnlyWhereNoRivalFitsTheColumnsLeft) {
    const BesideRuleCase& c = GetParam();
    static const std::string kRivals[10] = {"689", "47", "37", "2589", "19", "36", "058", "12", "0369", "0348"};
    const RuleOverGlyphs r = DrawRuleOverGlyphs(c);
    std::vector<rec::ValueGlyphs> fellows(1);
    for (std::size_t k = 0; k < c.fellows.size(); ++k)
        fellows[0].cells.push_back(r.drawn.cells[k + 1]), fellows[0].symbols.push_back(std::string(1, c.fellowSymbols[k]));
    EXPECT_EQ(rec::PrintOfFellowBesideUprightRule(r.erased, r.withRule, r.cell, c.read, kRivals[c.read - '0'].c_str(), fellows, {r.rule}),
              c.print);
}

INSTANTIATE_TEST_SUITE_P(
    Digits, BesideErasedUprightRule,
    ::testing::Values(
        // A 9 so split read as an 8: what is left is a 9's print.
        BesideRuleCase{"NineReadAsEight", &kNine, '8', 0, 0, 0, true, {&kEight, &kZero, &kThree, &kSix, &kNine}, "80369", false},
        // No print of a 3, a 6 or a 9 among the fellows: nothing rules them out.
        BesideRuleCase{"RivalsNotAmongTheFellows", &kEight, '8', 0, 0, 0, true, {&kEight, &kZero}, "80", false},
        // A rule across takes rows, which PrintOfFellowBesideRules weighs.
        BesideRuleCase{"RuleAcross", &kEight, '8', 3, 1, 0, false, {&kEight, &kZero, &kThree, &kSix, &kNine}, "80369", false},
        // A 2 whose middle column the rule took: both its sides are a 2's print, clear of a 3's and a 7's.
        BesideRuleCase{"TwoThroughItsMiddle", &kTwo, '2', 0, 0, 0, true, {&kTwo, &kThree, &kSeven}, "237", true},
        // A rule as wide as two of its five columns, with the column either side of it left out as well:
        // half the glyph is left, its two sides, and they still tell a 2 from a 3 either way.
        BesideRuleCase{"TwoUnderAWideRule", &kTwo, '2', 0, 0, 0, true, {&kTwo, &kThree, &kSeven}, "237", true,
                       0, 0, false, 1, 2},
        BesideRuleCase{"ThreeUnderAWideRuleReadAsTwo", &kThree, '2', 0, 0, 0, true, {&kTwo, &kThree, &kSeven}, "237",
                       false, 0, 0, false, 1, 2},
        // A pale rule just left of the digit took none of its ink: the whole glyph is compared, and must
        // be a print of its own fellows as clearly as beside a rule through it.
        BesideRuleCase{"TwoBesideTheRule", &kTwo, '2', 0, 0, 0, true, {&kTwo, &kThree, &kSeven}, "237", true,
                       0, 0, false, -1, 1, 170},
        BesideRuleCase{"ThreeBesideTheRuleReadAsTwo", &kThree, '2', 0, 0, 0, true, {&kTwo, &kThree, &kSeven}, "237",
                       false, 0, 0, false, -1, 1, 170},
        BesideRuleCase{"BesideTheRuleRivalNotAmongTheFellows", &kTwo, '2', 0, 0, 0, true, {&kTwo, &kSeven}, "27", false,
                       0, 0, false, -1, 1, 170}),
    [](const ::testing::TestParamInfo<BesideRuleCase>& i) { return std::string(i.param.name); });

// The frame's corner: a rule across that ends at the upright one, reaching into the digit's box only
// within the upright rule's columns, took nothing of it beside them, and the digit is compared beside
// the upright rule alone; a rule across that runs on past the upright one may have taken a stroke.
TEST(BesideErasedUprightRuleAtACorner, ARuleAcrossCountsOnlyPastTheUprightOne) {
    const BesideRuleCase c{"Corner", &kTwo, '2', 0, 0, 0, true, {&kTwo, &kThree, &kSeven}, "237", true, 0, 0, false, 0};
    for (const bool runsOn : {false, true}) {
        RuleOverGlyphs r = DrawRuleOverGlyphs(c);
        // Across the rows of the 2's fourth grid row, from the page's left edge to the upright rule, or
        // on past it into the 2's box.
        const int right = runsOn ? r.rule.right + kSquare : r.rule.left;
        const rec::ErasedRule across{0, kGlyphTop + 3 * kSquare, right, kGlyphTop + 4 * kSquare, {}};
        for (int y = across.top; y < across.bottom; ++y)
            for (int x = across.left; x < across.right; ++x) {
                const std::size_t at = static_cast<std::size_t>(y) * r.withRule.width + x;
                r.withRule.pixels[at] = 20, r.erased.pixels[at] = 245;
            }
        std::vector<rec::ValueGlyphs> fellows(1);
        for (std::size_t k = 0; k < c.fellows.size(); ++k) {
            fellows[0].cells.push_back(r.drawn.cells[k + 1]);
            fellows[0].symbols.push_back(std::string(1, c.fellowSymbols[k]));
        }
        const bool settled =
            rec::PrintOfFellowBesideUprightRule(r.erased, r.withRule, r.cell, '2', "37", fellows, {across, r.rule});
        EXPECT_EQ(settled, !runsOn) << (runsOn ? "the rule across runs on past the upright one"
                                               : "the rule across ends at the upright one");
    }
}

// Blobs are boxed at their own threshold, which may take in a faint row above and below the ink the
// comparison sees: the digit's box and its fellows' alike are then a row taller at each end, and the
// digit is still of their height, and their print.
TEST(BesideErasedUprightRuleBoxes, RowsOfPaperAtTheBoxesEdgesStayInTheDigitsBox) {
    const BesideRuleCase c{"BoxesWithPaperRows", &kTwo, '2', 0, 0, 0, true, {&kTwo, &kThree, &kSeven}, "237", true};
    RuleOverGlyphs r = DrawRuleOverGlyphs(c);
    const auto taller = [](rec::InkBlob b) {
        --b.top, ++b.bottom;
        return b;
    };
    std::vector<rec::ValueGlyphs> fellows(1);
    for (std::size_t k = 0; k < c.fellows.size(); ++k) {
        fellows[0].cells.push_back(taller(r.drawn.cells[k + 1]));
        fellows[0].symbols.push_back(std::string(1, c.fellowSymbols[k]));
    }
    EXPECT_TRUE(
        rec::PrintOfFellowBesideUprightRule(r.erased, r.withRule, taller(r.cell), '2', "37", fellows, {r.rule}));
}

// Whether the erasing of a rule took ink of a digit along its foot alone: one band there, over a fifth
// of the digit at most, and no upright rule through it.
struct FootAloneCase {
    BesideRuleCase drawing;
    bool footAlone;
};

void PrintTo(const FootAloneCase& c, std::ostream* os) { *os << c.drawing.name; }

class FootAloneLost : public ::testing::TestWithParam<FootAloneCase> {};

TEST_P(FootAloneLost, OnlyABandAlongTheFoot) {
    const FootAloneCase& c = GetParam();
    const RuleOverGlyphs r = DrawRuleOverGlyphs(c.drawing);
    EXPECT_EQ(rec::FootAloneLostToRules(r.erased, r.withRule, r.cell, {r.rule}), c.footAlone);
}

INSTANTIATE_TEST_SUITE_P(
    Digits, FootAloneLost,
    ::testing::Values(
        // A 2 whose base lay on the rule: the one band taken is its lowest seventh.
        FootAloneCase{{"BaseOnTheRule", &kTwo, '7', 6, 1, 0, false, {}, "", false}, true},
        // A rule right under a 7 took nothing of it: the band taken is the rule's own rows.
        FootAloneCase{{"RuleUnderTheInk", &kSeven, '7', 7, 1, 0, false, {}, "", false}, true},
        // Two of its seven rows: more than a stroke along the foot.
        FootAloneCase{{"WideRuleAlongTheFoot", &kTwo, '7', 5, 2, 0, false, {}, "", false}, false},
        // A 4's bar lies in its fifth row: a rule there took a stroke two digits differ by.
        FootAloneCase{{"ThroughTheBar", &kFour, '1', 4, 1, 0, false, {}, "", false}, false},
        FootAloneCase{{"AlongTheTop", &kSeven, '1', 0, 1, 0, false, {}, "", false}, false},
        FootAloneCase{{"Upright", &kSeven, '7', 0, 0, 0, true, {}, "", false}, false}),
    [](const ::testing::TestParamInfo<FootAloneCase>& i) { return std::string(i.param.drawing.name); });

// Letters of a taxpayer number standing on a rule along their feet: a stroke along the foot alone
// tells an E from an F, so every letter a lost foot would leave read as the one read must have prints
// to stand apart from, wherever the rule ran.
const Shape kLetterE = {"#####", "#....", "#....", "####.", "#....", "#....", "#####"};
const Shape kLetterF = {"#####", "#....", "#....", "####.", "#....", "#....", "#...."};
const Shape kLetterP = {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."};
const Shape kLetterB = {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."};
const Shape kLetterC = {".####", "#....", "#....", "#....", "#....", "#....", ".####"};
const Shape kLetterG = {".####", "#....", "#....", "#..##", "#...#", "#...#", ".####"};

struct LetterBesideRuleCase {
    BesideRuleCase drawing;
    const char* rivals;
};

void PrintTo(const LetterBesideRuleCase& c, std::ostream* os) { *os << c.drawing.name; }

class LetterBesideErasedRule : public ::testing::TestWithParam<LetterBesideRuleCase> {};

TEST_P(LetterBesideErasedRule, SettlesALetterOnlyBesidePrintsOfEveryRival) {
    const LetterBesideRuleCase& c = GetParam();
    EXPECT_EQ(SettledBesideRule(c.drawing, c.rivals, true), c.drawing.print);
}

INSTANTIATE_TEST_SUITE_P(
    Letters, LetterBesideErasedRule,
    ::testing::Values(
        // An F on the rule beside prints of F alone: an E whose foot went with the rule would look
        // the same, and no print shows otherwise.
        LetterBesideRuleCase{{"AnFWithoutAPrintOfE", &kLetterF, 'F', 6, 1, 0, false, {&kLetterF}, "F", false}, "E"},
        // An E whose foot the rule took, read as an F: beside the rule's rows it is an E's print too.
        LetterBesideRuleCase{{"AnEsFootTakenReadAsF", &kLetterE, 'F', 6, 1, 0, false, {&kLetterF, &kLetterE}, "FE", false}, "E"},
        // A C on the rule beside prints of a C and of the G it could be: the G's bar and right side
        // stand above the rule's rows, where the C has none.
        LetterBesideRuleCase{{"ACBesidePrintsOfCAndG", &kLetterC, 'C', 6, 1, 0, false, {&kLetterC, &kLetterG}, "CG", true}, "G"},
        // A P beside prints of a P and of a B: their lower halves differ by too little of a stroke
        // above the rule to tell them apart.
        LetterBesideRuleCase{{"APBesidePrintsOfPAndB", &kLetterP, 'P', 6, 1, 0, false, {&kLetterP, &kLetterB}, "PB", false}, "B"},
        // A P whose rival B has no print: nothing shows what a B so cut looks like.
        LetterBesideRuleCase{{"APWithoutAPrintOfB", &kLetterP, 'P', 6, 1, 0, false, {&kLetterP}, "P", false}, "B"}),
    [](const ::testing::TestParamInfo<LetterBesideRuleCase>& i) { return std::string(i.param.drawing.name); });

// Two prints of a thin face's 7 (strokes a pixel wide), the second set half a pixel further right
// with its bar a pixel thicker: as they are they differ by more than prints of one symbol are let to,
// grown by a pixel they stand as near as thin prints of one symbol do. A T of the same face is far
// from either, grown or not.
const Shape kThinSeven = {"#############", "............#", "...........#.", "...........#.", "..........#..",
                          "..........#..", ".........#...", ".........#...", "........#....", "........#....",
                          ".......#.....", ".......#.....", ".......#.....", "......#......", "......#......",
                          ".....#.......", ".....#.......", "....#........", "....#........", "...#.........",
                          "...#.........", "...#........."};
const Shape kThinSevenShifted = {"#############", "#############", "............#", "............#", "...........#.",
                                 "...........#.", "..........#..", "..........#..", ".........#...", ".........#...",
                                 "........#....", "........#....", ".......#.....", ".......#.....", "......#......",
                                 "......#......", ".....#.......", ".....#.......", "....#........", "....#........",
                                 "...#.........", "...#........."};
const Shape kThinTee = {"#############", "......#......", "......#......", "......#......", "......#......",
                        "......#......", "......#......", "......#......", "......#......", "......#......",
                        "......#......", "......#......", "......#......", "......#......", "......#......",
                        "......#......", "......#......", "......#......", "......#......", "......#......",
                        "......#......", "......#......"};

// An 18-character number drawn one glyph a cell: the cells `thinAt` in the thin face at a pixel a
// square (`thin`, one shape a cell), every other symbol in a bold pattern of its own, alike wherever
// the symbol repeats and unlike any other symbol's.
DrawnValue DrawNumber(const std::string& id, const std::vector<std::size_t>& thinAt,
                      const std::vector<const Shape*>& thin) {
    DrawnValue v;
    v.page.width = 40 + kCellPitch * static_cast<int>(id.size()), v.page.height = 80;
    v.page.pixels.assign(static_cast<std::size_t>(v.page.width) * v.page.height, 245);
    for (std::size_t i = 0; i < id.size(); ++i) {
        const int left = 20 + kCellPitch * static_cast<int>(i);
        const auto at = std::find(thinAt.begin(), thinAt.end(), i);
        if (at != thinAt.end()) {
            const Shape& s = *thin[static_cast<std::size_t>(at - thinAt.begin())];
            const int width = static_cast<int>(s.front().size()), height = static_cast<int>(s.size());
            for (int r = 0; r < height; ++r)
                for (int c = 0; c < width; ++c)
                    if (s[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] == '#')
                        v.page.pixels[static_cast<std::size_t>(kGlyphTop + r) * v.page.width + left + c] = 20;
            v.cells.push_back({left, kGlyphTop, left + width, kGlyphTop + height, 0, 20});
            continue;
        }
        // Five columns of seven squares, each square inked or not by the symbol's own bits.
        unsigned bits = static_cast<unsigned>(static_cast<unsigned char>(id[i])) * 2654435761u;
        for (int r = 0; r < 7; ++r)
            for (int c = 0; c < 5; ++c) {
                bits = bits * 1103515245u + 12345u;
                if (r != 0 && r != 6 && ((bits >> 16) & 1) == 0) continue;
                for (int y = 0; y < kSquare; ++y)
                    for (int x = 0; x < kSquare; ++x)
                        v.page.pixels[static_cast<std::size_t>(kGlyphTop + r * kSquare + y) * v.page.width + left +
                                      c * kSquare + x] = 20;
            }
        v.cells.push_back({left, kGlyphTop, left + 5 * kSquare, kGlyphTop + 7 * kSquare, 0, 20});
    }
    return v;
}

TEST(FellowGlyphs, TwoThinPrintsOfOneSymbolNearOnceGrownAreOneCellForTheCheck) {
    // The check holds; no look-alikes misread in the two sevens' cells (5 and 14) alone would break
    // it, so two sevens each left open stay in question.
    const std::string id = "91484720WUU2ML7GJ9";
    std::vector<std::string> first;
    for (const char c : id) first.emplace_back(1, c);
    rec::CellsReading apart;
    apart.complete = true;
    apart.characters = first;
    apart.confidence.assign(id.size(), 95);
    apart.crowded.assign(id.size(), false);
    apart.text = id;
    struct Case {
        const char* name;
        const Shape* second;
        bool checked;
        std::vector<std::string> apartAt14;
        bool agree;
    };
    const Case cases[] = {
        // Two sevens a sub-pixel apart: at most one of them is misread, and the check catches one.
        {"ThinSevensHalfAPixelApart", &kThinSevenShifted, true, {"7"}, true},
        // Without a check character nothing settles a glyph unlike its symbol's other print.
        {"NoCheckCharacter", &kThinSevenShifted, false, {"7"}, false},
        // A T read as a seven beside a seven: far apart grown too, two cells stay in question.
        {"ATeeBesideASeven", &kThinTee, true, {"7"}, false},
        // Read apart as a T, the second seven is no print both readings agree on.
        {"ReadApartAsAnother", &kThinSevenShifted, true, {"T"}, false},
    };
    for (const Case& c : cases) {
        const DrawnValue drawn = DrawNumber(id, {5, 14}, {&kThinSeven, c.second});
        const std::vector<rec::Fellows> alike = rec::CompareFellowGlyphs(drawn.page, drawn.cells, first);
        EXPECT_EQ(alike[14], rec::Fellows::kUnlike) << c.name;
        rec::CellsReading reading = apart;
        reading.characters[14] = c.apartAt14.front();
        reading.text[14] = c.apartAt14.front()[0];
        std::string why;
        EXPECT_EQ(rec::ReadingsAgree(drawn.page, drawn.cells, first, reading, c.checked, why), c.agree)
            << c.name << ": " << why;
    }
}

}  // namespace
