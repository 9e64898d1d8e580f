// Arrays, stacks, Bresenham walks, line geometry, line fits, the linear solver, corner ordering and
// the projective grid of the Han Xin decoder's image side.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "hanxin/BresenhamLine.h"
#include "hanxin/GrowArray.h"
#include "hanxin/LineGeometry.h"
#include "hanxin/NetNodeHelpers.h"
#include "hanxin/PointStack.h"
#include "hanxin/ProjectiveMapping.h"

using namespace hanxin;

namespace {

// Turns n consecutive points into plain arrays, so that a whole walk can be compared with a
// literal list in one check.
std::vector<std::array<int, 2>> AsPairs(const Point* points, int n) {
    std::vector<std::array<int, 2>> pairs;
    for (int i = 0; i < n; ++i) pairs.push_back({points[i].x, points[i].y});
    return pairs;
}

// Cross product of the steps a to b and b to c: its sign is the direction of the turn, and 0 means
// the points are collinear. For (0,0), (10,0), (10,10) it is 10 * 10 - 0 * 0 = 100. The cast makes
// the products 64 bits wide.
long long Turn(Point a, Point b, Point c) {
    return static_cast<long long>(b.x - a.x) * (c.y - b.y) - static_cast<long long>(b.y - a.y) * (c.x - b.x);
}

// True when the four points run round a convex quadrilateral: all four turns share one sign.
bool RunsRound(const Point* p) {
    // A turn of 0 counts for neither sign, so three collinear points fail. A crossed order has two
    // turns of each sign and a dented shape three against one, so both fail as well.
    int positive = 0, negative = 0;
    for (int i = 0; i < 4; ++i) {
        const long long t = Turn(p[i], p[(i + 1) % 4], p[(i + 2) % 4]);
        positive += t > 0;
        negative += t < 0;
    }
    return positive == 4 || negative == 4;
}

}  // namespace

TEST(GrowArray, DoublesWhenFullAndKeepsElements) {
    GrowArray array;
    ASSERT_TRUE(GrowArrayInit(&array, sizeof(Point)));
    EXPECT_EQ(array.capacity, 50);
    // The 51st element is one more than the first capacity holds and forces a single doubling, 50
    // to 100.
    for (int i = 0; i < 51; ++i) {
        // The point lives for one pass of the loop only, so reading it back later shows that the
        // array keeps its own copy.
        const Point p{i, -i};
        ASSERT_TRUE(GrowArrayAppend(&array, &p));
    }
    EXPECT_EQ(array.count, 51);
    EXPECT_EQ(array.capacity, 100);
    for (int i = 0; i < 51; ++i) EXPECT_EQ(GrowArrayAt<Point>(&array, i)->y, -i);
    // Clearing drops the elements but keeps the capacity, so the array can be filled again without
    // growing at once.
    GrowArrayClear(&array);
    EXPECT_EQ(array.count, 0);
    EXPECT_EQ(array.capacity, 100);
    GrowArrayFree(&array);
    EXPECT_EQ(array.data, nullptr);
    // The array's own address serves merely as a non-null element pointer.
    EXPECT_FALSE(GrowArrayAppend(&array, &array)) << "a freed array takes nothing";
    EXPECT_FALSE(GrowArrayInit(&array, 0));
}

TEST(PointStack, LastInFirstOutAcrossGrowth) {
    PointStack stack;
    ASSERT_TRUE(PointStackInit(&stack));
    Point p;
    EXPECT_FALSE(PointStackPop(&stack, &p)) << "empty";
    // Enough pushes to pass a capacity of 100, so the points must survive growth before they are
    // popped.
    for (int i = 0; i < 120; ++i) ASSERT_TRUE(PointStackPush(&stack, Point{i, 2 * i}));
    EXPECT_EQ(stack.capacity, 200);
    for (int i = 119; i >= 0; --i) {
        ASSERT_TRUE(PointStackPop(&stack, &p));
        EXPECT_EQ(p.x, i);
        EXPECT_EQ(p.y, 2 * i);
    }
    // top is the index of the last point, so -1 is the empty stack.
    EXPECT_EQ(stack.top, -1);
    PointStackFree(&stack);
}

TEST(Bresenham, WalksToTheEndOrOnForACount) {
    Point out[10];
    // A count of 0 walks up to and including the end point. The exact line has y = 0.33 at x = 1
    // and 0.67 at x = 2, hence the step up at x = 2.
    ASSERT_EQ(BresenhamPoints(0, 0, 3, 1, out, 0, 10), 4);
    EXPECT_EQ(AsPairs(out, 4), (std::vector<std::array<int, 2>>{{0, 0}, {1, 0}, {2, 1}, {3, 1}}));
    // A count of 6 goes on past the end point at the same slope: y = 1.33 at x = 4 gives 1, and
    // 1.67 at x = 5 gives 2.
    ASSERT_EQ(BresenhamPoints(0, 0, 3, 1, out, 6, 10), 6);
    EXPECT_EQ(AsPairs(out, 6), (std::vector<std::array<int, 2>>{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}}));
    // The full walk has ten points; the limit stops it at the third.
    EXPECT_EQ(BresenhamPoints(0, 0, 9, 0, out, 0, 3), 3) << "never more than the limit";
    ASSERT_EQ(BresenhamPoints(5, 5, 5, 2, out, 0, 10), 4);
    EXPECT_EQ(AsPairs(out, 4), (std::vector<std::array<int, 2>>{{5, 5}, {5, 4}, {5, 3}, {5, 2}}));
    EXPECT_EQ(BresenhamPoints(0, 0, 3, 1, nullptr, 0, 10), kBadArgument);
}

TEST(Bresenham, SamplesReadTheFillOutsideTheImage) {
    // 4 x 3 image with a stride of 6: row y holds 10 y + x.
    std::vector<std::uint8_t> image(6 * 3, 99);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) image[y * 6 + x] = static_cast<std::uint8_t>(10 * y + x);
    std::uint8_t samples[8];
    Point points[8];
    // Seven points from x = -1 to x = 5 in row 1. The fill of 7 occurs nowhere in the image, and
    // the padding holds 99, so a sample shows whether it came from a pixel, the padding or the
    // fill.
    ASSERT_EQ(SampleAlongLineWithPoints(image.data(), 4, 3, 6, -1, 1, 5, 1, samples, points, 0, 8, 7), 7);
    EXPECT_EQ(std::vector<int>(samples, samples + 7), (std::vector<int>{7, 10, 11, 12, 13, 7, 7}))
        << "stride padding is never read; outside reads the fill";
    // The points are reported even where the sample lay outside the image.
    EXPECT_EQ(points[6].x, 5);
    const std::vector<std::uint8_t> packed = {0, 1, 2, 3, 10, 11, 12, 13, 20, 21, 22, 23};
    // A stride of 2 is less than the width of 4. Taken as given it would read 0, 2, 10 down the
    // first column instead of 0, 10, 20.
    EXPECT_EQ(SampleAlongLine(packed.data(), 4, 3, 2, 0, 0, 0, 2, samples, 0, 8, 7), 3) << "stride raised to width";
    EXPECT_EQ(std::vector<int>(samples, samples + 3), (std::vector<int>{0, 10, 20}));
    EXPECT_EQ(SampleAlongLine(nullptr, 4, 3, 6, 0, 0, 1, 1, samples, 0, 8, 7), kBadArgument);
    EXPECT_EQ(SampleAlongLine(image.data(), 0, 3, 6, 0, 0, 1, 1, samples, 0, 8, 7), kBadArgument);
    EXPECT_EQ(SampleAlongLine(image.data(), 4, 3, 6, 0, 0, 1, 1, nullptr, 0, 8, 7), kBadArgument);
}

TEST(LineGeometry, RoundingRules) {
    EXPECT_EQ(RoundHalfUp(2.5), 3);
    // -2.5 + 0.5 = -2.0, which truncates to -2. The two rounding rules differ on negative halves,
    // so one cannot replace the other.
    EXPECT_EQ(RoundHalfUp(-2.5), -2) << "add one half and truncate toward zero";
    EXPECT_EQ(RoundHalfAwayFromZero(-2.5), -3);
    EXPECT_EQ(RoundHalfAwayFromZero(2.49), 2);
    // Converting a double outside the int range, or a NaN, to int is undefined behaviour in C++,
    // so both need an answer of their own.
    EXPECT_EQ(RoundHalfUp(1e300), 2147483647) << "held inside the int range";
    EXPECT_EQ(RoundHalfUp(std::nan("")), 0);
}

TEST(LineGeometry, NormalFormAndCoordinates) {
    // In normal form b is -1, which reads as y = a x + c; a vertical line, with b = 0, has a = 1
    // instead. So 2x + 4y + 8 = 0 is divided by -4 and becomes (-0.5, -1, -2).
    struct Case {
        const char* name;
        LineRecord in;
        LineRecord normal;
    } cases[] = {
        {"slope", {2, 4, 8}, {-0.5, -1, -2}},
        {"already normal", {3, -1, 1}, {3, -1, 1}},
        {"vertical", {2, 0, -14}, {1, 0, -7}},
        {"horizontal", {0, 2, -6}, {0, -1, 3}},
    };
    for (const Case& c : cases) {
        LineRecord line = c.in;
        ASSERT_EQ(NormalizeLine(&line), 0) << c.name;
        EXPECT_DOUBLE_EQ(line.a, c.normal.a) << c.name;
        EXPECT_DOUBLE_EQ(line.b, c.normal.b) << c.name;
        EXPECT_DOUBLE_EQ(line.c, c.normal.c) << c.name;
    }
    LineRecord none{0, 0, 5};
    EXPECT_EQ(NormalizeLine(&none), kBadArgument) << "a = b = 0 is no line";
    EXPECT_EQ(LineXAtY({2, 4, 8}, 1), -6);   // y = -x/2 - 2
    EXPECT_EQ(LineYAtX({2, 4, 8}, 3), -4);   // -3.5 away from zero
    // 0 is also a real coordinate, so the result alone cannot tell a caller that the line has no
    // single x here.
    EXPECT_EQ(LineXAtY({0, 2, -6}, 1), 0) << "horizontal";
    EXPECT_EQ(LineYAtX({2, 0, -14}, 1), 0) << "vertical";
    EXPECT_EQ(LineXAtY({2, 0, -14}, 100), 7);
}

TEST(LineGeometry, SegmentsAndIntersections) {
    Point p;
    // The direction (3, 4) has length 5, so a distance of 10 is the step (6, 8), added to the
    // start (1, 1).
    ASSERT_EQ(PointAlongDirection(0, 0, 3, 4, 10.0, 1, 1, &p), 0);
    EXPECT_EQ(p.x, 7);
    EXPECT_EQ(p.y, 9);
    // Two equal points give no direction; the start point comes back and the call still succeeds.
    ASSERT_EQ(PointAlongDirection(2, 2, 2, 2, 10.0, 5, 6, &p), 0);
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.y, 6);

    Segment s = SwapSegmentEnds(1, 2, 3, 4);
    EXPECT_EQ(s.from.x, 3);
    EXPECT_EQ(s.to.y, 2);
    // The step (10, 0) is turned to (0, 10), that is (dx, dy) to (-dy, dx), and keeps its length.
    s = PerpendicularSegment(0, 0, 10, 0, 5, 5);
    EXPECT_EQ(AsPairs(&s.from, 2), (std::vector<std::array<int, 2>>{{5, 5}, {5, 15}}));
    // The step (10, 3) is carried over unchanged to the new start: (5 + 10, 5 + 3).
    s = ParallelSegment(0, 0, 10, 3, 5, 5);
    EXPECT_EQ(AsPairs(&s.from, 2), (std::vector<std::array<int, 2>>{{5, 5}, {15, 8}}));

    ASSERT_EQ(IntersectLines({{0, 0}, {10, 10}}, {{0, 10}, {10, 0}}, &p), 0);
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.y, 5);
    // The segments stand for endless lines, here y = 0 and x = -3. A caller that needs the
    // crossing within both segments has to test that itself.
    ASSERT_EQ(IntersectLines({{0, 0}, {2, 0}}, {{-3, -1}, {-3, 7}}, &p), 0) << "outside both segments";
    EXPECT_EQ(p.x, -3);
    EXPECT_EQ(p.y, 0);
    EXPECT_EQ(IntersectLines({{0, 0}, {4, 2}}, {{1, 5}, {5, 7}}, &p), kNothingFound) << "parallel";

    ASSERT_EQ(IntersectLineRecords({1, 0, -7}, {0.5, -1, 1}, &p), 0);
    EXPECT_EQ(p.x, 7);
    EXPECT_EQ(p.y, 5);  // 4.5 away from zero
    ASSERT_EQ(IntersectLineRecords({1, -1, 0}, {-1, -1, 10}, &p), 0);
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.y, 5);
    // Both have slope 2 although their coefficients differ, so records need not be in normal form
    // to be seen as parallel.
    EXPECT_EQ(IntersectLineRecords({2, -1, 0}, {4, -2, 3}, &p), kNothingFound);
    // Two vertical lines, x = 0 and 3x + 5 = 0, where neither has a slope to compare.
    EXPECT_EQ(IntersectLineRecords({1, 0, 0}, {3, 0, 5}, &p), kNothingFound);
}

TEST(LineGeometry, DistancesAnglesAndOctants) {
    EXPECT_EQ(SquaredDistance({1, 2}, {4, 6}), 25);
    EXPECT_DOUBLE_EQ(SquaredDistanceToLine(0, 0, 10, 0, 3, 4), 16.0);
    // (4, -3) is at right angles to (3, 4), so the distance is its whole length, 5, and the square
    // 25.
    EXPECT_DOUBLE_EQ(SquaredDistanceToLine(0, 0, 3, 4, 4, -3), 25.0);
    EXPECT_DOUBLE_EQ(SquaredDistanceToLine(1, 1, 1, 1, 4, 5), 25.0) << "a point, not a line";
    // Squaring loses the sign: opposite vectors look the same as parallel ones. CosineOfAngle
    // below keeps it.
    EXPECT_DOUBLE_EQ(SquaredCosine({1, 1}, {1, 0}), 0.5);
    EXPECT_DOUBLE_EQ(CosineOfAngle({1, 0}, {-2, 0}), -1.0);
    // A zero vector has no angle; the answer is 0 instead of a division by zero.
    EXPECT_DOUBLE_EQ(SquaredCosine({0, 0}, {1, 0}), 0.0);

    // Exact diagonals go to the octant next to the horizontal axis: (3, 3) to 1, (-3, 3) to 4,
    // (-3, -3) to 5 and (3, -3) to 8. The zero gradient counts as octant 1.
    struct Case { int gx, gy, octant; } cases[] = {
        {5, 2, 1}, {3, 3, 1}, {0, 0, 1}, {2, 5, 2}, {0, 4, 2}, {-2, 5, 3}, {-5, 2, 4}, {-3, 3, 4}, {-4, 0, 4},
        {-5, -2, 5}, {-3, -3, 5}, {-2, -5, 6}, {0, -4, 7}, {2, -5, 7}, {5, -2, 8}, {3, -3, 8},
    };
    for (const Case& c : cases) EXPECT_EQ(DirectionOctant(c.gx, c.gy), c.octant) << c.gx << "," << c.gy;
}

TEST(FitLine, VerticalHorizontalAndSlopedPoints) {
    LineRecord line;
    // With no spread in x, a fit of y on x has no slope; only x on y can describe these points.
    const Point vertical[] = {{7, 1}, {7, 4}, {7, 9}, {7, 20}};
    ASSERT_EQ(FitLine(vertical, 4, &line), 0);
    EXPECT_DOUBLE_EQ(line.a, 1.0);
    EXPECT_DOUBLE_EQ(line.b, 0.0);
    EXPECT_DOUBLE_EQ(line.c, -7.0);
    EXPECT_EQ(LineXAtY(line, 50), 7);

    const Point horizontal[] = {{1, 3}, {5, 3}, {9, 3}};
    ASSERT_EQ(FitLine(horizontal, 3, &line), 0);
    EXPECT_DOUBLE_EQ(line.a, 0.0);
    EXPECT_DOUBLE_EQ(line.b, -1.0);
    EXPECT_DOUBLE_EQ(line.c, 3.0);

    // A steep line with one stray point: x on y has the smaller residual and is chosen.
    const Point steep[] = {{10, 0}, {11, 10}, {12, 20}, {13, 30}, {15, 40}};
    ASSERT_EQ(FitLine(steep, 5, &line), 0);
    // By least squares x on y is x = 12.2 + 0.12 (y - 20), so y = 20 gives 12.2, rounded to 12.
    EXPECT_NEAR(LineXAtY(line, 20), 12, 1);
    LineRecord yOnX;
    // The flag picks the axis: false fits y on x, true fits x on y.
    ASSERT_EQ(FitLineOnAxis(steep, 5, false, &yOnX), 0);
    LineRecord xOnY;
    ASSERT_EQ(FitLineOnAxis(steep, 5, true, &xOnY), 0);
    EXPECT_DOUBLE_EQ(line.a, xOnY.a);
    // The two fits must differ, or the comparison above would not show which one FitLine chose.
    EXPECT_NE(yOnX.a, xOnY.a);

    EXPECT_EQ(FitLine(vertical, 0, &line), kBadArgument);
    EXPECT_EQ(FitLine(nullptr, 3, &line), kBadArgument);
}

TEST(SolveLinearSystem, SolvesWithPivotingAndReportsSingular) {
    // The leading zero forces both a row and a column exchange.
    double m[9] = {0, 2, 1, 1, 1, 1, 4, -1, 3};
    // The rows read 2y + z = 7, x + y + z = 6 and 4x - y + 3z = 11. The solution overwrites rhs,
    // so a caller that still needs the right-hand side must keep a copy.
    double rhs[3] = {2 * 2 + 3, 1 + 2 + 3, 4 - 2 + 9};  // x = (1, 2, 3)
    ASSERT_EQ(SolveLinearSystem(m, rhs, 3), 0);
    EXPECT_NEAR(rhs[0], 1.0, 1e-12);
    EXPECT_NEAR(rhs[1], 2.0, 1e-12);
    EXPECT_NEAR(rhs[2], 3.0, 1e-12);

    double singular[9] = {1, 2, 3, 2, 4, 6, 0, 1, 1};
    double b[3] = {1, 2, 3};
    // The second row is twice the first and so is its right-hand side: there are endless
    // solutions, and the system is refused all the same.
    EXPECT_EQ(SolveLinearSystem(singular, b, 3), kNothingFound) << "two proportional rows";
    double zero[4] = {0, 0, 0, 0};
    double b2[2] = {0, 0};
    EXPECT_EQ(SolveLinearSystem(zero, b2, 2), kNothingFound);
    // These pivots are not zero, so a plain comparison with 0 would accept them; 1 + 1e-300 equals
    // 1 in double precision.
    double nearly[4] = {1e-300, 0, 0, 1e-300};
    EXPECT_EQ(SolveLinearSystem(nearly, b2, 2), kNothingFound) << "a pivot lost next to 1";
    EXPECT_EQ(SolveLinearSystem(nullptr, b2, 2), kBadArgument);
    EXPECT_EQ(SolveLinearSystem(m, b2, 0), kBadArgument);
}

TEST(OrderQuadCorners, EveryOrderOfAQuadrilateralComesOutConvexOrIsRefused) {
    const Point square[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const Point kite[4] = {{50, 10}, {90, 40}, {55, 120}, {5, 45}};
    for (const Point* shape : {square, kite}) {
        std::array<int, 4> order = {0, 1, 2, 3};
        int accepted = 0;
        // next_permutation starts from the sorted order and so visits all 24 orders.
        do {
            // OrderQuadCorners rearranges the points in place, so each order needs a fresh copy.
            Point p[4];
            for (int i = 0; i < 4; ++i) p[i] = shape[order[i]];
            const int result = OrderQuadCorners(p);
            ASSERT_TRUE(result == 0 || result == kNothingFound);
            if (result == 0) {
                ++accepted;
                EXPECT_TRUE(RunsRound(p)) << order[0] << order[1] << order[2] << order[3];
                // Counts how often each original corner appears in the result; a corner copied
                // over another would give a 2 and a 0.
                std::array<int, 4> seen{};
                for (const Point& q : p)
                    for (int i = 0; i < 4; ++i) seen[i] += q.x == shape[i].x && q.y == shape[i].y;
                EXPECT_EQ(seen, (std::array<int, 4>{1, 1, 1, 1})) << "the same four points";
            }
        } while (std::next_permutation(order.begin(), order.end()));
        // Of the 24 orders 8 already run round the shape, four starts in two directions, and 16
        // are crossed. At least half of the crossed ones must therefore be repaired.
        EXPECT_GE(accepted, 16) << "every convex order and the single crossings are repaired";
    }
    // A, C, B, D of a square: B and C exchanged.
    Point crossed[4] = {square[0], square[2], square[1], square[3]};
    ASSERT_EQ(OrderQuadCorners(crossed), 0);
    EXPECT_EQ(AsPairs(crossed, 4), AsPairs(square, 4));
    Point collinear[4] = {{0, 0}, {5, 0}, {10, 0}, {3, 7}};
    EXPECT_EQ(OrderQuadCorners(collinear), kNothingFound);
}

TEST(ProjectGrid, RecoversAnAffineGridExactly) {
    // x = 2.5 u + 20, y = 2.5 v + 30: module (j, i) has its centre at (5 j + 22.5, 5 i + 32.5).
    const Point half[4] = {{2, 2}, {40, 2}, {40, 40}, {4, 38}};
    Point image[4];
    // The half-module coordinates are even, so 2.5 times each is whole and the casts lose nothing:
    // 2.5 * 2 + 20 = 25.
    for (int k = 0; k < 4; ++k) image[k] = Point{static_cast<int>(2.5 * half[k].x + 20), static_cast<int>(2.5 * half[k].y + 30)};
    // The grid is stored row by row. 21 columns against 20 rows make a mix-up of the two show.
    std::vector<Point> grid(21 * 20);
    ASSERT_EQ(ProjectGrid(image, half, 21, 20, grid.data()), 0);
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 21; ++j) {
            // 5 j + 22.5 is always a half and is rounded up, hence 5 j + 23.
            EXPECT_EQ(grid[i * 21 + j].x, 5 * j + 23) << j << "," << i;
            EXPECT_EQ(grid[i * 21 + j].y, 5 * i + 33) << j << "," << i;
        }
}

TEST(ProjectGrid, RecoversAKnownHomography) {
    // x = (3u + v + 40) / W, y = (-u + 3v + 100) / W, W = 1 + u / 64: a tilted, projective view whose four
    // reference positions land on whole pixels, so every module centre is known to within rounding.
    auto map = [](double u, double v, double& x, double& y) {
        // The divisor grows from 1 at u = 0 to 2 at u = 64. The corner (64, 0) goes to x = (192 +
        // 40) / 2 = 116 and y = (-64 + 100) / 2 = 18.
        const double w = 1.0 + u / 64.0;
        x = (3 * u + v + 40) / w;
        y = (-u + 3 * v + 100) / w;
    };
    const Point half[4] = {{0, 0}, {64, 0}, {64, 64}, {0, 64}};
    const Point image[4] = {{40, 100}, {116, 18}, {148, 114}, {104, 292}};
    for (int k = 0; k < 4; ++k) {
        double x, y;
        map(half[k].x, half[k].y, x, y);
        // Exact comparison works because dividing by 64 and by 2 is exact in binary floating
        // point.
        ASSERT_EQ(x, image[k].x);
        ASSERT_EQ(y, image[k].y);
    }
    const int n = 32;
    std::vector<Point> grid(n * n);
    ASSERT_EQ(ProjectGrid(image, half, n, n, grid.data()), 0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            double x, y;
            // Positions are in half modules, so the centre of module j lies at 2 j + 1.
            map(2 * j + 1, 2 * i + 1, x, y);
            // Half a pixel is the rounding to whole coordinates; the small extra allows for
            // floating-point error in the solved mapping.
            EXPECT_NEAR(grid[i * n + j].x, x, 0.5 + 1e-6) << j << "," << i;
            EXPECT_NEAR(grid[i * n + j].y, y, 0.5 + 1e-6) << j << "," << i;
        }
    Point one;
    // Module (20, 30) must come out the same alone as at index 30 * n + 20 of the grid.
    ASSERT_EQ(ProjectPoint(image, half, 2 * 20 + 1, 2 * 30 + 1, &one), 0);
    EXPECT_EQ(one.x, grid[30 * n + 20].x);
    EXPECT_EQ(one.y, grid[30 * n + 20].y);
    // A reference corner maps back to its own image point.
    ASSERT_EQ(ProjectPoint(image, half, 64, 64, &one), 0);
    EXPECT_EQ(one.x, 148);
    EXPECT_EQ(one.y, 114);

    // Four equal reference points give equations that cannot fix a mapping, so the system is
    // singular.
    const Point same[4] = {{5, 5}, {5, 5}, {5, 5}, {5, 5}};
    EXPECT_EQ(ProjectGrid(image, same, n, n, grid.data()), kNothingFound) << "the solver's code";
    EXPECT_EQ(ProjectPoint(image, same, 1, 1, &one), kNothingFound);
    EXPECT_EQ(ProjectGrid(image, half, 0, n, grid.data()), kBadArgument);
    EXPECT_EQ(ProjectGrid(nullptr, half, n, n, grid.data()), kBadArgument);
}

TEST(NetNodeHelpers, BorderNodesAndDistance) {
    const int m = 4;
    // Nodes are gathered in row order, which the expected list below has to follow.
    std::vector<std::array<int, 2>> border;
    for (int row = 0; row <= m + 1; ++row)
        for (int column = 0; column <= m + 1; ++column)
            if (IsNetBorderNode(row, column, m)) border.push_back({row, column});
    // (0, 4), (0, 2); (1, 5), (3, 5); (3, 0), (1, 0); (5, 2), (5, 4).
    EXPECT_EQ(border, (std::vector<std::array<int, 2>>{{0, 2}, {0, 4}, {1, 0}, {1, 5}, {3, 0}, {3, 5}, {5, 2}, {5, 4}}));
    // With m = 0 there is no border node at the corner.
    EXPECT_FALSE(IsNetBorderNode(0, 0, 0));
    EXPECT_DOUBLE_EQ(PointDistance({1, 1}, {4, 5}), 5.0);
}
