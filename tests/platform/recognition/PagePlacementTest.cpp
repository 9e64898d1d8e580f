// Pages without a clean form: flecks, 1-bit scans at dark to light thresholds of a form printed in a
// light ink (the form thin or gone), photocopies, sheets fed upside down and print layers far off the
// form. The form is placed where it was drawn (by its frame or by the printed text), turned upright,
// and the fields read from it are exact or doubtful, never wrong and sure. Pages beyond what a scanner
// delivers, or beyond a page's budget, are answered with a failure code and the engine reads the next
// sheet as ever.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/image/PageImageWriter.h"
#include "platform/recognition/DefaultRecognitionEngine.h"
#include "platform/recognition/FormPlacement.h"
#include "platform/recognition/PageCleaning.h"
#include "platform/recognition/PageOrientation.h"
#include "platform/recognition/SheetLayout.h"
#include "platform/text/TextCodec.h"
#include "tests/platform/recognition/EngineTest.h"
#include "tests/support/Oracle.h"
#include "tests/support/TempDir.h"
#include "tests/support/pages/InvoicePageMaker.h"
#include "tests/support/pages/PageDamage.h"
#include "tests/support/pages/PageKinds.h"
#include "velto/records/CipherText.h"

using namespace platform::recognition;
namespace rr = platform::recognition::recognition_record;
using platform::image::GreyImage;

namespace {

// A light form ink, as real invoice forms are printed (a 1-bit scan at 128 or darker drops it).
constexpr int kLightForm = 165;

struct DamageCase {
    const char* name;
    unsigned seed;
    invoicepages::Degradation look;
    std::function<void(GreyImage&)> damage;  // after drawing; may be empty
    bool upsideDown = false;
    bool antiCounterfeit = false;
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

invoicepages::Degradation LightForm() {
    invoicepages::Degradation d;
    d.formInk = kLightForm;
    return d;
}

invoicepages::Degradation Skewed(invoicepages::Degradation d, double degrees) {
    d.skewDegrees = degrees;
    return d;
}

invoicepages::Degradation Shifted(int dx, int dy, int font) {
    invoicepages::Degradation d;
    d.printOffsetX = dx, d.printOffsetY = dy, d.font = font;
    return d;
}

invoicepages::Degradation Flecks(double share) {
    invoicepages::Degradation d;
    d.flecks = share;
    return d;
}

invoicepages::Degradation Faded(double ink) {
    invoicepages::Degradation d;
    d.ink = ink;
    return d;
}

std::vector<DamageCase> DamageCases() {
    auto threshold = [](int level) { return [level](GreyImage& p) { invoicepages::Threshold(p, level); }; };
    auto photocopy = [](unsigned seed) { return [seed](GreyImage& p) { invoicepages::Photocopy(p, seed); }; };
    // A copier's streaks over the whole page, as long and straight as the form's rules: one above the
    // frame and one below it, or one left of it and one right of it.
    auto streaksAcross = [](GreyImage& p) {
        for (int y : {sheet::kFrame.y - 70, sheet::kFrame.Bottom() + 40})
            for (int row = y; row < y + 3 && row < p.height; ++row)
                for (int x = 0; x < p.width; ++x) p.pixels[static_cast<std::size_t>(row) * p.width + x] = 70;
    };
    auto streaksDown = [](GreyImage& p) {
        for (int x : {sheet::kFrame.x - 60, sheet::kFrame.Right() + 50})
            for (int column = x; column < x + 3 && column < p.width; ++column)
                for (int y = 0; y < p.height; ++y) p.pixels[static_cast<std::size_t>(y) * p.width + column] = 70;
    };
    return {
        {"Flecks1Percent", 41, Flecks(0.01), {}},
        {"Flecks2Percent", 42, Flecks(0.02), {}},
        {"OneBitAt64FormGone", 43, LightForm(), threshold(64)},
        {"OneBitAt128FormGone", 44, LightForm(), threshold(128)},
        {"OneBitAt200FormThin", 45, LightForm(), threshold(200)},
        {"OneBitAt128FormGoneSkewed", 55, Skewed(LightForm(), -1.5), threshold(128)},
        {"Photocopy", 46, LightForm(), photocopy(46)},
        {"PhotocopyDarkForm", 47, invoicepages::Degradation{}, photocopy(47)},
        {"UpsideDown", 48, invoicepages::Degradation{}, invoicepages::UpsideDown, true},
        {"UpsideDownFormGone", 49, LightForm(), [](GreyImage& p) { invoicepages::Threshold(p, 128), invoicepages::UpsideDown(p); }, true},
        {"PrintLayerRightDown100", 50, Shifted(100, 100, 0), {}},
        {"PrintLayerLeftUp100", 51, Shifted(-100, -100, 1), {}},
        {"PrintLayerLeftDown100", 52, Shifted(-100, 100, 2), {}},
        {"AntiCounterfeitFlecks", 53, Flecks(0.01), {}, false, true},
        {"FadedTo25Percent", 56, Faded(0.25), {}},
        {"FadedTo40PercentUpsideDown", 57, Faded(0.4), invoicepages::UpsideDown, true},
        {"AntiCounterfeitFaded", 58, Faded(0.3), {}, false, true},
        {"AntiCounterfeitUpsideDown", 54, invoicepages::Degradation{}, invoicepages::UpsideDown, true, true},
        {"CopierStreaksAcrossAboveAndBelowTheFrame", 59, invoicepages::Degradation{}, streaksAcross},
        {"CopierStreaksDownLeftAndRightOfTheFrame", 60, invoicepages::Degradation{}, streaksDown},
    };
}

class DamagedPages : public recognitiontest::EngineTest, public ::testing::WithParamInterface<DamageCase> {
protected:
    invoicepages::InvoicePage Page() const {
        const DamageCase& c = GetParam();
        invoicepages::InvoicePage page;
        page.look = c.look;
        page.look.seed = c.seed;
        page.number = "5" + std::to_string(10000000 + c.seed * 7919).substr(1);
        page.antiCounterfeit = c.antiCounterfeit;
        if (c.antiCounterfeit) {
            page.cipherArea = invoicepages::MakeCipherArea(c.seed);
        } else {
            page.goods.clear();
            page.cipher = c.seed % 2 == 0 ? invoicepages::Make84Cipher(c.seed) : invoicepages::CipherText108(invoicepages::MakeCipherArea(c.seed));
        }
        return page;
    }
    std::string Draw(const invoicepages::InvoicePage& page) {
        std::string error;
        const std::string path = dir.Path() + "/A0001.png";
        EXPECT_TRUE(invoicepages::WriteInvoicePage(page, path, error)) << error;
        if (GetParam().damage) {
            EXPECT_TRUE(invoicepages::DamagePageFile(path, GetParam().damage, error)) << error;
        }
        return path;
    }
    bool Ready() const {
        return !GetParam().antiCounterfeit || testsupport::HaveProgram("zint");
    }
};

// Within this many sheet pixels of where it was drawn.
constexpr double kPlacedWithin = 16;

TEST_P(DamagedPages, TheFormIsPlacedWhereItWasDrawnAndTurnedUpright) {
    if (!Ready()) GTEST_SKIP() << "zint is not installed";
    const auto page = Page();
    GreyImage image;
    std::string error;
    ASSERT_TRUE(platform::image::LoadGreyImage(Draw(page), image, error)) << error;
    GreyImage upright;
    const FormPlacement form = FindForm(image, upright);
    ASSERT_TRUE(form.found);
    EXPECT_EQ(form.turnedHalf, GetParam().upsideDown);
    EXPECT_EQ(upright.width, image.width);
    EXPECT_NEAR(form.scaleX, 1.0, 0.04);
    EXPECT_NEAR(form.scaleY, 1.0, 0.04);
    // The printed values where they were printed: the form's corner plus the print layer's offset.
    EXPECT_NEAR(form.originX + form.printOffsetX * form.scaleX, sheet::kFrame.x + page.look.printOffsetX, kPlacedWithin);
    EXPECT_NEAR(form.originY + form.printOffsetY * form.scaleY, sheet::kFrame.y + page.look.printOffsetY, kPlacedWithin);
    if (!form.byText) {
        EXPECT_NEAR(form.originX, sheet::kFrame.x, kPlacedWithin);
        EXPECT_NEAR(form.originY, sheet::kFrame.y, kPlacedWithin);
    }
}

TEST_P(DamagedPages, FieldsReadExactlyOrMarkedDoubtful) {
    if (!Ready()) GTEST_SKIP() << "zint is not installed";
    const auto page = Page();
    auto record = Request(Draw(page));
    ASSERT_EQ(engine->Recognise(record.data()), kRecognised) << engine->LastError();
    const unsigned doubt = engine->DoubtfulFields();
    struct Truth {
        const char* name;
        std::string value;
        Field field;
        int flag;
    };
    std::vector<Truth> truths{{"code", page.code, rr::kCode, kFieldCode},
                              {"number", page.number, rr::kNumber, kFieldNumber},
                              {"date", page.date, rr::kDate, kFieldDate},
                              {"buyer_id", page.buyerId, rr::kBuyerId, kFieldBuyerId},
                              {"seller_id", page.sellerId, rr::kSellerId, kFieldSellerId},
                              {"amount", page.amount, rr::kAmount, kFieldAmount},
                              {"tax", page.tax, rr::kTax, kFieldTax}};
    if (!page.antiCounterfeit) truths.push_back({"cipher", page.cipher, rr::kCipher, kFieldCipher});
    int exact = 0;
    for (const Truth& t : truths) {
        const std::string read = platform::text::GbkToUtf8(GetText(record.data(), t.field));
        const bool doubtful = (doubt >> t.flag & 1u) != 0;
        exact += read == t.value;
        EXPECT_TRUE(doubtful || read == t.value) << t.name << " read as \"" << read << "\" and taken as sure, printed \"" << t.value << "\"";
    }
    EXPECT_GT(exact, 0) << "nothing on the page was read right";
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedPages, ::testing::ValuesIn(DamageCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Seeded pages whose form was once not found: each is placed at the slant it was drawn at.
struct KindPageCase {
    const char* kind;
    unsigned seed;
    const char* why;
};

constexpr KindPageCase kPlacedKindPages[] = {
    {"light-form", 257, "its form dropped out; its few lines of text lined up sharper at 1.7 degrees than upright"},
    {"light-form", 51745, "its form dropped out and its values stood each a little off their lines (two short sums among "
                          "them), so that only four lines were found where its print fitted best"},
};

TEST(KindPagePlacement, FormsOnceMissedArePlacedAtTheirOwnSlant) {
    testsupport::TempDir dir;
    for (const KindPageCase& c : kPlacedKindPages) {
        const invoicepages::InvoicePage page = invoicepages::MakeKindPage(c.kind, c.seed, {});
        const std::string path = dir.Path() + "/" + c.kind + ".tif";
        std::string error;
        ASSERT_TRUE(invoicepages::WriteKindPage(page, c.kind, path, error)) << error;
        GreyImage image, upright;
        ASSERT_TRUE(platform::image::LoadGreyImage(path, image, error)) << error;
        const FormPlacement form = FindForm(image, upright);
        ASSERT_TRUE(form.found) << c.kind << " " << c.seed << ": " << c.why;
        EXPECT_LE(std::fabs(form.skewDegrees), std::fabs(page.look.skewDegrees) + 0.3) << c.kind << " " << c.seed;
        EXPECT_NEAR(form.originX + form.printOffsetX * form.scaleX, sheet::kFrame.x + page.look.printOffsetX, 2 * kPlacedWithin)
            << c.kind << " " << c.seed;
        EXPECT_NEAR(form.originY + form.printOffsetY * form.scaleY, sheet::kFrame.y + page.look.printOffsetY, 2 * kPlacedWithin)
            << c.kind << " " << c.seed;
    }
}

// An anti-counterfeit sheet fed upside down has its codes where an upright sheet has none: it is told by
// them all the same, its cipher is the area they carry and its fields and names are read.
class UpsideDownCodes : public recognitiontest::EngineTest {};

TEST_F(UpsideDownCodes, TheSheetIsReadAsAnAntiCounterfeitOneWithItsAreaDecoded) {
    if (!testsupport::HaveProgram("zint")) GTEST_SKIP() << "zint is not installed";
    invoicepages::InvoicePage page;
    page.look.seed = 61;
    page.antiCounterfeit = true;
    page.cipherArea = invoicepages::MakeCipherArea(61);
    std::string error;
    const std::string path = dir.Path() + "/A0001.png";
    ASSERT_TRUE(invoicepages::WriteInvoicePage(page, path, error)) << error;
    ASSERT_TRUE(invoicepages::DamagePageFile(path, invoicepages::UpsideDown, error)) << error;
    auto record = Request(path);
    ASSERT_EQ(engine->Recognise(record.data()), kRecognised) << engine->LastError();
    EXPECT_EQ(record[rr::kFlags], 1);
    EXPECT_EQ(record[rr::kFlags + 1], 1);
    std::array<std::uint8_t, kCipherAreaSize> area{};
    ASSERT_TRUE(engine->DecodedCipherArea(area.data()));
    EXPECT_EQ(area, page.cipherArea);
    EXPECT_EQ(platform::text::GbkToUtf8(GetText(record.data(), rr::kAmount)), page.amount);
    std::vector<std::uint8_t> detail(kDetailRecordSize, 0);
    EXPECT_EQ(engine->Details(record.data(), detail.data(), area.data(), 0), 0);
    EXPECT_EQ(platform::text::Utf16ToUtf8(GetWide(detail.data(), detail_record::kBuyerName)), page.buyerName)
        << "the names are read as on any anti-counterfeit sheet";
}

TEST(PageCleaning, NeedlePrintDotsJoinIntoStrokesAndLettersStayApart) {
    // A dotted stroke (a dot every other pixel) and, 6 pixels to its right, a second solid stroke.
    GreyImage window;
    window.width = 40, window.height = 20;
    window.pixels.assign(static_cast<std::size_t>(window.width) * window.height, 255);
    for (int x = 4; x < 20; x += 2) window.pixels[10 * 40 + static_cast<std::size_t>(x)] = 0;
    for (int x = 26; x < 34; ++x) window.pixels[10 * 40 + static_cast<std::size_t>(x)] = 0;
    const GreyImage joined = DotsJoined(window, 1);
    for (int x = 4; x < 19; ++x) EXPECT_LT(joined.pixels[10 * 40 + static_cast<std::size_t>(x)], 128) << x;
    for (int x = 21; x < 25; ++x) EXPECT_GT(joined.pixels[10 * 40 + static_cast<std::size_t>(x)], 128) << "the gap at " << x;
    EXPECT_GT(joined.pixels[5 * 40 + 10], 128) << "the stroke grows no taller";
}

TEST(PageCleaning, DotsJoinedWithinAWindowAsOnTheWholePage) {
    // A white page with dotted and solid grey ink inside one rectangle: joined there alone it must
    // come out as joined whole, wherever the rectangle lies (inside, or against an edge or corner)
    // and whatever the reach.
    struct Case {
        const char* where;
        int left, top, right, bottom, reach;
    };
    const Case cases[] = {
        {"inside", 20, 15, 60, 35, 1},      {"against the left edge", 0, 10, 30, 40, 1},
        {"against the right edge", 50, 5, 90, 30, 1}, {"in the bottom corner", 60, 30, 90, 50, 1},
        {"the whole page", 0, 0, 90, 50, 1}, {"inside, reach 2", 25, 12, 55, 38, 2},
        {"one pixel", 40, 20, 41, 21, 1},
    };
    for (const Case& c : cases) {
        GreyImage page;
        page.width = 90, page.height = 50;
        page.pixels.assign(static_cast<std::size_t>(page.width) * page.height, 255);
        unsigned seed = 7;
        for (int y = c.top; y < c.bottom; ++y)
            for (int x = c.left; x < c.right; ++x) {
                seed = seed * 1103515245u + 12345u;
                const unsigned r = (seed >> 16) % 8;
                // Dots every other pixel along some rows, strokes of grey along others, paper between.
                if ((y % 4 == 0 && x % 2 == 0) || (y % 7 == 3 && r < 5)) page.pixels[static_cast<std::size_t>(y) * page.width + x] = static_cast<std::uint8_t>(r * 20);
            }
        EXPECT_EQ(DotsJoinedWithin(page, c.left, c.top, c.right, c.bottom, c.reach).pixels, DotsJoined(page, c.reach).pixels) << c.where;
    }
}

// A copier's page: a ground shaded from 200 to 230 across, the drum's streaks one way and the other
// (lighter than print, multiplied over everything), a black rule and strokes of print, one of them
// under a streak.
GreyImage CopiedPage() {
    GreyImage page;
    page.width = 400, page.height = 300;
    page.pixels.resize(static_cast<std::size_t>(page.width) * page.height);
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) {
            double v = 255;
            if (y >= 50 && y < 52) v = 20;                                           // the form's rule
            if (y >= 100 && y < 146 && ((x >= 98 && x < 102) || (x >= 250 && x < 254))) v = 10;  // print
            if (y >= 120 && y < 124 && x >= 230 && x < 276) v = 10;                  // a bar across it
            v *= (200 + 30.0 * x / page.width) / 255;
            if (x >= 99 && x < 102) v *= 0.45;   // a streak down the page, through a stroke
            if (y >= 200 && y < 202) v *= 0.6;   // a streak across
            page.pixels[static_cast<std::size_t>(y) * page.width + x] = static_cast<std::uint8_t>(v);
        }
    return page;
}

struct LevelledPoint {
    const char* what;
    int x, y;
    bool paper;  // white after levelling, else still print dark
};

TEST(PageCleaning, ACopiersGroundAndStreaksGoAndPrintAndRulesStay) {
    const GreyImage page = CopiedPage();
    const PageCondition condition = Examine(page);
    ASSERT_TRUE(condition.GreyGround());
    // Where two streaks cross, the levelling leaves a dot of the one's grey: the flecks' cleaning
    // takes it.
    const GreyImage levelled = Cleaned(page, condition, 1.0);
    const LevelledPoint points[] = {
        {"the ground on the light side", 380, 20, true},   {"the ground on the dark side", 10, 280, true},
        {"the streak down the page", 100, 20, true},       {"the streak across the page", 320, 201, true},
        {"where the streaks cross", 100, 201, true},       {"the form's rule", 300, 51, false},
        {"the rule under the streak", 100, 50, false},     {"a stroke of print", 251, 110, false},
        {"the stroke under the streak", 100, 110, false},  {"the bar across a stroke", 240, 121, false},
    };
    for (const LevelledPoint& p : points) {
        const int v = levelled.pixels[static_cast<std::size_t>(p.y) * levelled.width + p.x];
        if (p.paper)
            EXPECT_GE(v, 240) << p.what;
        else
            EXPECT_LE(v, 60) << p.what;
    }
    EXPECT_FALSE(Examine(levelled).GreyGround());
}

GreyImage BlankPaper(int width, int height) {
    GreyImage page;
    page.width = width, page.height = height;
    page.pixels.assign(static_cast<std::size_t>(width) * height, 255);
    return page;
}

void PaintBox(GreyImage& page, int x0, int y0, int width, int height, int grey) {
    for (int y = y0; y < y0 + height; ++y)
        for (int x = x0; x < x0 + width; ++x) page.pixels[static_cast<std::size_t>(y) * page.width + x] = static_cast<std::uint8_t>(grey);
}

struct TonerDotCase {
    const char* name;
    int size;       // pixels either way
    int grey;       // at its darkest
    int clearance;  // pixels of paper to the stroke of print beside it
    bool goes;
};

void PrintTo(const TonerDotCase& c, std::ostream* os) { *os << c.name; }

class TonerFlecks : public ::testing::TestWithParam<TonerDotCase> {};

TEST_P(TonerFlecks, GoOnlyWhereNoPrintCouldBe) {
    const TonerDotCase& c = GetParam();
    GreyImage page = BlankPaper(200, 100);
    const auto paint = [&page](int x0, int y0, int width, int height, int grey) { PaintBox(page, x0, y0, width, height, grey); };
    paint(100, 20, 5, 46, 0);  // a stroke of print, black at its core
    paint(60, 20, 5, 46, 0);
    paint(105 + c.clearance, 50, c.size, c.size, c.grey);
    paint(104 + c.clearance, 49, c.size + 2, 1, 220);  // the fleck's light rim
    const GreyImage clean = Unflecked(page, 7, 3);
    const int at = clean.pixels[static_cast<std::size_t>(50 + c.size / 2) * page.width + 105 + c.clearance + c.size / 2];
    if (c.goes)
        EXPECT_EQ(at, 255);
    else
        EXPECT_EQ(at, c.grey);
    EXPECT_EQ(clean.pixels[40 * page.width + 102], 0) << "the print stays";
}

INSTANTIATE_TEST_SUITE_P(Cases, TonerFlecks,
                         ::testing::Values(TonerDotCase{"LightLoneFleck", 4, 110, 20, true},
                                           TonerDotCase{"GreyLoneFleckOfSevenPixels", 7, 80, 20, true},
                                           TonerDotCase{"DarkLoneDotLikeADecimalPoint", 5, 10, 20, false},
                                           TonerDotCase{"LightFleckCloseToPrint", 4, 110, 2, false},
                                           TonerDotCase{"LightBlotLargerThanAFleck", 9, 110, 20, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A line of three characters 20 x 46 (a bar, a ring, a bar) at x 40, 80 and 120, their baseline at
// y 66, and a dot as dark as the print somewhere on it.
struct LooseDotCase {
    const char* name;
    int x, y, size;  // the dot's top-left corner and its size either way
    bool goes;
};

void PrintTo(const LooseDotCase& c, std::ostream* os) { *os << c.name; }

class LooseDots : public ::testing::TestWithParam<LooseDotCase> {};

TEST_P(LooseDots, GoUnlessPrintsOwn) {
    const LooseDotCase& c = GetParam();
    GreyImage page = BlankPaper(200, 100);
    const auto paint = [&page](int x0, int y0, int width, int height, int grey) { PaintBox(page, x0, y0, width, height, grey); };
    paint(48, 20, 5, 46, 0);  // a "1"
    paint(80, 20, 20, 46, 0);  // a "0": its ring 4 pixels thick
    paint(84, 24, 12, 38, 255);
    paint(128, 20, 5, 46, 0);
    paint(c.x, c.y, c.size, c.size, 20);
    const GreyImage clean = LooseDotsRemoved(page, 1.0);
    const auto at = [&](int x, int y) { return static_cast<int>(clean.pixels[static_cast<std::size_t>(y) * clean.width + x]); };
    EXPECT_EQ(at(c.x + c.size / 2, c.y + c.size / 2), c.goes ? 255 : 20);
    EXPECT_EQ(at(50, 40), 0) << "the print stays";
    EXPECT_EQ(at(81, 40), 0) << "the ring stays";
}

INSTANTIATE_TEST_SUITE_P(Cases, LooseDots,
                         ::testing::Values(LooseDotCase{"AboveTheLine", 60, 8, 5, true}, LooseDotCase{"BetweenCharactersHalfWayUp", 63, 40, 5, true},
                                           LooseDotCase{"OnTheBaselineAfterTheLastCharacter", 140, 61, 5, true},
                                           LooseDotCase{"OnTheBaselineBetweenTwoCharacters", 110, 61, 5, false},
                                           LooseDotCase{"InsideARingLikeADottedZero", 88, 40, 4, false},
                                           LooseDotCase{"TouchingAStroke", 53, 40, 4, false},
                                           LooseDotCase{"ABlotLargerThanAFleck", 60, 40, 9, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PageCleaning, TonerDustGoesAndDecimalPointsStay) {
    GreyImage page;
    page.width = 60, page.height = 30;
    page.pixels.assign(static_cast<std::size_t>(page.width) * page.height, 250);
    auto dot = [&](int x0, int y0, int size) {
        for (int y = y0; y < y0 + size; ++y)
            for (int x = x0; x < x0 + size; ++x) page.pixels[static_cast<std::size_t>(y) * 60 + x] = 40;
    };
    dot(5, 5, 2);    // dust
    dot(15, 5, 3);   // dust
    dot(30, 20, 5);  // a decimal point
    for (int x = 40; x < 56; ++x) page.pixels[10 * 60 + static_cast<std::size_t>(x)] = 0;  // a thin stroke
    const GreyImage clean = Dusted(page);
    EXPECT_EQ(clean.pixels[5 * 60 + 5], 255);
    EXPECT_EQ(clean.pixels[6 * 60 + 16], 255);
    EXPECT_EQ(clean.pixels[22 * 60 + 32], 40);
    EXPECT_EQ(clean.pixels[10 * 60 + 48], 0);
}

TEST(PageCleaning, FleckClearingTakesTheFlecksAndLeavesThinStrokesWhole) {
    GreyImage page;
    page.width = 40, page.height = 30;
    page.pixels.assign(static_cast<std::size_t>(page.width) * page.height, 250);
    auto at = [&](GreyImage& image, int x, int y) -> std::uint8_t& { return image.pixels[static_cast<std::size_t>(y) * image.width + x]; };
    for (int x = 5; x < 35; ++x) at(page, x, 5) = 0;  // a hair stroke one pixel thin
    for (int y = 12; y < 25; ++y)
        for (int x = 20; x < 32; ++x) at(page, x, y) = 10;  // a block of ink with its square corner
    at(page, 8, 15) = 0;     // pepper on the paper
    at(page, 26, 18) = 255;  // salt in the ink
    GreyImage clean = FlecksCleared(page);
    EXPECT_GT(at(clean, 8, 15), 200) << "the pepper goes";
    EXPECT_LT(at(clean, 26, 18), 50) << "the salt goes";
    for (int x = 6; x < 34; ++x) EXPECT_EQ(at(clean, x, 5), 0) << "the hair stroke stays at " << x;
    EXPECT_EQ(at(clean, 20, 12), 10) << "the corner stays";
}

// Salt on the edge of a stroke has paper beside it and is no lone dot, yet it cuts the stroke's edge as
// a notch that makes a glyph unlike its fellows (or reads as another digit): it is filled, while the
// paper a character holds between its strokes stays paper, and so does the grey of an edge the ink
// half covers (a curve's, or where a bowl leaves a stem): filled, it thickens the glyph there and
// a line of digits read whole takes its 7s for 1s.
TEST(PageCleaning, FleckClearingFillsSaltOnAStrokeEdgeAndKeepsTheGapsBetweenStrokes) {
    GreyImage page;
    page.width = 40, page.height = 40;
    page.pixels.assign(static_cast<std::size_t>(page.width) * page.height, 250);
    auto at = [&](GreyImage& image, int x, int y) -> std::uint8_t& { return image.pixels[static_cast<std::size_t>(y) * image.width + x]; };
    const auto block = [&](int left, int top, int right, int bottom) {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) at(page, x, y) = 10;
    };
    block(5, 5, 30, 10);    // a bar
    block(5, 10, 10, 30);   // a stem down from its left end: an inner corner at (10, 10)
    block(5, 31, 30, 35);   // a foot one pixel of paper below the stem
    block(20, 14, 30, 20);  // a block with a slot one pixel wide cut into its top
    for (int y = 14; y < 18; ++y) at(page, 25, y) = 250;
    const struct {
        const char* what;
        int x, y;
        std::uint8_t grey;
        bool filled;
    } cases[] = {
        {"salt on the bar's top edge", 15, 5, 255, true},
        {"salt on the bar's bottom edge", 22, 9, 255, true},
        {"salt on the stem's right edge", 9, 20, 255, true},
        {"salt on the bar's end", 29, 7, 255, true},
        {"the paper in the inner corner", 10, 10, 255, false},
        {"the gap between the stem and the foot", 7, 30, 255, false},
        {"the slot's mouth", 25, 14, 255, false},
        {"the slot half way down", 25, 15, 255, false},
        {"the grey of the bar's top edge, half under the ink", 18, 5, 190, false},
        {"the pale grey of the stem's right edge", 9, 25, 220, false},
    };
    for (const auto& c : cases) at(page, c.x, c.y) = c.grey;
    GreyImage clean = FlecksCleared(page);
    for (const auto& c : cases) {
        if (c.filled)
            EXPECT_LT(at(clean, c.x, c.y), 50) << c.what;
        else
            EXPECT_EQ(at(clean, c.x, c.y), c.grey) << c.what;
    }
}

TEST(PageCleaning, FlecksAndGreyGroundAreSeenOnlyWhereTheyAre) {
    GreyImage page;
    page.width = 300, page.height = 200;
    page.pixels.assign(static_cast<std::size_t>(page.width) * page.height, 255);
    for (int y = 50; y < 54; ++y)
        for (int x = 20; x < 280; ++x) page.pixels[static_cast<std::size_t>(y) * 300 + x] = 0;
    EXPECT_FALSE(Examine(page).Flecked());
    EXPECT_FALSE(Examine(page).GreyGround());
    GreyImage flecked = page;
    invoicepages::SaltAndPepper(flecked, 0.01, 3);
    EXPECT_TRUE(Examine(flecked).Flecked());
    const GreyImage clean = FlecksCleared(flecked);
    EXPECT_FALSE(Examine(clean).Flecked());
    EXPECT_EQ(clean.pixels[52 * 300 + 150], 0) << "the rule stays";
    GreyImage grey = page;
    for (std::uint8_t& p : grey.pixels) p = static_cast<std::uint8_t>(p == 255 ? 190 : 40);
    EXPECT_TRUE(Examine(grey).GreyGround());
    const GreyImage levelled = Levelled(grey);
    EXPECT_FALSE(Examine(levelled).GreyGround());
    EXPECT_LT(levelled.pixels[52 * 300 + 150], 100) << "the rule keeps its contrast";
}

// The darkest grey of a sheet rectangle on a page placed at the sheet's own size.
int Darkest(const GreyImage& page, const sheet::Box& box) {
    int darkest = 255;
    for (int y = box.y; y < box.Bottom(); ++y)
        for (int x = box.x; x < box.Right(); ++x) darkest = std::min<int>(darkest, page.pixels[static_cast<std::size_t>(y) * page.width + x]);
    return darkest;
}

GreyImage DrawnPage(const invoicepages::Degradation& look, const std::string& folder) {
    invoicepages::InvoicePage page;
    page.look = look;
    page.antiCounterfeit = false;
    page.cipher = invoicepages::Make84Cipher(61);
    std::string error;
    EXPECT_TRUE(invoicepages::WriteInvoicePage(page, folder + "/page.png", error)) << error;
    GreyImage image;
    EXPECT_TRUE(platform::image::LoadGreyImage(folder + "/page.png", image, error)) << error;
    return image;
}

TEST(PageCleaning, FadedPrintIsDarkenedAndALightFormIsNotTakenForIt) {
    testsupport::TempDir dir;
    // The code's print faded to 30 %: only the print layer is darkened, to a fresh ribbon's black.
    const GreyImage faded = DrawnPage(Faded(0.3), dir.Path());
    ASSERT_GT(Darkest(faded, sheet::kCode), 120);
    GreyImage upright;
    ASSERT_TRUE(FindForm(faded, upright).found);
    EXPECT_LT(Darkest(upright, sheet::kCode), 60);
    // A form printed in a light ink under a black print layer keeps its light grey.
    const sheet::Box frameSide{sheet::kFrame.x - 6, sheet::kFrame.y + 400, 12, 40};
    const GreyImage light = DrawnPage(LightForm(), dir.Path());
    ASSERT_GE(Darkest(light, frameSide), kLightForm - 20);
    ASSERT_TRUE(FindForm(light, upright).found);
    EXPECT_GE(Darkest(upright, frameSide), kLightForm - 20);
    EXPECT_LT(Darkest(upright, sheet::kCode), 60);
}

// Faded print of a thin face fills too little of the value boxes for the usual share to reach its
// core: its code, number and date were read as nothing until it was darkened too.
TEST(PageCleaning, ThinFadedPrintIsDarkenedToo) {
    testsupport::TempDir dir;
    for (const unsigned seed : {2922u, 2925u}) {
        const invoicepages::InvoicePage page = invoicepages::MakeKindPage("faded", seed, {});
        const std::string path = dir.Path() + "/faded.tif";
        std::string error;
        ASSERT_TRUE(invoicepages::WriteKindPage(page, "faded", path, error)) << error;
        GreyImage image, upright;
        ASSERT_TRUE(platform::image::LoadGreyImage(path, image, error)) << error;
        ASSERT_GT(Darkest(image, sheet::kNumber), 120) << seed;
        ASSERT_TRUE(FindForm(image, upright).found) << seed;
        EXPECT_LT(Darkest(upright, sheet::kNumber), 60) << seed;
    }
}

TEST(PageCleaning, InkLevellingStretchesTheGreysBetweenFadedInkAndPaper) {
    GreyImage page;
    page.width = 4, page.height = 3;
    page.pixels = {0, 180, 215, 250, 0, 180, 215, 250, 0, 180, 215, 250};
    const GreyImage levelled = InkLevelled(page, 180, 250);
    EXPECT_EQ(levelled.pixels[0], 0);
    EXPECT_NEAR(levelled.pixels[1], 30, 3) << "the faded ink is made dark";
    EXPECT_NEAR(levelled.pixels[2], 142, 5) << "its edges stay between";
    EXPECT_EQ(levelled.pixels[3], 255) << "the paper is white";
}

// Lines of upright stems 4 pixels wide (as a 1 is printed), scanned at `degrees` with anti-aliased
// edges: each pixel's grey is the share of it the stems cover.
constexpr int kStemLines = 7, kStemsPerLine = 11, kStemLineTop = 30, kStemLinePitch = 68, kStemHeight = 44;
constexpr int kStemLeft = 40, kStemPitch = 36, kStemWidth = 4;

GreyImage ScannedStems(double degrees) {
    GreyImage page;
    page.width = 480, page.height = 520;
    page.pixels.assign(static_cast<std::size_t>(page.width) * page.height, 255);
    const double a = degrees * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    const double cx = page.width / 2.0, cy = page.height / 2.0;
    auto inStem = [](double x, double y) {
        const double line = (y - kStemLineTop) / kStemLinePitch, stem = (x - kStemLeft) / kStemPitch;
        if (line < 0 || line >= kStemLines || stem < 0 || stem >= kStemsPerLine) return false;
        return y - kStemLineTop - std::floor(line) * kStemLinePitch < kStemHeight &&
               x - kStemLeft - std::floor(stem) * kStemPitch < kStemWidth;
    };
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) {
            int covered = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    const double px = x - 0.375 + 0.25 * sx - cx, py = y - 0.375 + 0.25 * sy - cy;
                    covered += inStem(cx + px * c + py * s, cy - px * s + py * c);
                }
            page.pixels[static_cast<std::size_t>(y) * page.width + x] =
                static_cast<std::uint8_t>(255 - covered * 255 / 16);
        }
    return page;
}

struct StemBand {
    double degrees;
    int firstLine, lines, firstStem, stems;  // the band turned holds these, with paper around them
};

// The stems' ink is weighed across each of their rows: where a row of a stem lies sideways of the one
// above it by a pixel, the stem has become a stair; where its middle lies off the stem's, it moved.
class SkewedStems : public ::testing::TestWithParam<StemBand> {};

TEST_P(SkewedStems, TurnUprightStraightAndInPlace) {
    const StemBand& c = GetParam();
    const int left = kStemLeft + c.firstStem * kStemPitch - 12, top = kStemLineTop + c.firstLine * kStemLinePitch - 12;
    const int width = c.stems * kStemPitch + 12, height = c.lines * kStemLinePitch + 12;
    const GreyImage band = TurnUnkinked(ScannedStems(c.degrees), c.degrees, left, top, width, height);
    ASSERT_EQ(band.width, width);
    ASSERT_EQ(band.height, height);
    for (int line = c.firstLine; line < c.firstLine + c.lines; ++line)
        for (int stem = c.firstStem; stem < c.firstStem + c.stems; ++stem) {
            const int stemLeft = kStemLeft + stem * kStemPitch - left,
                      stemTop = kStemLineTop + line * kStemLinePitch - top;
            double previous = -1;
            for (int y = stemTop + 3; y < stemTop + kStemHeight - 3; ++y) {
                double ink = 0, moment = 0;
                for (int x = stemLeft - 4; x < stemLeft + kStemWidth + 4; ++x) {
                    const int dark = 255 - band.pixels[static_cast<std::size_t>(y) * band.width + x];
                    ink += dark, moment += dark * x;
                }
                ASSERT_GT(ink, 2.5 * 255) << "line " << line << " stem " << stem << " row " << y;
                const double middle = moment / ink;
                EXPECT_NEAR(middle, stemLeft + kStemWidth / 2.0, 1.1)
                    << "line " << line << " stem " << stem << " row " << y;
                if (previous >= 0) {
                    ASSERT_NEAR(middle, previous, 0.35) << "line " << line << " stem " << stem << " row " << y;
                }
                previous = middle;
            }
        }
}

INSTANTIATE_TEST_SUITE_P(PageTurn, SkewedStems,
                         ::testing::Values(StemBand{0.5, 0, kStemLines, 0, kStemsPerLine},
                                           StemBand{-0.35, 0, kStemLines, 0, kStemsPerLine},
                                           StemBand{0.8, 0, kStemLines, 0, kStemsPerLine},
                                           StemBand{-0.6, 0, kStemLines, 0, kStemsPerLine},
                                           StemBand{0.2, 0, kStemLines, 0, kStemsPerLine}, StemBand{0.5, 2, 3, 5, 4},
                                           StemBand{-0.8, 1, 2, 0, 6}, StemBand{0.35, 4, 3, 6, 5}));

class Budgets : public recognitiontest::EngineTest {
protected:
    std::string CleanPage(const std::string& name) {
        invoicepages::InvoicePage page;
        page.antiCounterfeit = false;
        page.cipher = invoicepages::Make84Cipher(77);
        std::string error;
        EXPECT_TRUE(invoicepages::WriteInvoicePage(page, dir.Path() + "/" + name, error)) << error;
        return dir.Path() + "/" + name;
    }
    // The engine reads the next sheet as ever.
    void NextSheetReads() {
        engine->SetPageLimits(PageLimits{});
        auto record = Request(CleanPage("next.tif"));
        EXPECT_EQ(engine->Recognise(record.data()), kRecognised) << engine->LastError();
        EXPECT_EQ(GetText(record.data(), rr::kCode), "1100192130");
    }
};

TEST_F(Budgets, APageLargerThanAScannerMakesOfTheSheetIsRefused) {
    // 9921 x 6400 with a form's frame on it: the sheet at over 1000 dpi.
    GreyImage huge;
    huge.width = 9921, huge.height = 6400;
    huge.pixels.assign(static_cast<std::size_t>(huge.width) * huge.height, 255);
    for (int y : {1100, 1116, 5500, 5516})
        std::fill_n(huge.pixels.begin() + static_cast<long>(y) * huge.width + 400, 9100, 0);
    const std::string path = dir.Path() + "/huge.bmp";
    std::string error;
    ASSERT_TRUE(platform::image::WriteBitBmp(path, platform::image::ToBitImage(huge), error)) << error;
    auto record = Request(path);
    EXPECT_EQ(engine->Recognise(record.data()), kUnreadable);
    EXPECT_NE(engine->LastError().find("9921 x 6400"), std::string::npos) << engine->LastError();
    EXPECT_NE(engine->LastError().find("600 dpi"), std::string::npos) << engine->LastError();
    EXPECT_EQ(GetText(record.data(), rr::kCode), "");
    NextSheetReads();
}

TEST_F(Budgets, APageOverItsTimeIsGivenUpWithItsCode) {
    // A sheet with dense Latin and Chinese text over its form, and a budget it cannot keep.
    const std::string path = CleanPage("dense.tif");
    std::string error;
    ASSERT_TRUE(invoicepages::DamagePageFile(path, [](GreyImage& p) { invoicepages::DenseText(p, 40, 5); }, error)) << error;
    PageLimits tight;
    tight.seconds = 0.05;
    engine->SetPageLimits(tight);
    auto record = Request(path);
    EXPECT_EQ(engine->Recognise(record.data()), kOverBudget);
    EXPECT_NE(engine->LastError().find("time"), std::string::npos) << engine->LastError();
    EXPECT_EQ(GetText(record.data(), rr::kCode), "");
    NextSheetReads();
}

TEST_F(Budgets, APageOverItsMemoryIsGivenUpBeforeItIsRead) {
    PageLimits small;
    small.bytes = std::size_t{100} << 20;
    engine->SetPageLimits(small);
    auto record = Request(CleanPage("page.tif"));
    EXPECT_EQ(engine->Recognise(record.data()), kOverBudget);
    EXPECT_NE(engine->LastError().find("memory"), std::string::npos) << engine->LastError();
    NextSheetReads();
}

}  // namespace
