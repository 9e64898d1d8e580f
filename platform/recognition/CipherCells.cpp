#include "platform/recognition/CipherCells.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <numeric>

#include "platform/recognition/GlyphMatch.h"
#include "platform/recognition/PageInk.h"

namespace platform::recognition {
namespace {

using platform::image::GreyImage;
namespace sh = sheet;

constexpr char kCipherSymbols[] = "0123456789+-*/<>";
// The confidence left to a cell whose glyph looks like another symbol's.
constexpr int kGlyphDoubt = 30;
// A cell read alone, agreeing with another method's reading, need only pass this lower bar.
constexpr int kConfidentApart = 50;
// Cells read alone at most: a cipher with more unconfirmed cells stays doubtful.
constexpr int kMostCellsReadAlone = 20;

// The cell's symbol read alone, from the box of its ink with a margin.
Symbol ReadCell(tesseract::TessBaseAPI& api, const PageText& text, const CipherCell& cell) {
    const Zone zone{cell.x - 2, cell.y - 2, cell.width + 4, cell.height + 4, 0, 0};
    auto symbols = text.Symbols(api, zone, kCipherSymbols, tesseract::PSM_SINGLE_CHAR, true);
    if (symbols.empty() || symbols.front().text.size() != 1) {
        Symbol none;
        none.text = " ";
        return none;
    }
    return symbols.front();
}

// A dash by the shape of its ink: one flat bar about the middle of the cell's height, far wider
// than high.
bool LooksLikeDash(const GreyImage& page, const CipherCell& cell) {
    const int x0 = std::clamp(cell.x, 0, page.width), x1 = std::clamp(cell.x + cell.width, 0, page.width);
    const int y0 = std::clamp(cell.y, 0, page.height), y1 = std::clamp(cell.y + cell.height, 0, page.height);
    int left = x1, right = x0 - 1, top = y1, bottom = y0 - 1, ink = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (page.pixels[static_cast<std::size_t>(y) * page.width + x] < 128)
                ++ink, left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    if (right < left) return false;
    const int w = right - left + 1, h = bottom - top + 1;
    const double middle = (top + bottom) / 2.0 - y0;
    return w >= 3 * h && h * 4 <= y1 - y0 && ink * 2 >= w * h && middle > 0.3 * (y1 - y0) && middle < 0.7 * (y1 - y0);
}

// The cells read side by side in a line of their own, one tesseract call for them all: each
// cell's box cut out of the page and set next to the other's in slots of one width. Returns one
// symbol per cell (" " where none was read in its slot).
std::vector<Symbol> ReadSideBySide(tesseract::TessBaseAPI& api, const PageText& text, const std::vector<std::size_t>& which,
                                   const std::vector<CipherCell>& cells) {
    Symbol none;
    none.text = " ";
    std::vector<Symbol> read(which.size(), none);
    if (which.empty()) return read;
    // Each glyph keeps its height in its cell (a dash is told from a plus by it) but is set close to
    // the next: tesseract loses thin glyphs spaced as widely as the cipher's.
    constexpr int kPad = 16;
    const GreyImage& page = text.Page();
    std::vector<std::pair<int, int>> columns;  // each cell's ink, left and right
    int slot = 0, height = 0;
    for (std::size_t k : which) {
        const CipherCell& c = cells[k];
        int left = c.x + c.width, right = c.x - 1;
        for (int y = std::max(0, c.y); y < std::min(page.height, c.y + c.height); ++y)
            for (int x = std::max(0, c.x); x < std::min(page.width, c.x + c.width); ++x)
                if (page.pixels[static_cast<std::size_t>(y) * page.width + x] < 160) left = std::min(left, x), right = std::max(right, x);
        if (right < left) left = c.x, right = c.x + c.width - 1;
        columns.emplace_back(left, right);
        slot = std::max(slot, right - left + 1);
        height = std::max(height, c.height);
    }
    slot += std::max(6, height / 4);
    GreyImage line;
    line.width = 2 * kPad + slot * static_cast<int>(which.size());
    line.height = 2 * kPad + height;
    line.pixels.assign(static_cast<std::size_t>(line.width) * line.height, 255);
    for (std::size_t i = 0; i < which.size(); ++i) {
        const CipherCell& c = cells[which[i]];
        const auto [inkLeft, inkRight] = columns[i];
        const int left = kPad + static_cast<int>(i) * slot + (slot - (inkRight - inkLeft + 1)) / 2, top = kPad + (height - c.height) / 2;
        for (int y = 0; y < c.height; ++y)
            for (int x = inkLeft; x <= inkRight; ++x) {
                const int py = c.y + y;
                if (x < 0 || py < 0 || x >= page.width || py >= page.height) continue;
                line.pixels[static_cast<std::size_t>(top + y) * line.width + left + x - inkLeft] =
                    page.pixels[static_cast<std::size_t>(py) * page.width + x];
            }
    }
    const PageText lineText(line, text.Form(), text.Monitor());
    lineText.SetPage(api);
    std::vector<int> found(which.size(), 0);
    for (const Symbol& s : lineText.Symbols(api, Zone{0, 0, line.width, line.height, 0, 0}, kCipherSymbols, tesseract::PSM_SINGLE_LINE, true)) {
        if (s.text.size() != 1) continue;
        const int i = static_cast<int>(std::floor(((s.left + s.right) / 2.0 - kPad) / slot));
        if (i < 0 || i >= static_cast<int>(which.size())) continue;
        // Two symbols in one slot (tesseract now and then reads a glyph twice): the one nearer the
        // slot's middle.
        const double middle = kPad + (i + 0.5) * slot;
        Symbol& kept = read[static_cast<std::size_t>(i)];
        if (found[static_cast<std::size_t>(i)]++ == 0 || std::abs((s.left + s.right) / 2.0 - middle) < std::abs((kept.left + kept.right) / 2.0 - middle))
            kept = s;
    }
    text.SetPage(api);
    return read;
}

// The cell's symbol read in a short line of it and its neighbours (a lone "-" or a glyph touching
// its cell's edge is not always read as a single character).
Symbol ReadAmongNeighbours(tesseract::TessBaseAPI& api, const PageText& text, const CipherCell& cell) {
    const Zone zone{cell.x - cell.width - 2, cell.y - 4, 3 * cell.width + 4, cell.height + 8, 0, 0};
    for (const Symbol& s : text.Symbols(api, zone, kCipherSymbols, tesseract::PSM_SINGLE_LINE, true)) {
        const double middle = (s.left + s.right) / 2.0;
        if (s.text.size() == 1 && middle >= cell.x && middle < cell.x + cell.width) return s;
    }
    Symbol none;
    none.text = " ";
    return none;
}


// The cipher area of the page made ready for reading: the form's rules that reach into it (and
// their grey edges) made paper, so that neither the rows' ink nor tesseract takes them for
// characters. Returns the area's box; `ink` the
// area's ink after that.
Zone CleanCipherArea(const PageText& text, GreyImage& page, GreyImage& sub, std::vector<std::uint8_t>& ink) {
    const Zone area = text.ZoneOf(sh::kCipherArea, -4, 12);
    if (area.width < 40 || area.height < 40) return area;
    sub.width = area.width;
    sub.height = area.height;
    sub.pixels.resize(static_cast<std::size_t>(sub.width) * sub.height);
    for (int y = 0; y < sub.height; ++y)
        std::memcpy(sub.pixels.data() + static_cast<std::size_t>(y) * sub.width,
                    page.pixels.data() + static_cast<std::size_t>(area.top + y) * page.width + area.left,
                    static_cast<std::size_t>(sub.width));
    ink = Binarise(sub);
    auto at = [&](int x, int y) -> std::uint8_t& { return ink[static_cast<std::size_t>(y) * sub.width + x]; };
    std::vector<bool> ruleRow(static_cast<std::size_t>(sub.height), false), ruleColumn(static_cast<std::size_t>(sub.width), false);
    for (int y = 0; y < sub.height; ++y) {
        int run = 0, longest = 0;
        for (int x = 0; x < sub.width; ++x) longest = std::max(longest, run = at(x, y) == 0 ? run + 1 : 0);
        if (longest > sub.width / 3)
            for (int r = std::max(0, y - 2); r <= std::min(sub.height - 1, y + 2); ++r) ruleRow[static_cast<std::size_t>(r)] = true;
    }
    for (int x = 0; x < sub.width; ++x) {
        int run = 0, longest = 0;
        for (int y = 0; y < sub.height; ++y)
            longest = std::max(longest, run = at(x, y) == 0 && !ruleRow[static_cast<std::size_t>(y)] ? run + 1 : 0);
        if (longest > sub.height / 3)
            for (int r = std::max(0, x - 2); r <= std::min(sub.width - 1, x + 2); ++r) ruleColumn[static_cast<std::size_t>(r)] = true;
    }
    for (int y = 0; y < sub.height; ++y)
        for (int x = 0; x < sub.width; ++x)
            if (ruleRow[static_cast<std::size_t>(y)] || ruleColumn[static_cast<std::size_t>(x)])
                at(x, y) = 255, sub.pixels[static_cast<std::size_t>(y) * sub.width + x] = 255;
    for (int y = 0; y < sub.height; ++y)
        std::memcpy(page.pixels.data() + static_cast<std::size_t>(area.top + y) * page.width + area.left,
                    sub.pixels.data() + static_cast<std::size_t>(y) * sub.width, static_cast<std::size_t>(sub.width));
    return area;
}

// The printed cipher: the four rows found by the ink of the cipher area, the characters a row told
// by the pitch (21, 27 or 28), each row read as a line; each cell is sure only where a second
// reading by another method agrees (its glyph against the page's other glyphs, or the cell read
// alone); the check, where the cipher has one, mends the least sure cells with their next-best
// symbols.
void ReadCipherOn(tesseract::TessBaseAPI& api, const PageText& text, const Zone& area, const GreyImage& sub,
                  const std::vector<std::uint8_t>& ink, const CipherCheck& check, SheetReading& reading) {
    std::vector<std::string> cellAlternatives;
    const GreyImage& page = text.Page();
    auto at = [&](int x, int y) { return ink[static_cast<std::size_t>(y) * sub.width + x]; };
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
    // What is left of a rule or a caption at a row's ends stands closer to its neighbour than a character.
    for (Row& row : rows) {
        while (row.centres.size() >= 2 && row.centres[1] - row.centres[0] < 0.75 * pitch) row.centres.erase(row.centres.begin());
        while (row.centres.size() >= 2 && row.centres.back() - row.centres[row.centres.size() - 2] < 0.75 * pitch) row.centres.pop_back();
    }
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
            // A cell the line left empty or filled twice has no line reading.
            if (found[k] != 1) cells[k].symbol = ' ', cells[k].confidence = 0;
            reading.cells.push_back(cells[k]);
            cellAlternatives.push_back(alternatives[k]);
        }
    }
    // Each cell read twice by different methods: its line reading must agree with its glyph
    // reading, or else the cell is read alone and that must agree with the glyph reading. The only
    // cell of its symbol, unlike every other, is sure when read alone the same.
    std::vector<GlyphBox> boxes;
    for (const CipherCell& c : reading.cells)
        boxes.push_back(GlyphBox{c.symbol, c.confidence >= kConfidentCipherCell, c.x, c.y, c.width, c.height});
    const std::vector<GlyphVote> glyphs = MatchGlyphs(page, boxes);
    std::vector<std::size_t> unconfirmed;
    for (std::size_t k = 0; k < reading.cells.size(); ++k) {
        const CipherCell& c = reading.cells[k];
        if (c.confidence < kConfidentCipherCell || glyphs[k].symbol != c.symbol) unconfirmed.push_back(k);
    }
    const std::vector<Symbol> sideBySide = ReadSideBySide(api, text, unconfirmed, reading.cells);
    // The glyphs matched again, the cells read side by side surely taking the symbol so read: a
    // symbol the lines missed everywhere gets its glyphs to compare.
    for (std::size_t u = 0; u < unconfirmed.size(); ++u) {
        const Symbol& s = sideBySide[u];
        if (s.text[0] != ' ' && s.confidence >= kConfidentCipherCell) boxes[unconfirmed[u]].symbol = s.text[0], boxes[unconfirmed[u]].sure = true;
    }
    const std::vector<GlyphVote> again = unconfirmed.empty() ? glyphs : MatchGlyphs(page, boxes);
    int readAlone = 0;
    bool leansOnCheck = false;
    for (std::size_t u = 0; u < unconfirmed.size(); ++u) {
        const std::size_t k = unconfirmed[u];
        CipherCell& c = reading.cells[k];
        const GlyphVote& vote = again[k];
        const bool lineSure = c.confidence >= kConfidentCipherCell;
        Symbol alone = sideBySide[u];
        const bool settledApart = alone.text[0] != ' ' && alone.confidence >= kConfidentApart &&
                                  (alone.text[0] == vote.symbol || (vote.alone && alone.text[0] == c.symbol));
        // Past a few cells read one by one the cipher is doubtful anyway: the rest keep what they have.
        if (!settledApart && ++readAlone <= kMostCellsReadAlone) {
            const Symbol single = ReadCell(api, text, c);
            if (single.text[0] != ' ') alone = single;
        }
        if (!settledApart && readAlone <= kMostCellsReadAlone && (alone.text[0] == ' ' || (vote.symbol != 0 && alone.text[0] != vote.symbol))) {
            const Symbol among = ReadAmongNeighbours(api, text, c);
            if (among.text[0] != ' ') alone = among;
        }
        // A dash is the one symbol tesseract often leaves out; its ink's shape tells it instead.
        if (alone.text[0] == ' ' && vote.symbol == '-' && LooksLikeDash(page, c)) alone.text = "-", alone.confidence = kConfidentCipherCell;
        const char a = alone.text[0];
        const bool aloneSure = a != ' ' && alone.confidence >= kConfidentApart;
        if (aloneSure && vote.symbol == a) {
            if (a != c.symbol) cellAlternatives[k] = std::string(1, c.symbol) + cellAlternatives[k];
            c.symbol = a;
            c.confidence = std::max(alone.confidence, kConfidentCipherCell);
        } else if (aloneSure && lineSure && a == c.symbol &&
                   (vote.alone || (vote.symbol == 0 && (vote.nearest == a || vote.runnerUp == a)) || (a == '-' && LooksLikeDash(page, c)))) {
            // Read twice alike by tesseract, in its line and apart, and its glyph about as like that
            // symbol's as any (or a dash by its shape, or like no other symbol's at all). Where the
            // glyph looks as much like another symbol, only the cipher's check can settle it.
            if (vote.symbol == 0 && vote.nearest != a && !vote.alone && a != '-') leansOnCheck = true;
            c.confidence = std::min(c.confidence, alone.confidence);
            c.confidence = std::max(c.confidence, kConfidentCipherCell);
        } else {
            // In doubt: the glyph's symbol, else the surer of the two tesseract readings, shows.
            const char shown = vote.symbol != 0 ? vote.symbol : (a != ' ' && (c.symbol == ' ' || alone.confidence > c.confidence) ? a : c.symbol);
            std::string others = cellAlternatives[k];
            for (char o : {a, c.symbol, vote.symbol})
                if (o != 0 && o != ' ' && o != shown && others.find(o) == std::string::npos) others.insert(others.begin(), o);
            cellAlternatives[k] = others;
            c.symbol = shown;
            c.confidence = std::min({c.confidence == 0 ? kGlyphDoubt : c.confidence, kGlyphDoubt});
        }
    }
    for (const CipherCell& c : reading.cells) reading.cipher.value += c.symbol;
    int lowest = 100;
    for (const CipherCell& c : reading.cells) lowest = std::min(lowest, c.confidence);
    reading.cipher.confidence = lowest;
    const std::size_t length = reading.cipher.value.size();
    const bool checked = check && (length == 84 || length == 108);
    reading.cipher.doubtful = !settled || lowest < kConfidentCipherCell || (leansOnCheck && !checked);
    if (!checked || check(reading.cipher.value)) return;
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

}  // namespace

void ReadCipher(tesseract::TessBaseAPI& api, const PageText& text, const CipherCheck& check, SheetReading& reading) {
    reading.cipher = FieldReading{};
    reading.cells.clear();
    GreyImage page = text.Page(), sub;
    std::vector<std::uint8_t> ink;
    const Zone area = CleanCipherArea(text, page, sub, ink);
    if (area.width < 40 || area.height < 40) return;
    const PageText cleaned(page, text.Form(), text.Monitor());
    cleaned.SetPage(api);
    ReadCipherOn(api, cleaned, area, sub, ink, check, reading);
    text.SetPage(api);
}

}  // namespace platform::recognition



