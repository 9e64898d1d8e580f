// Finder points of the cipher band, the four overlapping code windows round them, and fleck filling.
#include "hanxin/CodeWindows.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "hanxin/CLocatePoints.h"
#include "hanxin/HanxinTypes.h"

namespace hanxin {

// Turns a cipher band into four separate code images in steps that feed each other. A located
// point list, accepted only when it reaches the minimum count, is reduced to one bounding box;
// that box is cut into four overlapping column ranges of equal height, and their pixels are copied
// into buffers the caller owns. Fleck filling stands apart from this chain and edits a binarised
// image in place. No state is kept between calls; the point list carries the result from locating
// to splitting.
int LocateSymbolCorners(const std::uint8_t* image, int width, int height, int stride, GrowArray* points) {
    if (image == nullptr || points == nullptr) return kBadDataStream;
    CLocatePoints locator(image, width, height, stride);
    const int found = locator.Locate(points);
    return found >= kMinimumFinderPoints ? kOk : kBadDataStream;
}

int CodeWindowBoxes(int width, int height, const GrowArray* points, Box windows[kCodeWindows]) {
    if (points == nullptr || points->count <= 0 || width <= 0 || height <= 0 || windows == nullptr)
        return kBadArgument;
    // Starting from the opposite edges lets the first point set both bounds. Together with the
    // clamps below, this keeps the box inside the image even for points outside it.
    int minX = width - 1, maxX = 0, minY = height - 1, maxY = 0;
    for (int i = 0; i < points->count; ++i) {
        const Point* p = GrowArrayAt<Point>(points, i);
        minX = std::min(minX, p->x);
        maxX = std::max(maxX, p->x);
        minY = std::min(minY, p->y);
        maxY = std::max(maxY, p->y);
    }
    // The points are the finder cores, a few modules inside each symbol: widen the box so that the
    // outer symbols' edges and the rows above and below the cores fall inside it.
    const int dx = (maxX - minX) / 12;
    minX = std::max(minX - dx, 0);
    maxX = std::min(maxX + dx, width - 1);
    const int dy = (maxY - minY) / 3;
    minY = std::max(minY - dy, 0);
    maxY = std::min(maxY + dy, height - 1);
    // Cores lying on nearly one line give a box too flat to hold a symbol, so the full image
    // height is used instead.
    if (maxY - minY < kMinimumWindowHeight) {
        minY = 0;
        maxY = height - 1;
    }
    const int boxWidth = maxX - minX;
    const int windowHeight = maxY - minY;
    // Start and exclusive end of each window, in twelfths of the box: neighbours overlap so that a
    // symbol lies whole in its own window wherever the gaps between symbols fall.
    const int begins[kCodeWindows] = {minX, minX + boxWidth / 6, minX + 5 * boxWidth / 12, minX + 2 * boxWidth / 3};
    // With minX 0 and boxWidth 1200 the windows cover 0..399, 200..699, 500..999 and 800..1199, so
    // each neighbouring pair shares 200 columns.
    const int ends[kCodeWindows] = {minX + boxWidth / 3, minX + 7 * boxWidth / 12, minX + 5 * boxWidth / 6, maxX};
    for (int k = 0; k < kCodeWindows; ++k) {
        windows[k].minX = begins[k];
        windows[k].maxX = ends[k] - 1;
        windows[k].minY = minY;
        windows[k].maxY = minY + windowHeight - 1;
    }
    return kOk;
}

int SplitCodeWindows(const std::uint8_t* image, int width, int height, int stride, const GrowArray* points,
                     std::uint8_t* windows[kCodeWindows], int widths[kCodeWindows], int heights[kCodeWindows],
                     int strides[kCodeWindows], Point origins[kCodeWindows]) {
    if (image == nullptr || windows == nullptr || widths == nullptr || heights == nullptr || strides == nullptr ||
        origins == nullptr)
        return kBadArgument;
    Box boxes[kCodeWindows];
    const int status = CodeWindowBoxes(width, height, points, boxes);
    if (status != kOk) return status;
    stride = EffectiveStride(width, stride);
    // All four buffers are checked before the first copy, so a null one leaves no window partly
    // written. Their capacity is not checked: each must hold its box's width times height.
    for (int k = 0; k < kCodeWindows; ++k) {
        if (windows[k] == nullptr) return kBadArgument;
    }
    for (int k = 0; k < kCodeWindows; ++k) {
        const Box& box = boxes[k];
        // Points that all share one column give a box of zero width; the window is then empty and
        // nothing is copied.
        widths[k] = std::max(box.maxX - box.minX + 1, 0);
        heights[k] = std::max(box.maxY - box.minY + 1, 0);
        // Windows are packed without row padding. Adding the origin to a window coordinate gives
        // the coordinate in the source image.
        strides[k] = widths[k];
        origins[k] = Point{box.minX, box.minY};
        for (int row = 0; row < heights[k]; ++row)
            std::memcpy(windows[k] + static_cast<std::size_t>(row) * widths[k],
                        image + static_cast<std::size_t>(box.minY + row) * stride + box.minX, widths[k]);
    }
    return kOk;
}

void FillLightFlecks(std::uint8_t* image, int width, int height, int stride) {
    if (image == nullptr || width < 3 || height < 3) return;
    stride = EffectiveStride(width, stride);
    constexpr int kDarkNeighboursToFill = 4;
    // Neighbours are counted in the untouched image and fills go to the copy, so one filled pixel
    // cannot set off the next. The size stops at the last row's width because padding may not
    // exist there.
    std::vector<std::uint8_t> copy(image, image + static_cast<std::size_t>(height - 1) * stride + width);
    for (int y = 1; y < height - 1; ++y) {
        const std::uint8_t* above = image + static_cast<std::size_t>(y - 1) * stride;
        const std::uint8_t* row = above + stride;
        const std::uint8_t* below = row + stride;
        for (int x = 1; x < width - 1; ++x) {
            if (row[x] == 0) continue;
            const int dark = (above[x - 1] == 0) + (above[x] == 0) + (above[x + 1] == 0) + (row[x - 1] == 0) +
                             (row[x + 1] == 0) + (below[x - 1] == 0) + (below[x] == 0) + (below[x + 1] == 0);
            // A light pixel on a straight dark edge has 3 dark neighbours and stays; one in a
            // light line a single pixel wide has 6 and is filled. Border pixels are never changed.
            if (dark >= kDarkNeighboursToFill) copy[static_cast<std::size_t>(y) * stride + x] = 0;
        }
    }
    std::copy(copy.begin(), copy.end(), image);
}

}  // namespace hanxin
