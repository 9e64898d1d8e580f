// The four overlapping windows of the cipher area's row of codes, cut round the finder points found
// in the binarised band, and the fleck filling tried on a window that did not decode.
#pragma once

#include <cstdint>

#include "hanxin/GrowArray.h"
#include "hanxin/ImageTypes.h"

namespace hanxin {

constexpr int kCodeWindows = 4;
// Fewer finder points than two symbols' worth means no row of codes in the band.
constexpr int kMinimumFinderPoints = 8;
// A box of points lower than this (after widening) is no symbol row: the windows take the band's
// whole height instead.
constexpr int kMinimumWindowHeight = 215;

// Appends the finder points of a binarised image (0 dark, 255 light) to `points` (element size 8,
// two int32). 0 when at least 8 were found, -10 otherwise (also for a null list or image).
int LocateSymbolCorners(const std::uint8_t* image, int width, int height, int stride, GrowArray* points);

// Geometry of the four windows round the points (in the image's pixels): the points' box widened by
// a twelfth of its width on each side and by a third of its height above and below, clamped to the
// image, cut into [0, 1/3], [1/6, 7/12], [5/12, 5/6] and [2/3, 1] of its width.
// 0; -5 when there are no points or no usable image size.
int CodeWindowBoxes(int width, int height, const GrowArray* points, Box windows[kCodeWindows]);

// Copies the four windows out of the image; each window buffer must hold width x height bytes and
// gets a stride equal to its own width. Origins are the windows' top-left pixels in the image.
// 0; -5 as CodeWindowBoxes, or for a null image or window buffer.
int SplitCodeWindows(const std::uint8_t* image, int width, int height, int stride, const GrowArray* points,
                     std::uint8_t* windows[kCodeWindows], int widths[kCodeWindows], int heights[kCodeWindows],
                     int strides[kCodeWindows], Point origins[kCodeWindows]);

// Fills light flecks in dark areas: an inner light pixel with at least 4 dark pixels among its eight
// neighbours becomes dark (neighbours judged in the unchanged image). Border pixels stay.
void FillLightFlecks(std::uint8_t* image, int width, int height, int stride);

}  // namespace hanxin
