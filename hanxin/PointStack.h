// The explicit stack of seed points that the scanline fills use instead of recursion: room for 50
// points at first, doubling on push; the top index is -1 when the stack is empty.
#pragma once

#include "hanxin/ImageTypes.h"

namespace hanxin {

struct PointStack {
    Point* data = nullptr;
    int top = -1;
    int capacity = 0;
};

constexpr int kPointStackInitialCapacity = 50;

bool PointStackInit(PointStack* stack);
void PointStackFree(PointStack* stack);
// False (stack unchanged) when memory is short.
bool PointStackPush(PointStack* stack, Point point);
// Copies the top point out and removes it; false when the stack is empty.
bool PointStackPop(PointStack* stack, Point* point);

}  // namespace hanxin
