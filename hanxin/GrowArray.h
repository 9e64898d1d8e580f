// The growable array of fixed-size elements that collects points, segments, finder points and
// located symbol records: room for 50 at first, doubling whenever an append finds it full.
#pragma once

#include <cstddef>

namespace hanxin {

struct GrowArray {
    unsigned char* data = nullptr;
    int elementSize = 0;
    int count = 0;
    int capacity = 0;
};

constexpr int kGrowArrayInitialCapacity = 50;

// False when memory is short or the element size is not positive.
bool GrowArrayInit(GrowArray* array, int elementSize);
// Count 0, storage kept.
void GrowArrayClear(GrowArray* array);
// Storage released; the array may be initialised again.
void GrowArrayFree(GrowArray* array);
// Copies elementSize bytes from `element`; false (array unchanged) when memory is short.
bool GrowArrayAppend(GrowArray* array, const void* element);

// Typed view of element `index` (no bounds check: callers loop below count).
template <typename T>
T* GrowArrayAt(GrowArray* array, int index) {
    return reinterpret_cast<T*>(array->data + static_cast<std::size_t>(index) * array->elementSize);
}
template <typename T>
const T* GrowArrayAt(const GrowArray* array, int index) {
    return reinterpret_cast<const T*>(array->data + static_cast<std::size_t>(index) * array->elementSize);
}

}  // namespace hanxin
