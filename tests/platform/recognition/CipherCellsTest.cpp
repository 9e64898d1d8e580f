// The cipher area read where the print layer or the scan leaves it hard to read: printed ciphers
// whose dashes are only a few pixels high at 200 dpi, a cipher printed apart from the other values,
// and the four codes of an anti-counterfeit invoice printed across the frame's right rule are read
// exactly and sure; a last row printed on or across the rule below the area stays right or doubtful.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <initializer_list>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/recognition/CipherCells.h"
#include "platform/recognition/DefaultRecognitionEngine.h"
#include "platform/text/TextCodec.h"
#include "tests/platform/recognition/EngineTest.h"
#include "tests/support/Oracle.h"
#include "tests/support/pages/InvoicePageMaker.h"
#include "tests/support/pages/PageKinds.h"
#include "velto/records/CipherText.h"

namespace {

namespace rec = platform::recognition;
namespace rr = platform::recognition::recognition_record;

// 112 symbols from the seed, a third of them dashes: the symbol tesseract most often leaves out.
std::string DashedCipher(unsigned seed) {
    std::mt19937 random(seed);
    std::string cipher;
    for (int i = 0; i < 112; ++i) cipher += random() % 3 == 0 ? '-' : "0123456789+-*/<>"[random() % 16];
    return cipher;
}

struct CipherCase {
    const char* name;
    std::string cipher;             // printed, or empty for an anti-counterfeit page's codes
    invoicepages::Degradation look;
    bool sure;                      // must be read exactly and sure; else right or doubtful
};

// cipherX: the cipher block's (or the codes') own offset across, on top of the print offset; skew: the
// sheet's in the scanner.
invoicepages::Degradation Look(int dpi, int printOffsetX, int printOffsetY, int font, int cipherX = 0, double skew = 0) {
    invoicepages::Degradation d;
    d.dpi = dpi, d.printOffsetX = printOffsetX, d.printOffsetY = printOffsetY, d.font = font, d.skewDegrees = skew;
    d.placed[invoicepages::kPlaceCipher] = invoicepages::Offset{cipherX, 0};
    return d;
}

class CipherAreas : public recognitiontest::EngineTest {
protected:
    // Reads the page and checks its cipher: a right area decoded from the codes, or the printed cipher
    // right or doubtful, and where `sure`, right and sure; where `shown`, right, sure or doubtful.
    // A `kind` given writes the page as that kind's pages are scanned.
    void ExpectCipher(const invoicepages::InvoicePage& page, bool sure, bool shown = false, std::string_view kind = {}) {
        std::string error;
        const std::string path = dir.Path() + "/cipher.tif";
        ASSERT_TRUE(kind.empty() ? invoicepages::WriteInvoicePage(page, path, error) : invoicepages::WriteKindPage(page, kind, path, error))
            << error;
        auto record = Request(path);
        ASSERT_EQ(engine->Recognise(record.data()), rec::kRecognised) << engine->LastError();
        if (page.antiCounterfeit) {
            ASSERT_EQ(record[rr::kFlags], 1);
            EXPECT_EQ(record[rr::kFlags + 1], 1) << "the codes were not decoded";
            std::array<std::uint8_t, rec::kCipherAreaSize> area{};
            ASSERT_TRUE(engine->DecodedCipherArea(area.data()));
            EXPECT_EQ(area, page.cipherArea);
            return;
        }
        const std::string read = platform::text::GbkToUtf8(rec::GetText(record.data(), rr::kCipher));
        const bool doubtful = (engine->DoubtfulFields() & 1u << rec::kFieldCipher) != 0;
        EXPECT_TRUE(doubtful || read == page.cipher) << "read as sure: " << read << "\nprinted:       " << page.cipher;
        if (shown) {
            EXPECT_EQ(read, page.cipher);
        }
        if (sure) {
            EXPECT_EQ(read, page.cipher);
            EXPECT_FALSE(doubtful);
        }
    }

    struct KindPage {
        unsigned seed;
        const char* what;
    };

    // Pages of `kind` drawn on 2026-12-15, ordinary sheets, each cipher right and sure.
    void ExpectPrintedCiphersSure(const std::string& kind, std::initializer_list<KindPage> pages) {
        invoicepages::KindOptions options;
        options.today = std::chrono::year{2026} / 12 / 15;
        for (const KindPage& p : pages) {
            SCOPED_TRACE(kind + " " + std::to_string(p.seed) + ": " + p.what);
            const invoicepages::InvoicePage page = invoicepages::MakeKindPage(kind, p.seed, options);
            ASSERT_FALSE(page.antiCounterfeit);
            ExpectCipher(page, true, false, kind);
        }
    }
};

TEST_F(CipherAreas, AreReadExactlyAndSureOrLeftDoubtful) {
    const std::string with108 = invoicepages::CipherText108(invoicepages::MakeCipherArea(61));
    const CipherCase cases[] = {
        {"dashes at 200 dpi, DejaVu Sans Mono", DashedCipher(1), Look(200, 0, 0, 0), true},
        {"dashes at 200 dpi, Liberation Mono", DashedCipher(2), Look(200, 0, 0, 3), true},
        {"dashes at 200 dpi, a 108-character cipher", with108, Look(200, 0, 0, 0), true},
        {"the last row on the rule below", DashedCipher(4), Look(254, 0, 40, 0), false},
        {"the last row across the rule below", DashedCipher(5), Look(254, 0, 48, 4), false},
        // A skewed sheet slants the rule below through the last row: only the rule's own stretch of
        // each column is taken out, not a band across the whole row.
        {"the last row across the rule below on a skewed sheet", DashedCipher(8), Look(254, 0, 44, 0, 0, 0.45), false},
        {"a 108-character cipher above the rule on a skewed sheet", with108, Look(254, 0, 30, 3, 0, -0.5), false},
        // The other values tell the print 60 pixels right of the form; the cipher lies at its box's left
        // end, its first two columns left of where that offset puts the box.
        {"the cipher at its box's left end, the other values right of theirs", DashedCipher(6), Look(254, 60, 0, 0, -74), true},
        {"the cipher at its box's left end at 200 dpi", DashedCipher(7), Look(200, 70, 0, 3, -84), true},
        // A block against a rule of the area: its first or last column touches or crosses the rule
        // and lies beyond the area's box, and so is no character the box's edge may cut off (the rows
        // would then read a column short, as a shorter cipher). Farther out than the area reaches,
        // the cut column leaves the cipher doubtful.
        {"the first column on the area's rule", DashedCipher(9), Look(254, 0, 0, 0, -28), false},
        {"the last column against the frame's right rule", DashedCipher(10), Look(254, 0, 0, 0, 24), true},
        {"a 108-character cipher's last column across the frame's right rule", with108, Look(254, 0, 0, 2, 68), true},
        {"the last column beyond the frame's right rule", DashedCipher(11), Look(254, 0, 0, 0, 52), false},
        {"the codes across the frame's right rule", "", Look(254, 0, 0, 0, 70), true},
        {"the codes across the frame's right rule at 200 dpi", "", Look(200, 0, 0, 0, 85), true},
    };
    for (const CipherCase& c : cases) {
        SCOPED_TRACE(c.name);
        invoicepages::InvoicePage page;
        page.goods.clear();
        page.look = c.look;
        page.antiCounterfeit = c.cipher.empty();
        if (page.antiCounterfeit) {
            if (!testsupport::HaveProgram("zint")) GTEST_SKIP() << "zint is not installed";
            page.cipherArea = invoicepages::MakeCipherArea(62);
        } else {
            page.cipher = c.cipher;
            if (c.cipher.size() == 112) page.machine = "499000123456";
        }
        ExpectCipher(page, c.sure);
    }
}

TEST_F(CipherAreas, SeededPagesWhoseCipherWasOnceLostAreReadExactlyAndSure) {
    // Placed 402: the frame's right rule crosses the rightmost code of a turned sheet, which reads as
    // it is but not once the rule is taken out. Placed 418: the printed cipher at its box's left end.
    // Clean 2403: the caption's last strokes at the area's left edge, one pitch left of the block, once
    // made a 27-character row read as 28. Clean 2404: a face whose plus tesseract reads as a 4 among
    // other glyphs.
    // Photocopy 2606 and 2612: toner flecks between two characters, each taken for a character off the
    // grid, left the whole cipher doubtful. One-bit 2609: the stub of an upright rule that the area
    // cut short ran on below the last row, whose band of ink then reached too far to be a row's.
    // Upside-down 6015: every plus left out of its line and read alone only, with no other plus's glyph
    // to compare; upside-down 6006: a plus of strokes three pixels thick, mirrored about a stroke's
    // edge instead of its middle, was no plus by its shape. Dpi-300 6049 and salt-pepper 6044: a dash
    // its line left out or read weakly as another symbol, read surely alone. Upside-down 6004: a plus
    // tesseract made nothing of, in its line or alone. Dpi-200 6026: the last row on the rule below,
    // whose small glyphs beside the rule's band were nearest their own symbols' by a margin too narrow.
    // Salt-pepper 6015: stray dots about two thin dashes stretched their ink's box over the cell, and one
    // was read surely as a 2 in its line. Dpi-200 6003: the block's one asterisk, missed by its line
    // and read surely alone, its glyph like no other's but a plus's a little.
    // The one cell in doubt of a cipher the check covers, read surely by one method only: clean 14022
    // an 8 tesseract read surely apart, its glyph nearest a 0's; placed 14040 an asterisk tesseract made
    // nothing of, its glyph markedly like the other asterisks'; clean 14001 a dash a pixel high with
    // dark grey edges about it, read weakly alone. Dpi-300 14044: a face whose line and side-by-side
    // readings left thirty cells empty, more than were once read one by one. Clean 14002 and
    // light-form 14027: the one cell in doubt, its glyph markedly like the other 7s (1s), read alone
    // and side by side surely as two other symbols. Print-shift 14019: a face's short, thick dash, read
    // surely in its line and weakly as a 4 alone, no more than twice as wide as high.
    // Light-form 45421, salt-pepper 45405 and 45422: a block askew on the page, its rows rising along
    // them, whose digits read side by side stood at a step where each row began: the row's first
    // digits (an 8, a 2, a 0) read there as others left a cipher without a check doubtful.
    // The one cell in doubt of a cipher the check covers, off the caption, no reading of it sure: clean
    // 20094 a slash and print-shift 20082 a slash, each read weakly, their glyphs a little nearer a
    // plus's and a ">"'s; clean 20115 a 9 read weakly, its glyph a little nearer a 0's. The check
    // fails for every other symbol there, and for any two cells that show its symbol misread alike.
    const std::pair<const char*, unsigned> pages[] = {{"placed", 402},        {"placed", 418},       {"clean", 2403},
                                                      {"clean", 2404},        {"photocopy", 2606},   {"photocopy", 2612},
                                                      {"one-bit", 2609},      {"upside-down", 6015}, {"upside-down", 6006},
                                                      {"dpi-300", 6049},      {"salt-pepper", 6044}, {"upside-down", 6004},
                                                      {"dpi-200", 6026},      {"salt-pepper", 6015}, {"dpi-200", 6003},
                                                      {"clean", 14022},       {"placed", 14040},     {"clean", 14001},
                                                      {"dpi-300", 14044},     {"clean", 14002},      {"light-form", 14027},
                                                      {"print-shift", 14019}, {"light-form", 45421}, {"salt-pepper", 45405},
                                                      {"salt-pepper", 45422}, {"clean", 20094},      {"clean", 20115},
                                                      {"print-shift", 20082}};
    if (!testsupport::HaveProgram("zint")) GTEST_SKIP() << "zint is not installed";
    for (const auto& [kind, seed] : pages) {
        SCOPED_TRACE(std::string(kind) + " " + std::to_string(seed));
        const invoicepages::InvoicePage page = invoicepages::MakeKindPage(kind, seed, invoicepages::KindOptions{});
        ASSERT_EQ(page.antiCounterfeit, seed == 402);
        ExpectCipher(page, true);
    }
}

TEST_F(CipherAreas, CodesALightThresholdBrokeUpAreFoundWithTheGapsClosed) {
    // One-bit 20010 and 20083, thresholded at 200: hairlines of paper across the codes' modules broke
    // up their finder patterns, no code was found, and the cipher was lost. Found on a copy with those
    // gaps closed, the codes decode whole.
    if (!testsupport::HaveProgram("zint")) GTEST_SKIP() << "zint is not installed";
    for (const unsigned seed : {20010u, 20083u}) {
        SCOPED_TRACE("one-bit " + std::to_string(seed));
        const invoicepages::InvoicePage page = invoicepages::MakeKindPage("one-bit", seed, invoicepages::KindOptions{});
        ASSERT_TRUE(page.antiCounterfeit);
        ExpectCipher(page, true, false, "one-bit");
    }
}

TEST_F(CipherAreas, CodesNotAllReadOnACoarseScanAreReadAtTheSheetsSize) {
    // Dpi-200 45810: the rightmost code printed against the frame's right rule; dpi-200 45844: the
    // leftmost over the area's caption. At 200 dpi that one code was not read, the other three were,
    // and the cipher was lost; on the page scaled to the sheet's size all four decode.
    if (!testsupport::HaveProgram("zint")) GTEST_SKIP() << "zint is not installed";
    invoicepages::KindOptions options;
    options.today = std::chrono::year{2026} / 12 / 15;
    for (const unsigned seed : {45810u, 45844u}) {
        SCOPED_TRACE("dpi-200 " + std::to_string(seed));
        const invoicepages::InvoicePage page = invoicepages::MakeKindPage("dpi-200", seed, options);
        ASSERT_TRUE(page.antiCounterfeit);
        ExpectCipher(page, true, false, "dpi-200");
    }
}

TEST_F(CipherAreas, PrintedCiphersOfACoarseScanInQuestionAreReadAgainAtTheSheetsSize) {
    // Dpi-200 45802 and 20115, ciphers of 112 without a check: a 0 read weakly in its line and an 8
    // and a 6 read surely alone, each glyph nearest its own symbol's but not markedly, on glyphs ten
    // pixels wide; dpi-200 45838, a cipher of 108: an 8 its line read weakly as a "<" and a 4 it
    // missed, each read surely apart, side by side and alone. Each stayed doubtful at the page's own size and with the text reader at the sheet's; on
    // the page scaled to the sheet's size the whole cipher is read exactly and sure.
    invoicepages::KindOptions options;
    options.today = std::chrono::year{2026} / 12 / 15;
    for (const unsigned seed : {45802u, 20115u, 45838u}) {
        SCOPED_TRACE("dpi-200 " + std::to_string(seed));
        const invoicepages::InvoicePage page = invoicepages::MakeKindPage("dpi-200", seed, options);
        ASSERT_FALSE(page.antiCounterfeit);
        ExpectCipher(page, true, false, "dpi-200");
    }
}

TEST_F(CipherAreas, CellsARuleRanThroughShowWhatTheirInkBesideTheRuleLooksLike) {
    // Print-shift 2624: the last row lies on the rule below, whose band took the upper arms of its
    // asterisks with it; tesseract reads what is left as pluses and 4s, while the ink outside the band
    // looks like the other rows' asterisks and like no other symbol. One reading is no sure cell, but
    // the cipher the operator is shown is the printed one.
    const invoicepages::InvoicePage page = invoicepages::MakeKindPage("print-shift", 2624, invoicepages::KindOptions{});
    ASSERT_FALSE(page.antiCounterfeit);
    ExpectCipher(page, false, true);
}

TEST_F(CipherAreas, CellsARuleRanThroughAreSureWhereTheirInkBesideTheRuleNearsSureGlyphsOfTheirSymbolAlone) {
    // Print-shift 21023 (112 characters, no check to lean on) and 21048: rows a rule crossed, their
    // cells read by tesseract as other symbols or not at all; the ink beside the rule's band, set
    // against the block's sure glyphs with the same rows left out, is near those of its own symbol
    // only.
    for (const unsigned seed : {21023u, 21048u}) {
        SCOPED_TRACE("print-shift " + std::to_string(seed));
        const invoicepages::InvoicePage page = invoicepages::MakeKindPage("print-shift", seed, invoicepages::KindOptions{});
        ASSERT_FALSE(page.antiCounterfeit);
        ExpectCipher(page, true, false, "print-shift");
    }
}

TEST_F(CipherAreas, CellsARuleRanThroughNearestTheirSymbolByASmallerMarginLeanOnTheCheck) {
    // Print-shift 20095 and 20109 (84 characters): the last row and the third lie on a rule, whose band
    // took part of a 0 and of a 9 with it, read by tesseract unsurely; what is left of each is nearest
    // the block's sure glyphs of its symbol, though those of a 9 (of a 6), the same rows left out, are
    // not three times as far. The check tells each from the symbol it comes next nearest to.
    for (const unsigned seed : {20095u, 20109u}) {
        SCOPED_TRACE("print-shift " + std::to_string(seed));
        const invoicepages::InvoicePage page = invoicepages::MakeKindPage("print-shift", seed, invoicepages::KindOptions{});
        ASSERT_FALSE(page.antiCounterfeit);
        ExpectCipher(page, true, false, "print-shift");
    }
}

TEST_F(CipherAreas, CellsOverTheAreasCaptionAreSureWhereTheirGlyphWithoutItNearsSureGlyphsOfTheirSymbolAlone) {
    // Print-shift 27032: the block printed far left, its first column over the area's caption, whose
    // strokes joined a 7's (tesseract read a 2) and, left in the row's ink, once left the row a column
    // short of the grid. The 7's ink beside the caption's, the caption's own ink counted as ink any
    // glyph may have there, is near the block's sure 7s only: the one cell in doubt, which the check
    // then singles out.
    const invoicepages::InvoicePage page = invoicepages::MakeKindPage("print-shift", 27032, invoicepages::KindOptions{});
    ASSERT_FALSE(page.antiCounterfeit);
    ExpectCipher(page, true, false, "print-shift");
}

TEST_F(CipherAreas, ARowARuleRunsThroughTheMiddleOfIsShownAsPrinted) {
    // Print-shift 27014: a rule of the form through the third row's middle hid two dashes whole (their
    // columns left empty, the rows unsettled) and took the middles of two 9s, which tesseract read as
    // 0s. The hidden dashes are the columns' characters and the 9s their glyphs': shown as printed,
    // in doubt, as two cells the glyphs alone gave are more than the check may settle.
    const invoicepages::InvoicePage page = invoicepages::MakeKindPage("print-shift", 27014, invoicepages::KindOptions{});
    ASSERT_FALSE(page.antiCounterfeit);
    ExpectCipher(page, false, true, "print-shift");
}

TEST_F(CipherAreas, ACharacterAnUprightRuleTookMostOfStillHoldsItsColumn) {
    // Print-shift 31003: the block's last column lies on the frame's right rule, and of a dash there
    // only a stub beside the rule's band is left, which was taken for a toner dot: its column stood
    // empty and the cipher was left doubtful though the rule-free ink of every cell read right.
    const invoicepages::InvoicePage page = invoicepages::MakeKindPage("print-shift", 31003, invoicepages::KindOptions{});
    ASSERT_FALSE(page.antiCounterfeit);
    ExpectCipher(page, true, false, "print-shift");
}

TEST_F(CipherAreas, RulesAndTheCaptionAboutABlockPrintedOffItsBoxLeaveEveryCellToItsColumn) {
    struct Seeded {
        unsigned seed;
        const char* what;
        bool sure;
    };
    const Seeded pages[] = {
        // The frame's right rule goes on below the area's lower rule as far as the area reaches, too
        // short there to be taken for a rule: its stub stood one pitch past the block's last column,
        // as a character of a longer row, and left every cell of a right reading doubtful.
        {20070, "the frame's rule below the lower rule, past a 27-character row", true},
        {20027, "the frame's rule below the lower rule, past a 28-character row", true},
        // Two cells over the caption that tesseract read with the caption's strokes, each near the
        // block's sure glyphs of one other symbol only: read again with the caption's ink taken out,
        // tesseract reads each surely as its glyph's symbol.
        {20041, "two cells over the caption read with its strokes", true},
        {20375, "two cells over the caption, one of them read with its strokes", true},
        // A rule across the row through the middle of its asterisks left of each only arms too small
        // for a character (their columns stood empty); it split slashes into halves apart on either side
        // of its band (two characters in one column). Either left the rows unsettled and the cells
        // shown as tesseract read them, wrong; each column now holds its character, shown as printed.
        {36027, "asterisks whose middles a rule across took", false},
        {20064, "slashes a rule across split in two", false},
    };
    for (const Seeded& p : pages) {
        SCOPED_TRACE("print-shift " + std::to_string(p.seed) + ": " + p.what);
        const invoicepages::InvoicePage page = invoicepages::MakeKindPage("print-shift", p.seed, invoicepages::KindOptions{});
        ASSERT_FALSE(page.antiCounterfeit);
        ExpectCipher(page, p.sure, true, "print-shift");
    }
}

TEST_F(CipherAreas, CellsWhollyOverTheCaptionAreReadByTheirOwnInkWhereTheCaptionsThinnerStrokesTellItApart) {
    // Blocks printed far left, a column's characters lying within the caption's box: their ink and the
    // caption's were all taken for the caption's, and any glyph that lay within the caption's strokes
    // (a dash on a flat stroke of it) was as near as the character's own, so the cell stayed in doubt.
    const struct {
        unsigned seed;
        const char* what;
    } pages[] = {
        {42036, "a plus over the caption, read as a 7, as near a dash as a plus"},
        {20148, "a 5 over the caption read as an 8, as near a dash"},
        {20368, "a 4 over the caption read as a 9, as near a dash"},
        {20394, "a dash and a \"<\" over the caption, read with its strokes as a 7 and a 3"},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE("print-shift " + std::to_string(p.seed) + ": " + p.what);
        const invoicepages::InvoicePage page = invoicepages::MakeKindPage("print-shift", p.seed, invoicepages::KindOptions{});
        ASSERT_FALSE(page.antiCounterfeit);
        ExpectCipher(page, true, false, "print-shift");
    }
}

TEST_F(CipherAreas, TheCaptionsInkStretchesNoRowOfABlockPrintedOverIt) {
    // Blocks printed far left, a row's first character over the caption: the caption's characters above
    // or below that row were taken into its band of ink, every cell box of the row grew over them, the
    // glyph over the caption stood off its box's middle, too far to be matched with the block's glyphs
    // of other rows, and tesseract read the row's line with the caption's strokes: cells stayed in doubt.
    ExpectPrintedCiphersSure("print-shift",
                             {{64142, "a 2, a 9 and a 4 over the caption, the first row grown down over it"},
                              {64160, "a 9 over the caption, its row grown up over it"},
                              {64174, "a 5 over the caption read as a \">\", and cells off it in rows grown over it"}});
}

TEST_F(CipherAreas, CellsARuleRanThroughShowTheirGlyphsSymbolWhereASymbolsSureGlyphsAreLikeNoneMarkedly) {
    // Print-shift 20216: the last cell of the last row lies on the rule below and against the frame's
    // rule on the right, a 9 that tesseract read unsurely as an 8; the block's uncrossed zeros, read
    // surely, have glyphs like no symbol's markedly, and without them the 9 was never set against a 0
    // and kept the 8. Print-shift 27019: a 6 of the last row read unsurely as a 5, kept likewise for
    // want of a symbol's glyph to set it against. Their glyphs name their symbols, shown in doubt
    // (cells the rule crossed lean on the check there, and a 112-character cipher has none).
    for (const unsigned seed : {20216u, 27019u}) {
        SCOPED_TRACE("print-shift " + std::to_string(seed));
        const invoicepages::InvoicePage page = invoicepages::MakeKindPage("print-shift", seed, invoicepages::KindOptions{});
        ASSERT_FALSE(page.antiCounterfeit);
        ExpectCipher(page, false, true, "print-shift");
    }
}

TEST_F(CipherAreas, CellsARuleRanThroughAreSureWhereTheirGlyphNearsTheSymbolTesseractReadSurelyTwice) {
    // Print-shift 20050 (drawn on 2026-12-15): the rule below ran along the tops of the last row, over
    // four slashes that tesseract read surely as slashes in their line and alone. The block had one
    // sure slash beside the rule, too few to average: set against the averaged glyphs the slashes were
    // 7s whose bars the band hid, and were shown so in doubt. Set against every sure glyph of the block,
    // the band's rows left out, each is near the slash's alone: two methods agree, and the cipher is
    // sure.
    invoicepages::KindOptions options;
    options.today = std::chrono::year{2026} / 12 / 15;
    const invoicepages::InvoicePage page = invoicepages::MakeKindPage("print-shift", 20050, options);
    ASSERT_FALSE(page.antiCounterfeit);
    ExpectCipher(page, true, false, "print-shift");
}

TEST_F(CipherAreas, CellsARuleRanThroughAreToldByTheOnePrintOfTheirSymbolBesideTheRules) {
    // A rule ran along a row, and a symbol of that row is printed once more in the block, beside the
    // rules, read surely there: its glyph had no fellow to be matched with and leaned on the check, the
    // symbol had no sure glyph, and every cell of the row stayed in doubt. That one print stands for its
    // symbol: the row's cells are near their own symbols' glyphs alone, and the cipher is sure.
    ExpectPrintedCiphersSure(
        "print-shift",
        {{60105, "a < beside the rules, two < and fourteen digits in the row the rule crossed"},
         {60152, "an 8 printed once beside the rules, none of the cells over the caption a rule crossed told from it"}});
}

TEST_F(CipherAreas, CellsARuleRanThroughAreSureOfASymbolWhoseSureGlyphsAreAllLikeNoSymbolMarkedly) {
    // Every sure print of a symbol beside the rules has a glyph like no symbol's markedly: it stood
    // against the others only, and the cells of that symbol a rule ran through, near those prints alone
    // and read so by tesseract, were never sure. Those prints confirm their symbol.
    ExpectPrintedCiphersSure("print-shift",
                             {{60145, "asterisks on the rule, the block's other asterisks like no symbol"},
                              {60192, "2s and a 0 on the rule, the block's other 2s and 0s like no symbol"}});
}

TEST_F(CipherAreas, CellsThatTookTheirGlyphsSymbolAreSettledTogetherByTheCheck) {
    // Print-shift 20132 (drawn on 2026-12-15, 108 characters): the block printed far left, a 5 over
    // the area's caption that tesseract read as a 2, and a 0 a rule ran through that it made nothing
    // of. Each shows its glyph's symbol, its ink beside the caption's (the rule's) near the block's
    // sure glyphs of that symbol alone; they are the cipher's only cells in doubt, the check holds and
    // fails for every other symbol in either, and no one symbol standing in both passes it.
    invoicepages::KindOptions options;
    options.today = std::chrono::year{2026} / 12 / 15;
    const invoicepages::InvoicePage page = invoicepages::MakeKindPage("print-shift", 20132, options);
    ASSERT_FALSE(page.antiCounterfeit);
    ExpectCipher(page, true, false, "print-shift");
}

TEST_F(CipherAreas, CellsOverTheCaptionTakeTheSymbolTheirGlyphComesNearestForTheCheckToBearOut) {
    // Blocks printed far left (drawn on 2026-12-15), cells of the first column over the area's
    // caption, whose strokes tesseract read with the character's, and whose glyph with the caption's
    // ink left out comes nearest the block's sure glyphs of the symbol printed, only not by the margin
    // that alone would confirm it (a dash comes near whatever little the caption leaves of a glyph) or
    // where the block shows no sure glyph of some symbol. They were left showing tesseract's reading,
    // in doubt; each now shows its glyph's nearest symbol, and the check, which fails for every other
    // symbol in each, holds.
    ExpectPrintedCiphersSure("print-shift", {
        {20001, "a 3 over the caption that tesseract made nothing of, as near a dash"},
        {20014, "a 5 and an asterisk over the caption read as a dash and a slash, a symbol with no sure glyph in the block"},
        {20060, "a 9 and a 2 over the caption, the 9 read as an asterisk"},
        {20088, "a 6 over the caption read as a 3"},
    });
}

TEST_F(CipherAreas, GlyphsOffTheRulesAreSetAgainstTheGlyphsOffTheRules) {
    // Print-shift blocks (drawn on 2026-12-15, 108 characters) whose third row stands on the rule
    // below the area, its glyphs short of what the rule's band took with it.
    ExpectPrintedCiphersSure("print-shift", {
        // Three 1s of the row on the rule, their feet gone, went into the 1s' mean, and the 1s off the
        // rule then looked markedly like no symbol: the three, whose ink beside the band is near those
        // 1s alone, had no sure glyph of their own symbol to be confirmed by, and leaned on the check
        // each for two reasons, six leanings. Set against the glyphs off the rules, the 1s off the
        // rule are 1s markedly, and the three on it are sure by them.
        {51140, "1s on the rule blurred the mean of the 1s off it"},
        // An 8, a 0 and a 3 of the row on the rule lean on the check, the 8 both for its stroke the
        // rule may have taken and for its glyph, nearer the 3s: three cells, not four.
        {51106, "a cell leaning on the check for two reasons"},
    });
}

TEST_F(CipherAreas, APlusWhoseArmTheRuleCutIsReadAsAPlus) {
    // Print-shift 51734 (drawn on 2026-12-15, 84 characters): the rule below the area runs along the
    // foot of the third row, where the block's only pluses stand, and took the end of each one's lower
    // arm. Tesseract read two of them as 4s in the line and side by side and as pluses alone, and
    // their glyphs, short of that end with no sure plus to be compared with, came nearest the 4s: the
    // two stayed in doubt and the cipher with them. Their ink beside the band is a plus's shape, the
    // band's pixels left unknown, and they are read sure.
    ExpectPrintedCiphersSure("print-shift", {{51734, "two pluses whose lower arms the rule below cut, read as 4s in their line"}});
}

TEST_F(CipherAreas, CellsARuleRanThroughReadSurelyInTheirLineAreSureWhereTheirInkBesideTheRuleIsNearestTheirSymbol) {
    // Print-shift blocks (drawn on 2026-12-15, 84 characters) with a row on a rule of the form: its
    // cells were read surely in their line, but leaned on the check for a stroke the rule may have
    // taken, four of them, more than the check may settle. The ink beside the band of each is nearest
    // the block's sure glyphs of the symbol read, and every other symbol's (a 3 beside an 8, a 9 beside
    // a 0) markedly farther, only not three times as far.
    ExpectPrintedCiphersSure("print-shift", {
        {66290, "two 8s and two 0s of the last row on the rule below"},
        {66237, "three 8s and a 9 of the third row on a rule"},
        {66273, "three 8s of the third row on a rule, two cells off the rules leaning on the check"},
    });
}

TEST_F(CipherAreas, CellsARuleRanThroughAreSureWhereTheirInkLiesAPixelAsideOfTheirSymbolsSureGlyphs) {
    // Print-shift blocks (drawn on 2026-12-15) with a row on a rule of the form: the ink the band left
    // of each cell below lies a pixel aside of the block's sure glyphs of its symbol along its strokes,
    // which kept it from coming near them, and every other symbol's strokes lie elsewhere.
    ExpectPrintedCiphersSure("print-shift", {
        {70853, "a 3, two 6s and an 8 of the last row, their tops under a rule, four cells leaning"},
        {70857, "two 9s leaning on the check and a plus its line missed, of the third row on a rule"},
        {70816, "a '>', a '<' and an asterisk of the last row on a rule, read otherwise or not at all in it"},
    });
}

TEST_F(CipherAreas, CellsARuleRanThroughAreSetAgainstTheSureGlyphsBesideTheOneCellInDoubtOffTheRules) {
    // Print-shift 66279 (drawn on 2026-12-15, 84 characters): a 9 off the rules read weakly, the one
    // cell in doubt there, kept the cells of the third row a rule ran through from being set against the
    // block's sure glyphs, and they leaned on the check, too many of them. Set against them they are
    // sure, and the check singles out the 9.
    ExpectPrintedCiphersSure("print-shift", {{66279, "a 9 off the rules in doubt beside a row on a rule"}});
}

TEST_F(CipherAreas, TheOneCellInDoubtReadSurelySideBySideIsSettledByTheCheck) {
    // Dpi-200 21027: a small 7 read surely in its line and side by side with the other cells in doubt
    // but weakly as a dash alone, its glyph nearest the other 7s by too narrow a margin; the check
    // fails for every other symbol in that cell.
    const invoicepages::InvoicePage page = invoicepages::MakeKindPage("dpi-200", 21027, invoicepages::KindOptions{});
    ASSERT_FALSE(page.antiCounterfeit);
    ExpectCipher(page, true, false, "dpi-200");
}

TEST_F(CipherAreas, APhotocopysCellsInDoubtAreSettledByTheCheckAsRead) {
    // Photocopies (drawn on 2026-12-15, 108 characters) with a cell in doubt on the levelled grey
    // ground and every other cell read surely: the check holds as read and fails for every other
    // symbol in that cell. They were left doubtful as a cipher mended into its check is.
    ExpectPrintedCiphersSure("photocopy", {{65109, "one cell in doubt the check singles out"},
                                           {65172, "one cell in doubt the check singles out"}});
}

TEST_F(CipherAreas, LightDashesNarrowerThanHalfACharacterAreReadExactlyAndSure) {
    // Second-drawer pages 21112, 21137 and 24120: a light face's dash, a short thin bar with a sixth of
    // a digit's ink or less, was taken for a fleck of toner; its column of the block stood empty and
    // the cipher was left doubtful though every cell read right.
    if (testsupport::RunCommand("/usr/bin/python3 -c 'import PIL'").exitCode != 0) GTEST_SKIP() << "python3-pil is not installed";
    const std::string drawer = "/usr/bin/python3 " + testsupport::SourceDir() + "/tests/support/pages/draw_pages.py " + dir.Path() + "/drawn 1 --first ";
    for (const unsigned number : {21112u, 21137u, 24120u}) {
        SCOPED_TRACE("second-drawer page " + std::to_string(number));
        const auto drawn = testsupport::RunCommand(drawer + std::to_string(number));
        ASSERT_EQ(drawn.exitCode, 0) << drawn.out;
        const std::string stem = dir.Path() + "/drawn/A" + std::to_string(number);
        const std::string truth = testsupport::RunCommand("cat " + stem + ".truth").out;
        const std::size_t at = truth.find("cipher=");
        ASSERT_NE(at, std::string::npos);
        const std::string printed = truth.substr(at + 7, truth.find('\n', at) - at - 7);
        auto record = Request(stem + ".png");
        ASSERT_EQ(engine->Recognise(record.data()), rec::kRecognised) << engine->LastError();
        EXPECT_EQ(platform::text::GbkToUtf8(rec::GetText(record.data(), rr::kCipher)), printed);
        EXPECT_EQ(engine->DoubtfulFields() & 1u << rec::kFieldCipher, 0u);
    }
}

TEST_F(CipherAreas, ThinStrokesABlackAndWhiteScanBrokeStillHoldTheirColumns) {
    // One-bit pages (drawn on 2026-12-15) of a light face whose strokes the threshold broke, every
    // cell read right and the cipher left doubtful as its grid was not settled: in 51101 two dashes
    // stood in crumbs of a few pixels each, none taken for a character, and left their columns
    // empty; in 51110 a slash cut where it steps across a column stood in two runs side by side,
    // two characters in one column; in 51145 a piece of the caption's thickened strokes stood as a
    // band between the first two rows, and no four bands a row pitch apart were found at all.
    ExpectPrintedCiphersSure("one-bit", {{51101, "two dashes in crumbs"}, {51110, "a slash cut across a column"}, {51145, "the caption between two rows"}});
}

// Two cells in doubt that show one symbol, each singled out by the check alone, may both be misread
// alike and pass it together: the needle-printed face whose dotted 0s closed into 8s, cells 62 and 78
// of this cipher of 84 (high halves of bytes both), read "8" and "8" where "0" and "0" were printed.
TEST(CipherCheckOnCells, TwoCellsMisreadAlikeMustBeCaughtByTheCheck) {
    const std::string printed = "*4+6719>-*<1/3-<50+3-7</-964-6*+38/>479*1*213+679<365882*89577031<9<005**68/-/01/83+";
    std::string read = printed;
    read[62] = read[78] = '8';
    const rec::CipherCheck check = [](const std::string& c) { return velto::scan::CheckCipherText(c) == 1; };
    ASSERT_TRUE(check(printed));
    ASSERT_TRUE(check(read));  // the two misreadings cancel out
    struct Case {
        const std::string* cipher;
        std::vector<std::size_t> agreed;
        bool caught;
    };
    const Case cases[] = {
        {&read, {62, 78}, false},     // 8s that were 0s
        {&printed, {62, 78}, false},  // the 0s as printed: their misreading as 8s would pass as well
        {&printed, {68, 69}, true},   // two 0s side by side, a byte's two halves: caught
        {&printed, {62, 63}, true},   // two symbols apart: no misreading alike
        {&printed, {62}, true},
    };
    for (const Case& c : cases) {
        std::string cells;
        for (std::size_t k : c.agreed) cells += std::to_string(k) + " ";
        EXPECT_EQ(rec::CheckCatchesAlikeMisreading(check, *c.cipher, c.agreed), c.caught) << cells;
    }
}

}  // namespace
