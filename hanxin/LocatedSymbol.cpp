// Candidate symbols from finder-core points: run profiles along Bresenham lines tell finders from the
// odd corner, and the hypothesis tables place two, three or four points at reference positions.
#include "hanxin/LocatedSymbol.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#include "hanxin/BresenhamLine.h"
#include "hanxin/LineGeometry.h"
#include "hanxin/ProjectiveMapping.h"

namespace hanxin {
namespace {

// Smallest squared distance of two finder cores of one symbol (30 pixels).
constexpr int kMinimumSquaredSpacing = 900;
// A core run must be longer than this, so 7 is the smallest accepted count.
constexpr int kShortestCoreRun = 6;

// A quarter turn that takes right to down, which is clockwise on screen with y pointing downwards.
// The edge builders rely on this sense to point out of the symbol.
Point Rot(Point v) { return Point{-v.y, v.x}; }
Point Minus(Point a, Point b) { return Point{a.x - b.x, a.y - b.y}; }
// Only the difference between the two ends matters to the run functions, so a direction can start
// at the origin.
Segment DirectionLine(Point d) { return Segment{{0, 0}, d}; }

// Positive when the path a, b, c turns clockwise on screen, 0 when the points are collinear. For
// (0,0), (1,0), (1,1), right and then down, it gives 1.
long long Cross(Point a, Point b, Point c) {
    return static_cast<long long>(c.y - b.y) * (b.x - a.x) - static_cast<long long>(b.y - a.y) * (c.x - b.x);
}

// A borrowed view that bundles the image arguments for the helpers; it does not own the pixels.
struct Image {
    const std::uint8_t* pixels;
    int width;
    int height;
    int stride;
};

// False means only that memory ran out. A full list drops the record, sets `full` and still
// returns true, so callers do not mistake the limit for a failure.
bool AppendRecord(GrowArray* records, const LocatedSymbol& record, bool* full) {
    if (records->count >= kMaxLocatedSymbols) {
        *full = true;
        return true;
    }
    return GrowArrayAppend(records, &record);
}

// Which builder makes each edge line, and into which module size slot it writes.
int BuildEdge(const Image& im, LocatedSymbol* r, int edge, bool keepOddSizes) {
    // Corners run clockwise: references 0, 1 and 2 are finders and 3 is the odd corner. The top
    // and bottom edges measure moduleSizeB, the right and left ones moduleSizeA, since each size
    // is taken square to its edge. The record is changed only on success.
    Segment line{};
    double size = -1.0;
    int result;
    switch (edge) {
        case kTopEdge:
            result = EdgeLineBetweenFinders(im.pixels, im.width, im.height, im.stride, r->reference[0],
                                            r->reference[1], &line, &size);
            if (result == kOk) r->moduleSizeB = size;
            break;
        case kRightEdge:
            result = EdgeLineBetweenFinders(im.pixels, im.width, im.height, im.stride, r->reference[1],
                                            r->reference[2], &line, &size);
            if (result == kOk) r->moduleSizeA = size;
            break;
        case kBottomEdge:
            result = EdgeLineToOddCorner(im.pixels, im.width, im.height, im.stride, r->reference[2], r->reference[3],
                                         &line, &size);
            // With `keepOddSizes` false, the sizes from the top and right edges, each averaged
            // over two finders, are not overwritten by the single measurement on an edge that ends
            // at the odd corner.
            if (result == kOk && keepOddSizes) r->moduleSizeB = size;
            break;
        default:
            result = EdgeLineFromOddCorner(im.pixels, im.width, im.height, im.stride, r->reference[3],
                                           r->reference[0], &line, &size);
            if (result == kOk && keepOddSizes) r->moduleSizeA = size;
            break;
    }
    if (result == kOk) r->edges[edge] = line;
    return result;
}

// One hypothesis: the reference points (unknown ones (-1, -1)) and the edge lines to build.
struct Hypothesis {
    Point reference[4];
    int edges[2];
    // Only the first `edgeCount` entries of `edges` are built; a pair of points has one edge, a
    // triple two.
    int edgeCount;
};

// Appends the hypothesis when every builder succeeds: 0 appended or not, -4 when the list could not grow.
int AppendHypothesis(const Image& im, const Hypothesis& h, bool twoPoints, GrowArray* records, bool* full) {
    LocatedSymbol record = EmptyLocatedSymbol();
    for (int i = 0; i < 4; ++i) record.reference[i] = h.reference[i];
    // A builder that fails refutes the hypothesis, which is an ordinary outcome and therefore
    // returns 0. Nothing is appended in that case.
    for (int e = 0; e < h.edgeCount; ++e)
        if (BuildEdge(im, &record, h.edges[e], true) != kOk) return kOk;
    // Two points give one edge and so one module size, which is copied to the other slot. Three
    // points need no copy: their two edges always meet at a corner, so one fills size A and the
    // other size B.
    if (twoPoints) {
        if (record.moduleSizeA < 0.0) record.moduleSizeA = record.moduleSizeB;
        if (record.moduleSizeB < 0.0) record.moduleSizeB = record.moduleSizeA;
    }
    return AppendRecord(records, record, full) ? kOk : kNoMemory;
}

// Ratio check (A, a, B, b): fails when a A < B or b B < A.
bool RatioHolds(long long bigA, long long a, long long bigB, long long b) { return !(a * bigA < bigB || b * bigB < bigA); }

// Each point is tested along the line pointing away from the other one, and the two results form
// the code: 0 for two finders, 1 when q is the odd corner, 2 when p is. The pair is placed only on
// neighbouring corners. The return value is the total record count, even if this pair added
// nothing.
int GroupOfTwo(const Image& im, Point p, Point q, GrowArray* records, bool* full) {
    if (SquaredDistance(p, q) < kMinimumSquaredSpacing) return kNothingFound;
    const int code = 2 * LacksFinderProfile(im.pixels, im.width, im.height, im.stride, p, q) +
                     LacksFinderProfile(im.pixels, im.width, im.height, im.stride, q, p);
    const Point u{kUnknownCoordinate, kUnknownCoordinate};
    std::vector<Hypothesis> hypotheses;
    switch (code) {
        case 0:
            // Two finders do not show which comes first, so both orders are tried on the top and
            // on the right edge. Swapping the points also swaps the side on which the edge is
            // searched, and a wrong order usually fails there.
            hypotheses = {{{p, q, u, u}, {kTopEdge}, 1},
                          {{u, p, q, u}, {kRightEdge}, 1},
                          {{q, p, u, u}, {kTopEdge}, 1},
                          {{u, q, p, u}, {kRightEdge}, 1}};
            break;
        case 1:
            // The odd corner is fixed at reference 3, which leaves two places for the finder:
            // reference 0 across the left edge or reference 2 across the bottom edge.
            hypotheses = {{{p, u, u, q}, {kLeftEdge}, 1}, {{u, u, p, q}, {kBottomEdge}, 1}};
            break;
        case 2:
            hypotheses = {{{q, u, u, p}, {kLeftEdge}, 1}, {{u, u, q, p}, {kBottomEdge}, 1}};
            break;
        default:
            return kNothingFound;
    }
    for (const Hypothesis& h : hypotheses)
        if (AppendHypothesis(im, h, true, records, full) == kNoMemory) return kNoMemory;
    return records->count;
}

// Brings the points into clockwise order, finds which of them, if any, lacks the finder profile,
// and tries the three places where the unknown corner can be inserted without changing that order.
int GroupOfThree(const Image& im, Point p, Point q, Point r, GrowArray* records, bool* full) {
    if (SquaredDistance(p, q) < kMinimumSquaredSpacing || SquaredDistance(q, r) < kMinimumSquaredSpacing ||
        SquaredDistance(r, p) < kMinimumSquaredSpacing)
        return kNothingFound;
    const long long turn = Cross(p, q, r);
    if (turn == 0) return kNothingFound;
    // Exchanging two points reverses the turn. The distances and the code below must be computed
    // after this, since the tables assume p, q, r run clockwise.
    if (turn < 0) std::swap(q, r);
    const long long dpq = SquaredDistance(p, q), dqr = SquaredDistance(q, r), drp = SquaredDistance(r, p);
    const int code = 4 * LacksFinderProfile(im.pixels, im.width, im.height, im.stride, p, q) +
                     2 * LacksFinderProfile(im.pixels, im.width, im.height, im.stride, q, r) +
                     LacksFinderProfile(im.pixels, im.width, im.height, im.stride, r, p);
    const Point u{kUnknownCoordinate, kUnknownCoordinate};
    struct Checked {
        Hypothesis h;
        // Squared lengths of the two known sides with their factors, also for squared lengths: 4
        // permits twice the length, 9 three times. With bigA = 10000 and a = 4, bigB may reach
        // 40000, so a side of 100 pixels accepts a neighbour of up to 200.
        long long bigA, a, bigB, b;
    };
    std::vector<Checked> table;
    switch (code) {
        case 0:
            // All three are finders, so the missing point is the odd corner at reference 3. The
            // rows are the three rotations of the clockwise order.
            table = {{{{p, q, r, u}, {kTopEdge, kRightEdge}, 2}, dqr, 4, dpq, 4},
                     {{{r, p, q, u}, {kTopEdge, kRightEdge}, 2}, drp, 4, dpq, 4},
                     {{{q, r, p, u}, {kTopEdge, kRightEdge}, 2}, drp, 4, dqr, 4}};
            break;
        case 1:
            // Here r is the odd corner and stays at reference 3; the rows move the unknown finder
            // through the other places. A side that ends at the odd corner may be three times as
            // long as a side between finders, while the reverse limit is two. Two odd sides may
            // differ by a factor of two. Cases 2 and 4 apply the same rule with q and p as the odd
            // corner.
            table = {{{{u, p, q, r}, {kRightEdge, kBottomEdge}, 2}, dqr, 4, dpq, 9},
                     {{{p, q, u, r}, {kTopEdge, kLeftEdge}, 2}, drp, 4, dpq, 9},
                     {{{p, u, q, r}, {kBottomEdge, kLeftEdge}, 2}, drp, 4, dqr, 4}};
            break;
        case 2:
            table = {{{{r, u, p, q}, {kBottomEdge, kLeftEdge}, 2}, dqr, 4, dpq, 4},
                     {{{u, r, p, q}, {kBottomEdge, kRightEdge}, 2}, drp, 9, dpq, 4},
                     {{{r, p, u, q}, {kLeftEdge, kTopEdge}, 2}, drp, 9, dqr, 4}};
            break;
        case 4:
            table = {{{{q, r, u, p}, {kLeftEdge, kTopEdge}, 2}, dqr, 9, dpq, 4},
                     {{{q, u, r, p}, {kLeftEdge, kBottomEdge}, 2}, drp, 4, dpq, 4},
                     {{{u, q, r, p}, {kRightEdge, kBottomEdge}, 2}, drp, 4, dqr, 9}};
            break;
        default:
            return kNothingFound;
    }
    for (const Checked& c : table) {
        if (!RatioHolds(c.bigA, c.a, c.bigB, c.b)) continue;
        if (AppendHypothesis(im, c.h, false, records, full) == kNoMemory) return kNoMemory;
    }
    return records->count;
}

}  // namespace

// Unknown values are marked with -1 rather than 0, because 0 is a valid coordinate.
// AppendHypothesis relies on the negative sizes to see which slot has not been measured.
LocatedSymbol EmptyLocatedSymbol() {
    LocatedSymbol record{};
    for (Point& p : record.reference) p = Point{kUnknownCoordinate, kUnknownCoordinate};
    ClearEdgeLines(&record);
    record.moduleSizeA = -1.0;
    record.moduleSizeB = -1.0;
    return record;
}

void ClearEdgeLines(LocatedSymbol* record) {
    if (record == nullptr) return;
    for (Segment& s : record->edges)
        s = Segment{{kUnknownCoordinate, kUnknownCoordinate}, {kUnknownCoordinate, kUnknownCoordinate}};
}

// Returns the number of runs, starting with the first dark one. `runs` must have room for `length`
// entries, the worst case of single-sample runs. Light, dark, dark, light, dark, light, light
// gives 2, 1, 1, 2. If the samples end inside a dark run, that run is left out because its true
// length is unknown.
int RunLengthsFromDark(const std::uint8_t* bytes, int length, int* runs) {
    if (bytes == nullptr || runs == nullptr) return 0;
    int i = 0;
    while (i < length && bytes[i] != kDark) ++i;
    int count = 0;
    while (i < length) {
        const std::uint8_t value = bytes[i];
        int run = 0;
        while (i < length && bytes[i] == value) ++i, ++run;
        // A run cut off by the end of the samples is only a whole run when it is the light beyond.
        if (i < length || value == kLight) runs[count++] = run;
    }
    return count;
}

// Walks from (x, y) both ways along the direction and returns the summed count of the two walks.
// `start` is the end reached against the direction and `end` the one reached along it. The
// starting pixel itself must be dark.
int DarkRunAlong(const std::uint8_t* image, int width, int height, int stride, int x, int y,
                 const Segment& direction, Point* start, Point* end) {
    if (image == nullptr || width <= 0 || height <= 0 || start == nullptr || end == nullptr) return kBadArgument;
    const int dx = direction.to.x - direction.from.x, dy = direction.to.y - direction.from.y;
    if ((dx == 0 && dy == 0) || !InsideImage(x, y, width, height)) return kNothingFound;
    const int rowBytes = EffectiveStride(width, stride);
    if (image[static_cast<long>(y) * rowBytes + x] != kDark) return kNothingFound;
    // Each side's dark run within the direction's length; the first non-dark point may lie past it.
    const int reach = std::min(std::max(std::abs(dx), std::abs(dy)) + 1, width + height);
    const int before = DarkPointsAlong(image, width, height, stride, x, y, x - dx, y - dy, reach, start);
    const int after = DarkPointsAlong(image, width, height, stride, x, y, x + dx, y + dy, reach, end);
    if (before + after == 0) return kNothingFound;
    return before + after;
}

// Tests for a dark core followed by light, dark, light and dark runs in the proportions 3:1:1:1:1,
// measured from the far side of the core outwards along the direction. Only this one side of the
// finder is examined.
int MatchFinderProfile(const std::uint8_t* image, int width, int height, int stride, int x, int y,
                       const Segment& direction, Point* start, Point* edge, double* moduleSize) {
    Point s{}, e{};
    const int m = DarkRunAlong(image, width, height, stride, x, y, direction, &s, &e);
    if (m == kNoMemory) return kNoMemory;
    if (m <= kShortestCoreRun) return kNothingFound;
    // Set as soon as a core is found, even if the profile is then refused, so a caller may use it
    // only after a return of 0. The edge point and module size are written on success alone.
    if (start != nullptr) *start = s;
    try {
        // The core must fill at least two sevenths of the profile, which makes the whole at most
        // 3.5 times the core. Sampling four core lengths thus reaches past the outer dark run,
        // which is needed because a run cut off at the end is not counted.
        const int count = 4 * m;
        std::vector<std::uint8_t> samples(static_cast<std::size_t>(count));
        std::vector<Point> points(static_cast<std::size_t>(count));
        std::vector<int> runs(static_cast<std::size_t>(count));
        const int taken = SampleAlongLineWithPoints(image, width, height, stride, s.x, s.y, e.x, e.y, samples.data(),
                                                    points.data(), count, count, kLight);
        if (RunLengthsFromDark(samples.data(), taken, runs.data()) < 5) return kNothingFound;
        const long long t = static_cast<long long>(runs[0]) + runs[1] + runs[2] + runs[3] + runs[4];
        // With t as seven modules, the core may measure 2 to 4 of them. Runs 12, 4, 4, 4, 4 give t
        // = 28: 56 <= 84 and 84 <= 112 hold, and the module size becomes 4. Integer products avoid
        // rounding at the limits.
        if (2 * t > 7LL * runs[0] || 7LL * runs[0] > 4 * t) return kNothingFound;
        // Each of the four outer runs may measure from a third of a module up to one and a half.
        // For t = 28 that accepts runs of 2 to 6 samples.
        for (int k = 1; k <= 4; ++k)
            if (t > 21LL * runs[k] || 14LL * runs[k] > 3 * t) return kNothingFound;
        // Guards the index into `points` below, of which only the first `taken` entries have been
        // filled.
        if (t >= taken) return kNothingFound;
        if (edge != nullptr) *edge = points[static_cast<std::size_t>(t)];
        if (moduleSize != nullptr) *moduleSize = static_cast<double>(t) / 7.0;
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
    return kOk;
}

// The direction runs from q to p, so the profile is read through p and away from q, where a
// finder's rings are not confused with the symbol's contents. Returns 1 for any failure, so that
// the results can be added up as bits of a code.
int LacksFinderProfile(const std::uint8_t* image, int width, int height, int stride, Point p, Point q) {
    return MatchFinderProfile(image, width, height, stride, p.x, p.y, Segment{q, p}, nullptr, nullptr, nullptr) != kOk
               ? 1
               : 0;
}

// For p to q running right, the turned vector points up, to the outside of a clockwise symbol. The
// same direction serves both finders, so both edge points lie on one side, and exchanging p and q
// would search the opposite side. The module size is the mean of the two.
int EdgeLineBetweenFinders(const std::uint8_t* image, int width, int height, int stride, Point p, Point q,
                           Segment* edge, double* moduleSize) {
    const Segment outward = DirectionLine(Rot(Minus(p, q)));
    Point ep{}, eq{};
    double sp = 0.0, sq = 0.0;
    if (MatchFinderProfile(image, width, height, stride, p.x, p.y, outward, nullptr, &ep, &sp) != kOk ||
        MatchFinderProfile(image, width, height, stride, q.x, q.y, outward, nullptr, &eq, &sq) != kOk)
        return kNothingFound;
    if (edge != nullptr) *edge = Segment{ep, eq};
    if (moduleSize != nullptr) *moduleSize = (sp + sq) / 2.0;
    return kOk;
}

// The odd corner has no finder profile to follow, so its edge point is simply the end of the dark
// run through it. The module size comes from the finder alone. The edge runs from the odd corner
// to the finder, in clockwise order like the others.
int EdgeLineFromOddCorner(const std::uint8_t* image, int width, int height, int stride, Point odd, Point finder,
                          Segment* edge, double* moduleSize) {
    const Segment outward = DirectionLine(Rot(Minus(odd, finder)));
    Point start{}, ep{}, eq{};
    double size = 0.0;
    if (DarkRunAlong(image, width, height, stride, odd.x, odd.y, outward, &start, &ep) <= 0) return kNothingFound;
    if (MatchFinderProfile(image, width, height, stride, finder.x, finder.y, outward, nullptr, &eq, &size) != kOk)
        return kNothingFound;
    // Measured again square to the edge just found, which is truer than the first guess of the direction.
    double across = 0.0;
    // If this second measurement fails, the first size stays; the edge points are not changed in
    // either case.
    if (MatchFinderProfile(image, width, height, stride, finder.x, finder.y, DirectionLine(Rot(Minus(ep, eq))), nullptr,
                           nullptr, &across) == kOk)
        size = across;
    if (edge != nullptr) *edge = Segment{ep, eq};
    if (moduleSize != nullptr) *moduleSize = size;
    return kOk;
}

// The counterpart of EdgeLineFromOddCorner with the finder as the first point. Keeping this order
// makes the turned vector point outwards and the edge run clockwise; calling the other function
// with swapped points would not do.
int EdgeLineToOddCorner(const std::uint8_t* image, int width, int height, int stride, Point finder, Point odd,
                        Segment* edge, double* moduleSize) {
    const Segment outward = DirectionLine(Rot(Minus(finder, odd)));
    Point start{}, ep{}, eq{};
    double size = 0.0;
    if (MatchFinderProfile(image, width, height, stride, finder.x, finder.y, outward, nullptr, &ep, &size) != kOk)
        return kNothingFound;
    if (DarkRunAlong(image, width, height, stride, odd.x, odd.y, outward, &start, &eq) <= 0) return kNothingFound;
    double across = 0.0;
    if (MatchFinderProfile(image, width, height, stride, finder.x, finder.y, DirectionLine(Rot(Minus(ep, eq))), nullptr,
                           nullptr, &across) == kOk)
        size = across;
    if (edge != nullptr) *edge = Segment{ep, eq};
    if (moduleSize != nullptr) *moduleSize = size;
    return kOk;
}

// Reorders the caller's array in place, possibly even when the quad is then refused. On success
// the odd corner is points[0] and the three finders follow clockwise.
int ValidateFinderQuad(const std::uint8_t* image, int width, int height, int stride, Point points[4]) {
    if (points == nullptr) return kBadArgument;
    const int ordered = OrderQuadCorners(points);
    if (ordered != kOk) return ordered;
    // A positive turn at all four corners means a convex quad in clockwise order with no three
    // neighbouring points on one line.
    for (int i = 0; i < 4; ++i)
        if (Cross(points[i], points[(i + 1) % 4], points[(i + 2) % 4]) <= 0) return kNothingFound;
    // One bit per corner, set when the profile is missing. Exactly one bit must be set: a code of
    // 2 names points[2], and the rotation below gives the order 2, 3, 0, 1.
    const int code = 8 * LacksFinderProfile(image, width, height, stride, points[0], points[1]) +
                     4 * LacksFinderProfile(image, width, height, stride, points[1], points[2]) +
                     2 * LacksFinderProfile(image, width, height, stride, points[2], points[3]) +
                     LacksFinderProfile(image, width, height, stride, points[3], points[0]);
    int first;
    switch (code) {
        case 8: first = 0; break;
        case 4: first = 1; break;
        case 2: first = 2; break;
        case 1: first = 3; break;
        default: return kNothingFound;
    }
    std::rotate(points, points + first, points + 4);
    // `h` and `o` are the squared sides at the odd corner, `l` and `m` those between finders.
    const long long h = SquaredDistance(points[0], points[1]), l = SquaredDistance(points[1], points[2]);
    const long long m = SquaredDistance(points[2], points[3]), o = SquaredDistance(points[3], points[0]);
    if (h < kMinimumSquaredSpacing || l < kMinimumSquaredSpacing || m < kMinimumSquaredSpacing ||
        o < kMinimumSquaredSpacing)
        return kNothingFound;
    // The same limits as in GroupOfThree. For a finder side of 60 pixels, a side at the odd corner
    // may measure from 30 to 180. Sides of the same kind may differ by a factor of two.
    const bool sidesFit = 9 * l >= h && 4 * h >= l && 9 * m >= h && 4 * h >= m && 4 * o >= h && 4 * h >= o &&
                          4 * m >= l && 4 * l >= m && 4 * o >= l && 9 * l >= o && 4 * o >= m && 9 * m >= o;
    if (!sidesFit) return kNothingFound;
    const Point s01 = Minus(points[1], points[0]), s12 = Minus(points[2], points[1]);
    const Point s23 = Minus(points[3], points[2]), s30 = Minus(points[0], points[3]);
    // The squared cosine is at most 1/2 at the three finders, which allows angles of 45 to 135
    // degrees. At the odd corner 3/4 is allowed, giving 30 to 150 degrees.
    if (2 * SquaredCosine(s01, s12) > 1.0 || 2 * SquaredCosine(s12, s23) > 1.0 || 2 * SquaredCosine(s23, s30) > 1.0 ||
        4 * SquaredCosine(s30, s01) > 3.0)
        return kNothingFound;
    return kOk;
}

int BuildCandidateFromQuad(const std::uint8_t* image, int width, int height, int stride, const Point points[4],
                           GrowArray* records) {
    if (points == nullptr || records == nullptr) return kBadArgument;
    // Works on a copy because the validation reorders its points.
    Point quad[4] = {points[0], points[1], points[2], points[3]};
    if (ValidateFinderQuad(image, width, height, stride, quad) != kOk) return kNothingFound;
    const Image im{image, width, height, stride};
    LocatedSymbol record = EmptyLocatedSymbol();
    // Shifts by one corner: validation leaves the odd corner at index 0, while the record keeps it
    // at reference 3.
    for (int i = 0; i < 4; ++i) record.reference[i] = quad[(i + 1) % 4];
    for (int edge : {kTopEdge, kRightEdge, kBottomEdge, kLeftEdge})
        if (BuildEdge(im, &record, edge, false) != kOk) return kNothingFound;
    bool full = false;
    return AppendRecord(records, record, &full) ? kOk : kNoMemory;
}

// Runs the hypotheses of a single pair or triple. Returns the list's total count, or a negative
// code if the group was refused or memory ran out.
int BuildCandidatesFromGroup(const std::uint8_t* image, int width, int height, int stride, const Point* points,
                             int groupSize, GrowArray* records) {
    if (points == nullptr || records == nullptr || (groupSize != 2 && groupSize != 3)) return kBadArgument;
    const Image im{image, width, height, stride};
    bool full = false;
    return groupSize == 2 ? GroupOfTwo(im, points[0], points[1], records, &full)
                          : GroupOfThree(im, points[0], points[1], points[2], records, &full);
}

// Tries quads, then triples, then pairs, so the best supported candidates claim the limited places
// first. Smaller groups are tried even when a larger one succeeded: five points give 5 quads, 10
// triples and 10 pairs. The caller's point list is itself shortened by the filter below.
int BuildLocatedSymbols(const std::uint8_t* image, int width, int height, int stride, GrowArray* finderPoints,
                        GrowArray* records) {
    if (image == nullptr || finderPoints == nullptr || records == nullptr || width <= 0 || height <= 0)
        return kBadArgument;
    const int rowBytes = EffectiveStride(width, stride);
    // A core centre on a light pixel is no core: drop it, the last point taking its place.
    for (int i = 0; i < finderPoints->count;) {
        // A point outside the image is not dropped here, but its profile and dark run tests fail
        // later, so no candidate can be built on it.
        const Point p = *GrowArrayAt<Point>(finderPoints, i);
        if (InsideImage(p.x, p.y, width, height) && image[static_cast<long>(p.y) * rowBytes + p.x] != kDark) {
            *GrowArrayAt<Point>(finderPoints, i) = *GrowArrayAt<Point>(finderPoints, finderPoints->count - 1);
            --finderPoints->count;
        } else {
            ++i;
        }
    }
    // Bounds the number of combinations, which grows with the fourth power of the count. Points
    // beyond the limit are ignored, so those at the front of the list take precedence.
    const int n = std::min(finderPoints->count, kMaxGroupPoints);
    const Point* p = GrowArrayAt<Point>(finderPoints, 0);
    const Image im{image, width, height, stride};
    bool full = false;
    if (n > 3)
        for (int i = 0; i < n && !full; ++i)
            for (int j = i + 1; j < n && !full; ++j)
                for (int k = j + 1; k < n && !full; ++k)
                    for (int l = k + 1; l < n && !full; ++l) {
                        const Point quad[4] = {p[i], p[j], p[k], p[l]};
                        if (BuildCandidateFromQuad(image, width, height, stride, quad, records) == kNoMemory)
                            return kNoMemory;
                        // BuildCandidateFromQuad does not report a full list, so the count is
                        // checked here. Once set, the flag also ends the loops for triples and
                        // pairs.
                        full = records->count >= kMaxLocatedSymbols;
                    }
    if (n > 2)
        for (int i = 0; i < n && !full; ++i)
            for (int j = i + 1; j < n && !full; ++j)
                for (int k = j + 1; k < n && !full; ++k)
                    if (GroupOfThree(im, p[i], p[j], p[k], records, &full) == kNoMemory) return kNoMemory;
    if (n > 1)
        for (int i = 0; i < n && !full; ++i)
            for (int j = i + 1; j < n && !full; ++j)
                if (GroupOfTwo(im, p[i], p[j], records, &full) == kNoMemory) return kNoMemory;
    return records->count;
}

}  // namespace hanxin
