// TIFF pages (the stored invoice images, often bi-level with fax compression) read into grey pixels
// through libtiff's RGBA rendering, which handles every photometric form and compression it knows.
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
