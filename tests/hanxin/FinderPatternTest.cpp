// Finder-core location on Han Xin symbols drawn from zint's module matrix at five pixels a module:
// straight, rotated, noisy grey, plus noise, uniform images and cores below the minimum size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/support/Oracle.h"
#include "tests/hanxin/SymbolRenderer.h"
#include "tests/hanxin/ZintFixture.h"
#include "hanxin/Binarizer.h"
#include "hanxin/CLocatePoints.h"
#include "hanxin/GrowArray.h"
#include "hanxin/ImageTypes.h"

using namespace hanxin;
using hanxin_test::Draw;
using hanxin_test::Drawing;
using hanxin_test::Matrix;
using hanxin_test::ModuleCentre;
using hanxin_test::Picture;
using testsupport::HaveProgram;

namespace {

// Otsu binarisation and location, as the decoder's first attempt does them.
std::vector<Point> FindCores(const Picture& picture, int* result = nullptr) {
    // The binary image is packed, so its stride equals the picture's width in both calls below.
    std::vector<std::uint8_t> binary(picture.pixels.size());
    // The checks here are EXPECT because gtest's ASSERT macros return without a value and cannot
    // stand in a function that returns a vector.
    EXPECT_GE(BinarizeByOtsu(picture.pixels.data(), picture.width, picture.height, picture.width, binary.data()), 0);
    GrowArray points;
    EXPECT_TRUE(GrowArrayInit(&points, sizeof(Point)));
    CLocatePoints locator(binary.data(), picture.width, picture.height, picture.width);
    const int found = locator.Locate(&points);
    if (result != nullptr) *result = found;
    // The points are copied out before GrowArrayFree releases the array that holds them.
    std::vector<Point> cores;
    for (int i = 0; i < points.count; ++i) cores.push_back(*GrowArrayAt<Point>(&points, i));
    GrowArrayFree(&points);
    return cores;
}

// The finder cores of a 43 x 43 symbol: modules (5,5), (37,5), (37,37) and the odd corner's (1,41).
constexpr int kCoreModules[4][2] = {{5, 5}, {37, 5}, {37, 37}, {1, 41}};

// Checks the number of cores first, then looks for the nearest core to each expected centre. The
// order in which the locator reports them therefore does not matter, and an extra core fails on
// the count.
void ExpectTheFourCores(const std::vector<Point>& cores, const Picture& picture, const Drawing& d, const char* name) {
    EXPECT_EQ(cores.size(), 4u) << name;
    // Four one-module rings come before a core of three modules, so the core covers modules 4 to 6
    // with its centre at 5; mirrored in 43 modules that is 42 - 5 = 37. The odd corner has its
    // core at the very edge, modules 0 to 2 and 40 to 42.
    for (const auto& module : kCoreModules) {
        double x, y;
        ModuleCentre(picture, d, module[0], module[1], x, y);
        // With no cores at all this start value stays and fails the distance check.
        double nearest = 1e9;
        for (const Point& p : cores) nearest = std::min(nearest, std::hypot(p.x - x, p.y - y));
        EXPECT_LE(nearest, 1.0) << name << ": core of module (" << module[0] << "," << module[1] << ") at (" << x
                                << "," << y << ")";
    }
}

// Supplies one version 11 symbol to the tests that need zint. The tests of FinderPatternImages
// draw their own pictures and run without it.
class FinderPattern : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so no test sees an empty matrix_.
        if (!HaveProgram("zint")) GTEST_SKIP() << "zint is not installed";
        matrix_ = hanxin_test::ZintSymbol("01234567890123456789ABCDEFGHIJ invoice cipher area", 11, 0, 0);
        // The core positions in kCoreModules hold for 43 modules only; a fatal failure here stops
        // the test body too.
        ASSERT_EQ(matrix_.n, 43);
    }
    Matrix matrix_;
};

}  // namespace

TEST_F(FinderPattern, CoresOfStraightSymbolsLieOnTheModuleCentres) {
    struct Case { const char* name; Drawing drawing; } cases[] = {
        {"black on white", {}},
        {"no quiet zone", {.margin = 0}},
        {"grey levels", {.dark = 70, .light = 190}},
        {"six pixels a module", {.moduleSize = 6}},
    };
    for (const Case& c : cases) {
        const Picture picture = Draw(matrix_, c.drawing);
        ExpectTheFourCores(FindCores(picture), picture, c.drawing, c.name);
    }
}

TEST_F(FinderPattern, CoresOfRotatedSymbols) {
    // Both directions of turn are covered, and the limit of one pixel is the same as for straight
    // symbols.
    for (double degrees : {-10.0, -7.0, -3.0, 2.0, 5.0, 10.0}) {
        const Drawing drawing{.margin = 30, .degrees = degrees};
        const Picture picture = Draw(matrix_, drawing);
        ExpectTheFourCores(FindCores(picture), picture, drawing, ("rotated " + std::to_string(degrees)).c_str());
    }
}

TEST_F(FinderPattern, CoresOfNoisyGreySymbols) {
    struct Case { const char* name; Drawing drawing; } cases[] = {
        {"noise 20", {.dark = 60, .light = 200, .noise = 20}},
        {"noise 30, rotated 6", {.margin = 30, .dark = 40, .light = 210, .degrees = 6, .noise = 30}},
    };
    for (const Case& c : cases) {
        const Picture picture = Draw(matrix_, c.drawing);
        ExpectTheFourCores(FindCores(picture), picture, c.drawing, c.name);
    }
}

TEST_F(FinderPattern, CoresOfOneModuleAPixelAreTooSmall) {
    // At one pixel a module the core is 3 x 3 pixels, shorter than the run of 4 that
    // CoresBelowTheMinimumSizeAreIgnored expects to go unmarked.
    const Picture picture = Draw(matrix_, {.moduleSize = 1, .margin = 3});
    int result = 0;
    EXPECT_TRUE(FindCores(picture, &result).empty());
    EXPECT_LE(result, 0);
}

TEST(FinderPatternImages, NothingOnNoiseOrUniformImages) {
    std::mt19937 random(7);
    Picture noise{300, 300, std::vector<std::uint8_t>(300 * 300)};
    // The raw output of mt19937 is fixed by the C++ standard, so this seed gives the same picture
    // with every library.
    for (auto& p : noise.pixels) p = static_cast<std::uint8_t>(random() & 0xFF);
    int result = 1;
    EXPECT_TRUE(FindCores(noise, &result).empty());
    EXPECT_LE(result, 0);
    // A single grey level gives Otsu's method no two classes to part, yet FindCores still expects
    // the binarisation to succeed.
    for (std::uint8_t level : {0, 128, 255}) {
        const Picture flat{120, 80, std::vector<std::uint8_t>(120 * 80, level)};
        EXPECT_TRUE(FindCores(flat, &result).empty()) << int(level);
        EXPECT_EQ(result, kNothingFound) << int(level);
    }
}

namespace {

// One top-left finder pattern: four L-shaped rings of `ring` pixels (dark, light, dark, light) round
// a dark core of `core` pixels, on light paper.
Picture SingleFinder(int ring, int core) {
    // With ring 5 and core 15 the pattern is 35 pixels wide and the picture 55; the core covers
    // pixels 30 to 44 on both axes.
    const int size = 4 * ring + core;
    const int margin = 10;
    Picture picture{size + 2 * margin, size + 2 * margin, {}};
    picture.pixels.assign(static_cast<std::size_t>(picture.width) * picture.height, 255);
    // Numbers the rings 0 to 3 from the outside; the cap gives all core pixels band 4, however
    // wide the core is.
    auto band = [&](int p) { return std::min(p / ring, 4); };
    // The smaller band of the two axes decides, which leaves the L shapes open to the right and
    // below. Even bands are dark: with ring 5, x = 22 and y = 7 give bands 4 and 1, so that pixel
    // stays light.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (std::min(band(x), band(y)) % 2 == 0) picture.pixels[(margin + y) * picture.width + margin + x] = 0;
    return picture;
}

}  // namespace

TEST(FinderPatternImages, CoresBelowTheMinimumSizeAreIgnored) {
    struct Case {
        const char* name;
        int ring, core;
        // Tells the stages apart: kNothingFound when no run was marked, 0 when marks were made but
        // their region was refused, otherwise the number of points.
        int result;
    } cases[] = {
        {"core run of 4 pixels: never marked", 1, 4, kNothingFound},
        {"core of 5 x 5 = 25 pixels: marked, too small a region", 2, 5, 0},
        {"core of 6 x 6 = 36 pixels: one point from many marks", 2, 6, 1},
        {"five pixels a module", 5, 15, 1},
    };
    for (const Case& c : cases) {
        const Picture picture = SingleFinder(c.ring, c.core);
        // A value that no case expects, so a result left unwritten would show.
        int result = 99;
        const std::vector<Point> cores = FindCores(picture, &result);
        EXPECT_EQ(result, c.result) << c.name;
        if (c.result == 1) {
            ASSERT_EQ(cores.size(), 1u);
            // The mean pixel index of the core. For ring 2 and core 6 the core covers 18 to 23 and
            // the centre is 20.5; a point has whole coordinates, so half a pixel must be allowed.
            const double centre = 10 + 4 * c.ring + c.core / 2.0 - 0.5;
            EXPECT_LE(std::fabs(cores[0].x - centre), 0.5) << c.name;
            EXPECT_LE(std::fabs(cores[0].y - centre), 0.5) << c.name;
        }
    }
}

TEST(FinderPatternImages, RegionsThatAreNoCoreGiveNoPoint) {
    // A tail hanging from the core: the region fills too little of its box.
    Picture tail = SingleFinder(5, 15);
    // Pixels are stored row by row, so growing the vector adds white rows at the bottom and leaves
    // the old ones in place.
    tail.pixels.resize(tail.pixels.size() + 60 * tail.width, 255);
    tail.height += 60;
    // Joins the core's last row, 44, and runs to row 114. Core and tail fill 225 + 210 = 435
    // pixels of a box of 15 x 85 = 1275.
    for (int y = 45; y < tail.height; ++y)
        for (int x = 31; x < 34; ++x) tail.pixels[y * tail.width + x] = 0;
    int result = 99;
    EXPECT_TRUE(FindCores(tail, &result).empty());
    EXPECT_EQ(result, 0);

    // A bar through the core across the whole picture: the region is as wide as any window.
    Picture bar = SingleFinder(5, 15);
    // Core rows 30 to 34 and 40 to 44 keep their ring profile, so marks are still made and the
    // result is 0, not kNothingFound.
    for (int y = 35; y < 40; ++y)
        for (int x = 0; x < bar.width; ++x) bar.pixels[y * bar.width + x] = 0;
    EXPECT_TRUE(FindCores(bar, &result).empty());
    EXPECT_EQ(result, 0);
}

TEST(FinderPatternImages, ClassifiesRunProportions) {
    struct Case {
        const char* name;
        // Six run boundaries, so the five run lengths are the differences of neighbours: 0, 5, 10,
        // 15, 20, 35 gives 5, 5, 5, 5, 15. With reversed set the boundaries descend.
        int b[6];
        bool reversed;
        // 1 when the core is the last run, 2 when it is the first, 0 when the proportions do not
        // fit.
        int kind;
    } cases[] = {
        {"1:1:1:1:3", {0, 5, 10, 15, 20, 35}, false, 1},
        {"3:1:1:1:1", {0, 15, 20, 25, 30, 35}, false, 2},
        {"uneven rings still within tolerance", {0, 4, 10, 14, 20, 35}, false, 1},
        {"core too short", {0, 5, 10, 15, 20, 28}, false, 0},
        {"all equal", {0, 5, 10, 15, 20, 25}, false, 0},
        {"backwards 3:1:1:1:1", {35, 20, 15, 10, 5, 0}, true, 2},
        {"backwards 1:1:1:1:3 is not a core-first profile", {35, 30, 25, 20, 15, 0}, true, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(CLocatePoints::ClassifyRuns(c.b, c.reversed), c.kind) << c.name;
}

TEST(FinderPatternImages, ChecksAndLocateRefuseWhatLiesOutside) {
    const Picture picture = SingleFinder(5, 15);
    // SingleFinder draws only 0 and 255, so its pixels can serve as the binary image directly.
    CLocatePoints locator(picture.pixels.data(), picture.width, picture.height, picture.width);
    const int centre = 10 + 20 + 7;
    EXPECT_EQ(locator.CheckUpLeft(centre, centre), 0);
    // The rings lie above and to the left of the core only.
    EXPECT_EQ(locator.CheckDownRight(centre, centre), -1) << "no rings that way";
    EXPECT_EQ(locator.CheckUpLeft(-1, centre), kOutsideImage);
    EXPECT_EQ(locator.CheckDownLeft(centre, picture.height), kOutsideImage);
    EXPECT_EQ(locator.CheckUpRight(picture.width, 0), kOutsideImage);
    EXPECT_EQ(locator.Locate(nullptr), kNullPointer);

    GrowArray points;
    ASSERT_TRUE(GrowArrayInit(&points, sizeof(Point)));
    EXPECT_EQ(locator.Locate(&points), 1);
    // Locate returns the number of points in the array, not the number newly found, and does not
    // clear the array first. A caller that wants one picture's cores must pass an empty array, as
    // FindCores does.
    EXPECT_EQ(locator.Locate(&points), 2) << "a second call finds the same core again and appends it";
    // The constructor takes a null image or a zero width without complaint; the refusal comes from
    // the calls that follow.
    CLocatePoints nothing(nullptr, 10, 10, 10);
    EXPECT_EQ(nothing.Locate(&points), kBadArgument);
    CLocatePoints empty(picture.pixels.data(), 0, 10, 10);
    EXPECT_EQ(empty.Locate(&points), kBadArgument);
    EXPECT_EQ(empty.CheckUpLeft(0, 0), kBadArgument);
    GrowArrayFree(&points);
}
