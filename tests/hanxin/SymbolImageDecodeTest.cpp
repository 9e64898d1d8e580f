// Reading Han Xin symbols from grey windows through the symbology module's image entry: zint's
// version 11 symbols drawn at five pixels a module, clean, turned, blurred, noisy, low in contrast,
// with finder patterns blotted out and with damaged function information; other versions refused;
// the entry's record checks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/hanxin/SymbolRenderer.h"
#include "tests/hanxin/ZintFixture.h"
#include "hanxin/FunctionInformation.h"
#include "hanxin/HanxinTypes.h"
#include "hanxin/SymbologyModule.h"

using hanxin_test::Draw;
using hanxin_test::Drawing;
using hanxin_test::Matrix;
using hanxin_test::Picture;

namespace {

// Has to fit version 11 at level 1 and, for one refused case, at level 2; the tests check this
// through the side of 43 modules.
constexpr char kPayload[] = "3100154320 01234567 <09>+*/-8765 4321<>9+/";

// The data and corners are filled in only when code is kOk; otherwise they stay empty and zero.
struct Outcome {
    int code = 99;
    std::string data;
    hanxin::SymbolPoint corners[4] = {};
};

// Otsu binarisation, then the module's image entry, as the cipher-area driver calls it.
Outcome DecodeWindow(const Picture& grey) {
    // Kept in a named variable because params holds a bare pointer to its pixels, which must live
    // until the entry has returned.
    const Picture binary = hanxin_test::Binarized(grey);
    const hanxin::SymbologyModule* module = hanxin::GetSymbologyModule();
    hanxin::SymbolImageParams params{};
    params.magic = hanxin::kSymbolImageParamsMagic;
    params.version = hanxin::kParamsVersion;
    params.width = static_cast<uint32_t>(grey.width);
    // The rows are packed without padding, so the stride equals the width.
    params.stride = static_cast<uint32_t>(grey.width);
    params.height = static_cast<uint32_t>(grey.height);
    params.image = binary.pixels.data();
    params.greyImage = grey.pixels.data();
    hanxin::SymbolResult* result = nullptr;
    int count = 0;
    Outcome outcome;
    outcome.code = module->decodeImage(module->open(0), 0, &params, &result, &count);
    if (outcome.code == hanxin::kOk) {
        EXPECT_EQ(count, 1);
        // The entry writes the symbology into the caller's record as well as into the result.
        EXPECT_EQ(params.symbologyId, 37);
        EXPECT_EQ(result->symbologyId, 37);
        EXPECT_EQ(result->data[result->length], 0) << "a zero byte follows the data";
        // Copied by length rather than up to the zero byte, so a zero inside the data would not
        // cut it short.
        outcome.data.assign(reinterpret_cast<const char*>(result->data), static_cast<std::size_t>(result->length));
        for (int i = 0; i < 4; ++i) outcome.corners[i] = result->corners[i];
        // The result belongs to the module and must be given back through it, after the data and
        // corners have been copied out.
        EXPECT_EQ(module->freeResults(result, 1), 0);
    } else {
        // A failed call hands out no result, so there is nothing to release on this path.
        EXPECT_EQ(result, nullptr);
    }
    return outcome;
}

// The reference points lie on the centres of modules (5,5), (37,5), (37,37) and (1,41).
void ExpectReferencePoints(const Outcome& outcome, const Picture& picture, const Drawing& d, double tolerance,
                           const std::string& name) {
    // Column and row for a side of 43, whose last index is 42. The first three points lie five
    // modules in from their edges and the bottom-left one only one module in, so these numbers
    // hold for version 11 alone.
    constexpr int kModules[4][2] = {{5, 5}, {37, 5}, {37, 37}, {1, 41}};
    for (int i = 0; i < 4; ++i) {
        double x, y;
        // The expected position is worked out from the same drawing settings as the picture, so it
        // follows the margin and the turn; callers must pass the settings the picture was drawn
        // with.
        hanxin_test::ModuleCentre(picture, d, kModules[i][0], kModules[i][1], x, y);
        EXPECT_LE(std::hypot(outcome.corners[i].x - x, outcome.corners[i].y - y), tolerance)
            << name << ": reference point " << i << " at (" << outcome.corners[i].x << "," << outcome.corners[i].y
            << "), module centre (" << x << "," << y << ")";
    }
}

// The 7 x 7 finder pattern at a corner (0 top left, 1 top right, 2 bottom right, 3 bottom left).
void BlotFinder(Matrix& m, int corner) {
    // For a side of 43 this is 36, so a pattern on the right or at the bottom covers modules 36 to
    // 42.
    const int low = m.n - 7;
    // Corners run clockwise: 1 and 2 are on the right, 2 and 3 at the bottom. Corner 2 starts at
    // (36, 36), corner 3 at (0, 36).
    const int column = (corner == 1 || corner == 2) ? low : 0, row = corner >= 2 ? low : 0;
    hanxin_test::BlotModules(m, column, row, column + 7, row + 7);
}

// Every module of the four function-information strips inverted.
void DamageFunctionInformation(Matrix& m) {
    // All four strips are hit so that no intact one remains to read the information from.
    // Inverting relies on modules being 0 or 1, and a second call would restore the symbol.
    for (int corner = 0; corner < 4; ++corner)
        for (int r = 0; r < hanxin::kInfoStripLength; ++r) {
            const hanxin::ModulePosition p = hanxin::InfoStripModule(m.n, corner, r);
            m.At(p.column, p.row) ^= 1;
        }
}

// googletest builds a new fixture for every test, so each starts with its own undamaged symbol.
// Tests that blot modules still work on a copy, because they draw several variants.
class SymbolImageDecode : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_ZINT();
        symbol_ = hanxin_test::ZintSymbol(kPayload, 11, 1, 2);
        // Version v has 21 + 2v modules a side, so 43 confirms version 11. A fatal failure here
        // keeps the test body from running, which matters because the helpers above count on that
        // size.
        ASSERT_EQ(symbol_.n, 43);
    }
    Matrix symbol_;
};

}  // namespace

TEST_F(SymbolImageDecode, WindowsOfOneSymbolDecodeWithItsReferencePoints) {
    // Settings a case does not name keep the defaults of Drawing. Designated initialisers must
    // follow the order in which the members are declared, so a new case has to list margin, dark,
    // light, degrees, blur and noise in that order.
    struct Case {
        const char* name;
        Drawing drawing;
        double tolerance;  // pixels between a reported reference point and its module centre
    } cases[] = {
        {"black on white", {}, 1.0},
        {"no quiet zone", {.margin = 0}, 1.0},
        {"wide margin", {.margin = 60}, 1.0},
        {"grey print", {.dark = 70, .light = 190}, 1.0},
        {"low contrast", {.dark = 110, .light = 150}, 1.0},
        {"blurred", {.blur = 1.2}, 1.5},
        {"blurred and low contrast", {.dark = 90, .light = 160, .blur = 1.0}, 1.5},
        {"noisy", {.dark = 60, .light = 200, .noise = 25}, 1.5},
        {"noisy low contrast", {.dark = 100, .light = 170, .noise = 12}, 1.5},
        {"turned 10 degrees", {.margin = 40, .degrees = 10}, 1.5},
        {"turned -10 degrees", {.margin = 40, .degrees = -10}, 1.5},
        {"turned 4 degrees", {.margin = 30, .degrees = 4}, 1.5},
        {"turned -6 degrees, blurred and noisy", {.margin = 40, .dark = 50, .light = 210, .degrees = -6, .blur = 0.8, .noise = 15}, 2.0},
    };
    for (const Case& c : cases) {
        const Picture picture = Draw(symbol_, c.drawing);
        const Outcome outcome = DecodeWindow(picture);
        // Fatal, because after a failure the corners are all zero and the distance checks would
        // only add noise.
        ASSERT_EQ(outcome.code, hanxin::kOk) << c.name;
        EXPECT_EQ(outcome.data, kPayload) << c.name;
        ExpectReferencePoints(outcome, picture, c.drawing, c.tolerance, c.name);
    }
}

TEST_F(SymbolImageDecode, NeighbouringSymbolsInTheWindowDoNotConfuse) {
    // The cipher area's windows overlap: besides its own symbol a window holds part of the next one
    // (or of the one before), 8 modules apart.
    Matrix other = hanxin_test::ZintSymbol("0987654321 next code", 11, 1, 3);
    ASSERT_EQ(other.n, 43);
    struct Case { const char* name; int columns; bool before; } cases[] = {
        {"a third of the next symbol", 14, false},
        {"all of the next symbol", 43, false},
        {"the end of the symbol before", 20, true},
    };
    for (const Case& c : cases) {
        Matrix row;
        // The matrix is square, so its side is set by the width: own symbol, gap of 8 and the
        // neighbour's part, for example 43 + 8 + 14 = 65. Rows from 43 down stay light.
        row.n = 43 + 8 + c.columns;
        row.modules.assign(static_cast<std::size_t>(row.n) * row.n, 0);
        // With the neighbour after, the symbol starts at 0 and the part at 43 + 8 = 51. With 20
        // columns before, the part starts at 0 and the symbol at 28.
        const int own = c.before ? c.columns + 8 : 0, part = c.before ? 0 : 51;
        for (int y = 0; y < 43; ++y) {
            for (int x = 0; x < 43; ++x) row.At(own + x, y) = symbol_.At(x, y);
            // A symbol before shows its right end: with 20 columns, its columns 23 to 42. One
            // after shows its left end, from column 0.
            for (int x = 0; x < c.columns; ++x) row.At(part + x, y) = other.At(c.before ? 43 - c.columns + x : x, y);
        }
        const Outcome outcome = DecodeWindow(Draw(row, {}));
        ASSERT_EQ(outcome.code, hanxin::kOk) << c.name;
        EXPECT_EQ(outcome.data, kPayload) << c.name;
    }
}

TEST_F(SymbolImageDecode, ThreeFindersAreCompletedToFour) {
    // A missing odd corner is placed along the image axes, so only an upright symbol gets it right
    // when nothing of its finder is left to refine on.
    for (int blotted = 0; blotted < 4; ++blotted)
        for (double degrees : {0.0, 3.0, -4.0, 8.0, -10.0}) {
            // Corner 3, bottom left, is the odd corner, so it is tried upright only; the other
            // three are tried at every angle.
            if (blotted == 3 && degrees != 0.0) continue;
            Matrix damaged = symbol_;
            BlotFinder(damaged, blotted);
            const Drawing drawing{.margin = 30, .degrees = degrees};
            const Picture picture = Draw(damaged, drawing);
            const std::string name = "finder " + std::to_string(blotted) + " blotted, turned " + std::to_string(degrees);
            const Outcome outcome = DecodeWindow(picture);
            ASSERT_EQ(outcome.code, hanxin::kOk) << name;
            EXPECT_EQ(outcome.data, kPayload) << name;
            // Three pixels rather than the 1 to 2 allowed for whole symbols, since the point at a
            // blotted corner is derived from the others.
            ExpectReferencePoints(outcome, picture, drawing, 3.0, name);
        }
}

// A case is named after the side whose two finders remain, and blotted lists the other two: "top
// side left" keeps corners 0 and 1 and loses 2 and 3.
TEST_F(SymbolImageDecode, TwoFindersOnOneSideAreCompletedToFour) {
    // Where the odd corner has to be placed from the others (top or right side left), only upright.
    struct Case { const char* name; int blotted[2]; std::vector<double> degrees; } cases[] = {
        {"top side left", {2, 3}, {0.0}},
        {"right side left", {0, 3}, {0.0}},
        {"bottom side left", {0, 1}, {0.0, 4.0, -7.0, 10.0}},
        {"left side left", {1, 2}, {0.0, -4.0, 7.0, -10.0}},
    };
    for (const Case& c : cases) {
        // Blotted once in the module matrix and then drawn at each angle, so the angles of a case
        // share exactly the same damage.
        Matrix damaged = symbol_;
        BlotFinder(damaged, c.blotted[0]);
        BlotFinder(damaged, c.blotted[1]);
        for (double degrees : c.degrees) {
            const Drawing drawing{.margin = 40, .degrees = degrees};
            const Picture picture = Draw(damaged, drawing);
            const std::string name = std::string(c.name) + ", turned " + std::to_string(degrees);
            const Outcome outcome = DecodeWindow(picture);
            ASSERT_EQ(outcome.code, hanxin::kOk) << name;
            EXPECT_EQ(outcome.data, kPayload) << name;
            ExpectReferencePoints(outcome, picture, drawing, 3.0, name);
        }
    }
}

TEST_F(SymbolImageDecode, UnreadableFunctionInformationIsAssumedWhenTheOutlineFits) {
    // Taken to be version 11 at level 1 with mask 1, 2 or 3: symbols made that way still decode.
    for (int mask : {1, 2, 3}) {
        // Made anew for each mask, since the mask is part of the symbol and the damage below
        // changes the matrix.
        Matrix m = hanxin_test::ZintSymbol(kPayload, 11, 1, mask);
        ASSERT_EQ(m.n, 43);
        DamageFunctionInformation(m);
        const Outcome outcome = DecodeWindow(Draw(m, {}));
        ASSERT_EQ(outcome.code, hanxin::kOk) << "mask " << mask;
        EXPECT_EQ(outcome.data, kPayload) << "mask " << mask;
    }
    struct Case { const char* name; int level, mask, moduleSize; } refused[] = {
        {"mask 0 is never assumed", 1, 0, 5},
        {"level 2 is never assumed", 2, 1, 5},
        {"six pixels a module: the outline does not fit", 1, 1, 6},
    };
    for (const Case& c : refused) {
        Matrix m = hanxin_test::ZintSymbol(kPayload, 11, c.level, c.mask);
        ASSERT_EQ(m.n, 43);
        const Drawing drawing{.moduleSize = c.moduleSize};
        // The undamaged symbol must decode first. This shows that level, mask and module size are
        // no obstacle in themselves, so the refusal below comes from the lost information.
        ASSERT_EQ(DecodeWindow(Draw(m, drawing)).code, hanxin::kOk) << c.name << ": readable information";
        DamageFunctionInformation(m);
        // At six pixels a module the symbol is 43 * 6 = 258 pixels wide instead of 215.
        EXPECT_EQ(DecodeWindow(Draw(m, drawing)).code, hanxin::kNothingFound) << c.name;
    }
}

TEST_F(SymbolImageDecode, OnlyVersion11IsRead) {
    for (int version : {10, 12}) {
        const Matrix m = hanxin_test::ZintSymbol("0123456789", version, 1, 2);
        // Sides of 41 and 45 modules; checked so that the refusal is known to concern a symbol of
        // the intended version.
        ASSERT_EQ(m.n, 21 + 2 * version);
        EXPECT_EQ(DecodeWindow(Draw(m, {})).code, hanxin::kNothingFound) << "version " << version;
    }
}

TEST(SymbolImageDecodeWindows, NothingInBlankOrNoisyWindows) {
    Picture blank{200, 240, std::vector<std::uint8_t>(200 * 240, 255)};
    EXPECT_EQ(DecodeWindow(blank).code, hanxin::kNothingFound);
    // An empty matrix leaves nothing but margin, and strong noise round a middle grey gives the
    // binarisation speckle to work on.
    Picture noise = Draw(Matrix{}, {.margin = 120, .light = 128, .noise = 80});
    EXPECT_EQ(DecodeWindow(noise).code, hanxin::kNothingFound);
}

TEST(SymbolImageDecodeEntry, RecordChecksInOrder) {
    std::vector<std::uint8_t> image(120 * 50, 255);
    // Builds a valid record for every case, so one case's change cannot leak into the next.
    auto good = [&] {
        hanxin::SymbolImageParams p{};
        p.magic = hanxin::kSymbolImageParamsMagic;
        p.version = 2;
        p.width = 120;
        p.stride = 120;
        p.height = 50;
        p.image = image.data();
        return p;
    };
    // Its address marks an output pointer the entry has not touched, which a null start value
    // could not tell from a reset one.
    hanxin::SymbolResult sentinel{};
    // The first case breaks magic and version together and expects kBadMagic, which pins the magic
    // check before the version check. Zero sizes are refused before the output is reset, a missing
    // image or an oversized stride after it.
    struct Case {
        const char* name;
        void (*change)(hanxin::SymbolImageParams&);
        int expected;
        bool outReset;  // *out is set to null once the record checks have passed
    } cases[] = {
        {"wrong magic and version", [](hanxin::SymbolImageParams& p) { p.magic = 1, p.version = 3; }, hanxin::kBadMagic, false},
        {"version 1", [](hanxin::SymbolImageParams& p) { p.version = 1; }, hanxin::kBadRecordVersion, false},
        {"width 0", [](hanxin::SymbolImageParams& p) { p.width = 0; }, hanxin::kBadArgument, false},
        {"height 0", [](hanxin::SymbolImageParams& p) { p.height = 0; }, hanxin::kBadArgument, false},
        {"no image", [](hanxin::SymbolImageParams& p) { p.image = nullptr; }, hanxin::kBadArgument, true},
        {"rows beyond any image", [](hanxin::SymbolImageParams& p) { p.stride = 0x80000000u; }, hanxin::kBadArgument, true},
        {"a blank window", [](hanxin::SymbolImageParams&) {}, hanxin::kNothingFound, true},
    };
    for (const Case& c : cases) {
        hanxin::SymbolImageParams p = good();
        c.change(p);
        hanxin::SymbolResult* out = &sentinel;
        int count = 7;
        EXPECT_EQ(hanxin::DecodeSymbolImage(1, 0, &p, &out, &count), c.expected) << c.name;
        EXPECT_EQ(out, c.outReset ? nullptr : &sentinel) << c.name;
        // The count is left alone on every one of these failures, so a caller cannot rely on it
        // being set to zero.
        EXPECT_EQ(count, 7) << c.name;
        EXPECT_EQ(p.symbologyId, 0) << c.name;
    }
    hanxin::SymbolImageParams p = good();
    hanxin::SymbolResult* out = nullptr;
    // The record and the output pointer are required; the count may be null, as the stride check
    // below also shows.
    EXPECT_EQ(hanxin::DecodeSymbolImage(1, 0, nullptr, &out, nullptr), hanxin::kNullPointer);
    EXPECT_EQ(hanxin::DecodeSymbolImage(1, 0, &p, nullptr, nullptr), hanxin::kNullPointer);

    // A stride below the width is raised to it, in the caller's record too.
    p.stride = 0;
    EXPECT_EQ(hanxin::DecodeSymbolImage(1, 0, &p, &out, nullptr), hanxin::kNothingFound);
    EXPECT_EQ(p.stride, 120u);
    // The module's table points at this very function, so the checks made here hold for calls
    // through the module too.
    EXPECT_EQ(hanxin::GetSymbologyModule()->decodeImage, &hanxin::DecodeSymbolImage);
}

// The one call of the image entry gives what the entry gives, its records released (ASan would
// report a leak otherwise); a module without an image entry finds nothing and a failure leaves no data.
TEST_F(SymbolImageDecode, TheOneCallOfTheImageEntryAgreesWithTheEntry) {
    const Picture grey = Draw(symbol_, Drawing{});
    const Outcome direct = DecodeWindow(grey);
    ASSERT_EQ(direct.code, hanxin::kOk);
    const Picture binary = hanxin_test::Binarized(grey);

    hanxin::DecodedSymbol symbol;
    ASSERT_EQ(hanxin::DecodeSymbolWindow(binary.pixels.data(), grey.width, grey.height, grey.width,
                                         grey.pixels.data(), symbol),
              hanxin::kOk);
    EXPECT_EQ(std::string(symbol.payload.begin(), symbol.payload.end()), direct.data);
    for (int i = 0; i < 4; ++i) {
        // Compared exactly, without a tolerance, because both routes should report the same
        // computed values.
        EXPECT_EQ(symbol.corners[i].x, direct.corners[i].x) << i;
        EXPECT_EQ(symbol.corners[i].y, direct.corners[i].y) << i;
    }

    const std::vector<std::uint8_t> blank(static_cast<std::size_t>(grey.width) * grey.height, 255);
    // symbol still holds the payload of the successful call, so the check below proves that a
    // failure clears it. The grey image may be null.
    EXPECT_EQ(hanxin::DecodeSymbolWindow(blank.data(), grey.width, grey.height, grey.width, nullptr, symbol),
              hanxin::kNothingFound);
    EXPECT_TRUE(symbol.payload.empty());

    // A copy of the table, so that removing the entry does not affect the shared module.
    hanxin::SymbologyModule noImageEntry = *hanxin::GetSymbologyModule();
    noImageEntry.decodeImage = nullptr;
    // The window is the one that decoded above, so finding nothing can only come from the removed
    // entry.
    EXPECT_EQ(hanxin::DecodeSymbolWindow(binary.pixels.data(), grey.width, grey.height, grey.width, nullptr, symbol,
                                         &noImageEntry),
              hanxin::kNothingFound);
}
