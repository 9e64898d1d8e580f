// Uncompressed Windows bitmaps (the scanner's test pages and saved scans) read into grey pixels:
// palette images through their palette, colour images by their luminance.
#include <cstdint>
#include <string>

#include "platform/image/GreyImageFile.h"

namespace platform::image {
namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;  // the old OS/2 header: 16-bit sizes, 3-byte palette entries
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kUncompressed = 0;
constexpr std::uint32_t kBitFields = 3;

std::uint32_t Little(const std::string& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

}  // namespace

bool DecodeBmp(const std::string& bytes, GreyImage& image, std::string& error) {
    error = "bad BMP file";
    if (bytes.size() < kFileHeaderSize + kCoreHeaderSize) return false;
    const std::uint32_t pixelOffset = Little(bytes, 10, 4);
    const std::uint32_t headerSize = Little(bytes, kFileHeaderSize, 4);
    if (headerSize != kCoreHeaderSize && headerSize < kInfoHeaderSize) return false;
    if (bytes.size() < kFileHeaderSize + headerSize) return false;
    const bool core = headerSize == kCoreHeaderSize;
    const std::size_t h = kFileHeaderSize;
    // The old header has unsigned 16-bit sizes, the newer one signed 32-bit sizes (a negative height
    // marks rows stored top-down). Each branch converts on its own: a conditional expression over
    // both would take their common unsigned type and turn a negative size into a huge one.
    long long width = 0, height = 0;
    if (core) {
        width = Little(bytes, h + 4, 2);
        height = Little(bytes, h + 6, 2);
    } else {
        width = static_cast<std::int32_t>(Little(bytes, h + 4, 4));
        height = static_cast<std::int32_t>(Little(bytes, h + 8, 4));
    }
    const int bits = static_cast<int>(Little(bytes, h + (core ? 10 : 14), 2));
    const std::uint32_t compression = core ? kUncompressed : Little(bytes, h + 16, 4);
    std::uint32_t paletteSize = core ? 0 : Little(bytes, h + 32, 4);
    const bool topDown = height < 0;
    if (topDown) height = -height;
    if (!FitsScannedPage(width, height, error)) return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) {
        error = "unsupported BMP depth " + std::to_string(bits);
        return false;
    }
    // 32-bit pictures with bit fields are taken in the usual blue, green, red order.
    if (compression != kUncompressed && !(compression == kBitFields && bits == 32)) {
        error = "compressed BMP files are not supported";
        return false;
    }

    // Palette: grey of each entry.
    std::uint8_t palette[256];
    if (bits <= 8) {
        const std::uint32_t entries = 1u << bits;
        if (paletteSize == 0 || paletteSize > entries) paletteSize = entries;
        const std::size_t entrySize = core ? 3 : 4;
        const std::size_t at = kFileHeaderSize + headerSize;
        if (bytes.size() < at + paletteSize * entrySize) return false;
        for (std::uint32_t i = 0; i < entries; ++i) {
            if (i >= paletteSize) {
                palette[i] = 0;
                continue;
            }
            const std::size_t e = at + i * entrySize;
            palette[i] = GreyOf(static_cast<unsigned char>(bytes[e + 2]), static_cast<unsigned char>(bytes[e + 1]),
                                static_cast<unsigned char>(bytes[e]));
        }
    }

    const std::size_t rowSize = static_cast<std::size_t>((bits * width + 31) / 32) * 4;
    if (pixelOffset > bytes.size() || bytes.size() - pixelOffset < rowSize * static_cast<std::size_t>(height)) {
        error = "BMP pixel data is short";
        return false;
    }
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.pixels.resize(static_cast<std::size_t>(width * height));
    for (int y = 0; y < image.height; ++y) {
        const std::size_t row = pixelOffset + rowSize * static_cast<std::size_t>(topDown ? y : image.height - 1 - y);
        std::uint8_t* out = image.pixels.data() + static_cast<std::size_t>(y) * image.width;
        for (int x = 0; x < image.width; ++x) {
            if (bits <= 8) {
                const int perByte = 8 / bits;
                const unsigned byte = static_cast<unsigned char>(bytes[row + x / perByte]);
                const int shift = 8 - bits * (x % perByte + 1);
                out[x] = palette[(byte >> shift) & ((1u << bits) - 1)];
            } else {
                const std::size_t p = row + static_cast<std::size_t>(x) * (bits / 8);
                out[x] = GreyOf(static_cast<unsigned char>(bytes[p + 2]), static_cast<unsigned char>(bytes[p + 1]),
                                static_cast<unsigned char>(bytes[p]));
            }
        }
    }
    error.clear();
    return true;
}

}  // namespace platform::image
