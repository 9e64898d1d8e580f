// Growable element array over malloc'd storage, so that a shortage is an answer rather than an
// exception crossing the decoder's C-style entries.
#include "hanxin/GrowArray.h"

#include <cstdlib>
#include <cstring>

namespace hanxin {

// Keeps a caller-owned record of fixed-size elements in one malloc'd block that doubles when full.
// GrowArrayInit must succeed first, since GrowArrayAppend refuses a record without storage;
// GrowArrayClear rewinds the count for reuse and GrowArrayFree ends the cycle. Init does not
// release a block the record already holds, so free it before initialising again.
bool GrowArrayInit(GrowArray* array, int elementSize) {
    if (array == nullptr || elementSize <= 0) return false;
    void* storage = std::malloc(static_cast<std::size_t>(elementSize) * kGrowArrayInitialCapacity);
    if (storage == nullptr) return false;
    array->data = static_cast<unsigned char*>(storage);
    array->elementSize = elementSize;
    array->count = 0;
    array->capacity = kGrowArrayInitialCapacity;
    return true;
}

void GrowArrayClear(GrowArray* array) {
    if (array != nullptr) array->count = 0;
}

void GrowArrayFree(GrowArray* array) {
    if (array == nullptr) return;
    std::free(array->data);
    array->data = nullptr;
    array->count = 0;
    array->capacity = 0;
}

bool GrowArrayAppend(GrowArray* array, const void* element) {
    if (array == nullptr || element == nullptr || array->data == nullptr || array->elementSize <= 0) return false;
    const std::size_t size = static_cast<std::size_t>(array->elementSize);
    if (array->count >= array->capacity) {
        // Stops before doubling could leave the int range: from 50, a capacity of 419430400 still
        // grows to 838860800, which is then refused.
        if (array->capacity > (1 << 29)) return false;
        const int grown = array->capacity * 2;
        // The old block goes only after the copy, so a shortage leaves the array intact. Growth
        // invalidates earlier GrowArrayAt pointers.
        void* storage = std::malloc(size * static_cast<std::size_t>(grown));
        if (storage == nullptr) return false;
        std::memcpy(storage, array->data, size * static_cast<std::size_t>(array->count));
        std::free(array->data);
        array->data = static_cast<unsigned char*>(storage);
        array->capacity = grown;
    }
    std::memcpy(array->data + size * static_cast<std::size_t>(array->count), element, size);
    ++array->count;
    return true;
}

}  // namespace hanxin
