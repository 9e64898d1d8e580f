#include "platform/recognition/FieldConfirmation.h"

#include <leptonica/allheaders.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/recognition/FieldStage.h"
#include "platform/recognition/GlyphMatch.h"
#include "platform/recognition/PageCleaning.h"

namespace platform::recognition {

namespace {
// Character heights in pixels: above the first, the cells are read again scaled to the second.
constexpr int kLargeCharacter = 26;
constexpr int kReadingCharacter = 20;
}  // namespace

CellsReading ReadCellsApart(tesseract::TessBaseAPI& api, const PageText& text, const std::vector<InkBlob>& cells,
                            const char* whitelist, bool againSmaller, bool rivals) {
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
    // Each character read on the strip (or on the strip made smaller by `factor`), in its cell.
    bool stray = false;
    const auto readStrip = [&](double factor, std::vector<std::string>& read, std::vector<int>& confidence) {
        platform::image::GreyImage smaller;
        if (factor < 1) smaller = Scaled(strip, factor);
        const platform::image::GreyImage& image = factor < 1 ? smaller : strip;
        read.assign(cells.size(), std::string());
        confidence.assign(cells.size(), 0);
        api.SetImage(image.pixels.data(), image.width, image.height, 1, image.width);
        api.SetSourceResolution(static_cast<int>(std::lround(sheet::kDotsPerInch * text.Form().scaleY * factor)));
        PageText stripText(image, text.Form(), text.Monitor());
        const Zone all{0, 0, image.width, image.height, 0, 0};
        // The strip is already one line; its characters are read without the page's placement.
        api.SetPageSegMode(tesseract::PSM_SINGLE_LINE);
        const bool choices = rivals && factor >= 1;
        if (choices) out.rivals.assign(cells.size(), std::string());
        for (const Symbol& s : stripText.Symbols(api, all, whitelist, tesseract::PSM_SINGLE_LINE, choices)) {
            if (s.text.empty()) continue;
            const double middle = (s.left + s.right) / 2.0 / factor;
            std::size_t k = 0;
            while (k < placed.size() && middle > placed[k].second + gap / 2) ++k;
            if (k >= placed.size() || !read[k].empty()) {
                if (factor < 1) continue;
                stray = true;
                if (k < placed.size()) out.crowded.resize(cells.size()), out.crowded[k] = true;
                else out.strayOutside = true;
                continue;
            }
            read[k] = s.text;
            confidence[k] = s.confidence;
            for (std::size_t a = 0; choices && a < s.alternatives.size() && a < s.alternativeConfidence.size(); ++a)
                if (std::isalnum(static_cast<unsigned char>(s.alternatives[a])) && s.alternatives[a] != s.text[0] &&
                    s.alternativeConfidence[a] >= kPhotocopyRivalBar)
                    out.rivals[k] += s.alternatives[a];
        }
    };
    std::vector<std::string> read;
    std::vector<int> confidence;
    readStrip(1.0, read, confidence);
    // The reader's model is not alike at every size: printed large (a big face, or a fine scan), a 7
    // was read surely as a 1 and a 5 as a 9 that it reads right made smaller. Large characters are
    // read a second time at the size it reads best; a cell read otherwise there is in doubt, its
    // character the smaller reading's.
    if (againSmaller && height > kLargeCharacter) {
        std::vector<std::string> small;
        std::vector<int> smallConfidence;
        readStrip(static_cast<double>(kReadingCharacter) / height, small, smallConfidence);
        // A cell it leaves empty (a point may vanish when made smaller) tells nothing.
        for (std::size_t k = 0; k < cells.size(); ++k)
            if (!small[k].empty() && small[k] != read[k]) read[k] = small[k], confidence[k] = 0;
    }
    text.SetPage(api);
    out.lowest = 100;
    out.complete = !stray;
    for (std::size_t k = 0; k < cells.size(); ++k) {
        if (read[k].empty()) out.complete = false;
        out.text += read[k];
        out.lowest = std::min(out.lowest, confidence[k]);
    }
    out.crowded.resize(cells.size());
    out.characters = std::move(read);
    out.confidence = std::move(confidence);
    return out;
}

namespace {

// A glyph read alone, without its neighbours, is read less confidently than in its line; agreeing
// with the line's reading it need only pass this lower bar.
constexpr int kConfidentCellApart = 50;

}  // namespace

void CellsReading::Recount() {
    text.clear();
    lowest = 100;
    complete = true;
    for (std::size_t k = 0; k < characters.size(); ++k) {
        if (characters[k].empty() || (k < crowded.size() && crowded[k])) complete = false;
        text += characters[k];
        if (k < confidence.size()) lowest = std::min(lowest, confidence[k]);
    }
}

void ReadUnsureCellsAlone(tesseract::TessBaseAPI& api, const PageText& text, const std::vector<InkBlob>& cells,
                          const std::vector<std::string>& first, const std::vector<int>& firstConfidence, const char* whitelist,
                          CellsReading& apart, std::size_t most) {
    const std::size_t n = cells.size();
    if (first.size() != n || firstConfidence.size() != n || apart.characters.size() != n || apart.confidence.size() != n ||
        apart.crowded.size() != n || apart.strayOutside)
        return;
    std::vector<std::size_t> unsure;
    for (std::size_t k = 0; k < n; ++k) {
        // A cell read otherwise apart, yet under the bar, tells nothing against the first reading.
        const bool same = apart.characters[k] == first[k] || apart.characters[k].empty();
        const bool weak = apart.confidence[k] < kConfidentCharacter;
        const bool underBar = firstConfidence[k] < kConfidentCharacter && weak;
        // A cell where the reading apart found a second character beside the first reading's symbol
        // (a wide letter's stroke read as a character of its own) is read alone as well: one
        // character there, the line's, settles it. So it is where the line read that symbol under the
        // bar: the crowded reading apart is no witness either way (a 0's inner dot read as a second
        // character), and the cell read alone must still give the line's symbol above the bar. Nor is
        // one that gave another symbol under the bar beside the second character (a plain 0's ring read
        // as a Q with a fleck).
        const bool crowdedAlike = apart.crowded[k] && (apart.characters[k] == first[k] || weak);
        if (crowdedAlike || (!apart.crowded[k] && (same ? underBar || apart.confidence[k] < kConfidentCellApart : weak))) unsure.push_back(k);
    }
    if (unsure.empty() || unsure.size() > most) return;
    for (const std::size_t k : unsure) {
        const CellsReading alone = ReadCellsApart(api, text, {cells[k]}, whitelist);
        if (!alone.complete || alone.strayOutside || alone.characters.front() != first[k] || alone.confidence.front() < kConfidentCharacter)
            continue;
        apart.characters[k] = first[k];
        apart.confidence[k] = alone.confidence.front();
        apart.crowded[k] = false;
    }
    apart.Recount();
}

namespace {

// The line the value's cells stand on, at cell `k` (the row below their feet), and the cells' middle
// height. The line may slope a little on a page scanned askew: it is the median slope between the
// cells' feet, through their median foot, so that a tail or two do not move it.
double LineFoot(const std::vector<InkBlob>& cells, std::size_t k, double* middleHeight = nullptr) {
    std::vector<double> slopes, heights;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        heights.push_back(cells[i].Height());
        for (std::size_t j = i + 1; j < cells.size(); ++j)
            if (cells[j].left != cells[i].left)
                slopes.push_back(static_cast<double>(cells[j].bottom - cells[i].bottom) / (cells[j].left - cells[i].left));
    }
    const auto median = [](std::vector<double>& v) {
        if (v.empty()) return 0.0;
        std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    const double slope = median(slopes), height = std::max(1.0, median(heights));
    std::vector<double> feet;
    for (const InkBlob& c : cells) feet.push_back(c.bottom - slope * (c.left - cells[k].left));
    if (middleHeight != nullptr) *middleHeight = height;
    return median(feet);
}

// Whether the cell `k` reaches below that line by more than the play of print (a descender's tail).
bool ReachesBelowLine(const std::vector<InkBlob>& cells, std::size_t k) {
    double height = 1;
    const double line = LineFoot(cells, k, &height);
    return cells[k].bottom - line > std::max(2.0, 0.1 * height);
}

}  // namespace

bool CellsFitCharacters(const std::vector<InkBlob>& cells, const std::string& characters) {
    if (cells.size() != characters.size() || cells.size() < 3) return true;
    for (std::size_t i = 0; i < cells.size(); ++i)
        if (characters[i] != 'Q' && characters[i] != 'J' && ReachesBelowLine(cells, i)) return false;
    return true;
}

int InkThreshold(const std::vector<InkBlob>& cells) {
    std::vector<int> cores;
    for (const InkBlob& c : cells) cores.push_back(c.coreGrey);
    if (cores.empty()) return 128;
    std::nth_element(cores.begin(), cores.begin() + static_cast<long>(cores.size() / 2), cores.end());
    return (cores[cores.size() / 2] + 255) / 2;
}

namespace {

// A glyph as ink and paper: the cell's box of the page thresholded at `threshold`.
struct Glyph {
    int width = 0, height = 0, ink = 0;
    std::vector<std::uint8_t> dark;
};

Glyph GlyphOf(const platform::image::GreyImage& page, const InkBlob& cell, int threshold) {
    Glyph g;
    const int x0 = std::max(0, cell.left), y0 = std::max(0, cell.top);
    const int x1 = std::min(page.width, cell.right), y1 = std::min(page.height, cell.bottom);
    g.width = std::max(0, x1 - x0), g.height = std::max(0, y1 - y0);
    g.dark.assign(static_cast<std::size_t>(g.width) * g.height, 0);
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
            if (page.pixels[static_cast<std::size_t>(y0 + y) * page.width + x0 + x] <= threshold) {
                g.dark[static_cast<std::size_t>(y) * g.width + x] = 1;
                ++g.ink;
            }
    return g;
}

// How unlike two glyphs are: the ink that only one of them has, over the ink of both, at the best
// shift by a pixel or two (where a glyph falls between pixels); 1 for glyphs of other sizes.
double Unlikeness(const Glyph& a, const Glyph& b) {
    const int size = std::max({a.width, a.height, b.width, b.height});
    const int play = std::max(2, size / 8);
    if (std::abs(a.width - b.width) > play || std::abs(a.height - b.height) > play || a.ink + b.ink == 0) return 1.0;
    const int cx = (b.width - a.width) / 2, cy = (b.height - a.height) / 2;
    double best = 1.0;
    for (int dy = cy - 1; dy <= cy + 1; ++dy)
        for (int dx = cx - 1; dx <= cx + 1; ++dx) {
            // Only where the two boxes overlap at this shift: a's pixels from `x0` to `x1` on its rows
            // from `y0` to `y1` (whole runs of a row, which the compiler takes many pixels at a time).
            const int y0 = std::max(0, -dy), y1 = std::min(a.height, b.height - dy);
            const int x0 = std::max(0, -dx), x1 = std::min(a.width, b.width - dx);
            int both = 0;
            for (int y = y0; y < y1; ++y) {
                const std::uint8_t* rowA = a.dark.data() + static_cast<std::size_t>(y) * a.width;
                const std::uint8_t* rowB = b.dark.data() + static_cast<std::size_t>(y + dy) * b.width;
                for (int x = x0; x < x1; ++x) both += rowA[x] & rowB[x + dx];
            }
            best = std::min(best, static_cast<double>(a.ink + b.ink - 2 * both) / (a.ink + b.ink));
        }
    return best;
}

// A glyph whose strokes a threshold left a pixel or two wide: hardly any of its ink (a twentieth at
// most) has ink on all four sides, where a stroke of three pixels or more has a core.
constexpr double kThinCore = 0.05;
bool ThinStrokes(const Glyph& g) {
    int core = 0;
    for (int y = 1; y + 1 < g.height; ++y)
        for (int x = 1; x + 1 < g.width; ++x) {
            const auto at = [&](int dx, int dy) { return g.dark[static_cast<std::size_t>(y + dy) * g.width + x + dx] != 0; };
            if (at(0, 0) && at(-1, 0) && at(1, 0) && at(0, -1) && at(0, 1)) ++core;
        }
    return g.ink > 0 && core <= kThinCore * g.ink;
}

// The glyph with its ink grown by a pixel all round (within its box).
Glyph Grown(const Glyph& g) {
    Glyph out = g;
    out.ink = 0;
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) {
            bool ink = false;
            for (int yy = std::max(0, y - 1); yy <= std::min(g.height - 1, y + 1) && !ink; ++yy)
                for (int xx = std::max(0, x - 1); xx <= std::min(g.width - 1, x + 1) && !ink; ++xx)
                    ink = g.dark[static_cast<std::size_t>(yy) * g.width + xx] != 0;
            out.dark[static_cast<std::size_t>(y) * g.width + x] = ink ? 1 : 0;
            out.ink += ink ? 1 : 0;
        }
    return out;
}

// Two thin prints of one symbol (ThinStrokes) differ as they are by up to a third of their ink on the
// one-bit pages measured, where the pixel a stroke fell in decided it; grown by a pixel they stood
// within 0.15 of each other, most within a tenth. Of thin prints of two symbols that far apart as they
// are (more than `kAlikeGlyphs`), none there came within 0.11 grown (a B and an H the nearest). So near,
// a glyph is judged as one its value prints once: its readings, and its shape where it has look-alikes.
constexpr double kThinAlikeGrown = 0.10;

// Grown by a pixel, thin prints of one symbol stood within this of each other on the pages measured
// (on one-bit scans, and a thin face's prints a sub-pixel apart on clean scans, 0.11 to 0.14 there);
// thin prints of two symbols came nearer (a B and an H within 0.11), so it tells no symbol from
// another: it only says that two glyphs so near are not each another symbol than the one read.
constexpr double kThinPrintsGrown = 0.15;

// A cell read apart as another symbol this surely contradicts the first reading: no likeness of its
// glyph to another settles that (on a photocopy's grey a 9 may pass for the value's 0).
constexpr int kContradictingApart = 90;

// A fleck joined to a glyph's edge holds at most this share of the square of the glyph's height in
// ink (18 pixels of a glyph 27 tall): a toner dot or a clump of noise, where a stroke cut off (a Q's
// tail, an E's foot bar) holds more.
constexpr int kJoinedFleckShare = 40;

// The glyph cut down to `width` by `height` where what the cut takes off its edges is no more ink
// than `most` pixels: of the placements of that box within its own, the one that takes the least.
// None where more would go, or where the box is not within its own.
std::optional<Glyph> GlyphCutTo(const Glyph& g, int width, int height, int most) {
    if (width <= 0 || height <= 0 || width > g.width || height > g.height) return std::nullopt;
    int bestX = 0, bestY = 0, least = g.ink + 1;
    for (int y0 = 0; y0 + height <= g.height; ++y0)
        for (int x0 = 0; x0 + width <= g.width; ++x0) {
            int kept = 0;
            for (int y = y0; y < y0 + height; ++y)
                for (int x = x0; x < x0 + width; ++x) kept += g.dark[static_cast<std::size_t>(y) * g.width + x];
            if (g.ink - kept < least) least = g.ink - kept, bestX = x0, bestY = y0;
        }
    if (least > most) return std::nullopt;
    Glyph out;
    out.width = width, out.height = height;
    out.dark.assign(static_cast<std::size_t>(width) * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint8_t d = g.dark[static_cast<std::size_t>(bestY + y) * g.width + bestX + x];
            out.dark[static_cast<std::size_t>(y) * width + x] = d;
            out.ink += d;
        }
    return out;
}

}  // namespace

std::vector<Fellows> CompareFellowGlyphs(const platform::image::GreyImage& page, const std::vector<InkBlob>& cells,
                                         const std::vector<std::string>& symbols, double alikeAt) {
    std::vector<Fellows> out(cells.size(), Fellows::kNone);
    if (symbols.size() != cells.size()) return out;
    if (cells.empty()) return out;
    const int threshold = InkThreshold(cells);
    std::vector<Glyph> glyphs;
    for (const InkBlob& c : cells) glyphs.push_back(GlyphOf(page, c, threshold));
    std::vector<int> thin(cells.size(), -1);  // ThinStrokes, measured where needed
    const auto isThin = [&](std::size_t k) {
        if (thin[k] < 0) thin[k] = ThinStrokes(glyphs[k]) ? 1 : 0;
        return thin[k] == 1;
    };
    // Two prints of one symbol in boxes of other sizes, the larger grown by a fleck joined to its edge
    // (a toner dot at a foot, a noise dot beside a bar): each cut to the box they share, what the cut
    // takes off no more ink than a fleck's, they are alike where they are so cut. The ink cut off is
    // left out of every rival's comparison too: the glyph so cut must be like no glyph of another
    // symbol there, as it is or cut alike, else the cut may have taken the stroke that told the two
    // apart.
    const auto alikeWithoutFleck = [&](std::size_t i, std::size_t j) {
        if (glyphs[i].width == glyphs[j].width && glyphs[i].height == glyphs[j].height) return false;
        const int w = std::min(glyphs[i].width, glyphs[j].width), h = std::min(glyphs[i].height, glyphs[j].height);
        const int tall = std::max(glyphs[i].height, glyphs[j].height), most = tall * tall / kJoinedFleckShare;
        const std::optional<Glyph> a = GlyphCutTo(glyphs[i], w, h, most), b = GlyphCutTo(glyphs[j], w, h, most);
        if (!a || !b || Unlikeness(*a, *b) > alikeAt) return false;
        for (std::size_t r = 0; r < cells.size(); ++r) {
            if (symbols[r].empty() || symbols[r] == symbols[i]) continue;
            const std::optional<Glyph> rival = GlyphCutTo(glyphs[r], w, h, most);
            if (Unlikeness(*a, glyphs[r]) <= alikeAt || (rival && Unlikeness(*a, *rival) <= alikeAt)) return false;
        }
        return true;
    };
    for (std::size_t i = 0; i < cells.size(); ++i)
        for (std::size_t j = 0; j < cells.size(); ++j) {
            if (i == j || symbols[i].empty() || symbols[i] != symbols[j] || out[i] == Fellows::kAlike) continue;
            if (Unlikeness(glyphs[i], glyphs[j]) <= alikeAt) {
                out[i] = Fellows::kAlike;
                continue;
            }
            if (alikeAt >= kAlikeGlyphs && alikeWithoutFleck(i, j)) {
                out[i] = Fellows::kAlike;
                continue;
            }
            if (out[i] == Fellows::kThinAlike) continue;
            const bool thinAlike = alikeAt >= kAlikeGlyphs && isThin(i) && isThin(j) &&
                                   Unlikeness(Grown(glyphs[i]), Grown(glyphs[j])) <= kThinAlikeGrown;
            out[i] = thinAlike ? Fellows::kThinAlike : Fellows::kUnlike;
        }
    return out;
}

Fellows ComparedWithWitnesses(const platform::image::GreyImage& page, const InkBlob& cell, const std::string& symbol,
                              const std::vector<ValueGlyphs>& witnesses) {
    std::vector<InkBlob> cells = {cell};
    std::vector<std::string> symbols = {symbol};
    for (const ValueGlyphs& w : witnesses)
        for (std::size_t j = 0; j < w.cells.size() && w.cells.size() == w.symbols.size(); ++j)
            if (w.symbols[j] == symbol) cells.push_back(w.cells[j]), symbols.push_back(symbol);
    return CompareFellowGlyphs(page, cells, symbols).front();
}

std::vector<bool> AlikeAnotherSymbol(const platform::image::GreyImage& page, const std::vector<InkBlob>& cells,
                                     const std::vector<std::string>& symbols, const std::vector<bool>& witnessOnly,
                                     std::vector<std::string>* likeWitness) {
    std::vector<bool> out(cells.size(), false);
    if (likeWitness != nullptr) likeWitness->assign(cells.size(), std::string());
    if (symbols.size() != cells.size() || cells.empty() || (!witnessOnly.empty() && witnessOnly.size() != cells.size())) return out;
    const auto witness = [&](std::size_t k) { return !witnessOnly.empty() && witnessOnly[k]; };
    // Cells marked for a glyph of a sure value (or near prints of two symbols of doubtful values),
    // which a witness's symbol never overrides.
    std::vector<bool> bySure(cells.size(), false);
    const auto mark = [&](std::size_t k, std::size_t by) {
        out[k] = true;
        if (likeWitness == nullptr) return;
        // Near prints of two symbols of doubtful values, it is no one symbol's look-alike either.
        const bool another = !(*likeWitness)[k].empty() && (*likeWitness)[k] != symbols[by];
        if (!witness(by) || another) bySure[k] = true, (*likeWitness)[k].clear();
        else if (!bySure[k]) (*likeWitness)[k] = symbols[by];
    };
    const int threshold = InkThreshold(cells);
    std::vector<Glyph> glyphs;
    for (const InkBlob& c : cells) glyphs.push_back(GlyphOf(page, c, threshold));
    const std::size_t n = cells.size();
    // Only the distances that can matter are measured (a value's glyphs with the fellows' make
    // thousands of pairs): two glyphs whose ink differs by more than a share cannot come nearer.
    std::vector<double> unlike(n * n, -1.0);
    const auto distance = [&](std::size_t i, std::size_t j) {
        double& d = unlike[i * n + j];
        if (d < 0) d = unlike[j * n + i] = Unlikeness(glyphs[i], glyphs[j]);
        return d;
    };
    const auto inkApart = [&](std::size_t i, std::size_t j) {
        const int a = glyphs[i].ink, b = glyphs[j].ink;
        return a + b == 0 ? 1.0 : std::abs(a - b) / static_cast<double>(a + b);
    };
    for (std::size_t i = 0; i < n; ++i) {
        if (symbols[i].empty() || witness(i)) continue;
        double nearestOther = 2.0;
        std::size_t other = n;
        for (std::size_t j = 0; j < n; ++j) {
            if (j == i || symbols[j].empty() || symbols[j] == symbols[i] || inkApart(i, j) > kAlikeGlyphs) continue;
            const double d = distance(i, j);
            if (d < nearestOther) nearestOther = d, other = j;
        }
        if (other == n || nearestOther > kAlikeGlyphs) continue;
        // Within `kOneGlyph` only two prints of one symbol come: one of the two was misread.
        if (nearestOther <= kOneGlyph) {
            mark(i, other);
            mark(other, i);
            continue;
        }
        // A glyph that stands markedly nearer one read as another symbol than its own symbol's
        // nearest print (a J read as a 3, 0.09 from the value's J and 0.25 from its 3) is a print of
        // that other symbol: it was misread, not the one it stands near.
        bool ownPrint = false, ownNear = false;
        for (std::size_t j = 0; j < n && !ownNear; ++j) {
            if (j == i || symbols[j] != symbols[i] || witness(j)) continue;
            if (ownPrint && inkApart(i, j) >= 2 * nearestOther) continue;
            const double d = distance(i, j);
            ownPrint = ownPrint || d < 1.0;
            ownNear = d < 2 * nearestOther;
        }
        if (ownPrint && !ownNear) mark(i, other);
    }
    return out;
}

bool AloneAndLikeARival(const platform::image::GreyImage& page, const std::vector<InkBlob>& cells, const std::vector<std::string>& symbols,
                        std::size_t at, const std::string& rivals) {
    if (at >= cells.size() || symbols.size() != cells.size()) return false;
    for (std::size_t j = 0; j < cells.size(); ++j)
        if (j != at && symbols[j] == symbols[at]) return false;
    const int threshold = InkThreshold(cells);
    const Glyph glyph = GlyphOf(page, cells[at], threshold);
    double rival = 2.0, other = 2.0;
    for (std::size_t j = 0; j < cells.size(); ++j) {
        if (j == at || symbols[j].empty()) continue;
        const double d = Unlikeness(glyph, GlyphOf(page, cells[j], threshold));
        double& nearest = symbols[j].size() == 1 && rivals.find(symbols[j][0]) != std::string::npos ? rival : other;
        nearest = std::min(nearest, d);
    }
    return rival <= kLikeARival && rival < kMarkedlyNearer * other;
}

namespace {

// A sum in cents ("-12.34" -> -1234), or false when it is no sum.
bool Cents(const std::string& text, long long& cents) {
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) ++i;
    long long value = 0;
    int decimals = -1;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && decimals < 0) {
            decimals = 0;
        } else if (c >= '0' && c <= '9' && decimals < 2 && value < 100000000000000LL) {
            value = value * 10 + (c - '0');
            if (decimals >= 0) ++decimals;
        } else {
            return false;
        }
    }
    if (decimals != 2) return false;
    cents = negative ? -value : value;
    return true;
}

}  // namespace

bool TaxFitsAmount(const std::string& amount, const std::string& tax) {
    long long a = 0, t = 0;
    if (!Cents(amount, a) || !Cents(tax, t)) return false;
    if ((a < 0) != (t < 0) && t != 0) return false;
    a = std::llabs(a), t = std::llabs(t);
    // Rates in tenths of a percent. Each line's tax rounds on its own, so the sum of them may stray a
    // cent from the tax of the amount; at no rate every line's tax is nothing, and so is their sum.
    for (const long long rate : {170, 160, 130, 110, 100, 90, 60, 50, 30, 15, 10, 0}) {
        const long long due = (a * rate + 500) / 1000;
        if (std::llabs(due - t) <= (rate == 0 ? 0 : 1)) return true;
    }
    return false;
}

bool PartnerSinglesOut(const std::string& sum, const std::vector<std::size_t>& places,
                       const std::function<bool(const std::string&)>& fits) {
    std::vector<std::pair<std::size_t, char>> rivals;
    for (const std::size_t place : places) {
        if (place >= sum.size() || sum[place] < '0' || sum[place] > '9') return false;
        for (const char* d = kDigitTakenFor[sum[place] - '0']; *d != '\0'; ++d) rivals.emplace_back(place, *d);
    }
    return PartnerRefutesRivals(sum, rivals, fits);
}

bool PartnerRefutesRivals(const std::string& sum, const std::vector<std::pair<std::size_t, char>>& rivals,
                          const std::function<bool(const std::string&)>& fits) {
    if (!fits(sum)) return false;
    for (const auto& [place, digit] : rivals) {
        if (place >= sum.size()) return false;
        std::string other = sum;
        other[place] = digit;
        if (fits(other)) return false;
    }
    return true;
}

std::string SumWithPointLostToRule(const std::vector<InkBlob>& cells, const CellsReading& apart, const std::vector<ErasedRule>& crossing) {
    const std::size_t n = cells.size();
    if (n < 4 || crossing.empty() || !apart.complete || apart.strayOutside || apart.characters.size() != n || apart.confidence.size() != n ||
        apart.crowded.size() != n || apart.characters[0] != "¥")
        return {};
    std::string value;
    for (std::size_t k = 1; k < n; ++k) {
        const std::string& c = apart.characters[k];
        if (c.size() != 1 || !std::isdigit(static_cast<unsigned char>(c[0])) || apart.crowded[k] || apart.confidence[k] < kConfidentCharacter)
            return {};
        if (k + 2 == n) value += '.';
        value += c;
    }
    const auto median = [](std::vector<int> v) {
        std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    // The digits' pitch and the gaps between them, the point's place left out.
    std::vector<int> pitches, gaps, bottoms, heights;
    for (std::size_t k = 1; k < n; ++k) {
        bottoms.push_back(cells[k].bottom), heights.push_back(cells[k].Height());
        if (k + 1 == n || k + 3 == n) continue;
        pitches.push_back(cells[k + 1].left - cells[k].left);
        gaps.push_back(cells[k + 1].left - cells[k].right);
    }
    const int pitch = median(pitches), gap = median(gaps), foot = median(bottoms), height = median(heights);
    const int left = cells[n - 3].right, right = cells[n - 2].left;
    const int wider = right - left - gap;
    if (pitch <= 0 || 5 * wider < pitch || 4 * wider > 5 * pitch) return {};
    // Nor is there room for a digit lost beside the "¥" (a 1 whose stem an upright rule took).
    gaps.push_back(cells[1].left - cells[0].right);
    for (const int g : gaps)
        if (g - gap > wider / 2) return {};
    const bool lost = std::any_of(crossing.begin(), crossing.end(), [&](const ErasedRule& r) {
        return r.left < right && r.right > left && r.top <= foot && r.bottom >= foot - height / 4;
    });
    return lost ? value : std::string{};
}

SumsHeld SumsHeldTogether(const std::string& amount, const std::vector<std::size_t>& amountPlaces, const std::string& tax,
                          const std::vector<std::size_t>& taxPlaces, const std::vector<std::string>& amountRivals,
                          const std::vector<std::string>& taxRivals) {
    SumsHeld held;
    long long readTax = 0, ignored = 0;
    if (!TaxFitsAmount(amount, tax) || !Cents(tax, readTax) || !Cents(amount, ignored)) return held;
    const bool amountListed = amountRivals.empty() || amountRivals.size() == amountPlaces.size();
    if (!amountListed || (!taxRivals.empty() && taxRivals.size() != taxPlaces.size())) return held;
    const auto digitAt = [](const std::string& sum, std::size_t k) { return k < sum.size() && sum[k] >= '0' && sum[k] <= '9'; };
    // The digits each place in question may hold: the one read and its rivals, or any.
    const auto choices = [](const std::string& sum, std::size_t k, const std::vector<std::string>& rivals,
                            std::size_t i) { return rivals.empty() ? std::string("0123456789") : sum[k] + rivals[i]; };
    std::vector<std::string> amountChoices;
    long long combinations = 1;
    for (std::size_t i = 0; i < amountPlaces.size(); ++i) {
        if (!digitAt(amount, amountPlaces[i])) return held;
        amountChoices.push_back(choices(amount, amountPlaces[i], amountRivals, i));
        combinations *= static_cast<long long>(amountChoices.back().size());
        if (combinations > 100000) return held;
    }
    // The tax's digits as printed, sign and point left out, and the digits each may hold (only the one
    // read where it is not in question).
    std::string taxDigits;
    std::vector<std::string> allowed;
    for (std::size_t k = 0; k < tax.size(); ++k)
        if (digitAt(tax, k)) {
            taxDigits += tax[k];
            const auto at = std::find(taxPlaces.begin(), taxPlaces.end(), k);
            const std::size_t i = static_cast<std::size_t>(at - taxPlaces.begin());
            allowed.push_back(at == taxPlaces.end() ? std::string(1, tax[k]) : choices(tax, k, taxRivals, i));
        }
    for (const std::size_t k : taxPlaces)
        if (!digitAt(tax, k)) return held;
    // Whether a tax (cents, no sign) prints, padded with 0s to the printed tax's count of digits, with
    // a digit each place may hold.
    const auto taxLike = [&](long long cents) {
        if (cents < 0) return false;
        std::string d = std::to_string(cents);
        while (d.size() < 3) d.insert(d.begin(), '0');
        if (d.size() > taxDigits.size()) return false;
        d.insert(d.begin(), taxDigits.size() - d.size(), '0');
        for (std::size_t k = 0; k < d.size(); ++k)
            if (allowed[k].find(d[k]) == std::string::npos) return false;
        return true;
    };
    held.amount = held.tax = true;
    std::string variant = amount;
    const std::size_t n = amountPlaces.size();
    for (long long c = 0; c < combinations && (held.amount || held.tax); ++c) {
        long long rest = c;
        for (std::size_t i = 0; i < n; ++i) {
            const long long m = static_cast<long long>(amountChoices[i].size());
            variant[amountPlaces[i]] = amountChoices[i][static_cast<std::size_t>(rest % m)];
            rest /= m;
        }
        long long a = 0;
        if (!Cents(variant, a)) continue;
        a = std::llabs(a);
        for (const long long rate : {170, 160, 130, 110, 100, 90, 60, 50, 30, 15, 10, 0}) {
            const long long due = (a * rate + 500) / 1000;
            for (long long t = due - 1; t <= due + 1; ++t) {
                if (!taxLike(t)) continue;
                if (variant != amount) held.amount = false;
                if (t != std::llabs(readTax)) held.tax = false;
            }
        }
    }
    return held;
}

bool PrintOfFellow(const platform::image::GreyImage& page, const InkBlob& cell, const std::string& symbol,
                   const std::vector<ValueGlyphs>& fellows) {
    std::vector<InkBlob> all = {cell};
    for (const ValueGlyphs& f : fellows)
        if (f.cells.size() == f.symbols.size()) all.insert(all.end(), f.cells.begin(), f.cells.end());
    const int threshold = InkThreshold(all);
    const Glyph glyph = GlyphOf(page, cell, threshold);
    for (const ValueGlyphs& f : fellows)
        for (std::size_t j = 0; j < f.cells.size() && f.cells.size() == f.symbols.size(); ++j) {
            if (f.symbols[j] != symbol) continue;
            const Glyph other = GlyphOf(page, f.cells[j], threshold);
            if (std::abs(glyph.width - other.width) <= 1 && std::abs(glyph.height - other.height) <= 1 && Unlikeness(glyph, other) <= kOneGlyph)
                return true;
        }
    return false;
}

namespace {
// Whether the glyph's own shape confirms it as `symbol` and refutes it as `other` (below).
bool ShapeTellsFrom(const platform::image::GreyImage& page, const std::vector<InkBlob>& cells, std::size_t k, const std::string& symbol,
                    const std::string& other);

// The symbols of a taxpayer id's alphabet a reader may take `symbol` for: letters and digits of one
// shape (B and 8, D and Q and 0, G and 6, J and 7 and T, E and F), a stroke lost or added (a serifed 1
// and a 4 or a 7, a 3 and an 8 or a 9), outlines alike (M, N, H and W).
const char* MistakenFor(char symbol) {
    switch (symbol) {
        case '0': return "DQ869UCG";
        case '1': return "74JTL";
        case '2': return "7371";
        case '3': return "8592J";
        case '4': return "1A9Y";
        case '5': return "6389";
        case '6': return "58G0EB";
        case '7': return "1TJ2Y";
        case '8': return "B3069";
        case '9': return "80Q435";
        case 'A': return "4RH";
        case 'B': return "8ERP3D";
        case 'C': return "G0E";
        case 'D': return "0QB";
        case 'E': return "FB6CL";
        case 'F': return "EPT";
        case 'G': return "6C0Q";
        case 'H': return "NMKWA";
        case 'J': return "73T1U";
        case 'K': return "XRH";
        case 'L': return "1E";
        case 'M': return "NHW";
        case 'N': return "MHW";
        case 'P': return "RFB";
        case 'Q': return "0D9G";
        case 'R': return "BPKA";
        case 'T': return "7J1YF";
        case 'U': return "J0W";
        case 'W': return "MNUH";
        case 'X': return "KY";
        case 'Y': return "TX47";
        default: return "";
    }
}

// The characters of taxpayer ids (unified social credit codes leave out I, O, S, V and Z).
constexpr char kIdAlphabet[] = "0123456789ABCDEFGHJKLMNPQRTUWXY";

// The symbols of a taxpayer id's alphabet that a fleck of toner on a print makes look like `symbol`.
// A fleck is a dot a few pixels across: it closes a gap, a hook or a loop, or stubs a stroke a little
// longer, and takes no ink away. It closes a C's mouth into a G's spur or a 0's ring, a J's hook into
// a U or a 3, a 3's open side into an 8's or a 9's loop, a 5's or a G's mouth into a 6's loop, fills
// an 8's waist into a B's stem, stubs a 0's foot into a Q's tail (a 9's, a D's and a G's as well), a
// 1's flag or foot into a 7's or a T's bar or an L's foot, a 1's, a 7's or a T's foot into a J's hook,
// a serif F's foot into an E's, and joins the serifs of its bars into a P's bowl; a 0 and a D are
// taken for each other as they are. No fleck makes any other symbol: what tells it from every other is
// a whole stroke no fleck is as large as (an H's bar, an N's or an X's diagonals, an R's leg, an A's
// legs, a 4's crossbar), or the lack of ink the others have.
const char* MadeByAFleck(char symbol) {
    switch (symbol) {
        case '0': return "CD";
        case '3': return "J";
        case '6': return "5G";
        case '7': return "1";
        case '8': return "369B";
        case '9': return "3";
        case 'B': return "8";
        case 'D': return "0";
        case 'E': return "F";
        case 'G': return "C";
        case 'J': return "17T";
        case 'L': return "1";
        case 'P': return "F";
        case 'Q': return "09DG";
        case 'T': return "1";
        case 'U': return "J";
        default: return "";
    }
}

}  // namespace

bool FleckCannotMake(char symbol) {
    return symbol != '\0' && std::strchr(kIdAlphabet, symbol) != nullptr && *MadeByAFleck(symbol) == '\0';
}

bool CheckSettlesTwo(const std::vector<std::string>& first, const CellsReading& apart, std::size_t a, std::size_t b,
                     const std::string& offeredA, const std::string& offeredB, bool fleckA, bool fleckB) {
    static const std::string alphabet = kIdAlphabet;
    std::string id;
    for (const std::string& c : first) {
        if (c.size() != 1) return false;
        id += c;
    }
    if (id.size() != 18 || a >= id.size() || b >= id.size() || a == b || !TaxpayerIdHolds(id)) return false;
    for (const std::size_t k : {a, b})
        for (const char c : alphabet) {
            std::string other = id;
            other[k] = c;
            if (c != id[k] && TaxpayerIdHolds(other)) return false;
        }
    // The cell's own symbol among what another reading offered is no rival: the number as read holds.
    const auto rivals = [&](std::size_t k, const std::string& offered, bool fleck) {
        std::string r = fleck ? MadeByAFleck(id[k]) : MistakenFor(id[k]);
        if (k < apart.characters.size() && apart.characters[k].size() == 1 && apart.characters[k][0] != id[k]) r += apart.characters[k];
        for (const char c : offered)
            if (c != id[k]) r += c;
        return r;
    };
    const std::string ra = rivals(a, offeredA, fleckA), rb = rivals(b, offeredB, fleckB);
    for (const char x : ra)
        for (const char y : rb) {
            std::string other = id;
            other[a] = x, other[b] = y;
            if (TaxpayerIdHolds(other)) return false;
        }
    return true;
}

namespace {

// Whether an 18-character taxpayer id (`id`, its check holding) whose check character is itself in
// question would hold as well with one of its other characters misread as a look-alike and its check
// character taken for what its glyph may be (a look-alike of it, or its reading in `apart`): two
// readings of the number then hold, and the check vouches for neither. Only the characters nothing
// but their readings confirms (`unwitnessed`: no other glyph of the number read as their symbol to
// look like) are asked: a mono face's T and 7 read alike twice, its J and U at the check's place.
bool CheckCellLeavesLookAlike(const std::string& id, const CellsReading& apart, const std::vector<bool>& unwitnessed) {
    const std::size_t last = id.size() - 1;
    std::string rivals = MistakenFor(id[last]);
    if (last < apart.characters.size() && apart.characters[last].size() == 1 && apart.characters[last][0] != id[last])
        rivals += apart.characters[last];
    for (std::size_t k = 0; k < last && k < unwitnessed.size(); ++k) {
        if (!unwitnessed[k]) continue;
        for (const char x : std::string(MistakenFor(id[k])))
            for (const char y : rivals) {
                std::string other = id;
                other[k] = x, other[last] = y;
                if (TaxpayerIdHolds(other)) return true;
            }
    }
    return false;
}

// Rows of the page (`top` to `bottom`, exclusive) a rule lay on.
struct RuleRows {
    int top = 0, bottom = 0;
};

// The rows the rules across a cell lay on where they crossed it (a stretch's box may span more, drawn
// aslant): those where the erasing took ink (dark at `threshold` on `withRules`, not on `page`) along a
// third of the cell's width or more, from three rows above it to three below. Whether any rule there
// was upright (its columns are no rows), and whether the rows reached the cell's top or its foot.
// `thickness` counts those rows; `reach` those and the rows further out where such a band went on
// unbroken past them (in `hidden` too): a rule along the top or the foot may have taken rows of the
// printed digit beyond the box the erasing left it (a 4's apex, a 2's crown), as many as the band's.
struct RowsTaken {
    std::vector<RuleRows> hidden;
    bool upright = false, topLost = false, footLost = false;
    int thickness = 0, reach = 0;
};

RowsTaken RowsRulesTook(const platform::image::GreyImage& page, const platform::image::GreyImage& withRules, const InkBlob& cell,
                        const std::vector<ErasedRule>& rules, int threshold) {
    RowsTaken out;
    const auto dark = [&](const platform::image::GreyImage& image, int x, int y) {
        return image.pixels[static_cast<std::size_t>(y) * image.width + x] <= threshold;
    };
    const auto taken = [&](int y) {
        int n = 0;
        for (int x = std::max(0, cell.left); x < std::min(page.width, cell.right); ++x) n += dark(withRules, x, y) && !dark(page, x, y);
        return 3 * n >= cell.Width();
    };
    for (const ErasedRule& r : rules) {
        if (r.left >= cell.right + 2 || r.right <= cell.left - 2 || r.top >= cell.bottom + 2 || r.bottom <= cell.top - 2) continue;
        if (r.right - r.left < r.bottom - r.top) {
            out.upright = true;
            continue;
        }
        const int nearFrom = std::max({0, r.top, cell.top - 3}), nearTo = std::min({page.height, r.bottom, cell.bottom + 3});
        int from = nearFrom, to = nearTo;
        if (from < to && taken(from))
            while (from > std::max(0, r.top) && taken(from - 1)) --from;
        if (from < to && taken(to - 1))
            while (to < std::min(page.height, r.bottom) && taken(to)) ++to;
        for (int y = from; y < to; ++y) {
            if (!taken(y)) continue;
            if (!out.hidden.empty() && out.hidden.back().bottom == y) ++out.hidden.back().bottom;
            else out.hidden.push_back({y, y + 1});
            ++out.reach;
            if (y < nearFrom || y >= nearTo) continue;
            ++out.thickness;
            out.topLost = out.topLost || (y >= cell.top - 1 && y <= cell.top + 1);
            out.footLost = out.footLost || (y >= cell.bottom - 2 && y <= cell.bottom);
        }
    }
    return out;
}

// Whether the rows so taken lie along the cell's foot alone, in one band over a fifth of the printed
// character at most (its height is the cell's and the `band` rows of it the rule took, the band's rows
// below the cell being the rule's alone).
bool FootBandOnly(const RowsTaken& taken, const InkBlob& cell, int band) {
    return !taken.upright && !taken.topLost && taken.footLost && taken.hidden.size() == 1 && 5 * band <= cell.Height() + band;
}

// How unlike the glyph of `cell` and a fellow's glyph `other` are outside the page rows `hidden`: the
// ink only one of them has over the ink of both, at the best shift by a pixel, the fellow's box set
// on the cell's by `edge` (-1 tops, 1 feet, 0 middles) and moved `shift` columns right of there. 1
// where too little is left to compare. With `across`, the same with `hidden` columns of the page
// instead, `edge` setting the boxes' left sides on each other (-1), their right sides (1) or their
// middles (0).
double UnlikenessBesideRows(const platform::image::GreyImage& page, int threshold, const InkBlob& cell,
                            const Glyph& other, const std::vector<RuleRows>& hidden, int edge, bool across = false,
                            int shift = 0) {
    const int cw = cell.Width(), ch = cell.Height();
    const auto isHidden = [&](int at) {
        return std::any_of(hidden.begin(), hidden.end(), [&](const RuleRows& r) { return at >= r.top - 1 && at < r.bottom + 1; });
    };
    const auto mine = [&](int x, int y) {
        return x >= cell.left && x < cell.right && y >= cell.top && y < cell.bottom && x >= 0 && y >= 0 && x < page.width &&
               y < page.height && page.pixels[static_cast<std::size_t>(y) * page.width + x] <= threshold;
    };
    const int rowEdge = across ? 0 : edge, columnEdge = across ? edge : 0;
    const int baseX = shift + (columnEdge < 0   ? cell.left
                               : columnEdge > 0 ? cell.right - other.width
                                                : cell.left + (cw - other.width) / 2);
    const int baseY = rowEdge < 0 ? cell.top : rowEdge > 0 ? cell.bottom - other.height : cell.top + (ch - other.height) / 2;
    double best = 1.0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int ox = baseX + dx, oy = baseY + dy;
            const auto theirs = [&](int x, int y) {
                const int i = x - ox, j = y - oy;
                return i >= 0 && j >= 0 && i < other.width && j < other.height && other.dark[static_cast<std::size_t>(j) * other.width + i] != 0;
            };
            const int left = std::min(cell.left, ox), right = std::max(cell.right, ox + other.width);
            const int top = std::min(cell.top, oy), bottom = std::max(cell.bottom, oy + other.height);
            int a = 0, b = 0, both = 0, rows = 0, columns = 0;
            for (int y = top; y < bottom; ++y) {
                if (!across && isHidden(y)) continue;
                if (y >= oy && y < oy + other.height) ++rows;
                for (int x = left; x < right; ++x) {
                    if (across && isHidden(x)) continue;
                    const bool m = mine(x, y), t = theirs(x, y);
                    a += m, b += t, both += m && t;
                }
            }
            for (int x = ox; x < ox + other.width; ++x) columns += !(across && isHidden(x));
            // Two thirds of the fellow's rows at least must be left to compare: no more are left where a
            // rule a sixth as thick as a small face runs through its middle. Half its columns: an upright
            // rule through a narrow digit takes its middle columns and the one either side of them, and
            // what is left holds both its sides, whose strokes tell the digits apart.
            const bool columnsLeft = across ? 2 * columns >= other.width : 3 * columns >= 2 * other.width;
            if (3 * rows < 2 * other.height || !columnsLeft || a + b == 0) continue;
            best = std::min(best, static_cast<double>(a + b - 2 * both) / (a + b));
        }
    return best;
}

// How wide the ink of a glyph stands outside the page rows `hidden` (and the row either side of each),
// its first row set on the page's row `top` (0 where no ink is left), and in `first` where given the
// glyph's column that ink starts in: the rows a rule lay on may have held the glyph's widest stroke (a
// 4's bar), which the erasing took, or hold grains of the rule beside it, so that the box of what the
// erasing left is no measure of the printed glyph's width there.
int InkWidthBesideRows(const Glyph& glyph, int top, const std::vector<RuleRows>& hidden, int* first = nullptr) {
    int from = glyph.width, to = -1;
    for (int j = 0; j < glyph.height; ++j) {
        const int y = top + j;
        if (std::any_of(hidden.begin(), hidden.end(),
                        [&](const RuleRows& r) { return y >= r.top - 1 && y < r.bottom + 1; }))
            continue;
        for (int i = 0; i < glyph.width; ++i)
            if (glyph.dark[static_cast<std::size_t>(j) * glyph.width + i] != 0)
                from = std::min(from, i), to = std::max(to, i);
    }
    if (first != nullptr) *first = from;
    return to < from ? 0 : to - from + 1;
}

}  // namespace

bool FootAloneLostToRules(const platform::image::GreyImage& page, const platform::image::GreyImage& withRules, const InkBlob& cell,
                          const std::vector<ErasedRule>& rules) {
    if (withRules.width != page.width || withRules.height != page.height) return false;
    const RowsTaken taken = RowsRulesTook(page, withRules, cell, rules, InkThreshold({cell}));
    // Rows taken only below the cell, a row or more under its ink, were the rule's alone.
    const bool below = taken.hidden.size() == 1 && taken.hidden.front().top > cell.bottom;
    return !taken.upright && (taken.hidden.empty() || below || FootBandOnly(taken, cell, taken.thickness));
}

namespace {

// Whether the rule runs across the cell or within `margin` pixels of it.
bool RuleNear(const ErasedRule& r, const InkBlob& c, int margin) {
    return r.left < c.right + margin && r.right > c.left - margin && r.top < c.bottom + margin && r.bottom > c.top - margin;
}

// The fellows' prints of one character each that no rule of `rules` runs across, and the ink
// threshold of those prints with `cell`.
struct PrintsOffRules {
    std::vector<std::pair<char, InkBlob>> prints;
    int threshold = 0;
};

PrintsOffRules FellowPrintsOffRules(const InkBlob& cell, const std::vector<ValueGlyphs>& fellows, const std::vector<ErasedRule>& rules) {
    PrintsOffRules out;
    std::vector<InkBlob> all = {cell};
    for (const ValueGlyphs& f : fellows)
        for (std::size_t j = 0; j < f.cells.size() && f.cells.size() == f.symbols.size(); ++j) {
            if (f.symbols[j].size() != 1) continue;
            if (std::any_of(rules.begin(), rules.end(), [&](const ErasedRule& r) { return RuleNear(r, f.cells[j], 1); })) continue;
            all.push_back(f.cells[j]);
            out.prints.emplace_back(f.symbols[j][0], f.cells[j]);
        }
    out.threshold = InkThreshold(all);
    return out;
}

}  // namespace

bool PrintOfFellowBesideRules(const platform::image::GreyImage& page, const platform::image::GreyImage& withRules, const InkBlob& cell,
                              char digit, const char* rivals, const std::vector<ValueGlyphs>& fellows, const std::vector<ErasedRule>& rules,
                              bool everyRivalShown) {
    const PrintsOffRules off = FellowPrintsOffRules(cell, fellows, rules);
    const std::vector<std::pair<char, InkBlob>>& prints = off.prints;
    const int threshold = off.threshold;
    if (withRules.width != page.width || withRules.height != page.height) return false;
    // An upright rule takes columns, which this comparison does not leave out.
    const RowsTaken taken = RowsRulesTook(page, withRules, cell, rules, threshold);
    const std::vector<RuleRows>& hidden = taken.hidden;
    const bool topLost = taken.topLost, footLost = taken.footLost;
    const int thickness = taken.thickness;
    if (taken.upright || hidden.empty() || (topLost && footLost)) return false;
    const int edge = topLost ? 1 : footLost ? -1 : 0;
    // The same print of a digit, its box the fellow's but for the rows a rule along its edge took. Boxes
    // of other widths may still be: the ink of both beside the rule's rows must then be as wide.
    int ownFirst = 0;
    const int ownWidth = InkWidthBesideRows(GlyphOf(page, cell, threshold), cell.top, hidden, &ownFirst);
    const auto topOf = [&](const InkBlob& other) {
        return edge < 0   ? cell.top
               : edge > 0 ? cell.bottom - other.Height()
                          : cell.top + (cell.Height() - other.Height()) / 2;
    };
    const auto sized = [&](const InkBlob& other) {
        const int lost = other.Height() - cell.Height();
        if (edge == 0 ? std::abs(lost) > 1 : lost < -1 || lost > taken.reach + 1) return false;
        if (std::abs(cell.Width() - other.Width()) <= 1) return true;
        const int otherWidth = InkWidthBesideRows(GlyphOf(page, other, threshold), topOf(other), hidden);
        return ownWidth > 0 && otherWidth > 0 && std::abs(ownWidth - otherWidth) <= 1;
    };
    // The rule's rows may have held the digit's widest stroke (a 1's base): the box of what the erasing
    // left is then narrower than a print's, and a print centred on it stands aside of the glyph by half
    // that stroke's overhang. A print of another width is set instead with the middle of its ink beside
    // the rule's rows on the middle of the glyph's there, the digit's own prints and its rivals' alike.
    const auto unlikeness = [&](const InkBlob& other) {
        const Glyph glyph = GlyphOf(page, other, threshold);
        int shift = 0, otherFirst = 0;
        const int otherWidth = InkWidthBesideRows(glyph, topOf(other), hidden, &otherFirst);
        if (std::abs(cell.Width() - other.Width()) > 1 && ownWidth > 0 && otherWidth > 0)
            shift = (2 * ownFirst + ownWidth - 2 * otherFirst - otherWidth) / 2 - (cell.Width() - other.Width()) / 2;
        return UnlikenessBesideRows(page, threshold, cell, glyph, hidden, edge, false, shift);
    };
    // The rows of the printed digit the rule took: those beside the cell, or every row of the band where
    // the nearest print of its own stands taller than those leave room for.
    double nearestOwn = 2.0;
    int band = thickness;
    for (const auto& [symbol, other] : prints)
        if (symbol == digit && sized(other)) {
            const double unlike = unlikeness(other);
            if (unlike < nearestOwn) nearestOwn = unlike, band = other.Height() - cell.Height() > thickness + 1 ? taken.reach : thickness;
        }
    // A rule along the foot alone, over a fifth of the printed digit at most, took strokes no two digits
    // differ by alone (a 2's base, the foot of an arc): what is left is a print of the digit's own above
    // it, and a rival without a print among the fellows is no other digit's either.
    const bool footOnly = edge == -1 && FootBandOnly(taken, cell, band);
    // Only two prints of one symbol come within `kOneGlyph`. The noise of a rough page may set a print
    // further from its fellows' (within `kAlikeGlyphs`): beside a rule along one band of its rows, over a
    // quarter of the printed digit at most, it is still theirs where every digit it could pass for has
    // prints, each more than twice as far and further than `kAlikeGlyphs` (a 0 whose top the rule took
    // lies nearer a print of a 0 so cut, noise and all, than of any 6, 8 or 9 so cut).
    const bool narrowBand = hidden.size() == 1 && 4 * band <= cell.Height() + band;
    const bool print = nearestOwn <= kOneGlyph;
    if (!print && !((footOnly || narrowBand) && nearestOwn <= kAlikeGlyphs)) return false;
    const double apart = print ? 2 * kOneGlyph : std::max(2 * nearestOwn, kAlikeGlyphs);
    // Each rival print must stand clearly apart, whatever its size.
    for (const char* r = rivals; *r != '\0'; ++r) {
        bool witnessed = false;
        for (const auto& [symbol, other] : prints) {
            if (symbol != *r) continue;
            witnessed = true;
            if (unlikeness(other) <= apart) return false;
        }
        if (!witnessed && (everyRivalShown || !(footOnly && print))) return false;
    }
    return true;
}

bool PrintOfFellowBesideUprightRule(const platform::image::GreyImage& page, const platform::image::GreyImage& withRules, const InkBlob& rawCell,
                                    char digit, const char* rivals, const std::vector<ValueGlyphs>& fellows, const std::vector<ErasedRule>& rules) {
    InkBlob cell = rawCell;
    if (withRules.width != page.width || withRules.height != page.height || *rivals == '\0') return false;
    const PrintsOffRules off = FellowPrintsOffRules(cell, fellows, rules);
    const std::vector<std::pair<char, InkBlob>>& prints = off.prints;
    const int threshold = off.threshold;
    const auto dark = [&](const platform::image::GreyImage& image, int x, int y) {
        return image.pixels[static_cast<std::size_t>(y) * image.width + x] <= threshold;
    };
    // A rule across that ends at the upright one (the frame's corner) and reaches into the cell's box
    // only within the upright rule's columns took nothing of the digit beside them: its erasing left
    // every pixel of the cell outside those columns as it was.
    const auto isUpright = [](const ErasedRule& r) { return r.right - r.left < r.bottom - r.top; };
    const auto tookBesideUpright = [&](const ErasedRule& across) {
        const int left = std::max({0, cell.left, across.left});
        const int right = std::min({page.width, cell.right, across.right});
        for (int y = std::max({0, cell.top, across.top}); y < std::min({page.height, cell.bottom, across.bottom}); ++y)
            for (int x = left; x < right; ++x) {
                const bool inUpright = std::any_of(rules.begin(), rules.end(), [&](const ErasedRule& r) {
                    return isUpright(r) && RuleNear(r, cell, 2) && x >= r.left - 1 && x < r.right + 1;
                });
                if (!inUpright && dark(withRules, x, y) && !dark(page, x, y)) return true;
            }
        return false;
    };
    // One upright rule, and no other rule that took ink of the cell: the rows its erasing took in each
    // column from three columns left of the cell to three right of it.
    std::vector<int> takenIn;
    int from = 0;
    int upright = 0;
    for (const ErasedRule& r : rules) {
        if (!RuleNear(r, cell, 2) || (!isUpright(r) && !tookBesideUpright(r))) continue;
        if (!isUpright(r) || ++upright > 1) return false;
        from = std::max({0, r.left, cell.left - 3});
        for (int x = from; x < std::min({page.width, r.right, cell.right + 3}); ++x) {
            int taken = 0;
            for (int y = std::max(0, cell.top); y < std::min(page.height, cell.bottom); ++y) taken += dark(withRules, x, y) && !dark(page, x, y);
            takenIn.push_back(taken);
        }
    }
    if (upright == 0) return false;
    // The columns left out: those where the erasing took ink over a third of the cell's rows or more.
    // Where it took less from every column (a digit beside the rule, only the tips of its strokes
    // reaching into it), those it took any ink of; where it took none, the glyph is whole and compared
    // whole.
    std::vector<RuleRows> hidden;
    int thickness = 0;
    bool leftLost = false, rightLost = false;
    const bool third = std::any_of(takenIn.begin(), takenIn.end(), [&](int t) { return 3 * t >= cell.Height(); });
    for (std::size_t i = 0; i < takenIn.size(); ++i) {
        if (third ? 3 * takenIn[i] < cell.Height() : takenIn[i] == 0) continue;
        const int x = from + static_cast<int>(i);
        if (!hidden.empty() && hidden.back().bottom == x) ++hidden.back().bottom;
        else hidden.push_back({x, x + 1});
        ++thickness;
        leftLost = leftLost || (x >= cell.left - 2 && x <= cell.left);
        rightLost = rightLost || (x >= cell.right - 1 && x <= cell.right + 1);
    }
    if (hidden.size() > 1 || (leftLost && rightLost)) return false;
    // The erasing may leave grains of the rule within its columns, above or below the glyph: a row whose
    // ink lies only there is no row of the glyph. A row with no ink at all is the edge of the cell's
    // box, as it is of the fellows' (their boxes are the blobs', darker or fainter ink alike).
    const auto grainsOnly = [&](int y) {
        if (hidden.empty()) return false;
        bool inside = false;
        for (int x = std::max(0, cell.left); x < std::min(page.width, cell.right); ++x) {
            if (!dark(page, x, y)) continue;
            if (x < hidden[0].top - 1 || x >= hidden[0].bottom + 1) return false;
            inside = true;
        }
        return inside;
    };
    while (cell.bottom - cell.top > 1 && grainsOnly(cell.top)) ++cell.top;
    while (cell.bottom - cell.top > 1 && grainsOnly(cell.bottom - 1)) --cell.bottom;
    // Where the rule took the box's edge, the cell is set on the fellow's by its other one.
    const int edge = rightLost ? -1 : leftLost ? 1 : 0;
    const auto sized = [&](const InkBlob& other) {
        if (std::abs(cell.Height() - other.Height()) > 1) return false;
        const int lost = other.Width() - cell.Width();
        return edge == 0 ? std::abs(lost) <= 1 : lost >= -1 && lost <= thickness + 1;
    };
    double nearestOwn = 2.0;
    for (const auto& [symbol, other] : prints)
        if (symbol == digit && sized(other))
            nearestOwn = std::min(nearestOwn, UnlikenessBesideRows(page, threshold, cell, GlyphOf(page, other, threshold), hidden, edge, true));
    if (nearestOwn > kOneGlyph) return false;
    // Each rival must have prints, every one clearly apart, the same columns left out.
    for (const char* r = rivals; *r != '\0'; ++r) {
        bool witnessed = false;
        for (const auto& [symbol, other] : prints) {
            if (symbol != *r) continue;
            witnessed = true;
            if (UnlikenessBesideRows(page, threshold, cell, GlyphOf(page, other, threshold), hidden, edge, true) <= 2 * kOneGlyph) return false;
        }
        if (!witnessed) return false;
    }
    return true;
}

namespace {

// A B and an 8 lie nearer each other than two prints of one symbol may: a glyph of either looks like
// the other's prints as often as not, and its likeness to one of them witnesses nothing against the
// other, where a stem against a curve, down its left side, tells them apart plainly.
bool BAndEight(const std::string& a, const std::string& b) { return (a == "B" && b == "8") || (a == "8" && b == "B"); }

}  // namespace

bool ReadingsAgree(const platform::image::GreyImage& page, const std::vector<InkBlob>& cells, const std::vector<std::string>& first,
                   const CellsReading& apart, bool checked, std::string& why, const std::vector<ValueGlyphs>& fellows,
                   std::size_t leftToCheck, std::vector<std::size_t>* leftToTheCheck, bool printSettles) {
    why = "read apart as \"" + apart.text + "\"";
    if (apart.strayOutside || first.size() != cells.size() || apart.characters.size() != cells.size()) return false;
    // A glyph unlike every other read as its symbol in the value was misread in one of them; with a
    // check character that holds it is the one cell the check may settle (see below).
    std::vector<Fellows> alikeInValue = CompareFellowGlyphs(page, cells, first);
    // Unless it is a print of a glyph of the fellow values read as its symbol: then it is that symbol,
    // and the value's others read so differ from it by the noise along their edges.
    for (std::size_t k = 0; k < cells.size(); ++k)
        if (alikeInValue[k] == Fellows::kUnlike && PrintOfFellow(page, cells[k], first[k], fellows)) alikeInValue[k] = Fellows::kAlike;
    std::string unlike;
    for (std::size_t k = 0; k < cells.size(); ++k)
        if (alikeInValue[k] == Fellows::kUnlike) {
            unlike = "a glyph unlike the value's others read as \"" + first[k] + "\"";
            if (!checked) {
                why = unlike;
                return false;
            }
        }
    // A glyph that looks like another of the value read as another symbol was misread in one of them
    // (a 6 read as an E in its line and apart alike, beside the value's own 6).
    const std::vector<bool> likeAnother = AlikeAnotherSymbol(page, cells, first);
    for (std::size_t k = 0; k < cells.size(); ++k)
        if (likeAnother[k]) {
            why = "a glyph read as \"" + first[k] + "\" like another of the value read otherwise";
            return false;
        }
    std::vector<bool> confirmed(cells.size());
    const bool leftOpen = checked && leftToCheck < cells.size();
    for (std::size_t k = 0; k < cells.size(); ++k)
        confirmed[k] = alikeInValue[k] != Fellows::kUnlike && apart.characters[k] == first[k] &&
                       (checked || (!apart.crowded[k] && apart.confidence[k] >= kConfidentCellApart)) && !(leftOpen && k == leftToCheck);
    // The glyphs that may witness for a cell: the value's cells both readings confirm, and the fellow
    // values' cells.
    std::vector<InkBlob> witnesses;
    std::vector<std::string> witnessSymbols;
    for (std::size_t j = 0; j < cells.size(); ++j)
        if (confirmed[j]) witnesses.push_back(cells[j]), witnessSymbols.push_back(first[j]);
    for (const ValueGlyphs& f : fellows)
        if (f.cells.size() == f.symbols.size())
            witnesses.insert(witnesses.end(), f.cells.begin(), f.cells.end()),
                witnessSymbols.insert(witnessSymbols.end(), f.symbols.begin(), f.symbols.end());
    const auto looksLike = [&](std::size_t k, const std::string& symbol) {
        for (std::size_t j = 0; j < witnesses.size(); ++j) {
            const InkBlob& w = witnesses[j];
            const bool itself = w.left == cells[k].left && w.top == cells[k].top && w.right == cells[k].right && w.bottom == cells[k].bottom;
            if (itself || witnessSymbols[j] != symbol) continue;
            if (CompareFellowGlyphs(page, {cells[k], w}, {symbol, symbol})[0] == Fellows::kAlike) return true;
        }
        return false;
    };
    // Whether the glyph of cell `k` is a print of a witness read as `symbol`: as near as only two
    // prints of one symbol come, in a box of its size to the pixel.
    const auto printOf = [&](std::size_t k, const std::string& symbol) {
        for (std::size_t j = 0; j < witnesses.size(); ++j) {
            const InkBlob& w = witnesses[j];
            const bool itself = w.left == cells[k].left && w.top == cells[k].top && w.right == cells[k].right && w.bottom == cells[k].bottom;
            if (itself || witnessSymbols[j] != symbol) continue;
            const int threshold = InkThreshold({cells[k], w});
            const Glyph a = GlyphOf(page, cells[k], threshold), b = GlyphOf(page, w, threshold);
            if (std::abs(a.width - b.width) <= 1 && std::abs(a.height - b.height) <= 1 && Unlikeness(a, b) <= kOneGlyph) return true;
        }
        return false;
    };
    // A cell the reading apart leaves unconfirmed is confirmed by its glyph: it looks like a witness
    // read as its symbol. With a check character that holds, one cell may stay unsettled: the others
    // confirmed, the check leaves a single symbol for it, the one read first (no other symbol in its
    // place would hold), unless its glyph looks like one read as the symbol read apart.
    int unsettled = 0;
    std::vector<std::size_t> open;
    for (std::size_t k = 0; k < cells.size(); ++k) {
        if (confirmed[k]) continue;
        const std::string& other = apart.characters[k];
        const bool readOtherwise = !other.empty() && other != " " && other != first[k];
        const bool contradicted = readOtherwise && !apart.crowded[k] && apart.confidence[k] >= kContradictingApart;
        // Without a check character a sure contradiction stands (on a photocopy's grey a 9 may pass
        // for the value's 0), unless a third, independent reading settles it, and the glyph looks
        // like none read as the symbol read apart: it is a print of one read surely as the first
        // reading's symbol elsewhere in the print (two prints of one symbol come within `kOneGlyph`,
        // no two symbols of the faces measured), or, of two look-alikes, its own shape confirms the
        // first reading's symbol and refutes the other (a J's hook, a 7's slant, a T's centred stem).
        // Of a B and an 8, whose likeness tells nothing (an 8 looks like the print's B as loosely as
        // prints of one symbol look alike), both witnesses settle it together, likeness or not: it is
        // a print of one read surely as the first reading's symbol, and its own shape confirms that
        // symbol and refutes the other (an 8's waist and curved side where a B stands on a stem).
        const auto printAndShape = [&] {
            return BAndEight(first[k], other) && printOf(k, first[k]) && ShapeTellsFrom(page, cells, k, first[k], other);
        };
        if (printSettles && contradicted && !checked && alikeInValue[k] != Fellows::kUnlike &&
            (((printOf(k, first[k]) || ShapeTellsFrom(page, cells, k, first[k], other)) && !looksLike(k, other)) || printAndShape()))
            continue;
        // A look-alike printed once in the print (no witness read as its symbol, in the value or its
        // fellows), which the reading apart gave weakly or otherwise without contradicting it, has no
        // print to look like: its own shape settles it where it tells it from every look-alike a
        // reader takes it for and from what was read apart (a lone J's hook against a 7's slant, a
        // T's centred stem, a 3's middle arm and a U's left stem).
        const auto printedOnce = [&] {
            for (std::size_t j = 0; j < witnessSymbols.size(); ++j)
                if (witnessSymbols[j] == first[k]) return false;
            return true;
        };
        if (printSettles && !contradicted && !checked && alikeInValue[k] == Fellows::kNone && first[k].size() == 1 && printedOnce() &&
            (!readOtherwise || !looksLike(k, other)) && OwnShapeTellsFromAll(page, cells, k, first[k][0], readOtherwise ? other : std::string()))
            continue;
        // With a check character that holds, a cell read apart as its look-alike (an F as an E) whose
        // glyph looks like one so read is still the one cell the check may settle where its own shape
        // shows the symbol read first and not the other (an F's bare stem at its foot): the shape
        // refutes the reading apart, and the check catches the first reading if it was wrong.
        // Its likeness to its own symbol's prints settles nothing then: it stays open for the check.
        const bool likeOther = checked && readOtherwise && looksLike(k, other);
        const bool shapeRefutesOther = likeOther && printSettles && ShapeTellsFrom(page, cells, k, first[k], other);
        if ((contradicted && !checked) || (likeOther && !shapeRefutesOther)) {
            why = "read \"" + first[k] + "\" and apart surely \"" + other + "\"";
            return false;
        }
        if (shapeRefutesOther || alikeInValue[k] == Fellows::kUnlike || !looksLike(k, first[k]) || (leftOpen && k == leftToCheck))
            ++unsettled, open.push_back(k);
    }
    // Prints of one symbol unlike each other, each read so by both readings alike, are left open
    // together: one of them was misread, or noise changed one print more than the other. Where all
    // but one of them look like a print of their symbol in the fellow values, those are taken for
    // prints of it, and the one left is the cell the check settles (the check catches any one
    // misread character, not two).
    if (checked) {
        const auto settles = [&](std::size_t k) {
            return alikeInValue[k] == Fellows::kUnlike && apart.characters[k] == first[k] && !apart.crowded[k] &&
                   apart.confidence[k] >= kConfidentCellApart && !(leftOpen && k == leftToCheck) && looksLike(k, first[k]);
        };
        std::vector<std::size_t> kept;
        for (const std::size_t k : open) {
            if (alikeInValue[k] != Fellows::kUnlike) {
                kept.push_back(k);
                continue;
            }
            std::vector<std::size_t> group;
            for (const std::size_t j : open)
                if (alikeInValue[j] == Fellows::kUnlike && first[j] == first[k]) group.push_back(j);
            const std::size_t unsettledInGroup =
                static_cast<std::size_t>(std::count_if(group.begin(), group.end(), [&](std::size_t j) { return !settles(j); }));
            // The group's one cell left to the check: its cell that does not look like a fellow print,
            // or, where all do, its last.
            const bool left = unsettledInGroup == 0 ? k == group.back() : !settles(k);
            if (unsettledInGroup > 1 || left) kept.push_back(k);
        }
        open = kept;
        unsettled = static_cast<int>(open.size());
    }
    // Two cells so left open (two prints of one symbol unlike each other, or such a glyph and a cell
    // read otherwise apart) are settled by the check where no misreading of either, alone or with the
    // other's, would keep it holding.
    // Two thin prints read as one symbol by both readings alike, left open as unlike each other where
    // the pixel each stroke fell in decided it, but as near as thin prints of one symbol stand once
    // grown: at most one of them is another symbol misread (two cells misread alike would look like
    // each other's prints), so they are one cell in question, which the check settles as any one.
    const auto thinPrintsOfOne = [&](std::size_t a, std::size_t b) {
        if (first[a].empty() || first[a] != first[b]) return false;
        for (const std::size_t k : {a, b})
            if (alikeInValue[k] != Fellows::kUnlike || apart.characters[k] != first[k] || apart.crowded[k] ||
                apart.confidence[k] < kConfidentCellApart || (leftOpen && k == leftToCheck))
                return false;
        const int threshold = InkThreshold(cells);
        const Glyph ga = GlyphOf(page, cells[a], threshold), gb = GlyphOf(page, cells[b], threshold);
        return ThinStrokes(ga) && ThinStrokes(gb) && Unlikeness(Grown(ga), Grown(gb)) <= kThinPrintsGrown;
    };
    if (checked && unsettled == 2 &&
        (CheckSettlesTwo(first, apart, open[0], open[1]) || thinPrintsOfOne(open[0], open[1])))
        unsettled = 1;
    // The check character left open itself settles the others only where no look-alike misread among
    // them, with its own cell taken for its look-alike, keeps the check holding as well.
    if (checked && unsettled > 0 && cells.size() == 18 && std::find(open.begin(), open.end(), cells.size() - 1) != open.end()) {
        std::string id;
        std::vector<bool> unwitnessed(cells.size());
        for (std::size_t k = 0; k < cells.size(); ++k) {
            id += first[k].size() == 1 ? first[k][0] : ' ';
            // A thin glyph alike only once grown vouches for nothing either.
            const bool witnessed = alikeInValue[k] != Fellows::kNone && alikeInValue[k] != Fellows::kThinAlike;
            unwitnessed[k] = !witnessed && std::find(open.begin(), open.end(), k) == open.end();
        }
        if (CheckCellLeavesLookAlike(id, apart, unwitnessed)) {
            why = "its check character in question, with a look-alike read in the others";
            return false;
        }
    }
    if (unsettled > (checked ? 1 : 0)) {
        if (!unlike.empty()) why = unlike;
        return false;
    }
    if (leftToTheCheck != nullptr) *leftToTheCheck = unsettled > 0 ? open : std::vector<std::size_t>{};
    why.clear();
    return true;
}

bool UnderBarCharactersConfirmed(const std::vector<std::string>& first, const std::vector<int>& firstConfidence, const CellsReading& apart) {
    if (first.size() != firstConfidence.size() || apart.characters.size() != first.size() || apart.confidence.size() != first.size() ||
        apart.crowded.size() != first.size() || apart.strayOutside)
        return false;
    for (std::size_t k = 0; k < first.size(); ++k)
        if (firstConfidence[k] < kConfidentCharacter &&
            (apart.characters[k] != first[k] || apart.crowded[k] || apart.confidence[k] < kConfidentCharacter))
            return false;
    return true;
}

bool UnderBarCharactersSettled(const platform::image::GreyImage& page, const std::vector<InkBlob>& cells,
                               const std::vector<std::string>& first, const std::vector<int>& firstConfidence, const CellsReading& apart,
                               const std::vector<ValueGlyphs>& prints, std::size_t* leftToCheck) {
    const std::size_t n = first.size();
    if (leftToCheck != nullptr) *leftToCheck = n;
    // The one character a holding check may leave open; a second is not settled.
    const auto leaveOpen = [&](std::size_t k) {
        if (leftToCheck == nullptr || *leftToCheck != n) return false;
        *leftToCheck = k;
        return true;
    };
    if (firstConfidence.size() != n || cells.size() != n || apart.characters.size() != n || apart.confidence.size() != n ||
        apart.crowded.size() != n || apart.strayOutside)
        return false;
    std::vector<InkBlob> known;
    std::vector<std::string> knownSymbols;
    for (std::size_t k = 0; k < n; ++k)
        if (firstConfidence[k] >= kConfidentCharacter && apart.characters[k] == first[k] && !apart.crowded[k] &&
            apart.confidence[k] >= kConfidentCharacter)
            known.push_back(cells[k]), knownSymbols.push_back(first[k]);
    for (const ValueGlyphs& p : prints)
        if (p.cells.size() == p.symbols.size())
            known.insert(known.end(), p.cells.begin(), p.cells.end()), knownSymbols.insert(knownSymbols.end(), p.symbols.begin(), p.symbols.end());
    std::vector<InkBlob> all = cells;
    all.insert(all.end(), known.begin(), known.end());
    const int threshold = InkThreshold(all);
    // Whether the glyph of cell `k` is a print of a known glyph read as `symbol`.
    const auto printOf = [&](std::size_t k, const std::string& symbol) {
        const Glyph glyph = GlyphOf(page, cells[k], threshold);
        for (std::size_t j = 0; j < known.size(); ++j) {
            if (knownSymbols[j] != symbol) continue;
            const Glyph other = GlyphOf(page, known[j], threshold);
            if (std::abs(glyph.width - other.width) <= 1 && std::abs(glyph.height - other.height) <= 1 &&
                Unlikeness(glyph, other) <= kOneGlyph)
                return true;
        }
        return false;
    };
    for (std::size_t k = 0; k < n; ++k) {
        if (firstConfidence[k] >= kConfidentCharacter) continue;
        if (apart.characters[k] != first[k] || apart.crowded[k]) {
            // Read apart as none, or unsurely as another symbol (under the bar, or beside a second
            // character: a 0's ring taken for a Q with a fleck), a glyph that is a print of one known as
            // its first reading and of none known as the other is that print's symbol: no two symbols'
            // prints come that close.
            const bool unsureOtherwise = apart.crowded[k] || apart.confidence[k] < kConfidentCharacter;
            if (unsureOtherwise && printOf(k, first[k]) &&
                (apart.characters[k].empty() || !printOf(k, apart.characters[k])))
                continue;
            if (leaveOpen(k)) continue;
            return false;
        }
        if (apart.confidence[k] >= kConfidentCharacter) continue;
        if (!printOf(k, first[k]) && !leaveOpen(k)) return false;
    }
    return true;
}

namespace {

enum class Verdict { kOpen, kConfirmed, kRefuted };

// The share of an oval's ink its half turn may leave without ink within a pixel: a 0 of the faces in
// use leaves none; a Q's tail leaves a twentieth or more where its left side shows curved.
constexpr double kTurnedOval = 0.01;

// An E's foot is a bar across the glyph's whole width; an F's is its stem, or a serif at most two
// thirds as wide.
constexpr double kFootBar = 0.85, kFootStem = 0.7;

// How far an L's foot runs out right of its stem, as a share of its width: 0.58 to 0.82 in every face
// and size values are printed in, where a 1's serif foot reaches at most half of it on either side
// (0.38 to 0.50 measured, within a tenth of each other), and a serif L steps out at most 0.28 to the left.
constexpr double kLFootRuns = 0.3, kEvenFoot = 0.15, kSerifStep = 0.3;

// Where, as a share of the glyph's width, the leftmost ink of its middle rows stands: a 3's middle arm
// reaches in to between a fifth and a half of it in every face and size values are printed in (0.18 to
// 0.50 measured), a J's stem stands right of three fifths (0.62 to 0.86) and a serif J's hook curls up
// to its left edge.
constexpr double kHookCurl = 0.1, kArmFrom = 0.15, kArmTo = 0.52, kStemRight = 0.6;
bool MiddleArm(const GlyphShapeEvidence& e) { return e.middleReach >= kArmFrom && e.middleReach <= kArmTo; }

// The share of a glyph's upper rows (below its top bar, above its hook) with no ink left of its
// middle: a U's left stem leaves none such in every face and size values are printed in, a J's stem
// stands right of the middle in all of them. A thin stem a threshold broke may miss a few rows.
constexpr double kLeftStem = 0.25, kNoLeftStem = 0.75;
bool LeftStem(const GlyphShapeEvidence& e) { return e.upperRightOnly >= 0 && e.upperRightOnly <= kLeftStem; }

// How unlike its mirror image (left for right) a 0 may be and still be told from a D by it: half the
// 0s of the faces and sizes values are printed in stood within 0.07 of theirs, where no D came within
// 0.14 of its own, its straight stem facing its bowl, in any face, size or damage measured.
constexpr double kMirrorZero = 0.08;
bool MirrorsItself(const GlyphShapeEvidence& e) { return e.mirrored >= 0 && e.mirrored <= kMirrorZero; }

// What the glyph's own shape says of a look-alike character read as `symbol`: a B or a D stands on a
// straight stem, an 8, a 0 or a Q is curved on its left; a 6 closes a loop, a G does not; a Q's tail
// reaches below the line; a dotted 0 holds a dot in its loop, which a D or a Q never does (a 0 of a
// face without the dot still needs its fellow glyph: its shape does not tell it from a Q whose tail
// stays short); a J ends in a hook back under its stem, a 7 comes down to the left without one.
Verdict ShapeVerdict(char symbol, const GlyphShapeEvidence& e, bool belowLine) {
    switch (symbol) {
        case 'B':
            // Its bowls close paper in on its right, where an E, as straight down its left side and
            // barred as a B across it, stands open: a serif face's E read as a B in its line and apart
            // alike stood within the likeness of the id's own B.
            if (e.waisted || e.loops == 0) return Verdict::kRefuted;
            return e.left == LeftSide::kStraight ? Verdict::kConfirmed : e.left == LeftSide::kCurved ? Verdict::kRefuted : Verdict::kOpen;
        case 'D':
            if (e.island || MirrorsItself(e)) return Verdict::kRefuted;
            return e.left == LeftSide::kStraight ? Verdict::kConfirmed : e.left == LeftSide::kCurved ? Verdict::kRefuted : Verdict::kOpen;
        case '8':
            if (e.left == LeftSide::kStraight) return Verdict::kRefuted;
            // Two bowls, and a left side that comes in at the waist between them: no B's stem does.
            return e.left == LeftSide::kCurved || (e.waisted && e.loops == 2) ? Verdict::kConfirmed : Verdict::kOpen;
        case 'Q':
            if (e.left == LeftSide::kStraight || e.island) return Verdict::kRefuted;
            return e.left == LeftSide::kCurved && belowLine ? Verdict::kConfirmed : Verdict::kOpen;
        case '0':
            if (e.left == LeftSide::kStraight) return Verdict::kRefuted;
            if (e.left != LeftSide::kCurved || belowLine) return Verdict::kOpen;
            // Dotted, or one loop that is its own half turn to the pixel: a Q's tail and a D's stem
            // are not, nor is a 6's or a 9's stroke.
            return e.island || (e.loops == 1 && e.unturned >= 0 && e.unturned <= kTurnedOval) ? Verdict::kConfirmed : Verdict::kOpen;
        case '6':
            // Its loop closed but for a one-pixel break (a fleck of paper on its thin stroke) is
            // closed: no G's mouth is that narrow.
            if (e.loops == 0 && e.loopsBridged == 1) return Verdict::kConfirmed;
            return e.loops == 1 ? Verdict::kConfirmed : e.loops == 0 ? Verdict::kRefuted : Verdict::kOpen;
        case 'G':
            // Open but for a one-pixel break, it may be a 6 whose loop a fleck of paper broke; without
            // ink where its spur comes down to its arc, a C with a fleck in its mouth.
            if (e.loops == 0 && (e.loopsBridged > 0 || !e.spur)) return Verdict::kOpen;
            return e.loops == 0 ? Verdict::kConfirmed : e.loops > 0 ? Verdict::kRefuted : Verdict::kOpen;
        case 'J':
            if (e.descent == Descent::kCentredStem || MiddleArm(e) || LeftStem(e)) return Verdict::kRefuted;
            return e.descent == Descent::kHook ? Verdict::kConfirmed : e.descent == Descent::kDiagonal ? Verdict::kRefuted : Verdict::kOpen;
        case '7':
            if (e.descent == Descent::kCentredStem) return Verdict::kRefuted;
            return e.descent == Descent::kDiagonal ? Verdict::kConfirmed : e.descent == Descent::kHook ? Verdict::kRefuted : Verdict::kOpen;
        case 'T':
            // A serif face's J wears a T's top bar: a T is told from it by its stem, upright in the
            // middle under the bar down to a foot as wide on both sides, where the J's stands right of
            // the middle and hooks out to the left.
            if (e.descent == Descent::kCentredStem) return Verdict::kConfirmed;
            return e.descent == Descent::kHook || e.descent == Descent::kDiagonal ? Verdict::kRefuted : Verdict::kOpen;
        case '3':
            // Its middle arm, which no J has: a bold J read as a 3 twice alike stood within a loose
            // measure of its id's own 3.
            if (MiddleArm(e)) return Verdict::kConfirmed;
            return e.middleReach < kHookCurl || e.middleReach >= kStemRight ? Verdict::kRefuted : Verdict::kOpen;
        case 'U':
            // Its left stem, which no J has: a mono face's J read as a U twice alike.
            return LeftStem(e) ? Verdict::kConfirmed : e.upperRightOnly >= kNoLeftStem ? Verdict::kRefuted : Verdict::kOpen;
        case 'Y':
            // Its arms meet on its stem and close no paper in: an italic 9 whose loop is narrow, read
            // as a Y in its line and apart alike, still closes its loop.
            return e.loops == 0 ? Verdict::kConfirmed : e.loops > 0 ? Verdict::kRefuted : Verdict::kOpen;
        case 'E':
            return e.foot >= kFootBar ? Verdict::kConfirmed : e.foot >= 0 && e.foot <= kFootStem ? Verdict::kRefuted : Verdict::kOpen;
        case 'F':
            return e.foot >= kFootBar ? Verdict::kRefuted : e.foot >= 0 && e.foot <= kFootStem ? Verdict::kConfirmed : Verdict::kOpen;
        case 'L':
            // Its foot runs out right from the bottom of its stem, at most a serif's step to its left;
            // a 1's foot runs out as far both ways, or there is none but the stem's own width.
            if (e.footOutRight < 0) return Verdict::kOpen;
            if (e.footOutRight < kLFootRuns || e.footOutRight <= e.footOutLeft + kEvenFoot) return Verdict::kRefuted;
            return e.footOutRight >= kLFootRuns + kEvenFoot && e.footOutLeft <= kSerifStep ? Verdict::kConfirmed : Verdict::kOpen;
        default:
            return Verdict::kOpen;
    }
}

// Whether fellow glyphs can tell a character from its look-alikes: a Q's tail and a 0's size part
// them from each other and from a D, a 7, a J and a T differ by whole strokes. A B and an 8, a D and a 0,
// a G and a 6 differ by less than two prints of one symbol may.
bool FellowsTell(char symbol) { return symbol == 'Q' || symbol == '7' || symbol == 'J' || symbol == 'T'; }

// The pairs a taxpayer id's alphabet holds (it has no I, O, S, V or Z): B and 8, D and Q and 0, G
// and 6, J and 7, in a serif face J and T, and E and F (a large F was read as an E twice alike, and
// looked like the id's own E as two prints of one letter may), a bold J and a 3, a J and a U, and an
// L and a serif 1 (a 1 turned upside down and back read as an L twice alike, its foot its serif),
// and a B and an E, a Y and an italic 9, told apart by the paper their ink closes in.
bool LookAlike(const std::string& symbol) { return symbol.size() == 1 && std::strchr("B8DQ0G6J7TEF3ULY", symbol[0]) != nullptr; }

// Whether every piece of ink in the lowest row of the cell's box reaches up into the upper half of
// the box: a tail drawn from the glyph's body, not a fleck or a stroke standing apart below it.
bool TailJoinedToBody(const platform::image::GreyImage& page, const InkBlob& cell, int threshold) {
    const Glyph g = GlyphOf(page, cell, threshold);
    if (g.width <= 0 || g.height < 4 || g.ink == 0) return false;
    Pix* pix = PixOf(g.dark, g.width, g.height);
    if (pix == nullptr) return false;
    Boxa* boxes = pixConnCompBB(pix, 8);
    pixDestroy(&pix);
    if (boxes == nullptr) return false;
    bool joined = false, apart = false;
    for (int i = 0; i < boxaGetCount(boxes); ++i) {
        l_int32 bx = 0, by = 0, bw = 0, bh = 0;
        if (boxaGetBoxGeometry(boxes, i, &bx, &by, &bw, &bh) != 0 || by + bh < g.height) continue;
        (2 * by <= g.height ? joined : apart) = true;
    }
    boxaDestroy(&boxes);
    return joined && !apart;
}

// What the shape of the glyph of cell `k` of a value (`cells`, read as `symbols`) says of its
// look-alike symbol, its ink at `threshold` or darker; `shape` is the evidence.
Verdict LookAlikeVerdict(const platform::image::GreyImage& page, const std::vector<InkBlob>& cells, const std::vector<std::string>& symbols,
                         std::size_t k, int threshold, GlyphShapeEvidence& shape) {
    const InkBlob& c = cells[k];
    const char symbol = symbols[k][0];
    // An oblique face's glyph is measured set upright, leaned back as far as its fellows' stems lean.
    std::vector<GlyphBox> boxes;
    for (std::size_t j = 0; j < cells.size(); ++j) {
        const InkBlob& b = cells[j];
        const char read = j < symbols.size() && symbols[j].size() == 1 ? symbols[j][0] : ' ';
        boxes.push_back(GlyphBox{read, false, b.left, b.top, b.Width(), b.Height()});
    }
    const double lean = FaceLean(page, boxes, threshold);
    shape = ShapeEvidence(page, GlyphBox{symbol, false, c.left, c.top, c.Width(), c.Height()}, threshold, lean);
    const bool below = ReachesBelowLine(cells, k);
    // A Q's tail, below the line, makes its box's foot the tail's, which may run out left as far as
    // the ring: the side of a Q whose whole box leaves it open is the side of its ring alone, above
    // the line, where the tail is one piece of ink with the ring (a fleck under a 0 is not).
    if (symbol == 'Q' && below && shape.left == LeftSide::kUnsure && TailJoinedToBody(page, c, threshold)) {
        const int line = static_cast<int>(std::lround(LineFoot(cells, k)));
        const GlyphShapeEvidence ring =
            ShapeEvidence(page, GlyphBox{symbol, false, c.left, c.top, c.Width(), line - c.top}, threshold, lean);
        shape.left = ring.left;
    }
    return ShapeVerdict(symbol, shape, below);
}

// Whether the glyph's own shape confirms it as `symbol` and refutes it as `other`, two look-alikes
// (ShapeVerdict).
bool ShapeTellsFrom(const platform::image::GreyImage& page, const std::vector<InkBlob>& cells, std::size_t k, const std::string& symbol,
                    const std::string& other) {
    if (!LookAlike(symbol) || !LookAlike(other) || k >= cells.size()) return false;
    std::vector<std::string> symbols(cells.size(), " ");
    const int threshold = InkThreshold(cells);
    GlyphShapeEvidence shape;
    symbols[k] = symbol;
    if (LookAlikeVerdict(page, cells, symbols, k, threshold, shape) != Verdict::kConfirmed) return false;
    symbols[k] = other;
    return LookAlikeVerdict(page, cells, symbols, k, threshold, shape) == Verdict::kRefuted;
}

}  // namespace

bool LoopSymbolWithoutLoop(const platform::image::GreyImage& page, const ValueGlyphs& glyphs) {
    if (glyphs.cells.size() != glyphs.symbols.size() || glyphs.cells.empty()) return false;
    const int threshold = InkThreshold(glyphs.cells);
    for (std::size_t k = 0; k < glyphs.cells.size(); ++k) {
        const std::string& s = glyphs.symbols[k];
        if (s.size() != 1 || std::strchr("0689BDPQR", s[0]) == nullptr) continue;
        const InkBlob& c = glyphs.cells[k];
        const GlyphBox box{s[0], true, c.left, c.top, c.Width(), c.Height()};
        const GlyphShapeEvidence e = ShapeEvidence(page, box, threshold);
        if (e.loops == 0 && e.loopsBridged == 0) return true;
    }
    return false;
}

namespace {

// Whether a glyph read as a 4 lacks what every 4 has: the left end of its bar, or of the stroke coming
// down to it, in the left quarter of its box below its upper two fifths. A 1 with a fleck on its stem
// has its leftmost ink in its flag at the top.
bool FourWithoutBarsLeftEnd(const Glyph& g) {
    if (g.width < 4 || g.height < 8) return false;
    for (int y = g.height * 9 / 20; y < g.height * 9 / 10; ++y)
        for (int x = 0; x < g.width / 4; ++x)
            if (g.dark[static_cast<std::size_t>(y) * g.width + x] != 0) return false;
    return true;
}

}  // namespace

bool OwnShapeRefutesUYT4(const platform::image::GreyImage& page, const ValueGlyphs& id) {
    if (id.symbols.size() != id.cells.size() || id.cells.empty()) return false;
    const int threshold = InkThreshold(id.cells);
    for (std::size_t k = 0; k < id.cells.size(); ++k) {
        if (id.symbols[k] == "4" && FourWithoutBarsLeftEnd(GlyphOf(page, id.cells[k], threshold))) return true;
        // A U's left stem, a Y's open arms and a T's centred stem are told apart from a J's hook and a
        // 9's loop in every face measured; the other look-alikes' measures stand only with a fellow
        // glyph beside them (a serif F's foot reaches out as an E's bar does).
        if (id.symbols[k] != "U" && id.symbols[k] != "Y" && id.symbols[k] != "T") continue;
        GlyphShapeEvidence shape;
        if (LookAlikeVerdict(page, id.cells, id.symbols, k, threshold, shape) == Verdict::kRefuted) return true;
    }
    return false;
}

bool LookAlikesConfirmed(const platform::image::GreyImage& page, const ValueGlyphs& id, const std::vector<ValueGlyphs>& fellows,
                         const std::vector<ValueGlyphs>& sums, const std::vector<std::size_t>& only,
                         const std::vector<bool>& fellowsSure) {
    const std::vector<InkBlob>& cells = id.cells;
    const std::vector<std::string>& symbols = id.symbols;
    if (symbols.size() != cells.size() || cells.empty()) return false;
    std::vector<const ValueGlyphs*> values = {&id};
    for (const ValueGlyphs& v : fellows) values.push_back(&v);
    for (const ValueGlyphs& v : sums) values.push_back(&v);
    std::vector<InkBlob> all;
    std::vector<std::string> allSymbols;
    std::vector<bool> allSure;  // glyphs of the sure values: the id's own, the sums', the fellows' so marked
    for (std::size_t v = 0; v < values.size(); ++v)
        if (values[v]->symbols.size() == values[v]->cells.size()) {
            const bool sure = v == 0 || v > fellows.size() || (v - 1 < fellowsSure.size() && fellowsSure[v - 1]);
            all.insert(all.end(), values[v]->cells.begin(), values[v]->cells.end());
            allSymbols.insert(allSymbols.end(), values[v]->symbols.begin(), values[v]->symbols.end());
            allSure.insert(allSure.end(), values[v]->cells.size(), sure);
        }
    const std::vector<Fellows> alike = CompareFellowGlyphs(page, all, allSymbols, kAlikeGlyphs);
    const std::vector<Fellows> sameZero = CompareFellowGlyphs(page, all, allSymbols, kSameZero);
    // Two prints of one symbol on rows far apart (the two numbers, a sum) fall on the pixels otherwise
    // and differ by more along their edges than two prints on one row: a glyph unlike the other
    // values' prints of its symbol alone, where the id holds no other print of it that it is unlike,
    // is still theirs where the page's sure glyphs, matched by their shape within their boxes (which
    // a pixel's shift moves little), take it for its symbol markedly before any other. A misread
    // glyph is nearer the prints of what it is, or as near another symbol's as its reading's.
    const std::vector<Fellows> alikeWithin = CompareFellowGlyphs(page, cells, symbols, kAlikeGlyphs);
    const auto unlikeItsFellows = [&](std::size_t k) {
        if (alike[k] != Fellows::kUnlike) return false;
        if (alikeWithin[k] == Fellows::kUnlike || symbols[k].size() != 1) return true;
        std::vector<GlyphBox> boxes;
        for (std::size_t j = 0; j < all.size(); ++j) {
            const InkBlob& c = all[j];
            const char symbol = allSymbols[j].size() == 1 ? allSymbols[j][0] : ' ';
            const bool sure = allSure[j] && j != k && symbol != ' ';
            boxes.push_back(GlyphBox{symbol, sure, c.left, c.top, c.Width(), c.Height()});
        }
        return MatchGlyphs(page, boxes)[k].symbol != symbols[k][0];
    };
    std::vector<std::size_t> open;  // the id's look-alikes that their shape leaves open
    std::vector<GlyphShapeEvidence> openShape;
    for (std::size_t k = 0; k < cells.size(); ++k) {
        if (!only.empty() && std::find(only.begin(), only.end(), k) == only.end()) continue;
        // Any glyph unlike every other glyph read as its symbol in the same print was misread in one
        // of them.
        if (unlikeItsFellows(k)) return false;
        if (!LookAlike(symbols[k])) continue;
        GlyphShapeEvidence shape;
        const Verdict verdict = LookAlikeVerdict(page, cells, symbols, k, InkThreshold(cells), shape);
        if (verdict == Verdict::kRefuted) return false;
        if (verdict == Verdict::kOpen) open.push_back(k), openShape.push_back(shape);
    }
    if (open.empty()) return true;
    // Prints of a symbol known as such, for the glyphs their shape leaves open: the sums' glyphs (read
    // with digits alone, each is the digit read) and every look-alike glyph of the print that its own
    // shape confirms, the id's own among them.
    const int threshold = InkThreshold(all);
    std::vector<Glyph> known;
    std::vector<std::string> knownSymbols;
    bool dottedZeros = false;  // a 0 of the print holds a dot in its loop: the face dots every 0
    for (std::size_t v = 0; v < values.size(); ++v) {
        const ValueGlyphs& value = *values[v];
        if (value.symbols.size() != value.cells.size() || value.cells.empty()) continue;
        const bool sum = v > fellows.size();
        const int own = InkThreshold(value.cells);
        for (std::size_t k = 0; k < value.cells.size(); ++k) {
            GlyphShapeEvidence shape;
            if (!sum && (!LookAlike(value.symbols[k]) ||
                         LookAlikeVerdict(page, value.cells, value.symbols, k, own, shape) != Verdict::kConfirmed))
                continue;
            if (!sum && value.symbols[k] == "0" && shape.island) dottedZeros = true;
            known.push_back(GlyphOf(page, value.cells[k], threshold));
            knownSymbols.push_back(value.symbols[k]);
        }
    }
    for (std::size_t i = 0; i < open.size(); ++i) {
        const std::size_t k = open[i];
        const char symbol = symbols[k][0];
        // In a face that dots its 0s, a ring without the dot is no 0 of it: a Q whose tail went with
        // the rule it stood on comes within the likeness of a dotted 0, the dot being small.
        if (symbol == '0' && dottedZeros && !openShape[i].island) return false;
        // As close to a known print of its symbol as only two prints of one symbol come, in a box of
        // its size to the pixel: it is one. (A small Q comes that close to a 0, but its tail makes
        // its box larger by two pixels or more.)
        const Glyph glyph = GlyphOf(page, cells[k], threshold);
        bool print = false;
        for (std::size_t j = 0; j < known.size() && !print; ++j)
            print = knownSymbols[j] == symbols[k] && std::abs(glyph.width - known[j].width) <= 1 &&
                    std::abs(glyph.height - known[j].height) <= 1 && Unlikeness(glyph, known[j]) <= kOneGlyph;
        if (print) continue;
        // A 0 whose left side is not plainly curved may be a D; a Q without its tail below the line a
        // 9 with a fleck beside it, which may look like another Q by little more than a 0 does.
        // A 0 drawn as its own mirror image is no D either, nor one that is its own half turn to the
        // pixel (a slashed 0 is, where a D's stem turned half round stands where its bowl was; no D of
        // any face and size measured, printed clean or on the scored pages, left less than 0.015 of its
        // ink unturned, nor a Q less than 0.022): its likeness to the print's other 0s must still tell
        // it from a Q.
        const bool ownHalfTurn = openShape[i].loops == 1 && openShape[i].unturned >= 0 && openShape[i].unturned <= kTurnedOval;
        const bool needsShape = (symbol == '0' && openShape[i].left != LeftSide::kCurved && !MirrorsItself(openShape[i]) && !ownHalfTurn) ||
                                (symbol == 'Q' && !ReachesBelowLine(cells, k));
        if (needsShape || !(FellowsTell(symbol) || symbol == '0') || alike[k] != Fellows::kAlike) return false;
        if (symbol == '0' && sameZero[k] != Fellows::kAlike) return false;
    }
    return true;
}

std::vector<GlyphBreaks> GlyphPieces(const platform::image::GreyImage& page, const std::vector<InkBlob>& cells) {
    const int threshold = InkThreshold(cells);
    std::vector<GlyphBreaks> out;
    for (const InkBlob& cell : cells) {
        const Glyph g = GlyphOf(page, cell, threshold);
        GlyphBreaks breaks;
        int lastInked = -1;
        for (int y = 0; y < g.height; ++y) {
            const auto row = g.dark.begin() + static_cast<std::ptrdiff_t>(y) * g.width;
            if (std::find(row, row + g.width, 1) == row + g.width) continue;
            if (lastInked >= 0) breaks.emptyRows = std::max(breaks.emptyRows, y - lastInked - 1);
            lastInked = y;
        }
        Pix* dark = g.ink > 0 ? PixOf(g.dark, g.width, g.height) : nullptr;
        Pix* pix = dark != nullptr ? pixDilateBrick(nullptr, dark, 3, 3) : nullptr;
        pixDestroy(&dark);
        if (pix != nullptr) {
            if (Boxa* boxes = pixConnCompBB(pix, 8)) {
                breaks.pieces = boxaGetCount(boxes);
                boxaDestroy(&boxes);
            }
            pixDestroy(&pix);
        }
        out.push_back(breaks);
    }
    return out;
}

bool OwnShapeTellsApart(const platform::image::GreyImage& page, const std::vector<InkBlob>& cells, std::size_t k,
                        const std::string& symbol, const std::string& other) {
    return ShapeTellsFrom(page, cells, k, symbol, other);
}

bool TailedRing(const platform::image::GreyImage& page, const std::vector<InkBlob>& cells, std::size_t k) {
    if (k >= cells.size() || !ReachesBelowLine(cells, k)) return false;
    std::vector<std::string> symbols(cells.size(), " ");
    symbols[k] = "Q";
    const int threshold = InkThreshold(cells);
    GlyphShapeEvidence shape;
    return TailJoinedToBody(page, cells[k], threshold) && LookAlikeVerdict(page, cells, symbols, k, threshold, shape) == Verdict::kConfirmed;
}

bool TailRunsOutRight(const platform::image::GreyImage& page, const std::vector<InkBlob>& cells, std::size_t k) {
    if (k >= cells.size()) return false;
    const InkBlob& c = cells[k];
    const Glyph g = GlyphOf(page, c, InkThreshold(cells));
    const int below = static_cast<int>(std::lround(LineFoot(cells, k))) - c.top;
    if (g.width < 4 || below <= 0 || below >= g.height) return false;
    int right = -1, leftOfMiddle = 0, rightOfMiddle = 0;
    for (int y = below; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) {
            if (g.dark[static_cast<std::size_t>(y) * g.width + x] == 0) continue;
            right = std::max(right, x);
            ++(2 * x < g.width ? leftOfMiddle : rightOfMiddle);
        }
    return right >= 0 && 10 * (right + 1) >= 7 * g.width && rightOfMiddle > leftOfMiddle;
}

bool OwnShapeTellsFromAll(const platform::image::GreyImage& page, const std::vector<InkBlob>& cells, std::size_t k,
                          char symbol, const std::string& rivals) {
    const std::string own(1, symbol);
    if (!LookAlike(own)) return false;
    std::string others;
    for (const char* c = MistakenFor(symbol); *c != 0; ++c)
        if (LookAlike(std::string(1, *c))) others += *c;
    for (const char c : rivals)
        if (c != symbol && others.find(c) == std::string::npos) others += c;
    if (others.empty()) return false;
    for (const char c : others)
        if (!ShapeTellsFrom(page, cells, k, own, std::string(1, c))) return false;
    return true;
}

}  // namespace platform::recognition
