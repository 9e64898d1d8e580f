// Alignment-net sampling of Han Xin symbols drawn from zint's module matrix through perspective and
// lens distortion: where one projective mapping from the four finder cores misreads, the net reads.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tests/hanxin/NetRenderer.h"
#include "tests/hanxin/ZintFixture.h"
#include "hanxin/AlignmentNetTracker.h"
#include "hanxin/CCodewordGenerator.h"
#include "hanxin/HSCodeRecognition.h"
#include "hanxin/NetNodeHelpers.h"
#include "hanxin/ProjectiveMapping.h"
#include "hanxin/SymbolDecoder.h"
#include "hanxin/VersionLib.h"

using namespace hanxin;
using hanxin_test::Matrix;
using hanxin_test::NetRenderer;
using hanxin_test::Warp;

namespace {

constexpr std::array<double, 8> kSquare{40, 40, 255, 40, 255, 255, 40, 255};
constexpr std::array<double, 8> kNarrowerRight{45, 38, 255, 48, 252, 245, 42, 257};
constexpr std::array<double, 8> kNarrowerBottom{38, 45, 258, 40, 245, 250, 50, 255};
constexpr std::array<double, 8> kTurned{60, 30, 265, 60, 235, 265, 30, 235};

// The outline the locator reports for a drawn symbol: finder-core centres and outer finder edges.
LocatedSymbol TrueOutline(const NetRenderer& r, int n) {
    LocatedSymbol o = EmptyLocatedSymbol();
    o.reference[0] = r.PixelOf(5.5, 5.5);
    o.reference[1] = r.PixelOf(n - 5.5, 5.5);
    o.reference[2] = r.PixelOf(n - 5.5, n - 5.5);
    o.reference[3] = r.PixelOf(1.5, n - 1.5);
    o.edges[0] = Segment{r.PixelOf(5.5, 0.2), r.PixelOf(n - 5.5, 0.2)};
    o.edges[1] = Segment{r.PixelOf(n - 0.2, 5.5), r.PixelOf(n - 0.2, n - 5.5)};
    o.edges[2] = Segment{r.PixelOf(n - 5.5, n - 0.2), r.PixelOf(1.5, n - 0.2)};
    o.edges[3] = Segment{r.PixelOf(0.2, n - 1.5), r.PixelOf(0.2, 5.5)};
    return o;
}

const VersionInfo& GeometryOf(int version) { return *VersionLib::Instance().Find(version, 0); }

std::string Decode(const std::vector<std::uint8_t>& matrix, int n) {
    SymbolDecoder decoder;
    if (decoder.Decode(matrix.data(), n, n) != kOk) return "<no decode>";
    return std::string(reinterpret_cast<const char*>(decoder.Data()), static_cast<std::size_t>(decoder.Length()));
}

struct Drawn {
    NetRenderer renderer;
    std::vector<std::uint8_t> image;
    LocatedSymbol outline;
    int n;
};

Drawn Draw(const Matrix& m, const std::array<double, 8>& quad, double lens) {
    Warp warp;
    warp.quad = quad;
    warp.lens = lens;
    NetRenderer renderer(m, warp);
    Drawn d{renderer, renderer.Render(), TrueOutline(renderer, m.n), m.n};
    return d;
}

// One projective mapping from the four finder cores, as the first sampling does it, and its grid
// moved by one pixel left, right, up and down: the first decoding payload.
std::string DecodeByCorners(const Drawn& d) {
    const int n = d.n;
    std::vector<Point> grid(static_cast<std::size_t>(n) * n);
    std::vector<std::uint8_t> matrix(grid.size());
    CCodewordGenerator generator(d.image.data(), d.renderer.Width(), d.renderer.Height(), d.renderer.Width());
    if (generator.MapByCorners(d.outline, n, grid.data(), matrix.data()) != kOk) return "<no mapping>";
    std::string decoded = Decode(matrix, n);
    const Point shifts[4] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const Point& shift : shifts) {
        if (decoded != "<no decode>") break;
        for (std::size_t i = 0; i < grid.size(); ++i)
            matrix[i] = generator.ModuleAt(Point{grid[i].x + shift.x, grid[i].y + shift.y});
        decoded = Decode(matrix, n);
    }
    return decoded;
}

std::string DecodeByNet(const Drawn& d, const LocatedSymbol& outline, int* result = nullptr) {
    const int n = d.n;
    std::vector<Point> grid(static_cast<std::size_t>(n) * n);
    std::vector<std::uint8_t> matrix(grid.size());
    CCodewordGenerator generator(d.image.data(), d.renderer.Width(), d.renderer.Height(), d.renderer.Width());
    const int built = generator.MapByAlignmentNet(outline, GeometryOf((n - 21) / 2), grid.data(), matrix.data(), n);
    if (result != nullptr) *result = built;
    return built == kOk ? Decode(matrix, n) : "<no net>";
}

// Where the drawing put node (row, column): border nodes at single edge modules stand for the
// module's centre, the others for the corner where alignment lines meet.
Point TrueNode(const Drawn& d, const VersionInfo& net, int row, int column) {
    Point h;
    NetNodeHalfModulePosition(net, row, column, IsNetBorderNode(row, column, net.m), &h);
    return d.renderer.PixelOf(h.y / 2.0, h.x / 2.0);
}

class AlignmentNetSymbols : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_ZINT();
        first_ = hanxin_test::ZintSymbol(kFirst, 11, 1, 1);
        second_ = hanxin_test::ZintSymbol(kSecond, 11, 2, 3);
        ASSERT_EQ(first_.n, 43);
        ASSERT_EQ(second_.n, 43);
    }
    static constexpr const char* kFirst = "Han Xin alignment net 0123456789";
    static constexpr const char* kSecond = "3200182130 12345678 ABCDEFGHIJKLMNOP invoice";
    Matrix first_, second_;
};

}  // namespace

TEST_F(AlignmentNetSymbols, DistortedSymbolsThatCornerMappingMisreadDecodeThroughTheNet) {
    struct Case {
        const char* name;
        const Matrix* matrix;
        std::string data;
        std::array<double, 8> quad;
        double lens;
    } cases[] = {
        {"barrel", &first_, kFirst, kSquare, 0.05},
        {"stronger barrel", &second_, kSecond, kSquare, 0.07},
        {"pincushion", &first_, kFirst, kSquare, -0.03},
        {"perspective and barrel", &first_, kFirst, kNarrowerRight, 0.05},
        {"perspective and stronger barrel", &second_, kSecond, kNarrowerRight, 0.07},
        {"perspective and pincushion", &first_, kFirst, kNarrowerRight, -0.03},
        {"other perspective and barrel", &first_, kFirst, kNarrowerBottom, 0.04},
        {"skew and barrel", &second_, kSecond, kTurned, 0.05},
        {"skew and stronger barrel", &first_, kFirst, kTurned, 0.07},
    };
    for (const Case& c : cases) {
        const Drawn d = Draw(*c.matrix, c.quad, c.lens);
        EXPECT_NE(DecodeByCorners(d), c.data) << c.name;
        int result = 1;
        EXPECT_EQ(DecodeByNet(d, d.outline, &result), c.data) << c.name;
        EXPECT_EQ(result, kOk) << c.name;
    }
}

// The inner nodes, where both lines are measured in the image; border nodes whose edge is too short
// to measure keep their prediction and are only as good as the spacing carried from the last cell.
TEST_F(AlignmentNetSymbols, TheSymbolReaderFallsBackToTheNet) {
    // The whole reader: finder cores, candidates, function information, then the net after the
    // corner mapping and its shifts have failed.
    struct Case {
        const char* name;
        std::array<double, 8> quad;
        double lens;
    } cases[] = {{"barrel", kSquare, 0.05}, {"perspective and barrel", kNarrowerRight, 0.05}};
    for (const Case& c : cases) {
        const Drawn d = Draw(first_, c.quad, c.lens);
        ASSERT_NE(DecodeByCorners(d), kFirst) << c.name;
        HSCodeRecognition reader(d.image.data(), d.renderer.Width(), d.renderer.Height(), d.renderer.Width());
        ASSERT_EQ(reader.Run(), kOk) << c.name;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(reader.GetData()), reader.GetDataLength()), kFirst) << c.name;
    }
}

TEST_F(AlignmentNetSymbols, TracedInnerNodesLieOnTheAlignmentCorners) {
    const VersionInfo& net = GeometryOf(11);
    struct Case {
        const char* name;
        std::array<double, 8> quad;
        double lens;
        int tolerance;  // pixels, in x and in y
    } cases[] = {
        {"straight", kSquare, 0.0, 0},
        {"perspective", kNarrowerRight, 0.0, 1},
        {"other perspective", kNarrowerBottom, 0.0, 1},
        {"barrel", kSquare, 0.05, 1},
        {"skew and barrel", kTurned, 0.07, 3},
    };
    for (const Case& c : cases)
        for (int kind : {AlignmentNetTracker::kFromTopRight, AlignmentNetTracker::kFromBottomLeft}) {
            const Drawn d = Draw(first_, c.quad, c.lens);
            std::vector<Point> grid(43 * 43);
            AlignmentNetTracker tracker(d.image.data(), d.renderer.Width(), d.renderer.Height(), d.renderer.Width());
            ASSERT_EQ(tracker.BuildAlignmentNet(d.outline, net, kind, grid.data(), 43), kOk) << c.name;
            ASSERT_EQ(tracker.Nodes().size(), 16u);
            for (int a = 1; a <= net.m; ++a)
                for (int b = 1; b <= net.m; ++b) {
                    const Point found = tracker.Nodes()[a * 4 + b], truth = TrueNode(d, net, a, b);
                    EXPECT_LE(std::abs(found.x - truth.x), c.tolerance) << c.name << " kind " << kind << " node " << a << b;
                    EXPECT_LE(std::abs(found.y - truth.y), c.tolerance) << c.name << " kind " << kind << " node " << a << b;
                }
        }
}

TEST_F(AlignmentNetSymbols, EitherStartCornerGivesTheNet) {
    for (int kind : {AlignmentNetTracker::kFromTopRight, AlignmentNetTracker::kFromBottomLeft}) {
        const Drawn d = Draw(first_, kSquare, 0.05);
        std::vector<Point> grid(43 * 43);
        std::vector<std::uint8_t> matrix(grid.size());
        AlignmentNetTracker tracker(d.image.data(), d.renderer.Width(), d.renderer.Height(), d.renderer.Width());
        ASSERT_EQ(tracker.BuildAlignmentNet(d.outline, GeometryOf(11), kind, grid.data(), 43), kOk);
        const CCodewordGenerator generator(d.image.data(), d.renderer.Width(), d.renderer.Height(), d.renderer.Width());
        for (int i = 0; i < 43 * 43; ++i) matrix[i] = generator.ModuleAt(grid[i]);
        EXPECT_EQ(Decode(matrix, 43), kFirst) << "start kind " << kind;
    }
}

TEST_F(AlignmentNetSymbols, UnknownReferencePointsAreRebuiltFromTheNet) {
    // The bottom-right or top-right core is unknown (as when a window cuts it off): the tracker starts
    // from the other corner, rewrites the finder edges from measured nodes, and the cell at that corner
    // is mapped from the crossing of those edges.
    const Drawn d = Draw(first_, kSquare, 0.05);
    for (int unknown : {1, 2}) {
        LocatedSymbol outline = d.outline;
        outline.reference[unknown] = Point{-1, -1};
        int result = 1;
        EXPECT_EQ(DecodeByNet(d, outline, &result), kFirst) << "reference point " << unknown;
        EXPECT_EQ(result, kOk);
    }
}

TEST_F(AlignmentNetSymbols, VersionsWithoutAlignmentPatternsMapFromTheFourCores) {
    const Matrix small = hanxin_test::ZintSymbol("12345", 3, 1, 2);
    ASSERT_EQ(small.n, 27);
    const Drawn d = Draw(small, kNarrowerRight, 0.0);
    EXPECT_EQ(DecodeByNet(d, d.outline), "12345");
}

TEST_F(AlignmentNetSymbols, StartCornersOutsideTheImageOrAnEmptyImage) {
    const Drawn d = Draw(first_, kSquare, 0.0);
    const int w = d.renderer.Width(), h = d.renderer.Height();
    std::vector<Point> grid(43 * 43, Point{7, 7});
    std::vector<std::uint8_t> matrix(grid.size(), 9);
    LocatedSymbol outline = d.outline;
    outline.reference[1] = Point{w, 10};
    outline.reference[3] = Point{-1, -1};
    EXPECT_EQ(CCodewordGenerator(d.image.data(), w, h, w).MapByAlignmentNet(outline, GeometryOf(11), grid.data(),
                                                                          matrix.data(), 43),
              kBadArgument);
    EXPECT_EQ(CCodewordGenerator(d.image.data(), 0, h, w).MapByAlignmentNet(d.outline, GeometryOf(11), grid.data(),
                                                                          matrix.data(), 43),
              kBadArgument);
    EXPECT_EQ(matrix[0], 9);  // untouched
}

TEST(AlignmentNetWindows, NoNetInABlankOrTinyWindow) {
    // Every band and blob search runs against the window's borders; the sanitizers watch the reads.
    const VersionInfo& net = GeometryOf(11);
    // Reference points and edge lines through them, parallel to the outline's sides.
    auto outline = [](Point p0, Point p1, Point p2, Point p3) {
        LocatedSymbol o = EmptyLocatedSymbol();
        o.reference[0] = p0, o.reference[1] = p1, o.reference[2] = p2, o.reference[3] = p3;
        o.edges[0] = Segment{p0, p1}, o.edges[1] = Segment{p1, p2}, o.edges[2] = Segment{p2, p3};
        o.edges[3] = Segment{p3, p0};
        return o;
    };
    struct Case {
        const char* name;
        int width, height;
        LocatedSymbol outline;
    } cases[] = {
        {"blank window", 220, 220, outline({20, 20}, {200, 20}, {200, 200}, {10, 210})},
        {"references on the borders", 120, 90, outline({0, 0}, {119, 0}, {119, 89}, {0, 89})},
        {"tiny window", 6, 5, outline({1, 1}, {4, 1}, {4, 3}, {1, 4})},
        {"one reference far outside", 200, 200, outline({-500, 40}, {180, 20}, {190, 190}, {15, 195})},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> image(static_cast<std::size_t>(c.width) * c.height, kLight);
        std::vector<Point> grid(43 * 43);
        std::vector<std::uint8_t> matrix(grid.size());
        const int result = CCodewordGenerator(image.data(), c.width, c.height, c.width)
                               .MapByAlignmentNet(c.outline, net, grid.data(), matrix.data(), 43);
        // A light window offers no edges: every line falls back to its prediction, the net still
        // closes and every module reads light; or the lines degenerate and no net is found.
        EXPECT_TRUE(result == kOk || result == kUnreadable) << c.name << ": " << result;
        if (result == kOk) {
            for (std::uint8_t module : matrix) ASSERT_EQ(module, 0) << c.name;
        }
    }
}

TEST(AlignmentNetWindows, NoStartLinesOrCrossingGiveUnreadable) {
    // From either start corner the trace needs an edge line along each axis (or one and its
    // perpendicular) and lines that cross; without them neither corner gives a net.
    REQUIRE_ZINT();
    const VersionInfo& net = GeometryOf(11);
    const Matrix symbol = hanxin_test::ZintSymbol("0123", 11, 1, 1);
    ASSERT_EQ(symbol.n, 43);
    const Drawn d = Draw(symbol, kSquare, 0.0);
    struct Case {
        const char* name;
        std::function<void(LocatedSymbol&)> change;
    } cases[] = {
        {"only the two start corners inside", [](LocatedSymbol& o) { o.reference[0] = o.reference[2] = Point{-1, -1}; }},
        {"edge lines without length",
         [](LocatedSymbol& o) {
             for (Segment& e : o.edges) e = Segment{{50, 50}, {50, 50}};
         }},
    };
    for (const Case& c : cases) {
        LocatedSymbol outline = d.outline;
        c.change(outline);
        std::vector<Point> grid(43 * 43);
        std::vector<std::uint8_t> matrix(grid.size(), 9);
        EXPECT_EQ(CCodewordGenerator(d.image.data(), d.renderer.Width(), d.renderer.Height(), d.renderer.Width())
                      .MapByAlignmentNet(outline, net, grid.data(), matrix.data(), 43),
                  kUnreadable)
            << c.name;
        EXPECT_EQ(matrix[0], 9) << c.name << ": the matrix is filled only from a net";
    }
}
