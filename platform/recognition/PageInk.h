// The ink of a page as a 0/255 map (Otsu's threshold) and runs of a profile: what the page stage and
// the cipher cells both measure.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/image/GreyImageFile.h"

namespace platform::recognition {

// 0 where the page has ink, 255 elsewhere.
std::vector<std::uint8_t> Binarise(const platform::image::GreyImage& page);

// Whether the pixels from (left, top), `width` x `height` of them (clipped to the page), are all
// black or white: a black-and-white scan's, whose thin strokes the threshold broke or thickened.
bool TwoLevelled(const platform::image::GreyImage& page, int left, int top, int width, int height);

// Runs of indices whose count passes `threshold`, as (first, last) pairs, runs closer than `join`
// taken together.
std::vector<std::pair<int, int>> Runs(const std::vector<int>& counts, int threshold, int join);

}  // namespace platform::recognition
