#include "platform/recognition/CipherCells.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <bit>
#include <functional>
#include <map>
#include <numeric>
#include <optional>
#include <string_view>

#include <leptonica/allheaders.h>

#include "hanxin/Binarizer.h"
#include "platform/recognition/GlyphMatch.h"
#include "platform/recognition/PageCleaning.h"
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
constexpr int kMostCellsReadAlone = 40;

// The ink of a cell without the stray dots of a noisy scan: pieces of a few pixels standing alone (salt
// and pepper, toner) would stretch the box of a dash's or a plus's ink over the whole cell. Leptonica
// keeps the 8-connected pieces of more than `kLargestDot` pixels.
class CellInk {
public:
    CellInk(const GreyImage& page, const CipherCell& cell)
        : x0(std::clamp(cell.x, 0, page.width)), x1(std::clamp(cell.x + cell.width, 0, page.width)),
          y0(std::clamp(cell.y, 0, page.height)), y1(std::clamp(cell.y + cell.height, 0, page.height)) {
        const int w = x1 - x0, h = y1 - y0;
        mask_.assign(static_cast<std::size_t>(std::max(0, w)) * std::max(0, h), 0);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                mask_[At(x, y)] = page.pixels[static_cast<std::size_t>(y) * page.width + x] < 128;
        Pix* ink = w > 0 && h > 0 ? PixOf(mask_, w, h) : nullptr;
        if (ink == nullptr) return;
        Pix* kept = pixSelectByArea(ink, static_cast<l_float32>(kLargestDot), 8, L_SELECT_IF_GT, nullptr);
        pixDestroy(&ink);
        if (kept == nullptr) return;
        const l_uint32* data = pixGetData(kept);
        const int wpl = pixGetWpl(kept);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                mask_[static_cast<std::size_t>(y) * w + x] = GET_DATA_BIT(data + static_cast<std::ptrdiff_t>(y) * wpl, x) != 0;
        pixDestroy(&kept);
    }
    bool operator()(int x, int y) const { return x >= x0 && y >= y0 && x < x1 && y < y1 && mask_[At(x, y)] != 0; }
    const int x0, x1, y0, y1;

private:
    // The most pixels a stray dot holds: a character's smallest piece of ink (a dash at 200 dpi, a stroke
    // a 1-bit threshold broke) holds far more.
    static constexpr std::size_t kLargestDot = 4;
    std::size_t At(int x, int y) const {
        return static_cast<std::size_t>(y - y0) * static_cast<std::size_t>(x1 - x0) + static_cast<std::size_t>(x - x0);
    }
    std::vector<std::uint8_t> mask_;
};

// A plus by the shape of its ink: an upright and a flat stroke, each about as long as its ink is wide
// or high, crossing in each other's middle, and the ink the same mirrored about either stroke (a 4's
// bar reaches far left of its stem and its stem little below the bar; its slanted stroke has no
// mirror image, nor has a "*" arms the upright and flat way). Some faces' plus is read as a 4.
// `hidden` (where set): the pixels of a rule's band, where the ink is not known (the rule took what
// lay along it). A stroke that runs into the band may have gone on under it: its end there may fall
// short of the other end, never reach past it; and ink whose mirror image lies in the band is not
// held against the shape. What the band left must still be a plus's: a 4's bar reaching far left of
// its stem, or its slanted stroke, still has no mirror image beside the band.
bool LooksLikePlus(const GreyImage& page, const CipherCell& cell, const std::function<bool(int, int)>& hidden) {
    const CellInk inked(page, cell);
    const int x0 = inked.x0, x1 = inked.x1, y0 = inked.y0, y1 = inked.y1;
    int left = x1, right = x0 - 1, top = y1, bottom = y0 - 1;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (inked(x, y)) left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    const int w = right - left + 1, h = bottom - top + 1;
    if (w < 8 || h < 8 || 3 * w < 2 * h || 3 * h < 2 * w) return false;
    // The longest upright and flat runs of ink, where they lie and where they end. A run is counted in
    // a pair of neighbouring columns (rows): a thin stroke of a one-bit page steps a pixel aside now
    // and then.
    int upright = 0, uprightAt = 0, uprightEnd = 0, flat = 0, flatAt = 0, flatEnd = 0;
    std::vector<int> uprightRuns(static_cast<std::size_t>(w), 0), flatRuns(static_cast<std::size_t>(h), 0);
    for (int x = left; x <= right; ++x) {
        int run = 0;
        for (int y = top; y <= bottom; ++y) {
            run = inked(x, y) || inked(x + 1, y) ? run + 1 : 0;
            uprightRuns[static_cast<std::size_t>(x - left)] = std::max(uprightRuns[static_cast<std::size_t>(x - left)], run);
            if (run > upright) upright = run, uprightAt = x, uprightEnd = y;
        }
    }
    for (int y = top; y <= bottom; ++y) {
        int run = 0;
        for (int x = left; x <= right; ++x) {
            run = inked(x, y) || inked(x, y + 1) ? run + 1 : 0;
            flatRuns[static_cast<std::size_t>(y - top)] = std::max(flatRuns[static_cast<std::size_t>(y - top)], run);
            if (run > flat) flat = run, flatAt = y, flatEnd = x;
        }
    }
    if (5 * upright < 4 * h || 5 * flat < 4 * w) return false;
    // Each stroke's middle: the middle of the pairs next to the longest run's that hold a run nearly
    // as long (a stroke several pixels thick).
    const auto middle = [](const std::vector<int>& runs, int at, int longest) {
        int first = at, last = at;
        while (first > 0 && 10 * runs[static_cast<std::size_t>(first - 1)] >= 9 * longest) --first;
        while (last + 1 < static_cast<int>(runs.size()) && 10 * runs[static_cast<std::size_t>(last + 1)] >= 9 * longest) ++last;
        return (first + last + 2) / 2.0;  // the pairs span columns first to last + 1
    };
    const double uprightMiddle = left + middle(uprightRuns, uprightAt - left, upright);
    const double flatMiddle = top + middle(flatRuns, flatAt - top, flat);
    // Each stroke's ends as far either side of the other (an end that runs into the band no further).
    const int flatStart = flatEnd - flat + 1, uprightStart = uprightEnd - upright + 1;
    const auto underBand = [&](int x, int y) { return hidden && hidden(x, y); };
    const auto balanced = [](double before, double after, bool beforeCut, bool afterCut, int play) {
        if (beforeCut && !afterCut) return before <= after + play;
        if (afterCut && !beforeCut) return after <= before + play;
        return beforeCut || std::abs(before - after) <= play;
    };
    if (!balanced(uprightMiddle - flatStart, flatEnd + 1 - uprightMiddle, underBand(flatStart - 1, flatAt), underBand(flatEnd + 1, flatAt),
                  std::max(2, w / 8)) ||
        !balanced(flatMiddle - uprightStart, uprightEnd + 1 - flatMiddle, underBand(uprightAt, uprightStart - 1),
                  underBand(uprightAt, uprightEnd + 1), std::max(2, h / 8)))
        return false;
    // Mirrored about the upright stroke and about the flat one, nearly all ink meets ink (a pixel of
    // play for a stroke of even width).
    auto near = [&](int x, int y) {
        return inked(x, y) || inked(x - 1, y) || inked(x + 1, y) || inked(x, y - 1) || inked(x, y + 1) || underBand(x, y);
    };
    int ink = 0, acrossMet = 0, upMet = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            if (!inked(x, y)) continue;
            ++ink;
            // Pixel x spans [x, x + 1): mirrored about m it spans [2m - x - 1, 2m - x).
            acrossMet += near(static_cast<int>(std::floor(2 * uprightMiddle - x - 0.5)), y);
            upMet += near(x, static_cast<int>(std::floor(2 * flatMiddle - y - 0.5)));
        }
    return ink > 0 && 10 * acrossMet >= 9 * ink && 10 * upMet >= 9 * ink;
}
bool LooksLikePlus(const GreyImage& page, const CipherCell& cell) { return LooksLikePlus(page, cell, {}); }

// An asterisk by the shape of its ink: its top a short upright stroke in the middle of its width that
// runs down past its middle, arms reaching down and away from that stroke on either side in its
// lowest part, and the ink the same mirrored about the stroke. Faces draw it with five arms (the
// upright one above only) or six (upright through): both so. A plus has nothing beside its stroke
// low down; a 0 or an 8 and a dash are wide at their top; a 1's flag, a 4 and the slanted signs are
// not the same mirrored.
bool LooksLikeAsterisk(const GreyImage& page, const CipherCell& cell) {
    const CellInk inked(page, cell);
    int left = inked.x1, right = inked.x0 - 1, top = inked.y1, bottom = inked.y0 - 1, ink = 0;
    for (int y = inked.y0; y < inked.y1; ++y)
        for (int x = inked.x0; x < inked.x1; ++x)
            if (inked(x, y)) ++ink, left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    const int w = right - left + 1, h = bottom - top + 1;
    if (w < 7 || h < 7 || 3 * w < 2 * h || 3 * h < 2 * w) return false;
    // The stroke: the ink of the top row, narrow and about the middle of the width.
    int first = right + 1, last = left - 1;
    for (int x = left; x <= right; ++x)
        if (inked(x, top)) first = std::min(first, x), last = std::max(last, x);
    const int stroke = last - first + 1;
    const double upright = (first + last + 1) / 2.0;
    if (4 * stroke > w || std::abs((upright - left) - (right + 1 - upright)) > std::max(2, w / 8)) return false;
    // It runs down from the top past the middle (a pixel of play either side: one-bit steps).
    int run = 0;
    for (int y = top; y <= bottom; ++y) {
        bool on = false;
        for (int x = first - 1; x <= last + 1 && !on; ++x) on = inked(x, y);
        if (!on) break;
        ++run;
    }
    if (2 * run < h + 1) return false;
    // Arms beside it in the lowest part, on both sides.
    int lowLeft = 0, lowRight = 0, acrossMet = 0;
    auto near = [&](int x, int y) { return inked(x, y) || inked(x - 1, y) || inked(x + 1, y) || inked(x, y - 1) || inked(x, y + 1); };
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            if (!inked(x, y)) continue;
            acrossMet += near(static_cast<int>(std::floor(2 * upright - x - 0.5)), y);
            if (10 * (y - top) < 7 * h) continue;
            const double dx = x + 0.5 - upright;
            // Beyond the stroke by more than a pixel of a one-bit scan's play.
            if (dx < -stroke / 2.0 - 1) ++lowLeft;
            if (dx > stroke / 2.0 + 1) ++lowRight;
        }
    return lowLeft >= 2 && lowRight >= 2 && 20 * (lowLeft + lowRight) >= ink && 10 * acrossMet >= 9 * ink;
}

// An asterisk its line missed or read weakly, sure by two readings of different methods, one of them
// its ink's shape: read surely alone, its glyph not markedly like another symbol's (the shape tells
// it from a plus, which a lone asterisk's glyph may look most like); or, where tesseract made nothing
// of it alone, its glyph markedly like the other asterisks'. A rule through the cell leaves no shape
// to tell.
bool AsteriskReadApart(char alone, bool aloneSure, char line, bool lineSure, const GlyphVote& vote, const GreyImage& page,
                       const CipherCell& cell) {
    if (line != ' ' && (line != '*' || lineSure)) return false;
    const bool readAlone = alone == '*' && aloneSure && (vote.symbol == 0 || vote.symbol == '*');
    const bool byGlyph = alone == ' ' && vote.symbol == '*';
    return (readAlone || byGlyph) && LooksLikeAsterisk(page, cell);
}

// A reading of 4 that the ink's shape says is a plus is no reading: the shape only refuses it (the
// plus must still be read as one, and its glyph look like the other pluses').
Symbol PlusByShape(Symbol s, const GreyImage& page, const CipherCell& cell) {
    if (s.text == "4" && LooksLikePlus(page, cell)) s.text = " ", s.confidence = 0;
    return s;
}

// A plus its line missed (some faces' plus, among other glyphs, is left out of the line or read
// weakly), sure by two readings of different methods, one of them its ink's shape: read surely alone,
// its glyph then not like another symbol's (markedly or most, unless it looks like no other symbol's
// glyphs at all: where the lines missed every plus it has none to be compared with); or, where
// tesseract made nothing of it alone either, its glyph markedly like the other pluses'.
// A plus a rule ran through (`band`, where set: the pixels of the rule's band) that lost the end of an
// arm with the rule is read as a 4, where its ink beside the band is a plus's shape, the band's pixels
// left unknown: that 4 is no reading, as a whole plus's is not. Its glyph, short of that end, may come
// nearest the 4s where the block has no sure plus to be compared with: read surely alone as a plus,
// its glyph not markedly like another symbol's, it is one; so is one that tesseract made a 4 of or
// nothing alone, its ink beside the band markedly like the other pluses'.
bool PlusReadApart(char alone, bool aloneSure, char line, const GlyphVote& vote, const GreyImage& page, const CipherCell& cell,
                   const std::function<bool(int, int)>& band) {
    if (band) {
        if (line != ' ' && line != '+' && line != '4') return false;
        const bool readAlone = alone == '+' && aloneSure && (vote.symbol == 0 || vote.symbol == '+');
        const bool byGlyph = (alone == ' ' || alone == '4') && vote.symbol == '+';
        return (readAlone || byGlyph) && LooksLikePlus(page, cell, band);
    }
    if (line != ' ' && line != '+') return false;
    const bool readAlone = alone == '+' && aloneSure && (vote.symbol == 0 || vote.symbol == '+') && (vote.nearest == '+' || vote.alone);
    const bool byGlyph = alone == ' ' && vote.symbol == '+';
    return (readAlone || byGlyph) && LooksLikePlus(page, cell);
}

// The cell's symbol read alone, from the box of its ink with a margin.
Symbol ReadCell(tesseract::TessBaseAPI& api, const PageText& text, const CipherCell& cell) {
    const Zone zone{cell.x - 2, cell.y - 2, cell.width + 4, cell.height + 4, 0, 0};
    auto symbols = text.Symbols(api, zone, kCipherSymbols, tesseract::PSM_SINGLE_CHAR, true);
    if (symbols.empty() || symbols.front().text.size() != 1) {
        Symbol none;
        none.text = " ";
        return none;
    }
    return PlusByShape(symbols.front(), text.Page(), cell);
}

// A dash by the shape of its ink: one solid flat bar about the middle of the cell's height, a good
// part of the cell wide and at least twice as wide as its ink is high (some faces draw a short, thick
// dash; its grey edge rows, which at a low resolution are a third of its height, count by their ink).
// A thin bar a pixel high, with a few pixels of its grey edges dark enough above and below it, fills
// little of its box: then one unbroken run of ink along its length shows it solid.
bool LooksLikeDash(const GreyImage& page, const CipherCell& cell) {
    const CellInk inked(page, cell);
    const int x0 = inked.x0, x1 = inked.x1, y0 = inked.y0, y1 = inked.y1;
    int left = x1, right = x0 - 1, top = y1, bottom = y0 - 1, ink = 0, longestRun = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0, run = 0; x < x1; ++x)
            if (inked(x, y)) {
                ++ink, left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
                longestRun = std::max(longestRun, ++run);
            } else {
                run = 0;
            }
    if (right < left) return false;
    const int w = right - left + 1, h = bottom - top + 1;
    const double middle = (top + bottom) / 2.0 - y0;
    const bool solid = ink * 2 >= w * h || 4 * longestRun >= 3 * w;
    return 2 * ink <= w * w && 4 * w >= x1 - x0 && h * 4 <= y1 - y0 && solid && middle > 0.3 * (y1 - y0) &&
           middle < 0.7 * (y1 - y0);
}

// Whether the cell's ink stands over half the cell's height: no dash does, in any face (a "<" does).
bool InkTallerThanADash(const GreyImage& page, const CipherCell& cell) {
    const CellInk inked(page, cell);
    int top = inked.y1, bottom = inked.y0 - 1;
    for (int y = inked.y0; y < inked.y1; ++y)
        for (int x = inked.x0; x < inked.x1; ++x)
            if (inked(x, y)) {
                top = std::min(top, y), bottom = std::max(bottom, y);
                break;
            }
    return bottom >= top && 2 * (bottom - top + 1) > inked.y1 - inked.y0;
}

// The line the feet of a row's characters stand on, in the row's cells (those of `cells` at the top
// and height of `row`): a foot of slope * x + offset pixels below the cells' top. It rises or falls
// along a row printed or scanned askew. It runs through the feet of the row's digits (as read in their
// line), each the lowest pixel row of its box holding two pixels of ink or more (a lone dot of a noisy
// scan holds one): the middle slope between pairs of feet and the middle offset, so a dot under a digit
// moves it little. None where the row holds fewer than three digits with a foot.
struct FootLine {
    double slope = 0, offset = 0;
};
std::optional<FootLine> RowFeet(const GreyImage& page, const std::vector<CipherCell>& cells, const CipherCell& row) {
    std::vector<std::pair<double, double>> feet;  // a digit's middle, and its foot
    for (const CipherCell& d : cells) {
        if (d.y != row.y || d.height != row.height || !std::isdigit(static_cast<unsigned char>(d.symbol))) continue;
        for (int y = std::min(page.height, d.y + d.height) - 1; y >= std::max(0, d.y); --y) {
            int ink = 0;
            for (int x = std::max(0, d.x); x < std::min(page.width, d.x + d.width); ++x)
                ink += page.pixels[static_cast<std::size_t>(y) * page.width + x] < 128;
            if (ink < 2) continue;
            feet.emplace_back(d.x + d.width / 2.0, y - d.y);
            break;
        }
    }
    if (feet.size() < 3) return std::nullopt;
    std::vector<double> slopes;
    for (std::size_t i = 0; i < feet.size(); ++i)
        for (std::size_t j = i + 1; j < feet.size(); ++j)
            if (feet[j].first != feet[i].first) slopes.push_back((feet[j].second - feet[i].second) / (feet[j].first - feet[i].first));
    if (slopes.empty()) return std::nullopt;
    std::nth_element(slopes.begin(), slopes.begin() + static_cast<std::ptrdiff_t>(slopes.size() / 2), slopes.end());
    FootLine line;
    line.slope = slopes[slopes.size() / 2];
    std::vector<double> offsets;
    for (const auto& [x, foot] : feet) offsets.push_back(foot - line.slope * x);
    std::nth_element(offsets.begin(), offsets.begin() + static_cast<std::ptrdiff_t>(offsets.size() / 2), offsets.end());
    line.offset = offsets[offsets.size() / 2];
    return line;
}

// The cells read side by side in a line of their own, one tesseract call for them all: each
// cell's box cut out of the page and set next to the other's in slots of one width. Returns one
// symbol per cell (" " where none was read in its slot). Each glyph keeps its height in its cell, or,
// `onOneFoot`, in its row, all rows standing on one foot (see below).
std::vector<Symbol> ReadSideBySide(tesseract::TessBaseAPI& api, const PageText& text, const std::vector<std::size_t>& which,
                                   const std::vector<CipherCell>& cells, bool onOneFoot = false) {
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
    // Cut from a row that rises or falls along the page (printed or scanned askew), the glyphs set at
    // the height of their cells climb along the line and drop back at each new row, and tesseract may
    // misread the glyphs at such a step (a row's first 8 read as a 9): on one foot, each row's glyphs
    // are set so that their feet line up. Where a row shows no foot, the cells stay centred as cut.
    std::vector<int> drop(which.size(), 0);
    {
        std::map<std::pair<int, int>, std::optional<FootLine>> rows;  // by the cells' top and height
        std::vector<double> feet;
        for (std::size_t k : which) {
            if (!onOneFoot) break;
            const CipherCell& c = cells[k];
            const auto [at, fresh] = rows.try_emplace({c.y, c.height});
            if (fresh) at->second = RowFeet(page, cells, c);
            if (at->second) feet.push_back(at->second->offset + at->second->slope * (c.x + c.width / 2.0));
        }
        if (onOneFoot && feet.size() == which.size()) {
            const double lowest = *std::max_element(feet.begin(), feet.end());
            height = 0;
            for (std::size_t i = 0; i < which.size(); ++i) {
                drop[i] = static_cast<int>(std::lround(lowest - feet[i]));
                height = std::max(height, drop[i] + cells[which[i]].height);
            }
        } else {
            for (std::size_t i = 0; i < which.size(); ++i) drop[i] = (height - cells[which[i]].height) / 2;
        }
    }
    GreyImage line;
    line.width = 2 * kPad + slot * static_cast<int>(which.size());
    line.height = 2 * kPad + height;
    line.pixels.assign(static_cast<std::size_t>(line.width) * line.height, 255);
    for (std::size_t i = 0; i < which.size(); ++i) {
        const CipherCell& c = cells[which[i]];
        const auto [inkLeft, inkRight] = columns[i];
        const int left = kPad + static_cast<int>(i) * slot + (slot - (inkRight - inkLeft + 1)) / 2, top = kPad + drop[i];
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
    for (std::size_t i = 0; i < which.size(); ++i) read[i] = PlusByShape(read[i], page, cells[which[i]]);
    return read;
}

// The cell's symbol read in a short line of it and its neighbours (a lone "-" or a glyph touching
// its cell's edge is not always read as a single character).
Symbol ReadAmongNeighbours(tesseract::TessBaseAPI& api, const PageText& text, const CipherCell& cell) {
    const Zone zone{cell.x - cell.width - 2, cell.y - 4, 3 * cell.width + 4, cell.height + 8, 0, 0};
    for (const Symbol& s : text.Symbols(api, zone, kCipherSymbols, tesseract::PSM_SINGLE_LINE, true)) {
        const double middle = (s.left + s.right) / 2.0;
        if (s.text.size() == 1 && middle >= cell.x && middle < cell.x + cell.width) return PlusByShape(s, text.Page(), cell);
    }
    Symbol none;
    none.text = " ";
    return none;
}

// A run of ink across a row narrower than half the block's middle character and with less than a
// kFleckShare-th of its ink is a fleck.
constexpr int kFleckShare = 5;
// How far up and down of its box the cipher block may lie; marks of `touched` below.
constexpr int kBlockPlay = 40;
// kOnRule marks every pixel of a rule's band, touched or not; kOnCaption (with kOnRule) the ink of the
// area's caption, which a block printed far left lies over.
// kCaptionAlone marks the caption's ink that lies on no rule's band.
constexpr std::uint8_t kAcross = 1, kUpright = 2, kOnRule = 4, kOnCaption = 8, kCaptionAlone = 16;

// The caption of the cipher area, three characters one under the other in the strip left of the area's
// rule (sheet pixels, with a few pixels of play).
constexpr sh::Box kCipherCaption{1264, 375, 31, 107};

// Where the area's rule lies across on the page (the form's, not the print layer's).
int AreaRuleX(const PageText& text) {
    FormPlacement unshifted = text.Form();
    unshifted.printOffsetX = 0;
    return static_cast<int>(PageText(text.Page(), unshifted, text.Monitor()).X(sh::kCipherAreaRule));
}

// How far across beyond its box the cipher block may reach: a block printed against the area's rule
// or the frame's touches or crosses it, and a character the area's edge cut would be lost.
constexpr int kBlockPlayAcross = 20;

// Where the cipher block may lie: its box placed by the print offset and grown up and down by
// kBlockPlay, widened across to take in its box on the form as well, and either end by
// kBlockPlayAcross (on the left no further than the area's rule: the caption lies beyond it). The
// offset is the one the other values' text tells; a block printed apart from them (nearer its box's
// left end than they suggest) still lies within its box on the form. Up and down the play covers the
// block's own; the rows the area is grown by are kept to it, as the threshold leaves them out.
Zone CipherAreaZone(const PageText& text) {
    const Zone printed = text.ZoneOf(sh::kCipherArea, 0, kBlockPlay);
    FormPlacement unshifted = text.Form();
    unshifted.printOffsetX = 0;
    const Zone onForm = PageText(text.Page(), unshifted, text.Monitor()).ZoneOf(sh::kCipherArea, 0, kBlockPlay);
    if (printed.width <= 0 || printed.height <= 0 || onForm.width <= 0) return printed;
    const int play = static_cast<int>(text.Length(kBlockPlayAcross));
    const int rule = AreaRuleX(text);
    int left = std::min(printed.left, onForm.left);
    if (left > rule) left = std::max(left - play, rule);
    const int right = std::max(printed.Right(), onForm.Right()) + play;
    return text.Clipped(left, printed.top, right - left, printed.height, printed.centreX, printed.centreY);
}

// Ink in a run this long (at 254 dpi) along a row or a column is a rule's: no character or caption
// of the area is near as long, and a rule slanted by a skewed sheet still keeps runs this long.
constexpr int kRuleRun = 90;

// One rule of the form through the cipher area: the stretch of its length it covers, its middle as
// a line along that length (a skewed sheet slants it) and its thickness.
struct RuleLine {
    int from = 0, to = -1;
    double middle0 = 0, slope = 0;
    int thickness = 0;
};

// The rules in `dark` (0 for ink, width x height) running across (along rows) or upright: ink in
// runs at least `longest` long, gathered in bands of lines, each band's middle fitted along its
// length. Ink already marked in `onRule` (a rule across, when looking for upright ones) is not
// counted; the ink of the rules found is marked there.
std::vector<RuleLine> RulesOf(const std::vector<std::uint8_t>& dark, int width, int height, bool across, int longest,
                              std::vector<std::uint8_t>& onRule) {
    const int length = across ? width : height, lines = across ? height : width;
    auto index = [&](int i, int j) { return across ? static_cast<std::size_t>(j) * width + i : static_cast<std::size_t>(i) * width + j; };
    auto inked = [&](int i, int j) { return dark[index(i, j)] == 0 && onRule[index(i, j)] == 0; };
    std::vector<std::uint8_t> marked(dark.size(), 0);
    std::vector<int> perLine(static_cast<std::size_t>(lines), 0);
    for (int j = 0; j < lines; ++j)
        for (int i = 0; i < length;) {
            if (!inked(i, j)) {
                ++i;
                continue;
            }
            int end = i;
            while (end < length && inked(end, j)) ++end;
            if (end - i >= longest) {
                for (int k = i; k < end; ++k) marked[index(k, j)] = 1;
                perLine[static_cast<std::size_t>(j)] += end - i;
            }
            i = end;
        }
    std::vector<RuleLine> rules;
    for (const auto& [j0, j1] : Runs(perLine, longest, 2)) {
        RuleLine rule;
        rule.from = length;
        double n = 0, si = 0, sm = 0, sii = 0, sim = 0;
        std::vector<int> thickness;
        for (int i = 0; i < length; ++i) {
            int count = 0, sum = 0;
            for (int j = j0; j <= j1; ++j)
                if (marked[index(i, j)] != 0) ++count, sum += j, onRule[index(i, j)] = 1;
            if (count == 0) continue;
            rule.from = std::min(rule.from, i), rule.to = std::max(rule.to, i);
            const double middle = static_cast<double>(sum) / count;
            n += 1, si += i, sm += middle, sii += static_cast<double>(i) * i, sim += i * middle;
            thickness.push_back(count);
        }
        if (thickness.empty()) continue;
        const double spread = n * sii - si * si;
        rule.slope = spread > 0 ? (n * sim - si * sm) / spread : 0;
        rule.middle0 = (sm - rule.slope * si) / n;
        std::nth_element(thickness.begin(), thickness.begin() + static_cast<long>(thickness.size() / 2), thickness.end());
        rule.thickness = thickness[thickness.size() / 2];
        rules.push_back(rule);
    }
    return rules;
}

// The rule made paper, with its grey edges, along its line. Where ink goes on just above and below it
// (left and right of an upright one) a character's stroke crosses it there and that stretch is kept;
// `touched` marks the stretches that ink touched, kAcross or kUpright.
void EraseRule(const RuleLine& rule, bool across, const std::vector<std::uint8_t>& before, GreyImage& sub,
               std::vector<std::uint8_t>& ink, std::vector<std::uint8_t>& touched, std::vector<std::uint8_t>& onRule) {
    constexpr int kEdge = 2;
    const int lines = across ? sub.height : sub.width;
    auto index = [&](int i, int j) { return across ? static_cast<std::size_t>(j) * sub.width + i : static_cast<std::size_t>(i) * sub.width + j; };
    auto dark = [&](int i, int j) {
        const int length = across ? sub.width : sub.height;
        return i >= 0 && j >= 0 && i < length && j < lines && before[index(i, j)] == 0;
    };
    const std::uint8_t mark = across ? kAcross : kUpright;
    for (int i = rule.from; i <= rule.to; ++i) {
        const int j0 = static_cast<int>(std::lround(rule.middle0 + rule.slope * i - (rule.thickness - 1) / 2.0)) - kEdge;
        const int j1 = j0 + rule.thickness - 1 + 2 * kEdge;
        bool crossed = false;
        for (int di = -1; di <= 1 && !crossed; ++di) crossed = dark(i + di, j0 - 2) && dark(i + di, j1 + 2);
        const bool touching = dark(i, j0 - 1) || dark(i, j1 + 1);
        for (int j = std::max(0, j0); j <= std::min(lines - 1, j1); ++j) {
            const std::size_t at = index(i, j);
            onRule[at] = 1;
            if (!crossed) ink[at] = 255, sub.pixels[at] = 255;
            touched[at] |= kOnRule;
            if (touching) touched[at] |= mark;
        }
    }
}

// The caption's ink within the area (`ink` and `touched` over it) marked as a band: a block printed
// far left of its box sets its first characters over the caption, whose strokes then join theirs. The
// ink is kept (what of it is a character's is not known), and a cell it lies in is read by its glyph
// with that ink left out, as one a rule ran through; the paper between the caption's strokes still
// tells the symbols apart. Returns whether any was marked (an area that begins at its rule holds none).
bool MarkCaption(const PageText& text, const Zone& area, const std::vector<std::uint8_t>& ink, std::vector<std::uint8_t>& touched) {
    FormPlacement onForm = text.Form();
    onForm.printOffsetX = onForm.printOffsetY = 0;
    const PageText form(text.Page(), onForm, text.Monitor());
    const int x0 = std::max(0, static_cast<int>(std::floor(form.X(kCipherCaption.x))) - area.left);
    const int x1 = std::min(area.width, static_cast<int>(std::ceil(form.X(kCipherCaption.Right()))) - area.left);
    const int y0 = std::max(0, static_cast<int>(std::floor(form.Y(kCipherCaption.y))) - area.top);
    const int y1 = std::min(area.height, static_cast<int>(std::ceil(form.Y(kCipherCaption.Bottom()))) - area.top);
    bool marked = false;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * area.width + x;
            if (ink[at] != 0) continue;
            if ((touched[at] & kOnRule) == 0) touched[at] |= kCaptionAlone;
            touched[at] |= kOnRule | kOnCaption, marked = true;
        }
    return marked;
}

// The cipher area of the page made ready for reading: the form's rules that reach into it (and
// their grey edges) made paper along their own lines, so that neither the rows' ink nor tesseract
// takes them for characters. A print layer off the form may set a row of the cipher across a rule,
// and a skewed sheet slants the rule through the row: only the rule's own stretch of each column is
// made paper (EraseRule keeps the strokes that cross it and marks in `touched` where a glyph may have
// lost a stroke that lay along it). The area is CipherAreaZone's, grown up and down for an offset the
// printed text told only roughly (the rows are found among other ink by their pitch; across, the
// block has room in its box, and the caption left of it stays out). Returns the area's box; `ink` the
// area's ink after that; `caption` whether the caption's ink lies in it (MarkCaption).
Zone CleanCipherArea(const PageText& text, GreyImage& sub, std::vector<std::uint8_t>& ink,
                     std::vector<std::uint8_t>& touched, bool& caption) {
    const GreyImage& page = text.Page();
    const Zone area = CipherAreaZone(text);
    if (area.width < 40 || area.height < 40) return area;
    sub = Cropped(page, area.left, area.top, area.width, area.height);
    // The threshold is the box's own: the rows the area is grown by may hold a rule of the form, darker
    // than a faded print, which would split the grey levels there instead.
    const int grown = std::clamp(static_cast<int>(text.Length(kBlockPlay)), 0, (sub.height - 1) / 2);
    std::vector<std::uint8_t> core(static_cast<std::size_t>(sub.width) * (sub.height - 2 * grown));
    const int threshold = hanxin::BinarizeByOtsu(sub.pixels.data() + static_cast<std::size_t>(grown) * sub.width,
                                                 sub.width, sub.height - 2 * grown, sub.width, core.data());
    if (threshold < 0) {
        ink = Binarise(sub);
    } else {
        ink.resize(sub.pixels.size());
        for (std::size_t i = 0; i < ink.size(); ++i) ink[i] = sub.pixels[i] <= threshold ? 0 : 255;
    }
    const std::vector<std::uint8_t> before = ink;
    touched.assign(ink.size(), 0);
    // Rules across first, then upright ones among the ink the rules across leave.
    const int longest = std::max(40, static_cast<int>(text.Length(kRuleRun)));
    std::vector<std::uint8_t> onRule(ink.size(), 0);
    for (bool across : {true, false})
        for (const RuleLine& rule : RulesOf(before, sub.width, sub.height, across, longest, onRule))
            EraseRule(rule, across, before, sub, ink, touched, onRule);
    caption = MarkCaption(text, area, ink, touched);
    return area;
}

// Where a row's characters reach, as its sure digits give them: their top line and base line, each
// fitted along the row (a skewed sheet slants them). `known` is false where the row has too few sure
// digits or they do not stand in line.
struct RowReach {
    bool known = false;
    double top0 = 0, topSlope = 0, base0 = 0, baseSlope = 0;
    double Top(double x) const { return top0 + topSlope * x; }
    double Base(double x) const { return base0 + baseSlope * x; }
};

RowReach ReachOf(const std::vector<CipherCell>& cells, std::size_t first, std::size_t count, const GreyImage& sub,
                 const std::vector<std::uint8_t>& ink) {
    struct Extent {
        double x;
        int top, bottom;
    };
    std::vector<Extent> digits;
    for (std::size_t k = first; k < first + count && k < cells.size(); ++k) {
        const CipherCell& c = cells[k];
        if (!std::isdigit(static_cast<unsigned char>(c.symbol)) || c.confidence < kConfidentCipherCell) continue;
        int top = sub.height, bottom = -1;
        for (int y = std::max(0, c.y); y < std::min(sub.height, c.y + c.height); ++y)
            for (int x = std::max(0, c.x); x < std::min(sub.width, c.x + c.width); ++x)
                if (ink[static_cast<std::size_t>(y) * sub.width + x] == 0) top = std::min(top, y), bottom = std::max(bottom, y);
        if (bottom >= top) digits.push_back(Extent{c.x + c.width / 2.0, top, bottom});
    }
    RowReach reach;
    if (digits.size() < 4) return reach;
    const auto fit = [&](auto edge, double& at0, double& slope) {
        double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (const Extent& d : digits) {
            const double y = edge(d);
            n += 1, sx += d.x, sy += y, sxx += d.x * d.x, sxy += d.x * y;
        }
        const double spread = n * sxx - sx * sx;
        if (spread <= 0) return false;
        slope = (n * sxy - sx * sy) / spread;
        at0 = (sy - slope * sx) / n;
        for (const Extent& d : digits)
            if (std::abs(edge(d) - (at0 + slope * d.x)) > 2) return false;
        return true;
    };
    reach.known = fit([](const Extent& d) { return double(d.top); }, reach.top0, reach.topSlope) &&
                  fit([](const Extent& d) { return double(d.bottom); }, reach.base0, reach.baseSlope);
    return reach;
}

// Whether a rule that ink touched in the cell may have taken a stroke of its glyph with it (cell and
// `touched` over the cipher area). An upright rule may; a rule across the row only where its erased
// stretch comes within the reach of the row's characters: a glyph that reaches a rule lying beyond
// the row's top or base line (a slash's tail below the digits) has no stroke along it.
bool MayHaveLostStroke(const CipherCell& cell, const GreyImage& sub, const std::vector<std::uint8_t>& touched,
                       const RowReach& reach) {
    const int x0 = std::max(0, cell.x), x1 = std::min(sub.width, cell.x + cell.width);
    const int y0 = std::max(0, cell.y + 2), y1 = std::min(sub.height, cell.y + cell.height - 2);
    const double centre = cell.x + cell.width / 2.0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const std::uint8_t t = touched[static_cast<std::size_t>(y) * sub.width + x];
            if ((t & (kAcross | kUpright)) == 0) continue;
            if ((t & kUpright) != 0 || !reach.known) return true;
            // The erased stretch of rule at this column: its rows as far as they are marked.
            int top = y, bottom = y;
            while (top > 0 && (touched[static_cast<std::size_t>(top - 1) * sub.width + x] & kAcross) != 0) --top;
            while (bottom + 1 < sub.height && (touched[static_cast<std::size_t>(bottom + 1) * sub.width + x] & kAcross) != 0) ++bottom;
            if (top <= reach.Base(centre) + 2 && bottom >= reach.Top(centre) - 2) return true;
        }
    return false;
}

// The glyphs of the block's symbols as the cells read surely where no rule ran show them, for reading
// the cells a rule ran through by the ink the rule left: a stroke the rule took along its line no
// longer tells the symbols apart there, but the rest of the glyph does, and the page's own glyphs say
// what the rest of each symbol looks like. Cells and ink over the cipher area.
class RuleFreeGlyphs {
public:
    RuleFreeGlyphs(const std::vector<CipherCell>& cells, const std::vector<bool>& model, const std::vector<std::uint8_t>& ink,
                   const std::vector<std::uint8_t>& touched, int width, int height)
        : ink_(ink), touched_(touched), width_(width), height_(height) {
        for (std::size_t k = 0; k < cells.size(); ++k)
            if (model[k]) window_.first = std::max(window_.first, cells[k].width), window_.second = std::max(window_.second, cells[k].height);
        const auto [w, h] = window_;
        for (std::size_t k = 0; k < cells.size(); ++k) {
            int cx = 0, cy = 0;
            if (!model[k] || !InkMiddle(cells[k], cx, cy)) continue;
            Glyph& g = glyphs_[cells[k].symbol];
            if (g.mean.empty()) g.mean.assign(static_cast<std::size_t>(w) * h, 0.0);
            for (int v = 0; v < h; ++v)
                for (int u = 0; u < w; ++u) g.mean[static_cast<std::size_t>(v) * w + u] += Inked(cx - w / 2 + u, cy - h / 2 + v);
            g.dx += cx - (cells[k].x + cells[k].width / 2.0), g.dy += cy - (cells[k].y + cells[k].height / 2.0);
            ++g.count;
        }
        for (auto& [symbol, g] : glyphs_) {
            for (double& m : g.mean) m /= g.count;
            g.dx /= g.count, g.dy /= g.count;
        }
    }

    // Whether a rule's band runs through the cell (its margin left out).
    bool Crossed(const CipherCell& cell) const {
        for (int y = std::max(0, cell.y + 2); y < std::min(height_, cell.y + cell.height - 2); ++y)
            for (int x = std::max(0, cell.x); x < std::min(width_, cell.x + cell.width); ++x)
                if ((touched_[static_cast<std::size_t>(y) * width_ + x] & kOnRule) != 0) return true;
        return false;
    }

    // The symbol whose glyph the cell's ink outside the rules' bands is markedly nearer than any
    // other's (each glyph slid a few pixels to fit best); 0 where none is, where a symbol has too few
    // glyphs to tell it or where the bands hide much of the glyph.
    char Vote(const CipherCell& cell) const {
        constexpr int kSlideX = 3, kSlideY = 12, kLeastGlyphs = 2;
        const auto [w, h] = window_;
        if (w <= 0 || h <= 0) return 0;
        double best = 1e18, second = 1e18, bestInk = 0;
        char bestSymbol = 0;
        for (const auto& [symbol, g] : glyphs_) {
            if (g.count < kLeastGlyphs) continue;
            const int x0 = static_cast<int>(std::lround(cell.x + cell.width / 2.0 + g.dx)) - w / 2;
            const int y0 = static_cast<int>(std::lround(cell.y + cell.height / 2.0 + g.dy)) - h / 2;
            double nearest = 1e18, nearestInk = 0;
            for (int sy = -kSlideY; sy <= kSlideY; ++sy)
                for (int sx = -kSlideX; sx <= kSlideX; ++sx) {
                    double d = 0, ink = 0;
                    int seen = 0;
                    for (int v = 0; v < h; ++v)
                        for (int u = 0; u < w; ++u) {
                            const int x = x0 + sx + u, y = y0 + sy + v;
                            if (OnRule(x, y)) continue;
                            const double inked = Inked(x, y);
                            const double diff = g.mean[static_cast<std::size_t>(v) * w + u] - inked;
                            d += diff * diff, ink += inked, ++seen;
                        }
                    // Too much of the window under a band: the rest may not tell the symbols apart.
                    if (4 * seen < 3 * w * h) return 0;
                    if (d / seen < nearest) nearest = d / seen, nearestInk = ink / seen;
                }
            if (nearest < best)
                second = best, best = nearest, bestSymbol = symbol, bestInk = nearestInk;
            else
                second = std::min(second, nearest);
        }
        // The nearest glyph must account for the cell's ink outside the bands as well: a symbol with
        // too few glyphs of its own in the block is never compared, and beside the others a glyph
        // with little ink there (a dash the band hid whole) is nearest to whatever ink is left of it
        // (a "<" whose point the rule ran through).
        if (bestSymbol != 0 && best > kUnexplainedInk * bestInk) return 0;
        return bestSymbol != 0 && best < kRuleFreeMargin * second ? bestSymbol : 0;
    }

private:
    // A glyph's nearest symbol must be this much nearer than the next (mean squared distances). A
    // symbol whose strokes the band hid is as near as the one read; a small glyph of a 200 dpi scan is
    // a fair way even from its own symbol's mean, by its grey edges alone.
    static constexpr double kRuleFreeMargin = 0.6;
    // The most of the cell's ink outside the bands its nearest glyph may leave unexplained, as a
    // share of its distance from a blank window: a glyph of the symbol shown comes to a third of it
    // in a face whose glyphs vary along their edges, a dash whose stroke the band hid whole to nearly
    // all of it.
    static constexpr double kUnexplainedInk = 0.5;
    struct Glyph {
        std::vector<double> mean;
        double dx = 0, dy = 0;  // its ink's middle from its cell's, on average
        int count = 0;
    };
    double Inked(int x, int y) const {
        return x >= 0 && y >= 0 && x < width_ && y < height_ && ink_[static_cast<std::size_t>(y) * width_ + x] == 0 ? 1.0 : 0.0;
    }
    bool OnRule(int x, int y) const {
        return x >= 0 && y >= 0 && x < width_ && y < height_ && (touched_[static_cast<std::size_t>(y) * width_ + x] & kOnRule) != 0;
    }
    bool InkMiddle(const CipherCell& cell, int& cx, int& cy) const {
        int left = width_, right = -1, top = height_, bottom = -1;
        for (int y = std::max(0, cell.y); y < std::min(height_, cell.y + cell.height); ++y)
            for (int x = std::max(0, cell.x); x < std::min(width_, cell.x + cell.width); ++x)
                if (Inked(x, y) > 0) left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        if (right < left) return false;
        cx = (left + right + 1) / 2, cy = (top + bottom + 1) / 2;
        return true;
    }
    const std::vector<std::uint8_t>& ink_;
    const std::vector<std::uint8_t>& touched_;
    int width_, height_;
    std::pair<int, int> window_{0, 0};
    std::map<char, Glyph> glyphs_;
};

// The glyphs of the cells read surely where no rule ran, each on its own, for confirming a cell a
// rule ran through: the cell's ink and each glyph's are compared with the rows of the rule's band
// left out of both (a stroke the band took is then missing from neither), and the cell is its
// symbol only where its ink comes near a glyph of that symbol and near no glyph of another. A symbol
// that differs from the one shown only in the band's rows comes as near and so keeps the cell in
// doubt. Every symbol must have a glyph in the block: one without could be the cell unseen. A cell
// read surely where no rule ran whose glyph is like no symbol's markedly (`rival`) only stands against
// the others where its symbol has glyphs that are: the cell is never its symbol by it then, but a cell
// near it is no other symbol either (a block whose zeros are all such still tells a 9 from a 0). Where
// every sure glyph of its symbol is such (a face's asterisks, or a symbol printed once beside the
// rules), they confirm it as the others do: else no cell a rule ran through is ever sure of that
// symbol. Tesseract read each of them surely, and a cell is sure of their symbol by them only where
// tesseract read it so as well (or the check bears it out).
class GlyphsApart {
public:
    GlyphsApart(const std::vector<CipherCell>& cells, const std::vector<bool>& model, const std::vector<bool>& rival,
                const std::vector<std::uint8_t>& ink, const std::vector<std::uint8_t>& touched, int width, int height)
        : cells_(cells), ink_(ink), touched_(touched), width_(width), height_(height) {
        words_ = width / 64 + 2;
        inkRows_.assign(static_cast<std::size_t>(height) * words_, 0);
        bandRows_.assign(inkRows_.size(), 0);
        captionRows_.assign(inkRows_.size(), 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const std::size_t at = static_cast<std::size_t>(y) * words_ + x / 64;
                const std::uint64_t bit = std::uint64_t{1} << (x % 64);
                if (Inked(x, y)) inkRows_[at] |= bit;
                if (OnRule(x, y)) bandRows_[at] |= bit;
                if ((touched_[static_cast<std::size_t>(y) * width_ + x] & kOnCaption) != 0) captionRows_[at] |= bit;
            }
        std::string symbols, modelled;
        for (std::size_t k = 0; k < cells.size(); ++k)
            if (model[k] && modelled.find(cells[k].symbol) == std::string::npos) modelled += cells[k].symbol;
        for (std::size_t k = 0; k < cells.size(); ++k)
            if (model[k] || rival[k]) {
                models_.push_back(k);
                if (model[k] || modelled.find(cells[k].symbol) == std::string::npos) confirming_.push_back(k);
                if (symbols.find(cells[k].symbol) == std::string::npos) symbols += cells[k].symbol;
            }
        complete_ = true;
        for (const char* s = kCipherSymbols; *s != 0; ++s) complete_ = complete_ && symbols.find(*s) != std::string::npos;
    }

    // Each symbol's nearest glyph to the cell's ink (a share of the ink of either that the other
    // lacks; `forgiving`, only the ink that lies more than a pixel from the other's); 2 for a symbol
    // without a sure glyph. Empty where the band hides much of the cell or leaves it little ink. The
    // caption's ink is left out as a band is, but it is ink: a glyph's ink there agrees with it and
    // counts in the share's whole (else a glyph the caption hides nearly whole would be near by the
    // little of it left), and the cell's ink there counts as seen.
    std::map<char, double> Nearest(const CipherCell& cell, std::map<char, double>* confirming = nullptr,
                                   bool forgiving = false) const {
        std::map<char, double> nearest;
        if (confirming != nullptr) confirming->clear();
        for (const char* s = kCipherSymbols; *s != 0; ++s) nearest[*s] = 2;
        const int w = cell.width, h = cell.height;
        if (w <= 0 || w > 64 || h <= 0) return {};
        // Row by row as bits: the cell's ink and its bands, each glyph's at each slide across.
        std::vector<std::uint64_t> ink(static_cast<std::size_t>(h)), band(static_cast<std::size_t>(h)), caption(static_cast<std::size_t>(h));
        std::vector<std::uint64_t> inkAbout(static_cast<std::size_t>(h));
        int seen = 0, inked = 0;
        for (int v = 0; v < h; ++v) {
            ink[static_cast<std::size_t>(v)] = BitsOf(inkRows_, cell.x, cell.y + v, w);
            inkAbout[static_cast<std::size_t>(v)] = GrownInk(cell.x, cell.y + v, w);
            band[static_cast<std::size_t>(v)] = BitsOf(bandRows_, cell.x, cell.y + v, w);
            caption[static_cast<std::size_t>(v)] = BitsOf(captionRows_, cell.x, cell.y + v, w);
            seen += w - std::popcount(band[static_cast<std::size_t>(v)] & ~caption[static_cast<std::size_t>(v)]);
            inked += std::popcount(ink[static_cast<std::size_t>(v)] & ~(band[static_cast<std::size_t>(v)] & ~caption[static_cast<std::size_t>(v)]));
        }
        if (10 * seen < 7 * w * h) return {};
        // A cell with no ink outside the bands (a dash the rule hid whole) is as near a glyph as that
        // glyph is blank there too: 0 where it is, 1 where it shows ink enough outside the bands to
        // tell it from a blank (one that shows less at some slide might lie under the bands).
        const bool blank = inked <= kStrayInk;
        if (!blank && inked < kLeastInk) return {};
        const int rows = h + 2 * kSlideY, slides = 2 * kSlideX + 1;
        std::vector<std::uint64_t> glyphInk(static_cast<std::size_t>(rows) * slides), glyphBand(glyphInk.size());
        std::vector<std::uint64_t> glyphAbout(glyphInk.size());
        for (std::size_t m : models_) {
            const CipherCell& g = cells_[m];
            const int x0 = g.x + (g.width - w) / 2 - kSlideX, y0 = g.y + (g.height - h) / 2 - kSlideY;
            for (int r = 0; r < rows; ++r)
                for (int sx = 0; sx < slides; ++sx) {
                    glyphInk[static_cast<std::size_t>(r) * slides + sx] = BitsOf(inkRows_, x0 + sx, y0 + r, w);
                    glyphBand[static_cast<std::size_t>(r) * slides + sx] = BitsOf(bandRows_, x0 + sx, y0 + r, w);
                    glyphAbout[static_cast<std::size_t>(r) * slides + sx] = GrownInk(x0 + sx, y0 + r, w);
                }
            double best = 2;
            for (int sy = 0; sy <= 2 * kSlideY; ++sy)
                for (int sx = 0; sx < slides; ++sx) {
                    int differ = 0, either = 0;
                    for (int v = 0; v < h; ++v) {
                        const std::size_t at = static_cast<std::size_t>(sy + v) * slides + sx;
                        const std::uint64_t open = ~(band[static_cast<std::size_t>(v)] | glyphBand[at]);
                        const std::uint64_t a = ink[static_cast<std::size_t>(v)] & open, b = glyphInk[at] & open;
                        if (forgiving)
                            differ += std::popcount(a & ~glyphAbout[at]) +
                                      std::popcount(b & ~inkAbout[static_cast<std::size_t>(v)]);
                        else
                            differ += std::popcount(a ^ b);
                        either += std::popcount(a | b);
                        either += std::popcount(glyphInk[at] & caption[static_cast<std::size_t>(v)] & ~glyphBand[at]);
                    }
                    if (blank)
                        best = std::min(best, either >= kLeastInk ? 1.0 : 0.0);
                    else if (either > 0)
                        best = std::min(best, static_cast<double>(differ) / either);
                }
            double& n = nearest[g.symbol];
            n = std::min(n, best);
            if (confirming != nullptr && std::find(confirming_.begin(), confirming_.end(), m) != confirming_.end()) {
                auto [at, added] = confirming->emplace(g.symbol, best);
                if (!added) at->second = std::min(at->second, best);
            }
        }
        return nearest;
    }

    // The symbol the cell is by its glyph alone, as above; 0 where none is. A glyph printed a pixel
    // aside of the block's glyphs of its symbol (a row whose tops a rule took, the rest of each glyph
    // set a little lower or higher than its fellows beside the rules) may fall short of kNear by its
    // strokes' edges alone, a third of a thin glyph's ink: compared once more with a pixel about either
    // glyph's strokes forgiven, its own symbol's glyphs come near again, while a symbol whose strokes
    // lie elsewhere stays as far, and one that differs from it only under the band comes as near and
    // keeps it in doubt, as before.
    char Confirmed(const CipherCell& cell) const {
        const auto confirmedBy = [&](bool forgiving) {
            const Weighed w = Weigh(cell, forgiving);
            const bool apart = w.best <= kNear && w.second > kFar && w.best * kMargin < w.second;
            return complete_ && w.own && apart ? w.symbol : 0;
        };
        const char exact = confirmedBy(false);
        return exact != 0 ? exact : confirmedBy(true);
    }

    // The symbol whose sure glyphs the cell's ink comes nearest, by whatever margin, among the
    // symbols the block shows a sure glyph of; 0 where none comes within kNear or two come as near.
    // No more than a proposal: a symbol without a glyph in the block may be the cell unseen, so only
    // a check that singles the cell out may bear it out.
    char Closest(const CipherCell& cell) const {
        double best = 2, second = 2;
        char symbol = 0;
        for (const auto& [s, d] : Nearest(cell)) {
            if (d < best)
                second = best, best = d, symbol = s;
            else
                second = std::min(second, d);
        }
        return best <= kNear && best < second ? symbol : 0;
    }

    // The symbol the cell's glyph is nearest, by a smaller margin than Confirmed asks (or where the
    // nearest glyph of it stands against the others only), for a cipher whose check settles the cell;
    // 0 where none is. `next`: the symbol it comes next nearest to, which the check must tell it from.
    char Likeliest(const CipherCell& cell, char& next) const {
        const Weighed w = Weigh(cell);
        next = w.next;
        return complete_ && w.best <= kNear && w.second > kFar && w.best * kLooseMargin < w.second ? w.symbol : 0;
    }

private:
    static constexpr int kSlideX = 3, kSlideY = 6, kLeastInk = 20, kStrayInk = 2;
    static constexpr double kNear = 0.2, kFar = 0.15, kMargin = 3, kLooseMargin = 1.5;
    // The cell's nearest symbol and the next, their distances (the nearest's by its own sure glyphs
    // where `own`, else by any), all symbols compared.
    struct Weighed {
        char symbol = 0, next = 0;
        double best = 2, second = 2;
        bool own = false;
    };
    Weighed Weigh(const CipherCell& cell, bool forgiving = false) const {
        Weighed w;
        std::map<char, double> confirming;
        const std::map<char, double> nearest = Nearest(cell, &confirming, forgiving);
        if (nearest.empty()) return w;
        for (const auto& [s, d] : nearest) {
            if (d >= 2) return Weighed{};
            if (d < w.best)
                w.second = w.best, w.next = w.symbol, w.best = d, w.symbol = s;
            else if (d < w.second)
                w.second = d, w.next = s;
        }
        // Its own symbol's nearest sure glyph, not only a glyph that stands against the others.
        const auto own = confirming.find(w.symbol);
        w.own = own != confirming.end();
        if (w.own) w.best = own->second;
        return w;
    }
    // `width` (at most 64) pixels of a row from x on, as bits of `rows` (ink, the bands or the caption's
    // ink). Pixels off the area are none of them.
    std::uint64_t BitsOf(const std::vector<std::uint64_t>& rows, int x, int y, int width) const {
        if (y < 0 || y >= height_ || x >= width_ || x + width <= 0) return 0;
        const int lead = std::max(0, -x);
        x += lead;
        const std::uint64_t* row = rows.data() + static_cast<std::size_t>(y) * words_;
        const int word = x / 64, bit = x % 64, count = width - lead;
        std::uint64_t bits = row[word] >> bit;
        if (bit != 0) bits |= row[word + 1] << (64 - bit);
        if (count < 64) bits &= (std::uint64_t{1} << count) - 1;
        return bits << lead;
    }
    // The ink of a row as BitsOf gives it, grown by a pixel every way (the rows above and below taken
    // in): the pixels a stroke set a pixel aside still meets.
    std::uint64_t GrownInk(int x, int y, int width) const {
        const std::uint64_t bits =
            BitsOf(inkRows_, x, y - 1, width) | BitsOf(inkRows_, x, y, width) | BitsOf(inkRows_, x, y + 1, width);
        return bits | bits << 1 | bits >> 1;
    }
    bool Inked(int x, int y) const {
        return x >= 0 && y >= 0 && x < width_ && y < height_ && ink_[static_cast<std::size_t>(y) * width_ + x] == 0;
    }
    bool OnRule(int x, int y) const {
        return x >= 0 && y >= 0 && x < width_ && y < height_ && (touched_[static_cast<std::size_t>(y) * width_ + x] & kOnRule) != 0;
    }
    const std::vector<CipherCell>& cells_;
    const std::vector<std::uint8_t>& ink_;
    const std::vector<std::uint8_t>& touched_;
    int width_, height_;
    std::vector<std::size_t> models_, confirming_;  // glyphs compared; those that may confirm their symbol
    bool complete_ = false;  // every symbol has a sure glyph
    int words_ = 0;
    std::vector<std::uint64_t> inkRows_, bandRows_, captionRows_;
};

// Whether tesseract's reading `s` is `symbol`, surely enough to agree with another method's.
bool ReadsSurely(const Symbol& s, char symbol) { return s.text.size() == 1 && s.text[0] == symbol && s.confidence >= kConfidentApart; }

// The cells a rule ran through that their glyphs alone confirm as the symbol shown made sure, and
// taken off the cells that lean on the check. The block's sure glyphs: cells no rule ran through,
// read surely, leaning on nothing, their glyph markedly like their own symbol's (or, the one glyph of
// its symbol, like no other symbol's: else a symbol printed once leaves every cell in doubt; where it
// leans on the check for that, it stands for its symbol all the same, as below).
// A cell over the caption whose glyph names another symbol than the one shown (tesseract read the
// caption's strokes with the character's) is read once more by tesseract with the caption's ink taken
// out (`readClear`): where that reading names the glyph's symbol surely, the two readings by
// different methods agree on the ink the caption left, and the cell is sure. Where its glyph, the
// caption's ink all left out, is near no one symbol's alone, it is compared once more over the marks
// `ownInk` (where not null: CaptionApart's, the character's own ink told from the caption's).
// Where the cipher has a check (`checkable`), a cell a rule ran through whose glyph is nearest the
// symbol shown by a smaller margin leans on it, against the symbol next nearest; a cell over the
// caption left unsettled takes the symbol its glyph comes nearest (in doubt, in `taken`, as below) for
// the check to bear out.
// A cell off the caption read surely in its line, leaning on the check for a stroke the rule may have
// taken, is sure where its glyph is nearest the symbol read by that smaller margin: tesseract's reading
// and the glyph's over the ink the rule left agree, and a symbol that differs from it only under the
// band comes as near and is not markedly farther (with a check or without).
// A cell off the caption whose glyph names another symbol than the one shown, where tesseract read it
// surely as that symbol both in its line and alone (`readTwice`, 0 where it did not), is that symbol:
// two readings by different methods agree. The symbol shown came from the whole glyph's likeness to the
// block's averaged glyphs with the band's rows left out, which passes over a symbol with fewer than two
// sure glyphs in the block (the 7s, with no slash to set them against, take the slashes whose tops a
// rule ran along); this comparison asks a sure glyph of every symbol.
void SettleAcrossRules(std::vector<CipherCell>& cells, const std::vector<bool>& crossed, const std::vector<GlyphVote>& votes,
                       const std::vector<std::uint8_t>& ink, const std::vector<std::uint8_t>& touched, const GreyImage& sub,
                       const std::vector<bool>& mayTake, const std::vector<bool>& onCaption, const std::vector<char>& readTwice,
                       const std::function<Symbol(std::size_t)>& readClear, const std::vector<std::uint8_t>* ownInk, bool checkable,
                       std::vector<std::pair<std::size_t, char>>& leaning, std::vector<std::size_t>& taken) {
    std::vector<bool> model(cells.size(), false), rival(cells.size(), false), leans(cells.size(), false);
    for (const auto& [k, like] : leaning) leans[k] = true;
    for (std::size_t k = 0; k < cells.size(); ++k) {
        const bool sure = !crossed[k] && !leans[k] && cells[k].confidence >= kConfidentCipherCell;
        model[k] = sure && (votes[k].symbol == cells[k].symbol || votes[k].alone);
        rival[k] = sure && !model[k] && votes[k].symbol == 0;
    }
    // A symbol printed once where no rule ran, read surely there, has no fellow glyph for the glyph
    // match to set it beside: its cell leans on the check with a glyph like no symbol's markedly, and
    // left out, the symbol has no glyph in the block, so that no cell a rule ran through is told from it
    // (a "<" printed once beside the rules and twice in the row a rule crossed left that whole row in
    // doubt). That glyph stands for its symbol where no rule touched the cell (a glyph a
    // rule touched may have lost a stroke and be another symbol's). Its cell still leans on the check,
    // and a cell a rule ran through is its symbol by it only where tesseract read it so as well.
    std::string withGlyph;
    for (std::size_t k = 0; k < cells.size(); ++k)
        if ((model[k] || rival[k]) && withGlyph.find(cells[k].symbol) == std::string::npos)
            withGlyph += cells[k].symbol;
    const auto offRules = [&](const CipherCell& c) {
        for (int y = std::max(0, c.y); y < std::min(sub.height, c.y + c.height); ++y)
            for (int x = std::max(0, c.x); x < std::min(sub.width, c.x + c.width); ++x)
                if ((touched[static_cast<std::size_t>(y) * sub.width + x] & kOnRule) != 0) return false;
        return true;
    };
    for (std::size_t k = 0; k < cells.size(); ++k)
        if (!crossed[k] && leans[k] && cells[k].confidence >= kConfidentCipherCell && votes[k].symbol == 0 &&
            std::string_view(kCipherSymbols).find(cells[k].symbol) != std::string_view::npos &&
            withGlyph.find(cells[k].symbol) == std::string::npos && offRules(cells[k]))
            model[k] = true;
    const GlyphsApart apart(cells, model, rival, ink, touched, sub.width, sub.height);
    std::optional<GlyphsApart> byOwnInk;
    if (ownInk != nullptr) byOwnInk.emplace(cells, model, rival, ink, *ownInk, sub.width, sub.height);
    std::vector<bool> confirmed(cells.size(), false);
    for (std::size_t k = 0; k < cells.size(); ++k) {
        if (!crossed[k] || (cells[k].confidence >= kConfidentCipherCell && !leans[k])) continue;
        char glyph = apart.Confirmed(cells[k]);
        if (glyph == 0 && onCaption[k] && byOwnInk) glyph = byOwnInk->Confirmed(cells[k]);
        char nextNearest = 0;
        if (glyph != 0 && glyph == cells[k].symbol) {
            confirmed[k] = true, cells[k].confidence = std::max(cells[k].confidence, kConfidentCipherCell);
        } else if (glyph == 0 && leans[k] && !onCaption[k] && cells[k].confidence >= kConfidentCipherCell &&
                   apart.Likeliest(cells[k], nextNearest) == cells[k].symbol) {
            // Read surely in its line, and its ink beside the band nearest its own symbol's sure glyphs,
            // every other symbol's (one whose strokes differ from it only under the band among them)
            // markedly farther: two readings by different methods agree, the second over the ink the
            // rule left alone.
            confirmed[k] = true;
        } else if (glyph != 0 && onCaption[k] && ReadsSurely(readClear(k), glyph)) {
            cells[k].symbol = glyph;
            confirmed[k] = true, cells[k].confidence = kConfidentCipherCell;
        } else if (glyph != 0 && !onCaption[k] && glyph == readTwice[k]) {
            cells[k].symbol = glyph;
            confirmed[k] = true, cells[k].confidence = kConfidentCipherCell;
        } else if (char next = 0; glyph == 0 && checkable && !onCaption[k] && !leans[k] &&
                                  apart.Likeliest(cells[k], next) == cells[k].symbol && next != 0) {
            // Nearest its own symbol's glyphs, only not by Confirmed's margin (a 0 and a 9 whose
            // tails the band hid in part): it leans on the check, against the symbol it comes next
            // nearest to.
            cells[k].confidence = kConfidentCipherCell;
            leaning.emplace_back(k, next);
        } else if (glyph != 0 && mayTake[k]) {
            // Its glyph so read, where tesseract read the caption's strokes with it or missed those the
            // rule took: shown, in doubt.
            cells[k].symbol = glyph;
            cells[k].confidence = std::min(cells[k].confidence, kGlyphDoubt);
            taken.push_back(k);
        } else if (onCaption[k] && checkable) {
            // A cell over the caption that nothing else settles: tesseract reads the caption's strokes
            // as the character's, surely or not, and its glyph with the caption's ink left out may fall
            // short of Confirmed's margin (a dash comes near whatever little the caption leaves). The
            // symbol its glyph comes nearest is shown, in doubt, for the check to bear out, which
            // catches a wrong one in a cell it singles out.
            if (const char closest = glyph != 0 ? glyph : apart.Closest(cells[k]); closest != 0) {
                cells[k].symbol = closest;
                cells[k].confidence = std::min(cells[k].confidence, kGlyphDoubt);
                taken.push_back(k);
            }
        }
    }
    leaning.erase(std::remove_if(leaning.begin(), leaning.end(), [&](const auto& lean) { return confirmed[lean.first]; }), leaning.end());
}

// Cells read twice alike by tesseract whose glyphs look more like another symbol lean on the cipher's
// check: they are sure when the check holds, they are few (two misread cells may cancel out in a sum)
// and the check tells them, each alone and any together, from the symbols their glyphs look most like
// (a check that covers only some of the characters holds whatever stands in the others).
constexpr std::size_t kMostCellsOnCheck = 3;
// How many cells lean on the check: a cell may lean for two reasons, once against each symbol its
// glyph looks like, and is one cell all the same.
std::size_t CellsLeaning(const std::vector<std::pair<std::size_t, char>>& leaning) {
    std::vector<std::size_t> cells;
    for (const auto& [k, like] : leaning)
        if (std::find(cells.begin(), cells.end(), k) == cells.end()) cells.push_back(k);
    return cells.size();
}
bool CheckSettles(const CipherCheck& check, bool checked, const std::string& cipher,
                  const std::vector<std::pair<std::size_t, char>>& leaning) {
    if (!checked || CellsLeaning(leaning) > kMostCellsOnCheck || !check(cipher)) return false;
    // Every choice of the leaning cells taking their look-alikes together, not one at a time only: two
    // 8s of a thin face read as 0s, each a high half of a byte, one of them the check's own, change the
    // sum and the check alike.
    for (unsigned taken = 1; taken < 1u << leaning.size(); ++taken) {
        std::string other = cipher;
        for (std::size_t i = 0; i < leaning.size(); ++i) {
            if ((taken >> i & 1u) == 0) continue;
            const auto& [k, like] = leaning[i];
            other[k] = like != 0 && like != cipher[k] ? like : (cipher[k] == '0' ? '8' : '0');
        }
        if (check(other)) return false;
    }
    return true;
}

// Whether the check fails for every symbol but the one shown in cell `k` of `cipher`: a misreading of
// that cell alone would be caught.
bool CheckSinglesOut(const CipherCheck& check, const std::string& cipher, std::size_t k) {
    for (const char* s = kCipherSymbols; *s != 0; ++s) {
        if (*s == cipher[k]) continue;
        std::string other = cipher;
        other[k] = *s;
        if (check(other)) return false;
    }
    return true;
}

// Whether the check singles out the symbol shown in cell `k` of `cipher` with the leaning cells as
// read and with any choice of them taking their look-alikes together: a misread cell in doubt and a
// leaning cell misread as well may cancel out in the check's sum (a needle-printed face's dotted 0s,
// closed into 8s, one of them leaning, the other in doubt, both high halves of bytes).
bool CheckSinglesOutBesideLeaning(const CipherCheck& check, const std::string& cipher, std::size_t k,
                                  const std::vector<std::pair<std::size_t, char>>& leaning) {
    for (unsigned taken = 0; taken < 1u << leaning.size(); ++taken) {
        std::string other = cipher;
        for (std::size_t i = 0; i < leaning.size(); ++i) {
            if ((taken >> i & 1u) == 0) continue;
            const auto& [cell, like] = leaning[i];
            if (cell == k) continue;
            other[cell] = like != 0 && like != cipher[cell] ? like : (cipher[cell] == '0' ? '8' : '0');
        }
        if (!CheckSinglesOut(check, other, k)) return false;
    }
    return true;
}

}  // namespace

bool CheckCatchesAlikeMisreading(const CipherCheck& check, const std::string& cipher, const std::vector<std::size_t>& agreed) {
    for (std::size_t i = 0; i < agreed.size(); ++i)
        for (std::size_t j = i + 1; j < agreed.size(); ++j) {
            if (cipher[agreed[i]] != cipher[agreed[j]]) continue;
            for (const char* s = kCipherSymbols; *s != 0; ++s) {
                if (*s == cipher[agreed[i]]) continue;
                std::string other = cipher;
                other[agreed[i]] = other[agreed[j]] = *s;
                if (check(other)) return false;
            }
        }
    return true;
}

namespace {

// Cells below the bar whose line reading a second reading by another method agrees with (read alone,
// or its glyph) lean on the check as well: the cipher is sure when they are its only doubtful cells,
// they and the cells leaning already are few, the check holds, and it fails for every other symbol in
// any one of them (a misreading of one of them alone would be caught; the part of a cipher the check
// does not cover never leans on it).
bool CheckSettlesDoubt(const CipherCheck& check, bool checked, const SheetReading& reading,
                       const std::vector<std::size_t>& agreed, const std::vector<std::pair<std::size_t, char>>& leaning) {
    if (!checked || agreed.empty() || agreed.size() + CellsLeaning(leaning) > kMostCellsOnCheck) return false;
    for (std::size_t k = 0; k < reading.cells.size(); ++k)
        if (reading.cells[k].confidence < kConfidentCipherCell && std::find(agreed.begin(), agreed.end(), k) == agreed.end())
            return false;
    const std::string& cipher = reading.cipher.value;
    if (!check(cipher) || (!leaning.empty() && !CheckSettles(check, checked, cipher, leaning))) return false;
    for (std::size_t k : agreed)
        if (!CheckSinglesOutBesideLeaning(check, cipher, k, leaning)) return false;
    return CheckCatchesAlikeMisreading(check, cipher, agreed);
}

// A cell in doubt read surely by one method, no reading by another surely against it: its glyph
// markedly like the symbol shown, or tesseract reading it so surely apart, or (where no rule ran
// through it) one flat bar by its ink's shape, shown as a dash. Where no rule ran through it, its
// glyph markedly like the symbol shown outweighs tesseract's readings: those that differ from it
// differ mostly among themselves as well (a 7 read as a 1 alone and as a slash side by side).
bool ReadSurelyOnce(char shown, char line, bool lineSure, const Symbol& alone, const Symbol& sideBySide, const GlyphVote& vote,
                    bool crossed, const GreyImage& page, const CipherCell& cell) {
    if (shown == ' ' || shown == 0) return false;
    if (!crossed && vote.symbol == shown) return true;
    const auto against = [&](char read, int confidence, int bar) { return read != ' ' && read != shown && confidence >= bar; };
    if ((lineSure && line != shown) || against(alone.text[0], alone.confidence, kConfidentApart) ||
        against(sideBySide.text[0], sideBySide.confidence, kConfidentApart) || (vote.symbol != 0 && vote.symbol != shown))
        return false;
    // Read surely side by side with the other cells in doubt, its glyph nearest the symbol so read
    // (a small glyph of a 200 dpi scan read weakly as another symbol alone).
    const bool sideBySideSure = sideBySide.text[0] == shown && sideBySide.confidence >= kConfidentApart && vote.nearest == shown;
    return vote.symbol == shown || (alone.text[0] == shown && alone.confidence >= kConfidentApart) || sideBySideSure ||
           (shown == '-' && !crossed && LooksLikeDash(page, cell));
}

// The one cell in doubt, read once surely and uncontested, settled by the check: every other cell
// sure and none leaning on the check, the check holding, and failing for every other symbol in that
// cell, so that a misreading of it alone would be caught. The check settles one cell only: two cells
// misread may cancel out in its sum.
bool CheckSettlesLoneCell(const CipherCheck& check, bool checked, const SheetReading& reading, const std::vector<std::size_t>& readOnce,
                          const std::vector<std::pair<std::size_t, char>>& leaning) {
    if (!checked || readOnce.size() != 1 || !leaning.empty()) return false;
    const std::size_t lone = readOnce.front();
    for (std::size_t k = 0; k < reading.cells.size(); ++k)
        if (k != lone && reading.cells[k].confidence < kConfidentCipherCell) return false;
    const std::string& cipher = reading.cipher.value;
    return check(cipher) && CheckSinglesOut(check, cipher, lone);
}

// Whether the check would catch cell `k` of `cipher` misread alike with any other cell that shows its
// symbol: a face misread once is misread so wherever the symbol stands, and a cell taken for sure so
// misread cancels out the misreading of `k` in the check's sum (two high halves of bytes).
bool CheckCatchesMisreadingAlikeBeside(const CipherCheck& check, const std::string& cipher, std::size_t k) {
    for (std::size_t j = 0; j < cipher.size(); ++j)
        if (j != k && cipher[j] == cipher[k] && !CheckCatchesAlikeMisreading(check, cipher, {k, j})) return false;
    return true;
}

// A band of rows of ink without the long thin stretch at either end that is no part of a row of
// characters: what is left of an upright rule the area cut short (too short to be taken for a rule)
// goes on above or below the row in a thin stroke, where a character reaches beyond its row's top
// or base line for a few lines only. `longest`: how long a thin end may be and still be a row's.
std::pair<int, int> WithoutThinEnds(std::pair<int, int> band, const std::vector<int>& rowInk, int longest) {
    int peak = 0;
    for (int y = band.first; y <= band.second; ++y) peak = std::max(peak, rowInk[static_cast<std::size_t>(y)]);
    const auto thin = [&](int y) { return 10 * rowInk[static_cast<std::size_t>(y)] < peak; };
    int top = band.first, bottom = band.second;
    while (top <= bottom && thin(top)) ++top;
    while (bottom >= top && thin(bottom)) --bottom;
    if (top - band.first > longest) band.first = top;
    if (band.second - bottom > longest) band.second = bottom;
    return band;
}

// The area (`sub`, `touched` over it) with the caption's ink made paper, and a pixel about each of its
// strokes: their grey edges, lighter than the threshold, would still read as faint strokes.
GreyImage WithoutCaption(const GreyImage& sub, const std::vector<std::uint8_t>& touched) {
    GreyImage clear = sub;
    for (int y = 0; y < sub.height; ++y)
        for (int x = 0; x < sub.width; ++x) {
            if ((touched[static_cast<std::size_t>(y) * sub.width + x] & kOnCaption) == 0) continue;
            for (int v = std::max(0, y - 1); v <= std::min(sub.height - 1, y + 1); ++v)
                for (int u = std::max(0, x - 1); u <= std::min(sub.width - 1, x + 1); ++u)
                    clear.pixels[static_cast<std::size_t>(v) * sub.width + u] = 255;
        }
    return clear;
}

// Whether the caption's ink lies in the cell (its margin left out), cell and `touched` over the area.
bool CaptionInCell(const CipherCell& cell, const std::vector<std::uint8_t>& touched, int width, int height) {
    for (int y = std::max(0, cell.y + 2); y < std::min(height, cell.y + cell.height - 2); ++y)
        for (int x = std::max(0, cell.x); x < std::min(width, cell.x + cell.width); ++x)
            if ((touched[static_cast<std::size_t>(y) * width + x] & kOnCaption) != 0) return true;
    return false;
}

// Whether the run of ink across from x0 to x1, rows top to bottom, takes in the caption's ink.
bool OverCaption(int x0, int x1, int top, int bottom, const std::vector<bool>& captionColumn, const std::vector<std::uint8_t>& touched,
                 int width) {
    for (int x = x0; x <= x1; ++x) {
        if (!captionColumn[static_cast<std::size_t>(x)]) continue;
        for (int y = top; y <= bottom; ++y)
            if ((touched[static_cast<std::size_t>(y) * width + x] & kOnCaption) != 0) return true;
    }
    return false;
}

// Whether a rule's band runs through the middle half of a row's height in the column centred at
// `centre` (`pitch` wide, the row from `top` to `bottom`) and the column holds (next to) no ink outside
// it: whatever character stands there lies under the rule whole.
bool HiddenByRule(double centre, double pitch, int top, int bottom, const std::vector<std::uint8_t>& ink,
                  const std::vector<std::uint8_t>& touched, int width, int height) {
    constexpr int kStrayInk = 2;
    const int x0 = std::max(0, static_cast<int>(centre - pitch / 2)), x1 = std::min(width - 1, static_cast<int>(centre + pitch / 2));
    const int y0 = std::max(0, top), y1 = std::min(height - 1, bottom);
    if (x1 < x0 || y1 - y0 < 8) return false;
    const int h = y1 - y0 + 1;
    bool middleOnRule = false;
    int outside = 0;
    for (int y = y0; y <= y1; ++y) {
        bool rowOnRule = true;
        for (int x = x0; x <= x1; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * width + x;
            const bool onRule = (touched[at] & kOnRule) != 0 && (touched[at] & kOnCaption) == 0;
            rowOnRule = rowOnRule && onRule;
            if (!onRule && ink[at] == 0) ++outside;
        }
        if (rowOnRule && 4 * (y - y0) >= h && 4 * (y - y0) <= 3 * h) middleOnRule = true;
    }
    return middleOnRule && outside <= kStrayInk;
}

// Whether every column from x0 to x1 holds the band of an upright rule (not the caption's) at least
// `longest` rows long (`touched` over the area, `width` wide): ink no wider than the band there is
// the rule's own, going on where it was too short to be found as one (the frame's right rule below
// the area's lower rule, as far as the area reaches), and no character of the block.
bool InUprightRule(int x0, int x1, const std::vector<std::uint8_t>& touched, int width, int longest) {
    const int height = static_cast<int>(touched.size()) / std::max(1, width);
    if (x0 < 0 || x1 >= width || x1 < x0) return false;
    for (int x = x0; x <= x1; ++x) {
        int rows = 0;
        for (int y = 0; y < height; ++y) {
            const std::uint8_t t = touched[static_cast<std::size_t>(y) * width + x];
            rows += (t & kOnRule) != 0 && (t & kOnCaption) == 0;
        }
        if (rows < longest) return false;
    }
    return true;
}

// Whether ink of the run from x0 to x1, rows `top` to `bottom`, lies against the band of a rule across
// that ink touched (`touched` and `ink` over the area, `width` wide): the rest of a character the rule
// took most of, above or below its band.
bool AgainstRuleAcross(int x0, int x1, int top, int bottom, const std::vector<std::uint8_t>& ink,
                       const std::vector<std::uint8_t>& touched, int width) {
    const int height = static_cast<int>(touched.size()) / std::max(1, width);
    for (int y = std::max(0, top); y <= std::min(height - 1, bottom); ++y)
        for (int x = std::max(0, x0); x <= std::min(width - 1, x1); ++x) {
            if (ink[static_cast<std::size_t>(y) * width + x] != 0) continue;
            for (const int v : {y - 1, y + 1}) {
                if (v < 0 || v >= height) continue;
                const std::uint8_t t = touched[static_cast<std::size_t>(v) * width + x];
                if ((t & kAcross) != 0 && (t & kOnCaption) == 0) return true;
            }
        }
    return false;
}

// Whether two runs of ink side by side in a row from `top` to `bottom` meet corner to corner: the
// left one ending in column `a1`, the right one beginning in column `b0` at most one column of paper
// further, ink on those two columns at most two pixel rows apart. A thin slanting stroke (a slash)
// that the threshold of a black-and-white scan cut where it steps across a column stands in two such
// runs; two characters stand a good part of a character apart.
bool MeetCornerToCorner(int a1, int b0, int top, int bottom, const std::vector<std::uint8_t>& ink, int width) {
    const int height = static_cast<int>(ink.size()) / std::max(1, width);
    if (b0 - a1 - 1 > 1 || a1 < 0 || b0 >= width) return false;
    top = std::max(top, 0), bottom = std::min(bottom, height - 1);
    const auto inked = [&](int x, int y) { return ink[static_cast<std::size_t>(y) * width + x] == 0; };
    for (int y = top; y <= bottom; ++y) {
        if (!inked(a1, y)) continue;
        for (int v = std::max(top, y - 2); v <= std::min(bottom, y + 2); ++v)
            if (inked(b0, v)) return true;
    }
    return false;
}

// Whether the band of an upright rule (not the caption's) runs down the whole row, from `top` to
// `bottom`, in the column just left or right of the run of ink from x0 to x1 (`touched` over the
// area, `width` wide). A rule across the row marks only its own rows there.
bool BesideUprightRule(int x0, int x1, int top, int bottom, const std::vector<std::uint8_t>& touched, int width) {
    const int height = static_cast<int>(touched.size()) / std::max(1, width);
    for (const int x : {x0 - 1, x1 + 1}) {
        if (x < 0 || x >= width || top < 0 || bottom >= height) continue;
        bool down = true;
        for (int y = top; y <= bottom && down; ++y) {
            const std::uint8_t t = touched[static_cast<std::size_t>(y) * width + x];
            down = (t & kOnRule) != 0 && (t & kOnCaption) == 0;
        }
        if (down) return true;
    }
    return false;
}

// The width of the strokes of the area's ink (`ink`, 0 for ink, `width` wide) at the pixels `counted`
// picks out: through each, the shorter of its runs of ink across and down; the width most of them
// show (a stroke's slanted stretches and its ends show others). 0 where fewer than kLeastStrokePixels
// are counted.
constexpr std::size_t kLeastStrokePixels = 40;
int StrokeWidth(const std::vector<std::uint8_t>& ink, int width, int height, const std::function<bool(int, int)>& counted) {
    const auto inked = [&](int x, int y) { return x >= 0 && y >= 0 && x < width && y < height && ink[static_cast<std::size_t>(y) * width + x] == 0; };
    std::vector<int> runs;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (!inked(x, y) || !counted(x, y)) continue;
            int left = x, right = x, up = y, down = y;
            while (inked(left - 1, y)) --left;
            while (inked(right + 1, y)) ++right;
            while (inked(x, up - 1)) --up;
            while (inked(x, down + 1)) ++down;
            runs.push_back(std::min(right - left + 1, down - up + 1));
        }
    if (runs.size() < kLeastStrokePixels) return 0;
    std::map<int, int> counts;
    for (int r : runs) ++counts[r];
    int mode = 0, most = 0;
    for (const auto& [r, n] : counts)
        if (n > most) mode = r, most = n;
    return mode;
}

// The caption's own ink told from the characters' that lie over it, where the page shows the two
// apart by their strokes: the ink within the caption's box, most of it the caption's, shows the
// width of its strokes, the block's sure glyphs (`glyphs`) off the caption and the rules show
// theirs, and where the caption's are thinner, an opening of the ink by a square a pixel wider than
// them takes the caption's strokes away and keeps the characters'. Their ink so kept is left out of
// the caption's marks in `touched` (a copy is returned): a glyph the caption's ink left near no one
// symbol is compared again over it as over any ink of the cell, and tesseract reads it with the rest
// of the caption's ink made paper.
// Marks are unchanged where the strokes cannot be told apart. Ink of the caption kept as the
// character's only parts the glyphs that lack it from the cell: none comes nearer by it.
std::vector<std::uint8_t> CaptionApart(const std::vector<std::uint8_t>& touched, const std::vector<std::uint8_t>& ink, int width,
                                       int height, const std::vector<CipherCell>& cells, const std::vector<bool>& glyphs) {
    const auto captionAlone = [&](int x, int y) { return (touched[static_cast<std::size_t>(y) * width + x] & kCaptionAlone) != 0; };
    const int captionStroke = StrokeWidth(ink, width, height, captionAlone);
    std::vector<std::uint8_t> inGlyph(touched.size(), 0);
    for (std::size_t k = 0; k < cells.size(); ++k) {
        if (!glyphs[k]) continue;
        for (int y = std::max(0, cells[k].y); y < std::min(height, cells[k].y + cells[k].height); ++y)
            for (int x = std::max(0, cells[k].x); x < std::min(width, cells[k].x + cells[k].width); ++x)
                inGlyph[static_cast<std::size_t>(y) * width + x] = 1;
    }
    const int glyphStroke = StrokeWidth(ink, width, height, [&](int x, int y) {
        const std::size_t at = static_cast<std::size_t>(y) * width + x;
        return inGlyph[at] != 0 && (touched[at] & kOnRule) == 0;
    });
    std::vector<std::uint8_t> apart = touched;
    if (captionStroke <= 0 || glyphStroke <= 0 || captionStroke >= glyphStroke) return apart;
    int x0 = width, x1 = -1, y0 = height, y1 = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (captionAlone(x, y)) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    if (x1 < x0) return apart;
    // The caption's box and a stroke's width about it: the opening sees each character's stroke whole.
    const int brick = captionStroke + 1, margin = glyphStroke;
    x0 = std::max(0, x0 - margin), x1 = std::min(width - 1, x1 + margin), y0 = std::max(0, y0 - margin), y1 = std::min(height - 1, y1 + margin);
    const int w = x1 - x0 + 1, h = y1 - y0 + 1;
    std::vector<std::uint8_t> dark(static_cast<std::size_t>(w) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) dark[static_cast<std::size_t>(y) * w + x] = ink[static_cast<std::size_t>(y0 + y) * width + x0 + x] == 0;
    Pix* pix = PixOf(dark, w, h);
    if (pix == nullptr) return apart;
    Pix* opened = pixOpenBrick(nullptr, pix, brick, brick);
    pixDestroy(&pix);
    if (opened == nullptr) return apart;
    // Where the caption's strokes cross or bend they leave a knot the brick fits in: a piece that
    // holds no more than a stretch of a character's stroke four times as long as it is wide is left
    // to the caption.
    Pix* pieces = pixSelectByArea(opened, static_cast<l_float32>(4 * glyphStroke * glyphStroke), 8, L_SELECT_IF_GT, nullptr);
    pixDestroy(&opened);
    if (pieces == nullptr) return apart;
    opened = pieces;
    const l_uint32* data = pixGetData(opened);
    const int wpl = pixGetWpl(opened);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t at = static_cast<std::size_t>(y0 + y) * width + x0 + x;
            if ((apart[at] & kCaptionAlone) != 0 && GET_DATA_BIT(data + static_cast<std::ptrdiff_t>(y) * wpl, x) != 0)
                apart[at] &= static_cast<std::uint8_t>(~(kOnRule | kOnCaption | kCaptionAlone));
        }
    pixDestroy(&opened);
    return apart;
}

// The glyph votes of the cells (MatchGlyphs): a cell no rule ran through against the means of the
// glyphs read surely where no rule ran, where its symbol has two of them or more besides its own; the
// others against the means of every glyph read surely. A row printed along a rule blurs each symbol's
// mean with glyphs short of a stroke, and the glyphs off the rule then look markedly like their own
// symbol no more (the 1s of a block whose third row stands on a rule, their feet gone with it); a glyph
// on the rule is nearest its row's glyphs of its symbol, short of the same stroke, and a symbol printed
// off the rule once or twice has no mean of its own there.
constexpr int kLeastGlyphsOffRules = 2;
std::vector<GlyphVote> GlyphVotesBesideRules(const GreyImage& page, std::vector<GlyphBox> boxes, const std::vector<bool>& crossed) {
    std::vector<GlyphVote> votes = MatchGlyphs(page, boxes);
    if (std::find(crossed.begin(), crossed.end(), true) == crossed.end()) return votes;
    std::map<char, int> offRule;  // each symbol's glyphs read surely where no rule ran
    for (std::size_t k = 0; k < boxes.size(); ++k) {
        if (crossed[k]) boxes[k].sure = false;
        if (boxes[k].sure) ++offRule[boxes[k].symbol];
    }
    const std::vector<GlyphVote> offRules = MatchGlyphs(page, boxes);
    for (std::size_t k = 0; k < boxes.size(); ++k)
        if (!crossed[k] && offRule[boxes[k].symbol] - (boxes[k].sure ? 1 : 0) >= kLeastGlyphsOffRules) votes[k] = offRules[k];
    return votes;
}

// A row of the grid read as one line: the first symbol whose middle falls in each cell, and how many
// fell in it. With `choices`, the reader's next-best symbols of each come too.
struct RowReading {
    std::vector<Symbol> first;
    std::vector<int> found;
};
RowReading ReadRow(tesseract::TessBaseAPI& api, const PageText& text, const Zone& line, int firstX, double step, int rowLength,
                   bool choices) {
    RowReading row{std::vector<Symbol>(static_cast<std::size_t>(rowLength)), std::vector<int>(static_cast<std::size_t>(rowLength), 0)};
    for (const Symbol& s : text.Symbols(api, line, kCipherSymbols, tesseract::PSM_SINGLE_LINE, choices)) {
        if (s.text.size() != 1) continue;
        const int k = static_cast<int>(std::floor(((s.left + s.right) / 2.0 - firstX) / step));
        if (k < 0 || k >= rowLength) continue;
        if (row.found[static_cast<std::size_t>(k)]++ == 0) row.first[static_cast<std::size_t>(k)] = s;
    }
    return row;
}

// The printed cipher: the four rows found by the ink of the cipher area, the characters a row told
// by the pitch (21, 27 or 28), each row read as a line; each cell is sure only where a second
// reading by another method agrees (its glyph against the page's other glyphs, or the cell read
// alone); the check, where the cipher has one, mends the least sure cells with their next-best
// symbols.
void ReadCipherOn(tesseract::TessBaseAPI& api, const PageText& text, const Zone& area, const GreyImage& sub,
                  const std::vector<std::uint8_t>& ink, const std::vector<std::uint8_t>& touched, bool caption,
                  const CipherCheck& check, SheetReading& reading) {
    // What a cell's other readings offered instead of its symbol, put before the line's next-best
    // symbols where the check fails and the cipher is mended: `before` as it is, each of `ifNew` only
    // where the alternatives do not hold it yet. The line's next-best symbols are read only then: a
    // cipher whose check holds needs none of them, and asking the reader for them costs a second
    // search over each row.
    struct Offered {
        std::string before, ifNew;
    };
    std::vector<Offered> offered;
    // Each row's line, the left edge of its first cell and the cells' pitch, to read it again with
    // those choices.
    struct RowLine {
        Zone line;
        int firstX;
        double step;
    };
    std::vector<RowLine> rowLines;
    const GreyImage& page = text.Page();
    auto at = [&](int x, int y) { return ink[static_cast<std::size_t>(y) * sub.width + x]; };
    const double scale = text.Form().scaleY;
    // The caption's ink is left out of the rows' ink: a block printed over the caption would take its
    // characters' strokes above or below a row into the row's band, and the cells' boxes with it, so
    // that a glyph over the caption stood off the middle of its box, and tesseract read the row's line
    // and cells with the caption's strokes. The rest of the row's ink still tells where the row lies.
    std::vector<int> rowInk(static_cast<std::size_t>(sub.height), 0);
    for (int y = 0; y < sub.height; ++y)
        for (int x = 0; x < sub.width; ++x) {
            const bool captions = (touched[static_cast<std::size_t>(y) * sub.width + x] & kOnCaption) != 0;
            rowInk[static_cast<std::size_t>(y)] += at(x, y) == 0 && !captions;
        }
    // The four rows: four bands of ink of a row's height, one row pitch apart (other print or a
    // caption that the grown area takes in stands apart from them or is not four rows high).
    // Two rows that other ink between them (a caption beside the block) joined into one band are
    // parted where the band has least ink about its middle.
    const double rowPitch = sh::kCipherRowPitch * scale;
    std::vector<std::pair<int, int>> candidates, bands;
    for (auto band : Runs(rowInk, 3, static_cast<int>(4 * scale))) {
        band = WithoutThinEnds(band, rowInk, static_cast<int>(0.25 * rowPitch));
        while (band.second - band.first > 1.4 * rowPitch && band.second - band.first < 2.4 * rowPitch) {
            const int middle = (band.first + band.second) / 2, reach = static_cast<int>(0.3 * rowPitch);
            int cut = middle;
            for (int y = middle - reach; y <= middle + reach; ++y)
                if (rowInk[static_cast<std::size_t>(y)] < rowInk[static_cast<std::size_t>(cut)]) cut = y;
            if (cut - 1 - band.first >= 14 * scale) candidates.push_back(WithoutThinEnds({band.first, cut - 1}, rowInk, static_cast<int>(0.25 * rowPitch)));
            band = WithoutThinEnds({cut + 1, band.second}, rowInk, static_cast<int>(0.25 * rowPitch));
        }
        if (band.second - band.first >= 14 * scale && band.second - band.first <= 90 * scale)
            candidates.push_back(band);
    }
    // Four bands one after another, one row pitch apart, the most ink among them. Where no four in
    // a row are so spaced, a band between two of them closer than a pitch to both may be left out:
    // a piece of the caption (the thickened strokes of a black-and-white scan) standing between two
    // rows of a block printed over it is no row.
    long bestInk = -1;
    const auto spacedBy = [&](const std::pair<int, int>& above, const std::pair<int, int>& below) {
        const double gap = (below.first + below.second - above.first - above.second) / 2.0;
        return gap > 0.75 * rowPitch && gap < 1.3 * rowPitch;
    };
    const auto inkOf = [&](const std::pair<int, int>& band) {
        long sum = 0;
        for (int y = band.first; y <= band.second; ++y) sum += rowInk[static_cast<std::size_t>(y)];
        return sum;
    };
    for (std::size_t i = 0; i + 4 <= candidates.size(); ++i) {
        bool spaced = true;
        long inkIn = 0;
        for (std::size_t j = i; j < i + 4; ++j) {
            if (j > i) spaced = spaced && spacedBy(candidates[j - 1], candidates[j]);
            inkIn += inkOf(candidates[j]);
        }
        if (spaced && inkIn > bestInk)
            bestInk = inkIn,
            bands.assign(candidates.begin() + static_cast<long>(i), candidates.begin() + static_cast<long>(i) + 4);
    }
    for (std::size_t i = 0; bands.size() != 4 && i + 4 < candidates.size(); ++i) {
        std::vector<std::pair<int, int>> chosen{candidates[i]};
        for (std::size_t j = i + 1; j < candidates.size() && chosen.size() < 4; ++j) {
            if (spacedBy(chosen.back(), candidates[j])) {
                chosen.push_back(candidates[j]);
            } else if (j + 1 < candidates.size() && spacedBy(chosen.back(), candidates[j + 1]) && !spacedBy(candidates[j], candidates[j + 1])) {
                chosen.push_back(candidates[++j]);
            } else {
                break;
            }
        }
        if (chosen.size() == 4) bands = std::move(chosen);
    }
    if (bands.size() != 4) return;

    struct Row {
        std::vector<double> centres;
        int top = 0, bottom = 0;
        // The inner ends of ink the area's edges cut, left and right (-1 where none).
        int cutLeft = -1, cutRight = -1;
        // The runs of ink across (first and last column) taken for flecks below.
        std::vector<std::pair<int, int>> flecks;
        // The runs too small for a fleck to be kept (a few pixels of ink), crumbs of a thin stroke.
        std::vector<std::pair<int, int>> crumbs;
        // The runs of ink across that the area's caption is part of: where its characters' ink lies in
        // them is not known.
        std::vector<std::pair<int, int>> overCaption;
    };
    std::vector<bool> captionColumn(static_cast<std::size_t>(sub.width), false);
    for (int y = 0; y < (caption ? sub.height : 0); ++y)
        for (int x = 0; x < sub.width; ++x)
            if ((touched[static_cast<std::size_t>(y) * sub.width + x] & kOnCaption) != 0) captionColumn[static_cast<std::size_t>(x)] = true;
    std::vector<Row> rows;
    const int ruleRun = std::max(40, static_cast<int>(text.Length(kRuleRun)));
    std::vector<std::vector<std::pair<int, int>>> runInk;  // each row's runs of ink across: their ink and width
    std::vector<double> steps;
    for (const auto& [top, bottom] : bands) {
        std::vector<int> columnInk(static_cast<std::size_t>(sub.width), 0);
        for (int y = top; y <= bottom; ++y)
            for (int x = 0; x < sub.width; ++x) columnInk[static_cast<std::size_t>(x)] += at(x, y) == 0;
        Row row{{}, top, bottom, -1, -1, {}, {}, {}};
        std::vector<std::pair<int, int>> inkOf;
        for (const auto& [x0, x1] : Runs(columnInk, 1, 1)) {
            int total = 0;
            for (int x = x0; x <= x1; ++x) total += columnInk[static_cast<std::size_t>(x)];
            if (total < 10 * scale) {
                // Too little ink for a character, unless a rule across took the rest of it.
                if (x0 > 0 && x1 < sub.width - 1 && AgainstRuleAcross(x0, x1, top, bottom, ink, touched, sub.width))
                    row.flecks.emplace_back(x0, x1);
                else if (x0 > 0 && x1 < sub.width - 1)
                    row.crumbs.emplace_back(x0, x1);
                continue;
            }
            if (OverCaption(x0, x1, top, bottom, captionColumn, touched, sub.width)) {
                row.overCaption.emplace_back(x0, x1);
                continue;
            }
            if (InUprightRule(x0, x1, touched, sub.width, ruleRun)) continue;
            // Ink the area's edge cuts is no whole character of the block (the caption left of it);
            // where it lies is kept, as the block may reach that far.
            if (x0 == 0) row.cutLeft = x1;
            if (x1 == sub.width - 1) row.cutRight = x0;
            if (x0 == 0 || x1 == sub.width - 1) continue;
            row.centres.push_back((x0 + x1) / 2.0), inkOf.emplace_back(total, x1 - x0 + 1);
        }
        rows.push_back(std::move(row));
        runInk.push_back(std::move(inkOf));
    }
    // A fleck of toner or dirt between the characters is narrow and holds a small part of the ink of
    // the least of them (a dash holds a seventh or more of a middle character's ink, and is about as
    // wide as a digit): it is no character of the block.
    int middleWidth = 0;
    const std::vector<std::uint8_t>& areaInk = ink;
    {
        std::vector<int> inks, widths;
        for (const auto& runs : runInk)
            for (const auto& [total, width] : runs) inks.push_back(total), widths.push_back(width);
        if (inks.empty()) return;
        std::nth_element(inks.begin(), inks.begin() + static_cast<long>(inks.size() / 2), inks.end());
        std::nth_element(widths.begin(), widths.begin() + static_cast<long>(widths.size() / 2), widths.end());
        const int ink = inks[inks.size() / 2], width = widths[widths.size() / 2];
        middleWidth = width;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            // A character a rule across took the middle of may stand in two pieces apart, one on either
            // side of the band (a slash's upper half right of its lower): two runs a narrow gap apart,
            // both against the band, that together are no wider than a character are one. So are two
            // such runs that meet corner to corner (a thin slash the threshold cut in two).
            for (std::size_t i = 0; i + 1 < rows[r].centres.size();) {
                const auto [inkA, acrossA] = runInk[r][i];
                const auto [inkB, acrossB] = runInk[r][i + 1];
                const int a0 = static_cast<int>(rows[r].centres[i] - (acrossA - 1) / 2.0), a1 = a0 + acrossA - 1;
                const int b0 = static_cast<int>(rows[r].centres[i + 1] - (acrossB - 1) / 2.0), b1 = b0 + acrossB - 1;
                if (3 * (b0 - a1 - 1) > width || 4 * (b1 - a0 + 1) > 5 * width ||
                    !((AgainstRuleAcross(a0, a1, rows[r].top, rows[r].bottom, areaInk, touched, sub.width) &&
                       AgainstRuleAcross(b0, b1, rows[r].top, rows[r].bottom, areaInk, touched, sub.width)) ||
                      MeetCornerToCorner(a1, b0, rows[r].top, rows[r].bottom, areaInk, sub.width))) {
                    ++i;
                    continue;
                }
                rows[r].centres[i] = (a0 + b1) / 2.0;
                runInk[r][i] = {inkA + inkB, b1 - a0 + 1};
                rows[r].centres.erase(rows[r].centres.begin() + static_cast<long>(i) + 1);
                runInk[r].erase(runInk[r].begin() + static_cast<long>(i) + 1);
            }
            std::vector<double> kept;
            for (std::size_t i = 0; i < rows[r].centres.size(); ++i) {
                const auto [total, across] = runInk[r][i];
                if (kFleckShare * total >= ink || 2 * across >= width)
                    kept.push_back(rows[r].centres[i]);
                else
                    rows[r].flecks.emplace_back(static_cast<int>(rows[r].centres[i] - (across - 1) / 2.0), static_cast<int>(rows[r].centres[i] + (across - 1) / 2.0));
            }
            rows[r].centres = std::move(kept);
            for (std::size_t i = 1; i < rows[r].centres.size(); ++i) steps.push_back(rows[r].centres[i] - rows[r].centres[i - 1]);
        }
    }
    if (steps.empty()) return;
    std::nth_element(steps.begin(), steps.begin() + static_cast<long>(steps.size() / 2), steps.end());
    double pitch = steps[steps.size() / 2];
    if (pitch < 10 * scale) return;
    // What is left of a rule or a caption at a row's ends stands closer to its neighbour than a character.
    for (Row& row : rows) {
        while (row.centres.size() >= 2 && row.centres[1] - row.centres[0] < 0.75 * pitch) row.centres.erase(row.centres.begin());
        while (row.centres.size() >= 2 && row.centres.back() - row.centres[row.centres.size() - 2] < 0.75 * pitch) row.centres.pop_back();
    }
    // The row length the rows' spans give, among those a cipher has (a row that took in other ink at
    // an end spans more and does not count).
    // A row over the caption does not count either: its first characters may lie in a run with the
    // caption's ink, not among its centres.
    std::map<int, int> lengths;
    for (const Row& row : rows)
        if (!row.centres.empty() && row.overCaption.empty()) {
            const int n = static_cast<int>(std::lround((row.centres.back() - row.centres.front()) / pitch)) + 1;
            if (n == 21 || n == 27 || n == 28) ++lengths[n];
        }
    int rowLength = 0, votes = 0;
    for (const auto& [n, count] : lengths)
        if (count > votes) rowLength = n, votes = count;
    if (rowLength != 21 && rowLength != 27 && rowLength != 28) return;
    for (const Row& row : rows)
        if (row.centres.empty()) return;

    // The grid of the block: the rows of a cipher are printed one under the other, in one pitch from
    // one left edge, so one grid of rowLength columns is laid over every row's characters together:
    // the left edge that puts the most of them on its columns, then edge and pitch fitted to those.
    // A character the ink did not part from its neighbour, a stray column of other ink or a row
    // that a rule crossed then no longer moves its row's cells.
    double left = 0;
    {
        int most = -1;
        for (const Row& candidate : rows)
            for (double start : candidate.centres) {
                int on = 0;
                for (const Row& row : rows)
                    for (double c : row.centres) {
                        const double k = std::round((c - start) / pitch);
                        on += k >= 0 && k < rowLength && std::abs(c - start - k * pitch) < 0.3 * pitch;
                    }
                if (on > most) most = on, left = start;
            }
        // Least squares over the characters on the grid: centre = left + k x pitch.
        double n = 0, sk = 0, sc = 0, skk = 0, skc = 0;
        for (const Row& row : rows)
            for (double c : row.centres) {
                const double k = std::round((c - left) / pitch);
                if (k < 0 || k >= rowLength || std::abs(c - left - k * pitch) >= 0.3 * pitch) continue;
                n += 1, sk += k, sc += c, skk += k * k, skc += k * c;
            }
        const double spread = n * skk - sk * sk;
        if (n >= rowLength && spread > 0) {
            pitch = (n * skc - sk * sc) / spread;
            left = (sc - pitch * sk) / n;
        }
    }

    // The dash of a light face holds less than a kFleckShare-th of a middle character's ink and is
    // narrower than half of one: taken for a fleck, it left its column of the grid empty. A run so
    // taken that stands on an empty column, a third of a middle character wide or more, its ink a
    // flat bar about the row's middle, is that column's character (and is read as any other).
    // So is a run beside an upright rule's band on an empty column, whatever its size or shape: the
    // rest of a character the rule took most of (a dash printed on the rule); and so is a run against
    // the band of a rule across the row (the arms of an asterisk whose middle the rule took). Which
    // symbol it is, only the readings of a cell a rule ran through tell.
    const auto flatBar = [&](int x0, int x1, const Row& row) {
        if (3 * (x1 - x0 + 1) < middleWidth) return false;
        int y0 = row.bottom + 1, y1 = row.top - 1;
        for (int y = row.top; y <= row.bottom; ++y)
            for (int x = x0; x <= x1; ++x)
                if (at(x, y) == 0) y0 = std::min(y0, y), y1 = std::max(y1, y);
        const int height = row.bottom - row.top + 1;
        const int middle = (y0 + y1) / 2 - row.top;
        return y1 >= y0 && 2 * (y1 - y0 + 1) <= x1 - x0 + 1 && 4 * middle >= height && 4 * middle <= 3 * height;
    };
    for (Row& row : rows)
        for (const auto& [x0, x1] : row.flecks) {
            const double c = (x0 + x1) / 2.0;
            const double k = std::round((c - left) / pitch);
            if (k < 0 || k >= rowLength || std::abs(c - left - k * pitch) >= 0.3 * pitch) continue;
            const bool taken = std::any_of(row.centres.begin(), row.centres.end(),
                                           [&](double d) { return std::abs(d - left - k * pitch) < 0.5 * pitch; });
            if (taken) continue;
            if (BesideUprightRule(x0, x1, row.top, row.bottom, touched, sub.width) ||
                AgainstRuleAcross(x0, x1, row.top, row.bottom, ink, touched, sub.width)) {
                row.centres.insert(std::upper_bound(row.centres.begin(), row.centres.end(), c), c);
                continue;
            }
            if (flatBar(x0, x1, row)) row.centres.insert(std::upper_bound(row.centres.begin(), row.centres.end(), c), c);
        }
    // A thin dash the threshold of a black-and-white scan broke stands in crumbs and flecks on its
    // column, none of them wide enough alone: the pieces within the column that together make a flat
    // bar about the row's middle, a third of a middle character wide or more, are its character.
    for (Row& row : rows)
        for (int k = 0; k < rowLength; ++k) {
            const double centre = left + k * pitch;
            const bool taken = std::any_of(row.centres.begin(), row.centres.end(), [&](double d) { return std::abs(d - centre) < 0.5 * pitch; });
            if (taken) continue;
            int x0 = sub.width, x1 = -1;
            for (const auto* pieces : {&row.flecks, &row.crumbs})
                for (const auto& [a, b] : *pieces)
                    if (a >= centre - 0.5 * pitch && b <= centre + 0.5 * pitch) x0 = std::min(x0, a), x1 = std::max(x1, b);
            if (x1 >= x0 && flatBar(x0, x1, row)) {
                const double c = (x0 + x1) / 2.0;
                row.centres.insert(std::upper_bound(row.centres.begin(), row.centres.end(), c), c);
            }
        }

    // A row is settled when each column of the grid holds one of its characters and no other ink of
    // it stands between the columns (ink beyond the block's ends, a caption's, is not the cipher's),
    // and no ink the area's edge cut reaches within a column of its ends: that may be a character of
    // the row the area left out, and the rest a row of another length. (An area that begins left of
    // its rule takes in the caption, which its left edge may cut anywhere.)
    const bool captionOutside = AreaRuleX(text) <= 0;
    bool settled = true;
    for (const Row& row : rows) {
        if ((captionOutside && row.cutLeft >= 0 && row.cutLeft > left - pitch) ||
            (row.cutRight >= 0 && row.cutRight < left + rowLength * pitch))
            settled = false;
        std::vector<int> columns(static_cast<std::size_t>(rowLength), 0);
        for (double c : row.centres) {
            const double k = std::round((c - left) / pitch);
            // A character on the grid one column past the block's either end: the row is longer.
            if ((k == rowLength || k == -1) && std::abs(c - left - k * pitch) < 0.3 * pitch) settled = false;
            if (k < 0 || k >= rowLength) continue;
            if (std::abs(c - left - k * pitch) < 0.3 * pitch)
                ++columns[static_cast<std::size_t>(k)];
            else
                settled = false;
        }
        // A column left empty that a run over the caption takes in holds a character whose ink the
        // caption's joined.
        for (int k = 0; k < rowLength; ++k)
            for (const auto& [x0, x1] : row.overCaption)
                if (columns[static_cast<std::size_t>(k)] == 0 && left + k * pitch >= x0 - 0.3 * pitch && left + k * pitch <= x1 + 0.3 * pitch)
                    columns[static_cast<std::size_t>(k)] = 1;
        // A column left empty where a rule's band runs through the row's middle and no ink lies
        // outside the band: a character the rule hid whole (a dash is the only one it can). Shown as a
        // dash in doubt; only its glyph against the block's sure glyphs settles it.
        std::vector<bool> hidden(static_cast<std::size_t>(rowLength), false);
        for (int k = 0; k < rowLength; ++k)
            if (columns[static_cast<std::size_t>(k)] == 0 && HiddenByRule(left + k * pitch, pitch, row.top, row.bottom, ink, touched, sub.width, sub.height))
                columns[static_cast<std::size_t>(k)] = 1, hidden[static_cast<std::size_t>(k)] = true;
        for (int count : columns)
            if (count != 1) settled = false;
        const double step = pitch;
        std::vector<CipherCell> cells(static_cast<std::size_t>(rowLength));
        for (int k = 0; k < rowLength; ++k) {
            CipherCell& c = cells[static_cast<std::size_t>(k)];
            const double centre = area.left + left + k * step;
            c.x = static_cast<int>(centre - step / 2);
            c.width = static_cast<int>(step);
            c.y = area.top + row.top - 3;
            c.height = row.bottom - row.top + 7;
        }
        const Zone line{std::max(0, cells.front().x - 6), std::max(0, cells.front().y - 4),
                        cells.back().x + cells.back().width + 12 - cells.front().x, cells.front().height + 8, 0, 0};
        const RowReading read = ReadRow(api, text, line, cells.front().x, step, rowLength, false);
        rowLines.push_back({line, cells.front().x, step});
        for (std::size_t k = 0; k < cells.size(); ++k)
            if (read.found[k] > 0) cells[k].symbol = read.first[k].text[0], cells[k].confidence = read.first[k].confidence;
        for (std::size_t k = 0; k < cells.size(); ++k) {
            // A cell the line left empty or filled twice has no line reading.
            if (read.found[k] != 1) cells[k].symbol = ' ', cells[k].confidence = 0;
            if (hidden[k]) cells[k].symbol = '-', cells[k].confidence = 0;
            // A plus read as a 4 (some faces' plus, above all among other glyphs) is told by its shape.
            if (cells[k].symbol == '4' && LooksLikePlus(page, cells[k])) cells[k].symbol = ' ', cells[k].confidence = 0;
            reading.cells.push_back(cells[k]);
            offered.emplace_back();
        }
    }
    // The cells a rule ran through: a stroke the rule took along its line may be missing from their
    // glyphs.
    std::vector<bool> crossed(reading.cells.size(), false);
    {
        const RuleFreeGlyphs none(reading.cells, std::vector<bool>(reading.cells.size(), false), ink, touched, sub.width, sub.height);
        for (std::size_t k = 0; k < reading.cells.size(); ++k) crossed[k] = none.Crossed(reading.cells[k]);
    }
    // Each cell read twice by different methods: its line reading must agree with its glyph
    // reading, or else the cell is read alone and that must agree with the glyph reading. The only
    // cell of its symbol, unlike every other, is sure when read alone the same.
    std::vector<GlyphBox> boxes;
    for (const CipherCell& c : reading.cells)
        boxes.push_back(GlyphBox{c.symbol, c.confidence >= kConfidentCipherCell, c.x, c.y, c.width, c.height});
    const std::vector<GlyphVote> glyphs = GlyphVotesBesideRules(page, boxes, crossed);
    // The cells a rule ran through read again by their glyphs, over the ink the rule left, against
    // the glyphs of the cells read surely in their line and by their glyph where no rule ran.
    std::vector<char> ruleFree(reading.cells.size(), 0);
    if (std::find(crossed.begin(), crossed.end(), true) != crossed.end()) {
        std::vector<bool> model(reading.cells.size(), false);
        for (std::size_t k = 0; k < reading.cells.size(); ++k)
            model[k] = !crossed[k] && reading.cells[k].confidence >= kConfidentCipherCell && glyphs[k].symbol == reading.cells[k].symbol;
        const RuleFreeGlyphs ruleFreeGlyphs(reading.cells, model, ink, touched, sub.width, sub.height);
        for (std::size_t k = 0; k < reading.cells.size(); ++k)
            if (crossed[k]) ruleFree[k] = ruleFreeGlyphs.Vote(reading.cells[k]);
    }
    std::vector<std::size_t> unconfirmed;
    for (std::size_t k = 0; k < reading.cells.size(); ++k) {
        const CipherCell& c = reading.cells[k];
        // A glyph a rule ran through is confirmed by its ink outside the rule alone.
        const char glyph = crossed[k] && ruleFree[k] != 0 ? ruleFree[k] : glyphs[k].symbol;
        if (c.confidence < kConfidentCipherCell || glyph != c.symbol) unconfirmed.push_back(k);
    }
    // A cipher without a check (28 to a row) has nothing to catch a glyph that tesseract and the glyph
    // match both take for another digit (an 8 of a thin font for a 6): its digits so confirmed are read
    // apart as well, and one read apart as another symbol is doubtful. The signs are left out: their
    // shapes are far from each other and from the digits, so the glyph match tells them apart, while a
    // sign read alone is often taken for a digit.
    if (rowLength == 28) {
        std::vector<std::size_t> confirmed;
        for (std::size_t k = 0, u = 0; k < reading.cells.size(); ++k)
            if (u < unconfirmed.size() && unconfirmed[u] == k)
                ++u;
            else if (std::isdigit(static_cast<unsigned char>(reading.cells[k].symbol)))
                confirmed.push_back(k);
        const std::vector<Symbol> apart = ReadSideBySide(api, text, confirmed, reading.cells);
        const auto readOtherwise = [&](const std::vector<Symbol>& read, std::size_t i) {
            return read[i].text[0] != reading.cells[confirmed[i]].symbol && read[i].text[0] != ' ';
        };
        // A digit so read as another is read once more with the rows on one foot: a row's glyphs cut
        // from an askew block stand at a step in the line where a row begins, and tesseract misreads
        // the glyphs beside the step. Read there surely as its line and its glyph read it, it stays sure.
        std::vector<Symbol> onOneFoot;
        for (std::size_t i = 0; i < confirmed.size() && onOneFoot.empty(); ++i)
            if (readOtherwise(apart, i)) onOneFoot = ReadSideBySide(api, text, confirmed, reading.cells, true);
        for (std::size_t i = 0; i < confirmed.size(); ++i) {
            CipherCell& c = reading.cells[confirmed[i]];
            if (!readOtherwise(apart, i)) continue;
            if (!onOneFoot.empty() && onOneFoot[i].text[0] == c.symbol && onOneFoot[i].confidence >= kConfidentApart) continue;
            offered[confirmed[i]].before.insert(offered[confirmed[i]].before.begin(), apart[i].text[0]);
            c.confidence = std::min(c.confidence, kGlyphDoubt);
        }
    }
    const std::vector<Symbol> sideBySide = ReadSideBySide(api, text, unconfirmed, reading.cells);
    // The glyphs matched again, the cells read side by side surely taking the symbol so read: a
    // symbol the lines missed everywhere gets its glyphs to compare.
    for (std::size_t u = 0; u < unconfirmed.size(); ++u) {
        const Symbol& s = sideBySide[u];
        if (s.text[0] != ' ' && s.confidence >= kConfidentCipherCell) boxes[unconfirmed[u]].symbol = s.text[0], boxes[unconfirmed[u]].sure = true;
    }
    const std::vector<GlyphVote> again = unconfirmed.empty() ? glyphs : GlyphVotesBesideRules(page, boxes, crossed);
    // The band of the rule that ran through cell k, for a shape told with the band's pixels unknown; none
    // where no rule ran through it or the caption's ink lies in it (that ink is no part of the shape).
    const std::function<bool(int, int)> onBand = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < sub.width && y < sub.height && (touched[static_cast<std::size_t>(y) * sub.width + x] & kOnRule) != 0;
    };
    const auto bandThrough = [&](std::size_t k) {
        return crossed[k] && !CaptionInCell(reading.cells[k], touched, sub.width, sub.height) ? onBand : std::function<bool(int, int)>{};
    };
    int readAlone = 0;
    bool leansOnCheck = false;
    // Cells in doubt that two readings by other methods agree on.
    std::vector<std::size_t> agreedInDoubt;
    // Cells in doubt read surely by one method only, no other reading surely against it.
    std::vector<std::size_t> readOnce;
    std::vector<std::pair<std::size_t, char>>
        leaning;  // cells that lean on the check, with the symbol their glyph looks most like
    // Cells in doubt that tesseract read surely as one symbol in their line and alone: that symbol.
    std::vector<char> readTwice(reading.cells.size(), 0);
    for (std::size_t u = 0; u < unconfirmed.size(); ++u) {
        const std::size_t k = unconfirmed[u];
        CipherCell& c = reading.cells[k];
        GlyphVote vote = again[k];
        // Where a rule ran through the glyph, what its ink outside the rule looks like counts.
        if (crossed[k] && ruleFree[k] != 0) vote.symbol = ruleFree[k], vote.nearest = ruleFree[k], vote.alone = false;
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
        if (alone.text[0] == ' ' && (vote.symbol == '-' || (vote.symbol == 0 && c.symbol == '-')) && LooksLikeDash(page, c))
            alone.text = "-", alone.confidence = kConfidentCipherCell;
        const char a = alone.text[0];
        // A dash read surely apart, side by side with the other cells in doubt or alone.
        const bool dashApart = (a == '-' && alone.confidence >= kConfidentApart) ||
                               (sideBySide[u].text[0] == '-' && sideBySide[u].confidence >= kConfidentApart);
        const bool aloneSure = a != ' ' && alone.confidence >= kConfidentApart;
        if (aloneSure && vote.symbol == a) {
            if (a != c.symbol) offered[k].before.insert(offered[k].before.begin(), c.symbol);
            c.symbol = a;
            c.confidence = std::max(alone.confidence, kConfidentCipherCell);
        } else if ((lineSure || a == '-' || dashApart) && c.symbol == '-' && vote.symbol == 0 && LooksLikeDash(page, c)) {
            // A dash read in its line (surely, or weakly and then alone or by its shape alike) and one
            // flat bar by its ink's shape: read alone, tesseract often makes something else or nothing
            // of it, and no other symbol has that shape.
            c.confidence = std::max(c.confidence, kConfidentCipherCell);
        } else if (dashApart && (!lineSure || !crossed[k]) && (vote.symbol == 0 || vote.symbol == '-') && LooksLikeDash(page, c)) {
            // A dash its line read weakly as something else (or not at all), read surely apart and one
            // flat bar by its ink's shape, its glyph not markedly like another symbol's. Where no rule
            // ran through the cell its shape outweighs a sure line reading as well (stray dots about
            // a thin dash made a 2 of it in its line): no other symbol leaves one flat bar alone.
            if (c.symbol != ' ') offered[k].before.insert(offered[k].before.begin(), c.symbol);
            c.symbol = '-';
            c.confidence = std::max(alone.confidence, kConfidentCipherCell);
        } else if (PlusReadApart(a, aloneSure, c.symbol, vote, page, c, bandThrough(k))) {
            c.symbol = '+';
            c.confidence = std::max(alone.confidence, kConfidentCipherCell);
        } else if (!crossed[k] && AsteriskReadApart(a, aloneSure, c.symbol, lineSure, vote, page, c)) {
            c.symbol = '*';
            c.confidence = std::max(alone.confidence, kConfidentCipherCell);
        } else if (aloneSure && lineSure && a == c.symbol &&
                   (vote.alone || vote.symbol == 0 || (a == '-' && LooksLikeDash(page, c))) && (a != '+' || LooksLikePlus(page, c, bandThrough(k)))) {
            // Read twice alike by tesseract, in its line and apart, and its glyph like no other
            // symbol's markedly more (or a dash by its shape, or like no other symbol's at all). Where
            // the glyph looks more like another symbol, only the cipher's check can settle it. A plus
            // must show its shape as well: a fleck of toner on a dash's middle makes tesseract see one
            // both times, where the glyph, between a plus's and a dash's, tells neither.
            // A glyph like no other symbol's speaks for the symbol it was matched as: where the cells
            // read side by side took it surely for another (a lone slash read as a 7 in its line and
            // alone, as a slash side by side), it is unlike the symbol read here as well.
            const bool aloneAsRead = vote.alone && boxes[k].symbol == a;
            if (vote.symbol == 0 && vote.nearest != a && !aloneAsRead && !(a == '-' && LooksLikeDash(page, c))) {
                leansOnCheck = true;
                leaning.emplace_back(k, vote.nearest);
            }
            c.confidence = std::min(c.confidence, alone.confidence);
            c.confidence = std::max(c.confidence, kConfidentCipherCell);
        } else {
            // In doubt: the glyph's symbol, else the surer of the two tesseract readings, shows.
            const char shown = vote.symbol != 0 ? vote.symbol : (a != ' ' && (c.symbol == ' ' || alone.confidence > c.confidence) ? a : c.symbol);
            for (char o : {a, c.symbol, vote.symbol})
                if (o != 0 && o != ' ' && o != shown) offered[k].ifNew += o;
            // Read alike twice by other methods, only not surely: in its line and alone or by its glyph;
            // or, where its line missed it, alone and by its glyph (surely alone and its glyph most like
            // it, or weakly alone and its glyph markedly like it).
            if ((c.symbol != ' ' && shown == c.symbol && (a == c.symbol || vote.symbol == c.symbol)) ||
                (c.symbol == ' ' && a != ' ' && shown == a && (vote.symbol == a || (aloneSure && vote.nearest == a))))
                agreedInDoubt.push_back(k);
            else if (ReadSurelyOnce(shown, c.symbol, lineSure, alone, sideBySide[u], vote, crossed[k], page, c))
                readOnce.push_back(k);
            if (lineSure && aloneSure && a == c.symbol) readTwice[k] = a;
            c.symbol = shown;
            c.confidence = std::min({c.confidence == 0 ? kGlyphDoubt : c.confidence, kGlyphDoubt});
        }
    }
    // A glyph that a rule touched may have lost a stroke along it with the rule (a 7 its bar, read as
    // "/" twice alike, and its glyph like the other slashes): it leans on the check like a glyph that
    // looks like another symbol.
    std::vector<RowReach> reaches;
    for (std::size_t first = 0; first < reading.cells.size(); first += static_cast<std::size_t>(rowLength))
        reaches.push_back(ReachOf(reading.cells, first, static_cast<std::size_t>(rowLength), sub, ink));
    for (std::size_t k = 0; k < reading.cells.size(); ++k) {
        const CipherCell& c = reading.cells[k];
        // Its ink outside the rule looks like its symbol's glyph and markedly unlike any other's: the
        // stroke the rule took cannot have made it another symbol.
        if (c.confidence < kConfidentCipherCell || (crossed[k] && ruleFree[k] == c.symbol) ||
            !MayHaveLostStroke(c, sub, touched, reaches[k / static_cast<std::size_t>(rowLength)]))
            continue;
        leansOnCheck = true;
        const char like = glyphs[k].nearest != c.symbol ? glyphs[k].nearest : glyphs[k].runnerUp;
        leaning.emplace_back(k, like);
    }
    // A cell its glyph confirmed among the first readings, whose glyph looks like another symbol or like
    // none once the cells in doubt are read: the first means held glyphs of another symbol read as its
    // own all along the block (a slash of some faces read as a 7 everywhere, the 7s then mostly
    // slashes). It leans on the check.
    for (std::size_t k = 0, u = 0; k < reading.cells.size(); ++k) {
        if (u < unconfirmed.size() && unconfirmed[u] == k) {
            ++u;
            continue;
        }
        const CipherCell& c = reading.cells[k];
        if (c.confidence < kConfidentCipherCell || again[k].symbol == c.symbol || again[k].nearest == c.symbol) continue;
        leansOnCheck = true;
        leaning.emplace_back(k, again[k].nearest);
    }
    // Cells a rule ran through, in doubt or leaning on the check for a stroke the rule may have taken,
    // settled each by its own glyph against the sure glyphs of the block (GlyphsApart). Only where
    // they are all that keeps the cipher in doubt (besides cells the check may settle): the glyphs are
    // compared one by one, which costs.
    // A cell the caption's ink lies in is sure only by its glyph with that ink left out (SettleAcrossRules
    // below): tesseract and the whole glyph's match read the caption's strokes as the character's, and
    // the check never settles it.
    // One a rule or the caption crossed that tesseract did not read surely may take its glyph's symbol
    // instead (`mayTake`: a 9 whose middle the rule took is read as a 0); the check must then single it
    // out.
    std::vector<bool> onCaption(reading.cells.size(), false), mayTake(reading.cells.size(), false);
    for (std::size_t k = 0; k < reading.cells.size(); ++k) {
        onCaption[k] = caption && crossed[k] && CaptionInCell(reading.cells[k], touched, sub.width, sub.height);
        mayTake[k] = crossed[k] && reading.cells[k].confidence < kConfidentCipherCell;
        if (onCaption[k]) reading.cells[k].confidence = std::min(reading.cells[k].confidence, kGlyphDoubt);
    }
    std::vector<std::size_t> takenByGlyph;
    const auto byCaption = [&](std::size_t k) { return onCaption[k]; };
    agreedInDoubt.erase(std::remove_if(agreedInDoubt.begin(), agreedInDoubt.end(), byCaption), agreedInDoubt.end());
    readOnce.erase(std::remove_if(readOnce.begin(), readOnce.end(), byCaption), readOnce.end());
    if (settled) {
        const bool checkable = check && (reading.cells.size() == 84 || reading.cells.size() == 108);
        bool worth = false, hopeless = false;
        std::vector<bool> leans(reading.cells.size(), false);
        for (const auto& [k, like] : leaning) leans[k] = true;
        std::size_t offRulesInDoubt = 0;
        for (std::size_t k = 0; k < reading.cells.size(); ++k) {
            const bool inDoubt = reading.cells[k].confidence < kConfidentCipherCell;
            if (crossed[k] && (inDoubt || leans[k])) worth = true;
            if (!crossed[k] && leans[k] && !checkable) hopeless = true;
            if (!crossed[k] && inDoubt) ++offRulesInDoubt;
        }
        // One cell off the rules in doubt the check may still settle once the cells a rule ran through
        // are: it does not keep them from their glyphs.
        if (offRulesInDoubt > (checkable ? 1u : 0u)) hopeless = true;
        if (worth && !hopeless) {
            // The characters' ink over the caption told from the caption's where their strokes show
            // them apart; only when a cell over the caption is in doubt or leans on the check.
            std::vector<std::uint8_t> apart;
            for (std::size_t k = 0; k < reading.cells.size() && apart.empty(); ++k)
                if (onCaption[k] && (reading.cells[k].confidence < kConfidentCipherCell || leans[k])) {
                    std::vector<bool> glyphs(reading.cells.size(), false);
                    for (std::size_t j = 0; j < reading.cells.size(); ++j)
                        glyphs[j] = !crossed[j] && !leans[j] && reading.cells[j].confidence >= kConfidentCipherCell;
                    apart = CaptionApart(touched, ink, sub.width, sub.height, reading.cells, glyphs);
                }
            const std::vector<std::uint8_t>& marks = apart.empty() ? touched : apart;
            // The area with the caption's ink made paper (a pixel about each stroke as well: its grey
            // edge), made only when a cell over the caption asks for it.
            GreyImage clear;
            const auto readClear = [&](std::size_t k) {
                if (clear.pixels.empty()) clear = WithoutCaption(sub, marks);
                return ReadCell(api, PageText(clear, text.Form(), text.Monitor()), reading.cells[k]);
            };
            SettleAcrossRules(reading.cells, crossed, again, ink, touched, sub, mayTake, onCaption, readTwice, readClear,
                              apart.empty() ? nullptr : &apart, checkable, leaning, takenByGlyph);
        }
        leansOnCheck = !leaning.empty();
    }
    // A dash is a flat bar: a cell off the rules read surely as one whose ink stands over half its
    // height (a "<" of a thin face, read as a dash in its line and alone alike) is in doubt.
    for (std::size_t k = 0; k < reading.cells.size(); ++k) {
        CipherCell& c = reading.cells[k];
        if (c.symbol == '-' && !crossed[k] && c.confidence >= kConfidentCipherCell && InkTallerThanADash(sub, c))
            c.confidence = kGlyphDoubt;
    }
    for (const CipherCell& c : reading.cells) reading.cipher.value += c.symbol;
    int lowest = 100;
    for (const CipherCell& c : reading.cells) lowest = std::min(lowest, c.confidence);
    reading.cipher.confidence = lowest;
    const std::size_t length = reading.cipher.value.size();
    const bool checked = check && (length == 84 || length == 108);
    reading.cipher.doubtful = !settled || lowest < kConfidentCipherCell ||
                              (leansOnCheck && !CheckSettles(check, checked, reading.cipher.value, leaning));
    // The cells in doubt are settled by the check as read, on a photocopy as well: each is the one
    // symbol that keeps the check holding, and a cell a toner fleck made surely wrong would break it
    // unless a cell in doubt happened to be misread by just as much the other way. Only a mend (below)
    // goes looking for such a cell, trying symbols in several cells until the check holds.
    if (reading.cipher.doubtful && settled &&
        CheckSettlesDoubt(check, checked, reading, agreedInDoubt, leaning)) {
        for (std::size_t k : agreedInDoubt) reading.cells[k].confidence = kConfidentCipherCell;
        reading.cipher.confidence = kConfidentCipherCell;
        for (const CipherCell& c : reading.cells) reading.cipher.confidence = std::min(reading.cipher.confidence, c.confidence);
        reading.cipher.doubtful = false;
    }
    if (reading.cipher.doubtful && settled && CheckSettlesLoneCell(check, checked, reading, readOnce, leaning)) {
        reading.cells[readOnce.front()].confidence = kConfidentCipherCell;
        reading.cipher.confidence = kConfidentCipherCell;
        for (const CipherCell& c : reading.cells) reading.cipher.confidence = std::min(reading.cipher.confidence, c.confidence);
        reading.cipher.doubtful = false;
    }
    // The one cell in doubt off the caption, however weakly its readings named the symbol shown (a
    // slash read weakly in its line and alone, its glyph like no symbol's markedly): the check holding
    // settles it as it settles a lone cell read once, where it would catch that cell misread alone and
    // misread alike with any cell that shows its symbol. A misreading that passes must then come with
    // another of a cell read surely, in a sum that cancels it out.
    if (reading.cipher.doubtful && settled) {
        std::vector<std::size_t> inDoubt;
        for (std::size_t k = 0; k < reading.cells.size(); ++k)
            if (reading.cells[k].confidence < kConfidentCipherCell) inDoubt.push_back(k);
        if (inDoubt.size() == 1 && !onCaption[inDoubt.front()] && CheckSettlesLoneCell(check, checked, reading, inDoubt, leaning) &&
            CheckCatchesMisreadingAlikeBeside(check, reading.cipher.value, inDoubt.front())) {
            reading.cells[inDoubt.front()].confidence = kConfidentCipherCell;
            reading.cipher.confidence = kConfidentCipherCell;
            for (const CipherCell& c : reading.cells) reading.cipher.confidence = std::min(reading.cipher.confidence, c.confidence);
            reading.cipher.doubtful = false;
        }
    }
    // A cell over the caption that took its glyph's symbol, the one cell in doubt: the check settles it
    // as it settles a lone cell read once.
    if (reading.cipher.doubtful && settled && CheckSettlesLoneCell(check, checked, reading, takenByGlyph, leaning)) {
        reading.cells[takenByGlyph.front()].confidence = kConfidentCipherCell;
        reading.cipher.confidence = kConfidentCipherCell;
        for (const CipherCell& c : reading.cells) reading.cipher.confidence = std::min(reading.cipher.confidence, c.confidence);
        reading.cipher.doubtful = false;
    }
    // Cells a rule or the caption crossed that took their glyph's symbol (near the block's sure glyphs
    // of it alone, the band's rows or the caption's ink left out), besides cells in doubt read alike
    // twice and cells leaning on the check: the check settles them together as it settles the cells
    // read alike twice, few, each singled out by it and no two misread alike (a block printed far
    // left: a 5 over the caption that tesseract read as a 2, and a 0 a rule ran through that it made
    // nothing of).
    if (reading.cipher.doubtful && settled && !takenByGlyph.empty()) {
        std::vector<std::size_t> settling = agreedInDoubt;
        for (std::size_t k : takenByGlyph)
            if (std::find(settling.begin(), settling.end(), k) == settling.end()) settling.push_back(k);
        if (CheckSettlesDoubt(check, checked, reading, settling, leaning)) {
            for (std::size_t k : settling) reading.cells[k].confidence = kConfidentCipherCell;
            reading.cipher.confidence = kConfidentCipherCell;
            for (const CipherCell& c : reading.cells) reading.cipher.confidence = std::min(reading.cipher.confidence, c.confidence);
            reading.cipher.doubtful = false;
        }
    }
    if (!checked || check(reading.cipher.value)) return;
    // The check fails: try the next-best symbol of the least sure cells, one cell at a time. A mended
    // cipher stays doubtful for the operator to see; its mended cell shows the doubtful colour.
    reading.cipher.doubtful = true;
    // Each cell's alternatives: what its other readings offered, then the line's next-best symbols.
    std::vector<std::string> cellAlternatives;
    for (const RowLine& row : rowLines) {
        const RowReading again = ReadRow(api, text, row.line, row.firstX, row.step, rowLength, true);
        for (std::size_t k = 0; k < again.first.size(); ++k) {
            std::string alternatives = again.found[k] > 0 ? again.first[k].alternatives : std::string();
            const Offered& o = offered[cellAlternatives.size()];
            for (const char other : o.ifNew)
                if (alternatives.find(other) == std::string::npos) alternatives.insert(alternatives.begin(), other);
            cellAlternatives.push_back(o.before + alternatives);
        }
    }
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
            // that now makes the check hold; otherwise the operator sees the mended cipher. Not on a
            // photocopy: there a toner fleck can make a cell read surely as another symbol (a 0 with
            // a fleck inside as a 6), and a mend that then makes the check hold is one wrong cell
            // more, not the one wrong cell put right. Nor where cells lean on the check: one of them
            // misread with another cell misread alike makes a sum that the mend then completes (two
            // "<" a rule ran through read as dashes cancel out in it).
            const bool sure = settled && doubtfulCells == 1 && a == 0 && reading.cells[k].confidence <= kGlyphDoubt &&
                              !text.Form().greyGround && leaning.empty() && !onCaption[k];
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
    GreyImage sub;
    std::vector<std::uint8_t> ink, touched;
    bool caption = false;
    const Zone area = CleanCipherArea(text, sub, ink, touched, caption);
    if (area.width < 40 || area.height < 40) return;
    // The area is read as an image of its own (tesseract takes a whole page's image in at a cost of
    // tens of milliseconds): the form placed on it as on the page, the cells moved back onto the page.
    FormPlacement onArea = text.Form();
    onArea.originX -= area.left;
    onArea.originY -= area.top;
    const PageText cleaned(sub, onArea, text.Monitor());
    cleaned.SetPage(api);
    ReadCipherOn(api, cleaned, Zone{0, 0, sub.width, sub.height, 0, 0}, sub, ink, touched, caption, check, reading);
    for (CipherCell& c : reading.cells) c.x += area.left, c.y += area.top;
}

}  // namespace platform::recognition



