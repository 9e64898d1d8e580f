// Grey PGM (P5, 8 or 16 bits) and PNG images read into 8-bit grey pixels for the Han Xin commands,
// and binarised as the decoder reads them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velto_tool {

struct GreyImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // rows of `width` bytes
};

// False with a message when the file cannot be read, is neither format, or is damaged or too large.
bool LoadGreyImage(const std::string& path, GreyImage& image, std::string& error);

// The image and its binarisation by Otsu's threshold (0 dark, 255 light), as the cipher-area driver's
// first attempt makes it.
bool LoadBinarizedImage(const std::string& path, GreyImage& image, std::vector<std::uint8_t>& binary,
                        std::string& error);

}  // namespace velto_tool
