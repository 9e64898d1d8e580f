// Integer Bresenham walks between two pixels and grey sampling along them: the decoder reads run
// profiles and module strips this way; a point outside the image reads a fill value.
#pragma once

#include <cstdint>

#include "velto/hanxin/ImageTypes.h"

namespace hanxin {

// Walks from (x0, y0) towards (x1, y1), the first point being (x0, y0). With count > 0 exactly count
// points (the walk goes on past the end point), otherwise up to and including the end point; never
// more than limit. Returns the number of points written, -5 for a null list.
int BresenhamPoints(int x0, int y0, int x1, int y1, Point* out, int count, int limit);

// The same walk, writing the pixel at each point (fill for a point outside the image). Returns the
// number of samples; -5 for a null image or output or an empty size.
int SampleAlongLine(const std::uint8_t* image, int width, int height, int stride, int x0, int y0, int x1, int y1,
                    std::uint8_t* out, int count, int limit, std::uint8_t fill);

// As SampleAlongLine, also writing each sample's point.
int SampleAlongLineWithPoints(const std::uint8_t* image, int width, int height, int stride, int x0, int y0, int x1,
                              int y1, std::uint8_t* out, Point* outPoints, int count, int limit, std::uint8_t fill);

}  // namespace hanxin
