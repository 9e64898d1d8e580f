/*
 * Turns a grey page into a 0/255 ink map, joins the strong entries of a profile into runs, and
 * tests whether an area holds pure black and white only; the functions share no state.
 */
#include "platform/recognition/PageInk.h"

#include <algorithm>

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
        // With join 2, passing indices 3, 4, 6 and 9 give (3, 6) and (9, 9), since 9 - 6 exceeds
        // 2.
        if (!runs.empty() && i - runs.back().second <= join) runs.back().second = i;
        else runs.emplace_back(i, i);
    }
    return runs;
}

bool TwoLevelled(const platform::image::GreyImage& page, int left, int top, int width, int height) {
    const int x0 = std::max(0, left), y0 = std::max(0, top), x1 = std::min(page.width, left + width), y1 = std::min(page.height, top + height);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const std::uint8_t v = page.pixels[static_cast<std::size_t>(y) * page.width + x];
            if (v != 0 && v != 255) return false;
        }
    // An area left empty by the clipping answers false, though no grey pixel was met.
    return x1 > x0 && y1 > y0;
}

}  // namespace platform::recognition
