// Turning a scanned page upright: the skew of its lines (a sheet fed at a slant) and the half turn of a
// sheet fed upside down.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/image/GreyImageFile.h"

namespace platform::recognition {

// std::lround (halves away from zero) without the library call, which costs most of the time of a
// loop over a page's pixels or a fit's many rectangles: the fraction a truncation leaves is exact,
// so the result is the same for every value.
inline long Rounded(double v) {
    const long whole = static_cast<long>(v);
    const double fraction = v - static_cast<double>(whole);
    return fraction >= 0.5 ? whole + 1 : fraction <= -0.5 ? whole - 1 : whole;
}

// The page turned by `degrees` about its centre (nearest pixel, white outside), same size.
platform::image::GreyImage Turn(const platform::image::GreyImage& page, double degrees);

// The band (left, top, width, height) of the page turned by `degrees` as Turn turns it, each pixel
// still one of the page's own and none more than a pixel off the exact turn, but with its upright stems
// straight: each of its rows is a row of the page moved sideways by a whole number of pixels, and the
// nearest pixel's step from one such shift to the next, which breaks the stems of a line of print it
// cuts into stairs, moves to rows between lines of print within the band.
platform::image::GreyImage TurnUnkinked(const platform::image::GreyImage& page, double degrees, int left, int top,
                                        int width, int height);

// The page turned half round (upside down), same size.
platform::image::GreyImage TurnedHalf(platform::image::GreyImage page);
std::vector<std::uint8_t> TurnedHalf(std::vector<std::uint8_t> ink);

// The skew of the page's lines in degrees (within +-2.6), by the sharpest row profile of the ink
// (`ink` 0 black) sheared by each candidate angle.
double FindSkew(const platform::image::GreyImage& page, const std::vector<std::uint8_t>& ink);

}  // namespace platform::recognition
