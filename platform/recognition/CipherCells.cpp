#include "platform/recognition/CipherCells.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <numeric>

#include "platform/recognition/PageInk.h"

namespace platform::recognition {
namespace {

using platform::image::GreyImage;
namespace sh = sheet;

constexpr char kCipherSymbols[] = "0123456789+-*/<>";
// The confidence left to a cell whose glyph looks like another symbol's.
constexpr int kGlyphDoubt = 30;

// The shape of a cell's glyph: the ink's box within the cell (where it sits and how large it is) and
// the ink resampled onto a small grid; empty for a cell without ink.
std::vector<double> GlyphShape(const GreyImage& page, const CipherCell& cell) {
    constexpr int kGridX = 10, kGridY = 14;
    const int x0 = std::clamp(cell.x, 0, page.width), x1 = std::clamp(cell.x + cell.width, 0, page.width);
    const int y0 = std::clamp(cell.y, 0, page.height), y1 = std::clamp(cell.y + cell.height, 0, page.height);
    int left = x1, right = x0 - 1, top = y1, bottom = y0 - 1;
    auto dark = [&](int x, int y) { return page.pixels[static_cast<std::size_t>(y) * page.width + x] < 128; };
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (dark(x, y)) left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    if (right < left || x1 <= x0 || y1 <= y0) return {};
    std::vector<double> shape;
    const double w = x1 - x0, h = y1 - y0;
    for (double v : {(left - x0) / w, (right + 1 - x0) / w, (top - y0) / h, (bottom + 1 - y0) / h}) shape.push_back(3 * v);
    const int bw = right - left + 1, bh = bottom - top + 1;
    for (int gy = 0; gy < kGridY; ++gy)
        for (int gx = 0; gx < kGridX; ++gx) {
            const int ya = top + gy * bh / kGridY, yb = std::max(ya + 1, top + (gy + 1) * bh / kGridY);
            const int xa = left + gx * bw / kGridX, xb = std::max(xa + 1, left + (gx + 1) * bw / kGridX);
            int ink = 0, all = 0;
            for (int y = ya; y < yb && y <= bottom; ++y)
                for (int x = xa; x < xb && x <= right; ++x) ink += dark(x, y), ++all;
            shape.push_back(all > 0 ? static_cast<double>(ink) / all : 0.0);
        }
    return shape;
}

double Distance(const std::vector<double>& a, const std::vector<double>& b) {
    double d = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) d += (a[i] - b[i]) * (a[i] - b[i]);
    return d;
}

// The cells against each other: printed in one font at one pitch, a symbol looks alike in every
// cell, so a cell whose glyph looks more like another symbol's cells than its own is in doubt, and
// that symbol becomes its next-best one.
void CompareGlyphs(const GreyImage& page, std::vector<CipherCell>& cells, std::vector<std::string>& alternatives) {
    std::vector<std::vector<double>> shapes;
    for (const CipherCell& c : cells) shapes.push_back(GlyphShape(page, c));
    std::map<char, std::vector<std::size_t>> bySymbol;
    for (std::size_t k = 0; k < cells.size(); ++k)
        if (!shapes[k].empty() && cells[k].confidence >= kConfidentCipherCell) bySymbol[cells[k].symbol].push_back(k);
    auto mean = [&](const std::vector<std::size_t>& members, std::size_t except) {
        std::vector<double> m;
        int n = 0;
        for (std::size_t k : members) {
            if (k == except) continue;
            if (m.empty()) m.assign(shapes[k].size(), 0.0);
            for (std::size_t i = 0; i < m.size(); ++i) m[i] += shapes[k][i];
            ++n;
        }
        for (double& v : m) v /= std::max(1, n);
        return m;
    };
    std::map<char, std::vector<double>> prototypes;
    for (const auto& [symbol, members] : bySymbol) prototypes[symbol] = mean(members, cells.size());
    for (std::size_t k = 0; k < cells.size(); ++k) {
        if (shapes[k].empty()) {
            cells[k].confidence = 0;
            continue;
        }
        const auto own = bySymbol.find(cells[k].symbol);
        std::vector<double> ownShape;
        if (own != bySymbol.end()) ownShape = mean(own->second, k);
        if (ownShape.empty()) continue;  // the only cell of its symbol: nothing to compare with
        const double ownDistance = Distance(shapes[k], ownShape);
        char nearest = 0;
        double nearestDistance = 1e18;
        for (const auto& [symbol, prototype] : prototypes) {
            if (symbol == cells[k].symbol) continue;
            const double d = Distance(shapes[k], prototype);
            if (d < nearestDistance) nearestDistance = d, nearest = symbol;
        }
        if (nearest != 0 && nearestDistance < ownDistance) {
            cells[k].confidence = std::min(cells[k].confidence, kGlyphDoubt);
            alternatives[k].insert(alternatives[k].begin(), nearest);
        }
    }
}

// The cell symbol read alone (a character the line reading did not place in its cell).
Symbol ReadCell(tesseract::TessBaseAPI& api, const PageText& text, const Zone& cell) {
    auto symbols = text.Symbols(api, cell, kCipherSymbols, tesseract::PSM_SINGLE_CHAR, true);
    if (symbols.empty() || symbols.front().text.size() != 1) {
        Symbol none;
        none.text = " ";
        return none;
    }
    return symbols.front();
}

// The printed cipher: the four rows found by the ink of the cipher area, the characters a row told
// by the pitch (21, 27 or 28), each row read as a line and every cell the line leaves unsettled
// read alone; the check, where the cipher has one, mends the least sure cells with their next-best
// symbols.
}  // namespace

void ReadCipher(tesseract::TessBaseAPI& api, const PageText& text, const CipherCheck& check, SheetReading& reading) {
    reading.cipher = FieldReading{};
    std::vector<std::string> cellAlternatives;
    reading.cells.clear();
    const GreyImage& page = text.Page();
    const Zone area = text.ZoneOf(sh::kCipherArea, -4, 12);
    if (area.width < 40 || area.height < 40) return;
    GreyImage sub;
    sub.width = area.width;
    sub.height = area.height;
    sub.pixels.resize(static_cast<std::size_t>(sub.width) * sub.height);
    for (int y = 0; y < sub.height; ++y)
        std::memcpy(sub.pixels.data() + static_cast<std::size_t>(y) * sub.width,
                    page.pixels.data() + static_cast<std::size_t>(area.top + y) * page.width + area.left,
                    static_cast<std::size_t>(sub.width));
    std::vector<std::uint8_t> ink = Binarise(sub);
    auto at = [&](int x, int y) -> std::uint8_t& { return ink[static_cast<std::size_t>(y) * sub.width + x]; };
    // Rules of the form that reach into the area are no characters.
    for (int y = 0; y < sub.height; ++y) {
        int run = 0, longest = 0;
        for (int x = 0; x < sub.width; ++x) longest = std::max(longest, run = at(x, y) == 0 ? run + 1 : 0);
        if (longest > sub.width / 3)
            for (int x = 0; x < sub.width; ++x) at(x, y) = 255;
    }
    for (int x = 0; x < sub.width; ++x) {
        int run = 0, longest = 0;
        for (int y = 0; y < sub.height; ++y) longest = std::max(longest, run = at(x, y) == 0 ? run + 1 : 0);
        if (longest > sub.height / 3)
            for (int y = 0; y < sub.height; ++y) at(x, y) = 255;
    }
    const double scale = text.Form().scaleY;
    std::vector<int> rowInk(static_cast<std::size_t>(sub.height), 0);
    for (int y = 0; y < sub.height; ++y)
        for (int x = 0; x < sub.width; ++x) rowInk[static_cast<std::size_t>(y)] += at(x, y) == 0;
    std::vector<std::pair<int, int>> bands;
    for (const auto& band : Runs(rowInk, 3, static_cast<int>(4 * scale)))
        if (band.second - band.first >= 14 * scale && band.second - band.first <= 90 * scale) bands.push_back(band);
    if (bands.size() != 4) return;

    struct Row {
        std::vector<double> centres;
        int top = 0, bottom = 0;
    };
    std::vector<Row> rows;
    std::vector<double> steps;
    for (const auto& [top, bottom] : bands) {
        std::vector<int> columnInk(static_cast<std::size_t>(sub.width), 0);
        for (int y = top; y <= bottom; ++y)
            for (int x = 0; x < sub.width; ++x) columnInk[static_cast<std::size_t>(x)] += at(x, y) == 0;
        Row row{{}, top, bottom};
        for (const auto& [x0, x1] : Runs(columnInk, 1, 1)) {
            int total = 0;
            for (int x = x0; x <= x1; ++x) total += columnInk[static_cast<std::size_t>(x)];
            if (total >= 10 * scale) row.centres.push_back((x0 + x1) / 2.0);
        }
        for (std::size_t i = 1; i < row.centres.size(); ++i) steps.push_back(row.centres[i] - row.centres[i - 1]);
        rows.push_back(std::move(row));
    }
    if (steps.empty()) return;
    std::nth_element(steps.begin(), steps.begin() + static_cast<long>(steps.size() / 2), steps.end());
    const double pitch = steps[steps.size() / 2];
    if (pitch < 10 * scale) return;
    std::map<int, int> lengths;
    for (const Row& row : rows)
        if (!row.centres.empty())
            ++lengths[static_cast<int>(std::lround((row.centres.back() - row.centres.front()) / pitch)) + 1];
    int rowLength = 0, votes = 0;
    for (const auto& [n, count] : lengths)
        if (count > votes) rowLength = n, votes = count;
    if (rowLength != 21 && rowLength != 27 && rowLength != 28) return;

    bool settled = true;
    for (const Row& row : rows) {
        if (row.centres.empty()) return;
        const int n = static_cast<int>(std::lround((row.centres.back() - row.centres.front()) / pitch)) + 1;
        const double step = n == rowLength && rowLength > 1 ? (row.centres.back() - row.centres.front()) / (rowLength - 1) : pitch;
        if (n != rowLength) settled = false;
        std::vector<CipherCell> cells(static_cast<std::size_t>(rowLength));
        for (int k = 0; k < rowLength; ++k) {
            CipherCell& c = cells[static_cast<std::size_t>(k)];
            const double centre = area.left + row.centres.front() + k * step;
            c.x = static_cast<int>(centre - step / 2);
            c.width = static_cast<int>(step);
            c.y = area.top + row.top - 3;
            c.height = row.bottom - row.top + 7;
        }
        const Zone line{std::max(0, cells.front().x - 6), std::max(0, cells.front().y - 4),
                        cells.back().x + cells.back().width + 12 - cells.front().x, cells.front().height + 8, 0, 0};
        std::vector<std::string> alternatives(cells.size());
        std::vector<int> found(cells.size(), 0);
        for (const Symbol& s : text.Symbols(api, line, kCipherSymbols, tesseract::PSM_SINGLE_LINE, true)) {
            if (s.text.size() != 1) continue;
            const int k = static_cast<int>(std::floor(((s.left + s.right) / 2.0 - cells.front().x) / step));
            if (k < 0 || k >= rowLength) continue;
            CipherCell& c = cells[static_cast<std::size_t>(k)];
            if (found[static_cast<std::size_t>(k)]++ == 0) {
                c.symbol = s.text[0];
                c.confidence = s.confidence;
                alternatives[static_cast<std::size_t>(k)] = s.alternatives;
            }
        }
        for (std::size_t k = 0; k < cells.size(); ++k) {
            if (found[k] == 1) continue;
            CipherCell& c = cells[k];
            const Symbol s = ReadCell(api, text, Zone{c.x - 2, c.y - 2, c.width + 4, c.height + 4, 0, 0});
            c.symbol = s.text[0];
            c.confidence = s.text[0] == ' ' ? 0 : s.confidence;
            alternatives[k] = s.alternatives;
        }
        for (std::size_t k = 0; k < cells.size(); ++k) {
            reading.cells.push_back(cells[k]);
            reading.cipher.value += cells[k].symbol;
            cellAlternatives.push_back(alternatives[k]);
        }
    }
    CompareGlyphs(page, reading.cells, cellAlternatives);
    int lowest = 100;
    for (const CipherCell& c : reading.cells) lowest = std::min(lowest, c.confidence);
    reading.cipher.confidence = lowest;
    reading.cipher.doubtful = !settled || lowest < kConfidentCipherCell;
    const std::size_t length = reading.cipher.value.size();
    if (!check || (length != 84 && length != 108) || check(reading.cipher.value)) return;
    // The check fails: try the next-best symbol of the least sure cells, one cell at a time. A mended
    // cipher stays doubtful for the operator to see; its mended cell shows the doubtful colour.
    reading.cipher.doubtful = true;
    std::vector<std::size_t> order(length);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return reading.cells[a].confidence < reading.cells[b].confidence; });
    int doubtfulCells = 0;
    for (const CipherCell& c : reading.cells) doubtfulCells += c.confidence < kConfidentCipherCell;
    for (std::size_t i = 0; i < order.size() && i < 8; ++i) {
        const std::size_t k = order[i];
        for (std::size_t a = 0; a < cellAlternatives[k].size(); ++a) {
            const char alternative = cellAlternatives[k][a];
            std::string trial = reading.cipher.value;
            trial[k] = alternative;
            if (!check(trial)) continue;
            reading.cipher.value = trial;
            reading.cells[k].symbol = alternative;
            // Sure only when this was the one doubtful cell and its glyph looked like the symbol
            // that now makes the check hold; otherwise the operator sees the mended cipher.
            const bool sure = settled && doubtfulCells == 1 && a == 0 && reading.cells[k].confidence <= kGlyphDoubt;
            reading.cells[k].confidence = sure ? kConfidentCipherCell : std::min(reading.cells[k].confidence, 40);
            int least = 100;
            for (const CipherCell& c : reading.cells) least = std::min(least, c.confidence);
            reading.cipher.confidence = least;
            reading.cipher.doubtful = !sure;
            return;
        }
    }
}

}  // namespace platform::recognition
