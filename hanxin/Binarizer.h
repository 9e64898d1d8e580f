// Grey-level histogram, Otsu's threshold and binarisation of 8-bit grey images into 0 (dark) and
// 255 (light), the form every later stage of the decoder reads.
#pragma once

#include <cstdint>

namespace hanxin {

// 256 counts over width x height pixels. 0; -5 for a null image or output or an empty size.
int GreyHistogram(const std::uint8_t* image, int width, int height, int stride, std::uint32_t counts[256]);

// lowest = first occupied value (0 when none), highest = last occupied value (255 when none);
// returns (lowest + highest) / 2.
int GreyRangeMidpoint(const std::uint32_t counts[256], int* highest, int* lowest);

// The value that ends the lower class of the best two-class split (largest between-class variance,
// the first on a tie). Without any split (fewer than two grey values) the midpoint of the range, or
// 127 when that is 0 or 255.
int OtsuThreshold(const std::uint32_t counts[256], long long pixelCount, int* highest, int* lowest);

// Every pixel below the threshold becomes `low`, every other pixel `high`. 0; -5 for a null image or
// output or an empty size. The output has the image's geometry (stride raised to the width).
int BinarizeImage(const std::uint8_t* image, int width, int height, int stride, std::uint8_t* out, int threshold,
                  std::uint8_t low, std::uint8_t high);

// Histogram, Otsu's threshold and binarisation to 0 / 255 with the threshold value itself on the dark
// side, as Otsu's split puts it. Returns the threshold, or -5 as BinarizeImage does.
int BinarizeByOtsu(const std::uint8_t* image, int width, int height, int stride, std::uint8_t* out);

}  // namespace hanxin
