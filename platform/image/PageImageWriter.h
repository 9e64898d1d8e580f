// Scanned pages written as files: grey (8 bits a pixel) or bi-level (1 bit a pixel) pictures as
// uncompressed Windows bitmaps or TIFF files, the two forms scanners hand to the recognition side.
#pragma once

#include <cstdint>
#include <string>

#include "platform/image/GreyImageFile.h"
#include "platform/image/MonoImageFile.h"

namespace platform::image {

// Pixels darker than `threshold` become ink: set bits, in rows of (width + 7) / 8 bytes, with white as 0.
MonoImage ToBitImage(const GreyImage& grey, std::uint8_t threshold = 128);

// Each writes the whole file under a temporary name beside the target and renames it, so a failed
// write never leaves a half-written page under the target's name. False with a message on failure.
bool WriteGreyBmp(const std::string& path, const GreyImage& image, std::string& error);
bool WriteBitBmp(const std::string& path, const MonoImage& image, std::string& error);
bool WriteGreyTiff(const std::string& path, const GreyImage& image, std::string& error);
bool WriteBitTiff(const std::string& path, const MonoImage& image, std::string& error);

// By the target's extension: ".bmp" a bitmap, anything else a TIFF file (case ignored).
bool WriteGreyImage(const std::string& path, const GreyImage& image, std::string& error);

}  // namespace platform::image
