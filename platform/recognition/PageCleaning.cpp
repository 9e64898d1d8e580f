#include "platform/recognition/PageCleaning.h"

#include <leptonica/allheaders.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "hanxin/Binarizer.h"

namespace platform::recognition {
namespace {

using platform::image::GreyImage;

GreyImage FromPix(PIX* pix) {
    GreyImage out;
    if (pix == nullptr || pixGetDepth(pix) != 8) return out;
    pixEndianByteSwap(pix);
    out.width = static_cast<int>(pixGetWidth(pix));
    out.height = static_cast<int>(pixGetHeight(pix));
    out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
    const int wpl = pixGetWpl(pix);
    const l_uint32* data = pixGetData(pix);
    for (int y = 0; y < out.height; ++y)
        std::memcpy(out.pixels.data() + static_cast<std::size_t>(y) * out.width, data + static_cast<std::size_t>(y) * wpl,
                    static_cast<std::size_t>(out.width));
    return out;
}

// Runs a Leptonica operation on the page; the page itself when it fails (too small for the filter).
template <typename Operation>
GreyImage Through(const GreyImage& page, Operation operation) {
    if (page.width < 3 || page.height < 3) return page;
    PagePix in = ToPix(page);
    if (!in) return page;
    PagePix out(operation(in.get()));
    if (!out) return page;
    return FromPix(out.get());
}

// Lone dots: a pixel far from all four neighbours the same way (dark on light, or light on dark).
constexpr int kLoneDotContrast = 96;
constexpr double kLoneDotShare = 0.002;
// A fleck of paper is as light as the paper beside it, to within the paper's grain; a pixel the ink of
// a stroke's edge half covers (the grey of a curve or an inner corner) is darker than that.
constexpr int kNotchGrain = 16;
// Dust: dark dots (below kDustInk on a levelled page) no larger than kDustSize pixels either way.
constexpr int kDustInk = 128, kDustSize = 3;
// Toner dots: ink to the end of its grey rim (kTonerDotRim), at most kTonerSize sheet pixels either
// way, kTonerGap clear of other ink, and at its darkest lighter by kTonerDotAbovePrint than the page's
// print at its core (the darkest kPrintShare of the page): print's strokes and points are as dark as
// the rest of it at their core, a copier's toner dots come in every grey.
constexpr int kTonerDotRim = 200, kTonerDotAbovePrint = 45;
constexpr double kPrintShare = 0.003;
constexpr double kTonerSize = 7, kTonerGap = 3;
// A dot as dark as print stands loose from the characters when a pixel of paper parts them.
constexpr double kLooseGap = 1;
// A character of print is this many times as tall as a dot at least (a decimal point's), and at most
// kCharacterOverDot times as tall as the largest toner dot (taller ink is a rule or a block).
constexpr int kPrintOverDot = 3, kCharacterOverDot = 12;
// The grey faded print is brought to.
constexpr double kLevelledInk = 30;
// Paper lighter than this is white enough to read as it is.
constexpr int kWhiteEnough = 240;
// A line darker than this along the paper is the form's rule rather than a copier's streak (a streak
// is toner dust along the drum, never as dark as print).
constexpr int kDarkestStreak = 50;
// The stretch the paper is measured over, in sheet pixels: longer than any stroke of a character
// (a line of print is 46 pixels tall), shorter than a streak is straight.
constexpr double kGroundReach = 101;
// How far below the paper's middle its grain reaches, in its spreads (its middle less its lower
// quartile: 0.67 standard deviations of a grain); print is darker than this at its core.
constexpr int kGrainSpreads = 4, kPrintDarkest = 120;

// Whether the pixel at (x, y), inside the page's border, is a lone dot. Asked of every pixel of a
// page: the pixel and its neighbours are read from its row and the rows above and below it.
inline bool LoneDot(const GreyImage& page, int x, int y) {
    const std::uint8_t* row = page.pixels.data() + static_cast<std::size_t>(y) * page.width;
    const std::uint8_t* above = row - page.width;
    const std::uint8_t* below = row + page.width;
    const int p = row[x];
    const int lo = std::min(std::min(row[x - 1], row[x + 1]), std::min(above[x], below[x]));
    const int hi = std::max(std::max(row[x - 1], row[x + 1]), std::max(above[x], below[x]));
    return p + kLoneDotContrast < lo || p > hi + kLoneDotContrast;
}

// Whether the pixel at (x, y), inside the page's border, is a fleck of paper cut into the edge of a
// stroke: far lighter than its 3 x 3 median (`median`, its grey there), with the neighbours nearer its
// own grey than the median's together on one side of it, at most one of them beside it rather than
// corner to corner. The paper at a stroke's inner corner has two beside it (one along each edge), and
// a gap of paper between two strokes has its paper on two sides (the gap runs on through it).
bool NotchInStroke(const GreyImage& page, int x, int y, int median) {
    auto at = [&](int px, int py) { return static_cast<int>(page.pixels[static_cast<std::size_t>(py) * page.width + px]); };
    const int p = at(x, y);
    if (p <= median + kLoneDotContrast) return false;
    const int middle = (p + median) / 2;
    // The eight neighbours in turn round the pixel, those beside it at the even places.
    static constexpr int kRing[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};
    bool paper[8];
    int count = 0, beside = 0, runs = 0, palest = 255;
    for (int k = 0; k < 8; ++k) {
        const int grey = at(x + kRing[k][0], y + kRing[k][1]);
        paper[k] = grey > middle;
        count += paper[k];
        beside += paper[k] && k % 2 == 0;
        if (paper[k]) palest = std::min(palest, grey);
    }
    for (int k = 0; k < 8; ++k) runs += paper[k] && !paper[(k + 7) % 8];
    return runs <= 1 && count <= 3 && beside <= 1 && p + kNotchGrain >= palest;
}

// Whether the box (x, y, w, h) of the ink `inkAt` stands alone: no ink but its own within `gap`
// pixels of it.
template <typename InkAt>
bool Alone(const InkAt& inkAt, int width, int height, int bx, int by, int bw, int bh, int gap) {
    for (int y = std::max(0, by - gap); y < std::min(height, by + bh + gap); ++y)
        for (int x = std::max(0, bx - gap); x < std::min(width, bx + bw + gap); ++x)
            if ((x < bx || x >= bx + bw || y < by || y >= by + bh) && inkAt(x, y)) return false;
    return true;
}

// The page's ink out to the grey rim a toner dot fades out in (a rim joining a toner dot to a
// character keeps it with the character), and the boxes of its pieces.
struct RimInk {
    PagePix ink;
    std::vector<std::array<int, 4>> boxes;  // left, top, width, height
    bool At(int x, int y) const {
        return GET_DATA_BIT(pixGetData(ink.get()) + static_cast<std::size_t>(y) * pixGetWpl(ink.get()), x) != 0;
    }
};

}  // namespace

void PixRelease::operator()(Pix* pix) const { pixDestroy(&pix); }

// Leptonica keeps the bytes of an 8-bit row in 32-bit words of the machine's order; rows are copied
// whole and the words turned once.
PagePix ToPix(const GreyImage& page) {
    PagePix pix(pixCreateNoInit(page.width, page.height, 8));
    if (!pix) return pix;
    const int wpl = pixGetWpl(pix.get());
    l_uint32* data = pixGetData(pix.get());
    for (int y = 0; y < page.height; ++y) {
        l_uint32* line = data + static_cast<std::size_t>(y) * wpl;
        std::memcpy(line, page.pixels.data() + static_cast<std::size_t>(y) * page.width, static_cast<std::size_t>(page.width));
        // The padding of the row's last word stays defined.
        std::memset(reinterpret_cast<std::uint8_t*>(line) + page.width, 0, static_cast<std::size_t>(wpl) * 4 - static_cast<std::size_t>(page.width));
    }
    pixEndianByteSwap(pix.get());
    return pix;
}

GreyImage Scaled(const GreyImage& page, double factor) {
    if (factor == 1.0) return page;
    const auto f = static_cast<l_float32>(factor);
    if (factor > 1.0) return Through(page, [f](PIX* pix) { return pixScaleGrayLI(pix, f, f); });
    // Leptonica's area map gives way to linear interpolation from 0.7 up, with a warning on stderr for
    // every page; asked for directly the result is the same and the clerk's console stays quiet.
    if (f >= 0.7f) return Through(page, [f](PIX* pix) { return pixScaleGrayLI(pix, f, f); });
    return Through(page, [f](PIX* pix) { return pixScaleAreaMap(pix, f, f); });
}

GreyImage FlecksCleared(const GreyImage& page) {
    const GreyImage median = Through(page, [](PIX* pix) { return pixMedianFilter(pix, 3, 3); });
    if (median.pixels.size() != page.pixels.size() || page.width < 3 || page.height < 3) return median;
    // Only the lone dots themselves take the median: the corners and thin strokes of characters, which
    // the median would round off, keep their own grey.
    GreyImage out = page;
    for (int y = 1; y + 1 < page.height; ++y)
        for (int x = 1; x + 1 < page.width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * page.width + x;
            if (LoneDot(page, x, y)) out.pixels[i] = median.pixels[i];
        }
    // A fleck of paper on a stroke's edge has paper beside it and is no lone dot: it is found on the
    // page so cleared, against the median there, and takes that median. Flecks of ink on an edge stay:
    // taking them off rounds off thin strokes and costs more readings than it mends.
    const GreyImage cleared = Through(out, [](PIX* pix) { return pixMedianFilter(pix, 3, 3); });
    if (cleared.pixels.size() != out.pixels.size()) return out;
    GreyImage filled = out;
    for (int y = 1; y + 1 < out.height; ++y)
        for (int x = 1; x + 1 < out.width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * out.width + x;
            if (NotchInStroke(out, x, y, cleared.pixels[i])) filled.pixels[i] = cleared.pixels[i];
        }
    return filled;
}

GreyImage Levelled(const GreyImage& page) {
    // Tiles a little larger than a printed character, so most hold some paper.
    const int tile = std::max(8, std::min(page.width, page.height) / 24);
    const PageCondition condition = Examine(page);
    const int foreground = std::max(40, condition.paper - 60);
    return Through(page, [&](PIX* pix) { return pixBackgroundNorm(pix, nullptr, nullptr, tile, tile, foreground, tile, 250, 2, 1); });
}

GreyImage GroundLevelled(const GreyImage& page, int reach) {
    reach |= 1;
    if (page.width <= reach || page.height <= reach) return page;
    PagePix pix = ToPix(page);
    if (!pix) return page;
    // The paper along the columns and along the rows: what is left when everything dark and shorter
    // than the reach that way is closed over (print, toner dots, the other way's rules and streaks).
    PagePix downPix(pixCloseGray(pix.get(), 1, reach)), acrossPix(pixCloseGray(pix.get(), reach, 1));
    if (!downPix || !acrossPix) return page;
    const GreyImage down = FromPix(downPix.get()), across = FromPix(acrossPix.get());
    GreyImage out = page;
    for (std::size_t i = 0; i < out.pixels.size(); ++i) {
        const int a = down.pixels[i], b = across.pixels[i];
        // A streak one way leaves the paper dark that way only, and lighter than print: it is the
        // paper there. A rule of the form is darker: the paper beside it is.
        const int lower = std::min(a, b);
        const int paper = std::max(1, lower >= kDarkestStreak ? lower : std::max(a, b));
        out.pixels[i] = static_cast<std::uint8_t>(std::min(255, page.pixels[i] * 255 / paper));
    }
    // The paper's grain made white: the greys from its light end down to a few of its spreads below
    // its middle become paper, and the greys below stretch to them, so the print keeps its shape.
    std::array<long long, 256> histogram{};
    for (std::uint8_t p : out.pixels) ++histogram[p];
    const auto quantile = [&](double share) {
        long long below = 0;
        for (int v = 0; v < 256; ++v)
            if ((below += histogram[static_cast<std::size_t>(v)]) >= static_cast<long long>(share * static_cast<double>(out.pixels.size()))) return v;
        return 255;
    };
    // Most of a page is paper: its middle is the page's, its spread the distance to the lower
    // quartile of the paper (the page's 30 % point lies in the paper on any invoice).
    const int middle = quantile(0.6), lower = quantile(0.3);
    const int white = std::clamp(middle - kGrainSpreads * std::max(1, middle - lower), kPrintDarkest + 16, 255);
    std::array<std::uint8_t, 256> map{};
    for (int v = 0; v < 256; ++v) map[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(std::min(255, v * 255 / white));
    for (std::uint8_t& p : out.pixels) p = map[p];
    return out;
}

GreyImage InkLevelled(GreyImage page, int ink, int paper) {
    if (ink >= paper) return page;
    // The faded ink lands at kLevelledInk, about where a fresh ribbon's anti-aliased strokes lie.
    const int black = std::max(0, static_cast<int>(std::lround((ink - kLevelledInk / 255.0 * paper) / (1.0 - kLevelledInk / 255.0))));
    // Leptonica's tone curve, applied to the page in place: a copy into its image and back would cost
    // several times the mapping itself.
    NUMA* curve = numaGammaTRC(1.0F, black, paper);
    if (curve == nullptr) return page;
    std::array<std::uint8_t, 256> map{};
    for (int v = 0; v < 256; ++v) {
        l_int32 mapped = v;
        numaGetIValue(curve, v, &mapped);
        map[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(std::clamp(mapped, 0, 255));
    }
    numaDestroy(&curve);
    for (std::uint8_t& p : page.pixels) p = map[p];
    return page;
}

GreyImage Cropped(const GreyImage& page, int left, int top, int width, int height) {
    GreyImage crop;
    crop.width = width, crop.height = height;
    crop.pixels.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        std::copy_n(page.pixels.begin() + static_cast<long>(static_cast<std::size_t>(top + y) * page.width + left), width,
                    crop.pixels.begin() + static_cast<long>(static_cast<std::size_t>(y) * width));
    return crop;
}

GreyImage DotsJoined(const GreyImage& window, int reach) {
    if (reach <= 0) return window;
    const int size = 2 * reach + 1;
    // Dark ink on light paper: growing the ink is the grey erosion (the darkest neighbour), shrinking
    // it back the grey dilation; Leptonica calls that pair an opening of the grey image.
    return Through(window, [size](PIX* pix) { return pixOpenGray(pix, size, size); });
}

GreyImage DotsJoinedWithin(const GreyImage& page, int left, int top, int right, int bottom, int reach) {
    if (reach <= 0) return page;
    // Every pixel the join may change, and every pixel its value depends on, lies in the margin.
    const int margin = 4 * reach + 1;
    const int x0 = std::clamp(left - margin, 0, page.width), x1 = std::clamp(right + margin, 0, page.width);
    const int y0 = std::clamp(top - margin, 0, page.height), y1 = std::clamp(bottom + margin, 0, page.height);
    if (x1 <= x0 || y1 <= y0) return page;
    const GreyImage window = Cropped(page, x0, y0, x1 - x0, y1 - y0);
    const GreyImage joined = DotsJoined(window, reach);
    GreyImage out = page;
    if (joined.pixels.size() != window.pixels.size()) return out;
    for (int y = 0; y < window.height; ++y)
        std::copy_n(joined.pixels.begin() + static_cast<long>(static_cast<std::size_t>(y) * window.width), window.width,
                    out.pixels.begin() + static_cast<long>(static_cast<std::size_t>(y0 + y) * out.width + x0));
    return out;
}

GreyImage Dusted(GreyImage page) {
    if (page.width < 3 || page.height < 3) return page;
    PagePix grey = ToPix(page);
    if (!grey) return page;
    PagePix ink(pixThresholdToBinary(grey.get(), kDustInk));
    if (!ink) return page;
    PagePix dust(pixSelectBySize(ink.get(), kDustSize, kDustSize, 8, L_SELECT_IF_BOTH, L_SELECT_IF_LTE, nullptr));
    if (!dust) return page;
    const int wpl = pixGetWpl(dust.get());
    const l_uint32* data = pixGetData(dust.get());
    for (int y = 0; y < page.height; ++y) {
        const l_uint32* line = data + static_cast<std::size_t>(y) * wpl;
        for (int x = 0; x < page.width; ++x)
            if (GET_DATA_BIT(line, x)) page.pixels[static_cast<std::size_t>(y) * page.width + x] = 255;
    }
    return page;
}

namespace {

bool TakeRimInk(const GreyImage& page, RimInk& rim) {
    if (page.width < 3 || page.height < 3) return false;
    const PagePix grey = ToPix(page);
    if (!grey) return false;
    rim.ink.reset(pixThresholdToBinary(grey.get(), kTonerDotRim));
    if (!rim.ink) return false;
    BOXA* boxes = pixConnCompBB(rim.ink.get(), 8);
    if (boxes == nullptr) return false;
    const int n = boxaGetCount(boxes);
    for (int i = 0; i < n; ++i) {
        l_int32 bx = 0, by = 0, bw = 0, bh = 0;
        boxaGetBoxGeometry(boxes, i, &bx, &by, &bw, &bh);
        rim.boxes.push_back({bx, by, bw, bh});
    }
    boxaDestroy(&boxes);
    return true;
}

}  // namespace

GreyImage Unflecked(GreyImage page, int size, int gap) {
    RimInk rim;
    if (!TakeRimInk(page, rim)) return page;
    const auto inkAt = [&rim](int x, int y) { return rim.At(x, y); };
    std::array<long long, 256> histogram{};
    for (std::uint8_t p : page.pixels) ++histogram[p];
    int print = 0;
    for (long long below = 0; print < 255 && (below += histogram[static_cast<std::size_t>(print)]) < kPrintShare * static_cast<double>(page.pixels.size());) ++print;
    const int lightest = print + kTonerDotAbovePrint;
    for (const auto& [bx, by, bw, bh] : rim.boxes) {
        if (bw > size || bh > size) continue;
        int darkest = 255;
        for (int y = by; y < by + bh; ++y)
            for (int x = bx; x < bx + bw; ++x)
                if (inkAt(x, y)) darkest = std::min<int>(darkest, page.pixels[static_cast<std::size_t>(y) * page.width + x]);
        if (darkest < lightest) continue;
        // Nothing else within the gap: the grown box holds no ink but the toner dot's own box.
        if (!Alone(inkAt, page.width, page.height, bx, by, bw, bh, gap)) continue;
        for (int y = by; y < by + bh; ++y)
            for (int x = bx; x < bx + bw; ++x) page.pixels[static_cast<std::size_t>(y) * page.width + x] = 255;
    }
    return page;
}

GreyImage LooseDotsRemoved(GreyImage page, double scale) {
    const int size = static_cast<int>(std::lround(kTonerSize * scale)), gap = std::max(1, static_cast<int>(std::lround(kLooseGap * scale)));
    RimInk rim;
    if (size <= 0 || !TakeRimInk(page, rim)) return page;
    const auto inkAt = [&rim](int x, int y) { return rim.At(x, y); };
    struct Box {
        int left, top, right, bottom;  // right and bottom past the box
        int Height() const { return bottom - top; }
    };
    std::vector<Box> dots, print;
    for (const auto& [bx, by, bw, bh] : rim.boxes) {
        if (bw <= size && bh <= size) {
            if (Alone(inkAt, page.width, page.height, bx, by, bw, bh, gap)) dots.push_back(Box{bx, by, bx + bw, by + bh});
        } else if (bh >= kPrintOverDot * size && bh <= kCharacterOverDot * size) {
            print.push_back(Box{bx, by, bx + bw, by + bh});
        }
    }
    // Print sorted by its left edge: the characters beside a dot are found among those near it.
    std::sort(print.begin(), print.end(), [](const Box& a, const Box& b) { return a.left < b.left; });
    int widest = 0;
    for (const Box& b : print) widest = std::max(widest, b.right - b.left);
    for (const Box& d : dots) {
        const int dotHeight = d.Height();
        const int tolerance = std::max(2, dotHeight / 2);
        bool before = false, after = false, enclosed = false;
        const int reach = kCharacterOverDot * size;
        const auto from = std::lower_bound(print.begin(), print.end(), d.left - reach - widest, [](const Box& b, int x) { return b.left < x; });
        for (auto c = from; c != print.end() && c->left <= d.right + reach; ++c) {
            // A point of a line of print: on the characters' baseline, one before it and one after it
            // within a character's height.
            if (c->Height() >= kPrintOverDot * dotHeight && std::abs(c->bottom - d.bottom) <= tolerance) {
                if (c->right <= d.left && d.left - c->right <= c->Height()) before = true;
                if (c->left >= d.right && c->left - d.right <= c->Height()) after = true;
            }
            // A character's own dot (a dotted zero's): inside it, its ink on all four sides.
            if (c->left < d.left && c->right > d.right && c->top < d.top && c->bottom > d.bottom) {
                const int mx = (d.left + d.right) / 2, my = (d.top + d.bottom) / 2;
                bool left = false, right = false, up = false, down = false;
                for (int x = c->left; x < d.left && !left; ++x) left = inkAt(x, my);
                for (int x = d.right; x < c->right && !right; ++x) right = inkAt(x, my);
                for (int y = c->top; y < d.top && !up; ++y) up = inkAt(mx, y);
                for (int y = d.bottom; y < c->bottom && !down; ++y) down = inkAt(mx, y);
                enclosed = enclosed || (left && right && up && down);
            }
        }
        if ((before && after) || enclosed) continue;
        for (int y = d.top; y < d.bottom; ++y)
            for (int x = d.left; x < d.right; ++x) page.pixels[static_cast<std::size_t>(y) * page.width + x] = 255;
    }
    return page;
}

bool PageCondition::Flecked() const { return fleckShare > kLoneDotShare; }
bool PageCondition::GreyGround() const { return paper < kWhiteEnough; }

PageCondition Examine(const GreyImage& page) {
    PageCondition c;
    const int w = page.width, h = page.height;
    if (w < 8 || h < 8) return c;
    auto at = [&](int x, int y) { return static_cast<int>(page.pixels[static_cast<std::size_t>(y) * w + x]); };
    long long loneDots = 0, seen = 0;
    for (int y = 1; y + 1 < h; y += 3)
        for (int x = 1; x + 1 < w; ++x) {
            loneDots += LoneDot(page, x, y);
            ++seen;
        }
    c.fleckShare = seen > 0 ? static_cast<double>(loneDots) / static_cast<double>(seen) : 0;
    // The paper's grey per tile: the light end of its histogram (most of a tile is paper).
    constexpr int kTilesX = 6, kTilesY = 4;
    for (int ty = 0; ty < kTilesY; ++ty)
        for (int tx = 0; tx < kTilesX; ++tx) {
            std::array<int, 256> histogram{};
            int count = 0;
            for (int y = ty * h / kTilesY; y < (ty + 1) * h / kTilesY; y += 2)
                for (int x = tx * w / kTilesX; x < (tx + 1) * w / kTilesX; x += 2) ++histogram[static_cast<std::size_t>(at(x, y))], ++count;
            int below = 0, level = 255;
            for (int v = 0; v < 256; ++v) {
                below += histogram[static_cast<std::size_t>(v)];
                if (below * 10 >= count * 9) {
                    level = v;
                    break;
                }
            }
            if (count > 0) c.paper = std::min(c.paper, level);
        }
    return c;
}

GreyImage Cleaned(GreyImage page, const PageCondition& condition, double scale) {
    if (condition.Flecked()) page = FlecksCleared(page);
    if (condition.GreyGround()) page = GroundLevelled(page, static_cast<int>(std::lround(kGroundReach * scale)));
    // A copier's toner dust and what the median left of clustered lone dots: dots too small to be
    // any part of a character.
    if (condition.Flecked() || condition.GreyGround()) page = Dusted(std::move(page));
    if (condition.GreyGround())
        page = Unflecked(std::move(page), static_cast<int>(std::lround(kTonerSize * scale)), static_cast<int>(std::lround(kTonerGap * scale)));
    return page;
}

}  // namespace platform::recognition
