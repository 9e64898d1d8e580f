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

// A 1-bit BMP (two-entry palette) or TIFF file of the image. The TIFF option 2 writes CCITT Group 4
// compression, any other value none.
MonoStatus WriteMonoBmp(const std::string& path, const MonoImage& image);
MonoStatus WriteMonoTiff(const std::string& path, const MonoImage& image, int option);

inline constexpr int kTiffGroup4Option = 2;

}  // namespace platform::image
