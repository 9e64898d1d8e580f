// Seed stack of the scanline fills.
#include "hanxin/PointStack.h"

#include <cstdlib>
#include <cstring>

namespace hanxin {

// The stack must own no storage on entry, because data is overwritten without being freed.
bool PointStackInit(PointStack* stack) {
    if (stack == nullptr) return false;
    void* storage = std::malloc(sizeof(Point) * kPointStackInitialCapacity);
    if (storage == nullptr) return false;
    stack->data = static_cast<Point*>(storage);
    stack->top = -1;
    stack->capacity = kPointStackInitialCapacity;
    return true;
}

// Resetting the fields makes a second call harmless and lets later pushes and pops return false.
void PointStackFree(PointStack* stack) {
    if (stack == nullptr) return;
    std::free(stack->data);
    stack->data = nullptr;
    stack->top = -1;
    stack->capacity = 0;
}

bool PointStackPush(PointStack* stack, Point point) {
    if (stack == nullptr || stack->data == nullptr) return false;
    if (stack->top + 1 >= stack->capacity) {
        // The bound keeps the doubled capacity within int.
        if (stack->capacity > (1 << 28)) return false;
        const int grown = stack->capacity * 2;
        // The new block is obtained before the old one is released, so a failed allocation leaves
        // the points and the capacity as they were. Only the top + 1 live points are copied.
        void* storage = std::malloc(sizeof(Point) * static_cast<std::size_t>(grown));
        if (storage == nullptr) return false;
        std::memcpy(storage, stack->data, sizeof(Point) * static_cast<std::size_t>(stack->top + 1));
        std::free(stack->data);
        stack->data = static_cast<Point*>(storage);
        stack->capacity = grown;
    }
    stack->data[++stack->top] = point;
    return true;
}

bool PointStackPop(PointStack* stack, Point* point) {
    if (stack == nullptr || stack->data == nullptr || stack->top < 0 || point == nullptr) return false;
    *point = stack->data[stack->top--];
    return true;
}

}  // namespace hanxin
