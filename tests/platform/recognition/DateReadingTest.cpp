// The invoice date read from pages the page maker draws: a table of date pictures (the CJK fonts and
// the monospaced ones, digits in a CJK font, characters close or apart, a slightly larger or smaller
// print with grey noise, a shifted print layer, 1-bit, printed over the frame's rule) reads exactly and
// sure; a day no month has, a ball-pen line across the date, a date faded under a ground of toner dots and
// one over the frame's rule are never passed as sure unless exact.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include "platform/recognition/DateReading.h"
#include "platform/recognition/DefaultRecognitionEngine.h"
#include "platform/recognition/SheetLayout.h"
#include "tests/platform/recognition/EngineTest.h"
#include "tests/support/pages/InvoicePageMaker.h"
#include "tests/support/Oracle.h"
#include "tests/support/pages/PageKinds.h"
#include "tests/support/pages/PageMarks.h"

using namespace platform::recognition;

namespace {

struct DatePicture {
    const char* name;
    const char* date;  // yymmdd
    int cjkFont;       // -1: the value font
    int font;
    bool cjkDigits;
    int spacing;
    double fontScale;
    int shiftX, shiftY;
    double noise;
    bool oneBit;
    int threshold;      // of the 1-bit page
    double saltPepper;  // share of pixels set black or white
    int dpi = 254;      // of the scan
    int placedX = 0, placedY = 0;  // the date off its box on its own, sheet pixels
};

void PrintTo(const DatePicture& c, std::ostream* os) { *os << c.name; }

class DatePictures : public recognitiontest::EngineTest, public ::testing::WithParamInterface<DatePicture> {
protected:
    // Draws an ordinary invoice with the date as pictured and reads it.
    FieldReading ReadDateOf(const invoicepages::InvoicePage& page, const std::vector<invoicepages::PageMark>& marks = {}) {
        const std::string path = dir.Path() + "/date.tif";
        std::string error;
        EXPECT_TRUE(invoicepages::WriteInvoicePage(page, path, error)) << error;
        if (!marks.empty()) {
            EXPECT_TRUE(invoicepages::AddPageMarks(path, marks, error)) << error;
        }
        auto record = Request(path);
        EXPECT_EQ(engine->Recognise(record.data()), kRecognised) << engine->LastError();
        SheetReading reading;
        EXPECT_TRUE(engine->LastReading(reading));
        return reading.date;
    }
    static invoicepages::InvoicePage Page(const DatePicture& c) {
        invoicepages::InvoicePage page;
        page.antiCounterfeit = false;
        page.goods.clear();
        page.cipher = invoicepages::Make84Cipher(11);
        page.date = c.date;
        page.look.cjkFont = c.cjkFont;
        page.look.font = c.font;
        page.look.cjkDate = c.cjkDigits;
        page.look.dateSpacing = c.spacing;
        page.look.fontScale = c.fontScale;
        page.look.printOffsetX = c.shiftX;
        page.look.printOffsetY = c.shiftY;
        page.look.noise = c.noise;
        page.look.oneBit = c.oneBit;
        page.look.threshold = c.threshold;
        page.look.saltPepper = c.saltPepper;
        page.look.dpi = c.dpi;
        page.look.placed[invoicepages::kPlaceDate] = {c.placedX, c.placedY};
        return page;
    }
};

TEST_P(DatePictures, ReadExactlyAndSure) {
    const FieldReading date = ReadDateOf(Page(GetParam()));
    EXPECT_EQ(date.value, GetParam().date);
    EXPECT_FALSE(date.doubtful);
}

// 年月日 stand taller than the digits in the CJK fonts (月 below the line): no character of the date
// is taken for a stroke across it.
INSTANTIATE_TEST_SUITE_P(
    Fonts, DatePictures,
    ::testing::Values(DatePicture{"UMing", "260315", 0, 0, false, 0, 1.0, 0, 0, 0, false, 128, 0},
                      DatePicture{"UKai", "251231", 1, 3, false, 0, 1.0, 0, 0, 0, false, 128, 0},
                      DatePicture{"UMingClose", "260208", 0, 4, false, -2, 1.0, 0, 0, 0, false, 128, 0},
                      DatePicture{"UKaiApart", "250719", 1, 0, false, 6, 1.0, 0, 0, 0, false, 128, 0},
                      DatePicture{"UKaiLargeNoisy", "251106", 1, 0, false, 2, 1.1, 0, 0, 6, false, 128, 0},
                      DatePicture{"LiberationMonoDigits", "260512", -1, 3, false, 0, 1.0, 0, 0, 0, false, 128, 0},
                      DatePicture{"FreeMonoDigitsApart", "250930", -1, 4, false, 4, 1.0, 0, 0, 0, false, 128, 0},
                      DatePicture{"ZenHeiDigits", "260611", -1, 0, true, 0, 1.0, 0, 0, 0, false, 128, 0},
                      DatePicture{"ShiftedPrint", "260524", 0, 0, false, 0, 1.0, -60, 16, 0, false, 128, 0},
                      DatePicture{"OneBit", "260227", 0, 0, false, 0, 1.0, 0, 0, 0, true, 128, 0},
                      DatePicture{"OneBitThinStrokes", "260418", 0, 0, false, 0, 1.0, 0, 0, 6, true, 64, 0},
                      DatePicture{"SaltAndPepper", "260626", 0, 0, false, 0, 1.0, 0, 0, 0, false, 128, 0.015},
                      DatePicture{"SaltAndPepperKai", "251102", 1, 3, false, 2, 1.0, 0, 0, 0, false, 128, 0.02}),
    [](const auto& info) { return std::string(info.param.name); });

// The date is found wherever it stands in its window: beside the caption "开票日期:" on its row, low
// over the frame's rule, high under the invoice number; and at the scanner's other resolutions, where
// the window's other lines and the form's ground crowd a reading of the whole window.
INSTANTIATE_TEST_SUITE_P(
    Places, DatePictures,
    ::testing::Values(DatePicture{"NearTheCaption", "260827", 0, 0, false, 0, 1.0, 0, 0, 0, false, 128, 0, 254, -110, 8},
                      DatePicture{"LowOverTheRule", "260409", 1, 3, false, 0, 1.0, 0, 0, 0, false, 128, 0, 254, 60, 18},
                      DatePicture{"HighRight", "251130", 0, 4, false, 2, 1.0, 0, 0, 0, false, 128, 0, 254, 160, -30},
                      DatePicture{"Dpi300", "261119", 0, 0, false, 0, 1.0, 0, 0, 0, false, 128, 0, 300, 0, 0},
                      DatePicture{"Dpi300Kai", "260721", 1, 3, false, 0, 1.0, 0, 0, 0, false, 128, 0, 300, 0, 0},
                      DatePicture{"Dpi200", "260104", 0, 0, false, 0, 1.0, 0, 0, 0, false, 128, 0, 200, 0, 0},
                      DatePicture{"Dpi300Placed", "260414", 0, 3, false, 0, 1.0, 0, 0, 0, false, 128, 0, 300, -80, 12},
                      DatePicture{"OnTheFrameRule", "260219", 0, 0, false, 0, 1.0, 0, 0, 0, false, 128, 0, 254, 0, 48}),
    [](const auto& info) { return std::string(info.param.name); });

// Pages as the page kinds draw them (face, size, place and damage from the seed) whose date's digits
// the CJK model reads in their line under the confidence bar (a serif digit thinned by a 1-bit scan):
// each read alone comes out the same above the bar, and the date is sure.
class DatesOfKindPages : public DatePictures {
protected:
    FieldReading DateOfKindPage(const char* kind, unsigned seed) {
        invoicepages::InvoicePage page;
        const SheetReading reading = ReadKindPage(kind, seed, page);
        EXPECT_EQ(reading.date.value, page.date) << kind << " " << seed;
        return reading.date;
    }
};

// Dates once refused though read right: digits under the bar in their line, confirmed apart (one-bit
// 2405 and 2422, print-shift 2413); faces whose 月 and 日 are narrow, where 年, filling its square, is
// half as wide again as the middle of the three and was taken for ink spanning two characters
// (light-form 6012 and 6022, one-bit 6006); a 1 in a month's tens with a piece of a thin 1-bit
// stroke beside its stem, where no 4 could stand (one-bit 30003); a thin face whose 年 and 日 a 1-bit
// threshold broke into pieces, which the line's reading took for digits, its digits' cells read as a
// strip instead (one-bit 20045); a thin face a light threshold broke into pieces no reading found a
// date line in, read once its hairline gaps are closed (one-bit 20046, 20080 and 20136); a thin 3 the
// cells' strip read as an 8, which its left side standing open rules out, read alone as its line reads
// it (one-bit 58601 and 58670).
TEST_F(DatesOfKindPages, ReadRightAreSure) {
    // The seeds draw these pages among anti-counterfeit ones, whose codes zint draws.
    if (!testsupport::HaveProgram("zint")) GTEST_SKIP() << "zint is not installed";
    const struct {
        const char* kind;
        unsigned seed;
    } pagesRead[] = {{"one-bit", 2405},    {"one-bit", 2422},    {"print-shift", 2413},
                     {"light-form", 6012}, {"light-form", 6022}, {"one-bit", 6006}, {"one-bit", 30003},
                     {"one-bit", 20045},   {"one-bit", 20046},   {"one-bit", 20080}, {"one-bit", 20136},
                     {"one-bit", 58601},   {"one-bit", 58670}};
    for (const auto& p : pagesRead) EXPECT_FALSE(DateOfKindPage(p.kind, p.seed).doubtful) << p.kind << " " << p.seed;
}

// A needle-printed date is read on its joined dots by both readings alike, and a dotted 3 joined into a
// 4 (needles 3626) passed as sure: such a date always goes to the operator.
TEST_F(DatesOfKindPages, ANeedlePrintedDateIsDoubtful) {
    if (!testsupport::HaveProgram("zint")) GTEST_SKIP() << "zint is not installed";
    for (unsigned seed : {3626u, 2801u, 5u}) {
        invoicepages::InvoicePage page;
        EXPECT_TRUE(ReadKindPage("needles", seed, page).date.doubtful) << seed;
    }
}

// A print layer shifted onto the frame's rule: where ink ended on the rule only in characters that
// losing a stroke to it cannot make (a 2 whose foot stands on it), the date is sure (print-shift 2934);
// so it is where the rule ran along the tops of a 6 whose bowl closes its left side, which no 5 that
// lost its bar does (print-shift 6004), and of 1s standing upright, which no 7's stem does (6029);
// a 6 the rule ran through, read as a 0 in its line (print-shift 2907), is not. Digits the rule ran
// through that read otherwise without its ink are settled by their glyphs outside its rows, like the
// century's 2 and 0 (print-shift 14046, 20010); so is a 1 in a day's tens whose stroke the rule along
// the tops may have taken, where neither a 7 nor a 4 makes a day (31014), and a month's and a day's 0
// whose middle the rule hid, where no digit told from a 0 by its middle makes a date there, like the
// century's 0 in the rows left and unlike the prints of the digits that could stand there (20159).
// The calendar rules out the prints a crossed digit looks like that could not stand there: October's
// 0, like the century's 0 and nearly as like the year's 6, where no month 16 is (42011). A 1 in a
// month's or a day's tens of which the date holds no other print is settled by its look-alikes there
// making no date and its glyph plainly unlike the prints of every digit that could stand there (20091,
// 20136). October's 0 nearly as like the century's 2 in the rows the rule left, where December is a
// month as well, is not (42013). Read apart otherwise at one place, the line's digit stands where
// neither the digit read apart nor any of its look-alikes would make a date: August's 0 read apart as
// a 9 (20095), October's 0 as a 9 beside the century's 0 as a 9 (20176); not the year's 6 read apart
// as a 0 (20142), whose 5 makes a year this date could have, nor August's 8 read apart as a 3 (20039).
// A 3 whose left tip ended on the rule along the digits' heads keeps the right side of its upper arc
// below the rule, where a 5 that lost its bar to the rule keeps only its stem: it is no such 5, and the
// date is sure (a day's 3, 20015; a month's, 45620). A crossed digit is told only from the prints of the
// digits that could stand in its place: a day's digit like a print of a digit that could not stand
// there in the rows the rule left, and plainly unlike the prints of those that could, is settled by
// its own (a day's 0 in its tens, 51746, and after a 3, 51745; a day's 2 in its tens, 51711).
// A 4 that keeps its bar below a rule along its head lost nothing to it (54605), nor a 7 that keeps its
// straight bar above a rule along its foot (54612, 54690); ink ending on the rule clear of every glyph
// (54611) or beside the century's 2 alone (54687) is no stroke of the value's digits. Ink ending on
// the rule beside a month's 5 read as a 6, the tip of its hook standing apart, still counts (54656).
// A day's 0 in its tens, its middle under the rule, like the century's 0 in the rows the rule left and
// too like its 2s there to be told from them by likeness alone, is told from the 2s by their base
// along the foot, which it and the century's 0 stand on none of (60323).
// A digit the rule cut across, which read alone without the rule's ink is no character at all, is
// settled by the strip of the cells so read, reading it surely as the line does: a month's 7 (64708), a
// day's 9 (64729), a day's 6 (64799).
TEST_F(DatesOfKindPages, OverTheRuleSureOnlyWhereNoStrokeCouldBeLost) {
    if (!testsupport::HaveProgram("zint")) GTEST_SKIP() << "zint is not installed";
    const struct {
        unsigned seed;
        bool sure;
    } pagesRead[] = {{2934, true},  {6004, true},  {6029, true},   {2907, false},  {14046, true}, {20010, true},
                     {31014, true}, {20159, true}, {42011, true},  {20091, true},  {20136, true}, {42013, false},
                     {20095, true}, {20176, true}, {20142, false}, {20039, false}, {20015, true}, {45620, true},
                     {51745, true}, {51746, true}, {51711, true},  {54605, true},  {54612, true}, {54690, true},
                     {54611, true}, {54687, true}, {54656, false}, {60323, true}, {64708, true}, {64729, true},
                     {64799, true}};
    for (const auto& p : pagesRead) {
        invoicepages::InvoicePage page;
        const FieldReading date = ReadKindPage("print-shift", p.seed, page).date;
        if (p.sure) {
            EXPECT_EQ(date.value, page.date) << p.seed;
        }
        EXPECT_EQ(!date.doubtful, p.sure) << p.seed << " read " << date.value;
        EXPECT_TRUE(date.doubtful || date.value == page.date) << p.seed << " read " << date.value;
    }
}

class DoubtfulDates : public DatePictures {};

// A day no month has reads as printed and stays doubtful; the scan run's year repair is left to it.
TEST_F(DoubtfulDates, ADayNoMonthHasIsDoubtful) {
    for (const char* impossible : {"260231", "251301"}) {
        const FieldReading date = ReadDateOf(Page({"", impossible, 0, 0, false, 0, 1.0, 0, 0, 0, false, 128, 0}));
        EXPECT_TRUE(date.doubtful) << impossible;
    }
}

// A date more than a day after the machine's day was misread (a needle-printed 6 of 2026 read as an
// 8 in its line and apart alike): read as printed there, it stays doubtful.
TEST_F(DoubtfulDates, ADayStillToComeIsDoubtful) {
    const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char later[8];
    std::snprintf(later, sizeof later, "%02d%02d%02d", (local.tm_year + 2) % 100, 3, 15);
    const FieldReading date = ReadDateOf(Page({"", later, 0, 0, false, 0, 1.0, 0, 0, 0, false, 128, 0}));
    EXPECT_EQ(date.value, later);
    EXPECT_TRUE(date.doubtful);
}

TEST(DateStillToCome, OnlyDaysMoreThanADayAfterTodayAre) {
    const struct {
        const char* date;
        const char* today;
        bool toCome;
    } cases[] = {
        {"261215", "20261215", false},  // today
        {"261216", "20261215", false},  // tomorrow: a clock a day behind
        {"261217", "20261215", true},   {"280411", "20261215", true},
        {"270101", "20261231", false},  // across the year's end
        {"270102", "20261231", true},   {"260301", "20260228", false},
        {"251215", "20261215", false},  // a year before
        {"", "20261215", false},        // nothing read
    };
    for (const auto& c : cases) EXPECT_EQ(DateStillToCome(c.date, c.today), c.toCome) << c.date << " on " << c.today;
}

TEST(YearFarFromToday, OnlyYearsMoreThanOneFromThisOneAre) {
    const struct {
        const char* date;
        const char* today;
        bool far;
    } cases[] = {
        {"260121", "20261215", false}, {"251231", "20261215", false},  // this year, the year before
        {"270101", "20261231", false},                                  // the year after
        {"200121", "20261215", true},                                   // a 6 read as a 0
        {"240101", "20261215", true},  {"281215", "20261215", true},
        {"991231", "20000101", true},                                   // years are 2000 to 2099
        {"", "20261215", false},       {"2x0121", "20261215", false},   // nothing read, no year
    };
    for (const auto& c : cases) EXPECT_EQ(YearFarFromToday(c.date, c.today), c.far) << c.date << " on " << c.today;
}

TEST(OnlyDigitThere, OnlyWhereNoOtherDigitLeavesADateThisCouldBe) {
    const struct {
        const char* date;
        std::size_t place;
        const char* today;
        bool only;
    } cases[] = {
        {"260422", 0, "20261215", true},   // the decade: any other is ten years off
        {"300110", 0, "20300301", true},   // across a decade's turn too
        {"260422", 2, "20261215", true},   // a month's 0 before 4: 14 is no month
        {"261006", 2, "20261215", true},   // a month's 1 before 0: 00 is no month
        {"260112", 2, "20261215", false},  // 11 is a month
        {"260422", 4, "20261215", false},  // a day's tens: 02 and 12 are days
        {"260416", 5, "20261215", false},  // a day's 6: 10 is a day
        {"260422", 1, "20261215", false},  // 2025 is a year near
        {"250320", 1, "20260110", true},   // 2026-03-20 still to come, 2024 and 2027 far
        {"261216", 5, "20261215", false},  // earlier days of the month
        {"", 0, "20261215", false},        {"2x0422", 0, "20261215", false},  // nothing read, no digits
    };
    for (const auto& c : cases) EXPECT_EQ(OnlyDigitThere(c.date, c.place, c.today), c.only) << c.date << " at " << c.place << " on " << c.today;
}

TEST(NoDateWithEither, OnlyWhereNoneOfTheDigitsLeavesADateThisCouldBe) {
    const struct {
        const char* date;
        std::size_t place;
        const char* candidates;
        const char* today;
        bool none;
    } cases[] = {
        {"261123", 2, "47", "20261215", true},   // a month's tens: 41 and 71 are no months
        {"261123", 3, "47", "20261215", true},   // 14 and 17 are no months
        {"260816", 4, "47", "20261215", true},   // a day's tens: 46 and 76 are no days
        {"260111", 3, "47", "20261215", false},  // April and July are months
        {"260111", 5, "47", "20261215", false},  // the 14th and the 17th are days
        {"261113", 4, "47", "20261215", true},
        {"260121", 1, "5", "20261215", false},   // 2025 is a year near
        {"260121", 1, "47", "20261215", true},   // 2024 is far, 2027-01-21 still to come
        {"261215", 4, "0", "20261215", false},   // the 5th has come
        {"261216", 4, "2", "20261215", true},    // the 26th is still to come
        {"260816", 4, "", "20261215", true},     // no digit offered
        {"", 0, "47", "20261215", false},        {"2x0816", 4, "47", "20261215", false},  // nothing read, no digits
    };
    for (const auto& c : cases)
        EXPECT_EQ(NoDateWithEither(c.date, c.place, c.candidates, c.today), c.none) << c.date << " at " << c.place << " with " << c.candidates;
}

// A short rule (a box's corner, an upright) across any single one of the eight digits is a rule
// across the date's digits, the month's tens and the day's ones as much as the year's digits.
TEST(RuleAcrossDigits, AnyOfTheEightDigitsCrossedCounts) {
    std::vector<InkBlob> digits;
    for (int k = 0; k < 8; ++k) digits.push_back(InkBlob{100 + 30 * k, 50, 120 + 30 * k, 80, 0, 0});
    for (int k = 0; k < 8; ++k) {
        const ErasedRule upright{108 + 30 * k, 40, 111 + 30 * k, 90, {}};
        EXPECT_TRUE(RuleAcrossDigits({upright}, digits)) << "a rule across digit " << k;
    }
    const ErasedRule between{122, 40, 128, 90, {}}, above{90, 40, 400, 48, {}};
    EXPECT_FALSE(RuleAcrossDigits({between, above}, digits));
}

// A ball-pen line across the date, or through its digits only, leaves it doubtful.
TEST_F(DoubtfulDates, APenLineAcrossTheDateIsDoubtful) {
    namespace sh = platform::recognition::sheet;
    const invoicepages::InvoicePage page = Page({"", "260315", 0, 0, false, 0, 1.0, 0, 0, 0, false, 128, 0});
    for (const invoicepages::PageMark& line :
         {invoicepages::PageMark{invoicepages::PageMark::Tick, sh::kDate.x, sh::kDate.y - 10, 300, sh::kDate.height + 20, 60, 3},
          invoicepages::PageMark{invoicepages::PageMark::Tick, sh::kDate.x + 100, sh::kDate.y, 60, sh::kDate.height, 40, 3}}) {
        const FieldReading date = ReadDateOf(page, {line});
        EXPECT_TRUE(date.doubtful) << line.x;
    }
}

// Printed over the frame's rule at any height, the rule through its digits' tops, middles or feet
// (where a stroke of a digit may lie along it, or the rule's ink kept at a crossing may close a curve),
// the date is exact or doubtful.
TEST_F(DoubtfulDates, ADateOverTheFrameRuleIsNeverWrongAndSure) {
    const struct {
        const char* date;
        int cjkFont, font, placedX, placedY;
    } placements[] = {{"260412", 0, 0, 0, 44}, {"261130", 0, 3, 40, 52}, {"260607", 1, 0, -30, 58}, {"250728", 0, 4, 20, 66},
                      {"260915", 1, 3, 0, 72}, {"261026", 0, 0, 60, 78},
                      // A 5 of the year's last place, its bar or its open side under the rule, is no 6.
                      {"250805", 0, 0, 0, 46}, {"251105", 0, 0, 0, 54}, {"250620", 1, 3, 0, 60}, {"251020", -1, 3, 0, 66},
                      // A month's or a day's 5 whose bar lies along the rule, where a 3 makes a date too.
                      {"260515", 0, 0, 0, 44}, {"260825", 0, 0, 0, 46}, {"251125", 1, 3, 0, 46},
                      // A day's 0 or 2 in its tens, its middle under the rule, the other a day as well.
                      {"261203", 0, 0, 0, 58}, {"261023", 0, 0, 0, 58}, {"260920", 0, 0, 0, 62}};
    for (const auto& p : placements) {
        const FieldReading date =
            ReadDateOf(Page({"", p.date, p.cjkFont, p.font, false, 0, 1.0, 0, 0, 0, false, 128, 0, 254, p.placedX, p.placedY}));
        EXPECT_TRUE(date.doubtful || date.value == p.date) << p.date << " at " << p.placedY << ": " << date.value;
    }
}

// Faded print under salt and pepper: exact, or doubtful.
TEST_F(DoubtfulDates, NoisyFadedDateIsNeverWrongAndSure) {
    for (unsigned seed : {3u, 8u}) {
        invoicepages::InvoicePage page = Page({"", "260917", static_cast<int>(seed % 2), 0, false, 0, 1.0, 0, 0, 0, false, 128, 0});
        page.look.ink = 0.35;
        page.look.saltPepper = 0.015;
        page.look.seed = seed;
        const FieldReading date = ReadDateOf(page);
        EXPECT_TRUE(date.doubtful || date.value == page.date) << seed << ": " << date.value;
    }
}

}  // namespace
