#include "platform/recognition/GlyphMatch.h"

#include <leptonica/allheaders.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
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

namespace {

// Each row's first ink from the left (-1: none): the first dark pixel with a dark neighbour, so that a
// lone fleck before it does not count; `diagonal`, a diagonal neighbour counts too (a thin curve steps
// from row to row by a pixel aside).
std::vector<double> FirstInk(const std::vector<std::uint8_t>& dark, int width, int height, bool diagonal = false) {
    const auto at = [&](int x, int y) { return x >= 0 && y >= 0 && x < width && y < height && dark[static_cast<std::size_t>(y) * width + x]; };
    const auto aslant = [&](int x, int y) { return diagonal && (at(x - 1, y - 1) || at(x + 1, y - 1) || at(x - 1, y + 1) || at(x + 1, y + 1)); };
    std::vector<double> first(static_cast<std::size_t>(height), -1.0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (at(x, y) && (at(x + 1, y) || at(x, y - 1) || at(x, y + 1) || aslant(x, y))) {
                first[static_cast<std::size_t>(y)] = x;
                break;
            }
    return first;
}

// FirstInk where every row from `from` to `to` (not included) holds some; else counted with corner
// neighbours as well, where that gives every one of them some: a thin stroke of a black-and-white
// scan steps from row to row touching its pixels corner to corner only, and its rows there would
// stand without ink as a broken print's do. A lone fleck still does not count.
std::vector<double> FirstInkOfRows(const std::vector<std::uint8_t>& dark, int width, int height, int from, int to) {
    const auto whole = [&](const std::vector<double>& first) {
        for (int y = std::max(0, from); y < std::min(height, to); ++y)
            if (first[static_cast<std::size_t>(y)] < 0) return false;
        return true;
    };
    std::vector<double> first = FirstInk(dark, width, height);
    if (whole(first)) return first;
    std::vector<double> cornered = FirstInk(dark, width, height, true);
    return whole(cornered) ? cornered : first;
}

// The line fitted through the first ink of rows `from` to `to` (least squares, x as a function of y),
// and how far the rows stray from it at most, to the left (`low`, negative) and right (`high`).
struct EdgeLine {
    bool fitted = false;  // false where a row holds no ink (broken print) or too few rows
    double slope = 0, x = 0, y = 0, low = 0, high = 0;
    double Off(const std::vector<double>& first, int row) const { return first[static_cast<std::size_t>(row)] - (x + slope * (row - y)); }
};
EdgeLine FitEdge(const std::vector<double>& first, int from, int to) {
    EdgeLine line;
    double n = 0;
    for (int y = from; y < to; ++y) {
        if (first[static_cast<std::size_t>(y)] < 0) return line;
        n += 1, line.y += y, line.x += first[static_cast<std::size_t>(y)];
    }
    if (n < 3) return line;
    line.y /= n, line.x /= n;
    double syy = 0, sxy = 0;
    for (int y = from; y < to; ++y) syy += (y - line.y) * (y - line.y), sxy += (y - line.y) * (first[static_cast<std::size_t>(y)] - line.x);
    line.slope = syy > 0 ? sxy / syy : 0.0;
    for (int y = from; y < to; ++y) line.low = std::min(line.low, line.Off(first, y)), line.high = std::max(line.high, line.Off(first, y));
    line.fitted = true;
    return line;
}

// The side of a glyph's ink ("1" in `dark`, `width` x `height`) facing left. A line is fitted through
// each row's first ink over the middle half of the glyph's height; a stem keeps to it within a pixel
// or so down to a twentieth of the height from the top and from the bottom (where a serif may only
// reach further left), a curve leaves it there by a good part of the glyph's width, or already in the
// middle (the waist of an 8). A row's first ink is the first dark pixel with a dark neighbour, so
// that a lone fleck before it does not count.
constexpr int kStraightRows = 14;
LeftSide LeftSideOf(const std::vector<std::uint8_t>& dark, int width, int height, double* lean = nullptr) {
    if (width < 6 || height < 12) return LeftSide::kUnsure;
    const int end = std::max(1, height / 20);
    const std::vector<double> first = FirstInkOfRows(dark, width, height, end, height - end);
    const EdgeLine line = FitEdge(first, height / 4, height - height / 4);
    if (!line.fitted) return LeftSide::kUnsure;  // a row without a stroke: broken print
    const double slope = line.slope, middleSpread = line.high - line.low;
    const auto off = [&](int y) { return line.Off(first, y); };
    // How far the glyph's top and bottom rows stand in from the line (a serif stands out: negative).
    if (first[static_cast<std::size_t>(end)] < 0 || first[static_cast<std::size_t>(height - 1 - end)] < 0) return LeftSide::kUnsure;
    const double topIn = off(end), bottomIn = off(height - 1 - end);
    // A stem's corners, blurred, stand in a pixel at most; an oval's top and bottom stand in by an
    // eighth of its width or more (the faces in use draw a 0 with nearly straight sides).
    const double pixel = std::max(1.5, 0.07 * width), waist = std::max(3.0, 0.2 * width), rounded = std::max(2.0, 0.12 * width);
    // An oblique face leans its stems by a fifth of their height at most. Under 14 rows an 8's bowls
    // keep within a pixel of a line as a stem does: a side so short is never taken for straight.
    if (height >= kStraightRows && std::fabs(slope) <= 0.3 && middleSpread <= pixel && topIn <= pixel &&
        bottomIn <= pixel) {
        if (lean != nullptr) *lean = slope;
        return LeftSide::kStraight;
    }
    if (middleSpread >= waist || (topIn >= rounded && bottomIn >= rounded)) return LeftSide::kCurved;
    return LeftSide::kUnsure;
}

// How a J or a 7 comes down: the left edge of its stroke is fitted by a line over the second quarter
// of its height (below a top bar or serif, above a J's hook, which starts at three fifths of the
// height in the thinnest face). Over the lowest quarter a J's hook, under a stem in the glyph's right
// half, reaches left of that line by a third of the glyph's width or more; a 7's stroke, leaning down
// to the left by a fifth of its height or more, keeps to the line or bends upright (right of it). A
// stroke that is not straight over the fitted rows, or a broken one, tells nothing.
Descent DescentOf(const std::vector<std::uint8_t>& dark, int width, int height) {
    if (width < 6 || height < 12) return Descent::kUnsure;
    const std::vector<double> first = FirstInk(dark, width, height);
    const EdgeLine line = FitEdge(first, height / 4, height / 2);
    if (!line.fitted || line.high - line.low > std::max(2.0, 0.12 * width)) return Descent::kUnsure;
    const double slope = line.slope;
    const auto off = [&](int y) { return line.Off(first, y); };
    const int end = std::max(1, height / 20);
    double leftmost = 0;
    for (int y = height - height / 4; y < height - end; ++y) {
        if (first[static_cast<std::size_t>(y)] < 0) return Descent::kUnsure;
        leftmost = std::min(leftmost, off(y));
    }
    // A J's stem stands on the right (a 1's foot, as wide as a hook, runs out on both sides of a stem
    // in the middle).
    if (leftmost <= -width / 3.0 && std::fabs(slope) <= 0.3 && line.x >= 0.55 * width) return Descent::kHook;
    if (leftmost >= -std::max(2.0, 0.15 * width) && slope <= -0.2) return Descent::kDiagonal;
    return Descent::kUnsure;
}

// Whether the glyph is a T: a bar across its top, as wide as the glyph nearly, and one stem under it,
// upright and in the middle, whose foot reaches out as far on its left as on its right (a serif foot
// runs out on both sides, a plain stem on neither). A J's stem stands right of the middle and its hook
// runs out to the left alone; a 7 slants; a Y's arms leave paper between them at the top; a 1's flag
// spans no bar. Rows (first dark, last dark) per row; a row with two runs of ink is no stem's.
bool CentredStemOf(const std::vector<std::uint8_t>& dark, int width, int height) {
    if (width < 5 || height < 9) return false;
    const auto at = [&](int x, int y) { return dark[static_cast<std::size_t>(y) * width + x] != 0; };
    // Each row's single run of ink (false where the row holds none or more than one).
    const auto run = [&](int y, int& first, int& last) {
        first = -1, last = -1;
        int runs = 0;
        for (int x = 0; x < width; ++x)
            if (at(x, y) && (x == 0 || !at(x - 1, y))) {
                ++runs;
                if (first < 0) first = x;
            }
        for (int x = width - 1; x >= 0 && last < 0; --x)
            if (at(x, y)) last = x;
        return runs == 1;
    };
    // The bar: a row of the top sixth inked over nine tenths of the width in one run.
    bool bar = false;
    int first = 0, last = 0;
    for (int y = 0; y <= std::max(1, height / 6) && !bar; ++y) bar = run(y, first, last) && last - first + 1 >= 0.9 * width;
    if (!bar) return false;
    // The stem from a third down to a fifth above the foot: one run a row, no wider than a third of
    // the glyph, its middle within a tenth of the width of the glyph's middle and straight. A serif
    // face's bar ends in serifs that hang down beside the stem, scanned to a quarter of the height; a
    // bold serif face's hang lower, to near half of it: the stem is taken from below them there,
    // where they end above the middle.
    const double middle = (width - 1) / 2.0, tolerance = std::max(1.0, 0.08 * width);
    double lowest = 1e9, highest = -1e9, stemLeft = 1e9, stemRight = -1e9;
    int below = height / 3;
    while (below < height / 2 && !run(below, first, last)) ++below;
    for (int y = below; y < height - height / 5; ++y) {
        if (!run(y, first, last) || last - first + 1 > width / 3.0) return false;
        const double centre = (first + last) / 2.0;
        lowest = std::min(lowest, centre), highest = std::max(highest, centre);
        stemLeft = std::min(stemLeft, static_cast<double>(first)), stemRight = std::max(stemRight, static_cast<double>(last));
    }
    if (highest - lowest > tolerance || std::fabs((lowest + highest) / 2.0 - middle) > tolerance) return false;
    // Down to the foot the ink reaches out as far on either side of the stem, each side measured at
    // its furthest: a serif foot's rows fill out unevenly (blurred, one side a row before the other),
    // and a plain stem's last row may stand a pixel aside, out on one side and in on the other.
    double outLeft = 0, outRight = 0;
    for (int y = height - height / 5; y < height; ++y) {
        int f = 0, l = 0;
        run(y, f, l);
        if (f < 0) return false;
        outLeft = std::max(outLeft, stemLeft - f), outRight = std::max(outRight, l - stemRight);
    }
    return std::fabs(outLeft - outRight) <= tolerance;
}

// Whether the glyph's left side is an 8's: from the row where its first ink stands furthest in over
// the middle of its height (the waist), the first ink reaches out left both above and below by two
// pixels or more (a tenth of its width in a large glyph), and the top and the foot stand in as far
// from the bowls as well. A B's stem keeps its first ink in one column from a tenth of its height
// below its top to a tenth above its foot (a serif may reach out further only there); a row
// without ink (broken print) tells nothing.
bool WaistedOf(const std::vector<std::uint8_t>& dark, int width, int height) {
    if (width < 5 || height < 10) return false;
    const int end = std::max(1, height / 10);
    const std::vector<double> first = FirstInkOfRows(dark, width, height, end, height - end);
    for (int y = end; y < height - end; ++y)
        if (first[static_cast<std::size_t>(y)] < 0) return false;
    int waist = -1;
    for (int y = height * 3 / 10; y <= height * 13 / 20; ++y)
        if (waist < 0 || first[static_cast<std::size_t>(y)] > first[static_cast<std::size_t>(waist)]) waist = y;
    double above = 1e9, below = 1e9;
    for (int y = end; y < waist; ++y) above = std::min(above, first[static_cast<std::size_t>(y)]);
    for (int y = waist + 1; y < height - end; ++y) below = std::min(below, first[static_cast<std::size_t>(y)]);
    const double in = std::max(2.0, 0.1 * width), bowls = std::max(above, below);
    const auto standsIn = [&](int y) { return first[static_cast<std::size_t>(y)] < 0 || first[static_cast<std::size_t>(y)] - bowls >= in; };
    // The top and the foot: the first and the last rows that hold ink.
    int top = 0, foot = height - 1;
    while (top < height && first[static_cast<std::size_t>(top)] < 0) ++top;
    while (foot >= 0 && first[static_cast<std::size_t>(foot)] < 0) --foot;
    if (top >= end || foot < height - end) return false;
    return first[static_cast<std::size_t>(waist)] - bowls >= in && standsIn(top) && standsIn(foot) && above < 1e9 && below < 1e9;
}

// Whether the glyph is drawn as an 8 (GlyphShapeEvidence::drawnAsEight). Both its sides must come in
// at a waist (WaistedOf, of the glyph and of its mirror image); every row from its top to its foot
// holds ink, the first ink moving by two pixels at most (an eighth of a wide glyph) from one row to
// the next between them; over each bowl the left side runs out to the bowl's widest row and back in,
// never turning back by more than a pixel (a fleck on the side stands out as a bump); and in the rows
// about each bowl's widest the side is a stroke no wider than the bowl's right side by more than a
// pixel, with paper behind it before that right side.
bool DrawnAsEightOf(const std::vector<std::uint8_t>& dark, int width, int height) {
    if (width < 6 || height < 12 || !WaistedOf(dark, width, height)) return false;
    std::vector<std::uint8_t> mirror(dark.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) mirror[static_cast<std::size_t>(y) * width + x] = dark[static_cast<std::size_t>(y) * width + width - 1 - x];
    if (!WaistedOf(mirror, width, height)) return false;
    const std::vector<double> first = FirstInk(dark, width, height, true);
    int top = 0, foot = height - 1;
    while (top < height && first[static_cast<std::size_t>(top)] < 0) ++top;
    while (foot >= 0 && first[static_cast<std::size_t>(foot)] < 0) --foot;
    if (foot - top < 10) return false;
    // The top and the foot are flat arcs, whose first ink may stand well in from the rows next to them.
    const double step = std::max(2.0, width / 8.0);
    for (int y = top + 1; y + 1 < foot; ++y)
        if (first[static_cast<std::size_t>(y + 1)] < 0 || std::fabs(first[static_cast<std::size_t>(y + 1)] - first[static_cast<std::size_t>(y)]) > step)
            return false;
    int waist = -1;
    for (int y = height * 3 / 10; y <= height * 13 / 20; ++y)
        if (waist < 0 || first[static_cast<std::size_t>(y)] > first[static_cast<std::size_t>(waist)]) waist = y;
    const auto row = [&](int y) { return dark.data() + static_cast<std::size_t>(y) * width; };
    // One bowl, rows `from` to `to` inclusive.
    const auto bowl = [&](int from, int to) {
        int widest = from;
        for (int y = from; y <= to; ++y)
            if (first[static_cast<std::size_t>(y)] < first[static_cast<std::size_t>(widest)]) widest = y;
        // Out to the widest row and back in: a row stands out of the rows between it and the bowl's
        // end by a pixel at most.
        double least = first[static_cast<std::size_t>(from)];
        for (int y = from; y <= widest; ++y) {
            if (first[static_cast<std::size_t>(y)] > least + 1) return false;
            least = std::min(least, first[static_cast<std::size_t>(y)]);
        }
        least = first[static_cast<std::size_t>(to)];
        for (int y = to; y >= widest; --y) {
            if (first[static_cast<std::size_t>(y)] > least + 1) return false;
            least = std::min(least, first[static_cast<std::size_t>(y)]);
        }
        // The side's stroke and the right side's in the rows within a pixel of the widest.
        int sideWidest = 0, rightWidest = 0, rows = 0;
        for (int y = from; y <= to; ++y) {
            if (first[static_cast<std::size_t>(y)] > first[static_cast<std::size_t>(widest)] + 1) continue;
            const std::uint8_t* r = row(y);
            int x = static_cast<int>(first[static_cast<std::size_t>(y)]);
            const int start = x;
            while (x < width && r[x]) ++x;
            const int side = x - start;
            while (x < width && !r[x]) ++x;
            if (x == width) return false;  // no paper enclosed behind the side
            int last = width - 1;
            while (last >= x && !r[last]) --last;
            int right = last;
            while (right >= x && r[right]) --right;
            sideWidest = std::max(sideWidest, side), rightWidest = std::max(rightWidest, last - right), ++rows;
        }
        return rows > 0 && sideWidest <= rightWidest + 1;
    };
    return bowl(top + 1, waist - 1) && bowl(waist + 1, foot - 1);
}

// Whether the glyph's left side stands open as a 3's (GlyphShapeEvidence::leftOpen): two runs of two
// rows or more, each with ink right of the middle and none left of it, parted by a row with ink left of
// it (a 3's middle arm), all below its top row and above its foot.
bool LeftOpenOf(const std::vector<std::uint8_t>& dark, int width, int height) {
    if (width < 6 || height < 12) return false;
    int top = -1, foot = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (dark[static_cast<std::size_t>(y) * width + x]) foot = y, top = top < 0 ? y : top;
    if (top < 0) return false;
    int runs = 0, run = 0;
    bool armSeen = false;
    for (int y = top + 1; y < foot; ++y) {
        bool left = false, right = false;
        for (int x = 0; x < width; ++x)
            if (dark[static_cast<std::size_t>(y) * width + x]) (2 * x < width ? left : right) = true;
        if (!left && right) {
            ++run;
            continue;
        }
        if (run >= 2 && (runs == 0 || armSeen)) ++runs, armSeen = false;
        run = 0;
        if (left && runs > 0) armSeen = true;
    }
    if (run >= 2 && (runs == 0 || armSeen)) ++runs;
    return runs >= 2;
}

// The longest run of rows with no ink right of the middle, head to middle (GlyphShapeEvidence::
// upperRightGap).
double UpperRightGapOf(const std::vector<std::uint8_t>& dark, int width, int height) {
    int left = width, right = -1, top = height, bottom = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (dark[static_cast<std::size_t>(y) * width + x]) left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    if (right - left + 1 < 6 || bottom - top + 1 < 12) return -1;
    const int middleColumn = (left + right + 1) / 2, middleRow = (top + bottom) / 2;
    int run = 0, longest = 0;
    for (int y = top + 1; y <= middleRow; ++y) {
        bool ink = false;
        for (int x = middleColumn; x <= right && !ink; ++x) ink = dark[static_cast<std::size_t>(y) * width + x] != 0;
        run = ink ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return longest / static_cast<double>(bottom - top + 1);
}

// The share of the ink with no ink within a pixel of its place turned half round in the ink's box
// (-1: no ink, or too few rows to tell).
double UnturnedOf(const std::vector<std::uint8_t>& dark, int width, int height) {
    int left = width, right = -1, top = height, bottom = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (dark[static_cast<std::size_t>(y) * width + x]) left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    // Under 17 rows a pixel's room is too coarse: a small 9's tail or a thin 8's waist finds ink
    // within it.
    if (right < left || bottom - top + 1 < 17) return -1;
    const auto at = [&](int x, int y) { return x >= left && y >= top && x <= right && y <= bottom && dark[static_cast<std::size_t>(y) * width + x]; };
    int ink = 0, away = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            if (!at(x, y)) continue;
            ++ink;
            const int tx = left + right - x, ty = top + bottom - y;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx) near = at(tx + dx, ty + dy);
            if (!near) ++away;
        }
    return static_cast<double>(away) / ink;
}

// The share of the ink with no ink at its place in the glyph mirrored left for right (in the ink's
// box), at the best shift by a pixel either way (where the glyph falls between pixels); -1 without
// ink, or in a glyph under 12 rows or 6 columns, where a pixel is too much of a stroke.
double MirroredOf(const std::vector<std::uint8_t>& dark, int width, int height) {
    int left = width, right = -1, top = height, bottom = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (dark[static_cast<std::size_t>(y) * width + x]) left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    if (right < left || bottom - top + 1 < 12 || right - left + 1 < 6) return -1;
    const auto at = [&](int x, int y) { return x >= left && y >= top && x <= right && y <= bottom && dark[static_cast<std::size_t>(y) * width + x] != 0; };
    int ink = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) ink += at(x, y);
    double best = 1.0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            int both = 0;
            for (int y = top; y <= bottom; ++y)
                for (int x = left; x <= right; ++x) both += at(x, y) && at(left + right - x + dx, y + dy);
            best = std::min(best, static_cast<double>(2 * ink - 2 * both) / (2 * ink));
        }
    return best;
}

// Whether a piece of ink stands alone inside the glyph's loop, about its middle and of a dot's size
// at least (an eighth of the glyph wide, a twelfth high), as the dot of a dotted 0 does; a fleck of
// noise is smaller.
bool IslandOf(const std::vector<std::uint8_t>& dark, int width, int height) {
    Pix* pix = PixOf(dark, width, height);
    if (pix == nullptr) return false;
    Boxa* boxes = pixConnCompBB(pix, 8);
    pixDestroy(&pix);
    if (boxes == nullptr) return false;
    const int count = boxaGetCount(boxes);
    int largest = -1, largestArea = 0;
    for (int i = 0; i < count; ++i) {
        l_int32 bx = 0, by = 0, bw = 0, bh = 0;
        if (boxaGetBoxGeometry(boxes, i, &bx, &by, &bw, &bh) == 0 && bw * bh > largestArea) largest = i, largestArea = bw * bh;
    }
    bool island = false;
    l_int32 ox = 0, oy = 0, ow = 0, oh = 0;
    if (largest >= 0 && boxaGetBoxGeometry(boxes, largest, &ox, &oy, &ow, &oh) == 0)
        for (int i = 0; i < count && !island; ++i) {
            l_int32 bx = 0, by = 0, bw = 0, bh = 0;
            if (i == largest || boxaGetBoxGeometry(boxes, i, &bx, &by, &bw, &bh) != 0) continue;
            const double cx = bx + bw / 2.0, cy = by + bh / 2.0;
            island = 8 * bw >= ow && 12 * bh >= oh && 2 * bw <= ow && 2 * bh <= oh && bx > ox && by > oy && bx + bw < ox + ow &&
                     by + bh < oy + oh && std::fabs(cx - (ox + ow / 2.0)) <= ow / 6.0 && std::fabs(cy - (oy + oh / 2.0)) <= oh / 6.0;
        }
    boxaDestroy(&boxes);
    return island;
}

// The paper the ink encloses, in pieces at least a fifth of the glyph wide and an eighth of it high
// (a pinhole in a stroke is no loop). Leptonica fills the paper reached from outside.
int LoopsOf(const std::vector<std::uint8_t>& dark, int width, int height) {
    Pix* pix = PixOf(dark, width, height);
    if (pix == nullptr) return -1;
    Pix* holes = pixHolesByFilling(pix, 4);
    pixDestroy(&pix);
    if (holes == nullptr) return -1;
    Boxa* boxes = pixConnCompBB(holes, 4);
    pixDestroy(&holes);
    if (boxes == nullptr) return -1;
    int loops = 0;
    for (int i = 0; i < boxaGetCount(boxes); ++i) {
        l_int32 bx = 0, by = 0, bw = 0, bh = 0;
        if (boxaGetBoxGeometry(boxes, i, &bx, &by, &bw, &bh) == 0 && 5 * bw >= width && 8 * bh >= height) ++loops;
    }
    boxaDestroy(&boxes);
    return loops;
}

// The ink with every one-pixel break in a stroke bridged: a pixel of paper with ink on both sides of
// it in a row, a column or either diagonal, or, where a slanting stroke steps a pixel sideways at the
// break, with ink beside it on one side and corner to corner on the other (a knight's move apart,
// nearer than the two ends of a diagonal break). A one-bit scan's threshold drops such a pixel
// from a thin stroke as readily as one in a straight run of it.
std::vector<std::uint8_t> BreaksBridged(const std::vector<std::uint8_t>& dark, int width, int height) {
    std::vector<std::uint8_t> out = dark;
    const auto at = [&](int x, int y) { return x >= 0 && y >= 0 && x < width && y < height && dark[static_cast<std::size_t>(y) * width + x] != 0; };
    // Each pair: the ink on one side of the paper pixel and on the other.
    static constexpr int kAcross[12][4] = {{-1, 0, 1, 0}, {0, -1, 0, 1},  {-1, -1, 1, 1}, {1, -1, -1, 1},
                                           {0, -1, 1, 1}, {0, -1, -1, 1}, {0, 1, 1, -1},  {0, 1, -1, -1},
                                           {-1, 0, 1, 1}, {-1, 0, 1, -1}, {1, 0, -1, 1},  {1, 0, -1, -1}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (at(x, y)) continue;
            for (const auto& d : kAcross)
                if (at(x + d[0], y + d[1]) && at(x + d[2], y + d[3])) {
                    out[static_cast<std::size_t>(y) * width + x] = 1;
                    break;
                }
        }
    return out;
}

// The foot's reach on either side of the stem (GlyphShapeEvidence::footOutLeft, footOutRight).
void FootBesideStem(const std::vector<std::uint8_t>& dark, int width, int height, GlyphShapeEvidence& out) {
    std::vector<int> lefts, rights;
    for (int y = (2 * height) / 5; y < (3 * height + 4) / 5; ++y) {
        const std::uint8_t* row = dark.data() + static_cast<std::size_t>(y) * width;
        int x = 0;
        while (x < width && !row[x]) ++x;
        if (x == width) continue;
        int end = x;
        while (end + 1 < width && row[end + 1]) ++end;
        lefts.push_back(x), rights.push_back(end);
    }
    if (lefts.empty()) return;
    std::nth_element(lefts.begin(), lefts.begin() + static_cast<long>(lefts.size() / 2), lefts.end());
    std::nth_element(rights.begin(), rights.begin() + static_cast<long>(rights.size() / 2), rights.end());
    const int stemLeft = lefts[lefts.size() / 2], stemRight = rights[rights.size() / 2];
    int widest = -1, first = -1, last = -1;
    for (int y = height - std::max(1, height / 10); y < height; ++y) {
        const std::uint8_t* row = dark.data() + static_cast<std::size_t>(y) * width;
        int a = -1, b = -1;
        for (int x = 0; x < width; ++x)
            if (row[x]) b = x, a = a < 0 ? x : a;
        if (a >= 0 && b - a > widest) widest = b - a, first = a, last = b;
    }
    if (widest < 0) return;
    out.footOutLeft = std::max(0, stemLeft - first) / static_cast<double>(width);
    out.footOutRight = std::max(0, last - stemRight) / static_cast<double>(width);
}

}  // namespace

Pix* PixOf(const std::vector<std::uint8_t>& dark, int width, int height) {
    Pix* pix = pixCreate(width, height, 1);
    if (pix == nullptr) return nullptr;
    l_uint32* data = pixGetData(pix);
    const int wpl = pixGetWpl(pix);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (dark[static_cast<std::size_t>(y) * width + x]) SET_DATA_BIT(data + static_cast<std::ptrdiff_t>(y) * wpl, x);
    return pix;
}

namespace {

// A face leans where three of a value's glyphs or more stand on straight left stems, most of them at
// one slope within a twentieth, of a tenth or more: an oblique face's stems lean by a fifth, where a
// page turned by a degree tilts an upright face's by under a fiftieth.
constexpr std::size_t kLeaningStems = 3;
constexpr double kLeanAgrees = 0.05, kLeaningFace = 0.1;

// The ink of `box` at `threshold` or darker ("1" a pixel, row by row), in `width` x `height`; empty
// where the box holds none.
std::vector<std::uint8_t> BoxInk(const GreyImage& page, const GlyphBox& box, int threshold, int& width, int& height) {
    const int x0 = std::clamp(box.x, 0, page.width), x1 = std::clamp(box.x + box.width, 0, page.width);
    const int y0 = std::clamp(box.y, 0, page.height), y1 = std::clamp(box.y + box.height, 0, page.height);
    width = x1 - x0, height = y1 - y0;
    if (width <= 0 || height <= 0) return {};
    std::vector<std::uint8_t> dark(static_cast<std::size_t>(width) * height, 0);
    bool any = false;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (page.pixels[static_cast<std::size_t>(y0 + y) * page.width + x0 + x] <= threshold)
                dark[static_cast<std::size_t>(y) * width + x] = 1, any = true;
    if (!any) return {};
    return dark;
}

// The ink set upright: each row moved right by the lean over its height from the top (`lean`, x per
// row, negative where the tops stand right), and the columns left without ink cut off either side. A
// lone pixel of noise (no ink beside it, nor corner to corner) is left out: the box set upright is
// its strokes', which a fleck in a corner the lean left empty would widen.
std::vector<std::uint8_t> SetUpright(const std::vector<std::uint8_t>& dark, int& width, int height, double lean) {
    const auto at = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < width && y < height && dark[static_cast<std::size_t>(y) * width + x];
    };
    const auto lone = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if ((dx != 0 || dy != 0) && at(x + dx, y + dy)) return false;
        return true;
    };
    const int wider = width + static_cast<int>(std::ceil(std::fabs(lean) * height)) + 1;
    std::vector<std::uint8_t> upright(static_cast<std::size_t>(wider) * height, 0);
    // An upright face's rows stay where they are; a backslant's move left, from a margin kept for them.
    const int margin = lean > 0 ? wider - width : 0;
    int from = wider, to = -1;
    for (int y = 0; y < height; ++y) {
        const int shift = margin + static_cast<int>(std::lround(-lean * y));
        for (int x = 0; x < width; ++x)
            if (at(x, y) && !lone(x, y)) {
                const int nx = std::clamp(x + shift, 0, wider - 1);
                upright[static_cast<std::size_t>(y) * wider + nx] = 1;
                from = std::min(from, nx), to = std::max(to, nx);
            }
    }
    if (to < from) return dark;
    const int cut = to - from + 1;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(cut) * height, 0);
    for (int y = 0; y < height; ++y)
        std::copy_n(upright.begin() + static_cast<std::ptrdiff_t>(y) * wider + from, cut,
                    out.begin() + static_cast<std::ptrdiff_t>(y) * cut);
    width = cut;
    return out;
}

}  // namespace

double FaceLean(const GreyImage& page, const std::vector<GlyphBox>& boxes, int threshold) {
    std::vector<double> leans;
    for (const GlyphBox& box : boxes) {
        // A digit read as such has no upright stem down its left to lean: a 7's or a 4's diagonal
        // measures straight, and four 7s of an upright face would make it seem oblique.
        if (std::isdigit(static_cast<unsigned char>(box.symbol))) continue;
        int width = 0, height = 0;
        const std::vector<std::uint8_t> dark = BoxInk(page, box, threshold, width, height);
        double lean = 0;
        if (!dark.empty() && LeftSideOf(dark, width, height, &lean) == LeftSide::kStraight) leans.push_back(lean);
    }
    if (leans.size() < kLeaningStems) return 0;
    std::sort(leans.begin(), leans.end());
    const double median = leans[leans.size() / 2];
    const auto agreeing =
        std::count_if(leans.begin(), leans.end(), [&](double l) { return std::fabs(l - median) <= kLeanAgrees; });
    if (static_cast<std::size_t>(agreeing) < kLeaningStems || 2 * static_cast<std::size_t>(agreeing) <= leans.size())
        return 0;
    return std::fabs(median) >= kLeaningFace ? median : 0;
}

GlyphShapeEvidence ShapeEvidence(const GreyImage& page, const GlyphBox& box, int threshold, double lean) {
    GlyphShapeEvidence out;
    int width = 0, height = 0;
    std::vector<std::uint8_t> dark = BoxInk(page, box, threshold, width, height);
    if (dark.empty()) return out;
    if (lean != 0) dark = SetUpright(dark, width, height, lean);
    out.left = LeftSideOf(dark, width, height);
    out.loops = LoopsOf(dark, width, height);
    out.loopsBridged = out.loops == 0 ? LoopsOf(BreaksBridged(dark, width, height), width, height) : out.loops;
    out.island = out.loops == 1 && IslandOf(dark, width, height);
    for (int y = (9 * height) / 20; y < (3 * height) / 4 && !out.spur; ++y)
        for (int x = (2 * width) / 3; x < width && !out.spur; ++x)
            out.spur = dark[static_cast<std::size_t>(y) * width + x] != 0;
    out.descent = DescentOf(dark, width, height);
    // A stem upright in the middle under a full bar is no 7's stroke, whatever a pixel's step in it
    // over the few rows DescentOf fits made of its lean: a 7 leaning a fifth of its height drifts
    // further over the stem's rows than CentredStemOf lets a stem.
    if ((out.descent == Descent::kUnsure || out.descent == Descent::kDiagonal) && CentredStemOf(dark, width, height))
        out.descent = Descent::kCentredStem;
    out.unturned = UnturnedOf(dark, width, height);
    out.waisted = WaistedOf(dark, width, height);
    out.mirrored = MirroredOf(dark, width, height);
    for (int y = (2 * height) / 5; y < (3 * height + 4) / 5; ++y)
        for (int x = 0; x < width; ++x)
            if (dark[static_cast<std::size_t>(y) * width + x]) {
                const double reach = x / static_cast<double>(width);
                out.middleReach = out.middleReach < 0 ? reach : std::min(out.middleReach, reach);
                break;
            }
    int inked = 0, rightOnly = 0;
    for (int y = height / 5; y < (9 * height) / 20; ++y)
        for (int x = 0; x < width; ++x)
            if (dark[static_cast<std::size_t>(y) * width + x]) {
                ++inked, rightOnly += 2 * x >= width;
                break;
            }
    if (inked > 0) out.upperRightOnly = rightOnly / static_cast<double>(inked);
    for (int y = height - std::max(1, height / 10); y < height; ++y) {
        int first = -1, last = -1;
        for (int x = 0; x < width; ++x)
            if (dark[static_cast<std::size_t>(y) * width + x]) last = x, first = first < 0 ? x : first;
        if (first >= 0) out.foot = std::max(out.foot, (last - first + 1) / static_cast<double>(width));
    }
    FootBesideStem(dark, width, height, out);
    out.drawnAsEight = DrawnAsEightOf(dark, width, height);
    out.leftOpen = LeftOpenOf(dark, width, height);
    out.upperRightGap = UpperRightGapOf(dark, width, height);
    return out;
}

bool ShapeRulesOut(char read, char other, const GlyphShapeEvidence& shape) {
    return (read == '8' && shape.drawnAsEight && std::strchr("03569", other) != nullptr) ||
           (other == '8' && shape.leftOpen);
}

}  // namespace platform::recognition
