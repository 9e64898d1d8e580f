// Integer Bresenham walks between two pixels and grey sampling along them: the decoder reads run
// profiles and module strips this way; a point outside the image reads a fill value.
#pragma once

#include <cstdint>

#include "hanxin/ImageTypes.h"

namespace hanxin {

// Walks from (x0, y0) towards (x1, y1), the first point being (x0, y0). With count > 0 exactly count
// points (the walk goes on past the end point), otherwise up to and including the end point; never
// more than limit. Returns the number of points written, -5 for a null list.
int BresenhamPoints(int x0, int y0, int x1, int y1, Point* out, int count, int limit);

// The same walk one point at a time, on past the end point: for a reader that usually stops after a
// few points of a long reach.
class BresenhamSteps {
public:
    BresenhamSteps(int x0, int y0, int x1, int y1)
        : dx_(x1 > x0 ? x1 - x0 : x0 - x1), dy_(y1 > y0 ? y0 - y1 : y1 - y0), sx_(x0 < x1 ? 1 : -1),
          sy_(y0 < y1 ? 1 : -1), err_(dx_ + dy_), at_{x0, y0} {}
    // The current point; the first is (x0, y0).
    Point At() const { return at_; }
    void Step() {
        const int e2 = 2 * err_;
        if (e2 >= dy_) {
            err_ += dy_;
            at_.x += sx_;
        }
        if (e2 <= dx_) {
            err_ += dx_;
            at_.y += sy_;
        }
    }

private:
    int dx_, dy_, sx_, sy_, err_;
    Point at_;
};

// The same walk, writing the pixel at each point (fill for a point outside the image). Returns the
// number of samples; -5 for a null image or output or an empty size.
int SampleAlongLine(const std::uint8_t* image, int width, int height, int stride, int x0, int y0, int x1, int y1,
                    std::uint8_t* out, int count, int limit, std::uint8_t fill);

// The number of points, at most count, from the start of the walk towards (x1, y1) (on past it when
// count asks for more) that are dark (0) in the image, a point outside it being light; *next is the
// point after them. -5 for a null image or point, an empty image or a negative count.
int DarkPointsAlong(const std::uint8_t* image, int width, int height, int stride, int x0, int y0, int x1, int y1,
                    int count, Point* next);

// As SampleAlongLine, also writing each sample's point.
int SampleAlongLineWithPoints(const std::uint8_t* image, int width, int height, int stride, int x0, int y0, int x1,
                              int y1, std::uint8_t* out, Point* outPoints, int count, int limit, std::uint8_t fill);

}  // namespace hanxin
