// Reading of grey PGM and PNG files (PNG through libpng's simplified interface), the choice of reader
// by a file's first bytes.
#include "platform/image/GreyImageFile.h"

#include <png.h>

#include <algorithm>
#include <cctype>

#include "platform/image/ImageFileRead.h"

namespace platform::image {
namespace {

// Turns an image file into 8-bit grey pixels: the loader has size, signature and declared page
// checked first, then hands the bytes, or the path for TIFF, to the decoder of that kind. The PGM
// and PNG decoders test the page size again before they size the pixel buffer, so a header alone
// cannot cause a huge allocation. Failures return false with a message, and the image may then be
// partly filled.
bool DecodePgm(const std::string& bytes, GreyImage& image, std::string& error) {
    long long width = 0, height = 0, maxValue = 0;
    std::size_t at = 0;
    if (!ParsePgmHeader(bytes, width, height, maxValue, at)) {
        error = "bad PGM header";
        return false;
    }
    if (!FitsScannedPage(width, height, error)) return false;
    if (maxValue <= 0 || maxValue > 65535) {
        error = "unsupported PGM depth";
        return false;
    }
    const int sampleBytes = maxValue > 255 ? 2 : 1;
    const std::size_t need = static_cast<std::size_t>(width * height) * sampleBytes;
    // `at` is compared first because the subtraction is unsigned and would wrap to a huge number
    // if the header ended past the data.
    if (bytes.size() < at || bytes.size() - at < need) {
        error = "PGM pixel data is short";
        return false;
    }
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.pixels.resize(static_cast<std::size_t>(width * height));
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        long long v = static_cast<unsigned char>(bytes[at + i * sampleBytes]);
        // Two-byte samples have the high byte first: bytes 2 and 0 make 512.
        if (sampleBytes == 2) v = v * 256 + static_cast<unsigned char>(bytes[at + i * 2 + 1]);
        // Scales 0..maxValue to 0..255; adding half the divisor rounds to nearest. With maxValue
        // 1023 a sample of 512 gives (130560 + 511) / 1023 = 128, where plain division would give
        // 127.
        image.pixels[i] = static_cast<std::uint8_t>((v * 255 + maxValue / 2) / maxValue);
    }
    return true;
}

bool DecodePng(const std::string& bytes, GreyImage& image, std::string& error) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
        error = std::string("bad PNG: ") + png.message;
        return false;
    }
    if (!FitsScannedPage(png.width, png.height, error)) {
        // The begin call has allocated libpng's read state, which has to be freed when the picture
        // is given up before the finish call.
        png_image_free(&png);
        return false;
    }
    png.format = PNG_FORMAT_GRAY;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    // The format has to be set before this, since the macro works out the size from it; plain grey
    // takes one byte a pixel.
    image.pixels.resize(PNG_IMAGE_SIZE(png));
    // Transparent pixels are shown on white paper.
    png_color white{255, 255, 255};
    // A row stride of 0 means rows packed without padding, which is the layout GreyImage has.
    if (!png_image_finish_read(&png, &white, image.pixels.data(), 0, nullptr)) {
        error = std::string("bad PNG: ") + png.message;
        png_image_free(&png);
        return false;
    }
    return true;
}

}  // namespace

bool FitsScannedPage(long long width, long long height, std::string& error) {
    const long long shortSide = std::min(width, height), longSide = std::max(width, height);
    // Compares short and long side instead of width and height, so portrait and landscape pages
    // pass alike. A zero or negative size fails through the short side.
    if (shortSide > 0 && shortSide <= kMaxPageShortSide && longSide <= kMaxPageLongSide) return true;
    error = "image of " + std::to_string(width) + " x " + std::to_string(height) +
            " pixels is not a scanned page (at most A3 at 600 dpi, " + std::to_string(kMaxPageShortSide) + " x " +
            std::to_string(kMaxPageLongSide) + " pixels)";
    return false;
}

std::uint8_t GreyOf(unsigned red, unsigned green, unsigned blue) {
    // The weights add up to 1000 and 500 rounds to nearest: pure red gives (76245 + 500) / 1000 =
    // 76, and white gives exactly 255, so the result fits a byte.
    return static_cast<std::uint8_t>((299 * red + 587 * green + 114 * blue + 500) / 1000);
}

bool LoadGreyImage(const std::string& path, GreyImage& image, std::string& error) {
    // The size and header first: a file that is no image, or declares a page no scanner makes, is
    // refused before the rest of it is read.
    ImageFileKind kind = ImageFileKind::None;
    if (CheckImageFile(path, kind, error) != ImageFileStatus::Ok) return false;
    // libtiff reads a TIFF file from its path, only the parts it needs.
    if (kind == ImageFileKind::Tiff) return DecodeTiff(path, image, error);
    std::string bytes;
    if (ReadImageFile(path, bytes, kind, error) != ImageFileStatus::Ok) return false;
    switch (kind) {
        case ImageFileKind::Pgm: return DecodePgm(bytes, image, error);
        case ImageFileKind::Png: return DecodePng(bytes, image, error);
        case ImageFileKind::Bmp: return DecodeBmp(bytes, image, error);
        // ReadImageFile() opens the file anew and sets `kind` again, so this is reached only when
        // the file has become a TIFF since the first check.
        case ImageFileKind::Tiff: return DecodeTiff(path, image, error);
        case ImageFileKind::None: break;
    }
    error = path + " is none of binary PGM (P5), PNG, BMP or TIFF";
    return false;
}

}  // namespace platform::image
