// Invoice pages handed to the image loader: the input is read as a BMP and as a TIFF file into
// 1-bit rows padded to 16 pixels. A page read has whole rows of the promised size and a page
// refused says why; nothing is read past the input.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/image/MonoImageFile.h"

namespace {

void Check(platform::image::MonoStatus status, const platform::image::MonoImage& image) {
    if (status != platform::image::MonoStatus::Ok) return;
    if (image.width <= 0 || image.height <= 0) std::abort();
    if (image.rowBytes % 2 != 0 || image.rowBytes * 8 < static_cast<std::size_t>(image.width)) std::abort();
    if (image.bits.size() != image.rowBytes * static_cast<std::size_t>(image.height)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    platform::image::MonoImage bmp, tiff;
    Check(platform::image::ReadMonoBmp(bytes, bmp, 16), bmp);
    Check(platform::image::ReadMonoTiff(bytes, tiff, 16), tiff);
    return 0;
}
