// Grey thresholds of the cipher-area reader's attempts: attempt 0 takes the image's own Otsu
// threshold, attempts 1..45 a fixed threshold from the table of the scanner's class.
#pragma once

#include <cstdint>

namespace hanxin {

constexpr int kThresholdAttempts = 46;  // Otsu plus 45 table entries
constexpr int kTableThresholds = kThresholdAttempts - 1;
// The mode of pages printed light on dark: its own table, and the binarised band inverted.
constexpr int kInvertedPageMode = 2;

// The fixed threshold of attempt 1..45 for a scanner class (1..4, any other value the general
// table) and a mode (2: the table for inverted pages); -5 for attempt 0 or one out of range.
int TableThreshold(int attempt, int mode, int scannerClass);

// Binarises an image to 0 / 255 for the given attempt: by its own Otsu threshold at attempt 0, by
// the table threshold otherwise (below it dark). 0; -5 for a null image or output, an empty size or
// an attempt outside 0..45.
int BinarizeByThresholdTable(const std::uint8_t* image, int width, int height, int stride, std::uint8_t* out,
                             int mode, int scannerClass, int attempt);

}  // namespace hanxin
