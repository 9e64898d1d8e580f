// A taxpayer number read again from its cells: the cells' reading takes the line's place only where
// each of its characters is read alike by the line or matched by its glyph to the page's glyphs of its
// symbol, and the number holds its check (or has 20 characters, each confirmed).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/recognition/FieldStage.h"
#include "platform/recognition/TaxpayerIdReading.h"
#include "tests/platform/recognition/EngineTest.h"
#include "tests/support/Oracle.h"

namespace rec = platform::recognition;

namespace {

// Glyphs drawn on a grid of 4 x 4 pixel squares, "#" ink; a Q's tail reaches a row below the line.
using IdShape = std::vector<std::string>;
const std::map<char, IdShape> kIdShapes = {
    {'0', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..##", ".####", "....#"}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
    {'J', {"#####", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    // A 0 of a face that marks its zeros with a dot inside the ring.
    {'@', {".###.", "#...#", "#...#", "#.#.#", "#...#", "#...#", ".###."}},
    // A 0 with a fleck of toner apart below it, reaching as far below the line as a Q's tail.
    {'%', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###.", ".....", "...#."}},
};
constexpr int kIdSquare = 4, kIdPitch = 30, kIdTop = 20;

struct DrawnId {
    platform::image::GreyImage page;
    std::vector<rec::InkBlob> cells;
};

DrawnId DrawId(const std::string& printed) {
    DrawnId d;
    d.page.width = 40 + kIdPitch * static_cast<int>(printed.size()), d.page.height = 80;
    d.page.pixels.assign(static_cast<std::size_t>(d.page.width) * d.page.height, 245);
    for (std::size_t i = 0; i < printed.size(); ++i) {
        const IdShape& s = kIdShapes.at(printed[i]);
        const int left = 20 + kIdPitch * static_cast<int>(i);
        for (std::size_t r = 0; r < s.size(); ++r)
            for (std::size_t c = 0; c < s[r].size(); ++c)
                if (s[r][c] == '#')
                    for (int y = 0; y < kIdSquare; ++y)
                        for (int x = 0; x < kIdSquare; ++x)
                            d.page.pixels[static_cast<std::size_t>(kIdTop + static_cast<int>(r) * kIdSquare + y) * d.page.width + left +
                                          static_cast<int>(c) * kIdSquare + x] = 20;
        d.cells.push_back(rec::InkBlob{left, kIdTop, left + 5 * kIdSquare, kIdTop + static_cast<int>(s.size()) * kIdSquare, 0, 20});
    }
    return d;
}

// Cell `at` of a drawn number painted over with `drawn` (rows of "#" ink on the 4-pixel grid).
void Paint(DrawnId& d, std::size_t at, const IdShape& drawn) {
    const rec::InkBlob& cell = d.cells[at];
    for (int y = cell.top; y < cell.bottom; ++y)
        for (int x = cell.left; x < cell.right; ++x) d.page.pixels[static_cast<std::size_t>(y) * d.page.width + x] = 245;
    for (std::size_t r = 0; r < drawn.size(); ++r)
        for (std::size_t col = 0; col < drawn[r].size(); ++col)
            if (drawn[r][col] == '#')
                for (int y = 0; y < kIdSquare; ++y)
                    for (int x = 0; x < kIdSquare; ++x)
                        d.page.pixels[static_cast<std::size_t>(cell.top + static_cast<int>(r) * kIdSquare + y) * d.page.width + cell.left +
                                      static_cast<int>(col) * kIdSquare + x] = 20;
}

// The line's reading: `read` one symbol per cell, a space for a cell it dropped; `confidence` for each.
std::vector<rec::Symbol> LineOf(const DrawnId& d, const std::string& read, int confidence, std::size_t weak = std::string::npos) {
    std::vector<rec::Symbol> line;
    for (std::size_t k = 0; k < read.size(); ++k) {
        if (read[k] == ' ') continue;
        rec::Symbol s;
        s.text = std::string(1, read[k]);
        s.confidence = k == weak ? 40 : confidence;
        s.left = d.cells[k].left, s.right = d.cells[k].right, s.top = d.cells[k].top, s.bottom = d.cells[k].bottom;
        line.push_back(s);
    }
    return line;
}

rec::CellsReading ApartOf(const std::string& read, int confidence) {
    rec::CellsReading a;
    a.complete = true;
    a.text = read;
    a.lowest = confidence;
    for (const char c : read) a.characters.emplace_back(1, c), a.confidence.push_back(confidence), a.crowded.push_back(false);
    return a;
}

// An 18-character number whose check holds, from `body` (17 characters) with its characters at
// `free` and the one after chosen among the drawn ones so that the check character is drawn too.
std::string CheckedId(std::string body, std::size_t free) {
    for (const auto& [a, shapeA] : kIdShapes)
        for (const auto& [b, shapeB] : kIdShapes) {
            body[free] = a, body[free + 1] = b;
            for (const auto& [check, s] : kIdShapes)
                if (rec::TaxpayerIdHolds(body + check)) return body + check;
        }
    return "";
}

std::string With(std::string s, std::size_t k, char c) {
    s[k] = c;
    return s;
}

struct IdFromCellsCase {
    const char* name;
    char printedAt;          // the glyph printed at cell `at`
    char lineAt;             // what the line read there (' ': nothing)
    char apartAt;            // what the cells' reading read there
    int apartConfidence;
    bool taken;              // the cells' reading takes the line's place
};

void PrintTo(const IdFromCellsCase& c, std::ostream* os) { *os << c.name; }

class IdFromCells : public ::testing::TestWithParam<IdFromCellsCase> {};

TEST_P(IdFromCells, TakesTheCellsReadingOnlyWhereEachCharacterIsConfirmed) {
    const IdFromCellsCase& c = GetParam();
    constexpr std::size_t at = 9;
    // The number the cells read holds its check; the glyph printed at `at` may be another (misread
    // apart). Another Q and 0 stand in the number, read alike by both, so that a glyph in question has
    // fellows.
    const std::string apartRead = CheckedId(With("91110710Q10J79190", at, c.apartAt), 15);
    ASSERT_EQ(apartRead.size(), 18u);
    const std::string printed = With(apartRead, at, c.printedAt);
    const DrawnId d = DrawId(printed);
    const std::string lineRead = With(printed, at, c.lineAt);
    const std::string got = rec::TaxpayerIdFromCells(d.page, d.cells, LineOf(d, lineRead, 95), ApartOf(apartRead, c.apartConfidence), {});
    EXPECT_EQ(got, c.taken ? apartRead : "") << printed;
}

INSTANTIATE_TEST_SUITE_P(
    TaxpayerIdReading, IdFromCells,
    ::testing::Values(IdFromCellsCase{"DroppedByTheLineMatchedByItsGlyph", '7', ' ', '7', 95, true},
                      IdFromCellsCase{"QReadAsZeroByTheLineMatchedByItsTail", 'Q', '0', 'Q', 95, true},
                      IdFromCellsCase{"ZeroReadAsQApartLooksLikeTheLinesZero", '0', '0', 'Q', 95, false},
                      IdFromCellsCase{"ReadApartUnderTheBar", '7', ' ', '7', 60, false},
                      IdFromCellsCase{"TheLinesOwnReading", '1', '1', '1', 95, false}),
    [](const ::testing::TestParamInfo<IdFromCellsCase>& i) { return std::string(i.param.name); });

TEST(TaxpayerIdReading, UnmatchedCharactersOnlyWithTheCheckAndWhereTheLineReadNothing) {
    // The only J of the number, dropped by the line: no other J on the page to match it.
    const std::string truth = CheckedId("9111071001J070910", 14);
    ASSERT_EQ(truth.size(), 18u);
    ASSERT_EQ(std::count(truth.begin(), truth.end(), 'J'), 1) << truth;
    const DrawnId d = DrawId(truth);
    const std::size_t j = truth.find('J');
    EXPECT_EQ(rec::TaxpayerIdFromCells(d.page, d.cells, LineOf(d, With(truth, j, ' '), 95), ApartOf(truth, 95), {}), truth);
    // Read by the line as another symbol above the bar, the J stands against it.
    EXPECT_EQ(rec::TaxpayerIdFromCells(d.page, d.cells, LineOf(d, With(truth, j, '7'), 95), ApartOf(truth, 95), {}), "");
    // Read by the line under the bar, it tells nothing against it.
    EXPECT_EQ(rec::TaxpayerIdFromCells(d.page, d.cells, LineOf(d, With(truth, j, '7'), 95, j), ApartOf(truth, 95), {}), truth);
    // Two characters unmatched: the check settles both only where no pair of their look-alikes
    // misread keeps it holding. Js at 8 and 9: a 7 and a 1 read there would keep it.
    const std::string besideJ = CheckedId("91110710JJ1070910", 14);
    ASSERT_EQ(besideJ.size(), 18u);
    ASSERT_TRUE(rec::TaxpayerIdHolds(With(With(besideJ, 8, '7'), 9, '1'))) << besideJ;
    const DrawnId d1 = DrawId(besideJ);
    EXPECT_EQ(rec::TaxpayerIdFromCells(d1.page, d1.cells, LineOf(d1, With(With(besideJ, 8, ' '), 9, ' '), 95), ApartOf(besideJ, 95), {}), "");
    EXPECT_EQ(rec::TaxpayerIdFromCells(d1.page, d1.cells, LineOf(d1, With(With(besideJ, 8, ' '), 9, '7'), 95, 9), ApartOf(besideJ, 95), {}), "");
    // Js at 8 and 10: no pair of their look-alikes keeps it.
    const std::string twoJ = CheckedId("91110710J1J070910", 14);
    ASSERT_EQ(twoJ.size(), 18u);
    const DrawnId d2 = DrawId(twoJ);
    EXPECT_EQ(rec::TaxpayerIdFromCells(d2.page, d2.cells, LineOf(d2, With(With(twoJ, 8, ' '), 10, ' '), 95), ApartOf(twoJ, 95), {}), twoJ);
    EXPECT_EQ(rec::TaxpayerIdFromCells(d2.page, d2.cells, LineOf(d2, With(With(twoJ, 8, ' '), 10, '7'), 95, 10), ApartOf(twoJ, 95), {}), twoJ);
    // As where the line read one of them as its symbol, though under the bar: it stands by both readings.
    EXPECT_EQ(rec::TaxpayerIdFromCells(d2.page, d2.cells, LineOf(d2, With(twoJ, 8, ' '), 95, 10), ApartOf(twoJ, 95), {}), twoJ);
    // Three characters unmatched are more than the check settles.
    const std::string threeJ = "91110710J1J0J0971Q";
    ASSERT_TRUE(rec::TaxpayerIdHolds(threeJ));
    const DrawnId d3 = DrawId(threeJ);
    EXPECT_EQ(rec::TaxpayerIdFromCells(d3.page, d3.cells, LineOf(d3, With(With(With(threeJ, 8, ' '), 10, ' '), 12, ' '), 95), ApartOf(threeJ, 95), {}),
              "");
    // A number of 20 carries no check: its unmatched J stays in doubt.
    const std::string twenty = truth + "01";
    const DrawnId d20 = DrawId(twenty);
    EXPECT_EQ(rec::TaxpayerIdFromCells(d20.page, d20.cells, LineOf(d20, With(twenty, j, ' '), 95), ApartOf(twenty, 95), {}), "");
}

// An 18-character number whose line and cells read it: the one cell the line read confidently
// against the cells is the line's refuted by the check only where the cells' reading holds it and
// every other cell reads alike in both, confidently. `lineAt`/`apartAt` (at the number's J, cell 10)
// are what each read there; `weakLine`/`weakApart` a cell read under the bar; `alsoAt` a second cell
// the line read as a 7; `dropped` a cell the line left out.
struct RefutedCase {
    const char* name;
    char lineAt, apartAt;
    std::size_t weakLine, weakApart, alsoAt, dropped;
    bool refuted;
};

void PrintTo(const RefutedCase& c, std::ostream* os) { *os << c.name; }

class LineRefuted : public ::testing::TestWithParam<RefutedCase> {};

TEST_P(LineRefuted, IsTheOneCellTheLineReadAgainstTheCellsWhoseReadingHoldsTheCheck) {
    const RefutedCase& c = GetParam();
    constexpr std::size_t none = std::string::npos;
    const std::string truth = CheckedId("9111071001J070910", 14);
    ASSERT_EQ(truth.size(), 18u);
    const std::size_t j = truth.find('J');
    ASSERT_EQ(j, 10u);
    const DrawnId d = DrawId(truth);
    std::string lineRead = With(truth, j, c.lineAt);
    if (c.alsoAt != none) lineRead = With(lineRead, c.alsoAt, '7');
    if (c.dropped != none) lineRead = With(lineRead, c.dropped, ' ');
    rec::CellsReading apart = ApartOf(With(truth, j, c.apartAt), 95);
    if (c.weakApart != none) apart.confidence[c.weakApart] = 40;
    EXPECT_EQ(rec::LineRefutedByTheCheckIn(d.cells, LineOf(d, lineRead, 95, c.weakLine), apart), c.refuted ? j : d.cells.size());
}

INSTANTIATE_TEST_SUITE_P(
    TaxpayerIdReading, LineRefuted,
    ::testing::Values(RefutedCase{"AJReadAsA7ByTheLineAlone", '7', 'J', std::string::npos, std::string::npos, std::string::npos, std::string::npos, true},
                      // The cells' reading fails the check: the line's may be the number.
                      RefutedCase{"TheCellsReadingFailsTheCheck", 'J', '7', std::string::npos, std::string::npos, std::string::npos, std::string::npos, false},
                      RefutedCase{"BothReadAlike", 'J', 'J', std::string::npos, std::string::npos, std::string::npos, std::string::npos, false},
                      // Two characters changed may keep a check holding: the line is not refuted.
                      RefutedCase{"TheLineReadAnotherCellOtherwiseToo", '7', 'J', std::string::npos, std::string::npos, 3, std::string::npos, false},
                      RefutedCase{"TheLineUnderTheBarThere", '7', 'J', 10, std::string::npos, std::string::npos, std::string::npos, false},
                      RefutedCase{"TheLineUnderTheBarInAnotherCell", '7', 'J', 4, std::string::npos, std::string::npos, std::string::npos, false},
                      RefutedCase{"TheCellsUnderTheBarThere", '7', 'J', std::string::npos, 10, std::string::npos, std::string::npos, false},
                      RefutedCase{"TheLineDroppedAnotherCell", '7', 'J', std::string::npos, std::string::npos, std::string::npos, 5, false}),
    [](const ::testing::TestParamInfo<RefutedCase>& i) { return std::string(i.param.name); });

TEST(TaxpayerIdReading, ANumberOfTwentyHasNoCheckToRefuteItsLine) {
    const std::string twenty = CheckedId("9111071001J070910", 14) + "01";
    const DrawnId d = DrawId(twenty);
    EXPECT_EQ(rec::LineRefutedByTheCheckIn(d.cells, LineOf(d, With(twenty, 10, '7'), 95), ApartOf(twenty, 95)), d.cells.size());
}

// The cells a number taken from its cells left to its check character are named: a character the
// check already stands for leaves no other one (one a photocopy's third reading doubts) to it.
TEST(TaxpayerIdReading, NamesTheCellsTakenOnTheCheckAlone) {
    struct Reading {
        const char* name;
        std::string printed, line;  // the line's reading, a space where it dropped a character
        std::size_t weak;           // a cell the line read under the bar
        std::vector<std::size_t> left;
    };
    const std::string oneJ = CheckedId("9111071001J070910", 14), twoJ = CheckedId("91110710J1J070910", 14);
    const std::string sevens = CheckedId("91110710710J79190", 15);
    ASSERT_EQ(oneJ.size(), 18u);
    ASSERT_EQ(twoJ.size(), 18u);
    ASSERT_EQ(sevens.size(), 18u);
    const std::size_t j = oneJ.find('J');
    const std::vector<Reading> readings = {
        {"TheOnlyJDroppedByTheLine", oneJ, With(oneJ, j, ' '), std::string::npos, {j}},
        {"TheOnlyJReadUnderTheBar", oneJ, With(oneJ, j, '7'), j, {j}},
        {"TwoJsDroppedByTheLine", twoJ, With(With(twoJ, 8, ' '), 10, ' '), std::string::npos, {8, 10}},
        // A 7 the line dropped beside the number's other 7s is matched by its glyph: nothing is left.
        {"ASevenMatchedByItsFellows", sevens, With(sevens, 9, ' '), std::string::npos, {}},
    };
    for (const Reading& r : readings) {
        SCOPED_TRACE(r.name);
        const DrawnId d = DrawId(r.printed);
        std::vector<std::size_t> left = {99};
        EXPECT_EQ(rec::TaxpayerIdFromCells(d.page, d.cells, LineOf(d, r.line, 95, r.weak), ApartOf(r.printed, 95), {}, &left), r.printed);
        EXPECT_EQ(left, r.left);
    }
}

TEST(TaxpayerIdReading, AQWithoutFellowsIsToldFromAZeroByItsTailBelowTheLine) {
    // The number's only Q, read as a 0 by the line: no fellow glyph to match, but its tail.
    const std::string id = CheckedId("91110710719Q07910", 14);
    ASSERT_EQ(id.size(), 18u);
    ASSERT_EQ(std::count(id.begin(), id.end(), 'Q'), 1) << id;
    const std::size_t q = id.find('Q');
    const DrawnId tailed = DrawId(id);
    EXPECT_EQ(rec::TaxpayerIdFromCells(tailed.page, tailed.cells, LineOf(tailed, With(id, q, '0'), 95), ApartOf(id, 95), {}), id);
    // A 0 printed there and read as a Q apart has no tail, and looks like the number's other zeros.
    const std::string printed = With(id, q, '0');
    const DrawnId plain = DrawId(printed);
    EXPECT_EQ(rec::TaxpayerIdFromCells(plain.page, plain.cells, LineOf(plain, printed, 95), ApartOf(id, 95), {}), "");
}

// An 18-character number both readings took one character of as a 0, so that its check fails: a Q
// there holds it. Taken only where the glyph is a Q by its tail below the line and by its likeness to
// the number's other Q, never by the check alone (one change in 31 holds it by chance).
struct BothReadZeroCase {
    const char* name;
    char printedAt;  // the glyph printed where both readings read a 0
    bool taken;
};

void PrintTo(const BothReadZeroCase& c, std::ostream* os) { *os << c.name; }

class BothReadZero : public ::testing::TestWithParam<BothReadZeroCase> {};

TEST_P(BothReadZero, IsAQOnlyWhereItsTailAndItsGlyphSaySoAndTheCheckHolds) {
    const BothReadZeroCase& c = GetParam();
    constexpr std::size_t at = 9;
    const std::string id = CheckedId(With("91110710Q10J79190", at, 'Q'), 15);
    ASSERT_EQ(id.size(), 18u);
    const std::string read = With(id, at, '0');
    ASSERT_FALSE(rec::TaxpayerIdHolds(read));
    const DrawnId d = DrawId(With(id, at, c.printedAt));
    EXPECT_EQ(rec::TaxpayerIdFromCells(d.page, d.cells, LineOf(d, read, 95), ApartOf(read, 95), {}), c.taken ? id : "");
}

INSTANTIATE_TEST_SUITE_P(TaxpayerIdReading, BothReadZero,
                         ::testing::Values(BothReadZeroCase{"AQWithItsTail", 'Q', true},
                                           // A 0 printed there: the check names a Q, the glyph does not.
                                           BothReadZeroCase{"AZeroTheCheckWouldMakeAQ", '0', false},
                                           // A 9 reaches no lower than a 0: no tail.
                                           BothReadZeroCase{"ANineWithoutATail", '9', false}),
                         [](const ::testing::TestParamInfo<BothReadZeroCase>& i) { return std::string(i.param.name); });

// An 18-character number whose only J both readings took for a glyph of its stem and bar alone (a 7,
// a 3, a T), confidently, so that its check fails: the J the check names there is taken only where the
// glyph shows its hook against both readings' symbols, never on the check alone.
struct HookMissedCase {
    const char* name;
    char printedAt;        // the glyph printed where the number has its J
    char lineAt, apartAt;  // what each reading read there
    bool taken;
};

void PrintTo(const HookMissedCase& c, std::ostream* os) { *os << c.name; }

class HookMissed : public ::testing::TestWithParam<HookMissedCase> {};

TEST_P(HookMissed, IsTheJTheCheckNamesOnlyWhereTheGlyphShowsItsHook) {
    const HookMissedCase& c = GetParam();
    const std::string id = CheckedId("9111071001J070910", 14);
    ASSERT_EQ(id.size(), 18u);
    const std::size_t j = id.find('J');
    ASSERT_FALSE(rec::TaxpayerIdHolds(With(id, j, c.apartAt)));
    const DrawnId d = DrawId(With(id, j, c.printedAt));
    EXPECT_EQ(rec::TaxpayerIdFromCells(d.page, d.cells, LineOf(d, With(id, j, c.lineAt), 95), ApartOf(With(id, j, c.apartAt), 95), {}),
              c.taken ? id : "");
}

INSTANTIATE_TEST_SUITE_P(TaxpayerIdReading, HookMissed,
                         ::testing::Values(HookMissedCase{"ReadAsASevenByBoth", 'J', '7', '7', true},
                                           HookMissedCase{"ReadAsASevenAndAsAT", 'J', '7', 'T', true},
                                           // A 7 printed there: the check would hold with a J, the glyph says 7.
                                           HookMissedCase{"ASevenTheCheckWouldMakeAJ", '7', '7', '7', false},
                                           // A 0 read by the line is no glyph of a J's stem and bar.
                                           HookMissedCase{"ReadAsAZeroByTheLine", 'J', '0', '7', false}),
                         [](const ::testing::TestParamInfo<HookMissedCase>& i) { return std::string(i.param.name); });

// An 18-character number whose only Q (cell 9) both readings took for a 0, or whose only J (cell 11)
// its line dropped and its cells read as a T, or both readings took for a U, or one of them for a U
// and the other for a T: no glyph of the page is read as that symbol to match it to, and the check,
// failing over the reading apart, names the symbol printed. The glyph's own shape is then the witness:
// a Q's tail, one piece of ink with its ring below the line (a fleck apart below a 0 is none), or a
// J's hook against a T's centred stem or a U's left arm. `drawn` is painted over the cell.
struct CheckedLoneCase {
    const char* name;
    std::size_t at;
    IdShape drawn;
    char lineAt, apartAt;  // ' ': the line dropped the cell
    bool taken;
};

void PrintTo(const CheckedLoneCase& c, std::ostream* os) { *os << c.name; }

class CheckedLoneGlyph : public ::testing::TestWithParam<CheckedLoneCase> {};

TEST_P(CheckedLoneGlyph, IsTakenAgainstTheCellsReadingOnlyWhereItsShapeSaysSo) {
    const CheckedLoneCase& c = GetParam();
    const std::string id = CheckedId("911107107Q0J79190", 13);
    ASSERT_EQ(id.size(), 18u);
    ASSERT_EQ(std::count(id.begin(), id.end(), 'Q'), 1) << id;
    ASSERT_EQ(std::count(id.begin(), id.end(), 'J'), 1) << id;
    DrawnId d = DrawId(id);
    Paint(d, c.at, c.drawn);
    const std::string got =
        rec::TaxpayerIdFromCells(d.page, d.cells, LineOf(d, With(id, c.at, c.lineAt), 95), ApartOf(With(id, c.at, c.apartAt), 95), {});
    EXPECT_EQ(got, c.taken ? id : "");
}

INSTANTIATE_TEST_SUITE_P(
    TaxpayerIdReading, CheckedLoneGlyph,
    ::testing::Values(CheckedLoneCase{"AQWithItsTailReadAsZero", 9, kIdShapes.at('Q'), '0', '0', true},
                      CheckedLoneCase{"AZeroWithAFleckApartBelowIt", 9, kIdShapes.at('%'), '0', '0', false},
                      CheckedLoneCase{"AZeroWithoutATail", 9, kIdShapes.at('0'), '0', '0', false},
                      CheckedLoneCase{"AJDroppedByTheLineReadApartAsT", 11, kIdShapes.at('J'), ' ', 'T', true},
                      CheckedLoneCase{"ATDroppedByTheLineWhereTheCheckNamesAJ", 11,
                                      {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}, ' ', 'T', false},
                      CheckedLoneCase{"AJReadAsAUByBoth", 11, kIdShapes.at('J'), 'U', 'U', true},
                      CheckedLoneCase{"AUReadAlikeWhereTheCheckNamesAJ", 11,
                                      {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}, 'U', 'U',
                                      false},
                      CheckedLoneCase{"AJReadAsAUByTheLineAndATApart", 11, kIdShapes.at('J'), 'U', 'T', true},
                      CheckedLoneCase{"AJReadAsATByTheLineAndAUApart", 11, kIdShapes.at('J'), 'T', 'U', true},
                      CheckedLoneCase{"ATReadAsAUByTheLineWhereTheCheckNamesAJ", 11,
                                      {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}, 'U', 'T', false},
                      CheckedLoneCase{"AUReadAsATByTheLineWhereTheCheckNamesAJ", 11,
                                      {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}, 'T', 'U',
                                      false}),
    [](const ::testing::TestParamInfo<CheckedLoneCase>& i) { return std::string(i.param.name); });

// An 18-character number with two Js (cells 8 and 10), read by its cells as printed and its check
// holding, whose line read the J at 8 confidently as `lineAt` and the one at 10 under the bar (as a J,
// or as `lineAt10`): no J is sure on the page, so no glyph's likeness to a sure J settles either. The
// check names the J at 8 against the line's symbol only where its glyph's shape refutes that symbol
// and the glyph looks like the number's other J; without a fellow, or with its fellow read against
// the line as well (each would vouch for the other), the line's symbol stands.
struct LookAlikeLineCase {
    const char* name;
    char printedAt;  // the glyph printed at cell 8
    char lineAt, lineAt10;
    bool weak10;  // the line read cell 10 under the bar
    bool taken;
    std::vector<std::size_t> left;  // the cells of the number taken left to its check
};

void PrintTo(const LookAlikeLineCase& c, std::ostream* os) { *os << c.name; }

class LookAlikeAgainstTheLine : public ::testing::TestWithParam<LookAlikeLineCase> {};

TEST_P(LookAlikeAgainstTheLine, IsLeftToTheCheckOnlyWhereItsShapeAndItsFellowRefuteTheLine) {
    const LookAlikeLineCase& c = GetParam();
    const std::string id = CheckedId("91110710J1J070910", 14);
    ASSERT_EQ(id.size(), 18u);
    ASSERT_EQ(std::count(id.begin(), id.end(), 'J'), 2) << id;
    ASSERT_FALSE(rec::TaxpayerIdHolds(With(id, 8, c.lineAt)));
    const DrawnId d = DrawId(With(id, 8, c.printedAt));
    const std::string line = With(With(id, 8, c.lineAt), 10, c.lineAt10);
    std::vector<std::size_t> left;
    const std::vector<rec::Symbol> read = LineOf(d, line, 95, c.weak10 ? 10 : std::string::npos);
    const std::string got = rec::TaxpayerIdFromCells(d.page, d.cells, read, ApartOf(id, 95), {}, &left);
    EXPECT_EQ(got, c.taken ? id : "");
    if (c.taken) {
        EXPECT_EQ(left, c.left);
    }
}

INSTANTIATE_TEST_SUITE_P(
    TaxpayerIdReading, LookAlikeAgainstTheLine,
    ::testing::Values(LookAlikeLineCase{"AJReadAsASevenBesideAJUnderTheBar", 'J', '7', 'J', true, true, {8}},
                      // Its fellow read under the bar as a 7: the check settles both, no pair of their
                      // look-alikes (the line's 7 among them) keeping it holding.
                      LookAlikeLineCase{"AJReadAsASevenBesideAJReadAsASevenUnderTheBar", 'J', '7', '7', true, true,
                                        {8, 10}},
                      // A 7 printed there: its shape is no J's, the line's 7 stands.
                      LookAlikeLineCase{"ASevenTheCellsReadAsAJ", '7', '7', 'J', true, false, {}},
                      // A 1 is no look-alike of a J: no shape tells them apart here, the line's 1 stands.
                      LookAlikeLineCase{"AJReadAsAOne", 'J', '1', 'J', true, false, {}},
                      // Both Js read confidently as 7s by the line: each would vouch for the other.
                      LookAlikeLineCase{"BothJsReadAsSevens", 'J', '7', '7', false, false, {}}),
    [](const ::testing::TestParamInfo<LookAlikeLineCase>& i) { return std::string(i.param.name); });

// The 18-character number printed, read with one cell wrong apart (`apartAt` there) and another wrong in
// its line (`lineAt` there): each reading fails the check, the one mix of them whose check holds is
// the number printed.
struct MixedReadings {
    std::string printed, line, apart;
};

MixedReadings MixOf(const std::string& body, std::size_t apartAt, char apartRead, std::size_t lineAt, char lineRead) {
    MixedReadings m;
    m.printed = CheckedId(body, 14);
    m.apart = With(m.printed, apartAt, apartRead);
    m.line = With(m.printed, lineAt, lineRead);
    return m;
}

TEST(TaxpayerIdReading, AMixOfTheLinesAndTheCellsReadingsIsTakenOnlyWhereTheCheckAndTheGlyphsConfirmIt) {
    // The apart reading took a 7 for a 1, the line a 9 for a 0; the page holds other 7s, 1s and 0s.
    const MixedReadings m = MixOf("9111071097100790Q", 5, '1', 10, '0');
    ASSERT_EQ(m.printed.size(), 18u);
    ASSERT_EQ(m.printed[5], '7');
    ASSERT_EQ(m.printed[10], '1');
    // Each reading alone fails the check, and so does the mix that keeps both readings' errors.
    ASSERT_FALSE(rec::TaxpayerIdHolds(m.apart));
    ASSERT_FALSE(rec::TaxpayerIdHolds(m.line));
    ASSERT_FALSE(rec::TaxpayerIdHolds(With(m.apart, 10, '0'))) << "choose another body: the wrong mix holds as well";
    const DrawnId d = DrawId(m.printed);
    EXPECT_EQ(rec::TaxpayerIdFromCells(d.page, d.cells, LineOf(d, m.line, 95), ApartOf(m.apart, 95), {}), m.printed);
    // The line's 7 under the bar: the check names the symbol of that cell, which its glyph confirms.
    EXPECT_EQ(rec::TaxpayerIdFromCells(d.page, d.cells, LineOf(d, m.line, 95, 5), ApartOf(m.apart, 95), {}), m.printed);
    // The line's 7 dropped and the apart reading's 1 there: so also.
    EXPECT_EQ(rec::TaxpayerIdFromCells(d.page, d.cells, LineOf(d, With(m.line, 5, ' '), 95), ApartOf(m.apart, 95), {}), m.printed);

    // The only J of the number read by the line and taken apart for a 7: the mix holds, but no other
    // J on the page matches its glyph, and the line's reading alone does not outweigh the cells'.
    const std::string lone = CheckedId("91110710Q10J79190", 14);
    ASSERT_EQ(lone.size(), 18u);
    ASSERT_EQ(std::count(lone.begin(), lone.end(), 'J'), 1) << lone;
    const std::size_t j = lone.find('J');
    const std::size_t nine = lone.find('9', 2);
    const std::string loneApart = With(lone, j, '7'), loneLine = With(lone, nine, '0');
    ASSERT_FALSE(rec::TaxpayerIdHolds(With(loneApart, nine, '0')));
    const DrawnId dj = DrawId(lone);
    EXPECT_EQ(rec::TaxpayerIdFromCells(dj.page, dj.cells, LineOf(dj, loneLine, 95), ApartOf(loneApart, 95), {}), "");
}

TEST(TaxpayerIdReading, ANumberOfTwentyTakesAQAgainstTheLinesZeroOnlyByItsTailAndItsGlyph) {
    // A Q with its tail below the line, read as a 0 by the line confidently, beside another Q.
    const std::string twenty = "91110710Q10J7919070Q";
    const DrawnId d = DrawId(twenty);
    EXPECT_EQ(rec::TaxpayerIdFromCells(d.page, d.cells, LineOf(d, With(twenty, 19, '0'), 95), ApartOf(twenty, 95), {}), twenty);
    // A 0 printed there, read as a Q apart: no tail, so the line's 0 stands.
    const std::string zero = With(twenty, 19, '0');
    const DrawnId dz = DrawId(zero);
    EXPECT_EQ(rec::TaxpayerIdFromCells(dz.page, dz.cells, LineOf(dz, zero, 95), ApartOf(twenty, 95), {}), "");
    // The number's only Q, read as a 0 by the line: no other Q to match it to, its tail must run out
    // from its ring to the right below the line. A 0 with a fleck run into its foot under the middle,
    // or apart below it, is no Q.
    const std::string lone = "91110710910J7919070Q";
    const std::vector<std::pair<IdShape, bool>> printedLast = {
        {kIdShapes.at('Q'), true},
        {{".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###.", "..#.."}, false},
        {kIdShapes.at('%'), false}};
    for (const auto& [drawn, taken] : printedLast) {
        DrawnId dl = DrawId(lone);
        Paint(dl, 19, drawn);
        dl.cells[19].bottom = kIdTop + static_cast<int>(drawn.size()) * kIdSquare;
        const std::vector<rec::Symbol> line = LineOf(dl, With(lone, 19, '0'), 95);
        const std::string got = rec::TaxpayerIdFromCells(dl.page, dl.cells, line, ApartOf(lone, 95), {});
        EXPECT_EQ(got, taken ? lone : "") << drawn.back();
    }
}

// A number of 20 (no check character) whose only J (cell 11) the line read confidently as another
// symbol, and the cells as a J: with no other J on the page to match, the glyph's own shape must tell
// it from the line's symbol. `drawn` is painted over the cell (rows of "#" ink on the 4-pixel grid).
struct LoneGlyphCase {
    const char* name;
    IdShape drawn;
    char lineAt;
    bool taken;
};

void PrintTo(const LoneGlyphCase& c, std::ostream* os) { *os << c.name; }

class LoneGlyphAgainstTheLine : public ::testing::TestWithParam<LoneGlyphCase> {};

TEST_P(LoneGlyphAgainstTheLine, IsTakenOnlyWhereItsShapeTellsItFromTheLinesSymbol) {
    const LoneGlyphCase& c = GetParam();
    const std::string printed = "91110710Q10J7919070Q";
    constexpr std::size_t at = 11;
    DrawnId d = DrawId(printed);
    Paint(d, at, c.drawn);
    const std::string got = rec::TaxpayerIdFromCells(d.page, d.cells, LineOf(d, With(printed, at, c.lineAt), 95), ApartOf(printed, 95), {});
    EXPECT_EQ(got, c.taken ? printed : "");
}

INSTANTIATE_TEST_SUITE_P(
    TaxpayerIdReading, LoneGlyphAgainstTheLine,
    ::testing::Values(
        // A J's hook back under its stem: no T's centred stem.
        LoneGlyphCase{"AJReadAsT", kIdShapes.at('J'), 'T', true},
        // A T printed there, its stem straight down the middle: the line's T stands.
        LoneGlyphCase{"ATReadApartAsJ", {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}, 'T', false},
        // A J's hook closed by noise would be a U's: the line's U stands whatever the shape.
        LoneGlyphCase{"AJReadAsU", kIdShapes.at('J'), 'U', false}),
    [](const ::testing::TestParamInfo<LoneGlyphCase>& i) { return std::string(i.param.name); });

// A number of 20 (no check character) printed in a face that marks its zeros ("@" drawn, "0" read), one
// cell of which the readings took for a Q: a 0 there only where the glyph has ink inside its ring
// (no Q has), no tail below the line, and looks like the number's other zeros.
struct MarkedZeroCase {
    const char* name;
    const char* printed;  // "@" a marked 0
    std::size_t at;
    char lineAt, apartAt;  // what the line and the cells read at `at`
    bool taken;            // the number is read with a 0 at `at`
};

void PrintTo(const MarkedZeroCase& c, std::ostream* os) { *os << c.name; }

class MarkedZeroReadAsQ : public ::testing::TestWithParam<MarkedZeroCase> {};

TEST_P(MarkedZeroReadAsQ, IsAZeroOnlyByItsMarkItsFootAndItsFellows) {
    const MarkedZeroCase& c = GetParam();
    std::string read = c.printed;
    std::replace(read.begin(), read.end(), '@', '0');
    ASSERT_EQ(read.size(), 20u);
    const DrawnId d = DrawId(c.printed);
    const std::string got =
        rec::TaxpayerIdFromCells(d.page, d.cells, LineOf(d, With(read, c.at, c.lineAt), 95), ApartOf(With(read, c.at, c.apartAt), 95), {});
    EXPECT_EQ(got, c.taken ? With(read, c.at, '0') : "") << c.printed;
}

INSTANTIATE_TEST_SUITE_P(
    TaxpayerIdReading, MarkedZeroReadAsQ,
    ::testing::Values(MarkedZeroCase{"ReadAsQByBoth", "9111@71@Q1@J7919@7@Q", 10, 'Q', 'Q', true},
                      MarkedZeroCase{"ReadAsQByTheLineAlone", "9111@71@Q1@J7919@7@Q", 10, 'Q', '0', true},
                      // The line read it right: its own reading is nothing to take in its place.
                      MarkedZeroCase{"ReadAsQApartAlone", "9111@71@Q1@J7919@7@Q", 10, '0', 'Q', false},
                      // A hollow ring among marked zeros is a Q that lost its tail as well as a 0.
                      MarkedZeroCase{"AHollowRingAmongMarkedZeros", "9111@71@Q10J7919@7@Q", 10, 'Q', 'Q', false},
                      // A Q with its tail is one.
                      MarkedZeroCase{"AQWithItsTail", "9111@71@Q1QJ7919@7@Q", 10, 'Q', 'Q', false},
                      // The number's only 0: nothing on the page shows a 0 of that face.
                      MarkedZeroCase{"WithoutAnotherZero", "91117711Q1@J79199719", 10, 'Q', 'Q', false}),
    [](const ::testing::TestParamInfo<MarkedZeroCase>& i) { return std::string(i.param.name); });

// A cell 20 x 28 of a marked 0 ("@" of the grid) with noise put on it: a fleck of ink apart from the
// glyph, or a pinhole of paper in a stroke, is cleaned away; the 0's dot, and the paper about the
// glyph, stay.
struct FleckCase {
    const char* name;
    int x, y, size;  // a square of `size` pixels at (x, y) of the cell
    bool ink;        // of ink (else of paper)
    bool cleaned;
};

void PrintTo(const FleckCase& c, std::ostream* os) { *os << c.name; }

class CellWithoutFlecks : public ::testing::TestWithParam<FleckCase> {};

TEST_P(CellWithoutFlecks, LosesOnlyFlecksAndPinholesFarSmallerThanAStroke) {
    const FleckCase& c = GetParam();
    DrawnId d = DrawId("@@@");
    const rec::InkBlob& cell = d.cells[1];
    const auto at = [&](int x, int y) -> std::uint8_t& {
        return d.page.pixels[static_cast<std::size_t>(cell.top + y) * d.page.width + cell.left + x];
    };
    const std::uint8_t before = at(c.x, c.y);
    for (int y = 0; y < c.size; ++y)
        for (int x = 0; x < c.size; ++x) at(c.x + x, c.y + y) = c.ink ? 20 : 245;
    const platform::image::GreyImage clean = rec::CellsWithoutFlecks(d.page, d.cells);
    const std::uint8_t got = clean.pixels[static_cast<std::size_t>(cell.top + c.y) * d.page.width + cell.left + c.x];
    EXPECT_EQ(got <= 128, c.cleaned ? before <= 128 : c.ink);
}

INSTANTIATE_TEST_SUITE_P(
    TaxpayerIdReading, CellWithoutFlecks,
    ::testing::Values(FleckCase{"AFleckInsideTheRing", 5, 5, 2, true, true},
                      FleckCase{"AFleckBesideTheRing", 0, 0, 2, true, true},
                      FleckCase{"APinholeInAStroke", 1, 10, 2, false, true},
                      // The dot of the 0 (16 pixels) is its mark, no fleck.
                      FleckCase{"TheZerosDot", 8, 12, 0, true, false},
                      FleckCase{"ABlotAsLargeAsTheDot", 5, 5, 4, true, false},
                      // Paper inside the ring reaches the dot only: it is no pinhole, though enclosed.
                      FleckCase{"ThePaperInsideTheRing", 5, 6, 0, false, false}),
    [](const ::testing::TestParamInfo<FleckCase>& i) { return std::string(i.param.name); });

// A cell of 10 x 8 pixels among characters 20 pixels tall: a fleck is at most 4 pixels (a hundredth
// of 20 squared). "#" is the print's core grey (20), "." paper (255); "g" the grey halfway between
// them (137), still ink, and "h" a step lighter (138), paper. `after` is the cell cleaned: a fleck of
// ink made paper, a pinhole of paper inside ink filled with the core grey, all else as it was.
struct CellFlecksCase {
    const char* name;
    std::vector<std::string> before, after;
};

void PrintTo(const CellFlecksCase& c, std::ostream* os) { *os << c.name; }

class FlecksInACell : public ::testing::TestWithParam<CellFlecksCase> {};

TEST_P(FlecksInACell, AreInkAndEnclosedPaperOfAtMostAHundredthOfTheHeightSquared) {
    const CellFlecksCase& c = GetParam();
    const std::map<char, std::uint8_t> grey = {{'#', 20}, {'.', 255}, {'g', 137}, {'h', 138}};
    platform::image::GreyImage page;
    page.width = 80, page.height = 40;
    page.pixels.assign(static_cast<std::size_t>(page.width) * page.height, 255);
    constexpr int kLeft = 5, kTop = 6;
    for (std::size_t y = 0; y < c.before.size(); ++y)
        for (std::size_t x = 0; x < c.before[y].size(); ++x)
            page.pixels[(kTop + y) * page.width + kLeft + x] = grey.at(c.before[y][x]);
    // Two characters' cells, of paper alone here, set the height.
    const std::vector<rec::InkBlob> cells = {rec::InkBlob{kLeft, kTop, kLeft + 10, kTop + 8, 0, 20},
                                             rec::InkBlob{30, 10, 42, 30, 0, 20}, rec::InkBlob{50, 10, 62, 30, 0, 20}};
    const platform::image::GreyImage clean = rec::CellsWithoutFlecks(page, cells);
    std::vector<std::string> got;
    for (std::size_t y = 0; y < c.before.size(); ++y) {
        std::string row;
        for (std::size_t x = 0; x < c.before[y].size(); ++x) {
            const std::uint8_t v = clean.pixels[(kTop + y) * page.width + kLeft + x];
            const auto named = std::find_if(grey.begin(), grey.end(), [&](const auto& g) { return g.second == v; });
            row += named != grey.end() ? named->first : '?';
        }
        got.push_back(row);
    }
    EXPECT_EQ(got, c.after);
    // Nothing outside the cell's box changes.
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) {
            if (x >= kLeft && x < kLeft + 10 && y >= kTop && y < kTop + 8) continue;
            ASSERT_EQ(clean.pixels[static_cast<std::size_t>(y) * page.width + x], 255) << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(
    TaxpayerIdReading, FlecksInACell,
    ::testing::Values(
        CellFlecksCase{"InkOfFourPixelsIsAFleckOfFiveIsNot",
                       {"..........", ".##.......", ".##.......", "..........", ".#####....", "..........", ".####.....", ".........."},
                       {"..........", "..........", "..........", "..........", ".#####....", "..........", "..........", ".........."}},
        // Ink touching at a corner is one part: five pixels on a slant stay, two go.
        CellFlecksCase{"InkJoinedAtCornersIsOnePart",
                       {"#.........", ".#........", "..#.......", "...#......", "....#.....", "..........", ".......#..", "......#..."},
                       {"#.........", ".#........", "..#.......", "...#......", "....#.....", "..........", "..........", ".........."}},
        // Ink has no edge rule: a fleck at the box's edge goes as well.
        CellFlecksCase{"InkAtTheBoxsEdgeIsAFleckAsWell",
                       {"###.......", "..........", "..........", ".........#", ".........#", "..........", "..........", "....####.."},
                       {"..........", "..........", "..........", "..........", "..........", "..........", "..........", ".........."}},
        CellFlecksCase{"PaperOfAtMostFourPixelsInsideInkIsAPinhole",
                       {"#######...", "#.....#...", "#######...", "..........", "######....", "#..#.#....", "#..####...", "######...."},
                       {"#######...", "#.....#...", "#######...", "..........", "######....", "######....", "#######...", "######...."}},
        // Paper reaching the box's edge is the paper around the glyph, however small.
        CellFlecksCase{"PaperAtTheBoxsEdgeIsNoPinhole",
                       {"..........", "..........", "##########", ".####.####", "##########", "..........", "##########", "####.#####"},
                       {"..........", "..........", "##########", ".#########", "##########", "..........", "##########", "####.#####"}},
        // Paper joins along sides only: two squares of four touching at a corner are two pinholes,
        // and paper meeting the edge only at a corner is enclosed.
        CellFlecksCase{"PaperJoinedAtACornerIsApart",
                       {".#########", "#.########", "##########", "#..#######", "#..#######", "###..#####", "###..#####", "##########"},
                       {".#########", "##########", "##########", "##########", "##########", "##########", "##########", "##########"}},
        CellFlecksCase{"TheGreyHalfwayToPaperIsInk",
                       {"..........", ".g....gggg", "......gggg", ".#####gggg", ".#h###....", ".#####..h.", "..........", ".........."},
                       {"..........", "......gggg", "......gggg", ".#####gggg", ".#####....", ".#####..h.", "..........", ".........."}}),
    [](const ::testing::TestParamInfo<CellFlecksCase>& i) { return std::string(i.param.name); });

// A number of 20 (no check character) whose line read one character confidently otherwise than its
// cells: the cells' symbol stands only on a third witness, its glyph a print of the number's own
// agreed glyphs of that symbol, and never where a lost stroke could have made the line's symbol into
// it (a Q whose tail the noise took is a print of the page's zeros).
struct AgainstTheLineCase {
    const char* name;
    const char* printed;  // the glyphs on the page, which the cells read
    std::size_t at;       // the cell the line read otherwise
    char lineAt;          // what the line read there, confidently
    bool taken;
};

void PrintTo(const AgainstTheLineCase& c, std::ostream* os) { *os << c.name; }

class TwentyAgainstTheLine : public ::testing::TestWithParam<AgainstTheLineCase> {};

TEST_P(TwentyAgainstTheLine, TakesTheCellsSymbolOnlyWhereItsGlyphIsAPrintOfItAndNoDamageMadeIt) {
    const AgainstTheLineCase& c = GetParam();
    const std::string printed = c.printed;
    ASSERT_EQ(printed.size(), 20u);
    const DrawnId d = DrawId(printed);
    const std::vector<rec::Symbol> line = LineOf(d, With(printed, c.at, c.lineAt), 95);
    const std::string got = rec::TaxpayerIdFromCells(d.page, d.cells, line, ApartOf(printed, 95), {});
    EXPECT_EQ(got, c.taken ? printed : "") << printed;
}

INSTANTIATE_TEST_SUITE_P(
    TaxpayerIdReading, TwentyAgainstTheLine,
    ::testing::Values(
        // The 7 a print of the number's other 7s, to the pixel, and unlike its 1s.
        AgainstTheLineCase{"SevenReadAsOneBesideItsPrints", "91110710Q10J7919070Q", 12, '1', true},
        // The only 7 of the number: no print of one to match it.
        AgainstTheLineCase{"SevenReadAsOneWithoutAnother", "91110910Q10J7919090Q", 12, '1', false},
        // A 0 where the line read a Q: a Q that lost its tail is a print of the zeros just as well.
        AgainstTheLineCase{"ZeroWhereTheLineReadQ", "91110710Q10J79190700", 19, 'Q', false},
        // A 9 read as a 7 beside the number's other 9s.
        AgainstTheLineCase{"NineReadAsSevenBesideItsPrints", "91110710Q10J7919070Q", 13, '7', true}),
    [](const ::testing::TestParamInfo<AgainstTheLineCase>& i) { return std::string(i.param.name); });

// A line of five characters 16 pixels wide and 20 high on a pitch of 30, the middle one (70 to 86)
// broken in two by noise. The line read five symbols, each over its character (the middle one moved
// by `lineMiddleShift`).
struct BrokenCase {
    const char* name;
    int leftEnd, rightStart, rightEnd;  // the left part spans 70 to leftEnd, the right one rightStart to rightEnd
    int rightHeight;
    int lineMiddleShift;                // the middle symbol's box moved this far right of its character
    bool joined;
};

void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class BrokenCharacter : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenCharacter, IsOneCellAgainOnlyWhereItsPartsMakeOneCharacterUnderItsSymbol) {
    const BrokenCase& c = GetParam();
    const auto blob = [](int left, int right, int height) { return rec::InkBlob{left, 10, right, 10 + height, 40, 20}; };
    std::vector<rec::InkBlob> cells = {blob(10, 26, 20), blob(40, 56, 20), blob(70, c.leftEnd, 20),
                                       blob(c.rightStart, c.rightEnd, c.rightHeight), blob(100, 116, 20), blob(130, 146, 20)};
    std::vector<rec::Symbol> line;
    for (const int left : {10, 40, 70, 100, 130}) {
        rec::Symbol s;
        s.text = "M";
        s.confidence = 90;
        s.left = left + (left == 70 ? c.lineMiddleShift : 0), s.right = s.left + 16, s.top = 10, s.bottom = 30;
        line.push_back(s);
    }
    const std::vector<rec::InkBlob> got = rec::BrokenCharacterJoined(cells, line);
    if (!c.joined) {
        EXPECT_TRUE(got.empty());
        return;
    }
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[2].left, 70);
    EXPECT_EQ(got[2].right, std::max(c.leftEnd, c.rightEnd));
    EXPECT_EQ(got[2].pixels, 80);
    EXPECT_EQ(got[3].left, 100);
}

INSTANTIATE_TEST_SUITE_P(
    TaxpayerIdReading, BrokenCharacter,
    ::testing::Values(BrokenCase{"AStemBrokenOffTouching", 82, 82, 86, 20, 0, true},
                      BrokenCase{"AStemBrokenOffAPixelApart", 81, 82, 86, 20, 0, true},
                      BrokenCase{"PartsTwoPixelsApart", 80, 82, 86, 20, 0, false},
                      BrokenCase{"ARightPartShorterThanACharacter", 82, 82, 86, 12, 0, false},
                      BrokenCase{"PartsWiderTogetherThanAnyCharacter", 82, 82, 90, 20, 0, false},
                      BrokenCase{"TheLinesSymbolOverAnotherCell", 82, 82, 86, 20, 25, false}),
    [](const ::testing::TestParamInfo<BrokenCase>& i) { return std::string(i.param.name); });

// Five characters 16 wide and 21 high on a pitch of 30 (the third at 70 to 86) and a fleck at
// `fleckLeft` of the given size; the line read five symbols, each over its character.
struct IdFleckCase {
    const char* name;
    int fleckLeft, fleckWidth, fleckHeight;
    bool dropped;
};

void PrintTo(const IdFleckCase& c, std::ostream* os) { *os << c.name; }

class IdStrayFleck : public ::testing::TestWithParam<IdFleckCase> {};

TEST_P(IdStrayFleck, IsLeftOutOnlyWhereItIsNoCharacterAndEachSymbolKeepsItsCell) {
    const IdFleckCase& c = GetParam();
    const auto blob = [](int left, int width, int height) { return rec::InkBlob{left, 10, left + width, 10 + height, 40, 20}; };
    std::vector<rec::InkBlob> cells;
    std::vector<rec::Symbol> line;
    for (const int left : {10, 40, 70, 100, 130}) {
        cells.push_back(blob(left, 16, 21));
        rec::Symbol s;
        s.text = "8";
        s.left = left, s.right = left + 16, s.top = 10, s.bottom = 31;
        line.push_back(s);
    }
    const rec::InkBlob fleck = blob(c.fleckLeft, c.fleckWidth, c.fleckHeight);
    cells.insert(std::find_if(cells.begin(), cells.end(), [&](const rec::InkBlob& b) { return b.left > fleck.left; }), fleck);
    // Whatever the line read, the dot is no character.
    EXPECT_EQ(rec::DotLeftOut(cells).size(), c.dropped ? 5u : 6u);
    const std::vector<rec::InkBlob> got = rec::StrayFleckDropped(cells, line);
    if (!c.dropped) {
        EXPECT_TRUE(got.empty());
        return;
    }
    ASSERT_EQ(got.size(), 5u);
    for (std::size_t k = 0; k < got.size(); ++k) EXPECT_EQ(got[k].left, line[k].left);
}

INSTANTIATE_TEST_SUITE_P(
    TaxpayerIdReading, IdStrayFleck,
    ::testing::Values(IdFleckCase{"BetweenTwoCharacters", 88, 4, 4, true},
                      IdFleckCase{"BeyondTheLastCharacter", 150, 5, 3, true},
                      IdFleckCase{"AsTallAsHalfACharacter", 88, 4, 10, false},
                      IdFleckCase{"AsWideAsHalfACharacter", 88, 10, 4, false},
                      // A thin stroke of a character's height may be a 1 of a narrow face.
                      IdFleckCase{"AThinStrokeAsTallAsACharacter", 88, 3, 21, false}),
    [](const ::testing::TestParamInfo<IdFleckCase>& i) { return std::string(i.param.name); });

TEST(TaxpayerIdReading, TheLinesSymbolsArePlacedOnlyWhereOneFallsInACell) {
    const DrawnId d = DrawId("7107");
    std::vector<rec::Symbol> line = LineOf(d, "7 07", 90);
    rec::Symbol doubled = line.back();
    doubled.text = "1";
    line.push_back(doubled);
    const rec::SymbolsInCells placed = rec::PlaceSymbols(d.cells, line);
    EXPECT_EQ(placed.symbols, (std::vector<std::string>{"7", "", "0", ""}));
    EXPECT_EQ(placed.confidence, (std::vector<int>{90, 0, 90, 0}));
}

// A number taken from its cells against its line, read on its line once more: "" in `lineRead` where
// the line read nothing confidently. `questioned` marks the cells the reading questions, `left` those
// still in question after.
struct AgainCase {
    const char* name;
    const char* again;
    const char* id;
    std::vector<std::string> lineRead;
    const char* questioned;
    bool kept;
    const char* left;
};

void PrintTo(const AgainCase& c, std::ostream* os) { *os << c.name; }

class ReadAgainOnItsLine : public ::testing::TestWithParam<AgainCase> {};

TEST_P(ReadAgainOnItsLine, MayDifferOnlyAsTheLineDidWhereTheCellsWereTakenAgainstIt) {
    const AgainCase& c = GetParam();
    std::vector<bool> inQuestion;
    for (const char* q = c.questioned; *q != '\0'; ++q) inQuestion.push_back(*q == '^');
    EXPECT_EQ(rec::AgainAsItsLineRead(c.again, c.id, c.lineRead, inQuestion), c.kept);
    std::string left;
    for (const bool q : inQuestion) left += q ? '^' : '.';
    EXPECT_EQ(left, c.left);
}

INSTANTIATE_TEST_SUITE_P(
    TaxpayerIdReading, ReadAgainOnItsLine,
    ::testing::Values(AgainCase{"AsTheNumber", "9Q1J", "9Q1J", {"9", "0", "1", "J"}, ".^..", true, ".^.."},
                      AgainCase{"AsTheLineWhereTheCellsWereTakenAgainstIt", "901J", "9Q1J", {"9", "0", "1", "J"}, ".^.^", true, "...^"},
                      AgainCase{"OtherwiseWhereBothReadingsAgreed", "9Q13", "9Q1J", {"9", "0", "1", "J"}, "....", false, "...."},
                      AgainCase{"AThirdSymbolWhereTheCellsWereTaken", "9O1J", "9Q1J", {"9", "0", "1", "J"}, ".^..", false, ".^.."},
                      AgainCase{"WhereTheLineReadNothingSurely", "901J", "9Q1J", {"9", "", "1", "J"}, ".^..", false, ".^.."},
                      AgainCase{"ACharacterDroppedAgain", "91J", "9Q1J", {"9", "", "1", "J"}, "...", false, "..."}),
    [](const ::testing::TestParamInfo<AgainCase>& i) { return std::string(i.param.name); });


// A photocopy's third reading of a number read surely, on its line: `left` marks the characters in
// question after it (none before).
struct ThirdReadingCase {
    const char* name;
    const char* again;
    const char* id;
    bool kept;
    const char* left;
};

void PrintTo(const ThirdReadingCase& c, std::ostream* os) { *os << c.name; }

class ThirdReading : public ::testing::TestWithParam<ThirdReadingCase> {};

TEST_P(ThirdReading, PutsInQuestionOnlyTheOneCharacterItReadOtherwiseOfANumberWhoseCheckHolds) {
    const ThirdReadingCase& c = GetParam();
    std::vector<bool> inQuestion(std::string(c.id).size(), false);
    EXPECT_EQ(rec::OneCharacterReadOtherwise(c.again, c.id, inQuestion), c.kept);
    std::string left;
    for (const bool q : inQuestion) left += q ? '^' : '.';
    EXPECT_EQ(left, c.left);
}

INSTANTIATE_TEST_SUITE_P(
    TaxpayerIdReading, ThirdReading,
    ::testing::Values(ThirdReadingCase{"AQsTailTakenForNoise", "91741849B3FQ800XAR", "91741849B3FQ80QXAR", true, "..............^..."},
                      ThirdReadingCase{"AJsHookClosed", "91300790DMPMJUK38G", "91300790DMPMJUKJ8G", true, "...............^.."},
                      ThirdReadingCase{"TwoCharactersOtherwise", "91741849B3F080QXAQ", "91741849B3FQ80QXAR", false, ".................."},
                      ThirdReadingCase{"ACharacterAdded", "941741849B3FQ80QXA", "91741849B3FQ80QXAR", false, ".................."},
                      // Its first readings agreeing on a number the check refuses settle nothing.
                      ThirdReadingCase{"ANumberWhoseCheckFails", "91741849B3FQ80QXAR", "91741849B3FQ800XAR", false, ".................."},
                      ThirdReadingCase{"ANumberWithoutACheck", "92842007F6A535TXKBA7", "92842007F6A535JXKBA7", false, "...................."}),
    [](const ::testing::TestParamInfo<ThirdReadingCase>& i) { return std::string(i.param.name); });

// A photocopy's third reading of a number read surely, on its line, that took zeros for Qs: cells 20
// pixels wide, standing on one line but where `below` says "v" (4 pixels lower, as far as a tail);
// `left` marks the characters in question after it (none before).
struct ZerosCase {
    const char* name;
    const char* again;
    const char* id;
    const char* below;
    bool kept;
    const char* left;
};

void PrintTo(const ZerosCase& c, std::ostream* os) { *os << c.name; }

// Cells of a number one per character, 20 pixels wide at a pitch of 30, their feet on row 48 but where
// `below` holds a "v", 4 pixels lower.
std::vector<rec::InkBlob> CellsOnALine(const std::string& below) {
    std::vector<rec::InkBlob> cells;
    for (std::size_t i = 0; i < below.size(); ++i) {
        const int left = 20 + 30 * static_cast<int>(i);
        cells.push_back(rec::InkBlob{left, 20, left + 20, below[i] == 'v' ? 52 : 48, 0, 20});
    }
    return cells;
}

class ZerosReadAgainAsQ : public ::testing::TestWithParam<ZerosCase> {};

TEST_P(ZerosReadAgainAsQ, PutsInQuestionOnlyZerosStandingOnTheLine) {
    const ZerosCase& c = GetParam();
    std::vector<bool> inQuestion(std::string(c.id).size(), false);
    EXPECT_EQ(rec::ZerosReadAsQ(CellsOnALine(c.below), c.again, c.id, inQuestion), c.kept);
    std::string left;
    for (const bool q : inQuestion) left += q ? '^' : '.';
    EXPECT_EQ(left, c.left);
}

INSTANTIATE_TEST_SUITE_P(
    TaxpayerIdReading, ZerosReadAgainAsQ,
    ::testing::Values(ZerosCase{"AFleckAtTheRingsFoot", "92817873598YKYQHGGX0", "92817873598YKY0HGGX0", "....................", true, "..............^....."},
                      ZerosCase{"ANumberOfFifteenDigits", "Q60558856389656", "060558856389656", "...............", true, "^.............."},
                      ZerosCase{"TwoZerosOfANumberWithoutACheck", "928178735Q8YKYQHGGX0", "92817873508YKY0HGGX0", "....................", true, ".........^....^....."},
                      ZerosCase{"ThreeZeros", "9281787Q5Q8YKYQHGGX0", "92817870508YKY0HGGX0", "....................", false, "...................."},
                      // A ring reaching below the line is a Q's by its tail: both readings took it for a 0.
                      ZerosCase{"AZeroReachingBelowTheLine", "92817873598YKYQHGGX0", "92817873598YKY0HGGX0", "..............v.....", false, "...................."},
                      ZerosCase{"AQReadAsAZero", "92817873598YKY0HGGX0", "92817873598YKYQHGGX0", "..............v.....", false, "...................."},
                      ZerosCase{"AnotherCharacterOtherwise", "92741421K5QTKL6FQFYA", "92741421K5QTK16F0FYA", "....................", false, "...................."},
                      ZerosCase{"ACharacterDropped", "9281787359YKYQHGGX0", "92817873598YKY0HGGX0", "....................", false, "...................."},
                      ZerosCase{"AsTheNumber", "92817873598YKY0HGGX0", "92817873598YKY0HGGX0", "....................", false, "...................."}),
    [](const ::testing::TestParamInfo<ZerosCase>& i) { return std::string(i.param.name); });

// A number whose check holds, of which one cell reaches below the line its others stand on while read
// as neither a Q nor a J (a fleck of toner at a character's foot): `below` as above, `line` and
// `apart` its readings, `weak` a cell read under the bar
// (the line's where `weakLine`, else apart's), `crowded` a cell read apart crowded; `found` the cell
// given, or -1 for none.
struct FootCase {
    const char* name;
    const char* below;
    const char* line;
    const char* apart;
    int weak;
    bool weakLine;
    int crowded;
    int found;
};

void PrintTo(const FootCase& c, std::ostream* os) { *os << c.name; }

class FootBelowTheLine : public ::testing::TestWithParam<FootCase> {};

TEST_P(FootBelowTheLine, IsLeftToTheCheckOnlyInTheOneCellReadAlikeConfidently) {
    const FootCase& c = GetParam();
    const std::string id = "911312675CAWEB447K";
    const std::vector<rec::InkBlob> cells = CellsOnALine(c.below);
    std::vector<rec::Symbol> line;
    for (std::size_t k = 0; k < cells.size(); ++k) {
        rec::Symbol s;
        s.text = std::string(1, c.line[k]);
        s.confidence = c.weakLine && static_cast<int>(k) == c.weak ? 40 : 95;
        s.left = cells[k].left, s.right = cells[k].right, s.top = cells[k].top, s.bottom = cells[k].bottom;
        line.push_back(s);
    }
    rec::CellsReading apart = ApartOf(c.apart, 95);
    if (!c.weakLine && c.weak >= 0) apart.confidence[static_cast<std::size_t>(c.weak)] = 40;
    if (c.crowded >= 0) apart.crowded[static_cast<std::size_t>(c.crowded)] = true;
    const std::size_t found = rec::FootBelowLineAlone(cells, id, line, apart);
    EXPECT_EQ(found, c.found < 0 ? cells.size() : static_cast<std::size_t>(c.found));
}

INSTANTIATE_TEST_SUITE_P(
    TaxpayerIdReading, FootBelowTheLine,
    ::testing::Values(FootCase{"ReadAlikeConfidently", ".........v........", "911312675CAWEB447K", "911312675CAWEB447K", -1, false, -1, 9},
                      FootCase{"NoCellBelowTheLine", "..................", "911312675CAWEB447K", "911312675CAWEB447K", -1, false, -1, -1},
                      FootCase{"TwoCellsBelowTheLine", "...v.....v........", "911312675CAWEB447K", "911312675CAWEB447K", -1, false, -1, -1},
                      FootCase{"ReadApartAsAnotherSymbol", ".........v........", "911312675CAWEB447K", "911312675GAWEB447K", -1, false, -1, -1},
                      FootCase{"ReadUnderTheBarInItsLine", ".........v........", "911312675CAWEB447K", "911312675CAWEB447K", 9, true, -1, -1},
                      FootCase{"ReadUnderTheBarApart", ".........v........", "911312675CAWEB447K", "911312675CAWEB447K", 9, false, -1, -1},
                      FootCase{"CrowdedApart", ".........v........", "911312675CAWEB447K", "911312675CAWEB447K", -1, false, 9, -1},
                      FootCase{"OtherCellsReadUnderTheBar", ".........v........", "911312675CAWEB447K", "911312675CAWEB447K", 3, true, -1, 9}),
    [](const ::testing::TestParamInfo<FootCase>& i) { return std::string(i.param.name); });

// A photocopy's third reading of a number that read another count of characters, placed in the
// number's cells (one a character, 20 pixels wide at a pitch of 30): `again` holds its symbols as
// text, left and right edges, and "^" where the reading left the symbol in question; `left` marks the
// cells in question after it (none before).
struct PlacedSymbol {
    char text;
    int left, right;
    bool questioned = false;
};

struct PlacedCase {
    const char* name;
    const char* id;
    std::vector<PlacedSymbol> again;
    bool kept;
    const char* left;
};

void PrintTo(const PlacedCase& c, std::ostream* os) { *os << c.name; }

class ThirdReadingInCells : public ::testing::TestWithParam<PlacedCase> {};

TEST_P(ThirdReadingInCells, PutsInQuestionTheCellsItReadNoneOrSeveralOrOneOverTwoGlyphs) {
    const PlacedCase& c = GetParam();
    const std::string id = c.id;
    std::vector<rec::InkBlob> cells;
    for (std::size_t i = 0; i < id.size(); ++i) {
        const int left = 20 + 30 * static_cast<int>(i);
        cells.push_back(rec::InkBlob{left, 20, left + 20, 48, 0, 20});
    }
    std::vector<rec::Symbol> again;
    std::vector<bool> againInQuestion;
    for (const PlacedSymbol& p : c.again) {
        rec::Symbol s;
        s.text = std::string(1, p.text), s.left = p.left, s.right = p.right, s.top = 20, s.bottom = 48, s.confidence = p.questioned ? 60 : 99;
        again.push_back(s);
        againInQuestion.push_back(p.questioned);
    }
    std::vector<bool> inQuestion(id.size(), false);
    EXPECT_EQ(rec::AgainPlacedInCells(cells, again, againInQuestion, id, inQuestion), c.kept);
    std::string left;
    for (const bool q : inQuestion) left += q ? '^' : '.';
    EXPECT_EQ(left, c.left);
}

INSTANTIATE_TEST_SUITE_P(
    TaxpayerIdReading, ThirdReadingInCells,
    ::testing::Values(
        // The tail read as a 0 between the Q's cell and the 1's, touching the Q's glyph alone.
        PlacedCase{"AQsTailReadAsACharacterOfItsOwn", "9Q1J", {{'9', 20, 40}, {'Q', 50, 70}, {'0', 64, 80}, {'1', 80, 100}, {'J', 110, 130, true}}, true, ".^.^"},
        PlacedCase{"ASymbolReadBetweenTwoGlyphs", "91LJ", {{'9', 20, 40}, {'1', 50, 70}, {'L', 66, 82}, {'L', 80, 100}, {'J', 110, 130}}, true, ".^^."},
        PlacedCase{"AStrokeReadAsASecondCharacter", "91J", {{'9', 20, 40}, {'1', 50, 60}, {'1', 60, 70}, {'J', 80, 100}}, true, ".^."},
        PlacedCase{"ACharacterDropped", "9Q1J", {{'9', 20, 40}, {'1', 80, 100}, {'J', 110, 130}}, true, ".^.."},
        PlacedCase{"ASymbolOverTwoGlyphs", "9Q1J", {{'9', 20, 40}, {'H', 50, 100}, {'J', 110, 130}}, true, ".^^."},
        PlacedCase{"AnotherSymbolAloneInACell", "9Q1J", {{'9', 20, 40}, {'0', 50, 70}, {'J', 110, 130}}, false, "...."},
        PlacedCase{"ASymbolOffEveryCell", "9Q1J", {{'9', 20, 40}, {'Q', 50, 70}, {'1', 80, 100}, {'J', 110, 130}, {'1', 140, 150}}, false, "...."},
        PlacedCase{"ThreeCellsLeftWithoutASymbol", "9Q1J", {{'9', 20, 40}}, false, "...."}),
    [](const ::testing::TestParamInfo<PlacedCase>& i) { return std::string(i.param.name); });

class IdsBesideRules : public recognitiontest::EngineTest {};

// A print layer shifted onto the frame's bottom rule sets the seller's number with its feet a pixel
// above the rule: found on the page as printed, the rule's ink under and beside it left it doubtful.
// Read again on a copy without the rule, which took no stroke of it, it is sure as printed (print-shift
// 20100). So is a number of fifteen digits, without a check character, whose feet stand on the rule
// and whose characters with ink ending on it (if any) are prints of the page's sure glyphs (20134).
// A number whose feet stand on the rule, which a stroke along the rule may have gone with, and whose
// letters have no prints on the page to tell them from those they could be, stays doubtful (20062);
// so does one the rule ran through the tops of (20025). A number whose Q reaches down onto the rule
// with its tail, below the box its line was read in, had the rule's ink joined to the Q's into a
// stroke taller than the characters: looked for beside the rule as far down as a tail reaches, and
// read again without the rule, it is sure as printed (20035, 20120).
TEST_F(IdsBesideRules, AreSureOnlyWhereTheRuleTookNoStrokeThePagesPrintsCannotShow) {
    // The seeds draw these pages among anti-counterfeit ones, whose codes zint draws.
    if (!testsupport::HaveProgram("zint")) GTEST_SKIP() << "zint is not installed";
    const struct {
        unsigned seed;
        bool sure;
    } pagesRead[] = {{20100, true}, {20134, true}, {20062, false}, {20025, false}, {20035, true}, {20120, true}};
    for (const auto& p : pagesRead) {
        invoicepages::InvoicePage page;
        const rec::SheetReading reading = ReadKindPage("print-shift", p.seed, page);
        EXPECT_EQ(!reading.sellerId.doubtful, p.sure) << p.seed << " read " << reading.sellerId.value;
        EXPECT_TRUE(reading.sellerId.doubtful || reading.sellerId.value == page.sellerId) << p.seed << " read " << reading.sellerId.value;
    }
}

class IdsBesideTheCipherCaption : public recognitiontest::EngineTest {};

// A buyer's number printed at the right end of its view stands against the form's caption 密码区
// before the cipher area: the caption's ink beside it, or a glyph of it read as a last character,
// left it doubtful (or wrong). Read again with the caption's blobs taken off, it is sure as printed, at
// any height beside the caption's three glyphs, of 18 characters or 20 or 15.
TEST_F(IdsBesideTheCipherCaption, AreSureAsPrinted) {
    const struct {
        const char* id;
        invoicepages::Offset at;
    } pagesRead[] = {{"91440300MA5FKW2R33", {392, 0}},
                     {"91320594MH7K2NTB6W", {396, 45}},
                     {"92320581MW7C4KJ3RT8H", {318, 20}},
                     {"440301558127966", {465, 70}}};
    for (const auto& p : pagesRead) {
        invoicepages::InvoicePage page;
        page.antiCounterfeit = false;
        page.goods.clear();
        page.cipher = invoicepages::Make84Cipher(11);
        page.buyerId = p.id;
        page.look.placed[invoicepages::kPlaceBuyerId] = p.at;
        const std::string path = dir.Path() + "/beside-caption.tif";
        std::string error;
        ASSERT_TRUE(invoicepages::WriteInvoicePage(page, path, error)) << error;
        const rec::SheetReading reading = ReadPage(path);
        EXPECT_EQ(reading.buyerId.value, page.buyerId) << p.id << " at " << p.at.y;
        EXPECT_FALSE(reading.buyerId.doubtful) << p.id << " at " << p.at.y << " read " << reading.buyerId.value;
    }
}

// Placed anywhere in its zone, a buyer's number may end against the caption with a character under
// the bar as well: read on the page without the caption it is confirmed there as any number is, sure
// as printed. So where the caption's glyph, read on as a character, left no number of its shape at
// all (45638), or the block's reading ran on over the cipher area's rule into its first column
// (20044). A number whose last character touches the caption's glyph keeps ink of it beside it on the
// copy and stays doubtful (45626); so does one whose J its readings took for a 7 (20081).
TEST_F(IdsBesideTheCipherCaption, PlacedAgainstItAreConfirmedWithoutItAndNeverWrong) {
    const struct {
        unsigned seed;
        bool sure;
    } pagesRead[] = {{20044, true}, {20116, true}, {45638, true}, {45626, false}, {20081, false}};
    for (const auto& p : pagesRead) {
        invoicepages::InvoicePage page;
        const rec::SheetReading reading = ReadKindPage("placed", p.seed, page);
        EXPECT_EQ(!reading.buyerId.doubtful, p.sure) << p.seed << " read " << reading.buyerId.value;
        EXPECT_TRUE(reading.buyerId.doubtful || reading.buyerId.value == page.buyerId) << p.seed << " read " << reading.buyerId.value;
    }
}

class IdsBesideADoubtfulValue : public recognitiontest::EngineTest {};

// A number read surely whose glyph stood within a print's likeness of a doubtful value's glyph read as
// another symbol was left doubtful, though that glyph was the doubtful value's fault: read in its line
// as one symbol and apart as another (the buyer's 6 read as a G beside the seller's 6s, clean 45844;
// the amount's 1 read as a 4 beside the seller's 1, clean 45832; the amount's 7 read as a 1 and its 6
// as a 0 beside the buyer's 7 and 6, faded 20070), or the number's glyph a print of its symbol in
// another value read surely (light-form 20001: the seller's 4 beside the buyer's 4 read as an A is a
// print of the sums' 4s). These are sure as printed. A buyer's Js read alike as 3s stay doubtful beside the seller's
// J under the bar, read as a J apart (light-form 46605).
TEST_F(IdsBesideADoubtfulValue, AreSureWhereTheDoubtfulGlyphIsNoPrintOfItsSymbol) {
    const struct {
        const char* kind;
        unsigned seed;
        bool seller;
        bool sure;
    } pagesRead[] = {{"clean", 45844, true, true},  {"clean", 45832, true, true},       {"faded", 20070, false, true},
                     {"light-form", 20001, true, true}, {"light-form", 46605, false, false}};
    for (const auto& p : pagesRead) ExpectIdSureOnlyAsPrinted(p.kind, p.seed, p.seller, p.sure);
}

class IdsOfACoarseScan : public recognitiontest::EngineTest {};

// At 200 dpi a number's glyphs are a dozen pixels wide: two prints of one character differ there by a
// pixel along their edges, a thin face's diagonal strokes come out grey, and a number read rightly
// was left doubtful by its glyphs (a 2 unlike the number's other 2s: 20069's buyer; a W's grey
// diagonals taken for ink of another grey: 45816's buyer) or by ink of
// the name above taken into its band (45831's buyer). Read and confirmed again on the page scaled to
// the sheet's size, each is sure as printed; so is the only Q of a number of 20 its line read as a 0
// there, whose tail runs out from its ring to the right below the line (20021's buyer). A number its
// readings took amiss there as well stays doubtful: a J read as a U (20049's buyer).
TEST_F(IdsOfACoarseScan, BuyersInQuestionAtTheScansSizeAreSureAtTheSheetsOnlyAsPrinted) {
    if (!testsupport::HaveProgram("zint")) GTEST_SKIP() << "zint is not installed";
    const struct {
        unsigned seed;
        bool sure;
    } pagesRead[] = {{20069, true}, {45816, true}, {45831, true}, {20021, true}, {20049, false}};
    for (const auto& p : pagesRead) {
        invoicepages::InvoicePage page;
        const rec::SheetReading reading = ReadKindPage("dpi-200", p.seed, page);
        EXPECT_EQ(!reading.buyerId.doubtful, p.sure) << p.seed << " read " << reading.buyerId.value;
        EXPECT_TRUE(reading.buyerId.doubtful || reading.buyerId.value == page.buyerId) << p.seed << " read " << reading.buyerId.value;
    }
}

class IdsOfABlackAndWhiteScan : public recognitiontest::EngineTest {};

// On a black-and-white scan a dotted 0's dot stands alone in its thin ring, and the reader took the two
// for another character or for nothing: a G (51736's buyer), a Q in both readings (20142's buyer), a
// 9 in its line (20094's buyer), a 9 in the line of a number of 15 (20083's buyer). Read again on a copy
// without the dots in the loops, each is sure as printed. A number whose 0 still reads amiss there (a
// Q under the bar: 20069's buyer; dropped: 51742's seller) stays doubtful.
TEST_F(IdsOfABlackAndWhiteScan, DottedZerosAreReadWithoutTheirDotsAndSureOnlyAsPrinted) {
    if (!testsupport::HaveProgram("zint")) GTEST_SKIP() << "zint is not installed";
    const struct {
        unsigned seed;
        bool seller;
        bool sure;
    } pagesRead[] = {{51736, false, true}, {20142, false, true}, {20094, false, true}, {20083, false, true}, {20069, false, false}, {51742, true, false}};
    for (const auto& p : pagesRead) ExpectIdSureOnlyAsPrinted("one-bit", p.seed, p.seller, p.sure);
}

class IdsOfASkewedPage : public recognitiontest::EngineTest {};

// A page scanned a little askew is turned upright with the nearest pixel, whose step of a row's shift
// through a number's line breaks its upright stems into stairs: a 0 dropped between a C and an E
// (print-shift 69690's seller), two Qs read as 0s (placed 69685's seller), a 9 read as a 0 and a 4 as
// an A (light-form 69659's buyer), a number read rightly left doubtful (clean 69688's seller). Read
// again on their view turned with straight stems, each is sure as printed. A number read amiss there
// too stays doubtful: a 0 read as a Q (print-shift 69688's buyer and 69615's, where it was dropped).
TEST_F(IdsOfASkewedPage, ReadAgainWithStraightStemsAreSureOnlyAsPrinted) {
    // The seeds draw these pages among anti-counterfeit ones, whose codes zint draws.
    if (!testsupport::HaveProgram("zint")) GTEST_SKIP() << "zint is not installed";
    const struct {
        const char* kind;
        unsigned seed;
        bool seller;
        bool sure;
    } pagesRead[] = {{"print-shift", 69690, true, true},   {"placed", 69685, true, true},
                     {"light-form", 69659, false, true},   {"clean", 69688, true, true},
                     {"print-shift", 69688, false, false}, {"print-shift", 69615, false, false}};
    for (const auto& p : pagesRead) ExpectIdSureOnlyAsPrinted(p.kind, p.seed, p.seller, p.sure);
}

class IdsReadAlikeAgainstTheirCheck : public recognitiontest::EngineTest {};

// A number of 18 its line and its cells read alike, confidently, whose check character fails, was
// misread alike in both: a mono face's J taken for a U (jpeg 58055's buyer), a Q whose tail a coarse
// scan thinned taken for a 0 (dpi-200 58008's seller). Left in question, its cells and the check
// settle it, each as printed.
TEST_F(IdsReadAlikeAgainstTheirCheck, AreSettledByTheirCellsAndTheCheckAsPrinted) {
    if (!testsupport::HaveProgram("zint")) GTEST_SKIP() << "zint is not installed";
    const struct {
        const char* kind;
        unsigned seed;
        bool seller;
    } pagesRead[] = {{"jpeg", 58055, false}, {"dpi-200", 58008, true}};
    for (const auto& p : pagesRead) {
        invoicepages::InvoicePage page;
        const rec::SheetReading reading = ReadKindPage(p.kind, p.seed, page);
        const rec::FieldReading& id = p.seller ? reading.sellerId : reading.buyerId;
        const std::string& printed = p.seller ? page.sellerId : page.buyerId;
        EXPECT_FALSE(id.doubtful) << p.kind << " " << p.seed << " read " << id.value;
        EXPECT_EQ(id.value, printed) << p.kind << " " << p.seed;
    }
}

}  // namespace

// Six characters 16 pixels wide and 21 high on a pitch of 30 (lefts 10, 40, 70, 100, 130, 160; the
// last one 24 wide, a W) under the line's six symbols, each over its character; the third character's
// ink given as pieces instead (left, right, top, bottom; the characters stand from 10 to 31), and
// blobs besides. `joined` is the cells' lefts and rights after, "" for none.
struct FragmentsCase {
    const char* name;
    std::vector<std::array<int, 4>> third;
    std::vector<std::array<int, 4>> besides;
    const char* joined;
    int thirdSymbolRight = 86;  // the third symbol's box ends here (a symbol over two characters)
};

void PrintTo(const FragmentsCase& c, std::ostream* os) { *os << c.name; }

class ThinFaceInPieces : public ::testing::TestWithParam<FragmentsCase> {};

TEST_P(ThinFaceInPieces, JoinsEachCharactersFragmentsAndNeverTwoCharacters) {
    const FragmentsCase& c = GetParam();
    const auto blob = [](const std::array<int, 4>& b) { return rec::InkBlob{b[0], b[2], b[1], b[3], 20, 20}; };
    std::vector<rec::InkBlob> cells;
    std::vector<rec::Symbol> line;
    for (const int left : {10, 40, 70, 100, 130, 160}) {
        const int right = left + (left == 160 ? 24 : 16);
        if (left == 70)
            for (const auto& piece : c.third) cells.push_back(blob(piece));
        else
            cells.push_back(blob({left, right, 10, 31}));
        rec::Symbol s;
        s.text = "W";
        s.confidence = 95;
        s.left = left, s.right = left == 70 ? c.thirdSymbolRight : right, s.top = 10, s.bottom = 31;
        line.push_back(s);
    }
    for (const auto& b : c.besides) cells.push_back(blob(b));
    std::sort(cells.begin(), cells.end(), [](const rec::InkBlob& a, const rec::InkBlob& b) { return a.left < b.left; });
    std::string joined;
    for (const rec::InkBlob& b : rec::FragmentsJoined(cells, line))
        joined += (joined.empty() ? "" : " ") + std::to_string(b.left) + "-" + std::to_string(b.right);
    EXPECT_EQ(joined, c.joined);
}

INSTANTIATE_TEST_SUITE_P(
    TaxpayerIdReading, ThinFaceInPieces,
    ::testing::Values(
        // A W's strokes apart: a full stroke, a short piece of the middle and two more strokes.
        FragmentsCase{"AWsStrokesApart", {{70, 75, 10, 31}, {75, 77, 18, 24}, {77, 83, 15, 31}, {82, 86, 14, 29}}, {},
                      "10-26 40-56 70-86 100-116 130-146 160-184"},
        // A T's bar ends, a pixel apart from its stem, each no bigger than a dot of noise.
        FragmentsCase{"ATsBarEndsApartFromItsStem", {{70, 75, 10, 14}, {74, 82, 10, 31}, {83, 86, 10, 14}}, {},
                      "10-26 40-56 70-86 100-116 130-146 160-184"},
        // A dot of noise between two characters under no symbol is left out.
        FragmentsCase{"ADotUnderNoSymbolLeftOut", {{70, 80, 10, 31}, {80, 86, 12, 20}}, {{32, 35, 20, 23}},
                      "10-26 40-56 70-86 100-116 130-146 160-184"},
        // A blob larger than a dot under no symbol may be a character the line left out.
        FragmentsCase{"ABlobUnderNoSymbol", {{70, 80, 10, 31}, {80, 86, 12, 20}}, {{28, 38, 10, 31}}, ""},
        // A dot of noise under the symbol but apart from the character's pieces is left out too.
        FragmentsCase{"ADotApartUnderTheSymbol", {{70, 80, 10, 31}, {80, 86, 12, 20}, {84, 86, 33, 35}}, {},
                      "10-26 40-56 70-86 100-116 130-146 160-184"},
        // Two narrow characters (a face's 1s) under one symbol, four pixels apart: no chain of pieces.
        FragmentsCase{"TwoNarrowCharactersUnderOneSymbol", {{70, 76, 10, 31}, {80, 86, 10, 31}}, {}, ""},
        // A whole character the line left out beside its neighbour, under one symbol spanning both:
        // together wider than any character.
        FragmentsCase{"AWholeCharacterBesideItsNeighbour", {{70, 86, 10, 31}, {87, 103, 10, 31}}, {}, "", 103},
        // Two pieces touching, each of a character's height and width: two characters run together.
        FragmentsCase{"TwoCharactersTouching", {{70, 82, 10, 31}, {82, 94, 10, 31}}, {}, "", 94},
        // Pieces that together are shorter than a character: no character of the number.
        FragmentsCase{"PiecesShorterThanACharacter", {{70, 78, 10, 18}, {78, 86, 12, 20}}, {}, ""},
        // Pieces wider together than the widest whole character.
        FragmentsCase{"PiecesWiderThanAnyCharacter", {{70, 82, 10, 31}, {82, 96, 14, 26}}, {}, "", 96},
        // Nothing to join: only a dot left over, which is DotLeftOut's to leave out.
        FragmentsCase{"NothingToJoin", {{70, 86, 10, 31}}, {{32, 35, 20, 23}}, ""}),
    [](const ::testing::TestParamInfo<FragmentsCase>& i) { return std::string(i.param.name); });

// The check itself is the oracle: where one character of a number that holds is changed the same way
// in two places and the number still holds, the check was blind to that twin misread, and the number
// must say so; where no such change holds, it must not. (Changed to letters only: a number of digits
// alone may hold the citizen's check instead, which this does not ask of.) Numbers from a seeded stream, and the one whose
// "2J9J" was read "2T9T" surely.
TEST(TaxpayerIdCheck, BlindToATwinMisreadExactlyWhereTheSumCancels) {
    const std::string alphabet = "0123456789ABCDEFGHJKLMNPQRTUWXY";
    std::uint32_t state = 45427;
    const auto next = [&] { return state = state * 1103515245u + 12345u, (state >> 16) % alphabet.size(); };
    std::vector<std::string> ids = {"910765356L0Y4G2J9J"};
    while (ids.size() < 400) {
        std::string body;
        // Few characters, so that many numbers repeat one at places whose weights cancel.
        for (int k = 0; k < 17; ++k) body += alphabet[next() % 4];
        // A letter where no weight cancels, so that only the credit code's check can hold.
        body[2] = 'K';
        for (const char c : alphabet)
            if (rec::TaxpayerIdHolds(body + c)) ids.push_back(body + c);
    }
    int blind = 0;
    for (const std::string& id : ids) {
        ASSERT_TRUE(rec::TaxpayerIdHolds(id));
        bool twinHolds = false;
        for (std::size_t i = 0; i < id.size(); ++i)
            for (std::size_t j = i + 1; j < id.size(); ++j)
                if (id[i] == id[j])
                    for (const char c : alphabet)
                        if (c != id[i] && c >= 'A') twinHolds = twinHolds || rec::TaxpayerIdHolds(With(With(id, i, c), j, c));
        EXPECT_EQ(!rec::TaxpayerIdTwinsTheCheckMisses(id).empty(), twinHolds) << id;
        blind += twinHolds ? 1 : 0;
    }
    EXPECT_EQ(rec::TaxpayerIdTwinsTheCheckMisses("910765356L0Y4G2J9J"), (std::vector<std::size_t>{15, 17}));
    EXPECT_GT(blind, 20) << "the stream should give blind numbers enough to try";
}
