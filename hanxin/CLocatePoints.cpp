// Finder-core location: run-profile scans with diagonal confirmation, then one filled region per
// cluster of marks and its centroid.
#include "hanxin/CLocatePoints.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "hanxin/ImageTypes.h"
#include "hanxin/RegionFill.h"

namespace hanxin {
namespace {

constexpr std::uint8_t kMarkValue = 200;
constexpr std::uint8_t kFilledValue = 128;
// A core run shorter than this cannot be told from print noise.
constexpr int kMinimumCoreRun = 5;
// A region must be larger than this many pixels, hold more than this many marks and fill more than
// this share of its bounding box to count as a core.
constexpr int kMinimumRegionPixels = 30;
constexpr int kMinimumRegionMarks = 2;
constexpr double kMinimumBoxShare = 0.8;
// A core turned by more than about 7 degrees fills less than 80% of its upright bounding box, so the
// share is taken against the smallest box over the turns a skewed scan may show.
constexpr int kLargestSkewDegrees = 15;

// Area of the smallest box, turned by a whole number of degrees within the skew range, that holds the
// centres of the region's pixels, each counted one pixel wide; turn 0 gives the upright bounding box.
double SmallestBoxArea(const GrowArray& region) {
    double smallest = -1.0;
    for (int degrees = -kLargestSkewDegrees; degrees <= kLargestSkewDegrees; ++degrees) {
        const double radians = degrees * 3.14159265358979323846 / 180.0;
        const double c = std::cos(radians), s = std::sin(radians);
        double minU = 1e300, maxU = -1e300, minV = 1e300, maxV = -1e300;
        for (int i = 0; i < region.count; ++i) {
            const Point* p = GrowArrayAt<Point>(&region, i);
            const double u = c * p->x + s * p->y;
            const double v = c * p->y - s * p->x;
            minU = std::min(minU, u), maxU = std::max(maxU, u);
            minV = std::min(minV, v), maxV = std::max(maxV, v);
        }
        const double area = (maxU - minU + 1.0) * (maxV - minV + 1.0);
        if (smallest < 0.0 || area < smallest) smallest = area;
    }
    return smallest;
}

}  // namespace

CLocatePoints::CLocatePoints(const std::uint8_t* image, int width, int height, int stride)
    : image_(image), width_(width), height_(height), stride_(EffectiveStride(width, stride)) {
    if (image == nullptr || width <= 0 || height <= 0) return;
    usable_ = true;
    try {
        copy_.assign(static_cast<std::size_t>(stride_) * height_, kLight);
        runLengths_.assign(static_cast<std::size_t>(width_) * height_, 0);
    } catch (const std::bad_alloc&) {
        copy_.clear();
        runLengths_.clear();
        return;
    }
    ResetCopy();
}

// Only `width` bytes of each row are read: the last row of a caller's image may end there.
void CLocatePoints::ResetCopy() {
    for (int y = 0; y < height_; ++y)
        std::copy(image_ + static_cast<long>(y) * stride_, image_ + static_cast<long>(y) * stride_ + width_,
                  copy_.begin() + static_cast<long>(y) * stride_);
    std::fill(runLengths_.begin(), runLengths_.end(), 0);
    markCount_ = 0;
}

CLocatePoints::~CLocatePoints() = default;

bool CLocatePoints::IsDark(int x, int y) const { return image_[static_cast<long>(y) * stride_ + x] != kLight; }

int CLocatePoints::ClassifyRuns(const int b[6], bool reversed) {
    long long runs[5];
    for (int k = 0; k < 5; ++k) runs[k] = reversed ? std::llabs(static_cast<long long>(b[k + 1]) - b[k]) : b[k + 1] - b[k];
    const long long total = reversed ? std::llabs(static_cast<long long>(b[5]) - b[0]) : b[5] - b[0];
    auto ring = [&](long long r) { return total <= 14 * r && 14 * r <= 3 * total; };
    auto core = [&](long long r) { return 5 * total <= 14 * r && 14 * r <= 7 * total; };
    if (!reversed && total >= 0 && ring(runs[0]) && ring(runs[1]) && ring(runs[2]) && ring(runs[3]) && core(runs[4]))
        return 1;
    if (core(runs[0]) && ring(runs[1]) && ring(runs[2]) && ring(runs[3]) && ring(runs[4])) return 2;
    return 0;
}

// Positions along the diagonal are step indices from (x, y): the same differences as the x or y
// coordinates of the points, since both change by one a step.
int CLocatePoints::CheckDiagonal(int x, int y, int dx, int dy) const {
    if (!usable_) return kBadArgument;
    if (!InsideImage(x, y, width_, height_)) return kOutsideImage;
    int back = 0;
    while (InsideImage(x - (back + 1) * dx, y - (back + 1) * dy, width_, height_) &&
           IsDark(x - (back + 1) * dx, y - (back + 1) * dy))
        ++back;
    const int roomX = dx > 0 ? width_ - 1 - x : x;
    const int roomY = dy > 0 ? height_ - 1 - y : y;
    const int limit = std::min(roomX, roomY);
    auto darkAt = [&](int i) { return IsDark(x + i * dx, y + i * dy); };

    int b[6] = {};
    int stored = 0;
    int i = 0;
    for (;;) {
        while (i <= limit && !darkAt(i)) ++i;
        int r = 0;
        while (i <= limit && darkAt(i)) ++i, ++r;
        if (stored == 4) {
            if (r == 0) return kInternalError;
            b[4] = i - r;
            b[5] = i;
            return ClassifyRuns(b, true) == 2 ? kOk : kInternalError;
        }
        int s = 0;
        while (i <= limit && !darkAt(i)) ++i, ++s;
        if (s > 0) {
            b[stored] = stored == 0 ? -back : i - s - r;
            b[stored + 1] = i - s;
            stored += 2;
        }
        if (i > limit) return kInternalError;
    }
}

int CLocatePoints::CheckUpLeft(int x, int y) const { return CheckDiagonal(x, y, -1, -1); }
int CLocatePoints::CheckDownLeft(int x, int y) const { return CheckDiagonal(x, y, -1, 1); }
int CLocatePoints::CheckUpRight(int x, int y) const { return CheckDiagonal(x, y, 1, -1); }
int CLocatePoints::CheckDownRight(int x, int y) const { return CheckDiagonal(x, y, 1, 1); }

// A row hit with the core last has its rings to the left, one with the core first to the right; a
// column hit with the core last has them above, with the core first below.
bool CLocatePoints::ConfirmCore(int x, int y, bool horizontal, bool coreLast) const {
    if (horizontal) {
        if (coreLast) return CheckUpLeft(x, y) == kOk || CheckDownLeft(x, y) == kOk;
        return CheckDownRight(x, y) == kOk || CheckUpRight(x, y) == kOk;
    }
    if (coreLast) return CheckUpRight(x, y) == kOk || CheckUpLeft(x, y) == kOk;
    return CheckUpRight(x, y) == kOk || CheckDownRight(x, y) == kOk;
}

void CLocatePoints::Mark(int x, int y, int coreLength) {
    runLengths_[static_cast<std::size_t>(y) * width_ + x] = 2 * coreLength;
    copy_[static_cast<std::size_t>(y) * stride_ + x] = kMarkValue;
    ++markCount_;
}

void CLocatePoints::ScanLine(int index, bool horizontal) {
    const int length = horizontal ? width_ : height_;
    auto dark = [&](int pos) { return horizontal ? IsDark(pos, index) : IsDark(index, pos); };
    // Tries to mark the core run [start, end); true when marked.
    auto tryCore = [&](int start, int end, bool coreLast) {
        const int centre = (start + end) / 2;
        const int x = horizontal ? centre : index;
        const int y = horizontal ? index : centre;
        if (!ConfirmCore(x, y, horizontal, coreLast)) return false;
        Mark(x, y, end - start);
        return true;
    };

    int b[6] = {};
    int k = 0;
    int pos = 0;
    while (pos < length) {
        while (pos < length && !dark(pos)) ++pos;
        const int start = pos;
        while (pos < length && dark(pos)) ++pos;
        const int runLength = pos - start;
        if (k == 4 && runLength > 0) {
            b[4] = start;
            b[5] = pos;
            const int kind = ClassifyRuns(b, false);
            if (kind == 1 && b[5] - b[4] >= kMinimumCoreRun && tryCore(b[4], b[5], true)) {
                k = 0;
                continue;
            }
            if (kind == 2 && b[1] - b[0] >= kMinimumCoreRun && tryCore(b[0], b[1], false)) {
                k = 0;
                pos = b[1];
                continue;
            }
            // Slide on by one dark run: the last two dark runs become the first two.
            std::copy(b + 2, b + 6, b);
            while (pos < length && !dark(pos)) ++pos;
            b[4] = pos;
            continue;
        }
        const int lightStart = pos;
        while (pos < length && !dark(pos)) ++pos;
        if (k < 4 && pos > lightStart) {
            b[k] = start;
            b[k + 1] = lightStart;
            k += 2;
        }
    }
}

void CLocatePoints::ScanRows() {
    if (!usable_ || copy_.empty()) return;
    for (int y = 0; y < height_; ++y) ScanLine(y, true);
}

void CLocatePoints::ScanColumns() {
    if (!usable_ || copy_.empty()) return;
    for (int x = 0; x < width_; ++x) ScanLine(x, false);
}

int CLocatePoints::CollectRegions(GrowArray* points) {
    GrowArray region;
    if (!GrowArrayInit(&region, sizeof(Point))) return kNoMemory;
    int status = kOk;
    for (int y = 0; y < height_ && status == kOk; ++y) {
        for (int x = 0; x < width_ && status == kOk; ++x) {
            if (copy_[static_cast<std::size_t>(y) * stride_ + x] != kMarkValue) continue;
            const int reach = runLengths_[static_cast<std::size_t>(y) * width_ + x];
            const int left = std::max(0, x - reach);
            const int right = std::min(width_ - 1, x + reach);
            const int top = std::max(0, y - reach);
            const int bottom = std::min(height_ - 1, y + reach);
            const int windowWidth = right - left + 1;
            const int windowHeight = bottom - top + 1;
            GrowArrayClear(&region);
            Box box;
            int marks = 0;
            const int filled = FloodFillCounting(copy_.data() + static_cast<std::size_t>(top) * stride_ + left,
                                                 windowWidth, windowHeight, stride_, x - left, y - top, kFilledValue,
                                                 kLight, kMarkValue, &region, &box, &marks);
            if (filled < 0) {
                status = filled;
                break;
            }
            const int boxWidth = box.maxX - box.minX + 1;
            const int boxHeight = box.maxY - box.minY + 1;
            if (boxWidth >= windowWidth || boxHeight >= windowHeight || filled <= kMinimumRegionPixels ||
                marks <= kMinimumRegionMarks || filled <= kMinimumBoxShare * SmallestBoxArea(region))
                continue;
            double sumX = 0.0;
            double sumY = 0.0;
            for (int i = 0; i < region.count; ++i) {
                sumX += GrowArrayAt<Point>(&region, i)->x;
                sumY += GrowArrayAt<Point>(&region, i)->y;
            }
            const Point centre{static_cast<int>(sumX / filled + left + 0.5), static_cast<int>(sumY / filled + top + 0.5)};
            if (!GrowArrayAppend(points, &centre)) status = kNoMemory;
        }
    }
    GrowArrayFree(&region);
    return status;
}

int CLocatePoints::Locate(GrowArray* points) {
    if (!usable_) return kBadArgument;
    if (copy_.empty() || runLengths_.empty()) return kNoMemory;
    if (points == nullptr || points->data == nullptr || points->elementSize != static_cast<int>(sizeof(Point)))
        return kNullPointer;
    // Start from a clean copy so that the marks and fills of one call never meet another's.
    ResetCopy();
    ScanRows();
    ScanColumns();
    if (markCount_ < 2) return kNothingFound;
    const int status = CollectRegions(points);
    if (status != kOk) return status;
    return points->count;
}

}  // namespace hanxin
