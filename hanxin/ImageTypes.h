// Result codes and the plain records (points, segments, line records, boxes) that the image side of
// the Han Xin decoder passes between its routines.
#pragma once

#include <cstdint>

#include "hanxin/HanxinTypes.h"

namespace hanxin {

// Binarised images hold only these two values.
constexpr std::uint8_t kDark = 0;
constexpr std::uint8_t kLight = 255;

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

struct Segment {
    Point from;
    Point to;
};

// a x + b y + c = 0; in normal form b = -1 (y = a x + c) or, for a vertical line, a = 1, b = 0.
struct LineRecord {
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
};

// Inclusive pixel box of a filled region.
struct Box {
    int minX = 0;
    int minY = 0;
    int maxX = 0;
    int maxY = 0;
};

// Rows are at least as long as the image is wide.
inline int EffectiveStride(int width, int stride) { return stride < width ? width : stride; }

inline bool InsideImage(int x, int y, int width, int height) {
    return x >= 0 && y >= 0 && x < width && y < height;
}

}  // namespace hanxin
