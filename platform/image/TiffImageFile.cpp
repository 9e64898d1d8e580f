// TIFF pages (the stored invoice images, often bi-level with fax compression) read into grey pixels:
// the scanner's own forms (8-bit grey and 1-bit, one sample, rows top down) row by row, every other
// form through libtiff's RGBA rendering, which handles every photometric form and compression it knows.
#include <tiffio.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/image/GreyImageFile.h"

namespace platform::image {
namespace {

// libtiff reports through process-wide handlers; the last message becomes the command's error.
thread_local std::string t_tiffMessage;

void KeepTiffMessage(const char* module, const char* format, va_list args) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    t_tiffMessage = std::string(module != nullptr ? module : "TIFF") + ": " + text;
}

void IgnoreTiffWarning(const char*, const char*, va_list) {}

// A grey or bi-level page in strips, rows top down: read row by row, without the RGBA rendering's
// four bytes a pixel. False (and `image` not to be used) for any other form, or when a row fails.
bool DecodeGreyRows(TIFF* tiff, std::uint32_t width, std::uint32_t height, GreyImage& image) {
    std::uint16_t bits = 0, samples = 1, photometric = 0, orientation = ORIENTATION_TOPLEFT;
    if (TIFFIsTiled(tiff) || !TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &bits) || !TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric))
        return false;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
    if (samples != 1 || (bits != 8 && bits != 1) || orientation != ORIENTATION_TOPLEFT) return false;
    if (photometric != PHOTOMETRIC_MINISBLACK && photometric != PHOTOMETRIC_MINISWHITE) return false;
    const tmsize_t rowBytes = TIFFScanlineSize(tiff);
    if (rowBytes < static_cast<tmsize_t>(bits == 8 ? width : (width + 7) / 8)) return false;
    std::unique_ptr<std::uint8_t[], void (*)(void*)> row(static_cast<std::uint8_t*>(_TIFFmalloc(rowBytes)), _TIFFfree);
    if (!row) return false;
    const bool inverted = photometric == PHOTOMETRIC_MINISWHITE;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.pixels.resize(static_cast<std::size_t>(width) * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        if (TIFFReadScanline(tiff, row.get(), y, 0) < 0) return false;
        std::uint8_t* out = image.pixels.data() + static_cast<std::size_t>(y) * width;
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint8_t v = bits == 8 ? row[x] : ((row[x / 8] >> (7 - x % 8)) & 1u) != 0 ? 255 : 0;
            out[x] = inverted ? static_cast<std::uint8_t>(255 - v) : v;
        }
    }
    return true;
}

}  // namespace

bool DecodeTiff(const std::string& path, GreyImage& image, std::string& error) {
    TIFFSetErrorHandler(KeepTiffMessage);
    TIFFSetWarningHandler(IgnoreTiffWarning);
    t_tiffMessage.clear();
    std::unique_ptr<TIFF, void (*)(TIFF*)> tiff(TIFFOpen(path.c_str(), "r"), TIFFClose);
    if (!tiff) {
        error = "bad TIFF file: " + t_tiffMessage;
        return false;
    }
    std::uint32_t width = 0, height = 0;
    TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
    if (!FitsScannedPage(width, height, error)) return false;
    if (DecodeGreyRows(tiff.get(), width, height, image)) return true;
    // A row that would not read is left to the rendering, which reads what it can of a damaged page.
    t_tiffMessage.clear();
    std::unique_ptr<std::uint32_t[], void (*)(void*)> raster(
        static_cast<std::uint32_t*>(_TIFFmalloc(static_cast<tmsize_t>(width) * height * sizeof(std::uint32_t))), _TIFFfree);
    if (!raster) {
        error = "out of memory";
        return false;
    }
    if (!TIFFReadRGBAImageOriented(tiff.get(), width, height, raster.get(), ORIENTATION_TOPLEFT, 0)) {
        error = "bad TIFF file: " + t_tiffMessage;
        return false;
    }
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.pixels.resize(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        const std::uint32_t p = raster[i];
        image.pixels[i] = GreyOf(TIFFGetR(p), TIFFGetG(p), TIFFGetB(p));
    }
    return true;
}

}  // namespace platform::image
