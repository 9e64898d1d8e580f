#include "platform/recognition/ForeignInk.h"

#include "platform/recognition/StraightInk.h"

#include <leptonica/allheaders.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <memory>

namespace platform::recognition {
namespace {

using platform::image::GreyImage;

// The grey that parts ink from paper in the zone (Otsu's threshold of its histogram).
int OtsuThreshold(const GreyImage& page, const Zone& zone) {
    std::array<long long, 256> histogram{};
    for (int y = zone.top; y < zone.Bottom(); ++y) {
        const std::uint8_t* row = page.pixels.data() + static_cast<std::size_t>(y) * page.width;
        for (int x = zone.left; x < zone.Right(); ++x) ++histogram[row[x]];
    }
    long long total = 0, sum = 0;
    for (int g = 0; g < 256; ++g) total += histogram[static_cast<std::size_t>(g)], sum += g * histogram[static_cast<std::size_t>(g)];
    long long below = 0, belowSum = 0;
    double best = -1;
    int threshold = 128;
    for (int g = 0; g < 255; ++g) {
        below += histogram[static_cast<std::size_t>(g)];
        belowSum += g * histogram[static_cast<std::size_t>(g)];
        if (below == 0 || below == total) continue;
        const double m0 = static_cast<double>(belowSum) / below, m1 = static_cast<double>(sum - belowSum) / (total - below);
        const double between = static_cast<double>(below) * (total - below) * (m0 - m1) * (m0 - m1);
        if (between > best) best = between, threshold = g;
    }
    // A zone of paper alone has no ink: its threshold stays well below the paper.
    return std::min(threshold, 200);
}

struct PixDeleter {
    void operator()(PIX* p) const { pixDestroy(&p); }
};
using PixPtr = std::unique_ptr<PIX, PixDeleter>;

// The zone's ink (at or below `threshold`) as a 1-bit image of the zone's size. Leptonica takes for
// ink what lies below its threshold, hence the one added.
PixPtr InkMask(const GreyImage& page, const Zone& zone, int threshold) {
    const PagePix grey = ZonePix(page, zone);
    return PixPtr(grey ? pixThresholdToBinary(grey.get(), threshold + 1) : nullptr);
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::nth_element(values.begin(), values.begin() + static_cast<long>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// Characters of a serif face may touch at their serifs (an X beside an X in a bold Courier-like
// face): one blob a few characters wide. It is those characters where it is as wide as two or three
// of them at the line's pitch and every joint between them holds ink only along the top or the foot
// of the line, or both (serifs), each a thin bridge of the print's own grey; a pen's line through the characters
// crosses their middle, spans more of them, or is of another grey. Returns the characters' cells, or nothing where the blob is not such.
std::vector<InkBlob> TouchingCharacters(const GreyImage& page, const InkBlob& b, int threshold, double pitch, double width, double printGrey) {
    std::vector<InkBlob> cells;
    if (pitch < 4 || b.Height() < 8) return cells;
    const int n = static_cast<int>(std::lround((b.Width() - width) / pitch)) + 1;
    if (n < 2 || n > 3 || std::fabs(b.Width() - width - (n - 1) * pitch) > 0.35 * pitch) return cells;
    const auto dark = [&](int x, int y) { return page.pixels[static_cast<std::size_t>(y) * page.width + x] <= threshold; };
    const int serif = std::max(2, b.Height() / 4);
    std::vector<int> joints;
    for (int k = 1; k < n; ++k) {
        const double expected = b.left + k * static_cast<double>(b.Width()) / n;
        int best = -1, bestInk = 1 << 30;
        for (int x = static_cast<int>(std::lround(expected - 0.3 * pitch)); x <= static_cast<int>(std::lround(expected + 0.3 * pitch)); ++x) {
            if (x <= b.left || x >= b.right - 1) continue;
            int ink = 0;
            for (int y = b.top; y < b.bottom; ++y) ink += dark(x, y) ? 1 : 0;
            if (ink < bestInk || (ink == bestInk && std::fabs(x - expected) < std::fabs(best - expected))) best = x, bestInk = ink;
        }
        if (best < 0) return {};
        const auto middleClear = [&](int x) {
            for (int y = b.top + serif; y < b.bottom - serif; ++y)
                if (dark(x, y)) return false;
            return true;
        };
        if (!middleClear(best)) return {};
        // A bold serif face's characters may meet at the top and at the foot of one joint (a W beside
        // an M): each bridge is thin, whatever the other, and the joint lies in the gap between the
        // two, paper beside it in the middle rows too. A column just inside a ring (an O, a 0) beside
        // its stroke holds as little ink, with the stroke next to it.
        const int thin = std::max(2, b.Height() / 5);
        if (bestInk > thin) {
            int top = 0;
            for (int y = b.top; y < b.top + serif; ++y) top += dark(best, y) ? 1 : 0;
            if (std::max(top, bestInk - top) > thin || !middleClear(best - 1) || !middleClear(best + 1)) return {};
        }
        // The bridge's grey, where it is thickest near the joint (at the joint itself a thin bridge of
        // smoothed print may be no darker than a pen's stroke).
        int darkest = 255;
        for (int y = b.top; y < b.bottom; ++y)
            for (int x = std::max(b.left, best - 2); x <= std::min(b.right - 1, best + 2); ++x)
                darkest = std::min<int>(darkest, page.pixels[static_cast<std::size_t>(y) * page.width + x]);
        // The bridge is of the print's own ink: a pen's stroke along the foot is of another grey.
        if (darkest > std::max(printGrey + 60.0, 70.0)) return {};
        joints.push_back(best);
    }
    joints.push_back(b.right);
    int left = b.left;
    for (const int right : joints) {
        InkBlob c{right, b.bottom, left, b.top, 0, b.coreGrey};
        for (int y = b.top; y < b.bottom; ++y)
            for (int x = left; x < right; ++x)
                if (dark(x, y)) {
                    c.left = std::min(c.left, x), c.right = std::max(c.right, x + 1);
                    c.top = std::min(c.top, y), c.bottom = std::max(c.bottom, y + 1);
                    ++c.pixels;
                }
        if (c.pixels == 0 || c.Width() < 0.3 * pitch) return {};
        cells.push_back(c);
        left = right;
    }
    return cells;
}

}  // namespace

std::vector<InkBlob> InkBlobs(const GreyImage& page, const Zone& zone, int join) {
    std::vector<InkBlob> blobs;
    if (zone.width < 2 || zone.height < 2) return blobs;
    PixPtr ink = InkMask(page, zone, OtsuThreshold(page, zone));
    if (!ink) return blobs;
    PixPtr joined(join > 1 ? pixCloseSafeBrick(nullptr, ink.get(), join, join) : pixClone(ink.get()));
    if (!joined) return blobs;
    PIXA* parts = nullptr;
    BOXA* boxes = pixConnComp(joined.get(), &parts, 8);
    const int n = boxes != nullptr ? boxaGetCount(boxes) : 0;
    for (int i = 0; i < n; ++i) {
        l_int32 bx = 0, by = 0, bw = 0, bh = 0;
        boxaGetBoxGeometry(boxes, i, &bx, &by, &bw, &bh);
        PixPtr mask(pixaGetPix(parts, i, L_CLONE));
        InkBlob b{zone.left + bx, zone.top + by, zone.left + bx + bw, zone.top + by + bh, 0, 0};
        std::vector<std::uint8_t> greys;
        const l_uint32* mdata = pixGetData(mask.get());
        const int mwpl = pixGetWpl(mask.get());
        for (int y = 0; y < bh; ++y)
            for (int x = 0; x < bw; ++x)
                if (GET_DATA_BIT(mdata + static_cast<std::size_t>(y) * mwpl, x))
                    greys.push_back(page.pixels[static_cast<std::size_t>(b.top + y) * page.width + b.left + x]);
        b.pixels = static_cast<int>(greys.size());
        if (!greys.empty()) {
            std::nth_element(greys.begin(), greys.begin() + static_cast<long>(greys.size() / 4), greys.end());
            b.coreGrey = greys[greys.size() / 4];
        }
        blobs.push_back(b);
    }
    boxaDestroy(&boxes);
    pixaDestroy(&parts);
    std::sort(blobs.begin(), blobs.end(), [](const InkBlob& a, const InkBlob& b) { return a.left < b.left; });
    return blobs;
}

std::vector<InkBlob> DotsInsideLoops(const GreyImage& page, const Zone& zone) {
    std::vector<InkBlob> dots;
    const std::vector<InkBlob> blobs = InkBlobs(page, zone, 0);
    const int threshold = OtsuThreshold(page, zone);
    for (const InkBlob& loop : blobs)
        for (const InkBlob& d : blobs) {
            const int w = loop.Width(), h = loop.Height();
            const bool inside = d.left > loop.left && d.top > loop.top && d.right < loop.right && d.bottom < loop.bottom;
            const double dx = (d.left + d.right - loop.left - loop.right) / 2.0, dy = (d.top + d.bottom - loop.top - loop.bottom) / 2.0;
            if (&d == &loop || !inside || 8 * d.Width() < w || 12 * d.Height() < h || 2 * d.Width() > w || 2 * d.Height() > h ||
                std::fabs(dx) > w / 6.0 || std::fabs(dy) > h / 6.0)
                continue;
            // The paper about the dot, 4-connected (a thin stroke stepping corner to corner still closes
            // the loop), must stay inside the loop's box.
            const auto wall = [&](int x, int y) {
                const bool dot = x >= d.left && x < d.right && y >= d.top && y < d.bottom;
                return !dot && page.pixels[static_cast<std::size_t>(y) * page.width + x] <= threshold;
            };
            std::vector<std::uint8_t> seen(static_cast<std::size_t>(w) * h, 0);
            std::deque<std::pair<int, int>> open{{d.left, d.top}};
            seen[static_cast<std::size_t>(d.top - loop.top) * w + (d.left - loop.left)] = 1;
            bool closed = true;
            while (!open.empty() && closed) {
                const auto [x, y] = open.front();
                open.pop_front();
                if (x == loop.left || y == loop.top || x == loop.right - 1 || y == loop.bottom - 1) closed = false;
                for (const auto& [nx, ny] : {std::pair{x - 1, y}, std::pair{x + 1, y}, std::pair{x, y - 1}, std::pair{x, y + 1}}) {
                    if (nx < loop.left || ny < loop.top || nx >= loop.right || ny >= loop.bottom) continue;
                    std::uint8_t& s = seen[static_cast<std::size_t>(ny - loop.top) * w + (nx - loop.left)];
                    if (s == 0 && !wall(nx, ny)) s = 1, open.emplace_back(nx, ny);
                }
            }
            if (closed) dots.push_back(d);
        }
    return dots;
}

std::vector<ErasedRule> EraseFormRules(GreyImage& page, const Zone& zone, const std::vector<int>& rows, const std::vector<int>& columns,
                                       int length, int play, int thickest) {
    std::vector<ErasedRule> erased;
    if (zone.width < 2 || zone.height < 2) return erased;
    // A rule is told by its length, which the zone's edges would cut: it is looked for in the zone
    // grown by that length, and erased in the zone.
    Zone seen;
    seen.left = std::max(0, zone.left - length), seen.top = std::max(0, zone.top - length);
    seen.width = std::min(page.width, zone.Right() + length) - seen.left;
    seen.height = std::min(page.height, zone.Bottom() + length) - seen.top;
    const PixPtr ink = InkMask(page, seen, OtsuThreshold(page, seen));
    if (!ink) return erased;
    // The paper's grey: most of a window is paper.
    std::vector<std::uint8_t> greys;
    for (int y = zone.top; y < zone.Bottom(); y += 4)
        for (int x = zone.left; x < zone.Right(); x += 4) greys.push_back(page.pixels[static_cast<std::size_t>(y) * page.width + x]);
    std::nth_element(greys.begin(), greys.begin() + static_cast<long>(greys.size() / 2), greys.end());
    const std::uint8_t paper = greys[greys.size() / 2];
    const l_uint32* inkData = pixGetData(ink.get());
    const int inkWpl = pixGetWpl(ink.get());
    const auto inked = [&](int x, int y) {  // pixels of `seen`
        return x >= 0 && y >= 0 && x < seen.width && y < seen.height && GET_DATA_BIT(inkData + static_cast<std::size_t>(y) * inkWpl, x);
    };
    struct Run {
        int along, first, last;  // its place along the rule; its first and last pixel through it
    };
    // One pass per direction: across, the runs of a rule's pixels go down each column; upright, along
    // each row.
    for (const bool across : {true, false}) {
        const int offset = across ? seen.top : seen.left;
        // Rules are looked for only within their play of the form's lines.
        std::vector<InkBand> bands;
        for (const int line : across ? rows : columns) bands.push_back({line - play - offset, line + play + 1 - offset});
        const PixPtr straight(StraightInk(ink.get(), length, across, bands));
        if (!straight) continue;
        const l_uint32* data = pixGetData(straight.get());
        const int wpl = pixGetWpl(straight.get());
        const auto onRule = [&](int a, int t) {
            const int x = across ? a : t, y = across ? t : a;
            return GET_DATA_BIT(data + static_cast<std::size_t>(y) * wpl, x) != 0;
        };
        const auto beside = [&](int a, int t) { return across ? inked(a, t) : inked(t, a); };
        const int alongFrom = across ? zone.left - seen.left : zone.top - seen.top;
        const int alongTo = alongFrom + (across ? zone.width : zone.height);
        const int throughSize = across ? seen.height : seen.width;
        for (const int line : across ? rows : columns) {
            const int from = std::max(0, line - play - offset), to = std::min(throughSize, line + play + 1 - offset);
            if (from >= to) continue;
            std::vector<Run> thin, thick;
            for (int a = alongFrom; a < alongTo; ++a)
                for (int t = from; t < to;) {
                    if (!onRule(a, t)) {
                        ++t;
                        continue;
                    }
                    int end = t;
                    while (end < to && onRule(a, end)) ++end;
                    (end - t > thickest ? thick : thin).push_back({a, t, end - 1});
                    t = end;
                }
            if (thin.empty()) continue;
            // Where a stroke of a character lies along the rule, the two make one thick run: the rule's
            // own pixels there are those of its nearest thin run.
            for (const Run& r : thick) {
                const auto next = std::lower_bound(thin.begin(), thin.end(), r.along, [](const Run& t, int a) { return t.along < a; });
                const Run& near = next == thin.end() ? thin.back()
                                  : next == thin.begin() || next->along - r.along <= r.along - std::prev(next)->along ? *next
                                                                                                                   : *std::prev(next);
                if (near.first >= r.first && near.last <= r.last) thin.push_back({r.along, near.first, near.last});
            }
            ErasedRule box{1 << 30, 1 << 30, -1, -1, {}};
            // Where ink touches the rule on either side and where a stroke crosses it.
            std::vector<char> above(static_cast<std::size_t>(alongTo - alongFrom)), below(above.size()), crossing(above.size());
            // Ink touches the rule where it goes on from the rule's edge for a few pixels (a character's
            // stroke, not the grey edge of the rule's own step from one row of pixels to the next).
            // A curve meets the rule aslant: its next pixels may lie a row (or column) on.
            const auto touches = [&](int a, int edge, int step) {
                for (int b = a - 1; b <= a + 1; ++b)
                    if (beside(b, edge + step) && beside(b, edge + 2 * step)) return true;
                return false;
            };
            for (const Run& r : thin) {
                const std::size_t i = static_cast<std::size_t>(r.along - alongFrom);
                above[i] = above[i] || touches(r.along, r.first, -1);
                below[i] = below[i] || touches(r.along, r.last, 1);
            }
            for (const Run& r : thin) {
                // A character's stroke crossing the rule goes on on both sides of it.
                const int a = r.along;
                const bool crossed = touches(a, r.first, -1) && touches(a, r.last, 1);
                if (crossed) {
                    crossing[static_cast<std::size_t>(a - alongFrom)] = 1;
                    continue;
                }
                // Its edges, greyer than its core or cut from it where the rule slants by a pixel, go
                // with it, unless a character's stroke goes on from there.
                const bool strokeBefore = touches(a, r.first, -1), strokeAfter = touches(a, r.last, 1);
                for (int u = std::max(0, r.first - 2); u <= std::min(throughSize - 1, r.last + 2); ++u) {
                    if ((u < r.first && strokeBefore) || (u > r.last && strokeAfter)) continue;
                    const int px = seen.left + (across ? a : u), py = seen.top + (across ? u : a);
                    if (px < zone.left || px >= zone.Right() || py < zone.top || py >= zone.Bottom()) continue;
                    page.pixels[static_cast<std::size_t>(py) * page.width + px] = paper;
                    box.left = std::min(box.left, px), box.right = std::max(box.right, px + 1);
                    box.top = std::min(box.top, py), box.bottom = std::max(box.bottom, py + 1);
                }
            }
            if (box.right <= box.left) continue;
            // Ink touching one side with neither a crossing nor ink on the other side near it (a
            // slanted stroke crossing the rule touches each side a little apart) ends on the rule.
            const int near = std::max(4, thickest);
            const int n = alongTo - alongFrom;
            for (int i = 0; i < n; ++i) {
                if (above[static_cast<std::size_t>(i)] == below[static_cast<std::size_t>(i)]) continue;
                const std::vector<char>& other = above[static_cast<std::size_t>(i)] ? below : above;
                bool explained = false;
                for (int j = std::max(0, i - near); j <= std::min(n - 1, i + near) && !explained; ++j)
                    explained = other[static_cast<std::size_t>(j)] || crossing[static_cast<std::size_t>(j)];
                if (!explained) box.ends.push_back((across ? seen.left : seen.top) + alongFrom + i);
            }
            erased.push_back(std::move(box));
        }
    }
    return erased;
}

void RuleCrossingStubsErased(GreyImage& page, const std::vector<ErasedRule>& rules, int reach,
                             std::initializer_list<Zone> windows) {
    const auto inside = [&](int x, int y) {
        return std::any_of(windows.begin(), windows.end(), [&](const Zone& w) { return x >= w.left && x < w.Right() && y >= w.top && y < w.Bottom(); });
    };
    for (const ErasedRule& upright : rules) {
        if (upright.right - upright.left >= upright.bottom - upright.top) continue;
        for (const ErasedRule& across : rules) {
            if (across.right - across.left < across.bottom - across.top) continue;
            if (across.left > upright.right || across.right < upright.left || upright.top > across.bottom || upright.bottom < across.top) continue;
            const int left = std::max(1, upright.left - 1), right = std::min(page.width - 1, upright.right + 1);
            const int top = std::max(1, across.top - reach), bottom = std::min(page.height - 1, across.bottom + reach);
            if (right - left < 1 || bottom - top < 1 || !inside((left + right) / 2, (across.top + across.bottom) / 2)) continue;
            // The paper's grey around the crossing (its rules erased, most of it is paper).
            std::vector<std::uint8_t> around;
            for (int y = std::max(0, top - 8); y < std::min(page.height, bottom + 8); ++y)
                for (int x = std::max(0, left - 8); x < std::min(page.width, right + 8); ++x)
                    around.push_back(page.pixels[static_cast<std::size_t>(y) * page.width + x]);
            std::nth_element(around.begin(), around.begin() + static_cast<long>(around.size() / 2), around.end());
            const int paper = around[around.size() / 2];
            // Ink generously: a faint bridge to a character's stroke keeps the stub.
            const int threshold = paper - 40;
            const int w = right - left + 2, h = bottom - top + 2;  // the place and a pixel round it
            const auto at = [&](int x, int y) -> std::uint8_t& { return page.pixels[static_cast<std::size_t>(y) * page.width + x]; };
            std::vector<char> seen(static_cast<std::size_t>(w) * h, 0);
            for (int y0 = top; y0 < bottom; ++y0)
                for (int x0 = left; x0 < right; ++x0) {
                    if (at(x0, y0) > threshold || seen[static_cast<std::size_t>(y0 - top + 1) * w + (x0 - left + 1)]) continue;
                    std::vector<std::pair<int, int>> piece{{x0, y0}}, todo{{x0, y0}};
                    seen[static_cast<std::size_t>(y0 - top + 1) * w + (x0 - left + 1)] = 1;
                    bool reachesOut = false;
                    while (!todo.empty()) {
                        const auto [x, y] = todo.back();
                        todo.pop_back();
                        if (x < left || x >= right || y < top || y >= bottom) {
                            reachesOut = true;
                            continue;
                        }
                        for (int dy = -1; dy <= 1; ++dy)
                            for (int dx = -1; dx <= 1; ++dx) {
                                const int nx = x + dx, ny = y + dy;
                                char& s = seen[static_cast<std::size_t>(ny - top + 1) * w + (nx - left + 1)];
                                if (s || at(nx, ny) > threshold) continue;
                                s = 1;
                                piece.push_back({nx, ny});
                                todo.push_back({nx, ny});
                            }
                    }
                    // Ink that does not touch the crossing itself is no part of it (a sum's point beside it).
                    const bool onCrossing = std::any_of(piece.begin(), piece.end(), [&](const std::pair<int, int>& p) {
                        return p.first >= upright.left && p.first < upright.right && p.second >= across.top && p.second < across.bottom;
                    });
                    if (reachesOut || !onCrossing) continue;
                    // The stub and its grey edge.
                    for (const auto& [x, y] : piece)
                        for (int dy = -1; dy <= 1; ++dy)
                            for (int dx = -1; dx <= 1; ++dx) {
                                const int nx = x + dx, ny = y + dy;
                                if (nx >= left && nx < right && ny >= top && ny < bottom && at(nx, ny) < paper) at(nx, ny) = static_cast<std::uint8_t>(paper);
                            }
                }
        }
    }
}

bool AlongFoot(const ErasedRule& r, const InkBlob& cell) { return 4 * (r.top + r.bottom) >= 2 * cell.top + 6 * cell.bottom; }

bool RuleAlongFootOf(const ErasedRule& r, const InkBlob& cell) {
    const bool across = r.right - r.left >= r.bottom - r.top;
    return across && r.left < cell.right && r.right > cell.left && r.top < cell.bottom && AlongFoot(r, cell);
}

std::vector<std::size_t> TwosOnFootRules(const std::vector<ErasedRule>& crossing, const Word& word, const std::vector<InkBlob>& cells) {
    std::vector<std::size_t> twos;
    if (cells.size() != word.symbols.size()) return twos;
    for (const ErasedRule& r : crossing) {
        if (r.right - r.left < r.bottom - r.top) continue;
        for (const int at : r.ends)
            for (std::size_t k = 0; k < cells.size(); ++k)
                if (at >= cells[k].left - 2 && at < cells[k].right + 2 && word.symbols[k].text == "2" && AlongFoot(r, cells[k]) &&
                    std::find(twos.begin(), twos.end(), k) == twos.end()) {
                    twos.push_back(k);
                    break;
                }
    }
    return twos;
}

bool NoStrokeLostToRules(const std::vector<ErasedRule>& crossing, const Word& word, const std::vector<InkBlob>& cells, bool twoFromThree) {
    if (cells.empty() || cells.size() != word.symbols.size()) return false;
    for (const ErasedRule& r : crossing) {
        const bool across = r.right - r.left >= r.bottom - r.top;
        for (const int at : r.ends) {
            if (at < (across ? word.left : word.top) || at >= (across ? word.right : word.bottom)) continue;
            if (!across) {
                // An upright rule takes nothing of a character it passes beside; through a digit it may
                // take a side (an 8 left a 3).
                const bool through = std::any_of(cells.begin(), cells.end(), [&](const InkBlob& c) {
                    const std::size_t k = static_cast<std::size_t>(&c - cells.data());
                    return r.left < c.right + 2 && r.right > c.left - 2 && word.symbols[k].text != "¥" && word.symbols[k].text != ".";
                });
                if (through) return false;
                continue;
            }
            // The stroke that ended there may reach the rule a pixel or two beside its cell's box.
            const auto cell = std::find_if(cells.begin(), cells.end(), [&](const InkBlob& c) { return at >= c.left - 2 && at < c.right + 2; });
            if (cell == cells.end()) return false;
            const std::string& symbol = word.symbols[static_cast<std::size_t>(cell - cells.begin())].text;
            const bool leftHalf = 2 * (at - cell->left) < cell->Width(), upperHalf = r.top + r.bottom < cell->top + cell->bottom;
            // A rule along the characters' foot takes only a foot: the base of a 2 (a 7 left) or of a
            // 1; the bar of a 7, the top of a 5 or of a 9 stand higher.
            const bool foot = AlongFoot(r, *cell);
            if (symbol == "1" || symbol == "7") return false;
            // A 3 whose lowest arc lay along the rule is left a 2's top and a stub.
            if (twoFromThree && foot && symbol == "2") return false;
            if (!foot && (symbol == "3" || symbol == "4")) return false;
            if (symbol == "6" && leftHalf && upperHalf) return false;
        }
    }
    return true;
}

ValueInk ValueCells(const GreyImage& page, const PageText& text, const Word& word, double widest, bool sum) {
    ValueInk out;
    const int wordHeight = std::max(1, word.bottom - word.top);
    // Around the word: half a line above and below, a character's room to the sides (a character the
    // word left out stands there whole, not cut by the band's edge).
    const auto around = [&](int left, int right) {
        return text.Clipped(left - wordHeight, word.top - wordHeight / 2, right - left + 2 * wordHeight, wordHeight * 2, 0, 0);
    };
    Zone band = around(word.left, word.right);
    std::vector<InkBlob> blobs = InkBlobs(page, band, 0);
    // The reader may box the word short of its end character's ink, to its middle or within two
    // touching ones: the room beside is then a character's beyond that ink, where a character the
    // reader left out stands (the band's edge would cut it off unseen).
    int inkLeft = word.left, inkRight = word.right;
    for (const InkBlob& b : blobs) {
        if (b.Height() < wordHeight / 2 || b.Height() > 3 * wordHeight / 2) continue;
        if (b.bottom <= word.top || b.top >= word.bottom) continue;
        if (b.left < word.left && b.right > word.left) inkLeft = std::min(inkLeft, b.left);
        if (b.left < word.right && b.right > word.right) inkRight = std::max(inkRight, b.right);
    }
    if (inkLeft != word.left || inkRight != word.right) {
        band = around(inkLeft, inkRight);
        blobs = InkBlobs(page, band, 0);
    }
    // Needle print leaves its characters as dots: many flecks where a few strokes should be. Its
    // dots are joined before the characters are taken; solid print is left alone (joining would
    // join its characters too).
    int flecks = 0, solid = 0;
    for (const InkBlob& b : blobs) (std::max(b.Width(), b.Height()) < 0.2 * wordHeight ? flecks : solid) += 1;
    if (flecks > 2 * std::max(solid, 4))
        blobs = InkBlobs(page, band, std::max(2, static_cast<int>(std::lround(text.Length(4)))));
    // The value's own blobs stand in the word's box; their usual height is the characters'.
    std::vector<double> heights, widths, greys;
    auto inWord = [&](const InkBlob& b) {
        const int middle = (b.left + b.right) / 2;
        return b.bottom > word.top && b.top < word.bottom && middle >= word.left && middle < word.right;
    };
    auto fleck = [&](const InkBlob& b) { return std::max(b.Width(), b.Height()) < 0.12 * wordHeight; };
    for (const InkBlob& b : blobs)
        if (!fleck(b) && inWord(b) && b.Height() > 0.3 * wordHeight) heights.push_back(b.Height());
    out.characterHeight = Median(heights);
    const double h = out.characterHeight;
    if (h <= 0) {
        out.foreign = true;
        out.why = "no characters";
        return out;
    }
    for (const InkBlob& b : blobs)
        if (!fleck(b) && inWord(b) && b.Height() > 0.6 * h && b.Height() < 1.3 * h) widths.push_back(b.Width()), greys.push_back(b.coreGrey);
    const double width = std::max(1.0, Median(widths)), grey = Median(greys);
    // The band reaches half a line above and below the word's box, which a reader may draw taller than
    // its characters (paper above and below them taken in): the band then reaches the lines above and
    // below the value, and their glyphs cut by its edge are no ink beside it. Outside the word's box,
    // a blob wholly beyond half a character's height above the characters' usual top or below their
    // usual foot lies where a band drawn around the characters themselves would not reach.
    std::vector<double> tops, feet;
    for (const InkBlob& b : blobs)
        if (!fleck(b) && inWord(b) && b.Height() > 0.6 * h && b.Height() < 1.3 * h) tops.push_back(b.top), feet.push_back(b.bottom);
    const double charactersTop = Median(tops), charactersFoot = Median(feet);
    const auto beyondCharactersBand = [&](const InkBlob& b) {
        return !tops.empty() && !inWord(b) && (b.bottom <= charactersTop - h / 2 || b.top >= charactersFoot + h / 2);
    };
    auto isRule = [&](const InkBlob& b) {
        // The form's rules run past the value on both sides, and an upright one through the whole band;
        // they are no part of it (a thin character beside the value is, and is cut by no edge).
        const bool across = b.Height() <= 0.25 * h && b.left < word.left - h / 4 && b.right > word.right + h / 4;
        const bool upright = b.Width() <= 0.25 * h && (b.right <= word.left || b.left >= word.right) && b.top <= band.top + 1 &&
                             b.bottom >= band.Bottom() - 1;
        return across || upright;
    };
    // The line's pitch: the usual step from one character's middle to the next.
    std::vector<double> steps;
    const InkBlob* previous = nullptr;
    for (const InkBlob& b : blobs) {
        if (fleck(b) || !inWord(b) || b.Height() < 0.6 * h || b.Height() > 1.3 * h) continue;
        if (b.Width() > 1.3 * width) {
            previous = nullptr;
            continue;
        }
        if (previous != nullptr) steps.push_back((b.left + b.right - previous->left - previous->right) / 2.0);
        previous = &b;
    }
    const double pitch = steps.size() >= 3 ? Median(steps) : 0;
    // A sum ends with its "¥" on the left and its second decimal on the right, and holds no character
    // as flat as a quarter of its height but the minus, at its middle: a flat stroke beside it along
    // its characters' tops or feet (a piece of a rule left where its erasing stopped) is none of it.
    const auto flatAlongEdge = [&](const InkBlob& b) {
        return sum && b.Height() <= 0.25 * h && (4 * b.bottom < 3 * word.top + word.bottom || 4 * b.top > word.top + 3 * word.bottom);
    };
    // A rule of the form just above or below the value's line (a print layer shifted towards the
    // frame's rule) runs past the value on both sides, or only its edge is in the band, cut by it:
    // flat, wholly beyond the characters' rows with paper between, and no value holds a character
    // that flat and that far off its line.
    const auto ruleBeyondLine = [&](const InkBlob& b) {
        const bool cut = b.top <= band.top + 1 || b.bottom >= band.Bottom() - 1;
        const bool across = b.left < word.left - h / 4 && b.right > word.right + h / 4;
        const bool flat = b.Height() <= 0.3 * h && b.Width() > b.Height();
        const double gap = 0.2 * h;
        return (cut || across) && flat && (b.top >= word.bottom + gap || b.bottom <= word.top - gap);
    };
    std::vector<const InkBlob*> own;
    std::deque<InkBlob> parted;  // touching characters taken apart
    for (const InkBlob& b : blobs) {
        if (fleck(b) || isRule(b)) continue;
        if (ruleBeyondLine(b) || beyondCharactersBand(b)) continue;
        const bool spanning = b.Width() > widest * width && b.Height() > 0.5 * h && b.Height() <= 1.45 * h;
        // The reader may end the word's box within the last of touching characters, just short of the
        // middle of the ink they make together: that ink is the word's still.
        const int middle = (b.left + b.right) / 2;
        const bool edgeCut = spanning && b.bottom > word.top && b.top < word.bottom &&
                             std::min(std::abs(middle - word.left), std::abs(middle - word.right)) <= 0.25 * width;
        const bool core = inWord(b) || edgeCut;
        const std::vector<InkBlob> touching =
            spanning && core && b.Height() < 1.3 * h ? TouchingCharacters(page, b, OtsuThreshold(page, band), pitch, width, grey) : std::vector<InkBlob>{};
        if (!touching.empty()) {
            for (const InkBlob& c : touching) own.push_back(&parted.emplace_back(c));
        } else if (core) {
            own.push_back(&b);
        }
        if (b.Height() > 1.45 * h) {
            out.foreign = true, out.why = "a stroke taller than the characters";
        } else if (spanning && touching.empty()) {
            out.foreign = true, out.why = "ink spanning several characters";
        } else if (!touching.empty()) {
            if (b.coreGrey > std::max(grey + 60.0, 70.0)) out.foreign = true, out.why = "ink of another grey";
        } else if (!core && (b.Height() > 0.5 * h || b.Width() > 1.2 * width) && !flatAlongEdge(b)) {
            out.foreign = true, out.why = kInkBesideValue;
        } else if ((b.Height() > 0.5 * h || b.Width() > width) && b.coreGrey > std::max(grey + 60.0, 70.0)) {
            out.foreign = true, out.why = "ink of another grey";
        }
    }
    // The characters: blobs overlapping in x form one cell (the parts of a broken or dotted glyph).
    for (const InkBlob* b : own) {
        if (!out.cells.empty()) {
            InkBlob& last = out.cells.back();
            const int overlap = std::min(last.right, b->right) - std::max(last.left, b->left);
            if (overlap > 0.5 * std::min(last.Width(), b->Width())) {
                last.left = std::min(last.left, b->left), last.right = std::max(last.right, b->right);
                last.top = std::min(last.top, b->top), last.bottom = std::max(last.bottom, b->bottom);
                last.pixels += b->pixels;
                continue;
            }
        }
        out.cells.push_back(*b);
    }
    return out;
}

CellsAlongRule CellsAcrossRule(const GreyImage& page, const PageText& text, const Word& word) {
    CellsAlongRule out;
    const int h = std::max(1, word.bottom - word.top);
    const Zone band = text.Clipped(word.left - h, word.top - h / 4, word.right - word.left + 2 * h, h + h / 2, 0, 0);
    if (band.width < 2 || band.height < 2) return out;
    const int threshold = OtsuThreshold(page, band);
    const auto ink = [&](int x, int y) { return page.pixels[static_cast<std::size_t>(y) * page.width + x] <= threshold; };
    // The rule's rows: one unbroken run of ink from before the value's first character to beyond its
    // last (a row through the characters breaks between them); a row half as long is the rule's grey
    // edge, as long as it lies beside the rule.
    const int span = word.right - word.left;
    std::vector<int> longest(static_cast<std::size_t>(band.height), 0);
    for (int y = band.top; y < band.Bottom(); ++y) {
        int run = 0, best = 0;
        for (int x = band.left; x < band.Right(); ++x) best = std::max(best, run = ink(x, y) ? run + 1 : 0);
        longest[static_cast<std::size_t>(y - band.top)] = best;
    }
    int first = -1, last = -1;
    for (int i = 0; i < band.height; ++i) {
        if (longest[static_cast<std::size_t>(i)] < span + h / 2) continue;
        if (first >= 0 && i > last + 1) return out;  // two rules, or characters long enough to pass for one
        if (first < 0) first = i;
        last = i;
    }
    if (first < 0 || last - first + 1 > std::max(2, h / 5)) return out;
    while (first > 0 && 2 * longest[static_cast<std::size_t>(first - 1)] >= span) --first;
    while (last + 1 < band.height && 2 * longest[static_cast<std::size_t>(last + 1)] >= span) ++last;
    out.ruleTop = band.top + first, out.ruleBottom = band.top + last + 1;
    // A row beside the rule may hold bits of its grey edge where it steps by a pixel: ink there is a
    // character's only where it goes on for another row.
    const auto onRule = [&](int y) { return y >= out.ruleTop - 1 && y <= out.ruleBottom; };
    // The characters: the columns holding ink off the rule's rows, the rows of each cell those of its
    // ink with the rule's rows taken in where its ink goes on from the rule's edge.
    std::vector<char> column(static_cast<std::size_t>(band.width), 0);
    for (int x = band.left; x < band.Right(); ++x)
        for (int y = band.top; y < band.Bottom() && !column[static_cast<std::size_t>(x - band.left)]; ++y)
            column[static_cast<std::size_t>(x - band.left)] = !onRule(y) && ink(x, y);
    for (int x = band.left; x < band.Right();) {
        if (!column[static_cast<std::size_t>(x - band.left)]) {
            ++x;
            continue;
        }
        int end = x;
        while (end < band.Right() && column[static_cast<std::size_t>(end - band.left)]) ++end;
        InkBlob c{x, 1 << 30, end, -1, 0, 0};
        bool above = false, below = false;
        std::vector<std::uint8_t> greys;
        for (int y = band.top; y < band.Bottom(); ++y)
            for (int u = x; u < end; ++u) {
                if (onRule(y) || !ink(u, y)) continue;
                c.top = std::min(c.top, y), c.bottom = std::max(c.bottom, y + 1);
                greys.push_back(page.pixels[static_cast<std::size_t>(y) * page.width + u]);
            }
        for (int u = std::max(band.left, x - 1); u < std::min(band.Right(), end + 1); ++u) {
            above = above || (out.ruleTop - 2 >= band.top && ink(u, out.ruleTop - 1) && ink(u, out.ruleTop - 2));
            below = below || (out.ruleBottom + 1 < band.Bottom() && ink(u, out.ruleBottom) && ink(u, out.ruleBottom + 1));
        }
        x = end;
        if (std::max(c.Width(), c.Height()) < 0.12 * h) continue;  // dust
        if (above || below) c.top = std::min(c.top, out.ruleTop), c.bottom = std::max(c.bottom, out.ruleBottom);
        c.pixels = static_cast<int>(greys.size());
        std::nth_element(greys.begin(), greys.begin() + static_cast<long>(greys.size() / 4), greys.end());
        c.coreGrey = greys[greys.size() / 4];
        out.cells.push_back(c);
        out.touching.push_back(above || below);
    }
    return out;
}

bool PointShaped(const std::vector<InkBlob>& cells, std::size_t k) {
    if (k == 0 || k + 1 >= cells.size()) return false;
    const InkBlob &dot = cells[k], &before = cells[k - 1], &after = cells[k + 1];
    const double h = std::min(before.Height(), after.Height());
    const int line = std::max(before.bottom, after.bottom);
    const bool small = dot.Height() <= 0.35 * h && dot.Width() <= 0.45 * h;
    // Round, not a stroke: a minus is long and flat, a comma's tail or a broken stem tall.
    const bool round = dot.Width() <= 2.5 * dot.Height() && dot.Height() <= 2.5 * dot.Width();
    return small && round && dot.bottom >= line - 0.2 * h && dot.top >= line - 0.45 * h;
}

std::vector<InkBlob> WithPointBefore(const GreyImage& page, const PageText& text, const std::vector<InkBlob>& cells, std::size_t at) {
    if (at == 0 || at >= cells.size()) return cells;
    const InkBlob &before = cells[at - 1], &after = cells[at];
    if (after.left <= before.right) return cells;
    // The zone takes both neighbours in, so that their ink sets the threshold the dot is told by.
    const int top = std::min(before.top, after.top), bottom = std::max(before.bottom, after.bottom);
    const Zone zone = text.Clipped(before.left, top, after.right - before.left, bottom - top + 1, 0, 0);
    std::vector<InkBlob> found;
    for (const InkBlob& b : InkBlobs(page, zone, 0)) {
        if (b.left < before.right || b.right > after.left) continue;
        std::vector<InkBlob> three{before, b, after};
        if (PointShaped(three, 1)) found.push_back(b);
    }
    if (found.size() != 1) return cells;
    std::vector<InkBlob> out = cells;
    out.insert(out.begin() + static_cast<long>(at), found.front());
    return out;
}

int MiddleHeight(const std::vector<InkBlob>& cells) {
    std::vector<int> heights;
    for (const InkBlob& c : cells) heights.push_back(c.Height());
    std::nth_element(heights.begin(), heights.begin() + static_cast<long>(heights.size() / 2), heights.end());
    return heights[heights.size() / 2];
}

}  // namespace platform::recognition
