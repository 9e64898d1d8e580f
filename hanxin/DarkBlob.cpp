// Blob search on a window copy; the image itself is never written.
#include "hanxin/DarkBlob.h"

#include <cstdlib>
#include <initializer_list>

#include "hanxin/GrowArray.h"
#include "hanxin/RegionFill.h"

namespace hanxin {

// Finds a module-sized dark blob near a given point of a square window and gives its centre. A
// diamond-shaped ring grows round the point until it meets a dark pixel; the component holding
// that pixel is flooded, and then either its pixels are averaged or, if its size is wrong, the
// ring search resumes without it. The clamp applies the upper bound first, so an empty range
// yields low.
void ClampToRange(int& value, int low, int high) {
    if (value >= high) value = high - 1;
    if (value < low) value = low;
}

int NearestDarkPixel(const std::uint8_t* window, int w, int cx, int cy, int moduleSize, int firstRadius, Point* found,
                     int* radius) {
    if (window == nullptr || found == nullptr || w <= 0) return kBadArgument;
    for (int t = firstRadius; t < 2 * moduleSize; ++t)
        for (int dy = -t; dy <= t; ++dy) {
            // The ring is |dx| + |dy| = t: for t = 3, row dy = 1 has just dx = -2 and dx = 2.
            const int across = t - std::abs(dy);
            for (int dx : {-across, across}) {
                const int x = cx + dx, y = cy + dy;
                if (InsideImage(x, y, w, w) && window[static_cast<std::size_t>(y) * w + x] == kDark) {
                    *found = Point{x, y};
                    if (radius != nullptr) *radius = t;
                    return kOk;
                }
                // At the ring's top and bottom both offsets are 0, so one test is enough.
                if (across == 0) break;
            }
        }
    return kNothingFound;
}

int FindDarkBlobCentre(std::uint8_t* window, int w, int cx, int cy, int moduleSize, Point* centre) {
    if (window == nullptr || centre == nullptr || w <= 0) return kBadArgument;
    GrowArray pixels;
    if (!GrowArrayInit(&pixels, sizeof(Point))) return kNoMemory;
    int radius = 0;
    int result = kNothingFound;
    Point seed;
    // The search resumes at the same radius, not the next, because another component may also have
    // a dark pixel on that ring.
    while (NearestDarkPixel(window, w, cx, cy, moduleSize, radius, &seed, &radius) == kOk) {
        GrowArrayClear(&pixels);
        Box box;
        const int filled = FloodFillRegion(window, w, w, w, seed.x, seed.y, kLight, kLight, &pixels, &box);
        if (filled < 0) {
            result = kNoMemory;
            break;
        }
        const int boxWidth = box.maxX - box.minX + 1, boxHeight = box.maxY - box.minY + 1;
        // Halving is integer division: a module size of 9 accepts sides of 5 to 17 pixels.
        const bool moduleSized = boxWidth > moduleSize / 2 && boxHeight > moduleSize / 2 &&
                                 boxWidth < 2 * moduleSize && boxHeight < 2 * moduleSize;
        if (filled == 0 || !moduleSized) continue;
        long long sumX = 0, sumY = 0;
        for (int i = 0; i < pixels.count; ++i) {
            sumX += GrowArrayAt<Point>(&pixels, i)->x;
            sumY += GrowArrayAt<Point>(&pixels, i)->y;
        }
        // Adding half the divisor rounds to nearest: x values 3 and 4 give (2 + 14) / 4 = 4.
        const long long count = pixels.count;
        *centre = Point{static_cast<int>((count + 2 * sumX) / (2 * count)), static_cast<int>((count + 2 * sumY) / (2 * count))};
        result = kOk;
        break;
    }
    GrowArrayFree(&pixels);
    return result;
}

}  // namespace hanxin
