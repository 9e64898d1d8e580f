// Edge segment detection over a small band of the binarised image: one Sobel pass, one suppression
// pass, then a single fill per edge region, so every pixel is visited a bounded number of times.
#include "hanxin/LineSegments.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#include "hanxin/LineGeometry.h"
#include "hanxin/RegionFill.h"

namespace hanxin {

namespace {

constexpr int kCentreMagnitudeFloor = 70;  // magnitudes at or below this never enter the threshold mean
constexpr int kMaximumStraightness = 3;    // pixels a region may stray from its fitted segment
// Integer division makes this a staircase: 45 pixels allow a stray of 2, and 60 or more allow 3.
// Under 20 pixels the allowance is 0, so only a region lying exactly on its segment passes.
constexpr int kPixelsPerStraightnessStep = 20;
constexpr double kOnLineSquared = 4.0;  // closer than 2 pixels

// The squares are taken in 64 bits. Callers compare squared lengths with squared limits, so no
// square root is needed.
long long SquaredLength(const Segment& s) {
    const long long dx = s.to.x - s.from.x;
    const long long dy = s.to.y - s.from.y;
    return dx * dx + dy * dy;
}

long long SquaredGap(Point p, Point q) {
    const long long dx = p.x - q.x;
    const long long dy = p.y - q.y;
    return dx * dx + dy * dy;
}

// For a segment whose ends coincide this becomes the squared distance to that point, so a
// zero-length line needs no special handling in the callers.
double DistanceToLine2(const Segment& line, Point p) {
    return SquaredDistanceToLine(line.from.x, line.from.y, line.to.x, line.to.y, p.x, p.y);
}

// Removal puts the list's last element in the freed place.
void RemoveAt(GrowArray* list, int index) {
    *GrowArrayAt<Segment>(list, index) = *GrowArrayAt<Segment>(list, list->count - 1);
    // The order of the list is not kept, and the freed index holds an element the caller has not
    // looked at yet unless the last one was removed. Loops that call this must test the same index
    // again before moving on.
    --list->count;
}

// Compares squared lengths, so a segment of exactly the minimum length stays and a minimum of 0
// removes nothing. The index advances only past a segment that is kept, because a removal brings
// an untested one into the slot.
void RemoveShortSegments(GrowArray* list, int minimumLength) {
    const long long minimum2 = static_cast<long long>(minimumLength) * minimumLength;
    for (int i = 0; i < list->count;) {
        if (SquaredLength(*GrowArrayAt<Segment>(list, i)) < minimum2)
            RemoveAt(list, i);
        else
            ++i;
    }
}

// The region's segment, oriented by the summed gradient so that the dark side lies on its left.
Segment RegionSegment(const Point* points, int count, const Box& box, int octant) {
    // The region's points give the line, but the ends are taken at the limits of its bounding box.
    // An end is therefore a point of the fitted line and need not be a pixel of the region.
    LineRecord line;
    Segment s;
    // The fit runs along the longer side of the box, which keeps the slope small: y on x for a
    // wide region, x on y for a tall or square one. Fitting a steep region as y on x would make
    // the ends very sensitive to single pixels.
    if (box.maxY - box.minY < box.maxX - box.minX) {
        FitLineOnAxis(points, count, false, &line);
        // The octant only chooses which end comes first. Merging and chaining later match the `to`
        // of one segment with the `from` of another, so two pieces of one edge must get the same
        // direction here.
        const int x1 = octant < 5 ? box.maxX : box.minX;
        const int x2 = octant < 5 ? box.minX : box.maxX;
        s = Segment{{x1, LineYAtX(line, x1)}, {x2, LineYAtX(line, x2)}};
    } else {
        FitLineOnAxis(points, count, true, &line);
        const bool upwards = octant >= 4 && octant <= 6;
        const int y1 = upwards ? box.maxY : box.minY;
        const int y2 = upwards ? box.minY : box.maxY;
        s = Segment{{LineXAtY(line, y1), y1}, {LineXAtY(line, y2), y2}};
    }
    return s;
}

// k^2 L^2 >= (dmax L)^2 with k = min(pixels / 20, 3), all in integers.
bool IsStraight(const Segment& s, const Point* points, int count) {
    // The cross product of the segment with the vector to a point is the segment's length times
    // the point's distance from the line. Comparing it with k times the length avoids both
    // division and root. With 45 pixels, k is 2; on a segment 40 long a point 2 pixels off gives
    // 80, and 4 * 1600 >= 80 * 80 just holds.
    const long long dx = s.to.x - s.from.x;
    const long long dy = s.to.y - s.from.y;
    long long worst = 0;
    for (int i = 0; i < count; ++i) {
        const long long cross = std::llabs(dx * (points[i].y - s.from.y) - dy * (points[i].x - s.from.x));
        worst = std::max(worst, cross);
    }
    const long long k = std::min(count / kPixelsPerStraightnessStep, kMaximumStraightness);
    return k * k * (dx * dx + dy * dy) >= worst * worst;
}

}  // namespace

// Works in three steps: gradients for the interior pixels, a threshold from the centre of the
// image, then suppression into the four maps. The image is read with its stride, while the outputs
// are packed rows of `width` entries. One pixel may be set in several maps.
int ComputeEdgeClasses(const std::uint8_t* image, int width, int height, int stride, int fallbackFactor,
                       std::int16_t* gx, std::int16_t* gy, std::uint8_t* edgeMask, std::uint8_t* mapV,
                       std::uint8_t* mapH, std::uint8_t* mapD1, std::uint8_t* mapD2) {
    if (image == nullptr || gx == nullptr || gy == nullptr || mapV == nullptr || mapH == nullptr || mapD1 == nullptr ||
        mapD2 == nullptr || width < 0 || height < 0)
        return kBadArgument;
    const std::size_t pixels = static_cast<std::size_t>(width) * height;
    // All outputs are cleared before any early return, so a tiny image or a failed allocation
    // still leaves defined, empty maps. The one-pixel border also keeps these zeros, since the
    // Sobel window does not fit there.
    std::fill(gx, gx + pixels, 0);
    std::fill(gy, gy + pixels, 0);
    std::fill(mapV, mapV + pixels, 0);
    std::fill(mapH, mapH + pixels, 0);
    std::fill(mapD1, mapD1 + pixels, 0);
    std::fill(mapD2, mapD2 + pixels, 0);
    if (edgeMask != nullptr) std::fill(edgeMask, edgeMask + pixels, 0);
    if (width < 3 || height < 3) return kOk;

    // A gradient component is at most 4 * 255 = 1020, which fits 16 bits. Its square is 1040400
    // and the sum of two squares 2080800, so 32 bits are enough for the magnitudes, which stay
    // squared throughout.
    std::vector<std::int32_t> gx2, gy2, magnitude;
    try {
        gx2.assign(pixels, 0);
        gy2.assign(pixels, 0);
        magnitude.assign(pixels, 0);
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
    const int s = EffectiveStride(width, stride);
    for (int y = 1; y < height - 1; ++y) {
        const std::uint8_t* row = image + static_cast<std::size_t>(y) * s;
        for (int x = 1; x < width - 1; ++x) {
            const std::uint8_t* p = row + x;
            const int left = p[-s - 1] + 2 * p[-1] + p[s - 1];
            const int right = p[-s + 1] + 2 * p[1] + p[s + 1];
            const int top = p[-s - 1] + 2 * p[-s] + p[-s + 1];
            const int bottom = p[s - 1] + 2 * p[s] + p[s + 1];
            const std::size_t i = static_cast<std::size_t>(y) * width + x;
            gx[i] = static_cast<std::int16_t>(left - right);
            gy[i] = static_cast<std::int16_t>(top - bottom);
            gx2[i] = gx[i] * gx[i];
            gy2[i] = gy[i] * gy[i];
            magnitude[i] = gx2[i] + gy2[i];
        }
    }

    // The threshold is the mean strong magnitude of the image's centre.
    long long sum = 0;
    long long strong = 0;
    // The window is roughly the middle half in each direction. A 40 x 40 image gives rows 9 to 28
    // and columns 10 to 29. With a side of 3 the quarter is 0 and the range is empty, so the
    // fallback threshold applies.
    const int firstRow = std::max(0, height / 4 - 1), lastRow = std::min(height - 1, 3 * (height / 4) - 2);
    const int firstColumn = width / 4, lastColumn = std::min(width - 1, 3 * (width / 4) - 1);
    for (int y = firstRow; y <= lastRow; ++y)
        for (int x = firstColumn; x <= lastColumn; ++x) {
            const std::int32_t m = magnitude[static_cast<std::size_t>(y) * width + x];
            // Flat areas are left out of the mean; counting them would pull the threshold towards
            // zero wherever the centre is mostly background.
            if (m > kCentreMagnitudeFloor) {
                sum += m;
                ++strong;
            }
        }
    // The division truncates, so the threshold cannot exceed the true mean and the strongest
    // centre pixel still reaches it. A fallback factor of 5 gives 64 * 25 = 1600.
    const long long threshold = strong > 0 ? sum / strong : 64LL * fallbackFactor * fallbackFactor;

    for (int y = 1; y < height - 1; ++y)
        for (int x = 1; x < width - 1; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * width + x;
            const std::int32_t m = magnitude[i];
            // At the threshold, not only above it: on a clean binarised step every edge pixel has the
            // same magnitude, which is then also the mean, and the edge must not vanish.
            if (m < threshold) continue;
            const std::size_t w = static_cast<std::size_t>(width);
            const long long product = static_cast<long long>(gx[i]) * gy[i];
            bool any = false;
            // Each class compares a pixel with its two neighbours across the edge, with >= on one
            // side and > on the other. A step between columns 4 and 5 gives both columns the same
            // magnitude; column 4 fails against its equal right neighbour and column 5 passes, so
            // the edge comes out one pixel wide. Two strict tests would erase it, two loose ones
            // would double it.
            if (gx2[i] >= gy2[i] && m >= magnitude[i - 1] && m > magnitude[i + 1]) mapV[i] = 1, any = true;
            // Both comparisons of the squared components include equality, so a gradient at
            // exactly 45 degrees can enter V and H alike.
            if (gy2[i] >= gx2[i] && m >= magnitude[i - w] && m > magnitude[i + w]) mapH[i] = 1, any = true;
            // A product of zero, meaning a purely horizontal or vertical gradient, qualifies for
            // both diagonal classes. The resulting double detections are taken out at the end by
            // RemoveDuplicateSegments.
            if (product >= 0 && m >= magnitude[i - w - 1] && m > magnitude[i + w + 1]) mapD1[i] = 1, any = true;
            if (product <= 0 && m >= magnitude[i - w + 1] && m > magnitude[i + w - 1]) mapD2[i] = 1, any = true;
            if (any && edgeMask != nullptr) edgeMask[i] = 255;
        }
    return kOk;
}

// Scans the map for a set pixel, takes its whole connected region out of the map and tries to turn
// it into one segment. The later steps work on the entire list, so segments already in it on entry
// are merged, joined and filtered too, and are included in the returned count.
int ExtractSegments(std::uint8_t* classMap, int width, int height, int stride, const std::int16_t* gx,
                    const std::int16_t* gy, int minimumExtent, int mergeGap, int joinGap, int minimumLength,
                    GrowArray* list) {
    if (classMap == nullptr || gx == nullptr || gy == nullptr || list == nullptr || width < 0 || height < 0)
        return kBadArgument;
    const int s = EffectiveStride(width, stride);
    GrowArray region;
    if (!GrowArrayInit(&region, sizeof(Point))) return kNoMemory;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Pixels of regions handled earlier are already zero, which is why a region is not
            // found a second time from another of its pixels.
            if (classMap[static_cast<std::size_t>(y) * s + x] == 0) continue;
            GrowArrayClear(&region);
            Box box;
            const int filled = FloodFillRegion(classMap, width, height, s, x, y, 0, 0, &region, &box);
            if (filled < 0) {
                GrowArrayFree(&region);
                return kNoMemory;
            }
            // A region is dropped only when it is small in both directions, so a long thin edge
            // stays. The extent is the difference of the limits: a column of 10 pixels has extent
            // 9.
            if (box.maxX - box.minX < minimumExtent && box.maxY - box.minY < minimumExtent) continue;
            const Point* points = GrowArrayAt<Point>(&region, 0);
            long long sumX = 0, sumY = 0;
            for (int i = 0; i < region.count; ++i) {
                // The gradient arrays are packed by `width`, unlike the class map, which is
                // addressed with its own stride. Mixing the two would read gradients from the
                // wrong row.
                const std::size_t at = static_cast<std::size_t>(points[i].y) * width + points[i].x;
                sumX += gx[at];
                sumY += gy[at];
            }
            // The sums stay far inside int: a band holds a few thousand pixels of at most 1020 each.
            const int octant = DirectionOctant(static_cast<int>(sumX), static_cast<int>(sumY));
            const Segment segment = RegionSegment(points, region.count, box, octant);
            // A region that strays too far from its segment is left out without an error; only a
            // failed append ends the call. Segments appended before such a failure remain in the
            // list.
            if (IsStraight(segment, points, region.count) && !GrowArrayAppend(list, &segment)) {
                GrowArrayFree(&region);
                return kNoMemory;
            }
        }
    GrowArrayFree(&region);
    // The order matters: short pieces of a broken edge must be merged and joined before the length
    // filter, or they would be discarded one by one although together they are long enough.
    MergeCollinearSegments(list, mergeGap);
    if (JoinSegmentChains(list, joinGap) < 0) return kNoMemory;
    RemoveShortSegments(list, minimumLength);
    return list->count;
}

// Not symmetric: the end of `a` must lie near the start of `b`. The gap test is strict, so a gap
// of 0 merges nothing. For a = (0,0)-(10,0), b = (13,1)-(25,1) and gap 5, the squared gap is 10 <
// 25, and both inner ends lie well within 2 pixels of the line (0,0)-(25,1), so they merge.
bool CanMergeSegments(const Segment& a, const Segment& b, int gap) {
    if (SquaredGap(a.to, b.from) >= static_cast<long long>(gap) * gap) return false;
    const Segment joined{a.from, b.to};
    return DistanceToLine2(joined, a.to) < kOnLineSquared && DistanceToLine2(joined, b.from) < kOnLineSquared;
}

// Unlike CanMergeSegments this demands that `b` starts ahead of the end of `a` and runs the same
// general way. Overlapping or exactly touching ends are refused, because the step between them has
// no positive part along `a`.
bool IsChainContinuation(const Segment& a, const Segment& b, int gap) {
    if (SquaredGap(a.to, b.from) >= static_cast<long long>(gap) * gap) return false;
    const long long ax = a.to.x - a.from.x, ay = a.to.y - a.from.y;
    const long long stepX = b.from.x - a.to.x, stepY = b.from.y - a.to.y;
    const long long bx = b.to.x - b.from.x, by = b.to.y - b.from.y;
    if (stepX * ax + stepY * ay <= 0 || bx * ax + by * ay <= 0) return false;
    const Segment joined{a.from, b.to};
    if (DistanceToLine2(joined, a.to) > kOnLineSquared || DistanceToLine2(joined, b.from) > kOnLineSquared)
        return false;
    // The two pieces must cover most of the joined extent in each axis.
    return 3 * std::llabs(ax + bx) >= 2 * std::llabs(static_cast<long long>(b.to.x) - a.from.x) &&
           3 * std::llabs(ay + by) >= 2 * std::llabs(static_cast<long long>(b.to.y) - a.from.y);
}

// Extends segment j by any other that continues it, trying the others in circular order. Passes
// repeat until one changes nothing, since an extended segment may now reach one that was refused
// before. Each merge removes an element, so the loop ends.
int MergeCollinearSegments(GrowArray* list, int gap) {
    if (list == nullptr) return 0;
    bool changed = true;
    while (changed) {
        changed = false;
        for (int j = 0; j < list->count; ++j) {
            for (int step = 1; step < list->count;) {
                // With `step` between 1 and count - 1 this index cannot be j itself, so a segment
                // is not tested against itself.
                const int c = (j + step) % list->count;
                Segment& kept = *GrowArrayAt<Segment>(list, j);
                if (!CanMergeSegments(kept, *GrowArrayAt<Segment>(list, c), gap)) {
                    ++step;
                    continue;
                }
                // The far end must be copied before the removal, which overwrites slot c.
                // Afterwards `step` stays as it is, because the slot may hold a segment not yet
                // tried.
                kept.to = GrowArrayAt<Segment>(list, c)->to;
                const int last = list->count - 1;
                RemoveAt(list, c);
                // When j itself was the last segment it now stands at c.
                if (last == j) j = c;
                changed = true;
            }
        }
    }
    return list->count;
}

// Adds a joined segment next to its two pieces instead of replacing them, so the list can only
// grow. Only the segments present at the start are paired: a chain A, B, C gives AB and BC, but
// ABC is not built from those results.
int JoinSegmentChains(GrowArray* list, int gap) {
    if (list == nullptr) return 0;
    const int present = list->count;
    for (int i = 0; i < present; ++i)
        for (int step = 1; step < present; ++step) {
            const int j = (i + step) % present;
            // Copies rather than references, because the append further down may move the list's
            // storage.
            const Segment a = *GrowArrayAt<Segment>(list, i);
            const Segment b = *GrowArrayAt<Segment>(list, j);
            if (!IsChainContinuation(a, b, gap)) continue;
            const Segment joined{a.from, b.to};
            if (!GrowArrayAppend(list, &joined)) return kNoMemory;
        }
    return list->count;
}

void RemoveDuplicateSegments(GrowArray* listA, GrowArray* listB) {
    if (listA == nullptr || listB == nullptr) return;
    // The bounding boxes are compared with closed limits, so boxes that merely touch count as
    // overlapping. This is needed because the line test below treats the line as endless and would
    // also match a distant segment on the same line.
    auto overlap = [](const Segment& a, const Segment& b) {
        return std::max(std::min(a.from.x, a.to.x), std::min(b.from.x, b.to.x)) <=
                   std::min(std::max(a.from.x, a.to.x), std::max(b.from.x, b.to.x)) &&
               std::max(std::min(a.from.y, a.to.y), std::min(b.from.y, b.to.y)) <=
                   std::min(std::max(a.from.y, a.to.y), std::max(b.from.y, b.to.y));
    };
    auto alongLine = [](const Segment& line, const Segment& s) {
        return DistanceToLine2(line, s.from) < kOnLineSquared && DistanceToLine2(line, s.to) < kOnLineSquared;
    };
    for (int i = 0; i < listA->count;) {
        bool removedA = false;
        for (int j = 0; j < listB->count;) {
            const Segment a = *GrowArrayAt<Segment>(listA, i);
            const Segment b = *GrowArrayAt<Segment>(listB, j);
            if (!overlap(a, b)) {
                ++j;
                continue;
            }
            // On equal lengths the first list's segment stays: a clean vertical or horizontal step
            // is marked in a diagonal class too, and belongs to V or H.
            if (SquaredLength(b) <= SquaredLength(a)) {
                // The shorter segment goes only if both of its ends lie within 2 pixels of the
                // longer one's line. The index j stays, since the last segment of list B has moved
                // into the slot.
                if (alongLine(a, b)) {
                    RemoveAt(listB, j);
                    continue;
                }
            } else if (alongLine(b, a)) {
                // With `a` gone, slot i holds another segment or the list has ended. The inner
                // loop stops and the outer one starts again at the same i, comparing the newcomer
                // with all of list B.
                RemoveAt(listA, i);
                removedA = true;
                break;
            }
            ++j;
        }
        if (!removedA) ++i;
    }
}

// Computes the gradients and class maps once, extracts the classes one after the other into the
// caller's lists and finally compares the straight classes with the diagonal ones. An empty image
// returns 0 without touching the lists or the mask.
int DetectLineSegments(const std::uint8_t* image, int width, int height, int stride, std::uint8_t* edgeMask,
                       int fallbackFactor, int minimumExtent, int mergeGap, int joinGap, int minimumLength,
                       GrowArray* listV, GrowArray* listH, GrowArray* listD1, GrowArray* listD2) {
    if (image == nullptr || width < 0 || height < 0 || listV == nullptr || listH == nullptr || listD1 == nullptr ||
        listD2 == nullptr)
        return kBadArgument;
    const std::size_t pixels = static_cast<std::size_t>(width) * height;
    if (pixels == 0) return kOk;
    std::vector<std::int16_t> gx, gy;
    std::vector<std::uint8_t> maps;
    try {
        gx.resize(pixels);
        gy.resize(pixels);
        maps.resize(4 * pixels);
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
    // One allocation holds the four maps behind each other. Extraction uses up each map but only
    // reads the gradients, so these can serve all four classes.
    std::uint8_t* classMaps[4] = {maps.data(), maps.data() + pixels, maps.data() + 2 * pixels,
                                  maps.data() + 3 * pixels};
    const int classes = ComputeEdgeClasses(image, width, height, EffectiveStride(width, stride), fallbackFactor,
                                           gx.data(), gy.data(), edgeMask, classMaps[0], classMaps[1], classMaps[2],
                                           classMaps[3]);
    if (classes != kOk) return classes;
    GrowArray* lists[4] = {listV, listH, listD1, listD2};
    for (int c = 0; c < 4; ++c)
        if (ExtractSegments(classMaps[c], width, height, width, gx.data(), gy.data(), minimumExtent, mergeGap, joinGap,
                            minimumLength, lists[c]) < 0)
            return kNoMemory;
    // V and H are passed as the first list so that they win ties against the diagonals. V is not
    // compared with H, nor D1 with D2.
    RemoveDuplicateSegments(listV, listD1);
    RemoveDuplicateSegments(listV, listD2);
    RemoveDuplicateSegments(listH, listD1);
    RemoveDuplicateSegments(listH, listD2);
    return kOk;
}

}  // namespace hanxin
