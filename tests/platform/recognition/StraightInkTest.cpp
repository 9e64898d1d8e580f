// The run-length opening against Leptonica's own brick opening, on images with rules, strokes and
// noise reaching the edges.
#include <gtest/gtest.h>

#include <leptonica/allheaders.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/recognition/StraightInk.h"

namespace platform::recognition {
namespace {

// Checks StraightInk pixel for pixel against pixOpenBrick, with a brick one pixel thick, on
// reproducible random one-bit images. Each case fixes the image size, run length and direction,
// and the test body repeats it for three seeds. It compares the whole image first, then a second
// call limited to bands of lines, using the same expected image. A separate test covers an 8-bit
// image.
struct StraightInkCase {
    const char* name;
    int width, height, length;
    bool across;
};

// The caller owns the returned image and must destroy it.
PIX* RuledNoise(int width, int height, unsigned seed) {
    PIX* pix = pixCreate(width, height, 1);
    std::mt19937 random(seed);
    // The standard fixes the raw output of mt19937 but not that of its distributions, so the
    // remainder keeps a seed's draws the same across libraries. n must be above zero.
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // Fleck, then straight strokes of every length across and upright, some running off the image.
    for (int i = 0; i < width * height / 12; ++i) pixSetPixel(pix, pick(width), pick(height), 1);
    for (int i = 0; i < 60; ++i) {
        const bool across = pick(2) == 0;
        // At width 70, x runs from -10 to 79, so a stroke can start outside the image on either
        // side. Its span is 1 to 70 when across.
        const int x = pick(width + 20) - 10, y = pick(height + 20) - 10, span = 1 + pick(across ? width : height);
        for (int k = 0; k < span; ++k) {
            const int px = across ? x + k : x, py = across ? y : y + k;
            if (px >= 0 && py >= 0 && px < width && py < height) pixSetPixel(pix, px, py, 1);
        }
    }
    return pix;
}

class StraightInkTest : public testing::TestWithParam<StraightInkCase> {};

TEST_P(StraightInkTest, KeepsWhatABrickOpeningKeeps) {
    const StraightInkCase& c = GetParam();
    for (unsigned seed = 1; seed <= 3; ++seed) {
        // The length is part of the seed, so cases of one size still get different images: seed 1
        // with length 31 gives 7950.
        PIX* ink = RuledNoise(c.width, c.height, seed * 7919u + static_cast<unsigned>(c.length));
        PIX* expected = c.across ? pixOpenBrick(nullptr, ink, c.length, 1) : pixOpenBrick(nullptr, ink, 1, c.length);
        PIX* straight = StraightInk(ink, c.length, c.across);
        ASSERT_NE(straight, nullptr);
        // Starts at 0, so a comparison that fails to run also fails the test.
        l_int32 same = 0;
        pixEqual(expected, straight, &same);
        EXPECT_TRUE(same) << c.name << " seed " << seed;
        // Looked for in bands of lines only (one reaching before the first line, two overlapping, one
        // past the last): those lines as the opening keeps them, every other line clear.
        const int lines = c.across ? c.height : c.width;
        // Ends are exclusive. With 40 lines these cover 0 to 3, 20 to 24 (20-22 joined with
        // 21-24), and 38 to 39.
        const std::vector<InkBand> bands{{-3, 4}, {lines / 2, lines / 2 + 3}, {lines / 2 + 1, lines / 2 + 5}, {lines - 2, lines + 5}};
        PIX* banded = StraightInk(ink, c.length, c.across, bands);
        ASSERT_NE(banded, nullptr);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const int line = c.across ? y : x;
                const bool inBand = std::any_of(bands.begin(), bands.end(), [&](const InkBand& b) { return line >= b.first && line < b.end; });
                l_uint32 want = 0, got = 0;
                // Outside the bands want stays 0, so ink left there fails the test.
                if (inBand) pixGetPixel(expected, x, y, &want);
                pixGetPixel(banded, x, y, &got);
                ASSERT_EQ(got, want) << c.name << " seed " << seed << " at " << x << "," << y;
            }
        pixDestroy(&banded);
        pixDestroy(&straight);
        pixDestroy(&expected);
        pixDestroy(&ink);
    }
}

// Lengths 31, 32 and 33 lie around the 32-bit words in which Leptonica stores pixels. Length 80
// exceeds the 50-pixel row, so no run can reach it. The names become test names, so they must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Runs, StraightInkTest,
                         testing::Values(StraightInkCase{"across_1", 70, 40, 1, true}, StraightInkCase{"across_2", 70, 40, 2, true},
                                         StraightInkCase{"across_31", 97, 61, 31, true}, StraightInkCase{"across_32_word", 130, 50, 32, true},
                                         StraightInkCase{"across_150", 411, 173, 150, true},
                                         StraightInkCase{"upright_2", 70, 40, 2, false}, StraightInkCase{"upright_33", 97, 161, 33, false},
                                         StraightInkCase{"upright_150", 173, 411, 150, false},
                                         StraightInkCase{"longer_than_image", 50, 50, 80, true}),
                         [](const testing::TestParamInfo<StraightInkCase>& info) { return std::string(info.param.name); });

// An image 8 bits deep must give a null result, leaving only the input to destroy.
TEST(StraightInk, RefusesAGreyImage) {
    PIX* grey = pixCreate(10, 10, 8);
    EXPECT_EQ(StraightInk(grey, 3, true), nullptr);
    pixDestroy(&grey);
}

}  // namespace
}  // namespace platform::recognition
