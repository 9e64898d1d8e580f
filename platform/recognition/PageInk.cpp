#include "platform/recognition/PageInk.h"

#include "hanxin/Binarizer.h"

namespace platform::recognition {

using platform::image::GreyImage;

std::vector<std::uint8_t> Binarise(const GreyImage& page) {
    std::vector<std::uint8_t> out(page.pixels.size());
    if (!page.pixels.empty()) hanxin::BinarizeByOtsu(page.pixels.data(), page.width, page.height, page.width, out.data());
    return out;
}

std::vector<std::pair<int, int>> Runs(const std::vector<int>& counts, int threshold, int join) {
    std::vector<std::pair<int, int>> runs;
    for (int i = 0; i < static_cast<int>(counts.size()); ++i) {
        if (counts[static_cast<std::size_t>(i)] < threshold) continue;
        if (!runs.empty() && i - runs.back().second <= join) runs.back().second = i;
        else runs.emplace_back(i, i);
    }
    return runs;
}

}  // namespace platform::recognition
