#include "platform/recognition/GlyphMatch.h"

#include <algorithm>
#include <map>

namespace platform::recognition {
namespace {

using platform::image::GreyImage;

// The shape of a cell's glyph: the ink's box within the cell (where it sits and how large it is) and
// the darkness of the ink's box averaged onto a small grid (grey, so that where the glyph falls
// between pixels matters little); empty for a cell without ink.
constexpr int kGridX = 7, kGridY = 9;
std::vector<double> GlyphShape(const GreyImage& page, const GlyphBox& cell) {
    const int x0 = std::clamp(cell.x, 0, page.width), x1 = std::clamp(cell.x + cell.width, 0, page.width);
    const int y0 = std::clamp(cell.y, 0, page.height), y1 = std::clamp(cell.y + cell.height, 0, page.height);
    int left = x1, right = x0 - 1, top = y1, bottom = y0 - 1;
    auto grey = [&](int x, int y) { return page.pixels[static_cast<std::size_t>(y) * page.width + x]; };
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (grey(x, y) < 128) left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    if (right < left || x1 <= x0 || y1 <= y0) return {};
    std::vector<double> shape;
    const double w = x1 - x0, h = y1 - y0;
    for (double v : {(left - x0) / w, (right + 1 - x0) / w, (top - y0) / h, (bottom + 1 - y0) / h}) shape.push_back(3 * v);
    const double bw = right - left + 1, bh = bottom - top + 1;
    std::vector<double> ink(kGridX * kGridY, 0.0), area(kGridX * kGridY, 0.0);
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            const int gx = std::min(kGridX - 1, static_cast<int>((x - left) * kGridX / bw));
            const int gy = std::min(kGridY - 1, static_cast<int>((y - top) * kGridY / bh));
            ink[static_cast<std::size_t>(gy * kGridX + gx)] += (255 - grey(x, y)) / 255.0;
            area[static_cast<std::size_t>(gy * kGridX + gx)] += 1;
        }
    for (std::size_t i = 0; i < ink.size(); ++i) shape.push_back(area[i] > 0 ? ink[i] / area[i] : 0.0);
    return shape;
}

}  // namespace

// Each box is matched against the mean glyph of the other sure boxes of each symbol, twice: the
// second time without the boxes whose glyph looked like another symbol than theirs.
std::vector<GlyphVote> MatchGlyphs(const GreyImage& page, const std::vector<GlyphBox>& cells) {
    // A glyph reading needs its symbol's mean markedly nearer than any other symbol's (squared
    // distances); a cell alone of its symbol must be as far from every other symbol.
    constexpr double kMargin = 0.5, kAloneDistance = 4.0;
    std::vector<std::vector<double>> shapes;
    for (const GlyphBox& c : cells) shapes.push_back(GlyphShape(page, c));
    std::vector<bool> member(cells.size());
    for (std::size_t k = 0; k < cells.size(); ++k) member[k] = !shapes[k].empty() && cells[k].sure;
    std::vector<GlyphVote> votes(cells.size());
    const std::size_t dims = 4 + kGridX * kGridY;
    for (int pass = 0; pass < 2; ++pass) {
        std::map<char, std::pair<std::vector<double>, int>> sums;
        for (std::size_t k = 0; k < cells.size(); ++k) {
            if (!member[k]) continue;
            auto& [sum, n] = sums[cells[k].symbol];
            if (sum.empty()) sum.assign(dims, 0.0);
            for (std::size_t i = 0; i < dims; ++i) sum[i] += shapes[k][i];
            ++n;
        }
        for (std::size_t k = 0; k < cells.size(); ++k) {
            votes[k] = GlyphVote{};
            if (shapes[k].empty()) continue;
            double best = 1e18, second = 1e18;
            char bestSymbol = 0;
            for (const auto& [symbol, entry] : sums) {
                const auto& [sum, n] = entry;
                const bool self = member[k] && symbol == cells[k].symbol;
                const int others = n - (self ? 1 : 0);
                if (others <= 0) continue;
                double d = 0;
                for (std::size_t i = 0; i < dims; ++i) {
                    const double mean = (sum[i] - (self ? shapes[k][i] : 0.0)) / others;
                    d += (shapes[k][i] - mean) * (shapes[k][i] - mean);
                }
                if (d < best) second = best, best = d, votes[k].runnerUp = bestSymbol, bestSymbol = symbol;
                else if (d < second) second = d, votes[k].runnerUp = symbol;
            }
            const auto own = sums.find(cells[k].symbol);
            const bool ownAlone = own == sums.end() || own->second.second - (member[k] ? 1 : 0) <= 0;
            votes[k].nearest = bestSymbol;
            if (bestSymbol != 0 && best < kMargin * second) votes[k].symbol = bestSymbol;
            if (ownAlone && best > kAloneDistance) votes[k].alone = true, votes[k].symbol = 0;
        }
        // The means again without the cells whose glyph disagrees with their line reading.
        for (std::size_t k = 0; k < cells.size(); ++k)
            if (member[k] && votes[k].symbol != 0 && votes[k].symbol != cells[k].symbol) member[k] = false;
    }
    return votes;
}

}  // namespace platform::recognition
