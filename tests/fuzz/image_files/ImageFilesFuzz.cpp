// Image files as scanners and support staff hand them over (BMP, TIFF, PNG, PGM), chosen by their
// first bytes: any file is read whole or refused, and a page read stays within the page-size cap.
#include <cstdint>
#include <cstdlib>

#include "platform/image/GreyImageFile.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzzsupport::WriteScratchFile("page", fuzzsupport::AsText(data, size));
    platform::image::GreyImage image;
    std::string error;
    if (platform::image::LoadGreyImage(path, image, error)) {
        if (image.width <= 0 || image.height <= 0 ||
            image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height))
            std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
