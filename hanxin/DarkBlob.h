// Dark-blob search round a predicted alignment node: the nearest dark pixel by growing diamond
// radius, then the centre of its connected component when the component has about a module's size.
#pragma once

#include <cstdint>

#include "hanxin/ImageTypes.h"

namespace hanxin {

// Clamps `value` in place into [low, high - 1].
void ClampToRange(int& value, int low, int high);

// First pixel of value 0 at diamond radius t = firstRadius, firstRadius + 1, ... up to 2d - 1 from
// (cx, cy) of the w x w window: rows from -t to t, within a row from left to right. 0 with the pixel
// and its radius; -2 none.
int NearestDarkPixel(const std::uint8_t* window, int w, int cx, int cy, int moduleSize, int firstRadius, Point* found,
                     int* radius);

// Centre (rounded mean of its pixels) of the nearest dark component of the window whose bounding box
// is wider and taller than d/2 and narrower and lower than 2d. Components passed over are filled
// light in the window, which is the caller's own copy. 0; -2 none; -4 memory.
int FindDarkBlobCentre(std::uint8_t* window, int w, int cx, int cy, int moduleSize, Point* centre);

}  // namespace hanxin
