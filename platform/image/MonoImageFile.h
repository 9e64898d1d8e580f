// Black-and-white invoice images as 1-bit rows: BMP and TIFF files read into rows padded to a chosen
// number of pixels, bit values as the file stores them, and written back so that they look the same.
// Grey and colour files are read too, turned black and white at half brightness.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::image {

struct MonoImage {
    int width = 0;
    int height = 0;
    std::size_t rowBytes = 0;        // bytes of one row in `bits`, padding included
    std::vector<std::uint8_t> bits;  // rows top down, most significant bit first; padding bits 0
    bool zeroIsWhite = false;        // how the file shows a 0 bit (false: 0 black, 1 white)

    // Allocates zero-filled rows of `alignBits` pixels' multiples.
    void Allocate(int w, int h, int alignBits);
    std::uint8_t* Row(int y) { return bits.data() + static_cast<std::size_t>(y) * rowBytes; }
    const std::uint8_t* Row(int y) const { return bits.data() + static_cast<std::size_t>(y) * rowBytes; }
    // True when the pixel shows white.
    bool White(int x, int y) const;
};

enum class MonoStatus {
    Ok,
    CannotOpen,   // the file could not be read
    Damaged,      // not an image of the format, or damaged
    TooLarge,     // larger than a scanned page
    CannotWrite,  // the file could not be created or written
};

// The bytes of a BMP or TIFF file into rows padded to multiples of alignBits pixels (8, 16 or 32).
MonoStatus ReadMonoBmp(std::string_view bytes, MonoImage& image, int alignBits);
MonoStatus ReadMonoTiff(std::string_view bytes, MonoImage& image, int alignBits);

inline constexpr int kTiffGroup4Option = 2;

// How a 1-bit file is written.
struct MonoWriteOptions {
    int tiffOption = 0;   // TIFF only: kTiffGroup4Option writes CCITT Group 4 compression, any other value none
    int dotsPerInch = 0;  // the resolution the file states; 0 states none
};

// A 1-bit BMP (two-entry palette) or TIFF file of the image, each bit value shown as `zeroIsWhite` says.
// The file is written whole under a temporary name beside the target and renamed over it, so that a
// failed write never leaves half a page under the target's name.
MonoStatus WriteMonoBmp(const std::string& path, const MonoImage& image, const MonoWriteOptions& options = {});
MonoStatus WriteMonoTiff(const std::string& path, const MonoImage& image, const MonoWriteOptions& options = {});

}  // namespace platform::image
