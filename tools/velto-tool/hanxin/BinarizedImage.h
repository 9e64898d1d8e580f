// Image files as the Han Xin commands read them: grey pixels from platform/image, and their
// binarisation as the cipher-area driver's first attempt makes it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/image/GreyImageFile.h"

namespace velto_tool {

using platform::image::GreyImage;
using platform::image::LoadGreyImage;

// The image and its binarisation by Otsu's threshold (0 dark, 255 light).
bool LoadBinarizedImage(const std::string& path, GreyImage& image, std::vector<std::uint8_t>& binary,
                        std::string& error);

}  // namespace velto_tool
