// Grey pages of a scanned anti-counterfeit invoice for the tests and the benchmarks: four Han Xin
// symbols side by side in the cipher area (top right), with the invoice's other printing round them,
// optionally turned, scaled, blurred, noisy, reduced to two levels or inverted.
#pragma once

#include <array>
#include <cstdint>
#include <random>

#include "tests/hanxin/SymbolRenderer.h"

namespace hanxin_test {

// Grey levels of a symbol's data area; its four corner finder patterns are always printed black on
// white, so that the row of symbols is found at every threshold even when the data is not readable.
struct Ink {
    std::uint8_t dark = 0;
    std::uint8_t light = 255;
};

struct PageLayout {
    int width = 2400;
    int height = 1400;
    int moduleSize = 5;
    int symbolLeft = 1310;  // left edge of the first symbol
    int symbolTop = 312;
    int gap = 40;  // between neighbouring symbols
    std::array<Ink, 4> inks{};
    bool otherPrinting = true;
    double degrees = 0.0;  // clockwise about the page centre
    double scale = 1.0;
    double blur = 0.0;
    double noise = 0.0;
    bool twoLevels = false;  // a bi-level scan: every pixel black or white
    bool inverted = false;   // light printing on a dark page
    unsigned seed = 14;
};

inline int SymbolLeft(const PageLayout& layout, int k, int n) {
    return layout.symbolLeft + k * (n * layout.moduleSize + layout.gap);
}

namespace page_detail {

inline void FillRect(Picture& page, int x0, int y0, int x1, int y1, std::uint8_t level) {
    for (int y = std::max(y0, 0); y < std::min(y1, page.height); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, page.width); ++x) page.At(x, y) = level;
}

// What else an invoice prints: the table frame, the frame of the cipher area (outside the code
// windows), rows of character-like glyphs, a seal ring and the label beside the codes.
inline void DrawOtherPrinting(Picture& page, const PageLayout& layout) {
    std::mt19937 random(layout.seed);
    const int w = layout.width, h = layout.height;
    FillRect(page, 80, 200, w - 80, 203, 40);
    FillRect(page, 80, 640, w - 80, 643, 40);
    FillRect(page, 80, h - 150, w - 80, h - 147, 40);
    FillRect(page, 80, 200, 83, h - 147, 40);
    FillRect(page, w - 83, 200, w - 80, h - 147, 40);
    FillRect(page, layout.symbolLeft - 70, 200, layout.symbolLeft - 67, 643, 40);
    auto glyphs = [&](int x0, int y0, int x1, int y1, int size) {
        std::uniform_int_distribution<int> stroke(0, size - 3);
        for (int y = y0; y + size <= y1; y += size + size / 2)
            for (int x = x0; x + size <= x1; x += size + 4)
                for (int s = 0; s < 4; ++s) {
                    const int a = stroke(random), b = stroke(random);
                    if (s % 2 == 0)
                        FillRect(page, x, y + a, x + size, y + a + 2, 30);
                    else
                        FillRect(page, x + b, y, x + b + 2, y + size, 30);
                }
    };
    glyphs(300, 60, 1700, 160, 28);            // title and invoice number
    glyphs(120, 230, 1100, 620, 22);           // buyer block
    glyphs(120, 680, w - 120, 1200, 20);       // goods lines
    glyphs(layout.symbolLeft - 60, 240, layout.symbolLeft - 36, 600, 22);  // the cipher area's label
    // A red seal, grey on a grey scan.
    const int cx = w / 2, cy = 110, r = 80;
    for (int y = cy - r; y <= cy + r; ++y)
        for (int x = cx - r; x <= cx + r; ++x) {
            const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            if (d2 <= r * r && d2 >= (r - 6) * (r - 6) && y >= 0) page.At(x, y) = 150;
        }
}

}  // namespace page_detail

// Draws the page; symbols[k] is code k (left to right), each with its ink.
template <typename ModuleMatrix>
Picture ComposePage(const std::array<ModuleMatrix, 4>& symbols, const PageLayout& layout) {
    Picture page;
    page.width = layout.width;
    page.height = layout.height;
    page.pixels.assign(static_cast<std::size_t>(page.width) * page.height, 255);
    if (layout.otherPrinting) page_detail::DrawOtherPrinting(page, layout);
    constexpr int kFinderArea = 8;  // finder pattern and its light separator
    for (int k = 0; k < 4; ++k) {
        const auto& m = symbols[k];
        const int left = SymbolLeft(layout, k, m.n);
        for (int row = 0; row < m.n; ++row)
            for (int column = 0; column < m.n; ++column) {
                const bool corner = (row < kFinderArea || row >= m.n - kFinderArea) &&
                                    (column < kFinderArea || column >= m.n - kFinderArea);
                const bool dark = m.modules[static_cast<std::size_t>(row * m.n + column)] != 0;
                const std::uint8_t level = corner ? (dark ? 0 : 255) : (dark ? layout.inks[k].dark : layout.inks[k].light);
                page_detail::FillRect(page, left + column * layout.moduleSize, layout.symbolTop + row * layout.moduleSize,
                                      left + (column + 1) * layout.moduleSize,
                                      layout.symbolTop + (row + 1) * layout.moduleSize, level);
            }
    }
    if (layout.degrees != 0.0 || layout.scale != 1.0) page = Turned(page, layout.degrees, layout.scale, 255);
    if (layout.blur > 0.0) Blur(page, layout.blur);
    if (layout.noise > 0.0) AddNoise(page, layout.noise, layout.seed);
    if (layout.twoLevels)
        for (auto& p : page.pixels) p = p < 128 ? 0 : 255;
    if (layout.inverted)
        for (auto& p : page.pixels) p = static_cast<std::uint8_t>(255 - p);
    return page;
}

}  // namespace hanxin_test
