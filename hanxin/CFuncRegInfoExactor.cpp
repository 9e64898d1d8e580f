// Function information from the image: corner lines from the finder edges, module sizes from the
// finder rings, strip sampling along those lines, and Reed-Solomon correction of strip pairs.
#include "hanxin/CFuncRegInfoExactor.h"

#include <cstring>

#include "hanxin/BresenhamLine.h"
#include "hanxin/LineGeometry.h"
#include "hanxin/NetNodeHelpers.h"

namespace hanxin {
namespace {

// Each corner goes through the same chain: two lines through its reference point, a module size
// along each line, then 17 samples into its row of strips_. Read adds one corner at a time and
// tries only the pairs that the new strip makes possible, so decoding can stop after two corners.
// The image fields and strips_ are the shared state: SetImage has to run before SampleCorner, and
// TryDecodePairs expects the strips it joins to have been sampled for the same symbol. A corner
// that cannot be measured stays unreadable and does not end the reading.
constexpr int kScanPoints = 5;           // scan points on each side of the corner
constexpr int kFailuresInARow = 3;       // a crossing group stops after this many failures in a row
constexpr int kFinderRunReach = 200;     // pixels walked outward over the finder rings
constexpr int kInnerEdgeReach = 60;      // pixels walked inward to the core's inner edge
constexpr int kModulesPerCrossing = 7;   // core (3) and four rings
// Eight unreadable modules are still accepted. A strip that was never sampled holds 17 of them, so
// a pair containing one is refused before correction.
constexpr int kMostUnreadable = 8;
constexpr int kHighestVersion = 84;

Segment Reversed(const Segment& s) { return SwapSegmentEnds(s.from.x, s.from.y, s.to.x, s.to.y); }

// The line gives only the direction; the distance is counted in pixels from origin, and a negative
// one goes against the line.
Point Along(const Segment& line, double distance, Point origin) {
    Point out{};
    PointAlongDirection(line.from.x, line.from.y, line.to.x, line.to.y, distance, origin.x, origin.y, &out);
    return out;
}

bool SameEnds(const Segment& s) { return s.from.x == s.to.x && s.from.y == s.to.y; }

}  // namespace

void CFuncRegInfoExactor::SetImage(const std::uint8_t* image, int width, int height, int stride) {
    image_ = image;
    width_ = width;
    height_ = height;
    stride_ = EffectiveStride(width, stride);
}

bool CFuncRegInfoExactor::Usable(Point p) const { return InsideImage(p.x, p.y, width_, height_); }

int CFuncRegInfoExactor::Read(const std::uint8_t* image, int width, int height, int stride,
                              const LocatedSymbol& symbol, int* version, int* level, int* mask) {
    SetImage(image, width, height, stride);
    if (CheckCorners(symbol) != kOk) return kBadArgument;
    // The corner order matters to TryDecodePairs, which takes the number of strips read as the
    // sign of which strips are filled.
    for (int corner = 0; corner < 4; ++corner) {
        SampleCorner(symbol, corner);
        if (TryDecodePairs(corner + 1, version, level, mask)) return kOk;
    }
    return kUnreadable;
}

int CFuncRegInfoExactor::CheckCorners(const LocatedSymbol& symbol) const {
    if (image_ == nullptr || width_ <= 0 || height_ <= 0) return kBadArgument;
    const Point* r = symbol.reference;
    // Corners 0 and 2 carry one half of the word and corners 1 and 3 the other, so each diagonal
    // needs a usable point. This also gives every usable corner at least one usable neighbour,
    // which CornerLines needs.
    if (!Usable(r[0]) && !Usable(r[2])) return kBadArgument;
    if (!Usable(r[1]) && !Usable(r[3])) return kBadArgument;
    for (int i = 0; i < 4; ++i)
        if (Usable(r[i]) && Usable(r[(i + 1) % 4]) && SameEnds(symbol.edges[i])) return kBadArgument;
    return kOk;
}

void CFuncRegInfoExactor::SampleCorner(const LocatedSymbol& symbol, int corner) {
    corner &= 3;
    // The strip is cleared before any early return; otherwise readings from an earlier symbol
    // could be paired with strips of this one.
    std::memset(strips_[corner], kUnreadableModule, kInfoStripLength);
    const Point p = symbol.reference[corner];
    if (image_ == nullptr || !Usable(p)) return;
    Segment a{}, b{};
    if (CornerLines(symbol, corner, &a, &b) != kOk) return;
    double sizeA = 0.0, sizeB = 0.0;
    if (ModuleSizes(corner, p, a, b, &sizeA, &sizeB) != kOk) return;
    SampleInfoModules(corner, p, a, b, sizeA, sizeB);
}

// Line A runs along the symbol's left or right side, line B along its top or bottom, each in the
// direction the strip readings need.
int CFuncRegInfoExactor::CornerLines(const LocatedSymbol& symbol, int corner, Segment* a, Segment* b) const {
    // A side's edge is used only if the neighbouring corner at its other end is usable. With one
    // neighbour missing, the second line is built perpendicular to the first.
    const Point* r = symbol.reference;
    const Segment* e = symbol.edges;
    bool haveA = false, haveB = false;
    switch (corner) {
        case 0:
            if ((haveA = Usable(r[3]))) *a = Reversed(e[kLeftEdge]);
            if ((haveB = Usable(r[1]))) *b = Reversed(e[kTopEdge]);
            break;
        case 1:
            if ((haveA = Usable(r[2]))) *a = Reversed(e[kRightEdge]);
            if ((haveB = Usable(r[0]))) *b = e[kTopEdge];
            break;
        case 2:
            if ((haveA = Usable(r[1]))) *a = Reversed(e[kRightEdge]);
            if ((haveB = Usable(r[3]))) *b = Reversed(e[kBottomEdge]);
            break;
        default:
            if ((haveA = Usable(r[0]))) *a = e[kLeftEdge];
            if ((haveB = Usable(r[2]))) *b = Reversed(e[kBottomEdge]);
            break;
    }
    if (haveA && !haveB) *b = PerpendicularSegment(a->from.x, a->from.y, a->to.x, a->to.y, a->from.x, a->from.y);
    // Line B is derived from A by a quarter turn, so deriving A from B needs the opposite turn,
    // which is the same perpendicular reversed.
    if (haveB && !haveA)
        *a = Reversed(PerpendicularSegment(b->from.x, b->from.y, b->to.x, b->to.y, b->from.x, b->from.y));
    return haveA || haveB ? kOk : kInternalError;
}

int CFuncRegInfoExactor::ModuleSizes(int corner, Point p, const Segment& a, const Segment& b, double* sizeA,
                                     double* sizeB) const {
    // Along A the rings lie outward for the finders at corners 0 and 2 only against A's direction.
    const Segment measureA = (corner == 0 || corner == 2) ? Reversed(a) : a;
    *sizeB = MeasureModuleSize(p, a, b);
    *sizeA = MeasureModuleSize(p, b, measureA);
    // Zero means that no crossing was measured. One missing size is taken from the other, which
    // treats the modules as square; with both missing there is no scale to sample with.
    if (*sizeA == 0.0 && *sizeB == 0.0) return kInternalError;
    if (*sizeA == 0.0) *sizeA = *sizeB;
    if (*sizeB == 0.0) *sizeB = *sizeA;
    return kOk;
}

double CFuncRegInfoExactor::MeasureModuleSize(Point p, const Segment& scan, const Segment& measure) const {
    const int dx = scan.to.x - scan.from.x, dy = scan.to.y - scan.from.y;
    Point forward[kScanPoints], backward[kScanPoints];
    const int nf = BresenhamPoints(p.x, p.y, p.x + dx, p.y + dy, forward, kScanPoints, kScanPoints);
    const int nb = BresenhamPoints(p.x, p.y, p.x - dx, p.y - dy, backward, kScanPoints, kScanPoints);
    double total = 0.0;
    int crossings = 0;
    CollectCrossings(forward, nf, measure, &total, &crossings);
    CollectCrossings(backward, nb, measure, &total, &crossings);
    // The mean crossing length covers seven modules: crossings of 41, 42 and 43 pixels give 126 /
    // 3 / 7 = 6 pixels a module.
    return crossings == 0 ? 0.0 : total / crossings / kModulesPerCrossing;
}

void CFuncRegInfoExactor::CollectCrossings(const Point* scanPoints, int count, const Segment& measure, double* total,
                                           int* crossings) const {
    int failures = 0;
    for (int i = 0; i < count && failures < kFailuresInARow; ++i) {
        Point outer{}, inner{};
        // A crossing counts only if both walks succeed, since its length runs from the outermost
        // ring's far edge to the core's opposite edge. The totals carry over from the forward to
        // the backward group, but the failure count starts afresh.
        if (MeasureFinderRuns(scanPoints[i], measure, &outer) && InnerEdge(scanPoints[i], measure, &inner)) {
            *total += PointDistance(outer, inner);
            ++*crossings;
            failures = 0;
        } else {
            ++failures;
        }
    }
}

bool CFuncRegInfoExactor::MeasureFinderRuns(Point start, const Segment& measure, Point* end) const {
    const int dx = measure.to.x - measure.from.x, dy = measure.to.y - measure.from.y;
    if (dx == 0 && dy == 0) return false;
    // The walk's points are made as the runs are read: most measurements stop after a few.
    constexpr int count = kFinderRunReach;
    BresenhamSteps walk(start.x, start.y, start.x + dx, start.y + dy);
    int walked = 0;  // index of walk.At()
    Point previous{};
    // The walk only moves forward, so the index passed in must never decrease; a smaller one would
    // return the current point instead of the earlier one.
    auto point = [&](int i) {
        while (walked < i) {
            previous = walk.At();
            walk.Step();
            ++walked;
        }
        return walk.At();
    };
    // Reads the pixel without a bounds check, so inside(i) has to be tested first, as the loops
    // below do.
    auto dark = [&](int i) {
        const Point p = point(i);
        return image_[static_cast<long>(p.y) * stride_ + p.x] == kDark;
    };
    auto inside = [&](int i) { return Usable(point(i)); };
    int i = 0;
    while (i < count && inside(i) && dark(i)) ++i;
    int runs[4];
    // After the rest of the core, the four runs are light, dark, light, dark. Leaving the image
    // also ends a run, but using up the reach fails, because that run's length would be cut short.
    for (int r = 0; r < 4; ++r) {
        const bool wantDark = (r % 2) == 1;
        int length = 0;
        while (i < count && inside(i) && dark(i) == wantDark) ++i, ++length;
        if (i >= count) return false;  // the run did not end within reach
        runs[r] = length;
    }
    for (int r = 0; r + 1 < 4; ++r) {
        const int l = runs[r], next = runs[r + 1];
        // Neighbouring rings may differ by about a factor of two: with next = 5, the run before it
        // may be 3 to 10 pixels long.
        if (l > 2 * next || l < static_cast<int>(next / 2.0 + 0.5)) return false;
    }
    // The index is still 0 only when the start lies outside the image, and then there is no
    // previous point to return.
    if (i == 0) return false;
    point(i);  // the walk stands at point i (already read), so `previous` is point i - 1
    *end = previous;
    return true;
}

bool CFuncRegInfoExactor::InnerEdge(Point start, const Segment& measure, Point* end) const {
    const int dx = measure.to.x - measure.from.x, dy = measure.to.y - measure.from.y;
    if (dx == 0 && dy == 0) return false;
    BresenhamSteps walk(start.x, start.y, start.x - dx, start.y - dy);
    // The start must itself be dark, or there is no core to walk through. Outside the image
    // SampleModule gives 2, so the image border ends the core just as a light pixel does.
    if (SampleModule(walk.At()) != 1) return false;
    for (int i = 1; i < kInnerEdgeReach; ++i) {
        const Point last = walk.At();
        walk.Step();
        if (SampleModule(walk.At()) != 1) {
            *end = last;
            return true;
        }
    }
    return false;
}

void CFuncRegInfoExactor::SampleInfoModules(int corner, Point p, const Segment& a, const Segment& b, double sizeA,
                                            double sizeB) {
    std::uint8_t* strip = strips_[corner];
    Point base{}, second{};
    // Each strip is an L of nine modules and then eight, on the lines eight modules in from the
    // symbol's sides. Points 0 to 2 sit at module 5, so the offset is 3; point 3 sits at module 1,
    // so it is 7. At corner 0, i = 8 lies at 3 along A and -3 along B, and i = 9 at 2 and -3, so
    // the bend is read once.
    switch (corner) {
        case 0:
            base = Along(a, 3 * sizeA, p);
            second = Along(b, -3 * sizeB, p);
            for (int i = 0; i < 9; ++i) strip[i] = SampleModule(Along(b, (5 - i) * sizeB, base));
            for (int i = 9; i < kInfoStripLength; ++i) strip[i] = SampleModule(Along(a, (11 - i) * sizeA, second));
            break;
        case 1:
            base = Along(b, -3 * sizeB, p);
            second = Along(a, -3 * sizeA, p);
            for (int i = 0; i < 9; ++i) strip[i] = SampleModule(Along(a, (5 - i) * sizeA, base));
            for (int i = 9; i < kInfoStripLength; ++i) strip[i] = SampleModule(Along(b, (i - 11) * sizeB, second));
            break;
        case 2:
            base = Along(a, 3 * sizeA, p);
            second = Along(b, -3 * sizeB, p);
            for (int i = 0; i < 9; ++i) strip[i] = SampleModule(Along(b, (5 - i) * sizeB, base));
            for (int i = 9; i < kInfoStripLength; ++i) strip[i] = SampleModule(Along(a, (11 - i) * sizeA, second));
            break;
        default:
            base = Along(b, 7 * sizeB, p);
            second = Along(a, 7 * sizeA, p);
            for (int i = 0; i < 9; ++i) strip[i] = SampleModule(Along(a, (i - 1) * sizeA, base));
            for (int i = 9; i < kInfoStripLength; ++i) strip[i] = SampleModule(Along(b, (15 - i) * sizeB, second));
            break;
    }
}

std::uint8_t CFuncRegInfoExactor::SampleModule(Point p) const {
    if (!Usable(p)) return kUnreadableModule;
    return image_[static_cast<long>(p.y) * stride_ + p.x] == kDark ? 1 : 0;
}

bool CFuncRegInfoExactor::TryDecodePairs(int stripsRead, int* version, int* level, int* mask) const {
    // Corners 0 and 2 carry the first half of the word, corners 1 and 3 the second.
    static constexpr int kPairs[][2] = {{0, 1}, {2, 1}, {0, 3}, {2, 3}};
    int first = 0, last = -1;
    // Each count selects only the pairs that include the newest strip: the third strip adds (2,1),
    // the fourth adds (0,3) and (2,3). A single strip has no partner yet.
    switch (stripsRead) {
        case 2: first = last = 0; break;
        case 3: first = last = 1; break;
        case 4: first = 2, last = 3; break;
        default: return false;
    }
    for (int i = first; i <= last; ++i) {
        // Decoding changes the word in place, so every pair gets a fresh copy and the strips keep
        // their unreadable marks for later pairs.
        std::uint8_t word[kInfoWordLength];
        JoinHalves(kPairs[i][0], kPairs[i][1], word);
        if (DecodeInfoBits(word, version, level, mask)) return true;
    }
    return false;
}

void CFuncRegInfoExactor::JoinHalves(int first, int second, std::uint8_t word[kInfoWordLength]) const {
    std::memcpy(word, strips_[first], kInfoStripLength);
    std::memcpy(word + kInfoStripLength, strips_[second], kInfoStripLength);
}

bool CFuncRegInfoExactor::DecodeInfoBits(std::uint8_t word[kInfoWordLength], int* version, int* level,
                                         int* mask) const {
    int unreadable = 0;
    for (int i = 0; i < kInfoWordLength; ++i)
        if (word[i] == kUnreadableModule) {
            // Unreadable modules become light so that the correction sees only bits; a wrong guess
            // is left for it to repair.
            word[i] = 0;
            ++unreadable;
        }
    if (unreadable > kMostUnreadable) return false;
    int v = 0, l = 0, m = 0;
    if (DecodeFunctionInformation(word, &v, &l, &m) != kOk || v < 1 || v > kHighestVersion) return false;
    // The outputs are written only after the version has passed its range check, so a refused word
    // leaves them untouched. Null outputs are skipped.
    if (version != nullptr) *version = v;
    if (level != nullptr) *level = l;
    if (mask != nullptr) *mask = m;
    return true;
}

}  // namespace hanxin
