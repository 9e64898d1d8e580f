// Window copies and scanline region fills over 8-bit images: the locator turns each marked finder
// core into one region and takes its centroid; the sampler fills dark blobs round alignment nodes.
#pragma once

#include <cstdint>

#include "hanxin/GrowArray.h"
#include "hanxin/ImageTypes.h"

namespace hanxin {

// Fills the window with `fill` and copies into it the part of the source that lies under it, the
// window's centre (width/2, height/2) falling on (centreX, centreY). 0; -5 for null or empty buffers.
int CopyWindowAround(std::uint8_t* window, int windowWidth, int windowHeight, int centreX, int centreY,
                     const std::uint8_t* source, int sourceWidth, int sourceHeight, int sourceStride,
                     std::uint8_t fill);

// Scanline fill from the seed with `fillValue`, stopping at pixels that hold `stopValue`; each filled
// pixel is appended to `points` (when given) and widens `box` (when given; it starts as
// {width, height, 0, 0}). Returns the number of pixels filled; -4 memory, -5 bad arguments, -7 a seed
// outside the image.
int FloodFillRegion(std::uint8_t* image, int width, int height, int stride, int seedX, int seedY,
                    std::uint8_t fillValue, std::uint8_t stopValue, GrowArray* points, Box* box);

// The same fill that also counts, in `counted`, the filled pixels that held `countedValue` before.
int FloodFillCounting(std::uint8_t* image, int width, int height, int stride, int seedX, int seedY,
                      std::uint8_t fillValue, std::uint8_t boundaryValue, std::uint8_t countedValue,
                      GrowArray* points, Box* box, int* counted);

}  // namespace hanxin
