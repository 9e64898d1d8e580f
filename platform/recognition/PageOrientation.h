// Turning a scanned page upright: the skew of its lines (a sheet fed at a slant) and the half turn of a
// sheet fed upside down.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/image/GreyImageFile.h"

namespace platform::recognition {

// The page turned by `degrees` about its centre (nearest pixel, white outside), same size.
platform::image::GreyImage Turn(const platform::image::GreyImage& page, double degrees);

// The page turned half round (upside down), same size.
platform::image::GreyImage TurnedHalf(platform::image::GreyImage page);
std::vector<std::uint8_t> TurnedHalf(std::vector<std::uint8_t> ink);

// The skew of the page's lines in degrees (within +-2.6), by the sharpest row profile of the ink
// (`ink` 0 black) sheared by each candidate angle.
double FindSkew(const platform::image::GreyImage& page, const std::vector<std::uint8_t>& ink);

}  // namespace platform::recognition
