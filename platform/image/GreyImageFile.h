// Grey PGM (P5, 8 or 16 bits), PNG, BMP and TIFF images read into 8-bit grey pixels: scanned invoice
// pages and the pictures support staff hand to the tool.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/image/PageLimits.h"

namespace platform::image {

struct GreyImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // rows of `width` bytes
};

// False with a message when the file cannot be read, is in none of the formats, or is damaged or too
// large. Colour pictures are turned grey (0.299 R + 0.587 G + 0.114 B).
bool LoadGreyImage(const std::string& path, GreyImage& image, std::string& error);

// Uncompressed Windows bitmaps of 1, 4, 8, 24 or 32 bits a pixel, rows bottom-up or top-down.
bool DecodeBmp(const std::string& bytes, GreyImage& image, std::string& error);
// Any TIFF that libtiff can render (bi-level, grey, palette or colour; any compression it knows).
bool DecodeTiff(const std::string& path, GreyImage& image, std::string& error);
// Grey value of a colour pixel.
std::uint8_t GreyOf(unsigned red, unsigned green, unsigned blue);

}  // namespace platform::image
