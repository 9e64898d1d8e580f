// The straight ink of a 1-bit Leptonica image: the pixels that lie on an unbroken run of at least a
// given length across or upright. This is what an opening by a one-pixel-thin brick of that length
// gives, found from the runs themselves: a long brick's erosion and dilation shift the image once per
// pixel of its length, which made the search for the form's rules around each value the costliest
// step of a clean page.
#pragma once

#include <leptonica/allheaders.h>

#include <vector>

namespace platform::recognition {

// A new image of `ink`'s size holding its runs of `length` or more set pixels, along rows where
// `across`, else down columns; null where `ink` is not 1-bit. The caller destroys it.
PIX* StraightInk(PIX* ink, int length, bool across);

// The same, looked for only on the rows (across) or columns (upright) from `first` up to `end` of
// each band; the others are left clear. For a caller that looks for rules near known lines only: a
// run along a row does not depend on any other row, nor one down a column on any other column.
struct InkBand {
    int first, end;
};
PIX* StraightInk(PIX* ink, int length, bool across, const std::vector<InkBand>& bands);

}  // namespace platform::recognition
