// The ink around a value's word: what stands beside the characters tesseract boxed makes the value
// doubtful (a character the word left out, however thin), while the form's rules through the line
// and the value's own characters do not.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <regex>
#include <string>

#include "platform/recognition/FieldConfirmation.h"
#include "platform/recognition/FieldSearch.h"
#include "platform/recognition/ForeignInk.h"
#include "platform/recognition/PageInk.h"

namespace rec = platform::recognition;

namespace {

constexpr int kTop = 40, kHeight = 24, kWidth = 14, kPitch = 22, kLeft = 60, kCount = 10;

struct BesideMark {
    int left, top, width, height;
    std::uint8_t grey = 10;
};

struct InkCase {
    const char* name;
    std::vector<BesideMark> extra;  // besides the ten characters of the value
    int boxed;                // how many of them the word's box holds
    bool foreign;
    int cells = 0;  // the character cells found, where not the boxed characters'
    bool sum = false;  // the value is a sum ("¥" first, two decimals last)
    int loose = 0;  // how far the word's box reaches above and below the characters
    int shortBy = 0;  // how far the word's box ends short of its last character's right edge
};

void PrintTo(const InkCase& c, std::ostream* os) { *os << c.name; }

// Paper of the size given.
platform::image::GreyImage InkTestPaper(int width, int height) {
    platform::image::GreyImage page;
    page.width = width, page.height = height;
    page.pixels.assign(static_cast<std::size_t>(page.width) * page.height, 250);
    return page;
}

void MarkInkTestPaper(platform::image::GreyImage& page, const BesideMark& m) {
    for (int y = m.top; y < m.top + m.height; ++y)
        for (int x = m.left; x < m.left + m.width; ++x) page.pixels[static_cast<std::size_t>(y) * page.width + x] = m.grey;
}

// A value of ten characters on paper, and the marks given.
platform::image::GreyImage RingValuePage(const std::vector<BesideMark>& marks) {
    platform::image::GreyImage page = InkTestPaper(500, 120);
    auto fill = [&](const BesideMark& m) { MarkInkTestPaper(page, m); };
    // Characters as rings, so that each is one blob of a character's size.
    for (int i = 0; i < kCount; ++i) {
        const int x = kLeft + i * kPitch;
        fill({x, kTop, kWidth, 3}), fill({x, kTop + kHeight - 3, kWidth, 3});
        fill({x, kTop, 3, kHeight}), fill({x + kWidth - 3, kTop, 3, kHeight});
    }
    for (const BesideMark& m : marks) fill(m);
    return page;
}

class ValueInk : public ::testing::TestWithParam<InkCase> {};

TEST_P(ValueInk, FindsWhatStandsBesideTheWord) {
    const InkCase& c = GetParam();
    const platform::image::GreyImage page = RingValuePage(c.extra);
    const rec::FormPlacement form;
    const rec::PageText text(page, form);
    rec::Word word;
    word.left = kLeft, word.top = kTop - c.loose, word.bottom = kTop + kHeight + c.loose;
    word.right = kLeft + (c.boxed - 1) * kPitch + kWidth - c.shortBy;
    const rec::ValueInk ink = rec::ValueCells(page, text, word, 1.9, c.sum);
    EXPECT_EQ(ink.foreign, c.foreign) << ink.why;
    if (!c.foreign) {
        EXPECT_EQ(ink.cells.size(), static_cast<std::size_t>(c.cells != 0 ? c.cells : c.boxed));
    }
}

const int kAfter = kLeft + (kCount - 1) * kPitch + kWidth;

INSTANTIATE_TEST_SUITE_P(
    Cases, ValueInk,
    ::testing::Values(InkCase{"the whole value", {}, kCount, false},
                      InkCase{"a rule through the band beside it", {{kAfter + 10, 0, 2, 120}}, kCount, false},
                      InkCase{"a rule along the line under it", {{0, kTop + kHeight + 6, 500, 2}}, kCount, false},
                      InkCase{"its last character left out of the word", {}, kCount - 1, true},
                      InkCase{"a thin character left out, close after it", {{kAfter + 12, kTop, 4, kHeight}}, kCount, true},
                      InkCase{"a stroke taller than the characters", {{kLeft + 30, kTop - 14, 3, kHeight + 28}}, kCount, true},
                      InkCase{"a point on the line between two characters",
                              {{kLeft + kWidth + 2, kTop + kHeight - 4, 4, 4}},
                              kCount,
                              false,
                              kCount + 1},
                      // A serif face's characters may touch at their serifs: still one cell each.
                      InkCase{"two characters touching at their feet", {{kLeft + kWidth, kTop + kHeight - 3, kPitch - kWidth, 3}}, kCount, false},
                      InkCase{"three characters touching at their tops",
                              {{kLeft + 3 * kPitch + kWidth, kTop, kPitch - kWidth, 2}, {kLeft + 4 * kPitch + kWidth, kTop, kPitch - kWidth, 2}},
                              kCount,
                              false},
                      InkCase{"two characters touching at their tops and at their feet",
                              {{kLeft + kWidth, kTop, kPitch - kWidth, 3},
                               {kLeft + kWidth, kTop + kHeight - 3, kPitch - kWidth, 3}},
                              kCount,
                              false},
                      InkCase{"two characters joined by thick strokes along their tops and feet",
                              {{kLeft + kWidth, kTop, kPitch - kWidth, 5},
                               {kLeft + kWidth, kTop + kHeight - 5, kPitch - kWidth, 5}},
                              kCount,
                              true},
                      // The reader may box a word short of the last of two characters touching.
                      InkCase{"the last two touching, the word's box ending just short of their middle",
                              {{kLeft + 8 * kPitch + kWidth, kTop + kHeight - 3, kPitch - kWidth, 3}},
                              kCount,
                              false,
                              0,
                              false,
                              0,
                              20},
                      InkCase{"the last two touching, the word's box ending within the first of them",
                              {{kLeft + 8 * kPitch + kWidth, kTop + kHeight - 3, kPitch - kWidth, 3}},
                              kCount,
                              true,
                              0,
                              false,
                              0,
                              30},
                      InkCase{"a stroke joining two characters through their middle",
                              {{kLeft + kWidth, kTop + 10, kPitch - kWidth, 3}},
                              kCount,
                              true},
                      InkCase{"a pen's stroke joining two characters at their feet",
                              {{kLeft + kWidth, kTop + kHeight - 3, kPitch - kWidth, 3, 120}},
                              kCount,
                              true},
                      InkCase{"a line along the feet of four characters", {{kLeft, kTop + kHeight - 3, 3 * kPitch + kWidth, 3}}, kCount, true},
                      // A rule's piece left beside a sum where its erasing stopped is no character of it;
                      // beside another value it may be what is left of one, and as a sum's minus it is one.
                      InkCase{"a rule's piece beside a sum along its tops", {{kAfter + 6, kTop - 2, 30, 3}}, kCount, false, 0, true},
                      InkCase{"a rule's piece beside a sum along its feet", {{kAfter + 6, kTop + kHeight - 2, 30, 3}}, kCount, false, 0, true},
                      InkCase{"a rule's piece beside another value along its tops", {{kAfter + 6, kTop - 2, 30, 3}}, kCount, true},
                      InkCase{"a flat stroke beside a sum at its middle", {{kAfter + 6, kTop + 10, 30, 3}}, kCount, true, 0, true},
                      InkCase{"a stroke beside a sum along its feet as high as a third of it", {{kAfter + 6, kTop + kHeight - 8, 30, 8}}, kCount, true, 0, true},
                      // The frame's rule a little under a value's line (a print layer shifted towards it):
                      // thicker than a thin rule, or only its top edge inside the band, in pieces.
                      InkCase{"a thick rule under the line, paper between", {{0, kTop + kHeight + 5, 500, 7}}, kCount, false},
                      InkCase{"a rule's edge in pieces at the band's foot",
                              {{kLeft + 40, kTop + kHeight + 10, 30, 2}, {kLeft + 120, kTop + kHeight + 10, 25, 2}},
                              kCount,
                              false},
                      InkCase{"a flat stroke close under a character's foot", {{kLeft + 40, kTop + kHeight + 2, 30, 3}}, kCount, true},
                      InkCase{"ink under the line reaching the band's foot, more than flat", {{kLeft + 40, kTop + kHeight + 3, 30, 9}}, kCount, true},
                      InkCase{"a thick rule just under the characters' feet", {{0, kTop + kHeight + 1, 500, 7}}, kCount, true},
                      // A word boxed half a character taller than its characters above and below: the
                      // band around it reaches the glyphs of the lines above and below, which are none
                      // of the value's; ink as near the characters as a tight box's band reaches still is.
                      InkCase{"the glyphs of the lines above and below a word boxed tall",
                              {{kLeft + 20, 4, 16, 22}, {kLeft + 60, 6, 30, 20}, {kLeft + 100, kTop + kHeight + 14, 16, 22}},
                              kCount,
                              false,
                              0,
                              false,
                              12},
                      InkCase{"a glyph within half a character above the characters of a word boxed tall",
                              {{kLeft + 20, 14, 16, 16}},
                              kCount,
                              true,
                              0,
                              false,
                              8}),
    [](const auto& info) {
        std::string name;
        for (const char* c = info.param.name; *c != '\0'; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

// The form's rules erased under a value printed over them: only thin straight ink along the form's
// rows and columns goes, the characters' strokes across the rule stay (each character still one
// cell), and a pen's stroke or a rule off the form's lines is left for the foreign-ink checks.
// Where a character's ink ends on the rule (a stroke of its own may have lain along it) the rule says so.
struct RuleCase {
    const char* name;
    int row;  // the form's rule row (page pixels)
    std::vector<BesideMark> marks;
    bool erased;   // something was erased
    bool foreign;  // the value's ink is foreign afterwards
    bool ends;     // ink ended on an erased rule
};

void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class FormRules : public ::testing::TestWithParam<RuleCase> {};

constexpr int kFeet = kTop + kHeight - 4, kMiddle = kTop + 10, kRuleColumn = kLeft + 3 * kPitch + 5;

TEST_P(FormRules, EraseOnlyTheFormsLines) {
    const RuleCase& c = GetParam();
    platform::image::GreyImage page = RingValuePage(c.marks);
    rec::Zone zone;
    zone.width = page.width, zone.height = page.height;
    const std::vector<rec::ErasedRule> erased = rec::EraseFormRules(page, zone, {c.row}, {kRuleColumn}, 100, 6, 5);
    EXPECT_EQ(!erased.empty(), c.erased);
    EXPECT_EQ(std::any_of(erased.begin(), erased.end(), [](const rec::ErasedRule& r) { return !r.ends.empty(); }), c.ends);
    const rec::FormPlacement form;
    const rec::PageText text(page, form);
    rec::Word word;
    word.left = kLeft, word.top = kTop, word.right = kLeft + (kCount - 1) * kPitch + kWidth, word.bottom = kTop + kHeight;
    const rec::ValueInk ink = rec::ValueCells(page, text, word);
    EXPECT_EQ(ink.foreign, c.foreign) << ink.why;
    if (!c.foreign) {
        EXPECT_EQ(ink.cells.size(), static_cast<std::size_t>(kCount));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormRules,
    ::testing::Values(RuleCase{"no rule", kMiddle, {}, false, false, false},
                      RuleCase{"a rule across the characters' middle", kMiddle, {{0, kMiddle - 1, 500, 3}}, true, false, false},
                      RuleCase{"a rule across the characters' feet", kFeet, {{0, kFeet - 1, 500, 3}}, true, false, false},
                      RuleCase{"a rule along the characters' tops", kTop + 1, {{0, kTop, 500, 3}}, true, false, true},
                      RuleCase{"a rule upright through a character", kMiddle, {{kRuleColumn - 1, 0, 3, 120}}, true, false, false},
                      RuleCase{"a stroke across off the form's rows", kFeet, {{40, kMiddle - 1, 130, 3}}, false, true, false},
                      RuleCase{"a stroke on the row shorter than a rule", kFeet, {{kLeft + 20, kFeet - 1, 80, 3}}, false, true, false},
                      RuleCase{"a rule and a stroke upright off the form's columns",
                               kMiddle,
                               {{0, kMiddle - 1, 500, 3}, {kLeft + 6 * kPitch + 5, 0, 3, 120}},
                               true,
                               true,
                               false}),
    [](const auto& info) {
        std::string name;
        for (const char* c = info.param.name; *c != '\0'; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

// Where an upright rule of the form crosses one across, each rule's erasing leaves the other's ink
// there, a stub between the value's characters that its cells would take for a character of its
// own: the stub goes, while a character's stroke touching the crossing and a point beside it stay.
struct CrossingCase {
    const char* name;
    int column;                      // the upright rule's first column
    std::vector<BesideMark> marks;   // besides the rules
    int cells;                       // the value's cells afterwards (-1: not looked at)
    int inkAtX, inkAtY;              // a pixel to look at afterwards
    bool inkThere;                   // whether it is still ink
};

void PrintTo(const CrossingCase& c, std::ostream* os) { *os << c.name; }

class RuleCrossings : public ::testing::TestWithParam<CrossingCase> {};

TEST_P(RuleCrossings, OnlyTheRulesOwnStubGoes) {
    const CrossingCase& c = GetParam();
    std::vector<BesideMark> marks = c.marks;
    marks.push_back({0, kMiddle - 1, 500, 3});
    marks.push_back({c.column, 0, 3, 120});
    platform::image::GreyImage page = RingValuePage(marks);
    rec::Zone zone;
    zone.width = page.width, zone.height = page.height;
    const std::vector<rec::ErasedRule> erased = rec::EraseFormRules(page, zone, {kMiddle}, {c.column + 1}, 100, 6, 5);
    ASSERT_EQ(erased.size(), 2U);
    rec::RuleCrossingStubsErased(page, erased, 2, {zone});
    EXPECT_EQ(page.pixels[static_cast<std::size_t>(c.inkAtY) * page.width + c.inkAtX] < 128, c.inkThere);
    const rec::FormPlacement form;
    const rec::PageText text(page, form);
    rec::Word word;
    word.left = kLeft, word.top = kTop, word.right = kLeft + (kCount - 1) * kPitch + kWidth, word.bottom = kTop + kHeight;
    const rec::ValueInk ink = rec::ValueCells(page, text, word);
    if (c.cells < 0) return;
    EXPECT_FALSE(ink.foreign) << ink.why;
    EXPECT_EQ(ink.cells.size(), static_cast<std::size_t>(c.cells));
}

// The upright rule a few pixels past the value's last character, within the room its cells are looked for in.
constexpr int kLastRight = kLeft + (kCount - 1) * kPitch + kWidth, kPastColumn = kLastRight + 8;

INSTANTIATE_TEST_SUITE_P(
    Cases, RuleCrossings,
    ::testing::Values(CrossingCase{"rules crossing past the last character", kPastColumn, {}, kCount, kPastColumn + 1, kMiddle, false},
                      CrossingCase{"a character's stroke reaching the crossing", kPastColumn, {{kLastRight, kMiddle - 5, kPastColumn - kLastRight + 1, 3}}, -1,
                                   kPastColumn + 1, kMiddle, true},
                      CrossingCase{"a point beside the crossing", kPastColumn, {{kPastColumn - 5, kMiddle + 4, 3, 3}}, -1,
                                   kPastColumn - 4, kMiddle + 5, true}),
    [](const auto& info) {
        std::string name;
        for (const char* c = info.param.name; *c != '\0'; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

// Where ink ended on a rule inside a value, the rule may have taken a straight stroke of a character
// with it: only the characters such a loss makes (a 1 from a 7, a 7 from a 2, a 3 or a 6 from a 5, a
// 4 from a 9) must be read again with the rule; a rule along the characters' foot takes only a foot
// (a 2's, a 1's); an upright rule matters only through a digit.
struct LostStrokeCase {
    const char* name;
    const char* symbols;  // one per cell, the cells 22 pixels apart, 14 wide, rows 10 to 34
    bool across;
    int at;        // where ink ended on the rule (x across; y upright)
    int position;  // the rule's row across, its column upright
    bool none;     // no character could have lost a stroke to it
    std::vector<std::size_t> twos = {};  // the 2s that may be 3s whose lowest arc the rule took
};

void PrintTo(const LostStrokeCase& c, std::ostream* os) { *os << c.name; }

class LostStrokes : public ::testing::TestWithParam<LostStrokeCase> {};

TEST_P(LostStrokes, OnlyTheCharactersALostStrokeMakesNeedTheRule) {
    const LostStrokeCase& c = GetParam();
    rec::Word word;
    std::vector<rec::InkBlob> cells;
    for (int i = 0; c.symbols[i] != '\0'; ++i) {
        rec::Symbol s;
        s.text = std::string(1, c.symbols[i]);
        s.left = i * 22, s.top = 10, s.right = i * 22 + 14, s.bottom = 34;
        word.Add(s);
        cells.push_back(rec::InkBlob{s.left, s.top, s.right, s.bottom, 100, 0});
    }
    rec::ErasedRule rule = c.across ? rec::ErasedRule{0, c.position, 400, c.position + 3, {c.at}}
                                    : rec::ErasedRule{c.position, 0, c.position + 3, 60, {c.at}};
    EXPECT_EQ(rec::NoStrokeLostToRules({rule}, word, cells), c.none);
    EXPECT_EQ(rec::TwosOnFootRules({rule}, word, cells), c.twos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LostStrokes,
    ::testing::Values(LostStrokeCase{"the top of a 9 on the rule", "90685", true, 5, 8, true},
                      LostStrokeCase{"a 1 whose bar the rule may have taken", "91685", true, 27, 8, false},
                      LostStrokeCase{"a 7 whose base the rule may have taken", "97685", true, 27, 32, false},
                      LostStrokeCase{"a 3 whose top the rule may have taken", "93685", true, 27, 8, false},
                      LostStrokeCase{"a 4 that may be a 9 cut at its top", "94685", true, 27, 8, false},
                      LostStrokeCase{"a 3 on a rule along its foot", "93685", true, 27, 32, true},
                      LostStrokeCase{"a 4 on a rule along its foot", "94685", true, 27, 32, true},
                      LostStrokeCase{"a 1 on a rule along its foot", "91685", true, 27, 32, false},
                      LostStrokeCase{"a 2 on a rule along its foot", "92685", true, 27, 32, true, {1}},
                      LostStrokeCase{"a 2 on a rule along its top", "92685", true, 27, 8, true},
                      LostStrokeCase{"ink ending in the 6 beside a 2 on the rule", "92685", true, 49, 32, true},
                      LostStrokeCase{"an upright rule through a 2", "92685", false, 20, 27, false},
                      LostStrokeCase{"a 3 with a rule through its middle", "93685", true, 27, 20, false},
                      LostStrokeCase{"a 6 ending on the rule from its left, on top", "90685", true, 45, 8, false},
                      LostStrokeCase{"a 6 touching the rule on its right", "90685", true, 55, 8, true},
                      LostStrokeCase{"a 6 touching the rule under it from its left", "90685", true, 45, 33, true},
                      LostStrokeCase{"a stroke reaching the rule just beside a 0's box", "90685", true, 21, 8, true},
                      LostStrokeCase{"ink ending between the characters", "90685", true, 18, 8, false},
                      LostStrokeCase{"ink ending beyond the value", "11111", true, 200, 8, true},
                      LostStrokeCase{"an upright rule between two characters", "90685", false, 20, 16, true},
                      LostStrokeCase{"an upright rule through an 8", "90685", false, 20, 68, false}),
    [](const auto& info) {
        std::string name;
        for (const char* c = info.param.name; *c != '\0'; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST(LostStrokes, CellsThatDoNotMatchTheCharactersProveNothing) {
    rec::Word word;
    for (int i = 0; i < 3; ++i) {
        rec::Symbol s;
        s.text = "0";
        s.left = i * 22, s.top = 10, s.right = i * 22 + 14, s.bottom = 34;
        word.Add(s);
    }
    const std::vector<rec::InkBlob> twoCells{{0, 10, 14, 34, 100, 0}, {22, 10, 36, 34, 100, 0}};
    EXPECT_FALSE(rec::NoStrokeLostToRules({rec::ErasedRule{0, 8, 400, 11, {5}}}, word, twoCells));
}

// A sum's point told by its shape: a dot between two characters, far smaller than either, on their
// line (cells 0..14 and 30..44 wide, rows 10 to 34).
struct PointCase {
    const char* name;
    rec::InkBlob dot;
    bool point;
};

void PrintTo(const PointCase& c, std::ostream* os) { *os << c.name; }

class PointShapes : public ::testing::TestWithParam<PointCase> {};

TEST_P(PointShapes, OnlyADotOnTheLineIsAPoint) {
    const PointCase& c = GetParam();
    const std::vector<rec::InkBlob> cells{{0, 10, 14, 34, 100, 0}, c.dot, {30, 10, 44, 34, 100, 0}};
    EXPECT_EQ(rec::PointShaped(cells, 1), c.point);
    EXPECT_FALSE(rec::PointShaped(cells, 2)) << "the last cell has no character after it";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PointShapes,
    ::testing::Values(PointCase{"a dot on the line", {19, 29, 24, 34, 25, 0}, true},
                      PointCase{"a dot a little above the line", {19, 27, 24, 32, 25, 0}, true},
                      PointCase{"a minus at mid height", {17, 20, 27, 23, 30, 0}, false},
                      PointCase{"a dot at the characters' top", {19, 10, 24, 15, 25, 0}, false},
                      PointCase{"a comma reaching below the line", {19, 29, 23, 40, 30, 0}, false},
                      PointCase{"a blob half a character high", {17, 22, 27, 34, 80, 0}, false}),
    [](const auto& info) {
        std::string name;
        for (const char* c = info.param.name; *c != '\0'; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

// Two characters as solid blocks with the dots given in the gap between them.
platform::image::GreyImage PointGapPage(const std::vector<BesideMark>& dots) {
    platform::image::GreyImage page = InkTestPaper(200, 80);
    MarkInkTestPaper(page, {40, 20, 14, 24}), MarkInkTestPaper(page, {80, 20, 14, 24});
    for (const BesideMark& d : dots) MarkInkTestPaper(page, d);
    return page;
}

TEST(PointBefore, TheOneDotOnTheLineInTheGapIsTakenAsACell) {
    const rec::FormPlacement form;
    const std::vector<rec::InkBlob> cells{{40, 20, 54, 44, 336, 10}, {80, 20, 94, 44, 336, 10}};
    {
        const platform::image::GreyImage page = PointGapPage({{64, 39, 5, 5}});
        const std::vector<rec::InkBlob> found = rec::WithPointBefore(page, rec::PageText(page, form), cells, 1);
        ASSERT_EQ(found.size(), 3u);
        EXPECT_EQ(found[1].left, 64);
        EXPECT_EQ(found[1].bottom, 44);
    }
    const struct {
        const char* name;
        std::vector<BesideMark> dots;
    } none[] = {{"an empty gap", {}}, {"two dots", {{60, 39, 4, 4}, {70, 39, 4, 4}}}, {"a dot at mid height", {{64, 29, 5, 5}}}};
    for (const auto& c : none) {
        const platform::image::GreyImage page = PointGapPage(c.dots);
        EXPECT_EQ(rec::WithPointBefore(page, rec::PageText(page, form), cells, 1).size(), 2u) << c.name;
    }
}

// A block's reading may run the amount and the tax into one word: each column takes the characters
// standing in it, with their boxes.
TEST(SplitAt, EachSideTakesTheCharactersStandingInIt) {
    rec::Word joined;
    const std::vector<std::pair<const char*, int>> symbols{{"¥", 0}, {"1", 20}, {".", 40}, {"5", 60}, {"0", 80}, {"-", 140},
                                                           {"¥", 300}, {"2", 320}, {".", 340}, {"1", 360}, {"3", 380}};
    for (const auto& [text, left] : symbols) {
        rec::Symbol s;
        s.text = text, s.left = left, s.right = left + 14, s.top = 10, s.bottom = 34, s.confidence = 90;
        joined.Add(s);
    }
    const struct {
        int at;
        const char *left, *right;
        int rightLeft;  // the right part's box
    } cases[] = {{200, "¥1.50-", "¥2.13", 300}, {146, "¥1.50", "-¥2.13", 140}, {-10, "", "¥1.50-¥2.13", 0}, {1000, "¥1.50-¥2.13", "", 0}};
    for (const auto& c : cases) {
        const auto [left, right] = rec::SplitAt(joined, c.at);
        EXPECT_EQ(left.text, c.left) << c.at;
        EXPECT_EQ(right.text, c.right) << c.at;
        if (!right.symbols.empty()) {
            EXPECT_EQ(right.left, c.rightLeft) << c.at;
        }
        EXPECT_EQ(left.symbols.size() + right.symbols.size(), symbols.size());
    }
}

// A whole sum read across the middle between the sums' columns (a value placed towards the other
// column) goes whole to the column without a whole sum of its own, whose edge moves past it (a sum
// read without its "¥", cut off by the window's edge, is its column's whole sum all the same); with no
// such telling (both columns hold one, neither does, two sums across) the middle stays and nothing is
// taken, and a word across that is no whole sum (the two sums run together) is split as before.
TEST(ColumnsAroundSumAcross, AWholeSumAcrossTheMiddleGoesToTheColumnWithoutOne) {
    const auto word = [](const char* text, int left, int top) {
        rec::Word w;
        w.text = text, w.left = left, w.right = left + 20 * static_cast<int>(std::string(text).size()), w.top = top, w.bottom = top + 24;
        w.symbols.resize(1);
        return w;
    };
    const std::regex sum(R"(¥?(-?\d{1,9}\.\d\d))");
    constexpr int kMiddle = 500;
    const struct {
        const char* name;
        std::vector<rec::Word> words;
        const char* across;
        bool toTax;
        int amountRight, taxLeft;
    } cases[] = {
        {"tax placed left", {word("¥38494.88", 100, 160), word("¥3464.54", 420, 40)}, "¥3464.54", true, kMiddle, 420},
        {"read twice", {word("¥3.27", 100, 160), word("¥0.20", 440, 40), word("¥3.27", 100, 160), word("¥0.20", 440, 40)}, "¥0.20", true, kMiddle, 440},
        {"amount placed right", {word("¥1.50", 440, 40), word("¥0.20", 700, 160)}, "¥1.50", false, 440 + 20 * 6, kMiddle},
        {"both columns hold one", {word("¥9.50", 100, 40), word("¥1.50", 440, 80), word("¥0.20", 700, 160)}, "", false, kMiddle, kMiddle},
        {"neither holds one", {word("¥1.50", 440, 40)}, "", false, kMiddle, kMiddle},
        {"two across", {word("¥9.50", 100, 40), word("¥1.50", 440, 80), word("¥0.20", 460, 160)}, "", false, kMiddle, kMiddle},
        {"sums run together", {word("¥9.50", 100, 40), word("¥1.50¥0.20", 400, 80)}, "", false, kMiddle, kMiddle},
        {"no whole sum across", {word("¥9.50", 100, 40), word("¥150", 440, 80)}, "", false, kMiddle, kMiddle},
        {"amount's sign cut off", {word("468.04", 100, 160), word("¥88.08", 440, 40)}, "¥88.08", true, kMiddle, 440},
        {"tax's sign cut off", {word("¥1.50", 440, 40), word("0.20", 700, 160)}, "¥1.50", false, 440 + 20 * 6, kMiddle},
        {"figures alone across", {word("¥9.50", 100, 40), word("1.50", 440, 80)}, "", false, kMiddle, kMiddle},
        {"figures of no sum", {word("468.4", 100, 160), word("¥88.08", 440, 40)}, "", false, kMiddle, kMiddle},
    };
    for (const auto& c : cases) {
        const rec::SumColumns columns = rec::ColumnsAroundSumAcross(c.words, kMiddle, sum);
        EXPECT_EQ(columns.across.text, c.across) << c.name;
        if (*c.across != 0) {
            EXPECT_EQ(columns.toTax, c.toTax) << c.name;
        }
        EXPECT_EQ(columns.amountRight, c.amountRight) << c.name;
        EXPECT_EQ(columns.taxLeft, c.taxLeft) << c.name;
    }
}

// Only a character with a descender reaches below the line of the others: a "Q" read as "0" (both
// readings alike) does not pass.
TEST(CellsFitCharacters, OnlyADescenderReachesBelowTheLine) {
    std::vector<rec::InkBlob> cells;
    for (int i = 0; i < 6; ++i) cells.push_back(rec::InkBlob{i * 22, 10, i * 22 + 14, 34, 100, 0});
    EXPECT_TRUE(rec::CellsFitCharacters(cells, "912345"));
    cells[3].bottom += 6;
    EXPECT_FALSE(rec::CellsFitCharacters(cells, "912045"));
    EXPECT_TRUE(rec::CellsFitCharacters(cells, "912Q45"));
    cells[3].bottom -= 4;  // within a print's jitter of the line
    EXPECT_TRUE(rec::CellsFitCharacters(cells, "912045"));
    // A line scanned askew slopes: its last characters stand lower than the first ones, none below
    // the line itself; a tail still reaches below it.
    std::vector<rec::InkBlob> askew;
    for (int i = 0; i < 20; ++i) askew.push_back(rec::InkBlob{i * 22, 10 + i / 3, i * 22 + 14, 34 + i / 3, 100, 0});
    EXPECT_TRUE(rec::CellsFitCharacters(askew, "91234567890123456789"));
    askew[18].bottom += 6;
    EXPECT_FALSE(rec::CellsFitCharacters(askew, "91234567890123456709"));
    EXPECT_TRUE(rec::CellsFitCharacters(askew, "912345678901234567Q9"));
}

}  // namespace

// A value printed across a rule the whole width of it: its characters are found by the columns that
// hold ink off the rule's rows, each cell keeping the rule's rows where its ink goes on from the rule
// (a stroke may lie along it), and none where no such rule crosses the value.
TEST(CellsAcrossRule, FindsEachCharacterAndWhichOfThemTheRuleTouches) {
    const int foot = kTop + kHeight;
    const struct {
        const char* name;
        std::vector<BesideMark> rules;
        std::size_t cells;
        bool touching;
    } cases[] = {
        {"a rule along the characters' foot", {{20, foot - 2, 460, 4}}, kCount, true},
        {"a rule through their middle", {{20, kTop + 10, 460, 3}}, kCount, true},
        {"a rule below them with paper between", {{20, foot + 2, 460, 3}}, kCount, false},
        // A rule stepping up by a pixel leaves a short row of its edge beside it, under the gap between
        // two characters as well: neither a character nor a stroke going on from the rule.
        {"a stepping rule's edge below them", {{20, foot + 2, 460, 3}, {20, foot + 1, 80, 1}}, kCount, false},
        {"no rule", {}, 0, false},
        {"a rule shorter than the value", {{100, foot - 2, 120, 4}}, 0, false},
        {"two rules", {{20, kTop + 6, 460, 3}, {20, foot - 2, 460, 3}}, 0, false},
    };
    const rec::FormPlacement form;
    rec::Word word;
    word.left = kLeft, word.top = kTop, word.right = kAfter, word.bottom = foot;
    for (const auto& c : cases) {
        const platform::image::GreyImage page = RingValuePage(c.rules);
        const rec::CellsAlongRule found = rec::CellsAcrossRule(page, rec::PageText(page, form), word);
        ASSERT_EQ(found.cells.size(), c.cells) << c.name;
        for (std::size_t k = 0; k < found.cells.size(); ++k) {
            EXPECT_EQ(found.cells[k].left, kLeft + static_cast<int>(k) * kPitch) << c.name << " cell " << k;
            EXPECT_EQ(found.cells[k].right, kLeft + static_cast<int>(k) * kPitch + kWidth) << c.name << " cell " << k;
            EXPECT_EQ(found.touching[k], c.touching) << c.name << " cell " << k;
            // A touched cell's glyph is read rule and all.
            if (c.touching) {
                EXPECT_GE(found.cells[k].bottom, found.ruleBottom) << c.name << " cell " << k;
            }
        }
    }
}

namespace {

// Rings of the value (14 x 24, walls 3 thick; the third's middle at 111, 52) with the marks given:
// only a dot about the middle of a closed loop is a dotted 0's dot.
struct LoopDotCase {
    const char* name;
    std::vector<BesideMark> marks;
    bool dot;
};

void PrintTo(const LoopDotCase& c, std::ostream* os) { *os << c.name; }

class DotsInLoops : public ::testing::TestWithParam<LoopDotCase> {};

TEST_P(DotsInLoops, OnlyADotAboutTheMiddleOfAClosedLoopCounts) {
    const LoopDotCase& c = GetParam();
    const platform::image::GreyImage page = RingValuePage(c.marks);
    rec::Zone zone;
    zone.left = 20, zone.top = 10, zone.width = 460, zone.height = 90;
    const std::vector<rec::InkBlob> dots = rec::DotsInsideLoops(page, zone);
    ASSERT_EQ(dots.size(), c.dot ? 1U : 0U);
    if (c.dot) {
        EXPECT_EQ(dots[0].left, 110);
        EXPECT_EQ(dots[0].top, 51);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DotsInLoops,
    ::testing::Values(LoopDotCase{"a dot in the middle of a ring", {{110, 51, 3, 3}}, true},
                      LoopDotCase{"a dot in a ring whose top is broken open", {{110, 51, 3, 3}, {108, 40, 5, 3, 250}}, false},
                      LoopDotCase{"a dot in a ring whose side is broken open", {{110, 51, 3, 3}, {104, 50, 3, 4, 250}}, false},
                      LoopDotCase{"a fleck of one pixel in a ring", {{111, 52, 1, 1}}, false},
                      LoopDotCase{"a dot high in the ring", {{108, 44, 3, 3}}, false},
                      LoopDotCase{"a dot between two rings", {{119, 51, 3, 3}}, false},
                      LoopDotCase{"a bar more than half the ring's height", {{109, 44, 4, 14}}, false}),
    [](const auto& info) {
        std::string name;
        for (const char* c = info.param.name; *c != '\0'; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

// A black-and-white scan holds only black and white; a grey scan's paper or its strokes' edges do not.
TEST(TwoLevelled, OnlyBlackAndWhitePixels) {
    platform::image::GreyImage page = RingValuePage({});
    EXPECT_FALSE(rec::TwoLevelled(page, 0, 0, page.width, page.height)) << "grey paper and ink";
    for (std::uint8_t& v : page.pixels) v = v < 128 ? 0 : 255;
    EXPECT_TRUE(rec::TwoLevelled(page, 0, 0, page.width, page.height));
    EXPECT_TRUE(rec::TwoLevelled(page, -10, -10, 40, 40)) << "clipped to the page";
    page.pixels[static_cast<std::size_t>(kTop) * page.width + kLeft + 1] = 90;
    EXPECT_FALSE(rec::TwoLevelled(page, kLeft - 5, kTop - 5, 20, 20)) << "one grey pixel";
    EXPECT_TRUE(rec::TwoLevelled(page, kLeft + 40, kTop - 5, 20, 20)) << "the grey pixel is elsewhere";
}

}  // namespace
