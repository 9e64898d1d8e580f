// The largest page a scanner delivers, shared by every reader of page images (the image files here,
// the recognition engine's pages): anything larger is refused before memory is taken for its pixels
// or its file is read.
#pragma once

#include <string>

namespace platform::image {

// A3 at 600 dpi, upright or turned (297 x 420 mm); the invoice sheet (2400 x 1400 at 254 dpi) fits it
// well over 600 dpi.
constexpr int kMaxPageShortSide = 7016;
constexpr int kMaxPageLongSide = 9921;
constexpr long long kMaxImagePixels = static_cast<long long>(kMaxPageShortSide) * kMaxPageLongSide;

// The largest image file read: the largest page uncompressed at four bytes a pixel, and room for
// headers, palettes and tags. A larger file is no scanned page, whatever it holds.
constexpr long long kMaxImageFileBytes = kMaxImagePixels * 4 + (1LL << 20);

// True when a width x height image fits a scanned page; otherwise false with a message that gives
// the size and the limit.
bool FitsScannedPage(long long width, long long height, std::string& error);

}  // namespace platform::image
