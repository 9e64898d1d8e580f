// Scanned pages written as files: grey (8 bits a pixel) or bi-level (1 bit a pixel) pictures as
// uncompressed Windows bitmaps or TIFF files, the two forms scanners hand to the recognition side.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/image/GreyImageFile.h"

namespace platform::image {

// A bi-level page: rows of (width + 7) / 8 bytes, most significant bit first, a set bit is ink.
struct BitImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bits;

    std::size_t RowBytes() const { return (static_cast<std::size_t>(width) + 7) / 8; }
    bool Ink(int x, int y) const {
        return (bits[static_cast<std::size_t>(y) * RowBytes() + static_cast<std::size_t>(x) / 8] >> (7 - x % 8)) & 1;
    }
};

// Pixels darker than `threshold` become ink.
BitImage ToBitImage(const GreyImage& grey, std::uint8_t threshold = 128);

// Each writes the whole file under a temporary name beside the target and renames it, so a failed
// write never leaves a half-written page under the target's name. False with a message on failure.
bool WriteGreyBmp(const std::string& path, const GreyImage& image, std::string& error);
bool WriteBitBmp(const std::string& path, const BitImage& image, std::string& error);
bool WriteGreyTiff(const std::string& path, const GreyImage& image, std::string& error);
bool WriteBitTiff(const std::string& path, const BitImage& image, std::string& error);

// By the target's extension: ".bmp" a bitmap, anything else a TIFF file (case ignored).
bool WriteGreyImage(const std::string& path, const GreyImage& image, std::string& error);

}  // namespace platform::image
