// Histogram, Otsu's threshold, binarisation, window copies and scanline fills over small images made
// by the tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "hanxin/Binarizer.h"
#include "hanxin/GrowArray.h"
#include "hanxin/RegionFill.h"

using namespace hanxin;

namespace {

// An image from text rows: '#' = 0, '.' = 255, digits d = 10 d.
std::vector<std::uint8_t> FromRows(const std::vector<std::string>& rows) {
    std::vector<std::uint8_t> image;
    // Rows are laid end to end without padding, so the stride of the result equals the row length.
    // The row "1234" becomes 10, 20, 30, 40.
    for (const std::string& row : rows)
        for (char c : row) image.push_back(c == '#' ? 0 : c == '.' ? 255 : static_cast<std::uint8_t>(10 * (c - '0')));
    return image;
}

// The left third of each row gets a and the rest gets b. A 30 x 10 image therefore holds 10
// columns, or 100 pixels, of a and 200 pixels of b.
std::vector<std::uint8_t> TwoLevel(int width, int height, std::uint8_t a, std::uint8_t b) {
    std::vector<std::uint8_t> image(static_cast<std::size_t>(width) * height, b);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width / 3; ++x) image[y * width + x] = a;
    return image;
}

}  // namespace

TEST(GreyRangeMidpoint, OccupiedRangeAndEmptyHistogram) {
    std::uint32_t counts[256] = {};
    int highest = -1, lowest = -1;
    // With no occupied level the range is reported as the full 0 to 255, whose midpoint 127.5 is
    // rounded down.
    EXPECT_EQ(GreyRangeMidpoint(counts, &highest, &lowest), 127);
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(highest, 255);
    counts[30] = 2;
    counts[91] = 1;
    // Only the two ends of the occupied range matter, not how many pixels they hold: (30 + 91) / 2
    // gives 60, while the mean of the three pixels would be about 50.
    EXPECT_EQ(GreyRangeMidpoint(counts, &highest, &lowest), 60);
    EXPECT_EQ(lowest, 30);
    EXPECT_EQ(highest, 91);
}

TEST(Otsu, ThresholdsOfTwoLevelAndFlatImages) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> image;
        // In the two-level images the pixels at the returned level come out dark (40, 0 and 254
        // below). In the flat grey image they do not: level 128 gives threshold 128 and no dark
        // pixel.
        int threshold;
        int darkPixels;  // after BinarizeByOtsu
    } cases[] = {
        {"40 and 200", TwoLevel(30, 10, 40, 200), 40, 100},
        {"0 and 100: a split ending at 0 stays", TwoLevel(30, 10, 0, 100), 0, 100},
        {"254 and 255", TwoLevel(30, 10, 254, 255), 254, 100},
        {"all black", std::vector<std::uint8_t>(300, 0), 127, 300},
        {"all white", std::vector<std::uint8_t>(300, 255), 127, 0},
        {"flat grey", std::vector<std::uint8_t>(300, 128), 128, 0},
    };
    for (const Case& c : cases) {
        // Not cleared here, so GreyHistogram has to zero the entries itself before it counts.
        std::uint32_t counts[256];
        ASSERT_EQ(GreyHistogram(c.image.data(), 30, 10, 30, counts), 0);
        EXPECT_EQ(OtsuThreshold(counts, 300, nullptr, nullptr), c.threshold) << c.name;
        // 77 is neither 0 nor 255, so a pixel left unwritten by BinarizeByOtsu trips the assertion
        // in the loop below.
        std::vector<std::uint8_t> out(300, 77);
        EXPECT_EQ(BinarizeByOtsu(c.image.data(), 30, 10, 30, out.data()), c.threshold) << c.name;
        int dark = 0;
        for (int i = 0; i < 300; ++i) {
            ASSERT_TRUE(out[i] == 0 || out[i] == 255) << c.name;
            dark += out[i] == 0;
        }
        EXPECT_EQ(dark, c.darkPixels) << c.name;
    }
}

TEST(Otsu, SplitsThreeLevelsAtTheWidestGap) {
    // 100 pixels each of 10 and 20, 100 of 200: the split falls after 20.
    std::vector<std::uint8_t> image(300, 200);
    for (int i = 0; i < 100; ++i) image[i] = 10, image[100 + i] = 20;
    std::uint32_t counts[256];
    ASSERT_EQ(GreyHistogram(image.data(), 300, 1, 300, counts), 0);
    int highest = 0, lowest = 0;
    // Otsu's method takes the split with the largest between-class variance. After 10 the class
    // means are 10 and 110, giving 1/3 x 2/3 x 100^2, about 2222; after 20 they are 15 and 200,
    // giving 2/3 x 1/3 x 185^2, about 7606.
    EXPECT_EQ(OtsuThreshold(counts, 300, &highest, &lowest), 20);
    EXPECT_EQ(lowest, 10);
    EXPECT_EQ(highest, 200);
}

TEST(Binarize, ThresholdRuleStrideAndBadArguments) {
    // 3 x 2 pixels in rows of 5 bytes; the padding must be neither read nor written.
    std::vector<std::uint8_t> image = {10, 50, 51, 9, 9, 90, 49, 200, 9, 9};
    // The output starts as sevens, so the expected result can show that the two padding bytes of
    // each row were left alone.
    std::vector<std::uint8_t> out(10, 7);
    ASSERT_EQ(BinarizeImage(image.data(), 3, 2, 5, out.data(), 50, 0, 255), 0);
    EXPECT_EQ(out, (std::vector<std::uint8_t>{0, 255, 255, 7, 7, 255, 0, 255, 7, 7})) << "the threshold value is light";
    std::uint32_t counts[256];
    ASSERT_EQ(GreyHistogram(image.data(), 3, 2, 5, counts), 0);
    // The padding bytes are the only nines in the buffer, so a count here would mean that whole
    // 5-byte rows were read.
    EXPECT_EQ(counts[9], 0u);
    EXPECT_EQ(BinarizeImage(nullptr, 3, 2, 5, out.data(), 50, 0, 255), kBadArgument);
    EXPECT_EQ(BinarizeImage(image.data(), 3, 2, 5, nullptr, 50, 0, 255), kBadArgument);
    EXPECT_EQ(BinarizeImage(image.data(), 3, 0, 5, out.data(), 50, 0, 255), kBadArgument);
    EXPECT_EQ(GreyHistogram(image.data(), -1, 2, 5, counts), kBadArgument);
    EXPECT_EQ(BinarizeByOtsu(image.data(), 3, 2, 5, nullptr), kBadArgument);
}

TEST(CopyWindowAround, CopiesTheOverlapAndFillsTheRest) {
    // The source values are multiples of ten, so the fill value 1 cannot be mistaken for a copied
    // pixel.
    const std::vector<std::uint8_t> source = FromRows({"1234", "5678", "9123"});
    struct Case {
        const char* name;
        // A 3 x 3 window reaches one pixel to each side of its centre. Around (3, 2) it covers
        // columns 2 to 4 and rows 1 to 3, of which column 4 and row 3 lie outside the 4 x 3 source
        // and take the fill value.
        int centreX, centreY;
        std::vector<std::uint8_t> window;  // 3 x 3
    } cases[] = {
        {"inside", 1, 1, FromRows({"123", "567", "912"})},
        {"top-left corner", 0, 0, {1, 1, 1, 1, 10, 20, 1, 50, 60}},
        {"bottom-right corner", 3, 2, {70, 80, 1, 20, 30, 1, 1, 1, 1}},
        {"far outside", 40, -40, std::vector<std::uint8_t>(9, 1)},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> window(9, 0);
        // A window that misses the source altogether still returns 0 and is filled throughout; it
        // is not treated as a bad argument.
        ASSERT_EQ(CopyWindowAround(window.data(), 3, 3, c.centreX, c.centreY, source.data(), 4, 3, 4, 1), 0);
        EXPECT_EQ(window, c.window) << c.name;
    }
    std::vector<std::uint8_t> window(9);
    EXPECT_EQ(CopyWindowAround(window.data(), 3, 3, 1, 1, nullptr, 4, 3, 4, 1), kBadArgument);
    EXPECT_EQ(CopyWindowAround(nullptr, 3, 3, 1, 1, source.data(), 4, 3, 4, 1), kBadArgument);
    EXPECT_EQ(CopyWindowAround(window.data(), 0, 3, 1, 1, source.data(), 4, 3, 4, 1), kBadArgument);
}

TEST(FloodFill, FillsOneFourConnectedRegionOnceAndBoxesIt) {
    // A ring with a gap at the bottom and a diagonal neighbour.
    std::vector<std::uint8_t> image = FromRows({
        ".......",
        ".#####.",
        ".#...#.",
        ".#...#.",
        ".##.##.",
        "......#",
    });
    // Row by row the ring has 5 + 2 + 2 + 4 dark pixels; the pixel at (6, 5) touches it only at a
    // corner and is left out.
    const int darkPixels = 13;
    GrowArray points;
    ASSERT_TRUE(GrowArrayInit(&points, sizeof(Point)));
    Box box;
    const int filled = FloodFillRegion(image.data(), 7, 6, 7, 1, 4, 128, 255, &points, &box);
    EXPECT_EQ(filled, darkPixels);
    EXPECT_EQ(points.count, darkPixels);
    // A set drops repeats, so a pixel listed twice in place of another would show here although
    // the count above is right.
    std::set<std::pair<int, int>> distinct;
    for (int i = 0; i < points.count; ++i)
        distinct.insert({GrowArrayAt<Point>(&points, i)->x, GrowArrayAt<Point>(&points, i)->y});
    EXPECT_EQ(static_cast<int>(distinct.size()), darkPixels);
    EXPECT_EQ(box.minX, 1);
    EXPECT_EQ(box.minY, 1);
    EXPECT_EQ(box.maxX, 5);
    EXPECT_EQ(box.maxY, 4);
    EXPECT_EQ(image[5 * 7 + 6], 0) << "a diagonal neighbour is another region";
    EXPECT_EQ(image[2 * 7 + 2], 255);

    // The first seed has x equal to the width and the second a negative y: both are just outside.
    EXPECT_EQ(FloodFillRegion(image.data(), 7, 6, 7, 7, 0, 128, 255, &points, &box), kOutsideImage);
    EXPECT_EQ(FloodFillRegion(image.data(), 7, 6, 7, 0, -1, 128, 255, &points, &box), kOutsideImage);
    EXPECT_EQ(FloodFillRegion(nullptr, 7, 6, 7, 0, 0, 128, 255, &points, &box), kBadArgument);
    GrowArrayFree(&points);
}

TEST(FloodFill, CountsEachPixelOfRandomRegionsOnce) {
    // Ragged regions make the fill seed one run from the row above and from the row below before
    // taking it; the count must still be the size of the four-connected region.
    std::mt19937 random(12345);
    for (int round = 0; round < 300; ++round) {
        const int width = 14, height = 11;
        std::vector<std::uint8_t> image(width * height);
        // Taking the generator's output modulo 100, with a fixed seed, gives the same images on
        // every platform. About 60 in 100 pixels are dark.
        for (auto& pixel : image) pixel = random() % 100 < 60 ? 0 : 255;
        image[5 * width + 7] = 0;
        std::vector<std::uint8_t> seen(image.size(), 0);
        // A breadth-first search gives the reference answer. Entries are never removed from the
        // queue, so its final size is the size of the region. It has to run before the fill, which
        // repaints the zeros that the search looks for.
        std::vector<int> queue = {5 * width + 7};
        seen[queue[0]] = 1;
        for (std::size_t i = 0; i < queue.size(); ++i) {
            const int x = queue[i] % width, y = queue[i] / width;
            const int next[4][2] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
            for (const auto& n : next)
                if (n[0] >= 0 && n[0] < width && n[1] >= 0 && n[1] < height && !seen[n[1] * width + n[0]] &&
                    image[n[1] * width + n[0]] == 0) {
                    // Marked when queued rather than when visited; otherwise a pixel reached from
                    // two neighbours would be queued and counted twice.
                    seen[n[1] * width + n[0]] = 1;
                    queue.push_back(n[1] * width + n[0]);
                }
        }
        GrowArray points;
        ASSERT_TRUE(GrowArrayInit(&points, sizeof(Point)));
        Box box;
        ASSERT_EQ(FloodFillRegion(image.data(), width, height, width, 7, 5, 128, 255, &points, &box),
                  static_cast<int>(queue.size()))
            << "round " << round;
        EXPECT_EQ(points.count, static_cast<int>(queue.size()));
        // The image held only 0 and 255 before the fill, so 128 must appear exactly where the
        // search went.
        for (std::size_t i = 0; i < image.size(); ++i) ASSERT_EQ(image[i] == 128, seen[i] == 1) << "round " << round;
        GrowArrayFree(&points);
    }
}

TEST(FloodFill, CountingFillCountsMarksAndStopsAtTheBoundary) {
    // A 6 x 6 dark square with three marks (200), in rows of 8 bytes, next to a second square.
    std::vector<std::uint8_t> image(8 * 8, 255);
    for (int y = 1; y <= 6; ++y)
        for (int x = 0; x < 6; ++x) image[y * 8 + x] = 0;
    // The first mark, at (2, 2), is also the seed, so a fill that starts on a mark has to count it
    // as well.
    image[2 * 8 + 2] = image[3 * 8 + 4] = image[5 * 8 + 1] = 200;
    image[0 * 8 + 7] = 0;
    GrowArray points;
    ASSERT_TRUE(GrowArrayInit(&points, sizeof(Point)));
    Box box;
    int marks = -1;
    // The rows are 8 bytes apart but the given width is 7, which puts column 7 out of reach. The
    // 36 filled pixels include the three marks.
    EXPECT_EQ(FloodFillCounting(image.data(), 7, 8, 8, 2, 2, 128, 255, 200, &points, &box, &marks), 36);
    EXPECT_EQ(marks, 3);
    EXPECT_EQ(box.minY, 1);
    EXPECT_EQ(box.maxX, 5);
    EXPECT_EQ(image[0 * 8 + 7], 0) << "outside the given width";
    for (int y = 1; y <= 6; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(image[y * 8 + x], 128);
    GrowArrayFree(&points);
}
