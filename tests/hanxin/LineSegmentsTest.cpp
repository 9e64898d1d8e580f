// Edge segment detection on small drawn steps and bars: direction classes and polarity, the edge
// threshold, merging, chaining, short segments and duplicates across classes.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "hanxin/GrowArray.h"
#include "hanxin/LineSegments.h"

using namespace hanxin;

namespace {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
    // The product is formed in size_t, and rows are stored without padding, so width also serves
    // as the stride.
    Image(int w, int h, std::uint8_t fill) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}
    // Nothing is clipped, so the box must lie inside the image.
    void Fill(int x0, int y0, int x1, int y1, std::uint8_t value) {  // inclusive box
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) pixels[static_cast<std::size_t>(y) * width + x] = value;
    }
};

// Owns the four result lists of one detection: the constructor sets them up and the destructor
// frees them. Pass it by reference, because a plain copy would have its lists freed by two
// destructors.
struct Lists {
    GrowArray v, h, d1, d2;
    Lists() {
        for (GrowArray* l : {&v, &h, &d1, &d2}) GrowArrayInit(l, sizeof(Segment));
    }
    ~Lists() {
        for (GrowArray* l : {&v, &h, &d1, &d2}) GrowArrayFree(l);
    }
    // Copies the segments out, so the result does not depend on the list's storage afterwards.
    std::vector<Segment> Of(GrowArray& l) const {
        std::vector<Segment> out;
        for (int i = 0; i < l.count; ++i) out.push_back(*GrowArrayAt<Segment>(&l, i));
        return out;
    }
    int Total() const { return v.count + h.count + d1.count + d2.count; }
};

// The minimum length is passed in two places, before the merge gap and as the last number. The
// test of short segments calls DetectLineSegments itself because it varies only the last one.
int Detect(const Image& image, Lists& lists, int minimumLength = 10, int mergeGap = 5) {
    return DetectLineSegments(image.pixels.data(), image.width, image.height, image.width, nullptr, 8, minimumLength,
                              mergeGap, 0, minimumLength, &lists.v, &lists.h, &lists.d1, &lists.d2);
}

// The caller takes over the list and has to release it with GrowArrayFree.
GrowArray ListOf(std::initializer_list<Segment> segments) {
    GrowArray list;
    GrowArrayInit(&list, sizeof(Segment));
    for (const Segment& s : segments) GrowArrayAppend(&list, &s);
    return list;
}

}  // namespace

// Directions are read with y growing downwards. Travelling up the image, the left hand points to
// smaller x, so a dark left half gives an upward segment; travelling right, the left hand points
// up, so a dark upper half gives a rightward one.
TEST(LineSegments, StepsRunWithTheDarkSideOnTheirLeft) {
    struct Case {
        const char* name;
        std::function<void(Image&)> draw;
        bool vertical;
        int dx, dy;  // expected sign of the direction
    } cases[] = {
        {"dark on the left runs upwards", [](Image& i) { i.Fill(0, 0, 19, 39, 0); }, true, 0, -1},
        {"light on the left runs downwards", [](Image& i) { i.Fill(20, 0, 39, 39, 0); }, true, 0, 1},
        {"dark above runs rightwards", [](Image& i) { i.Fill(0, 0, 39, 19, 0); }, false, 1, 0},
        {"dark below runs leftwards", [](Image& i) { i.Fill(0, 20, 39, 39, 0); }, false, -1, 0},
    };
    for (const Case& c : cases) {
        Image image(40, 40, 255);
        c.draw(image);
        Lists lists;
        ASSERT_EQ(Detect(image, lists), kOk) << c.name;
        // The vertical flag picks the list that must hold the single segment; the other of the two
        // must stay empty.
        const std::vector<Segment> found = lists.Of(c.vertical ? lists.v : lists.h);
        ASSERT_EQ(found.size(), 1u) << c.name;
        EXPECT_EQ(lists.Of(c.vertical ? lists.h : lists.v).size(), 0u) << c.name;
        const Segment s = found[0];
        const int dx = s.to.x - s.from.x, dy = s.to.y - s.from.y;
        // This yields -1, 0 or 1, so an expected 0 demands that the segment does not lean by even
        // one pixel.
        EXPECT_EQ((dx > 0) - (dx < 0), c.dx) << c.name;
        EXPECT_EQ((dy > 0) - (dy < 0), c.dy) << c.name;
        // One of the two differences is zero for these edges, so the sum is the length. At least
        // 30 of the 40 pixels must be covered, which leaves room for shortened ends.
        EXPECT_GE(std::abs(dx) + std::abs(dy), 30) << c.name;
        // The edge lies between pixel 19 and pixel 20.
        const int across = c.vertical ? s.from.x : s.from.y;
        EXPECT_TRUE(across == 19 || across == 20) << c.name << " " << across;
    }
}

TEST(LineSegments, UniformImagesGiveNoSegments) {
    for (std::uint8_t level : {0, 128, 255}) {
        Image image(30, 20, level);
        Lists lists;
        ASSERT_EQ(Detect(image, lists), kOk);
        EXPECT_EQ(lists.Total(), 0) << int(level);
    }
}

TEST(LineSegments, WithoutStrongEdgesInTheCentreTheThresholdIs64TimesTheFactorSquared) {
    // A step near the border, outside the centre quarter that sets the threshold: its magnitude is
    // (4 x contrast)^2, against 4096 for factor 8; a magnitude at the threshold counts.
    struct Case {
        // The magnitudes are 60^2 = 3600, 64^2 = 4096 and 68^2 = 4624 for contrasts 15, 16 and 17,
        // so the middle case sits exactly on the threshold 64 x 8^2 = 4096.
        int contrast;
        bool edges;
    } cases[] = {{15, false}, {16, true}, {17, true}};
    for (const Case& c : cases) {
        Image image(40, 40, 200);
        // Columns 0 to 3 are darker, which puts the step between columns 3 and 4.
        image.Fill(0, 0, 3, 39, static_cast<std::uint8_t>(200 - c.contrast));
        const std::size_t size = image.pixels.size();
        std::vector<std::int16_t> gx(size), gy(size);
        // The mask starts as sevens, so the check for 0 or 255 below also proves that every entry
        // was written.
        std::vector<std::uint8_t> mask(size, 7), v(size), h(size), d1(size), d2(size);
        ASSERT_EQ(ComputeEdgeClasses(image.pixels.data(), 40, 40, 40, 8, gx.data(), gy.data(), mask.data(), v.data(),
                                     h.data(), d1.data(), d2.data()),
                  kOk);
        int marked = 0;
        for (std::uint8_t m : mask) {
            ASSERT_TRUE(m == 0 || m == 255);
            marked += m == 255;
        }
        EXPECT_EQ(marked > 0, c.edges) << c.contrast;
        // At column 4 the left neighbour is darker by the contrast and the right one is plain 200.
        // The weights of the three rows add up to 4, so contrast 16 gives -64.
        EXPECT_EQ(gx[20 * 40 + 4], -4 * c.contrast) << "left column minus right column";
    }
}

TEST(LineSegments, BadArguments) {
    Image image(10, 10, 255);
    Lists lists;
    EXPECT_EQ(DetectLineSegments(nullptr, 10, 10, 10, nullptr, 8, 5, 5, 0, 5, &lists.v, &lists.h, &lists.d1, &lists.d2),
              kBadArgument);
    EXPECT_EQ(DetectLineSegments(image.pixels.data(), -1, 10, 10, nullptr, 8, 5, 5, 0, 5, &lists.v, &lists.h, &lists.d1,
                                 &lists.d2),
              kBadArgument);
    EXPECT_EQ(DetectLineSegments(image.pixels.data(), 10, 10, 10, nullptr, 8, 5, 5, 0, 5, &lists.v, nullptr, &lists.d1,
                                 &lists.d2),
              kBadArgument);
    // An image of size zero is valid input without segments, unlike a negative size.
    EXPECT_EQ(DetectLineSegments(image.pixels.data(), 0, 0, 0, nullptr, 8, 5, 5, 0, 5, &lists.v, &lists.h, &lists.d1,
                                 &lists.d2),
              kOk);
}

TEST(LineSegments, CollinearPiecesMergeAcrossAGapBelowTheMergeGap) {
    struct Case {
        int gap;
        int count;
    } cases[] = {{5, 1}, {4, 2}, {6, 1}};
    // The pieces are 4 pixels apart, so a merge gap of 4 keeps both and 5 joins them: the distance
    // must be strictly smaller than the gap.
    for (const Case& c : cases) {
        // Two pieces along y = 10, the second starting 4 pixels after the first ends.
        GrowArray list = ListOf({Segment{{0, 10}, {20, 10}}, Segment{{24, 10}, {50, 10}}});
        EXPECT_EQ(MergeCollinearSegments(&list, c.gap), c.count) << c.gap;
        if (c.count == 1) {
            // The merged segment takes the first slot and spans both pieces from outer end to
            // outer end.
            const Segment s = *GrowArrayAt<Segment>(&list, 0);
            EXPECT_EQ(s.from.x, 0);
            EXPECT_EQ(s.to.x, 50);
        }
        GrowArrayFree(&list);
    }
    // The joint must lie within 2 pixels of the line through the outer ends.
    EXPECT_FALSE(CanMergeSegments(Segment{{0, 10}, {20, 10}}, Segment{{21, 14}, {50, 14}}, 5));
    // The line from (0, 10) to (50, 12) is at 10.84 where x is 21, so the joint is 1.16 pixels
    // off. With the second piece at y = 14 the line is at 11.68 there and the joint 2.32 off,
    // which is too much.
    EXPECT_TRUE(CanMergeSegments(Segment{{0, 10}, {20, 10}}, Segment{{21, 12}, {50, 12}}, 5));
}

TEST(LineSegments, ChainsJoinOnlyWithAPositiveJoinGap) {
    // b starts 5 pixels beyond the end of a, on the same line and in the same direction.
    const Segment a{{0, 0}, {20, 0}}, b{{25, 0}, {45, 0}};
    EXPECT_FALSE(IsChainContinuation(a, b, 0));
    EXPECT_TRUE(IsChainContinuation(a, b, 10));
    EXPECT_FALSE(IsChainContinuation(b, a, 100)) << "backwards";
    EXPECT_FALSE(IsChainContinuation(a, Segment{{25, 0}, {15, 0}}, 100)) << "pointing back";

    GrowArray list = ListOf({a, b});
    // Both calls work on the same list. The first must leave it as it is, so that the second
    // starts from two segments and returns 3 after appending the joined one at index 2.
    EXPECT_EQ(JoinSegmentChains(&list, 0), 2);
    EXPECT_EQ(JoinSegmentChains(&list, 10), 3);
    const Segment joined = *GrowArrayAt<Segment>(&list, 2);
    EXPECT_EQ(joined.from.x, 0);
    EXPECT_EQ(joined.to.x, 45);
    EXPECT_EQ(GrowArrayAt<Segment>(&list, 0)->to.x, 20) << "the joined pieces stay";
    GrowArrayFree(&list);
}

TEST(LineSegments, SegmentsShorterThanTheMinimumLengthAreDropped) {
    // A dark bar 12 pixels high: its left and right edges are 12 pixels long or less.
    struct Case {
        int minimum;
        bool kept;
    } cases[] = {{0, true}, {8, true}, {15, false}};
    for (const Case& c : cases) {
        Image image(30, 30, 255);
        image.Fill(10, 9, 19, 20, 0);
        Lists lists;
        // The first length argument is 0, so only the last one, c.minimum, can drop the 12 pixel
        // edges.
        ASSERT_EQ(DetectLineSegments(image.pixels.data(), 30, 30, 30, nullptr, 8, 0, 5, 0, c.minimum, &lists.v, &lists.h,
                                     &lists.d1, &lists.d2),
                  kOk);
        EXPECT_EQ(lists.v.count > 0, c.kept) << c.minimum;
    }
}

TEST(LineSegments, AShortSegmentAlongALongerOneOfAnotherClassIsRemoved) {
    struct Case {
        const char* name;
        // In the "apart" case both ends of the short segment lie within 2 pixels of the endless
        // line through the diagonal, but about 14 or more beyond its end at (30, 30). The extent
        // of the longer segment therefore matters, not just the distance to its line.
        Segment inA, inB;
        int countA, countB;
    } cases[] = {
        {"short V on a longer D1 leaves V", {{10, 10}, {10, 12}}, {{0, 0}, {30, 30}}, 0, 1},
        {"short D1 on a longer V leaves D1", {{5, 0}, {5, 30}}, {{5, 10}, {6, 12}}, 1, 0},
        {"equally long: the second list's goes", {{5, 0}, {5, 20}}, {{5, 1}, {5, 21}}, 1, 0},
        {"apart: both stay", {{40, 40}, {40, 42}}, {{0, 0}, {30, 30}}, 1, 1},
        {"crossing, not along: both stay", {{15, 0}, {15, 30}}, {{0, 0}, {30, 30}}, 1, 1},
    };
    for (const Case& c : cases) {
        GrowArray a = ListOf({c.inA}), b = ListOf({c.inB});
        // Works on both lists in place. The order of the arguments decides ties: of two equally
        // long segments the one in the second list is removed.
        RemoveDuplicateSegments(&a, &b);
        EXPECT_EQ(a.count, c.countA) << c.name;
        EXPECT_EQ(b.count, c.countB) << c.name;
        GrowArrayFree(&a);
        GrowArrayFree(&b);
    }
}
