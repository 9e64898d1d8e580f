// Bresenham walks with incremental integer steps; one walker serves the point list and both samplers.
#include "hanxin/BresenhamLine.h"

#include <cstdlib>
#include <type_traits>

namespace hanxin {
namespace {

// Calls visit(i, x, y) for each point of the walk and returns how many were visited; a visit that
// answers false ends the walk (that point counts as visited).
template <typename Visit>
int Walk(int x0, int y0, int x1, int y1, int count, int limit, Visit visit) {
    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    int x = x0;
    int y = y0;
    int produced = 0;
    while (produced < limit) {
        if (count > 0 && produced >= count) break;
        if constexpr (std::is_same_v<decltype(visit(0, 0, 0)), bool>) {
            if (!visit(produced, x, y)) return produced + 1;
        } else {
            visit(produced, x, y);
        }
        ++produced;
        if (count <= 0 && x == x1 && y == y1) break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    return produced;
}

}  // namespace

int BresenhamPoints(int x0, int y0, int x1, int y1, Point* out, int count, int limit) {
    if (out == nullptr) return kBadArgument;
    return Walk(x0, y0, x1, y1, count, limit, [&](int i, int x, int y) { out[i] = Point{x, y}; });
}

int SampleAlongLineWithPoints(const std::uint8_t* image, int width, int height, int stride, int x0, int y0, int x1,
                              int y1, std::uint8_t* out, Point* outPoints, int count, int limit, std::uint8_t fill) {
    if (image == nullptr || out == nullptr || width <= 0 || height <= 0) return kBadArgument;
    const int rowBytes = EffectiveStride(width, stride);
    return Walk(x0, y0, x1, y1, count, limit, [&](int i, int x, int y) {
        out[i] = InsideImage(x, y, width, height) ? image[static_cast<long>(y) * rowBytes + x] : fill;
        if (outPoints != nullptr) outPoints[i] = Point{x, y};
    });
}

int DarkPointsAlong(const std::uint8_t* image, int width, int height, int stride, int x0, int y0, int x1, int y1,
                    int count, Point* next) {
    if (image == nullptr || next == nullptr || width <= 0 || height <= 0 || count < 0) return kBadArgument;
    const int rowBytes = EffectiveStride(width, stride);
    int dark = 0;
    // One point more than count: the walk goes on past the line's end, and the point after the run
    // is wanted even when all `count` are dark.
    Walk(x0, y0, x1, y1, count + 1, count + 1, [&](int i, int x, int y) {
        *next = Point{x, y};
        if (i == count || !InsideImage(x, y, width, height) || image[static_cast<long>(y) * rowBytes + x] != kDark)
            return false;
        ++dark;
        return true;
    });
    return dark;
}

int SampleAlongLine(const std::uint8_t* image, int width, int height, int stride, int x0, int y0, int x1, int y1,
                    std::uint8_t* out, int count, int limit, std::uint8_t fill) {
    return SampleAlongLineWithPoints(image, width, height, stride, x0, y0, x1, y1, out, nullptr, count, limit, fill);
}

}  // namespace hanxin
