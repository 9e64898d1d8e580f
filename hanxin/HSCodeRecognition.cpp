// The recognition loop over candidate symbols, with the geometric checks and completions that let a
// symbol with damaged or cut-off finders still be read.
#include "hanxin/HSCodeRecognition.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "hanxin/CFuncRegInfoExactor.h"
#include "hanxin/CLocatePoints.h"
#include "hanxin/LineGeometry.h"
#include "hanxin/VersionLib.h"

namespace hanxin {
namespace {

// Pixel distances of a version 11 symbol at 5 pixels a module.
constexpr double kReferenceSpacing = 160.0;   // reference points 0-1 and 1-2 (32 modules)
constexpr double kHalfDiagonal = 113.12;      // half the diagonal 0-2
constexpr double kOddCornerOffset = 20.0;     // reference point 3 against 0 and 2 (4 modules)
constexpr double kEdgeOffset = 27.5;          // core centre to the symbol's outer edge (5.5 modules)
constexpr double kFarEdgeOffset = 187.5;      // reference point 2 to the left edge (37.5 modules)
constexpr int kRefineReach = 20;              // rows or columns scanned either side of a point
constexpr int kLargestRefineStep = 225;       // squared: a refinement moves a point less than 15 pixels

struct Vec {
    double x = 0.0;
    double y = 0.0;
};

// u(v): false for an empty vector.
bool Unit(double dx, double dy, Vec* out) {
    const double length = std::hypot(dx, dy);
    if (length == 0.0) return false;
    *out = Vec{dx / length, dy / length};
    return true;
}
// The direction runs from b towards a, so UnitOf(p[0], p[1]) points from P1 to P0.
bool UnitOf(Point a, Point b, Vec* out) { return Unit(a.x - b.x, a.y - b.y, out); }
// A quarter turn, clockwise on screen with y downwards.
Vec Rot(Vec v) { return Vec{-v.y, v.x}; }
Point Offset(Point p, Vec u, double distance) {
    return Point{RoundHalfUp(p.x + distance * u.x), RoundHalfUp(p.y + distance * u.y)};
}
Point Plus(Point a, Point b) { return Point{a.x + b.x, a.y + b.y}; }
Point Minus(Point a, Point b) { return Point{a.x - b.x, a.y - b.y}; }

// Works directly on the record: the methods are const but write through p, so a later step sees
// the points an earlier one placed. A point counts as known when it lies inside the image.
struct Completion {
    const std::uint8_t* image;
    int width;
    int height;
    int stride;
    Point* p;  // the record's four reference points

    bool In(int i) const { return InsideImage(p[i].x, p[i].y, width, height); }
    // A new point is kept only when it lies inside the image.
    void Take(int i, Point candidate) const {
        if (InsideImage(candidate.x, candidate.y, width, height)) p[i] = candidate;
    }
    void Refine(int i, Segment a, Segment b) const { RefineCornerByEdges(image, width, height, stride, &p[i], a, b); }
    Segment Line(int from, int to) const { return Segment{p[from], p[to]}; }
    // The line (P0, P1) turned a quarter at P1: from P1 down the right side.
    Segment TurnedAtP1() const { return PerpendicularSegment(p[0].x, p[0].y, p[1].x, p[1].y, p[1].x, p[1].y); }

    // P1 = P(origin) + 160 u(rot(direction of the edge line)); false when the edge line is not built.
    bool P1AlongTurnedEdge(const Segment& edge, int origin) const {
        Vec u;
        if (!Unit(edge.to.x - edge.from.x, edge.to.y - edge.from.y, &u)) return false;
        // The turn gives the right side because the bottom edge runs right to left and the left
        // edge upwards, as RecomputeEdgeLines builds them. True means only that the edge had a
        // direction; Take may still have refused the point.
        Take(1, Offset(p[origin], Rot(u), kReferenceSpacing));
        return true;
    }
    void P0FromP1P2() const {
        Vec u;
        // The direction 1 to 2 turned a quarter clockwise points to P0: P1 (300,100) and P2
        // (300,260) give u = (-1,0) and P0 = (140,100).
        if (In(1) && In(2) && Unit(-(p[2].y - p[1].y), p[2].x - p[1].x, &u)) Take(0, Offset(p[1], u, kReferenceSpacing));
    }
    void P2FromP0P1() const {
        Vec u;
        // The same turn applied to 0 to 1: P0 (140,100) and P1 (300,100) give u = (0,1) and P2 =
        // (300,260).
        if (In(0) && In(1) && Unit(-(p[1].y - p[0].y), p[1].x - p[0].x, &u)) Take(2, Offset(p[1], u, kReferenceSpacing));
    }
    void P3FromP0P1P2() const {
        Vec u01, u21;
        if (!In(0) || !In(1) || !In(2) || !UnitOf(p[0], p[1], &u01) || !UnitOf(p[2], p[1], &u21)) return;
        // P3 lies 4 modules further left than P0 and 4 lower than P2, so x comes from one and y
        // from the other: P0 (140,100) and P2 (300,260) give (120,280). Taking single components
        // presumes a nearly upright symbol.
        Take(3, Point{RoundHalfUp(p[0].x + kOddCornerOffset * u01.x), RoundHalfUp(p[2].y + kOddCornerOffset * u21.y)});
    }
};

// The edges run clockwise: top rightwards, right downwards, bottom leftwards, left upwards. P0
// (140,100), P1 (300,100), P2 (300,260) put them at y = 73, x = 328, y = 288 and x = 113. P3 is
// not used. The directions are tested before the first write, so coinciding points leave the old
// edges whole.
void RecomputeEdgeLines(LocatedSymbol* record) {
    const Point* p = record->reference;
    Vec u21, u10, u01;
    if (!UnitOf(p[1], p[2], &u21) || !UnitOf(p[1], p[0], &u10) || !UnitOf(p[0], p[1], &u01)) return;
    Vec u2from1;
    if (!UnitOf(p[2], p[1], &u2from1)) return;
    const Point top0 = Offset(p[0], u21, kEdgeOffset), top1 = Offset(p[1], u21, kEdgeOffset);
    record->edges[kTopEdge] = Segment{top0, top1};
    const Point right = Offset(p[1], u10, kEdgeOffset);
    record->edges[kRightEdge] = Segment{right, Plus(right, Minus(p[2], p[1]))};
    const Point bottom = Offset(p[2], u2from1, kEdgeOffset);
    record->edges[kBottomEdge] = Segment{bottom, Plus(bottom, Minus(p[0], p[1]))};
    const Point left = Offset(p[2], u01, kFarEdgeOffset);
    record->edges[kLeftEdge] = Segment{left, Plus(left, Minus(p[1], p[2]))};
}

bool Within(int value, int low, int high) { return value >= low && value <= high; }

}  // namespace

// The limits lie around 160 for the sides 0-1 and 1-2, and around 180 and 20 (160 + 20 and the
// offset of P3) for the sides that meet P3. Differences are signed, so a mirrored or upside-down
// outline fails. With no two neighbouring points inside the image there is nothing to test and the
// answer is true.
bool CheckCornerGeometry(int width, int height, const LocatedSymbol& record) {
    const Point* p = record.reference;
    auto in = [&](int i) { return InsideImage(p[i].x, p[i].y, width, height); };
    if (in(0) && in(1) && !(Within(p[1].x - p[0].x, 134, 186) && std::abs(p[1].y - p[0].y) <= 10)) return false;
    if (in(1) && in(2) && !(std::abs(p[2].x - p[1].x) <= 10 && Within(p[2].y - p[1].y, 134, 186))) return false;
    if (in(2) && in(3) && !(Within(p[2].x - p[3].x, 152, 208) && Within(p[3].y - p[2].y, 8, 32))) return false;
    if (in(3) && in(0) && !(Within(p[0].x - p[3].x, 8, 32) && Within(p[3].y - p[0].y, 152, 208))) return false;
    return true;
}

void CompleteCorners(const std::uint8_t* image, int width, int height, int stride, LocatedSymbol* record) {
    if (record == nullptr) return;
    const Completion c{image, width, height, stride, record->reference};
    Point* p = record->reference;
    // Taken once, before points are filled in, so the branch depends on what was located. Triples
    // are tested before pairs because a pair test would also match a triple. One point, none, or a
    // diagonal pair (0-2 or 1-3) is left as it is.
    const bool in0 = c.In(0), in1 = c.In(1), in2 = c.In(2), in3 = c.In(3);
    if (in0 && in1 && in2 && in3) return;
    if (in1 && in2 && in3) {
        c.P0FromP1P2();
    } else if (in0 && in2 && in3) {
        Vec u;
        // P1 lies on the perpendicular through the middle of the diagonal. P0 (140,100) and P2
        // (300,260) give the middle (220,180) and u = (0.707,-0.707), hence P1 = (300,100); the
        // opposite sign would land on the bottom left corner.
        if (Unit(-(p[0].y - p[2].y), p[0].x - p[2].x, &u)) {
            const Point middle{(p[0].x + p[2].x) / 2, (p[0].y + p[2].y) / 2};
            c.Take(1, Offset(middle, u, kHalfDiagonal));
        }
        c.Refine(1, c.Line(0, 1), c.Line(2, 1));
    } else if (in0 && in1 && in3) {
        c.P2FromP0P1();
        // The second profile direction comes from P0 and P1, the located points, and not from the
        // P2 estimate being refined.
        c.Refine(2, c.Line(0, 1), c.TurnedAtP1());
    } else if (in0 && in1 && in2) {
        c.P3FromP0P1P2();
        c.Refine(3, c.Line(0, 1), c.Line(2, 1));
    } else if (in0 && in1) {
        c.P2FromP0P1();
        // P2 is refined before P3 is derived, because P3 takes its height from P2 and would
        // inherit the error of the estimate.
        c.Refine(2, c.Line(0, 1), c.TurnedAtP1());
        c.P3FromP0P1P2();
        c.Refine(3, c.Line(0, 1), c.TurnedAtP1());
    } else if (in1 && in2) {
        c.P0FromP1P2();
        c.P3FromP0P1P2();
        c.Refine(3, c.Line(0, 1), c.Line(1, 2));
    } else if (in2 && in3) {
        // Points 2 and 3 are not level with each other, so their connecting line does not give the
        // symbol's direction; the bottom edge does. P1 has to come first, since P0 is computed
        // from P1 and P2.
        if (c.P1AlongTurnedEdge(record->edges[kBottomEdge], 2)) {
            c.P0FromP1P2();
            c.Refine(1, c.Line(0, 1), c.Line(2, 1));
            // Segments are directed: the profile for P0 runs from 1 to 0, leaving the symbol on
            // the left, where that for P1 runs from 0 to 1 and leaves on the right.
            c.Refine(0, c.Line(1, 0), c.Line(2, 1));
        }
    } else if (in0 && in3) {
        if (c.P1AlongTurnedEdge(record->edges[kLeftEdge], 0)) {
            c.P2FromP0P1();
            c.Refine(1, c.Line(0, 1), c.Line(2, 1));
            c.Refine(2, c.Line(0, 1), c.Line(1, 2));
        }
    } else {
        return;
    }
    // A candidate outside the image was not taken, so the test is repeated here; if a point is
    // still missing, the record keeps its earlier edges.
    if (c.In(0) && c.In(1) && c.In(2) && c.In(3)) RecomputeEdgeLines(record);
}

void RefineCornerByEdges(const std::uint8_t* image, int width, int height, int stride, Point* point,
                         const Segment& lineA, const Segment& lineB) {
    if (image == nullptr || point == nullptr || !InsideImage(point->x, point->y, width, height)) return;
    const int rowBytes = EffectiveStride(width, stride);
    const Point p = *point;
    auto light = [&](int x, int y) { return image[static_cast<long>(y) * rowBytes + x] == kLight; };
    // The middle of the 3-module core between the light point before it (S) and the finder's outer
    // edge (E), 7 modules further: (3E + 11S) / 14.
    auto coreMiddle = [&](int x, int y, const Segment& direction, Point* middle) {
        // The core's middle is 1.5 of the 7 modules from S, which is 3/14 of the way to E. At 5
        // pixels a module, S = 100 and E = 135 give (405 + 1100) / 14 = 107.
        Point s{}, e{};
        if (MatchFinderProfile(image, width, height, stride, x, y, direction, &s, &e, nullptr) != kOk) return false;
        *middle = Point{(3 * e.x + 11 * s.x) / 14, (3 * e.y + 11 * s.y) / 14};
        return true;
    };
    // One pass stores at most 39 middles: 20 going back, centre included, and 19 going forward.
    Point found[2 * kRefineReach];
    LineRecord lines[2];
    for (int pass = 0; pass < 2; ++pass) {
        const bool alongColumn = pass == 0;
        const Segment& direction = alongColumn ? lineA : lineB;
        const int centre = alongColumn ? p.y : p.x;
        const int size = alongColumn ? height : width;
        int count = 0;
        for (int side = 0; side < 2; ++side) {
            const int step = side == 0 ? -1 : 1;
            // The forward side starts at 1 so that the centre row or column is not weighted twice
            // in the fit.
            for (int k = side == 0 ? 0 : 1; k < kRefineReach; ++k) {
                const int at = centre + step * k;
                if (at < 0 || at >= size) break;
                const int x = alongColumn ? p.x : at, y = alongColumn ? at : p.y;
                // The first light pixel ends the walk on this side, which keeps it from running
                // into a neighbouring dark ring. The other side is still walked, even when the
                // point itself is light.
                if (light(x, y)) break;
                Point middle{};
                // A row or column whose profile does not match adds nothing, but the walk goes on.
                if (coreMiddle(x, y, direction, &middle)) found[count++] = middle;
            }
        }
        // Both lines are needed for an intersection, so a pass without a middle leaves the point
        // where it was.
        if (count == 0 || FitLine(found, count, &lines[pass]) != kOk) return;
    }
    Point q{};
    if (IntersectLineRecords(lines[0], lines[1], &q) != kOk) return;
    // The limit is strict: a move of (9,11) has 202 and is taken, one of (9,12) has 225 and is
    // refused.
    if (SquaredDistance(p, q) < kLargestRefineStep && InsideImage(q.x, q.y, width, height)) *point = q;
}

HSCodeRecognition::HSCodeRecognition(const std::uint8_t* image, int width, int height, int stride)
    : image_(image), width_(width), height_(height), stride_(EffectiveStride(width, stride)) {
    // listsReady_ means that both lists own storage; if the second cannot be made the first is
    // given back, so the destructor frees both or neither. GrowArray copies elements with memcpy,
    // so Point and LocatedSymbol must stay trivially copyable.
    listsReady_ = GrowArrayInit(&finderPoints_, sizeof(Point));
    if (listsReady_ && !GrowArrayInit(&records_, sizeof(LocatedSymbol))) {
        GrowArrayFree(&finderPoints_);
        listsReady_ = false;
    }
}

HSCodeRecognition::~HSCodeRecognition() {
    decoder_.reset();
    if (listsReady_) {
        GrowArrayFree(&finderPoints_);
        GrowArrayFree(&records_);
    }
}

const std::uint8_t* HSCodeRecognition::GetData() const { return decoder_ ? decoder_->Data() : nullptr; }

int HSCodeRecognition::GetDataLength() const { return decoder_ ? decoder_->Length() : 0; }

void HSCodeRecognition::GetCorners(Point out[4]) const {
    for (int i = 0; i < 4; ++i) out[i] = corners_[i];
}

int HSCodeRecognition::Run() {
    if (!listsReady_) return kNoMemory;
    // From here GetData answers null until a candidate decodes, so copy the bytes before running
    // again. corners_ is not reset: read GetCorners only after a 0 answer.
    decoder_.reset();
    GrowArrayClear(&finderPoints_);
    GrowArrayClear(&records_);
    failedMatrices_.clear();
    int result = LocateFinderPoints();
    if (result != kOk) return result;
    result = BuildCandidates();
    if (result != kOk) return result;
    return DecodeCandidates();
}

int HSCodeRecognition::LocateFinderPoints() {
    CLocatePoints locator(image_, width_, height_, stride_);
    const int found = locator.Locate(&finderPoints_);
    // Tested before the sign, which would turn a memory shortage into "nothing found".
    if (found == kNoMemory) return kNoMemory;
    return found > 0 ? kOk : kNothingFound;
}

int HSCodeRecognition::BuildCandidates() {
    const int built = BuildLocatedSymbols(image_, width_, height_, stride_, &finderPoints_, &records_);
    if (built == kNoMemory) return kNoMemory;
    return built > 0 ? kOk : kNothingFound;
}

int HSCodeRecognition::DecodeCandidates() {
    for (int i = 0; i < records_.count; ++i) {
        const int result = DecodeCandidate(GrowArrayAt<LocatedSymbol>(&records_, i));
        // The first symbol that decodes wins. A memory shortage ends the search too, while other
        // failures move on to the next candidate.
        if (result == kOk || result == kNoMemory) return result;
    }
    decoder_.reset();
    return kNothingFound;
}

int HSCodeRecognition::DecodeCandidate(LocatedSymbol* record) {
    int version = 0, level = 0, mask = 0;
    bool assumed = false;
    CFuncRegInfoExactor information;
    if (information.Read(image_, width_, height_, stride_, *record, &version, &level, &mask) != kOk) {
        // The outline is judged on the points as located, before CompleteCorners adds points that
        // would fit by construction.
        if (!CheckCornerGeometry(width_, height_, *record)) return kNothingFound;
        version = kCipherAreaVersion;
        level = kAssumedLevel;
        assumed = true;
    }
    if (version != kCipherAreaVersion) return kNothingFound;
    CompleteCorners(image_, width_, height_, stride_, record);
    const VersionInfo* info = VersionLib::Instance().Find(version, level);
    if (info == nullptr) return kNothingFound;
    // Kept in a member because HighSpeedDecoder holds a reference to it, just as it reads matrix_
    // in place.
    version_ = *info;
    const int n = version_.size;
    grid_.assign(static_cast<std::size_t>(n) * n, Point{});
    matrix_.assign(static_cast<std::size_t>(n) * n, 0);
    CCodewordGenerator generator(image_, width_, height_, stride_);
    generator.SetGreyImage(grey_);
    // Two samplings share grid_ and matrix_: first by corners, then by the alignment net, which is
    // tried both when the first mapping fails and when its matrix does not decode.
    if (generator.MapByCorners(*record, n, grid_.data(), matrix_.data()) == kOk) {
        const int result = DecodeSequence(n, assumed, mask);
        if (result == kNoMemory) return result;
        if (result == kOk) {
            for (int i = 0; i < 4; ++i) corners_[i] = record->reference[i];
            return kOk;
        }
    }
    if (SampleByAlignmentNet(generator, *record, n) != kOk) return kNothingFound;
    const int result = DecodeSequence(n, assumed, mask);
    if (result == kOk)
        for (int i = 0; i < 4; ++i) corners_[i] = record->reference[i];
    return result;
}

int HSCodeRecognition::SampleByAlignmentNet(const CCodewordGenerator& generator, const LocatedSymbol& record, int n) {
    return generator.MapByAlignmentNet(record, version_, grid_.data(), matrix_.data(), n);
}

// The sampled matrix, then the four one-pixel shifts of its sample points. Unread function
// information leaves the mask open: masks 1, 2 and 3 are tried on every matrix.
int HSCodeRecognition::DecodeSequence(int n, bool assumed, int mask) {
    static constexpr int kAssumedMasks[] = {1, 2, 3};
    const int* masks = assumed ? kAssumedMasks : &mask;
    const int maskCount = assumed ? 3 : 1;
    // Here -1 stands for the matrix as sampled, not for the shift code -1; 0 to 3 index
    // kShiftCodes. With an assumed mask this makes up to 5 x 3 = 15 attempts.
    for (int shift = -1; shift < 4; ++shift) {
        // Each shift starts from the unchanged grid_, so the shifts do not add up.
        if (shift >= 0) ResampleShifted(grid_.data(), matrix_.data(), n, kShiftCodes[shift]);
        for (int m = 0; m < maskCount; ++m) {
            const int result = DecodeOnce(n, masks[m]);
            if (result == kOk || result == kNoMemory) return result;
        }
    }
    return kNothingFound;
}

int HSCodeRecognition::DecodeOnce(int n, int mask) {
    decoder_.reset();
    const std::size_t modules = static_cast<std::size_t>(n) * n;
    // The result depends on the modules, mask, version and level, so equal keys repeat the old
    // failure without a decoder. The size is compared first because std::equal trusts matrix_ to
    // be as long as the record.
    for (const FailedMatrix& failed : failedMatrices_)
        if (failed.mask == mask && failed.version == version_.version && failed.level == version_.level &&
            failed.modules.size() == modules && std::equal(failed.modules.begin(), failed.modules.end(), matrix_.begin()))
            return failed.result;
    decoder_.reset(new (std::nothrow) HighSpeedDecoder(version_, mask, matrix_.data(), n));
    if (!decoder_) return kNoMemory;
    const int result = decoder_->Decode();
    // A memory shortage says nothing about the matrix, so it is not recorded as a failure.
    if (result != kOk && result != kNoMemory) {
        try {
            // The modules are copied because the next shift or mapping overwrites matrix_.
            failedMatrices_.push_back(FailedMatrix{
                version_.version, version_.level, mask, result,
                std::vector<std::uint8_t>(matrix_.begin(), matrix_.begin() + static_cast<std::ptrdiff_t>(modules))});
        } catch (const std::bad_alloc&) {
            // Only a shortcut: without the record the matrix is merely decoded again.
        }
    }
    return result;
}

void HSCodeRecognition::ResampleShifted(const Point* samplePoints, std::uint8_t* matrix, int n, int shift) const {
    if (samplePoints == nullptr || matrix == nullptr) return;
    // Code 2 reads a module sampled at (50,60) from (50,61). A code outside the four listed ones
    // moves nothing.
    const int dx = shift == -1 ? -1 : shift == 1 ? 1 : 0;
    const int dy = shift == -2 ? -1 : shift == 2 ? 1 : 0;
    for (int i = 0; i < n * n; ++i) {
        const Point p = samplePoints[i];
        // A degenerate mapping leaves sample points at the ends of the int range: only a point inside
        // the image is shifted, so the addition cannot overflow.
        if (!InsideImage(p.x, p.y, width_, height_)) {
            matrix[i] = 0;
            continue;
        }
        const int x = p.x + dx, y = p.y + dy;
        // 1 is a dark module; a point shifted over the border counts as light.
        matrix[i] = InsideImage(x, y, width_, height_) && image_[static_cast<long>(y) * stride_ + x] != kLight ? 1 : 0;
    }
}

}  // namespace hanxin
