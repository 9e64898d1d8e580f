// Reading the cipher area of whole invoice pages: four zint version 11 symbols with binary payloads
// (109, 109, 109 and 110 bytes) drawn at five pixels a module among the invoice's other printing;
// clean, distorted, at grey levels that need different thresholds, inverted, with one code
// unreadable; the code windows, fleck filling and threshold tables on their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "tests/hanxin/CipherPage.h"
#include "tests/hanxin/ZintFixture.h"
#include "hanxin/CipherAreaDecoder.h"
#include "hanxin/CodeWindows.h"
#include "hanxin/FormRules.h"
#include "hanxin/ThresholdTable.h"

using hanxin_test::ComposePage;
using hanxin_test::Ink;
using hanxin_test::Matrix;
using hanxin_test::PageLayout;
using hanxin_test::Picture;

namespace {

constexpr int kPayloadLengths[4] = {109, 109, 109, 110};
constexpr std::uint8_t kUntouched = 0xA5;

// What the caller's arrays hold after a call; they start filled with kUntouched.
struct Reading {
    int result = 99;
    std::array<std::uint8_t, 2000> payloads{};
    std::array<std::int32_t, 4> lengths{};
    std::array<hanxin::Point, 4> corners{};

    std::string Payload(int k) const {
        return std::string(reinterpret_cast<const char*>(payloads.data()) + 500 * k, static_cast<std::size_t>(lengths[k]));
    }
    bool Untouched() const {
        Reading fresh;
        fresh.Fill();
        return std::memcmp(payloads.data(), fresh.payloads.data(), payloads.size()) == 0 &&
               std::memcmp(lengths.data(), fresh.lengths.data(), sizeof lengths) == 0 &&
               std::memcmp(corners.data(), fresh.corners.data(), sizeof corners) == 0;
    }
    void Fill() {
        payloads.fill(kUntouched);
        std::memset(lengths.data(), kUntouched, sizeof lengths);
        std::memset(static_cast<void*>(corners.data()), kUntouched, sizeof corners);
    }
};

Reading Decode(const Picture& page, int mode, int scannerClass, const hanxin::SymbologyModule* module = nullptr) {
    Reading reading;
    reading.Fill();
    reading.result = hanxin::DecodeCipherAreaCodes(page.pixels.data(), page.width, page.height, page.width,
                                                   reading.payloads.data(), reading.lengths.data(), reading.corners.data(),
                                                   mode, scannerClass, module);
    return reading;
}

// Every window decode the driver asks for, through the real image entry. When tagging, each decoded
// payload's first byte is replaced by the number of the decode (1, 2, ...), so that a merged payload
// tells which decode it came from.
struct DecodeLog {
    bool tag = false;
    int calls = 0;
    std::vector<std::string> decoded;  // payloads as the real entry returned them, in order
};
DecodeLog g_log;

int LoggingDecodeImage(int handle, int reserved, hanxin::SymbolImageParams* params, hanxin::SymbolResult** out,
                       int* count) {
    ++g_log.calls;
    const int status = hanxin::GetSymbologyModule()->decodeImage(handle, reserved, params, out, count);
    if (status == hanxin::kOk && (*out)->length > 0) {
        g_log.decoded.emplace_back(reinterpret_cast<const char*>((*out)->data), static_cast<std::size_t>((*out)->length));
        if (g_log.tag) (*out)->data[0] = static_cast<std::uint8_t>(g_log.decoded.size());
    }
    return status;
}

const hanxin::SymbologyModule* LoggingModule(bool tag = false) {
    static const hanxin::SymbologyModule module = [] {
        hanxin::SymbologyModule m = *hanxin::GetSymbologyModule();
        m.decodeImage = LoggingDecodeImage;
        return m;
    }();
    g_log = {};
    g_log.tag = tag;
    return &module;
}

class CipherAreaPage : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!hanxin_test::HaveZint()) return;
        for (int k = 0; k < 4; ++k) {
            std::mt19937 random(1400 + k);
            std::string data(static_cast<std::size_t>(kPayloadLengths[k]), '\0');
            for (char& c : data) c = static_cast<char>(random() & 0xFF);
            payloads_[k] = data;
            symbols_[k] = hanxin_test::ZintSymbol(data, 11, 0, k, "--binary");
        }
    }
    void SetUp() override {
        REQUIRE_ZINT();
        for (const Matrix& m : symbols_) ASSERT_EQ(m.n, 43) << "zint made no version 11 symbol";
    }

    Picture Page(const PageLayout& layout) const { return ComposePage(symbols_, layout); }

    void ExpectPayloads(const Reading& reading, const std::string& name) const {
        ASSERT_EQ(reading.result, hanxin::kAllCodesRead) << name;
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(reading.lengths[k], kPayloadLengths[k]) << name << ": code " << k;
            EXPECT_EQ(reading.Payload(k), payloads_[k]) << name << ": code " << k;
        }
    }

    static std::array<std::string, 4> payloads_;
    static std::array<Matrix, 4> symbols_;
};

std::array<std::string, 4> CipherAreaPage::payloads_;
std::array<Matrix, 4> CipherAreaPage::symbols_;

TEST_F(CipherAreaPage, CleanPagesAreReadAtTheFirstAttempt) {
    struct Case {
        const char* name;
        PageLayout layout;
        int scannerClass;
    };
    // A bi-level page has two grey values only: its Otsu threshold is the black value itself, which
    // must binarise dark for the first attempt to see anything.
    const Case cases[] = {
        {"grey page", {}, 3},
        {"bi-level page", {.twoLevels = true}, 1},
        {"page without other printing", {.otherPrinting = false}, 0},
    };
    for (const Case& c : cases) {
        const Picture page = Page(c.layout);
        hanxin::CipherAreaCodes first{};
        EXPECT_EQ(hanxin::CropAndDecodeCipherArea(page.pixels.data(), page.width, page.height, page.width, &first, 0,
                                                  c.scannerClass, 0),
                  hanxin::kAllCodesRead)
            << c.name << ": the first attempt alone";
        const Reading reading = Decode(page, 0, c.scannerClass, LoggingModule());
        ExpectPayloads(reading, c.name);
        EXPECT_EQ(g_log.calls, 4) << c.name << ": one decode per window, all in the first attempt";
        // Outer reference points of the row: module centres (5,5) and (1,41) of code 0, (37,5) and
        // (37,37) of code 3, at five pixels a module.
        const int left0 = hanxin_test::SymbolLeft(c.layout, 0, 43), left3 = hanxin_test::SymbolLeft(c.layout, 3, 43);
        const int top = c.layout.symbolTop;
        const hanxin::Point expected[4] = {
            {left0 + 27, top + 27}, {left3 + 187, top + 27}, {left0 + 7, top + 207}, {left3 + 187, top + 187}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(reading.corners[i].x, expected[i].x, 2) << c.name << ": corner " << i;
            EXPECT_NEAR(reading.corners[i].y, expected[i].y, 2) << c.name << ": corner " << i;
        }
    }
}

TEST_F(CipherAreaPage, DistortedScansAreRead) {
    struct Case {
        const char* name;
        PageLayout layout;
    };
    const Case cases[] = {
        {"turned 2 degrees clockwise", {.degrees = 2.0}},
        {"turned 2 degrees anticlockwise", {.degrees = -2.0}},
        {"turned 1 degree", {.degrees = 1.0}},
        {"grey noise", {.noise = 18.0}},
        {"blurred", {.blur = 1.0}},
        {"bi-level after blur and noise", {.blur = 0.8, .noise = 10.0, .twoLevels = true}},
        {"scanned at 92 %", {.scale = 0.92}},
        {"scanned at 108 %", {.scale = 1.08}},
        {"faint print", {.inks = {Ink{90, 235}, Ink{90, 235}, Ink{90, 235}, Ink{90, 235}}}},
        {"turned, scaled, blurred and noisy", {.degrees = -1.5, .scale = 1.04, .blur = 0.7, .noise = 8.0}},
    };
    for (const Case& c : cases) ExpectPayloads(Decode(Page(c.layout), 0, 1), c.name);
}

TEST_F(CipherAreaPage, CodesReadAtDifferentThresholdsAreMergedFromTheFirstAttemptThatReadEach) {
    // Codes 0 and 1 read only with a threshold in (60, 150], codes 2 and 3 only in (170, 255]; their
    // finder patterns, black on white, keep the row found at every threshold. Scanner class 1 tries
    // 127 at attempt 1 and 185 at attempt 2.
    PageLayout layout;
    layout.inks = {Ink{60, 150}, Ink{60, 150}, Ink{170, 255}, Ink{170, 255}};
    const Reading reading = Decode(Page(layout), 0, 1, LoggingModule(true));
    ASSERT_EQ(reading.result, hanxin::kAllCodesRead);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(reading.lengths[k], kPayloadLengths[k]) << "code " << k;
        EXPECT_EQ(reading.Payload(k).substr(1), payloads_[k].substr(1)) << "code " << k;
        // The payload comes from the earliest decode of this code.
        int first = 0;
        for (std::size_t i = 0; i < g_log.decoded.size() && first == 0; ++i)
            if (g_log.decoded[i] == payloads_[k]) first = static_cast<int>(i) + 1;
        ASSERT_GT(first, 0) << "code " << k << " was never decoded";
        EXPECT_EQ(static_cast<int>(reading.payloads[500 * k]), first) << "code " << k;
    }
}

TEST_F(CipherAreaPage, WithoutAllFourCodesTheFirstAttemptAnswersAndTheArraysStay) {
    // Code 3's data is wiped beyond correction; its finder patterns stay.
    std::array<Matrix, 4> damaged = symbols_;
    hanxin_test::BlotModules(damaged[3], 9, 9, 34, 34);
    const Picture page = ComposePage(damaged, PageLayout{});
    hanxin::CipherAreaCodes first{};
    const int firstAttempt = hanxin::CropAndDecodeCipherArea(page.pixels.data(), page.width, page.height, page.width,
                                                             &first, 0, 1, 0);
    EXPECT_EQ(firstAttempt, 14);
    const Reading reading = Decode(page, 0, 1);
    EXPECT_EQ(reading.result, firstAttempt);
    EXPECT_TRUE(reading.Untouched()) << "the caller's arrays are written only when all four codes were read";

    PageLayout plain;
    const Reading none = Decode(ComposePage(std::array<Matrix, 4>{Matrix{}, Matrix{}, Matrix{}, Matrix{}}, plain), 0, 1);
    EXPECT_EQ(none.result, -1) << "a page without codes";
    EXPECT_TRUE(none.Untouched());
}

TEST_F(CipherAreaPage, InvertedPageIsReadInMode2) {
    PageLayout layout{.inverted = true};
    const Picture page = Page(layout);
    ExpectPayloads(Decode(page, 2, 1), "inverted page, mode 2");
    EXPECT_NE(Decode(page, 0, 1).result, hanxin::kAllCodesRead) << "inverted page read as an ordinary one";
}

TEST_F(CipherAreaPage, ScannerClassesOutsideOneToFourUseTheGeneralTable) {
    // Data at 20 on 60: only thresholds in (20, 60], which the general table alone has.
    PageLayout layout;
    layout.inks = {Ink{20, 60}, Ink{20, 60}, Ink{20, 60}, Ink{20, 60}};
    const Picture page = Page(layout);
    for (int scannerClass : {0, 5}) ExpectPayloads(Decode(page, 0, scannerClass), "class " + std::to_string(scannerClass));
    for (int scannerClass = 1; scannerClass <= 4; ++scannerClass)
        for (int attempt = 1; attempt < hanxin::kThresholdAttempts; ++attempt) {
            const int threshold = hanxin::TableThreshold(attempt, 0, scannerClass);
            EXPECT_FALSE(threshold > 20 && threshold <= 60) << "class " << scannerClass << " attempt " << attempt;
        }
}

TEST_F(CipherAreaPage, CodesPrintedAcrossAFormRuleAreRead) {
    // The print layer off the form: an upright rule of the form (from the frame's top to the rule
    // below the cipher area, as tall as the band and more) runs through a code's modules. Code 3's
    // modules start at x 2075, code 0's at 1310, five pixels each. (A rule that with its grey edges
    // covers a whole column of modules leaves that column to the code's error correction.)
    struct Case {
        const char* name;
        int left, width;  // of the rule
        PageLayout layout;
    };
    const Case cases[] = {
        {"a 3-pixel rule in the right part of a column of code 3's modules", 2177, 3, {}},
        {"a 4-pixel rule across two columns of code 3's modules", 2198, 4, {}},
        {"a 3-pixel rule through code 0's finder patterns", 1321, 3, {}},
        {"a 4-pixel rule through code 3 on a page turned 0.6 degrees", 2233, 4, {.degrees = 0.6}},
        {"a 4-pixel rule through code 3 on a bi-level page", 2207, 4, {.twoLevels = true}},
    };
    for (const Case& c : cases) {
        PageLayout unturned = c.layout;
        unturned.degrees = 0;
        Picture page = Page(unturned);
        hanxin_test::page_detail::FillRect(page, c.left, 200, c.left + c.width, 643, 0);
        if (c.layout.degrees != 0) page = hanxin_test::Turned(page, c.layout.degrees, 1.0, 255);
        ExpectPayloads(Decode(page, 0, 1), c.name);
    }
}

TEST_F(CipherAreaPage, AnOuterCodeWhoseFindersVanishLeavesNoNeighboursBytesInItsPlace) {
    // An outer code on a grey ground (as a photocopy darkens a page's edge): at a threshold above the
    // ground's grey its finders vanish, the box of finder points holds only the other three codes,
    // and the outer window holds the neighbouring code whole. Whatever an attempt reads, no code may
    // carry another code's bytes, and the budgeted reading on threads gives the printed codes on
    // every run.
    struct Case {
        const char* name;
        int code;  // on grey
        int scannerClass;
    };
    const Case cases[] = {
        {"code 3 on a grey ground, scanner class 1", 3, 1},
        {"code 3 on a grey ground, the general table", 3, 0},
        {"code 0 on a grey ground, scanner class 1", 0, 1},
    };
    constexpr std::uint8_t kGround = 175;
    for (const Case& c : cases) {
        const PageLayout layout;
        Picture page = Page(layout);
        const int left = hanxin_test::SymbolLeft(layout, c.code, 43), size = 43 * layout.moduleSize;
        for (int y = layout.symbolTop - 25; y < layout.symbolTop + size + 25; ++y)
            for (int x = left - 18; x < left + size + 18; ++x) page.At(x, y) = std::min(page.At(x, y), kGround);

        for (int attempt = 0; attempt < hanxin::kThresholdAttempts; ++attempt) {
            hanxin::CipherAreaCodes codes{};
            const int mask = hanxin::CropAndDecodeCipherArea(page.pixels.data(), page.width, page.height, page.width,
                                                             &codes, 0, c.scannerClass, attempt);
            if (mask <= 0) continue;
            for (int k = 0; k < 4; ++k) {
                if ((mask & hanxin::CodeBit(k)) == 0) continue;
                EXPECT_EQ(std::string(reinterpret_cast<const char*>(codes.payloads[k]),
                                      static_cast<std::size_t>(codes.lengths[k])),
                          payloads_[k])
                    << c.name << ": attempt " << attempt << ", code " << k;
            }
        }

        for (int run = 0; run < 6; ++run) {
            Reading reading;
            reading.Fill();
            reading.result = hanxin::DecodeCipherAreaCodesOnThreads(
                page.pixels.data(), page.width, page.height, page.width, reading.payloads.data(), reading.lengths.data(),
                reading.corners.data(), 0, c.scannerClass, 4, hanxin::kCipherAttemptBudget);
            ExpectPayloads(reading, std::string(c.name) + ", on threads, run " + std::to_string(run));
        }
    }
}

TEST_F(CipherAreaPage, FadedCodesAreFoundAtTheFirstAttempt) {
    // Codes printed faded, as a worn ribbon prints them: each module a grey dot (190) with a lighter
    // seam (215) between neighbours, below and above two heavy black rules of the form. The band's
    // own threshold parts the black from the rest and leaves the codes light; the table's thresholds
    // of the general class end below the seams, which break every finder. The first attempt reads
    // them all with the threshold that parts their grey from the paper.
    struct Case {
        const char* name;
        PageLayout layout;
    };
    const Case cases[] = {
        {"upright", {}},
        {"four pixels a module, shifted", {.moduleSize = 4, .symbolLeft = 1350, .symbolTop = 330}},
    };
    for (const Case& c : cases) {
        Picture page = Page(c.layout);
        for (int y : {262, 575}) hanxin_test::page_detail::FillRect(page, 1200, y, 2400, y + 7, 0);
        const int size = 43 * c.layout.moduleSize;
        for (int k = 0; k < 4; ++k) {
            const int left = hanxin_test::SymbolLeft(c.layout, k, 43);
            for (int y = c.layout.symbolTop; y < c.layout.symbolTop + size; ++y)
                for (int x = left; x < left + size; ++x) {
                    std::uint8_t& p = page.At(x, y);
                    if (p == 255) continue;
                    const bool seam = (x - left) % c.layout.moduleSize == 0 || (y - c.layout.symbolTop) % c.layout.moduleSize == 0;
                    p = seam ? 215 : 190;
                }
        }
        hanxin::CipherAreaCodes first{};
        EXPECT_EQ(hanxin::CropAndDecodeCipherArea(page.pixels.data(), page.width, page.height, page.width, &first, 0, 0, 0),
                  hanxin::kAllCodesRead)
            << c.name;
        Reading reading;
        reading.Fill();
        reading.result = hanxin::DecodeCipherAreaCodesOnThreads(
            page.pixels.data(), page.width, page.height, page.width, reading.payloads.data(), reading.lengths.data(),
            reading.corners.data(), 0, 0, 4, hanxin::kCipherAttemptBudget);
        ExpectPayloads(reading, std::string(c.name) + ", budgeted");
    }
}

TEST(CipherAreaRules, AnUprightRuleIsTakenOutAndItsPixelsTakeTheirNeighbours) {
    // A binarised band of 60 rows: a 3-pixel rule at x 20..22 over all rows, through a block of
    // 5-pixel modules (rows 10 to 49, x 10 to 34) in a checkerboard; a column of ink at x 45 as tall
    // as a symbol (two thirds of the band) stays. With its grey edges the rule covers x 19..23: the
    // left half takes the pixel at x 18, the right half the one at x 24, and nothing else changes.
    constexpr int width = 60, height = 60;
    std::vector<std::uint8_t> binary(width * height, 255);
    auto at = [&](std::vector<std::uint8_t>& image, int x, int y) -> std::uint8_t& { return image[static_cast<std::size_t>(y * width + x)]; };
    for (int y = 10; y < 50; ++y)
        for (int x = 10; x < 35; ++x) at(binary, x, y) = ((x - 10) / 5 + (y - 10) / 5) % 2 == 0 ? 0 : 255;
    std::vector<std::uint8_t> expected = binary;
    for (int y = 0; y < height; ++y) {
        for (int x = 20; x < 23; ++x) at(binary, x, y) = 0;
        for (int x = 19; x < 24; ++x) at(expected, x, y) = at(expected, x <= 21 ? 18 : 24, y);
    }
    for (int y = 10; y < 50; ++y) at(binary, 45, y) = at(expected, 45, y) = 0;
    std::vector<std::uint8_t> grey = binary;
    EXPECT_EQ(hanxin::EraseUprightRules(binary.data(), grey.data(), width, height), 1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) ASSERT_EQ(at(binary, x, y), at(expected, x, y)) << "(" << x << "," << y << ")";
    EXPECT_EQ(grey, binary) << "the grey band is mended alike";

    // A line wider than a module, or broken halfway, is no rule of the form.
    for (const auto& [name, x0, x1, gap] : {std::tuple{"nine pixels wide", 20, 29, false}, std::tuple{"broken", 20, 23, true}}) {
        std::vector<std::uint8_t> band(width * height, 255);
        for (int y = 0; y < height; ++y)
            for (int x = x0; x < x1; ++x)
                if (!gap || y < 25 || y > 35) band[static_cast<std::size_t>(y * width + x)] = 0;
        std::vector<std::uint8_t> copy = band;
        EXPECT_EQ(hanxin::EraseUprightRules(band.data(), copy.data(), width, height), 0) << name;
    }
}

TEST_F(CipherAreaPage, TwoPagesReadAtOnceDoNotDisturbEachOther) {
    // One page is read at the first attempt, the other needs several: each call keeps its own
    // attempt number.
    PageLayout merged;
    merged.inks = {Ink{60, 150}, Ink{60, 150}, Ink{170, 255}, Ink{170, 255}};
    const Picture pages[2] = {Page(PageLayout{}), Page(merged)};
    Reading readings[2];
    std::thread other([&] { readings[1] = Decode(pages[1], 0, 1); });
    readings[0] = Decode(pages[0], 0, 1);
    other.join();
    ExpectPayloads(readings[0], "clean page");
    ExpectPayloads(readings[1], "page read over several attempts");
}

TEST(CipherAreaEntry, NullOrEmptyImagesAndOutputsAreRefused) {
    std::vector<std::uint8_t> grey(100 * 80, 255);
    std::uint8_t payloads[2000];
    std::int32_t lengths[4];
    hanxin::Point corners[4];
    struct Case {
        const char* name;
        const std::uint8_t* image;
        int width, height, stride;
        std::uint8_t* payloads;
        int expected;
    };
    const Case cases[] = {
        {"null image", nullptr, 100, 80, 100, payloads, hanxin::kNullPointer},
        {"zero width", grey.data(), 0, 80, 100, payloads, hanxin::kNullPointer},
        {"zero height", grey.data(), 100, 0, 100, payloads, hanxin::kNullPointer},
        {"negative size", grey.data(), -5, 80, 100, payloads, hanxin::kNullPointer},
        {"null payloads", grey.data(), 100, 80, 100, nullptr, hanxin::kNullPointer},
        {"rows shorter than the width", grey.data(), 100, 80, 50, payloads, hanxin::kBadArgument},
        {"blank page", grey.data(), 100, 80, 100, payloads, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hanxin::DecodeCipherAreaCodes(c.image, c.width, c.height, c.stride, c.payloads, lengths, corners, 0, 1),
                  c.expected)
            << c.name;
}

hanxin::GrowArray PointsOf(std::initializer_list<hanxin::Point> points) {
    hanxin::GrowArray array;
    hanxin::GrowArrayInit(&array, sizeof(hanxin::Point));
    for (const hanxin::Point& p : points) hanxin::GrowArrayAppend(&array, &p);
    return array;
}

TEST(CipherAreaWindows, WindowsOverlapAcrossTheWidenedBoxOfPoints) {
    struct Case {
        const char* name;
        std::initializer_list<hanxin::Point> points;
        int width, height;
        hanxin::Box box;  // the widened box, inclusive
    };
    const Case cases[] = {
        // 1200 wide: dx 100; 300 high: dy 100, box 500 high.
        {"inside the band", {{200, 150}, {1400, 450}, {800, 300}}, 1600, 700, {100, 50, 1500, 550}},
        {"clamped to the band", {{30, 20}, {1590, 680}}, 1600, 700, {0, 0, 1599, 699}},
        // 180 high: dy 60, 300 high after widening; 120 high: 200, too low, so the whole band.
        {"tall enough", {{100, 200}, {1300, 380}}, 1400, 600, {0, 140, 1399, 440}},
        {"too low for a row of symbols", {{100, 200}, {1300, 320}}, 1400, 600, {0, 0, 1399, 599}},
    };
    for (const Case& c : cases) {
        hanxin::GrowArray points = PointsOf(c.points);
        hanxin::Box windows[4];
        ASSERT_EQ(hanxin::CodeWindowBoxes(c.width, c.height, &points, windows), 0) << c.name;
        const int w = c.box.maxX - c.box.minX;
        const int begins[4] = {0, w / 6, 5 * w / 12, 2 * w / 3}, ends[4] = {w / 3, 7 * w / 12, 5 * w / 6, w};
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(windows[k].minX, c.box.minX + begins[k]) << c.name << ": window " << k;
            EXPECT_EQ(windows[k].maxX, c.box.minX + ends[k] - 1) << c.name << ": window " << k;
            EXPECT_EQ(windows[k].minY, c.box.minY) << c.name << ": window " << k;
            EXPECT_EQ(windows[k].maxY, c.box.maxY - 1) << c.name << ": window " << k;
        }
        hanxin::GrowArrayFree(&points);
    }
    hanxin::GrowArray none = PointsOf({});
    hanxin::Box windows[4];
    EXPECT_EQ(hanxin::CodeWindowBoxes(100, 100, &none, windows), hanxin::kBadArgument);
    hanxin::GrowArrayFree(&none);
}

TEST(CipherAreaWindows, SplitCopiesEachWindowWithItsOrigin) {
    constexpr int width = 60, height = 30;
    std::vector<std::uint8_t> image(width * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image[y * width + x] = static_cast<std::uint8_t>(x + 2 * y);
    hanxin::GrowArray points = PointsOf({{6, 5}, {54, 25}});
    std::vector<std::uint8_t> buffers[4];
    std::uint8_t* windows[4];
    for (int k = 0; k < 4; ++k) buffers[k].assign(width * height, 0), windows[k] = buffers[k].data();
    int widths[4], heights[4], strides[4];
    hanxin::Point origins[4];
    ASSERT_EQ(hanxin::SplitCodeWindows(image.data(), width, height, width, &points, windows, widths, heights, strides, origins), 0);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(strides[k], widths[k]);
        EXPECT_EQ(heights[k], height - 1) << "a low box takes the whole height";
        for (int y = 0; y < heights[k]; ++y)
            for (int x = 0; x < widths[k]; ++x)
                ASSERT_EQ(windows[k][y * widths[k] + x], image[(origins[k].y + y) * width + origins[k].x + x]) << k;
    }
    EXPECT_EQ(origins[0].x, 2);
    EXPECT_EQ(origins[3].x + widths[3], 58);
    hanxin::GrowArrayFree(&points);
}

TEST(CipherAreaWindows, FinderPointsOfABandWithoutSymbolsAreTooFew) {
    std::vector<std::uint8_t> band(400 * 300, 255);
    hanxin::GrowArray points = PointsOf({});
    EXPECT_EQ(hanxin::LocateSymbolCorners(band.data(), 400, 300, 400, &points), hanxin::kBadDataStream);
    EXPECT_EQ(hanxin::LocateSymbolCorners(nullptr, 400, 300, 400, &points), hanxin::kBadDataStream);
    hanxin::GrowArrayFree(&points);
}

TEST(CipherAreaWindows, FleckFillingFillsLightPixelsAmongDarkOnes) {
    // 0 dark, 1 light: a light pixel with 4 or more dark neighbours becomes dark, with 2 or 3 it
    // stays; the border is never changed.
    const char* before[] = {
        "1111111",
        "1000011",
        "1010011",
        "1000111",
        "1111101",
        "0101010",
    };
    const char* after[] = {
        "1111111",
        "1000011",
        "1000011",
        "1000011",
        "1000101",
        "0101010",
    };
    constexpr int width = 7, height = 6;
    std::vector<std::uint8_t> image(width * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image[y * width + x] = before[y][x] == '1' ? 255 : 0;
    hanxin::FillLightFlecks(image.data(), width, height, width);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            EXPECT_EQ(image[y * width + x], after[y][x] == '1' ? 255 : 0) << "(" << x << "," << y << ")";
}

TEST(CipherAreaThresholds, TablesByClassAndMode) {
    struct Case {
        int attempt, mode, scannerClass, expected;
    };
    const Case cases[] = {
        {1, 0, 1, 127},  {2, 0, 1, 185},  {45, 0, 1, 128},  {17, 0, 2, 113}, {45, 0, 3, 92},  {45, 0, 4, 20},
        {3, 0, 5, 52},   {3, 0, 0, 52},   {3, 0, -7, 52},   {45, 0, 0, 87},  {1, 2, 1, 128},  {2, 2, 1, 70},
        {45, 2, 3, 63},  {45, 2, 4, 35},  {44, 2, 3, 119},  {45, 2, 2, 51},  {3, 2, 0, 203},  {13, 1, 4, 248},
        {0, 0, 1, hanxin::kBadArgument},  {46, 0, 1, hanxin::kBadArgument},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hanxin::TableThreshold(c.attempt, c.mode, c.scannerClass), c.expected)
            << "attempt " << c.attempt << " mode " << c.mode << " class " << c.scannerClass;

    // Attempt 0 takes the image's own Otsu threshold, its value binarised dark; table thresholds
    // binarise only what lies below them.
    const std::uint8_t grey[4] = {40, 127, 128, 200};
    std::uint8_t out[4];
    ASSERT_EQ(hanxin::BinarizeByThresholdTable(grey, 4, 1, 4, out, 0, 1, 1), 0);
    EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{0, 255, 255, 255}));
    const std::uint8_t twoLevels[4] = {0, 0, 255, 255};
    ASSERT_EQ(hanxin::BinarizeByThresholdTable(twoLevels, 4, 1, 4, out, 0, 1, 0), 0);
    EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_EQ(hanxin::BinarizeByThresholdTable(grey, 4, 1, 4, out, 0, 1, 46), hanxin::kBadArgument);
}

}  // namespace
