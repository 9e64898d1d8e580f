// The taxpayer numbers read from pages the page maker draws, printed away from their own line in the
// view the scan window shows for them (below the company's name, low in the view, far right): each is
// found by its content, not taken from the name's line, and read exactly and sure. And a number read
// with a check character that fails, mended by one character of nearly the same shape only where a
// single such change makes the check hold.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/recognition/DefaultRecognitionEngine.h"
#include "platform/recognition/FieldStage.h"
#include "tests/platform/recognition/EngineTest.h"
#include "tests/support/Oracle.h"
#include "tests/support/pages/InvoicePageMaker.h"

namespace rec = platform::recognition;

namespace {

struct IdPlacement {
    const char* name;
    const char* buyerId;
    const char* sellerId;
    invoicepages::Offset buyerAt, sellerAt;  // off their boxes on their own, sheet pixels
    bool sure = true;  // read exactly and sure; otherwise exactly or doubtful
};

void PrintTo(const IdPlacement& c, std::ostream* os) { *os << c.name; }

class IdPlacements : public recognitiontest::EngineTest, public ::testing::WithParamInterface<IdPlacement> {
protected:
    rec::SheetReading ReadPage(const IdPlacement& c) {
        invoicepages::InvoicePage page;
        page.antiCounterfeit = false;
        page.goods.clear();
        page.cipher = invoicepages::Make84Cipher(5);
        page.buyerId = c.buyerId;
        page.sellerId = c.sellerId;
        page.look.placed[invoicepages::kPlaceBuyerId] = c.buyerAt;
        page.look.placed[invoicepages::kPlaceSellerId] = c.sellerAt;
        const std::string path = dir.Path() + "/ids.tif";
        std::string error;
        EXPECT_TRUE(invoicepages::WriteInvoicePage(page, path, error)) << error;
        auto record = Request(path);
        EXPECT_EQ(engine->Recognise(record.data()), rec::kRecognised) << engine->LastError();
        rec::SheetReading reading;
        EXPECT_TRUE(engine->LastReading(reading));
        return reading;
    }
};

TEST_P(IdPlacements, ReadExactlyAndSureOrDoubtful) {
    const IdPlacement& c = GetParam();
    const rec::SheetReading reading = ReadPage(c);
    for (const auto& [field, printed] : {std::pair{&reading.buyerId, c.buyerId}, std::pair{&reading.sellerId, c.sellerId}}) {
        if (c.sure) {
            EXPECT_EQ(field->value, printed);
            EXPECT_FALSE(field->doubtful) << printed;
        } else {
            EXPECT_TRUE(field->doubtful || field->value == printed) << "read " << field->value << " surely for " << printed;
        }
    }
}

// Unified social credit codes (with their check character) and a fifteen-digit number, on their lines
// and off them by more than the print layer's play, still inside their views.
INSTANTIATE_TEST_SUITE_P(
    Places, IdPlacements,
    ::testing::Values(IdPlacement{"OnTheirLines", "91310115MA1K4LT9X9", "92440300MA5FUR2H30", {0, 0}, {0, 0}},
                      IdPlacement{"BuyerLowInItsView", "91310115MA1K4LT9X9", "92440300MA5FUR2H30", {0, 140}, {0, 0}},
                      // A J beside a 2 was read "3" here, and the seller's number low and right was not found: doubtful,
                      // never wrong and sure.
                      IdPlacement{"BuyerLowAndRight", "91110105MA01KN2J4X", "92440300MA5FUR2H30", {280, 120}, {0, 0}, false},
                      IdPlacement{"SellerLowInItsView", "91310115MA1K4LT9X9", "92440300MA5FUR2H30", {0, 0}, {0, 150}},
                      IdPlacement{"FifteenDigitsLow", "110105123459912", "91110105MA01KN2J4X", {0, 130}, {40, 120}, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct IdKindPage {
    const char* name;
    const char* kind;
    unsigned seed;
    bool buyer;  // the buyer's number, else the seller's
};

void PrintTo(const IdKindPage& c, std::ostream* os) { *os << c.name; }

class IdsOfKindPages : public recognitiontest::EngineTest, public ::testing::WithParamInterface<IdKindPage> {};

// Pages as the page kinds draw them whose taxpayer number is read exactly and sure:
// - where the reader left characters under the confidence bar both in its line and in the line of its
//   cells set apart (a letter beside a letter of a like width, a 0 taken for a Q), each such cell read
//   by itself comes out the same above the bar;
// - where the line read it wrong (a Q taken for a 0, a character read twice or dropped, a stray 0
//   before it), its check character failing, it is read from its cells, confirmed by the page's glyphs.
TEST_P(IdsOfKindPages, AreReadExactlyAndSure) {
    if (!testsupport::HaveProgram("zint")) GTEST_SKIP() << "zint is not installed";
    const IdKindPage& c = GetParam();
    invoicepages::InvoicePage page;
    const rec::SheetReading reading = ReadKindPage(c.kind, c.seed, page);
    const rec::FieldReading& id = c.buyer ? reading.buyerId : reading.sellerId;
    EXPECT_EQ(id.value, c.buyer ? page.buyerId : page.sellerId);
    EXPECT_FALSE(id.doubtful);
}

INSTANTIATE_TEST_SUITE_P(
    KindPages, IdsOfKindPages,
    ::testing::Values(IdKindPage{"TwoLettersUnderTheBar", "clean", 2608, false},
                      IdKindPage{"ZeroLeftOutApart", "clean", 2610, false},
                      IdKindPage{"ALetterReadOtherwiseUnderTheBar", "clean", 2622, true},
                      IdKindPage{"PlacedLow", "placed", 2604, true},
                      IdKindPage{"OneBit", "one-bit", 2603, true},
                      IdKindPage{"ThroughJpeg", "jpeg", 2603, true},
                      // A character the line read under the bar, its cell read apart as the same symbol
                      // with a second one beside it (an R, a 0 of a face that marks its zeros): read by
                      // itself, the cell gives the line's symbol above the bar.
                      IdKindPage{"ALetterUnderTheBarCrowdedApart", "clean", 20094, false},
                      IdKindPage{"AZeroUnderTheBarCrowdedApart", "clean", 20103, false},
                      // Read wrong in the line, right from the cells.
                      IdKindPage{"QReadAsZero", "clean", 2516, true}, IdKindPage{"ACharacterReadTwice", "clean", 2506, false},
                      IdKindPage{"ACharacterDropped", "one-bit", 2507, false}, IdKindPage{"AZeroBeforeIt", "dpi-200", 2513, false},
                      // Read wrong in the line, right from the cells, and on a photocopy wrong again in
                      // the line's third reading, which leans as the first did.
                      IdKindPage{"QReadAsZeroTwiceOnAPhotocopy", "photocopy", 14009, false},
                      IdKindPage{"JReadAsThreeTwiceOnAPhotocopy", "photocopy", 14017, false},
                      // On a photocopy, the only Q questioned by the line's third reading and read apart
                      // with its tail as a character of its own: the check settles it.
                      IdKindPage{"QWithItsTailReadApartOnAPhotocopy", "photocopy", 14044, true},
                      // On a photocopy, a letter printed once that the line's third reading questions
                      // (an X, a B) beside a cell the reading apart gave otherwise (a 6 read as an E,
                      // crowded) that its likeness to the number's other 6 settled: the check settles
                      // the letter.
                      IdKindPage{"ALetterInQuestionBesideACellSettledByLikenessOnAPhotocopy", "photocopy", 20012, true},
                      IdKindPage{"ALetterInQuestionBesideACrowdedCellOnAPhotocopy", "photocopy", 20088, false},
                      // On a photocopy, characters printed once that the line's third reading questions,
                      // read alike by every reading: a 5 of a number of 20, which has no check, and a W
                      // beside a cell its check settled at confirmation, which no fleck of toner makes of
                      // another symbol; a B beside such a cell, of which a fleck makes only an 8, which the
                      // check would catch; a 0 and an L, that reading's own symbols among its choices.
                      IdKindPage{"ADigitNoFleckMakesInANumberOfTwentyOnAPhotocopy", "photocopy", 58818, true},
                      IdKindPage{"ALetterNoFleckMakesBesideACellTheCheckSettledOnAPhotocopy", "photocopy", 58811, true},
                      IdKindPage{"ALetterAFleckMakesOfAnEightBesideACellTheCheckSettled", "photocopy", 58837, false},
                      IdKindPage{"TwoCharactersInQuestionOfferedAsReadOnAPhotocopy", "photocopy", 58900, false},
                      // A toner fleck between two characters of a number of 15, which has no check.
                      IdKindPage{"AFleckBetweenTheCharactersOfANumberOfFifteen", "photocopy", 6036, false},
                      // Its line read wrong, and a toner dot among the cells its cells' reading takes in.
                      IdKindPage{"ADotAmongTheCellsOfANumberItsLineReadWrong", "photocopy", 14014, false},
                      // Scanned at 200 or 300 dpi, left in question at the page's size (a 0 read as a Q
                      // in its line and apart, a J read apart as a U or a T) and confirmed with its line
                      // and cells read again at the sheet's own size.
                      IdKindPage{"ZeroReadAsQAt200Dpi", "dpi-200", 45433, true},
                      IdKindPage{"JReadApartAsUAt300Dpi", "dpi-300", 45416, true},
                      IdKindPage{"JReadApartAsTAt300Dpi", "dpi-300", 45420, true},
                      // Scanned at 200 dpi, read alike twice, with a look-alike whose shape the page's
                      // size leaves open (an 8's left side, a Q's tail) or seems to refute (a 0's left
                      // side): its shape at the sheet's own size confirms it.
                      IdKindPage{"EightOfANumberOfFifteenAt200Dpi", "dpi-200", 20102, false},
                      IdKindPage{"QOfANumberOfTwentyAt200Dpi", "dpi-200", 20095, false},
                      IdKindPage{"ZeroOfANumberOfTwentyAt200Dpi", "dpi-200", 45645, false},
                      // Its check holding, a glyph of it like a print of another symbol in the other
                      // number, doubtful, which misread its own glyph so (a J read as a 7, a 0 as a Q,
                      // a 1 as an L): the check refutes the look-alike.
                      IdKindPage{"JLikeASevenTheOtherMisread", "placed", 20081, false},
                      IdKindPage{"ZeroLikeAQTheOtherMisread", "placed", 45819, true},
                      IdKindPage{"OneLikeAnLTheOtherMisread", "print-shift", 20006, false},
                      // A J with a bar on its top read as a 0 in its line and as a T apart: the check
                      // names the J, and the glyph's hook tells it from both.
                      IdKindPage{"JWithABarOnItsTopReadAsZeroAndT", "upside-down", 51148, false},
                      // Read wrong in the line (a letter read twice, a 0 dropped), and the reading apart
                      // lost its way over a run of five or six cells, left unsure: each is read alone.
                      IdKindPage{"FiveCellsUnsureApartAfterALetterReadTwice", "upside-down", 51106, true},
                      IdKindPage{"CellsUnsureApartOnSaltAndPepper", "salt-pepper", 51119, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct LookAlikesCase {
    const char* name;
    const char* id;
    std::vector<std::pair<std::size_t, const char*>> like;  // a character's place and its look-alike
    bool refuted;
};

void PrintTo(const LookAlikesCase& c, std::ostream* os) { *os << c.name; }

class IdLookAlikes : public ::testing::TestWithParam<LookAlikesCase> {};

TEST_P(IdLookAlikes, AreRefutedOnlyWhereNoChangeOfThemKeepsTheCheck) {
    const LookAlikesCase& c = GetParam();
    std::vector<std::string> like(std::string(c.id).size());
    for (const auto& [at, symbol] : c.like) like.at(at) = symbol;
    EXPECT_EQ(rec::CheckRefutesLookAlikes(c.id, like), c.refuted);
}

INSTANTIATE_TEST_SUITE_P(
    Readings, IdLookAlikes,
    ::testing::Values(LookAlikesCase{"One", "91310115MA1K4LT9X9", {{1, "L"}}, true},
                      LookAlikesCase{"TwoTheCheckRefutesAloneAndTogether", "91310115MA1K4LT9X9", {{1, "L"}, {3, "L"}}, true},
                      // The 1st and the 16th place weigh 1 and 30: both 9s read for Qs keep the check.
                      LookAlikesCase{"TwinsAlike", "91310115MA1K4LT9X9", {{0, "Q"}, {15, "Q"}}, false},
                      LookAlikesCase{"CheckFails", "91310115MA1K4LT9XK", {{1, "L"}}, false},
                      LookAlikesCase{"NoCheckCharacter", "92440300MA5FUR2H3011", {{1, "L"}}, false},
                      LookAlikesCase{"MoreThanSix", "91310115MA1K4LT9X9",
                                     {{0, "Q"}, {1, "L"}, {3, "L"}, {5, "L"}, {6, "L"}, {9, "4"}, {12, "A"}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct MendCase {
    const char* name;
    const char* read;
    const char* mended;  // "" where it is left as read
};

void PrintTo(const MendCase& c, std::ostream* os) { *os << c.name; }

class IdMends : public ::testing::TestWithParam<MendCase> {};

TEST_P(IdMends, OnlyASingleChangeOfShapeThatMakesTheCheckHold) {
    EXPECT_EQ(rec::TaxpayerIdMended(GetParam().read), GetParam().mended);
}

INSTANTIATE_TEST_SUITE_P(
    Readings, IdMends,
    ::testing::Values(MendCase{"JReadAsT", "91844332TNNPP0BXKW", "91844332JNNPP0BXKW"},
                      MendCase{"ZeroReadAsQ", "91267429A4MXMQEQPK", "91267429A4MXMQE0PK"},
                      // A Q in the division's digits would make the check hold as well: no division
                      // code holds a letter.
                      MendCase{"QReadAsZero", "91866089T54Y5N206E", "91866089T54Y5N2Q6E"},
                      MendCase{"IdentityNumberOneReadAsT", "1101051988123T0020", "110105198812310020"},
                      MendCase{"TwoChangesHold", "91193553U1JGHQQUAK", ""},
                      MendCase{"CheckHoldsAlready", "91310115MA1K4LT9X9", ""},
                      MendCase{"NoCheckCharacter", "110105123459912", ""},
                      MendCase{"NoChangeOfShapeHolds", "91310115MA1K4LT9XK", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
