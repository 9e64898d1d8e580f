// The invoice number read from pages the page maker draws: found on its line of print where the
// window's reading of the whole block missed it, read again at the sheet's size on a page scanned at
// another resolution, and never sure where it stands nearer the date's line than its own (the date
// read in digits alone has a number's eight) or wrong. The code beside the machine number's line,
// whose twelve digits make a code, likewise.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/recognition/DefaultRecognitionEngine.h"
#include "tests/platform/recognition/EngineTest.h"
#include "tests/support/Oracle.h"
#include "tests/support/pages/InvoicePageMaker.h"
#include "tests/support/pages/PageKinds.h"

using namespace platform::recognition;

namespace {

class NumberReading : public recognitiontest::EngineTest {
protected:
    // The page of `kind` and `seed` read, its code (with `code`) or its number expected exact and sure.
    SheetReading ReadExactAndSure(const char* kind, unsigned seed, bool code) {
        invoicepages::InvoicePage page;
        SheetReading reading = ReadKindPage(kind, seed, page);
        const FieldReading& field = code ? reading.code : reading.number;
        EXPECT_EQ(field.value, code ? page.code : page.number) << kind << " " << seed;
        EXPECT_FALSE(field.doubtful) << kind << " " << seed;
        return reading;
    }
};

// Pages as the page kinds draw them whose window's block reading found no number (noise, a turned
// page, another resolution): the number's line read alone gives it, and its cells read apart confirm it.
TEST_F(NumberReading, FoundAndSureOnItsOwnLineWhereTheWindowsReadingMissedIt) {
    // The seeds draw these pages among anti-counterfeit ones, whose codes zint draws.
    if (!testsupport::HaveProgram("zint")) GTEST_SKIP() << "zint is not installed";
    const struct {
        const char* kind;
        unsigned seed;
    } pagesRead[] = {{"salt-pepper", 8}, {"upside-down", 4}, {"dpi-200", 4}};
    for (const auto& p : pagesRead) {
        invoicepages::InvoicePage page;
        const SheetReading reading = ReadKindPage(p.kind, p.seed, page);
        const std::string& number = page.number;
        EXPECT_EQ(reading.number.value, number) << p.kind << " " << p.seed;
        EXPECT_FALSE(reading.number.doubtful) << p.kind << " " << p.seed;
    }
}

// A page whose number's line, read with the form's "No" before it, fitted no number, so that the
// window's reading found the date's digits on the line below (20264405 for 77848722, upside-down
// 51722) with ink beside them: read again without the caption, the number stands surely on its own
// line clear of the caption, and is taken.
TEST_F(NumberReading, TheDatesDigitsFoundForAHiddenNumberGiveWayToTheNumberFoundWithoutTheCaption) {
    if (!testsupport::HaveProgram("zint")) GTEST_SKIP() << "zint is not installed";
    invoicepages::InvoicePage page;
    const SheetReading reading = ReadKindPage("upside-down", 51722, page);
    EXPECT_EQ(reading.number.value, page.number);
    EXPECT_FALSE(reading.number.doubtful);
}

// A scan finer than the sheet (300 dpi) whose code or number was left in question at the scan's size:
// the number read alike by its line and its cells yet left doubtful there (20097), and the code
// window's reading taking another line's digits ("289908470095" for "320026039067", 20122). Read again
// on the page scaled to the sheet's size, every check as on the page, each is sure as printed.
TEST_F(NumberReading, CodeAndNumberInQuestionAtAFineScansSizeSureAtTheSheets) {
    if (!testsupport::HaveProgram("zint")) GTEST_SKIP() << "zint is not installed";
    const struct {
        unsigned seed;
        bool code;  // the code was in question, else the number
    } pagesRead[] = {{20097, false}, {20122, true}};
    for (const auto& p : pagesRead) {
        invoicepages::InvoicePage page;
        const SheetReading reading = ReadKindPage("dpi-300", p.seed, page);
        const FieldReading& field = p.code ? reading.code : reading.number;
        EXPECT_EQ(field.value, p.code ? page.code : page.number) << p.seed;
        EXPECT_FALSE(field.doubtful) << p.seed;
    }
}

// Pages whose number only a digit read under the bar in its line left doubtful (noise beside its
// glyph): each such digit reads the same, above the bar, in its cell alone, and the number is sure.
TEST_F(NumberReading, SureWhereEveryDigitUnderTheBarReadsTheSameApart) {
    if (!testsupport::HaveProgram("zint")) GTEST_SKIP() << "zint is not installed";
    const struct {
        const char* kind;
        unsigned seed;
    } pagesRead[] = {{"salt-pepper", 6011}};
    for (const auto& p : pagesRead) {
        invoicepages::InvoicePage page;
        const SheetReading reading = ReadKindPage(p.kind, p.seed, page);
        EXPECT_EQ(reading.number.value, page.number) << p.kind << " " << p.seed;
        EXPECT_FALSE(reading.number.doubtful) << p.kind << " " << p.seed;
    }
}

// Photocopied pages whose code read alike on its line and apart was left doubtful by a cell the reading
// apart left unconfirmed, its glyph settled by no print of its digit in the code: the invoice number,
// read surely, is printed in the same face and size, and its glyphs confirm the code as the code's
// confirm the number.
TEST_F(NumberReading, ACodeLeftUnconfirmedIsSureByTheNumbersPrints) {
    if (!testsupport::HaveProgram("zint")) GTEST_SKIP() << "zint is not installed";
    for (const unsigned seed : {20092u, 51105u})
        EXPECT_FALSE(ReadExactAndSure("photocopy", seed, true).number.doubtful) << seed;
}

// Photocopied codes with a toner dot joined under one digit's foot (the 2 of 4500262120, the 4 of
// 3502264310), so that the digit's cell reaches below the line by three rows: a code holds no character
// with a tail, the dot is none, and the code read alike on its line and apart is sure as printed.
TEST_F(NumberReading, ACodeWithADotJoinedUnderADigitIsSure) {
    if (!testsupport::HaveProgram("zint")) GTEST_SKIP() << "zint is not installed";
    for (const unsigned seed : {69430u, 69469u}) ReadExactAndSure("photocopy", seed, true);
}

// Pages scanned at 300 dpi whose code or number the reader took surely for another at the page's size
// (an 8 for a 6 and a 7 for a 1, a 5 for a 2), while their cells read apart gave them right: read again
// at the sheet's own size, they are exact and sure.
TEST_F(NumberReading, ExactAndSureReadAgainAtTheSheetsSize) {
    if (!testsupport::HaveProgram("zint")) GTEST_SKIP() << "zint is not installed";
    const struct {
        const char* kind;
        unsigned seed;
        bool code;  // the code, else the number
    } pagesRead[] = {{"dpi-300", 20024, false}, {"dpi-300", 20014, true}, {"dpi-300", 20065, true}, {"dpi-300", 20088, true}};
    for (const auto& p : pagesRead) ReadExactAndSure(p.kind, p.seed, p.code);
}

// A 1-bit page whose number, left doubtful by its first reading, was once made sure by reading its
// line alone again: the line and the cells both took its last "1" for a "4". Exact, or doubtful.
TEST_F(NumberReading, ANumberWhoseReadingsDisagreeIsNeverWrongAndSure) {
    if (!testsupport::HaveProgram("zint")) GTEST_SKIP() << "zint is not installed";
    invoicepages::InvoicePage page;
    const SheetReading reading = ReadKindPage("one-bit", 2532, page);
    const std::string& number = page.number;
    EXPECT_TRUE(reading.number.doubtful || reading.number.value == number) << reading.number.value;
}

// A number printed low, nearer the date's line than its own, is read but left to the operator.
TEST_F(NumberReading, ANumberNearerTheDatesLineIsDoubtful) {
    invoicepages::InvoicePage page;
    page.antiCounterfeit = false;
    page.goods.clear();
    page.cipher = invoicepages::Make84Cipher(11);
    page.number = "30517264";
    page.date = "260315";
    page.look.placed[invoicepages::kPlaceNumber] = {230, 100};
    page.look.placed[invoicepages::kPlaceDate] = {-150, 0};
    const std::string path = dir.Path() + "/low.tif";
    std::string error;
    ASSERT_TRUE(invoicepages::WriteInvoicePage(page, path, error)) << error;
    const SheetReading reading = ReadPage(path);
    EXPECT_EQ(reading.number.value, page.number);
    EXPECT_TRUE(reading.number.doubtful);
}

// Pages whose number stands low in its window, still nearer its own line than the date's, with the
// date below it: the date's line read in digits alone (年月日 dropped or read as digits) has a
// number's eight, and it was taken for a rival of the number, which went to the operator.
TEST_F(NumberReading, ANumberLowInItsWindowAboveTheDateIsSure) {
    if (!testsupport::HaveProgram("zint")) GTEST_SKIP() << "zint is not installed";
    const struct {
        const char* kind;
        unsigned seed;
    } pagesRead[] = {{"placed", 14029}, {"placed", 27007}, {"placed", 27029}};
    for (const auto& p : pagesRead) {
        invoicepages::InvoicePage page;
        const SheetReading reading = ReadKindPage(p.kind, p.seed, page);
        EXPECT_EQ(reading.number.value, page.number) << p.kind << " " << p.seed;
        EXPECT_FALSE(reading.number.doubtful) << p.kind << " " << p.seed;
    }
}

// A code printed low in its window, still nearer its own line than the machine number's, with the
// machine number below it: the machine number's twelve digits make a code too, and were taken for a
// rival of the code, which went to the operator. The code's place is the same on each page; the
// machine number's differs.
TEST_F(NumberReading, ACodeLowInItsWindowAboveTheMachineNumberIsSure) {
    const struct {
        invoicepages::Offset machine;
    } pagesRead[] = {{{0, 0}}, {{150, 10}}, {{-10, 15}}};
    for (const auto& p : pagesRead) {
        invoicepages::InvoicePage page;
        page.antiCounterfeit = false;
        page.goods.clear();
        page.cipher.clear();
        for (int i = 0; i < 112; ++i) page.cipher += "0123456789+-*/<>"[(i * 7 + 3) % 16];
        page.code = "440026137051";
        page.machine = "661203958427";
        page.look.placed[invoicepages::kPlaceCode] = {60, 50};
        page.look.placed[invoicepages::kPlaceMachine] = p.machine;
        const std::string path = dir.Path() + "/low-code.tif";
        std::string error;
        ASSERT_TRUE(invoicepages::WriteInvoicePage(page, path, error)) << error;
        const SheetReading reading = ReadPage(path);
        EXPECT_EQ(reading.code.value, page.code) << p.machine.x;
        EXPECT_FALSE(reading.code.doubtful) << p.machine.x;
        EXPECT_EQ(reading.machine.value, page.machine) << p.machine.x;
    }
}

// A print layer shifted left sets the number against the form's "No" before it, ink beside the value
// that kept it doubtful: the caption's own blobs taken away, it reads surely as printed (print-shift
// 20060, 20156). Where the caption's ink joins the first digit it stays doubtful (20051).
TEST_F(NumberReading, ANumberAgainstTheFormsCaptionIsSureOnlyWhereTheCaptionStandsApart) {
    if (!testsupport::HaveProgram("zint")) GTEST_SKIP() << "zint is not installed";
    const struct {
        unsigned seed;
        bool sure;
    } pagesRead[] = {{20060, true}, {20156, true}, {20051, false}};
    for (const auto& p : pagesRead) {
        invoicepages::InvoicePage page;
        const SheetReading reading = ReadKindPage("print-shift", p.seed, page);
        EXPECT_EQ(!reading.number.doubtful, p.sure) << p.seed << " read " << reading.number.value;
        EXPECT_TRUE(reading.number.doubtful || reading.number.value == page.number) << p.seed << " read " << reading.number.value;
    }
}

// Pages whose line took a digit surely for another of nearly its shape while the cells read apart gave
// it right: a thin face's 7 read as a 1 (clean 69075), both 5s of a number read as 9s (clean 69079,
// the code's 5 their print), a dotted 0 of the code read as a 9 (jpeg 69060). Each such digit reads
// the same in its cell alone and its glyph is matched to the page's prints of it: exact and sure.
TEST_F(NumberReading, ADigitTheLineMisreadIsTakenFromTheCellsWhereThePagesPrintsAgree) {
    if (!testsupport::HaveProgram("zint")) GTEST_SKIP() << "zint is not installed";
    const struct {
        const char* kind;
        unsigned seed;
        bool code;  // the code, else the number
    } pagesRead[] = {{"clean", 69075, false}, {"clean", 69079, false}, {"jpeg", 69060, true}};
    for (const auto& p : pagesRead) ReadExactAndSure(p.kind, p.seed, p.code);
}

}  // namespace
