// One scanline fill with an explicit seed stack serves both the plain and the counting fill.
#include "hanxin/RegionFill.h"

#include <algorithm>
#include <cstring>

#include "hanxin/PointStack.h"

namespace hanxin {

// The centre pixel lands at (windowWidth / 2, windowHeight / 2) of a tightly packed window. With
// windowWidth 5, centreX 1 and a source 10 wide, left is -1, firstX is 1 and lastX is 5, so source
// columns 0 to 3 go to window columns 1 to 4.
int CopyWindowAround(std::uint8_t* window, int windowWidth, int windowHeight, int centreX, int centreY,
                     const std::uint8_t* source, int sourceWidth, int sourceHeight, int sourceStride,
                     std::uint8_t fill) {
    if (window == nullptr || source == nullptr || windowWidth <= 0 || windowHeight <= 0 || sourceWidth <= 0 ||
        sourceHeight <= 0)
        return kBadArgument;
    // Filling first means that whatever lies outside the source keeps the fill value without
    // further handling.
    std::memset(window, fill, static_cast<std::size_t>(windowWidth) * windowHeight);
    const int rowBytes = EffectiveStride(sourceWidth, sourceStride);
    const long left = static_cast<long>(centreX) - windowWidth / 2;
    const long top = static_cast<long>(centreY) - windowHeight / 2;
    const long firstX = std::max(0L, -left);
    const long lastX = std::min(static_cast<long>(windowWidth), sourceWidth - left);  // exclusive
    // With no common column the window stays all fill, which still counts as success.
    if (firstX >= lastX) return kOk;
    for (long wy = 0; wy < windowHeight; ++wy) {
        const long sy = top + wy;
        if (sy < 0 || sy >= sourceHeight) continue;
        std::memcpy(window + wy * windowWidth + firstX, source + sy * rowBytes + left + firstX,
                    static_cast<std::size_t>(lastX - firstX));
    }
    return kOk;
}

namespace {

// An int outside 0..255, so no pixel can ever equal it.
constexpr int kNoCountedValue = -1;

// Holds what one fill run shares between its steps: the image, the three compared values, the
// optional point list and the growing results.
struct FillState {
    std::uint8_t* image;
    int width;
    int height;
    int rowBytes;
    std::uint8_t fillValue;
    std::uint8_t stopValue;
    int countedValue;
    GrowArray* points;
    Box box;
    int filled = 0;
    int counted = 0;

    std::uint8_t& At(int x, int y) { return image[static_cast<long>(y) * rowBytes + x]; }

    // The old value must be compared before it is overwritten. False means the point list could
    // not grow; by then the pixel has already been filled and counted.
    bool Take(int x, int y) {
        std::uint8_t& pixel = At(x, y);
        if (pixel == countedValue) ++counted;
        pixel = fillValue;
        box.minX = std::min(box.minX, x);
        box.minY = std::min(box.minY, y);
        box.maxX = std::max(box.maxX, x);
        box.maxY = std::max(box.maxY, y);
        ++filled;
        const Point p{x, y};
        return points == nullptr || GrowArrayAppend(points, &p);
    }

    // One seed for each run of pixels that are neither stop nor fill, at the run's last pixel.
    bool SeedRow(PointStack* stack, int y, int left, int right) {
        bool inRun = false;
        for (int x = left; x <= right; ++x) {
            const std::uint8_t pixel = At(x, y);
            const bool open = pixel != stopValue && pixel != fillValue;
            // For a row scanned from 2 to 8 with a stop pixel at 5, this pushes a seed at 4, and
            // the return line pushes the one at 8.
            if (inRun && !open && !PointStackPush(stack, Point{x - 1, y})) return false;
            inRun = open;
        }
        return !inRun || PointStackPush(stack, Point{right, y});
    }
};

// Each popped seed is widened to its whole run, then the rows below and above are searched for new
// runs. The result is the number of pixels filled, or an error code.
int ScanlineFill(std::uint8_t* image, int width, int height, int stride, int seedX, int seedY, std::uint8_t fillValue,
                 std::uint8_t stopValue, int countedValue, GrowArray* points, Box* box, int* counted) {
    if (image == nullptr || width <= 0 || height <= 0) return kBadArgument;
    if (!InsideImage(seedX, seedY, width, height)) return kOutsideImage;
    FillState state{image, width, height, EffectiveStride(width, stride), fillValue, stopValue, countedValue, points,
                    Box{width, height, 0, 0}};
    PointStack stack;
    if (!PointStackInit(&stack)) return kNoMemory;
    bool ok = PointStackPush(&stack, Point{seedX, seedY});
    // The caller's seed is taken whatever its value, even when it already equals the fill or stop
    // value.
    bool firstSeed = true;
    Point seed;
    while (ok && PointStackPop(&stack, &seed)) {
        // A run can be seeded from the row above and from the row below before either seed is
        // taken; the second seed then finds its run filled and must not count it twice.
        if (!firstSeed && state.At(seed.x, seed.y) == fillValue) continue;
        firstSeed = false;
        ok = state.Take(seed.x, seed.y);
        int right = seed.x;
        // Only the stop value ends the run. Pixels that already hold the fill value are passed
        // over without being taken again, so they do not cut the row short.
        while (ok && right + 1 < width && state.At(right + 1, seed.y) != stopValue) {
            ++right;
            if (state.At(right, seed.y) != fillValue) ok = state.Take(right, seed.y);
        }
        int left = seed.x;
        while (ok && left > 0 && state.At(left - 1, seed.y) != stopValue) {
            --left;
            if (state.At(left, seed.y) != fillValue) ok = state.Take(left, seed.y);
        }
        // Only columns left to right are searched, so the region spreads to side neighbours and
        // not across diagonals.
        if (ok && seed.y + 1 < height) ok = state.SeedRow(&stack, seed.y + 1, left, right);
        if (ok && seed.y > 0) ok = state.SeedRow(&stack, seed.y - 1, left, right);
    }
    // Reached on success and failure alike, so the stack storage is released either way.
    PointStackFree(&stack);
    // Inside the loop only a failed push or append clears ok. The image may then be partly filled,
    // while box and counted are left unwritten.
    if (!ok) return kNoMemory;
    if (box != nullptr) *box = state.box;
    if (counted != nullptr) *counted = state.counted;
    return state.filled;
}

}  // namespace

// Passing a null points or box skips that output; the return value is still the filled count.
int FloodFillRegion(std::uint8_t* image, int width, int height, int stride, int seedX, int seedY,
                    std::uint8_t fillValue, std::uint8_t stopValue, GrowArray* points, Box* box) {
    return ScanlineFill(image, width, height, stride, seedX, seedY, fillValue, stopValue, kNoCountedValue, points, box,
                        nullptr);
}

// Tallies the pixels that held countedValue before being filled, the seed included. Other pixels
// inside the boundary are filled too but add only to the returned total.
int FloodFillCounting(std::uint8_t* image, int width, int height, int stride, int seedX, int seedY,
                      std::uint8_t fillValue, std::uint8_t boundaryValue, std::uint8_t countedValue,
                      GrowArray* points, Box* box, int* counted) {
    return ScanlineFill(image, width, height, stride, seedX, seedY, fillValue, boundaryValue, countedValue, points, box,
                        counted);
}

}  // namespace hanxin
