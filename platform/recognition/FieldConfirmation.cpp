#include "platform/recognition/FieldConfirmation.h"

#include <algorithm>
#include <cmath>

namespace platform::recognition {

CellsReading ReadCellsApart(tesseract::TessBaseAPI& api, const PageText& text, const std::vector<InkBlob>& cells,
                            const char* whitelist) {
    CellsReading out;
    if (cells.empty()) return out;
    const platform::image::GreyImage& page = text.Page();
    int top = cells.front().top, bottom = cells.front().bottom, widest = 0;
    for (const InkBlob& c : cells) top = std::min(top, c.top), bottom = std::max(bottom, c.bottom), widest = std::max(widest, c.Width());
    const int height = bottom - top, pad = std::max(4, height / 2), gap = std::max(4, height / 4), rim = 2;
    platform::image::GreyImage strip;
    strip.width = 2 * pad + static_cast<int>(cells.size()) * (widest + 2 * rim + gap);
    strip.height = height + 2 * pad + 2 * rim;
    strip.pixels.assign(static_cast<std::size_t>(strip.width) * strip.height, 255);
    // Each cell keeps its height above the line, so that a "." stays low and a "-" in the middle.
    std::vector<std::pair<int, int>> placed;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const InkBlob& c = cells[i];
        const int x0 = pad + static_cast<int>(i) * (widest + 2 * rim + gap) + (widest - c.Width()) / 2;
        // Only the cell's own box: a rim taken from the page would bring in the neighbours' edges.
        for (int y = c.top; y < c.bottom; ++y) {
            if (y < 0 || y >= page.height) continue;
            for (int x = c.left; x < c.right; ++x) {
                if (x < 0 || x >= page.width) continue;
                const int sx = x0 + (x - c.left) + rim, sy = pad + rim + (y - top);
                if (sx < 0 || sy < 0 || sx >= strip.width || sy >= strip.height) continue;
                strip.pixels[static_cast<std::size_t>(sy) * strip.width + sx] = page.pixels[static_cast<std::size_t>(y) * page.width + x];
            }
        }
        placed.emplace_back(x0, x0 + c.Width() + 2 * rim);
    }
    api.SetImage(strip.pixels.data(), strip.width, strip.height, 1, strip.width);
    api.SetSourceResolution(static_cast<int>(std::lround(sheet::kDotsPerInch * text.Form().scaleY)));
    PageText stripText(strip, text.Form(), text.Monitor());
    const Zone all{0, 0, strip.width, strip.height, 0, 0};
    // The strip is already one line; its characters are read without the page's placement.
    std::vector<std::string> read(cells.size());
    std::vector<int> confidence(cells.size(), 0);
    bool stray = false;
    api.SetPageSegMode(tesseract::PSM_SINGLE_LINE);
    for (const Symbol& s : stripText.Symbols(api, all, whitelist, tesseract::PSM_SINGLE_LINE)) {
        if (s.text.empty()) continue;
        const int middle = (s.left + s.right) / 2;
        std::size_t k = 0;
        while (k < placed.size() && middle > placed[k].second + gap / 2) ++k;
        if (k >= placed.size() || !read[k].empty()) {
            stray = true;
            continue;
        }
        read[k] = s.text;
        confidence[k] = s.confidence;
    }
    text.SetPage(api);
    out.lowest = 100;
    out.complete = !stray;
    for (std::size_t k = 0; k < cells.size(); ++k) {
        if (read[k].empty()) out.complete = false;
        out.text += read[k];
        out.lowest = std::min(out.lowest, confidence[k]);
    }
    return out;
}

bool CellsFitCharacters(const std::vector<InkBlob>& cells, const std::string& characters) {
    if (cells.size() != characters.size() || cells.size() < 3) return true;
    std::vector<int> bottoms, heights;
    for (const InkBlob& c : cells) bottoms.push_back(c.bottom), heights.push_back(c.Height());
    std::nth_element(bottoms.begin(), bottoms.begin() + static_cast<long>(bottoms.size() / 2), bottoms.end());
    std::nth_element(heights.begin(), heights.begin() + static_cast<long>(heights.size() / 2), heights.end());
    const int line = bottoms[bottoms.size() / 2], height = std::max(1, heights[heights.size() / 2]);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const bool descends = cells[i].bottom - line > std::max(2.0, 0.1 * height);
        if (descends && characters[i] != 'Q' && characters[i] != 'J') return false;
    }
    return true;
}

}  // namespace platform::recognition
