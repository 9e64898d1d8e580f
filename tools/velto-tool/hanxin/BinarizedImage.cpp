// Binarisation of an image file for the Han Xin commands.
#include "tools/velto-tool/hanxin/BinarizedImage.h"

#include "hanxin/Binarizer.h"

namespace velto_tool {

bool LoadBinarizedImage(const std::string& path, GreyImage& image, std::vector<std::uint8_t>& binary,
                        std::string& error) {
    if (!LoadGreyImage(path, image, error)) return false;
    binary.resize(image.pixels.size());
    if (hanxin::BinarizeByOtsu(image.pixels.data(), image.width, image.height, image.width, binary.data()) < 0) {
        error = "cannot binarise " + path;
        return false;
    }
    return true;
}

}  // namespace velto_tool
