// Candidate symbols from finder cores, the function information read from the image, and the
// geometry that checks and completes reference points, on zint symbols drawn at five pixels a module
// and on small made-up cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/hanxin/SymbolRenderer.h"
#include "tests/hanxin/ZintFixture.h"
#include "hanxin/CCodewordGenerator.h"
#include "hanxin/CFuncRegInfoExactor.h"
#include "hanxin/CLocatePoints.h"
#include "hanxin/FunctionInformation.h"
#include "hanxin/GrowArray.h"
#include "hanxin/HSCodeRecognition.h"
#include "hanxin/LocatedSymbol.h"

using namespace hanxin;
using hanxin_test::Draw;
using hanxin_test::Drawing;
using hanxin_test::Matrix;
using hanxin_test::Picture;

namespace {

// Frees its array at the end of the scope, also when an assertion leaves the test early. It serves
// for records as well as points, depending on the element size, but Add fits only a list made with
// sizeof(Point).
struct PointList {
    GrowArray array{};
    explicit PointList(int elementSize) { GrowArrayInit(&array, elementSize); }
    ~PointList() { GrowArrayFree(&array); }
    void Add(Point p) { GrowArrayAppend(&array, &p); }
};

// The points are copied out in the locator's order before the temporary list is freed.
std::vector<Point> Cores(const Picture& binary) {
    PointList points(sizeof(Point));
    CLocatePoints locator(binary.pixels.data(), binary.width, binary.height, binary.width);
    locator.Locate(&points.array);
    std::vector<Point> out;
    for (int i = 0; i < points.array.count; ++i) out.push_back(*GrowArrayAt<Point>(&points.array, i));
    return out;
}

std::vector<LocatedSymbol> Records(const GrowArray& list) {
    std::vector<LocatedSymbol> out;
    for (int i = 0; i < list.count; ++i) out.push_back(*GrowArrayAt<LocatedSymbol>(&list, i));
    return out;
}

// The distance is Euclidean, and a point exactly at the tolerance still counts as near.
bool Near(Point p, double x, double y, double tolerance) { return std::hypot(p.x - x, p.y - y) <= tolerance; }

// A drawn version-11 symbol with its binarised picture and its four cores.
class DrawnSymbol : public ::testing::Test {
protected:
    // REQUIRE_ZINT has to come before the first use of zint. The symbol has version 11, level 1
    // and mask 2, the values that the function information tests expect to read back. Its side is
    // 2 x 11 + 21 = 43 modules.
    void SetUp() override {
        REQUIRE_ZINT();
        matrix_ = hanxin_test::ZintSymbol("0123456789 cipher area", 11, 1, 2);
        ASSERT_EQ(matrix_.n, 43);
        Use({});
    }
    // Each member is derived from the one before: the drawing from matrix_, the binary picture
    // from the drawing, the cores from the binary picture. A test that changes matrix_ must call
    // this again, or it goes on working with the old picture.
    void Use(const Drawing& drawing) {
        drawing_ = drawing;
        grey_ = Draw(matrix_, drawing);
        binary_ = hanxin_test::Binarized(grey_);
        cores_ = Cores(binary_);
    }
    // The centre of module (column, row) in the drawing.
    void Centre(int column, int row, double& x, double& y) const {
        hanxin_test::ModuleCentre(grey_, drawing_, column, row, x, y);
    }
    // The one four-point record of the symbol.
    LocatedSymbol QuadRecord() {
        // Non-fatal checks are used because googletest's fatal ones need a function returning
        // void. Without a record the result is an empty symbol, so the caller's own checks fail
        // instead of a read past the list.
        PointList records(sizeof(LocatedSymbol));
        EXPECT_EQ(cores_.size(), 4u);
        EXPECT_EQ(BuildCandidateFromQuad(Image(), W(), H(), W(), cores_.data(), &records.array), kOk);
        return records.array.count > 0 ? *GrowArrayAt<LocatedSymbol>(&records.array, 0) : EmptyLocatedSymbol();
    }
    const std::uint8_t* Image() const { return binary_.pixels.data(); }
    int W() const { return binary_.width; }
    int H() const { return binary_.height; }

    Matrix matrix_;
    Drawing drawing_;
    Picture grey_, binary_;
    std::vector<Point> cores_;
};

// Column and row of the four cores in the order of the reference points: top left, top right,
// bottom right, and the odd corner at the bottom left. The numbers are 5, n - 6, 1 and n - 2 for n
// = 43, so they do not fit the version 10 symbol used further down.
constexpr int kCoreModules[4][2] = {{5, 5}, {37, 5}, {37, 37}, {1, 41}};

}  // namespace

TEST_F(DrawnSymbol, FourCoresInAnyOrderGiveOneRecordWithTheOddCornerLast) {
    for (double degrees : {0.0, 7.0, -10.0}) {
        // The symbol is 43 x 5 = 215 pixels wide. A square of that size turned by 10 degrees about
        // its centre reaches about 17 pixels further on each side, well within a margin of 40.
        Use({.margin = 40, .degrees = degrees});
        ASSERT_EQ(cores_.size(), 4u);
        std::vector<Point> order = cores_;
        // std::next_permutation visits all orders only when it starts from the sorted one, and it
        // must be given the same ordering as the sort.
        std::sort(order.begin(), order.end(), [](Point a, Point b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
        int permutations = 0;
        do {
            // A fresh list for each order, because records are appended and the count is checked
            // to be 1.
            PointList records(sizeof(LocatedSymbol));
            ASSERT_EQ(BuildCandidateFromQuad(Image(), W(), H(), W(), order.data(), &records.array), kOk);
            ASSERT_EQ(records.array.count, 1);
            const LocatedSymbol r = *GrowArrayAt<LocatedSymbol>(&records.array, 0);
            for (int i = 0; i < 4; ++i) {
                double x, y;
                Centre(kCoreModules[i][0], kCoreModules[i][1], x, y);
                // The reference points must come out in the order of kCoreModules whatever order
                // the cores were given in.
                EXPECT_TRUE(Near(r.reference[i], x, y, 1.5)) << "reference " << i << ", turned " << degrees;
            }
            EXPECT_NEAR(r.moduleSizeA, 5.0, 0.5);
            EXPECT_NEAR(r.moduleSizeB, 5.0, 0.5);
            for (const Segment& edge : r.edges) EXPECT_NE(edge.from.x, kUnknownCoordinate);
            ++permutations;
        } while (std::next_permutation(order.begin(), order.end(),
                                       [](Point a, Point b) { return a.x != b.x ? a.x < b.x : a.y < b.y; }));
        // Four distinct points have 4! = 24 orders; fewer would mean that two cores coincide.
        EXPECT_EQ(permutations, 24);
    }
}

TEST_F(DrawnSymbol, EdgeLinesRunAlongTheSymbolsOuterEdges) {
    const LocatedSymbol r = QuadRecord();
    // The 43 modules of 5 pixels cover 215 pixels, so the last dark pixel is at margin + 214.
    const int near = drawing_.margin, far = drawing_.margin + 43 * drawing_.moduleSize - 1;
    // Top and left on the first dark pixel row and column, right and bottom on the last.
    EXPECT_EQ(r.edges[kTopEdge].from.y, near);
    EXPECT_EQ(r.edges[kTopEdge].to.y, near);
    EXPECT_EQ(r.edges[kRightEdge].from.x, far);
    EXPECT_EQ(r.edges[kRightEdge].to.x, far);
    EXPECT_EQ(r.edges[kBottomEdge].from.y, far);
    EXPECT_EQ(r.edges[kBottomEdge].to.y, far + 1) << "the odd corner's run ends on the first light pixel";
    // This line starts at the odd corner, where the run again ends one pixel outside the symbol,
    // and finishes at the top left finder on the first dark column.
    EXPECT_EQ(r.edges[kLeftEdge].from.x, near - 1);
    EXPECT_EQ(r.edges[kLeftEdge].to.x, near);
}

TEST_F(DrawnSymbol, FinderProfilesLookOutward) {
    double x, y;
    Centre(5, 5, x, y);
    const int cx = static_cast<int>(std::lround(x)), cy = static_cast<int>(std::lround(y));
    Point start{}, edge{};
    double size = 0.0;
    // The segment gives only a direction, here leftwards; the scan itself starts at (cx, cy).
    ASSERT_EQ(MatchFinderProfile(Image(), W(), H(), W(), cx, cy, Segment{{0, 0}, {-100, 0}}, &start, &edge, &size), kOk);
    EXPECT_EQ(edge.x, drawing_.margin) << "the last pixel of the outermost ring";
    // The core covers modules 4 to 6, which are pixels margin + 20 to margin + 34. This is the
    // first pixel past it, on the side away from the scan.
    EXPECT_EQ(start.x, drawing_.margin + 35) << "the light pixel inside the core";
    // This agrees with the distance from edge to start: 35 pixels over 7 modules.
    EXPECT_DOUBLE_EQ(size, 5.0);
    // Upwards the same rings are met, and the three outputs may be null.
    EXPECT_EQ(MatchFinderProfile(Image(), W(), H(), W(), cx, cy, Segment{{0, 0}, {0, -100}}, nullptr, nullptr, nullptr), kOk);
    // Rightwards the scan leads into the data area, where no ring profile follows the core.
    EXPECT_EQ(MatchFinderProfile(Image(), W(), H(), W(), cx, cy, Segment{{0, 0}, {100, 0}}, nullptr, nullptr, nullptr),
              kNothingFound);
    // The odd corner has no rings outward, only inward.
    Centre(1, 41, x, y);
    const Point odd{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))};
    // The scan runs away from the second point. With that point on the right it looks left, where
    // only the paper is, and reports 1; with the point on the left it looks right, into the rings,
    // and reports 0.
    EXPECT_EQ(LacksFinderProfile(Image(), W(), H(), W(), odd, Point{odd.x + 100, odd.y}), 1);
    EXPECT_EQ(LacksFinderProfile(Image(), W(), H(), W(), odd, Point{odd.x - 100, odd.y}), 0);
    // A light pixel is no run at all.
    EXPECT_EQ(DarkRunAlong(Image(), W(), H(), W(), 0, 0, Segment{{0, 0}, {1, 0}}, &start, &edge), kNothingFound);
}

TEST_F(DrawnSymbol, TwoAndThreeCoreGroups) {
    // cores_ are in the locator's order; find each by its module.
    Point core[4];
    // Sorts the cores so that core[i] is the one belonging to reference point i. Module centres
    // are far more than 1.5 pixels apart, so at most one core can match each.
    for (int i = 0; i < 4; ++i) {
        double x, y;
        Centre(kCoreModules[i][0], kCoreModules[i][1], x, y);
        for (Point p : cores_)
            if (Near(p, x, y, 1.5)) core[i] = p;
    }
    {
        // Two finders of the top side: top side in their order, or right side; each only where the
        // outward scan meets the rings.
        PointList records(sizeof(LocatedSymbol));
        const Point group[2] = {core[0], core[1]};
        // The same pair fits two sides of a symbol, because both ends of the top and of the right
        // side are finders. The first record uses it as points 0 and 1, the second as points 1 and
        // 2.
        EXPECT_EQ(BuildCandidatesFromGroup(Image(), W(), H(), W(), group, 2, &records.array), 2);
        const auto r = Records(records.array);
        ASSERT_EQ(r.size(), 2u);
        EXPECT_EQ(r[0].reference[0].x, core[0].x);
        EXPECT_EQ(r[0].reference[1].x, core[1].x);
        // Points that the group does not supply stay unknown in the record.
        EXPECT_EQ(r[0].reference[2].x, kUnknownCoordinate);
        EXPECT_EQ(r[0].moduleSizeA, r[0].moduleSizeB) << "the one measured size fills both slots";
        EXPECT_EQ(r[1].reference[1].x, core[0].x);
        EXPECT_EQ(r[1].reference[2].x, core[1].x);
    }
    {
        // The odd corner and the bottom finder: the bottom side (or the left side, where the scan
        // up from the bottom finder happens to meet a ring-like profile in the data).
        PointList records(sizeof(LocatedSymbol));
        const Point group[2] = {core[3], core[2]};
        // Only a lower bound is asked for, since the number of records here depends on the data
        // modules.
        EXPECT_GE(BuildCandidatesFromGroup(Image(), W(), H(), W(), group, 2, &records.array), 1);
        bool bottom = false;
        for (const LocatedSymbol& r : Records(records.array)) {
            EXPECT_EQ(r.reference[3].x, core[3].x) << "the odd corner is always point 3";
            bottom |= r.reference[2].x == core[2].x;
        }
        EXPECT_TRUE(bottom);
    }
    {
        // Three finders without the odd corner, given in either turn: one of the hypotheses is right.
        for (bool reversed : {false, true}) {
            PointList records(sizeof(LocatedSymbol));
            // Swapping the last two points reverses the turn from clockwise to anticlockwise, so
            // the builder cannot rely on the order it is given.
            const Point group[3] = {core[0], reversed ? core[2] : core[1], reversed ? core[1] : core[2]};
            EXPECT_GT(BuildCandidatesFromGroup(Image(), W(), H(), W(), group, 3, &records.array), 0);
            bool found = false;
            // The right hypothesis has the three finders in their own places and leaves the odd
            // corner unknown. Other records may stand beside it.
            for (const LocatedSymbol& r : Records(records.array))
                found |= r.reference[0].x == core[0].x && r.reference[1].x == core[1].x &&
                         r.reference[2].x == core[2].x && r.reference[3].x == kUnknownCoordinate;
            EXPECT_TRUE(found) << (reversed ? "reversed" : "in turn");
        }
    }
}

TEST(LocatedSymbolGroups, GroupsThatFitNoSymbol) {
    std::vector<std::uint8_t> image(300 * 300, kLight);
    // Two solid dark squares: neither shows finder rings.
    for (int y = 100; y < 115; ++y)
        for (int x = 0; x < 300; ++x)
            if ((x >= 50 && x < 65) || (x >= 150 && x < 165)) image[y * 300 + x] = kDark;
    // One list serves all cases, so each case also shows that a refused group appends nothing.
    PointList records(sizeof(LocatedSymbol));
    struct Case { const char* name; std::vector<Point> points; } cases[] = {
        {"two points 29 pixels apart", {{57, 107}, {86, 107}}},
        {"two points both lacking their rings", {{57, 107}, {157, 107}}},
        {"three points on one line", {{57, 107}, {157, 107}, {257, 107}}},
        {"three points, two of them too close", {{57, 107}, {80, 107}, {157, 207}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BuildCandidatesFromGroup(image.data(), 300, 300, 300, c.points.data(),
                                           static_cast<int>(c.points.size()), &records.array),
                  kNothingFound)
            << c.name;
        EXPECT_EQ(records.array.count, 0) << c.name;
    }
}

TEST(LocatedSymbolGroups, PointsOnLightPixelsAreDropped) {
    std::vector<std::uint8_t> image(100 * 100, kLight);
    image[50 * 100 + 50] = kDark;
    PointList points(sizeof(Point)), records(sizeof(LocatedSymbol));
    for (Point p : {Point{10, 10}, Point{50, 50}, Point{20, 80}}) points.Add(p);
    // The caller's own list is changed: the points at indices 0 and 2 are on light pixels and are
    // removed, and the survivor moves from index 1 to index 0. One point makes no group, yet the
    // result is 0 records rather than an error.
    EXPECT_EQ(BuildLocatedSymbols(image.data(), 100, 100, 100, &points.array, &records.array), 0);
    ASSERT_EQ(points.array.count, 1);
    EXPECT_EQ(GrowArrayAt<Point>(&points.array, 0)->x, 50);
}

TEST(LocatedSymbolGroups, ManyFindersAreBoundedInPointsAndRecords) {
    // A sheet of 36 finder patterns, every pair of neighbours a plausible side: far more groups than a
    // window may cost.
    Matrix sheet;
    sheet.n = 6 * 12;
    sheet.modules.assign(static_cast<std::size_t>(sheet.n) * sheet.n, 0);
    // Each 12 x 12 cell holds a 7 x 7 finder and 5 light modules. Where min(x, y) is 0 or 2 the
    // dark modules form two nested angles, and the second condition fills the solid 3 x 3 core at
    // 4 to 6. Neighbouring cores are 12 modules apart.
    for (int by = 0; by < 6; ++by)
        for (int bx = 0; bx < 6; ++bx)
            for (int y = 0; y < 7; ++y)
                for (int x = 0; x < 7; ++x)
                    sheet.At(bx * 12 + x, by * 12 + y) = std::min(x, y) % 2 == 0 || (x >= 4 && y >= 4) ? 1 : 0;
    const Picture binary = hanxin_test::Binarized(Draw(sheet, {}));
    const std::vector<Point> cores = Cores(binary);
    // Unless there are more cores than the limit, the checks below would prove nothing about it.
    ASSERT_GT(cores.size(), static_cast<std::size_t>(kMaxGroupPoints));
    PointList points(sizeof(Point)), records(sizeof(LocatedSymbol));
    for (Point p : cores) points.Add(p);
    // Works on a copy of the cores, because the call may remove entries from the list it is given.
    // The lookup below needs the original order.
    const int built = BuildLocatedSymbols(binary.pixels.data(), binary.width, binary.height, binary.width,
                                          &points.array, &records.array);
    EXPECT_GT(built, 0);
    EXPECT_LE(built, kMaxLocatedSymbols);
    for (const LocatedSymbol& r : Records(records.array))
        for (Point p : r.reference) {
            // Unknown reference points are no cores and are passed over.
            if (p.x == kUnknownCoordinate) continue;
            const auto used = std::find_if(cores.begin(), cores.begin() + kMaxGroupPoints,
                                           [&](Point q) { return q.x == p.x && q.y == p.y; });
            EXPECT_NE(used, cores.begin() + kMaxGroupPoints) << "only the first points take part";
        }
}

TEST(LocatedSymbolGroups, RunLengthsStartAtTheFirstDarkByte) {
    // The runs alternate, starting with a dark one, and a dark run that reaches the end is
    // dropped. The first case gives 2 dark, 1 light, 1 dark, 2 light. The number of runs is
    // therefore even, and zero when no light byte follows a dark one.
    struct Case { const char* name; std::vector<std::uint8_t> bytes; std::vector<int> runs; } cases[] = {
        {"light lead-in skipped, light tail counted", {255, 0, 0, 255, 0, 255, 255}, {2, 1, 1, 2}},
        {"dark tail not counted", {0, 0, 255, 0, 0, 0}, {2, 1}},
        {"no dark byte", {255, 255}, {}},
        {"one dark run to the end", {0, 0, 0}, {}},
    };
    for (const Case& c : cases) {
        std::vector<int> runs(c.bytes.size() + 1);
        const int count = RunLengthsFromDark(c.bytes.data(), static_cast<int>(c.bytes.size()), runs.data());
        // The buffer was made larger than needed, so it is cut to the returned count before the
        // comparison.
        runs.resize(static_cast<std::size_t>(count));
        EXPECT_EQ(runs, c.runs) << c.name;
    }
}

TEST(SymbolGeometry, CornerOutline) {
    auto record = [](std::vector<Point> p) {
        LocatedSymbol r = EmptyLocatedSymbol();
        for (int i = 0; i < 4; ++i) r.reference[i] = p[static_cast<std::size_t>(i)];
        return r;
    };
    // In the first case the finder cores are 32 modules, or 160 pixels, apart. The odd corner is 4
    // modules left of the top left core and 36 below it: 100 - 20 = 80 and 100 + 180 = 280. The
    // refused cases each spoil one of these distances or the alignment.
    struct Case { const char* name; std::vector<Point> points; bool accepted; } cases[] = {
        {"version 11 at 5 pixels a module", {{100, 100}, {260, 100}, {260, 260}, {80, 280}}, true},
        {"top side 190 pixels", {{100, 100}, {290, 100}, {260, 260}, {80, 280}}, false},
        {"top side tilted by 11 pixels", {{100, 100}, {260, 111}, {260, 260}, {80, 280}}, false},
        {"right side 133 pixels", {{100, 100}, {260, 100}, {260, 233}, {80, 280}}, false},
        {"odd corner 33 pixels out", {{100, 100}, {260, 100}, {260, 260}, {67, 280}}, false},
        {"odd corner outside: only the top and right sides count", {{100, 100}, {260, 100}, {260, 260}, {-1, -1}}, true},
        {"odd corner outside, right side 190", {{100, 100}, {260, 100}, {260, 290}, {-1, -1}}, false},
        {"only two points: one side", {{100, 100}, {260, 100}, {-1, -1}, {-1, -1}}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(CheckCornerGeometry(400, 400, record(c.points)), c.accepted) << c.name;
}

TEST(SymbolGeometry, MissingTopLeftIsPlacedFromTheRightSide) {
    // A blank image has no core near the computed place, so the exact result of the geometry can
    // be checked.
    std::vector<std::uint8_t> blank(300 * 300, kLight);
    LocatedSymbol r = EmptyLocatedSymbol();
    r.reference[1] = {200, 50};
    r.reference[2] = {200, 210};
    r.reference[3] = {20, 230};
    // The right side runs 160 pixels straight down from point 1 to point 2. Turned by a right
    // angle and set off from point 1 it leads 160 pixels to the left: 200 - 160 = 40, at the same
    // height of 50.
    CompleteCorners(blank.data(), 300, 300, 300, &r);
    EXPECT_EQ(r.reference[0].x, 40);
    EXPECT_EQ(r.reference[0].y, 50);
    // All four inside now: the edge lines are rebuilt, the top one 27.5 pixels above points 0 and 1.
    EXPECT_EQ(r.edges[kTopEdge].from.x, 40);
    // A finder core is 5.5 modules from the outer edge, which is 27.5 pixels at 5 pixels a module.
    // 50 - 27.5 = 22.5 comes out as 23.
    EXPECT_EQ(r.edges[kTopEdge].from.y, 23);
    EXPECT_EQ(r.edges[kTopEdge].to.x, 200);

    // Nothing is placed outside the image.
    LocatedSymbol edge = EmptyLocatedSymbol();
    // The same construction gives x = 100 - 160 = -60 here, so the point stays unknown, and
    // without four points no edge lines are built.
    edge.reference[1] = {100, 50};
    edge.reference[2] = {100, 210};
    edge.reference[3] = {20, 230};
    CompleteCorners(blank.data(), 300, 300, 300, &edge);
    EXPECT_EQ(edge.reference[0].x, kUnknownCoordinate);
    EXPECT_EQ(edge.edges[kTopEdge].from.x, kUnknownCoordinate);
}

TEST_F(DrawnSymbol, RefinementMovesAPointOntoItsCoreOnlyWhenClose) {
    Use({.moduleSize = 10});
    double x, y;
    Centre(5, 5, x, y);
    // The directions point from the top left finder to the outer edges of the symbol.
    const Segment leftward{{400, 0}, {0, 0}}, upward{{0, 400}, {0, 0}};
    // The core is 3 modules, or 30 pixels, wide. The start that is 13 and 12 pixels off is thus
    // still on the dark core, and it is the distance of about 18 pixels that keeps it from moving.
    struct Case { const char* name; int dx, dy; bool moves; } cases[] = {
        {"7 pixels off", 5, 5, true},
        {"on the centre", 0, 0, true},
        {"18 pixels off", 13, 12, false},
    };
    for (const Case& c : cases) {
        const Point start{static_cast<int>(x) + c.dx, static_cast<int>(y) + c.dy};
        Point p = start;
        RefineCornerByEdges(Image(), W(), H(), W(), &p, leftward, upward);
        // A refused point must come back exactly as it went in, while a moved one may be up to a
        // pixel from the true centre.
        if (c.moves)
            EXPECT_TRUE(Near(p, x, y, 1.0)) << c.name << ": (" << p.x << "," << p.y << ")";
        else
            EXPECT_TRUE(p.x == start.x && p.y == start.y) << c.name << ": (" << p.x << "," << p.y << ")";
    }
}

TEST_F(DrawnSymbol, FunctionInformationStripsAreTheSymbolsModules) {
    for (double degrees : {0.0, 8.0, -10.0}) {
        Use({.margin = 40, .dark = 40, .light = 220, .degrees = degrees, .blur = 0.7});
        const LocatedSymbol r = QuadRecord();
        CFuncRegInfoExactor exactor;
        int version = 0, level = 0, mask = 0;
        ASSERT_EQ(exactor.Read(Image(), W(), H(), W(), r, &version, &level, &mask), kOk);
        EXPECT_EQ(version, 11);
        EXPECT_EQ(level, 1);
        EXPECT_EQ(mask, 2);
        for (int corner = 0; corner < 4; ++corner) {
            // Read stops sampling once a pair of strips decodes, so each corner is sampled here
            // explicitly. SampleCorner works on the image that Read was given, so Read has to come
            // first.
            exactor.SampleCorner(r, corner);
            for (int i = 0; i < kInfoStripLength; ++i) {
                // Gives the module that reading i of this corner's strip should have hit in a
                // symbol of 43 modules.
                const ModulePosition m = InfoStripModule(43, corner, i);
                EXPECT_EQ(exactor.Strip(corner)[i], matrix_.At(m.column, m.row))
                    << "corner " << corner << " reading " << i << ", turned " << degrees;
            }
        }
    }
}

TEST_F(DrawnSymbol, FunctionInformationFromTheCornersThatCanBeRead) {
    const LocatedSymbol quad = QuadRecord();
    int version = 0, level = 0, mask = 0;
    {
        // Strips 0 and 1 decode: corners 2 and 3 are never sampled.
        CFuncRegInfoExactor exactor;
        ASSERT_EQ(exactor.Read(Image(), W(), H(), W(), quad, &version, &level, &mask), kOk);
        // The strips of a new exactor are all zero, so a strip that is still all zero was not
        // sampled.
        EXPECT_EQ(std::count(exactor.Strip(2), exactor.Strip(2) + kInfoStripLength, 0), kInfoStripLength);
        EXPECT_EQ(std::count(exactor.Strip(3), exactor.Strip(3) + kInfoStripLength, 0), kInfoStripLength);
    }
    {
        // Without point 0 its strip is unreadable; strips 2 and 1 decode.
        LocatedSymbol r = quad;
        r.reference[0] = {kUnknownCoordinate, kUnknownCoordinate};
        CFuncRegInfoExactor exactor;
        // Cleared because the block above left 11 here, which would satisfy the check even if
        // nothing were written.
        version = 0;
        ASSERT_EQ(exactor.Read(Image(), W(), H(), W(), r, &version, &level, &mask), kOk);
        EXPECT_EQ(version, 11);
        // A strip that was tried without its reference point is filled with kUnreadableModule,
        // which sets it apart from one that was not sampled and stays zero.
        EXPECT_EQ(std::count(exactor.Strip(0), exactor.Strip(0) + kInfoStripLength, kUnreadableModule),
                  kInfoStripLength);
        EXPECT_EQ(std::count(exactor.Strip(3), exactor.Strip(3) + kInfoStripLength, 0), kInfoStripLength);
    }
    // One point may be missing from a diagonal, as point 0 was above, but not both. An edge whose
    // two ends coincide has no direction to sample along.
    struct Case { const char* name; void (*change)(LocatedSymbol&); int expected; } cases[] = {
        {"no point on the diagonal 0-2", [](LocatedSymbol& r) { r.reference[0] = r.reference[2] = {-1, -1}; }, kBadArgument},
        {"no point on the diagonal 1-3", [](LocatedSymbol& r) { r.reference[1] = r.reference[3] = {-1, -1}; }, kBadArgument},
        {"a top edge of one point", [](LocatedSymbol& r) { r.edges[kTopEdge].to = r.edges[kTopEdge].from; }, kBadArgument},
    };
    for (const Case& c : cases) {
        LocatedSymbol r = quad;
        c.change(r);
        CFuncRegInfoExactor exactor;
        EXPECT_EQ(exactor.Read(Image(), W(), H(), W(), r, &version, &level, &mask), c.expected) << c.name;
    }
    CFuncRegInfoExactor exactor;
    EXPECT_EQ(exactor.Read(Image(), 0, H(), W(), quad, &version, &level, &mask), kBadArgument) << "empty image";
}

TEST_F(DrawnSymbol, UnreadableFunctionInformationAndOtherVersions) {
    // Strips inverted: no pair decodes.
    Matrix damaged = matrix_;
    for (int corner = 0; corner < 4; ++corner)
        for (int i = 0; i < kInfoStripLength; ++i) {
            const ModulePosition m = InfoStripModule(43, corner, i);
            damaged.At(m.column, m.row) ^= 1;
        }
    // The fixture draws from matrix_, so the damaged copy has to replace it before Use makes the
    // new picture and cores.
    matrix_ = damaged;
    Use({});
    int version = 0, level = 0, mask = 0;
    CFuncRegInfoExactor exactor;
    EXPECT_EQ(exactor.Read(Image(), W(), H(), W(), QuadRecord(), &version, &level, &mask), kUnreadable);

    // The same exactor is used again, which shows that a failed read leaves nothing behind that
    // disturbs the next. The side of version 10 is 2 x 10 + 21 = 41 modules.
    matrix_ = hanxin_test::ZintSymbol("0123456789", 10, 3, 1);
    ASSERT_EQ(matrix_.n, 41);
    Use({});
    ASSERT_EQ(exactor.Read(Image(), W(), H(), W(), QuadRecord(), &version, &level, &mask), kOk);
    EXPECT_EQ(version, 10);
    EXPECT_EQ(level, 3);
    EXPECT_EQ(mask, 1);
}

TEST_F(DrawnSymbol, AStripBesideNoFinderIsUnreadable) {
    LocatedSymbol r = QuadRecord();
    r.reference[0] = {3, 3};  // on the light paper round the symbol
    CFuncRegInfoExactor exactor;
    // Read, which would set the image, is not called in this test, so it has to be set before
    // sampling.
    exactor.SetImage(Image(), W(), H(), W());
    exactor.SampleCorner(r, 0);
    EXPECT_EQ(std::count(exactor.Strip(0), exactor.Strip(0) + kInfoStripLength, kUnreadableModule), kInfoStripLength);
}

TEST_F(DrawnSymbol, WordsWithUnreadableReadings) {
    // The word of strips 0 and 1 from the symbol's own modules.
    std::uint8_t word[kInfoWordLength];
    for (int i = 0; i < kInfoWordLength; ++i) {
        // The first half of the word comes from corner 0 and the second half from corner 1, each
        // indexed from the start of its own strip.
        const ModulePosition m = InfoStripModule(43, i < kInfoStripLength ? 0 : 1, i % kInfoStripLength);
        word[i] = matrix_.At(m.column, m.row);
    }
    // Unreadable readings count as light: marking light ones unreadable costs nothing but the count.
    std::vector<int> light;
    for (int i = 0; i < kInfoWordLength; ++i)
        if (word[i] == 0) light.push_back(i);
    // The larger of the two cases below needs nine light readings to mark.
    ASSERT_GE(light.size(), 9u);
    CFuncRegInfoExactor exactor;
    // Both words read the same once unreadable counts as light, so the difference comes only from
    // the limit: eight unreadable readings are accepted and nine are refused.
    for (int unreadable : {8, 9}) {
        std::uint8_t copy[kInfoWordLength];
        // Each turn starts from the undamaged word, so the marks of the first do not add to those
        // of the second.
        std::copy(word, word + kInfoWordLength, copy);
        for (int k = 0; k < unreadable; ++k) copy[light[static_cast<std::size_t>(k)]] = kUnreadableModule;
        int version = 0, level = 0, mask = 0;
        EXPECT_EQ(exactor.DecodeInfoBits(copy, &version, &level, &mask), unreadable == 8) << unreadable;
        if (unreadable == 8) {
            EXPECT_EQ(version, 11);
        }
    }
}

TEST(FunctionInformationWords, VersionsOutsideTheTableAreRefused) {
    // Version fields 20 (version 0) and 105 (version 85): any correctable word with that field.
    CFuncRegInfoExactor exactor;
    // The field is the version plus 20. The fields 21 and 104 stand for versions 1 and 84, the
    // ends of the accepted range, and 20 and 105 lie just outside it.
    for (int field : {20, 105, 21, 104}) {
        bool found = false;
        // Instead of computing the check bits, the loop tries the 65536 values until one word
        // decodes to the wanted field.
        for (int check = 0; check < (1 << 16) && !found; ++check) {
            std::uint8_t word[kInfoWordLength] = {};
            // The field fills bits 0 to 7, highest bit first, and the check value bits 12 to 27.
            // Bits 8 to 11 stay zero, for level 0 and mask 0.
            for (int b = 0; b < 8; ++b) word[b] = static_cast<std::uint8_t>((field >> (7 - b)) & 1);
            for (int b = 0; b < 16; ++b) word[12 + b] = static_cast<std::uint8_t>((check >> (15 - b)) & 1);
            std::uint8_t bits[kInfoWordLength];
            // A copy is decoded, so word still holds the raw bits for DecodeInfoBits below.
            std::copy(word, word + kInfoWordLength, bits);
            int version = 0, level = 0, mask = 0;
            // Error correction may turn the word into one with another field, so a successful
            // decode is not enough; version, level and mask must be the ones written.
            if (DecodeFunctionInformation(bits, &version, &level, &mask) != kOk || version != field - 20 || level != 0 ||
                mask != 0)
                continue;
            found = true;
            const bool inTable = field >= 21 && field <= 104;
            // DecodeFunctionInformation accepts versions 0 and 85 as well; the range is enforced
            // by DecodeInfoBits.
            EXPECT_EQ(exactor.DecodeInfoBits(word, &version, &level, &mask), inTable) << "field " << field;
            if (inTable) {
                EXPECT_EQ(version, field - 20);
            }
        }
        EXPECT_TRUE(found) << "field " << field;
    }
}

TEST(CodewordGenerator, MapsByCornersOnlyWhenAllFourAreKnown) {
    // A 100 x 100 image, light but for one grey and one dark pixel.
    std::vector<std::uint8_t> image(100 * 100, kLight);
    CCodewordGenerator generator(image.data(), 100, 100, 100);
    const int n = 23;
    LocatedSymbol r = EmptyLocatedSymbol();
    // Module centres (5,5), (17,5), (17,17), (1,21) at 4 pixels a module from (0,0): 4 j + 2.
    r.reference[0] = {22, 22};
    r.reference[1] = {70, 22};
    r.reference[2] = {70, 70};
    r.reference[3] = {6, 86};
    // The outputs start with values that the mapping would not produce here, so a refused call can
    // be seen to leave them alone.
    std::vector<Point> grid(n * n, Point{-7, -7});
    std::vector<std::uint8_t> matrix(n * n, 9);
    // Takes away one coordinate at a time, eight cases in all: a point with only x or only y known
    // counts as unknown.
    for (int i = 0; i < 4; ++i)
        for (int axis = 0; axis < 2; ++axis) {
            LocatedSymbol unknown = r;
            (axis == 0 ? unknown.reference[i].x : unknown.reference[i].y) = kUnknownCoordinate;
            EXPECT_EQ(generator.MapByCorners(unknown, n, grid.data(), matrix.data()), kBadArgument);
            EXPECT_EQ(grid[0].x, -7) << "outputs untouched";
            EXPECT_EQ(matrix[0], 9) << "outputs untouched";
        }
    // The generator was made before these two writes and still sees them, so it reads the caller's
    // buffer, which must outlive it.
    image[2 * 100 + 2] = 128;   // module (0,0): grey counts as dark
    // Centres lie at 4 j + 2, so x = 94 would be column 23, one past the last column of the 23.
    image[6 * 100 + 94] = kDark;  // off every module centre: read by none
    ASSERT_EQ(generator.MapByCorners(r, n, grid.data(), matrix.data()), kOk);
    EXPECT_EQ(grid[0].x, 2);
    EXPECT_EQ(grid[0].y, 2);
    // The last module has index 22 on both axes: 4 x 22 + 2 = 90.
    EXPECT_EQ(grid[n * n - 1].x, 90);
    EXPECT_EQ(grid[n * n - 1].y, 90);
    EXPECT_EQ(matrix[0], 1);
    // Of the 529 modules only (0, 0) is dark, so the pixel beyond the last column was not picked
    // up.
    EXPECT_EQ(std::count(matrix.begin(), matrix.end(), 1), 1);
    // Centres outside the image read light.
    LocatedSymbol shifted = r;
    for (Point& p : shifted.reference) p.x += 60;
    // Centres beyond the image are not an error. The last column moves from x = 90 to 150, outside
    // the width of 100, and its modules read as light.
    ASSERT_EQ(generator.MapByCorners(shifted, n, grid.data(), matrix.data()), kOk);
    EXPECT_GE(grid[n - 1].x, 100);
    EXPECT_EQ(matrix[n - 1], 0);
}
