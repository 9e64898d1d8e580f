// The cell-by-cell mapping of the alignment net and the small helpers of the net sampler: node
// positions, the cell table, complete coverage of the module grid, rebuilt reference points, and
// the dark-blob search round a node.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "hanxin/CNetMappingManager.h"
#include "hanxin/DarkBlob.h"
#include "hanxin/NetNodeHelpers.h"
#include "hanxin/VersionLib.h"

using namespace hanxin;

namespace {

const VersionInfo& GeometryOf(int version) { return *VersionLib::Instance().Find(version, 0); }

// A symbol seen through a rotation, a scale and a shift: half-module position (row value, column
// value) to image pixels. Lines stay lines and right angles stay right angles.
struct View {
    double scale = 2.5;  // pixels a half module
    double degrees = 0.0;
    double x0 = 40.0, y0 = 30.0;
    double X(double row, double column) const {
        const double a = degrees * M_PI / 180;
        return x0 + scale * (std::cos(a) * column - std::sin(a) * row);
    }
    double Y(double row, double column) const {
        const double a = degrees * M_PI / 180;
        return y0 + scale * (std::sin(a) * column + std::cos(a) * row);
    }
    Point At(double row, double column) const {
        return Point{static_cast<int>(std::lround(X(row, column))), static_cast<int>(std::lround(Y(row, column)))};
    }
};

// The reference points at the finder cores and the finder edge lines on the symbol's border.
LocatedSymbol OutlineOf(const View& v, int n) {
    LocatedSymbol o = EmptyLocatedSymbol();
    o.reference[0] = v.At(11, 11);
    o.reference[1] = v.At(11, 2 * n - 11);
    o.reference[2] = v.At(2 * n - 11, 2 * n - 11);
    o.reference[3] = v.At(2 * n - 3, 3);
    o.edges[0] = Segment{v.At(0, 11), v.At(0, 2 * n - 11)};
    o.edges[1] = Segment{v.At(11, 2 * n), v.At(2 * n - 11, 2 * n)};
    o.edges[2] = Segment{v.At(2 * n, 2 * n - 11), v.At(2 * n, 3)};
    o.edges[3] = Segment{v.At(2 * n - 3, 0), v.At(11, 0)};
    return o;
}

// Every node where the sampler would measure it: border nodes at single edge modules at the module's
// centre, the other nodes at the corner where the alignment lines meet; corners at the cores.
std::vector<Point> NodesOf(const View& v, const VersionInfo& net, const LocatedSymbol& o) {
    const int side = net.m + 2;
    std::vector<Point> nodes(static_cast<std::size_t>(side) * side);
    for (int a = 0; a < side; ++a)
        for (int b = 0; b < side; ++b) {
            Point h;
            NetNodeHalfModulePosition(net, a, b, IsNetBorderNode(a, b, net.m), &h);
            nodes[a * side + b] = v.At(h.x, h.y);
        }
    nodes[0] = o.reference[0];
    nodes[side - 1] = o.reference[1];
    nodes[(side - 1) * side] = o.reference[3];
    nodes[side * side - 1] = o.reference[2];
    return nodes;
}

// Grid points off their module centre by more than `tolerance` pixels, named.
std::string Misplaced(const std::vector<Point>& grid, const View& v, int n, double tolerance) {
    std::string out;
    int shown = 0;
    for (int i = 0; i < n && shown < 5; ++i)
        for (int j = 0; j < n && shown < 5; ++j) {
            const Point p = grid[i * n + j];
            if (std::fabs(p.x - v.X(2 * i + 1, 2 * j + 1)) > tolerance || std::fabs(p.y - v.Y(2 * i + 1, 2 * j + 1)) > tolerance) {
                out += " (row " + std::to_string(i) + ", column " + std::to_string(j) + ") at " + std::to_string(p.x) +
                       "," + std::to_string(p.y);
                ++shown;
            }
        }
    return out;
}

}  // namespace

TEST(NetCellMapping, NodePositionsOfVersion11) {
    const VersionInfo& net = GeometryOf(11);
    ASSERT_EQ(net.size, 43);
    ASSERT_EQ(net.r, 15);
    ASSERT_EQ(net.k, 14);
    ASSERT_EQ(net.m, 2);
    // Rows on module borders 1, 15, 29, 43; columns on 0, 14, 28, 42 (half-module values doubled).
    const int rows[4] = {2, 30, 58, 86}, columns[4] = {0, 28, 56, 84};
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b) {
            Point corner, centre;
            ASSERT_EQ(NetNodeHalfModulePosition(net, a, b, false, &corner), kOk);
            ASSERT_EQ(NetNodeHalfModulePosition(net, a, b, true, &centre), kOk);
            EXPECT_EQ(corner.x, rows[a]);
            EXPECT_EQ(corner.y, columns[b]);
            EXPECT_EQ(centre.x, rows[a] - 1);
            EXPECT_EQ(centre.y, columns[b] + 1);
        }
    Point p;
    EXPECT_EQ(NetNodeHalfModulePosition(net, 4, 0, false, &p), kBadArgument);
    EXPECT_EQ(NetNodeHalfModulePosition(net, 0, -1, true, &p), kBadArgument);
}

TEST(NetCellMapping, Version11CellTableAndStepNodes) {
    const VersionInfo& net = GeometryOf(11);
    const View view;
    const LocatedSymbol outline = OutlineOf(view, 43);
    const std::vector<Point> nodes = NodesOf(view, net, outline);
    std::vector<Point> grid(43 * 43);
    CNetMappingManager manager;
    ASSERT_EQ(manager.MapNet(net, outline, nodes.data(), 4, grid.data(), 43), kOk);
    ASSERT_EQ(manager.Cells().size(), 9u);
    const int rows[3] = {14, 14, 15}, columns[3] = {15, 14, 14};
    for (int q = 0; q < 3; ++q)
        for (int i = 0; i < 3; ++i) {
            const NetCell& cell = manager.Cells()[q * 3 + i];
            EXPECT_EQ(cell.rows, rows[q]) << q << i;
            EXPECT_EQ(cell.columns, columns[i]) << q << i;
        }
    const std::vector<Point> expected = {{0, 2}, {1, 3}, {1, 0}, {3, 2}};
    ASSERT_EQ(manager.StepNodes().size(), expected.size());
    for (std::size_t s = 0; s < expected.size(); ++s) {
        EXPECT_EQ(manager.StepNodes()[s].x, expected[s].x);
        EXPECT_EQ(manager.StepNodes()[s].y, expected[s].y);
    }
}

TEST(NetCellMapping, EveryModuleOfEveryVersionInExactlyOneCellAndOnItsCentre) {
    // Nodes are rounded to whole pixels, and the modules of a cell's outer corner, up to several
    // modules beyond its nodes, take that rounding enlarged.
    struct Case {
        View view;
        double tolerance;
    } const cases[] = {{{}, 2.0}, {{.scale = 3.0, .degrees = 9.0, .x0 = 80.0, .y0 = 10.0}, 3.5}};
    for (int version = 1; version <= VersionLib::Instance().VersionCount(); ++version) {
        const VersionInfo& net = GeometryOf(version);
        const int n = net.size;
        for (const Case& c : cases) {
            const View& view = c.view;
            const LocatedSymbol outline = OutlineOf(view, n);
            const std::vector<Point> nodes = NodesOf(view, net, outline);
            std::vector<Point> grid(static_cast<std::size_t>(n) * n, Point{-99, -99});
            CNetMappingManager manager;
            ASSERT_EQ(manager.MapNet(net, outline, nodes.data(), net.m + 2, grid.data(), n), kOk) << version;
            std::vector<int> covered(grid.size(), 0);
            for (const NetCell& cell : manager.Cells())
                for (int i = cell.firstRow; i < cell.endRow; ++i)
                    for (int j = cell.firstColumn; j < cell.endColumn; ++j) ++covered[static_cast<std::size_t>(i) * n + j];
            for (std::size_t i = 0; i < covered.size(); ++i) ASSERT_EQ(covered[i], 1) << "version " << version << " module " << i;
            EXPECT_EQ(Misplaced(grid, view, n, c.tolerance), "") << "version " << version;
        }
    }
}

TEST(NetCellMapping, UnknownReferencePointsAreRebuilt) {
    // With alignment patterns the corner cell takes the crossing of the finder edges at the symbol's
    // own corner; without them the whole-symbol cell rebuilds the unknown points from the others.
    struct Case {
        const char* name;
        int version;
        std::vector<int> unknown;
    } cases[] = {
        {"version 11, point 2", 11, {2}},
        {"version 11, point 0", 11, {0}},
        {"version 11, points 1 and 3", 11, {1, 3}},
        {"version 3, nothing unknown", 3, {}},
        {"version 3, point 3", 3, {3}},
        {"version 3, point 2", 3, {2}},
        {"version 3, point 1", 3, {1}},
        {"version 3, point 0", 3, {0}},
        {"version 3, points 2 and 3", 3, {2, 3}},
        {"version 3, points 1 and 2", 3, {1, 2}},
        {"version 3, points 0 and 3", 3, {0, 3}},
        {"version 3, points 0 and 1", 3, {0, 1}},
    };
    const View view{.scale = 3.0, .degrees = -6.0, .x0 = 30.0, .y0 = 60.0};
    for (const Case& c : cases) {
        const VersionInfo& net = GeometryOf(c.version);
        const int n = net.size;
        LocatedSymbol outline = OutlineOf(view, n);
        const std::vector<Point> nodes = NodesOf(view, net, outline);
        for (int u : c.unknown) outline.reference[u] = Point{-1, -1};
        std::vector<Point> nodesSeen = nodes;
        const int side = net.m + 2;
        const int cornerIndex[4] = {0, side - 1, side * side - 1, (side - 1) * side};
        for (int u : c.unknown) nodesSeen[cornerIndex[u]] = Point{-1, -1};
        std::vector<Point> grid(static_cast<std::size_t>(n) * n);
        CNetMappingManager manager;
        ASSERT_EQ(manager.MapNet(net, outline, nodesSeen.data(), side, grid.data(), n), kOk) << c.name;
        EXPECT_EQ(Misplaced(grid, view, n, 3.5), "") << c.name;
        if (c.version == 11 && c.unknown == std::vector<int>{2}) {
            const NetCell& bottomRight = manager.Cells().back();
            EXPECT_EQ(bottomRight.source[2].x, 2 * net.r);
            EXPECT_EQ(bottomRight.source[2].y, 2 * net.k);
            const Point corner = view.At(2 * n, 2 * n);
            EXPECT_LE(std::abs(bottomRight.image[2].x - corner.x), 1);
            EXPECT_LE(std::abs(bottomRight.image[2].y - corner.y), 1);
        }
    }
}

TEST(NetCellMapping, ClampToRangeKeepsBelowTheHighBound) {
    struct Case {
        int value, low, high, expected;
    } cases[] = {{5, 0, 10, 5}, {10, 0, 10, 9}, {-3, 0, 10, 0}, {0, 0, 10, 0}, {9, 0, 10, 9}};
    for (const Case& c : cases) {
        int v = c.value;
        ClampToRange(v, c.low, c.high);
        EXPECT_EQ(v, c.expected) << c.value;
    }
}

TEST(NetCellMapping, DarkBlobsOfAboutAModuleAreFound) {
    // Module size 6: a blob must be wider and taller than 3 and narrower and lower than 12 pixels.
    constexpr int d = 6, w = 6 * d;
    struct Case {
        const char* name;
        int x0, y0, x1, y1;  // inclusive blob box in the window
        bool found;
    } cases[] = {
        {"module-sized", 16, 17, 21, 22, true},
        {"4 x 4", 18, 18, 21, 21, true},
        {"exactly d/2 wide", 18, 16, 20, 22, false},
        {"exactly d/2 high", 16, 18, 22, 20, false},
        {"11 x 11", 13, 13, 23, 23, true},
        {"exactly 2d wide", 12, 16, 23, 21, false},
        {"exactly 2d high", 16, 12, 21, 23, false},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> window(w * w, kLight);
        for (int y = c.y0; y <= c.y1; ++y)
            for (int x = c.x0; x <= c.x1; ++x) window[y * w + x] = kDark;
        Point centre;
        const int result = FindDarkBlobCentre(window.data(), w, 3 * d, 3 * d, d, &centre);
        EXPECT_EQ(result == kOk, c.found) << c.name;
        if (c.found) {
            // The mean of the pixels, rounded half up.
            EXPECT_EQ(centre.x, (c.x0 + c.x1 + 1) / 2) << c.name;
            EXPECT_EQ(centre.y, (c.y0 + c.y1 + 1) / 2) << c.name;
        } else {
            EXPECT_EQ(result, kNothingFound) << c.name;
        }
    }
}

TEST(NetCellMapping, TheNearestFittingBlobWinsAndOversizedOnesArePassedOver) {
    constexpr int d = 5, w = 6 * d, c = 3 * d;
    std::vector<std::uint8_t> window(w * w, kLight);
    auto blob = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) window[y * w + x] = kDark;
    };
    blob(c + 1, c - 12, c + 12, c - 1);  // nearest, but 12 wide: passed over
    blob(c - 8, c + 4, c - 4, c + 8);    // module-sized, 8 + 4 away
    blob(c + 6, c + 6, c + 9, c + 9);    // module-sized, farther
    Point centre;
    ASSERT_EQ(FindDarkBlobCentre(window.data(), w, c, c, d, &centre), kOk);
    EXPECT_EQ(centre.x, c - 6);
    EXPECT_EQ(centre.y, c + 6);

    // Among pixels at one radius the upper rows come first.
    std::vector<std::uint8_t> two(w * w, kLight);
    two[(c - 2) * w + c] = kDark;
    two[c * w + c - 2] = kDark;
    Point first;
    int radius = -1;
    ASSERT_EQ(NearestDarkPixel(two.data(), w, c, c, d, 0, &first, &radius), kOk);
    EXPECT_EQ(first.x, c);
    EXPECT_EQ(first.y, c - 2);
    EXPECT_EQ(radius, 2);
    // Nothing within 2d - 1.
    std::vector<std::uint8_t> far(w * w, kLight);
    far[0] = kDark;
    EXPECT_EQ(NearestDarkPixel(far.data(), w, c, c, d, 0, &first, &radius), kNothingFound);
}
