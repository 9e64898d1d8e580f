// Straight edge segments of a small 8-bit image: Sobel gradients, edge pixels in four direction
// classes, one fitted segment per connected edge region, then merging, chaining and de-duplication.
// The alignment-net sampler runs it on a narrow band cropped along a predicted alignment edge.
#pragma once

#include <cstdint>

#include "hanxin/GrowArray.h"
#include "hanxin/ImageTypes.h"

namespace hanxin {

// A segment runs with the dark side on its left as seen walking from `from` to `to` (on screen,
// y downwards): a vertical step with dark on the left runs upwards.

// The four lists (GrowArrays of Segment) receive near-vertical (V), near-horizontal (H) and the two
// diagonal classes (D1: gx gy >= 0, D2: gx gy <= 0). `edgeMask`, when given, gets 255 at every edge
// pixel and 0 elsewhere. Edge pixels reach the mean of the gradient magnitudes above 70 in the image's
// centre; without any such magnitude the threshold is 64 x fallbackFactor^2. 0; -5 null image or list, negative size; -4 memory.
int DetectLineSegments(const std::uint8_t* image, int width, int height, int stride, std::uint8_t* edgeMask,
                       int fallbackFactor, int minimumExtent, int mergeGap, int joinGap, int minimumLength,
                       GrowArray* listV, GrowArray* listH, GrowArray* listD1, GrowArray* listD2);

// Sobel gradients (left column minus right column, top row minus bottom row) and the four class maps
// (1 = edge pixel of that class) after non-maximum suppression; every output is width x height.
int ComputeEdgeClasses(const std::uint8_t* image, int width, int height, int stride, int fallbackFactor,
                       std::int16_t* gx, std::int16_t* gy, std::uint8_t* edgeMask, std::uint8_t* mapV,
                       std::uint8_t* mapH, std::uint8_t* mapD1, std::uint8_t* mapD2);

// Consumes the class map (cleared on the way) and appends one segment per straight region, then
// merges, joins and drops short segments. The list's count, or -4.
int ExtractSegments(std::uint8_t* classMap, int width, int height, int stride, const std::int16_t* gx,
                    const std::int16_t* gy, int minimumExtent, int mergeGap, int joinGap, int minimumLength,
                    GrowArray* list);

bool CanMergeSegments(const Segment& a, const Segment& b, int gap);
bool IsChainContinuation(const Segment& a, const Segment& b, int gap);
// Both return the list's new count.
int MergeCollinearSegments(GrowArray* list, int gap);
int JoinSegmentChains(GrowArray* list, int gap);
// Drops from one list a segment that lies along a longer one of the other; of two equally long
// ones, the one of list B.
void RemoveDuplicateSegments(GrowArray* listA, GrowArray* listB);

}  // namespace hanxin
