#include "platform/recognition/FormPlacement.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/recognition/PageBudget.h"
#include "platform/recognition/PageCleaning.h"
#include "platform/recognition/PageInk.h"
#include "platform/recognition/PageOrientation.h"
#include "platform/recognition/SheetLayout.h"

namespace platform::recognition {
namespace {

using platform::image::GreyImage;
namespace sh = sheet;

// The reduced copy the form is looked for on: the sheet about 1200 pixels wide (127 dpi).
constexpr double kPlacementScale = 0.5;
// A form is taken at this size against what the page's size says, no smaller and no larger.
constexpr double kSmallestForm = 0.55, kLargestForm = 1.6;

// The binarised reduced page: `ink` 0 where there is ink.
struct InkPage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> ink;
    double scale = 1;  // pixels per sheet pixel at the size the page's size says
    bool Ink(int x, int y) const { return ink[static_cast<std::size_t>(y) * width + x] == 0; }
};

// The longest run of ink along a line, gaps up to `bridge` pixels crossed (a broken or faded rule):
// its first and last pixel.
struct Span {
    int first = 0, last = -1;
    int Length() const { return last - first + 1; }
};
template <typename InkAt>
Span LongestSpan(int length, int bridge, InkAt inkAt) {
    int run = 0, gap = 0;
    Span longest;
    for (int i = 0; i < length; ++i) {
        if (inkAt(i)) {
            run = run > 0 && gap <= bridge ? run + gap + 1 : 1;
            gap = 0;
            if (run > longest.Length()) longest = Span{i - run + 1, i};
        } else if (++gap > bridge) {
            run = 0;
        }
    }
    return longest;
}
template <typename InkAt>
int LongestRun(int length, int bridge, InkAt inkAt) {
    return LongestSpan(length, bridge, inkAt).Length();
}

struct Frame {
    bool found = false;
    double left = 0, top = 0, scaleX = 1, scaleY = 1;
    int upright = 0;  // votes of the inner rules for this way up (positive) or the other (negative)
};

// Where the inner rules lie between the frame's top and bottom, upright.
constexpr double kInnerRules[] = {
    static_cast<double>(sh::kRuleBelowBuyer - sh::kFrame.y) / sh::kFrame.height,
    static_cast<double>(sh::kRuleAboveTotals - sh::kFrame.y) / sh::kFrame.height,
    static_cast<double>(sh::kRuleBelowTotals - sh::kFrame.y) / sh::kFrame.height,
};

// The frame and long rules of the form.
Frame FindFrame(const InkPage& p) {
    Frame frame;
    const int w = p.width, h = p.height;
    const int bridge = std::max(1, static_cast<int>(std::lround(6 * p.scale)));
    // A rule is a few pixels thick; a band of rows thicker than this is text or a picture.
    const int thickest = std::max(3, static_cast<int>(std::lround(14 * p.scale)));
    std::vector<int> rowInk(static_cast<std::size_t>(h), 0);
    for (int y = 0; y < h; ++y) rowInk[static_cast<std::size_t>(y)] = LongestRun(w, bridge, [&](int x) { return p.Ink(x, y); });
    std::vector<std::pair<int, int>> rules;
    for (const auto& band : Runs(rowInk, w * 2 / 5, 1))
        if (band.second - band.first < thickest) rules.push_back(band);
    if (rules.size() < 2) return frame;
    int top = rules.front().first, bottom = rules.back().second;
    if (bottom - top < h / 4) return frame;
    std::vector<int> columnInk(static_cast<std::size_t>(w), 0);
    for (int x = 0; x < w; ++x)
        columnInk[static_cast<std::size_t>(x)] =
            LongestRun(bottom - top + 1, bridge, [&](int i) { return p.Ink(x, top + i); });
    auto sides = Runs(columnInk, (bottom - top) * 4 / 5, 2);
    // A photocopy's streak is as long and straight as a rule and may lie outside the frame: the
    // frame's sides are upright lines that run from one rule to another (a streak down the page runs
    // past them), and its top and bottom are the rules its two sides reach.
    const auto reach = [&](const std::pair<int, int>& side) {
        int x = side.first;
        for (int c = side.first; c <= side.second; ++c)
            if (columnInk[static_cast<std::size_t>(c)] > columnInk[static_cast<std::size_t>(x)]) x = c;
        return LongestSpan(h, bridge, [&](int y) { return p.Ink(x, y); });
    };
    const auto ruleAt = [&](int y) {
        for (const auto& rule : rules)
            if (y >= rule.first - thickest && y <= rule.second + thickest) return &rule;
        return static_cast<const std::pair<int, int>*>(nullptr);
    };
    std::vector<std::pair<int, int>> ruled;
    for (const auto& side : sides) {
        const Span span = reach(side);
        if (ruleAt(span.first) != nullptr && ruleAt(span.last) != nullptr) ruled.push_back(side);
    }
    if (ruled.size() >= 2 && ruled.back().second - ruled.front().first > w / 2) sides = ruled;
    if (sides.size() >= 2) {
        const Span left = reach(sides.front()), right = reach(sides.back());
        const auto* first = ruleAt(std::max(left.first, right.first));
        const auto* last = ruleAt(std::min(left.last, right.last));
        if (first != nullptr && last != nullptr && last->second - first->first >= h / 4) top = first->first, bottom = last->second;
    }
    for (const auto& rule : rules) {
        if (rule.first <= top || rule.second >= bottom) continue;
        const double at = ((rule.first + rule.second) / 2.0 - top) / (bottom - top);
        for (double inner : kInnerRules) {
            if (std::fabs(at - inner) < 0.02) ++frame.upright;
            if (std::fabs(at - (1.0 - inner)) < 0.02) --frame.upright;
        }
    }
    frame.scaleY = static_cast<double>(bottom - top) / sh::kFrame.height;
    int left = 0;
    if (sides.size() >= 2 && sides.back().second - sides.front().first > w / 2) {
        left = sides.front().first;
        frame.scaleX = static_cast<double>(sides.back().second - left) / sh::kFrame.width;
    } else {
        // A form printed large runs off the page at the sides: its scale is the height's, and it
        // lies where the side that is there says, or centred on its top rule.
        frame.scaleX = frame.scaleY;
        const double width = sh::kFrame.width * frame.scaleX;
        if (!sides.empty() && sides.front().first < w / 2) {
            left = sides.front().first;
        } else if (!sides.empty()) {
            left = static_cast<int>(sides.back().second - width);
        } else {
            const int y = (rules.front().first + rules.front().second) / 2;
            int first = 0, last = w - 1;
            while (first < w && !p.Ink(first, y)) ++first;
            while (last > first && !p.Ink(last, y)) --last;
            left = static_cast<int>((first + last) / 2.0 - width / 2);
        }
    }
    const double relative = frame.scaleX / p.scale;
    if (relative < kSmallestForm || relative > kLargestForm || std::fabs(frame.scaleY / frame.scaleX - 1.0) > 0.12) return frame;
    frame.left = left;
    frame.top = top;
    frame.found = true;
    return frame;
}

// Counts of ink over rectangles in constant time.
class InkSums {
public:
    explicit InkSums(const InkPage& p) : width_(p.width), height_(p.height) {
        sums_.assign(static_cast<std::size_t>(width_ + 1) * (height_ + 1), 0);
        for (int y = 0; y < height_; ++y) {
            std::uint32_t row = 0;
            for (int x = 0; x < width_; ++x) {
                row += p.Ink(x, y) ? 1u : 0u;
                At(x + 1, y + 1) = At(x + 1, y) + row;
            }
        }
    }
    // The share of ink in the rectangle (outside the page counts as paper).
    double Share(double x0, double y0, double x1, double y1) const {
        const double area = (x1 - x0) * (y1 - y0);
        if (area <= 0) return 0;
        const int a = Clip(x0, width_), b = Clip(y0, height_), c = Clip(x1, width_), d = Clip(y1, height_);
        if (c <= a || d <= b) return 0;
        const double ink = static_cast<double>(At(c, d)) - At(a, d) - At(c, b) + At(a, b);
        return ink / std::max(1.0, (c - a) * static_cast<double>(d - b));
    }

private:
    static int Clip(double v, int limit) { return std::clamp(static_cast<int>(Rounded(v)), 0, limit); }
    std::uint32_t& At(int x, int y) { return sums_[static_cast<std::size_t>(y) * (width_ + 1) + x]; }
    std::uint32_t At(int x, int y) const { return sums_[static_cast<std::size_t>(y) * (width_ + 1) + x]; }
    int width_, height_;
    std::vector<std::uint32_t> sums_;
};

// Where the printed values' ink lies on the sheet (the print layer in its place): the shortest text
// each value prints, so a short code or amount still fills its box.
struct InkBox {
    double x0, y0, x1, y1;
};
constexpr InkBox kCodeInk{304, 74, 574, 106}, kNumberInk{1834, 74, 2048, 106}, kDateInk{1884, 195, 2110, 220},
    kBuyerIdInk{464, 392, 800, 418}, kSellerIdInk{464, 1182, 800, 1208}, kAmountInk{1566, 1029, 1672, 1056},
    kTaxInk{2026, 1029, 2132, 1056}, kBuyerNameInk{464, 320, 600, 350}, kSellerNameInk{464, 1110, 600, 1140};
// The printed cipher's rows and the paper between them, and the four codes of an anti-counterfeit sheet.
constexpr double kCipherLeft = 1330, kCipherRight = 2032, kCipherInkTop = 349, kCipherInkBottom = 377;
constexpr InkBox kCodesInk{1314, 316, 2286, 524};
// Paper in the print layer whatever the sheet: above the date and below the code and number line.
constexpr InkBox kBlankInk[] = {{304, 124, 574, 150}, {1834, 124, 2048, 150}};
// The paper just left of a value's first character and the first character itself (a value is
// left-aligned in its box): they keep a fit from sliding along a line of text.
constexpr double kLeadWidth = 32, kLeadGap = 6;

// Ink a printed line of text fills at least in its box; the most a blank may hold before the place
// is taken for dense text rather than an invoice.
constexpr double kTextInk = 0.07, kFullText = 0.3, kBlankMost = 0.2;
// Lines of text that must be found for a placement by text.
constexpr int kLinesNeeded = 5;
// Half a value line's height, in sheet pixels.
constexpr double kLineSlide = 13;

struct TextFit {
    bool found = false;
    double score = -1e9;
    double x = 0, y = 0, scale = 1;  // the sheet's (0, 0) of the print layer, and its scale
};

// How well the print layer fits at (x, y, scale): the text lines' ink, less the ink on paper that is
// blank in every invoice; `lines` receives how many text lines are there, each looked for up to
// `reach` pixels off its place.
double FitScore(const InkSums& sums, double x, double y, double s, int& lines, double reach = 0) {
    auto share = [&](const InkBox& b, double dx = 0, double dy = 0) {
        return sums.Share(x + dx + b.x0 * s, y + dy + b.y0 * s, x + dx + b.x1 * s, y + dy + b.y1 * s);
    };
    auto there = [&](const InkBox& b) {
        double most = share(b);
        for (double dy = -reach; dy <= reach; ++dy)
            for (double dx = -reach; dx <= reach; ++dx) most = std::max(most, share(b, dx, dy));
        return most;
    };
    lines = 0;
    double score = 0;
    for (const InkBox& b : {kCodeInk, kNumberInk, kDateInk, kBuyerIdInk, kSellerIdInk, kAmountInk, kTaxInk}) {
        const double v = share(b);
        lines += there(b) >= kTextInk;
        score += std::min(v, kFullText);
        score -= 2 * share({b.x0 - kLeadGap - kLeadWidth, b.y0, b.x0 - kLeadGap, b.y1});
        score += std::min(share({b.x0, b.y0, b.x0 + kLeadWidth, b.y1}), kFullText);
    }
    for (const InkBox& b : {kBuyerNameInk, kSellerNameInk}) score += 0.5 * std::min(share(b), kFullText);
    double rows = 0, between = 0;
    int rowsThere = 0;
    for (int r = 0; r < 4; ++r) {
        const double top = kCipherInkTop + r * sh::kCipherRowPitch;
        const InkBox row{kCipherLeft, top, kCipherRight, kCipherInkBottom + r * sh::kCipherRowPitch};
        rows += std::min(share(row), kFullText);
        rowsThere += there(row) >= kTextInk;
        if (r < 3) between += share({kCipherLeft, kCipherInkBottom + r * sh::kCipherRowPitch + 5, kCipherRight, top + sh::kCipherRowPitch - 5});
    }
    const double cipher = rows - 2 * between;
    const double codes = 4 * std::min(share(kCodesInk), kFullText);
    score += std::max(cipher, codes);
    lines += (rowsThere == 4 && between < kBlankMost) || share(kCodesInk) >= 2 * kTextInk;
    for (const InkBox& b : kBlankInk) {
        const double v = share(b);
        score -= 2 * v;
        if (v > kBlankMost) lines -= 2;
    }
    return score;
}

// The best place of the print layer within the ranges (the sheet's (0, 0) at x in [x0, x1], y in
// [y0, y1], scale in [s0, s1]): a coarse search and a fine one about its best.
TextFit FitText(const InkSums& sums, double x0, double x1, double y0, double y1, double s0, double s1, double pixel) {
    TextFit best;
    auto search = [&](double xa, double xb, double ya, double yb, double sa, double sb, double step, double scaleStep) {
        for (double s = sa; s <= sb + 1e-9; s += scaleStep)
            for (double y = ya; y <= yb; y += step)
                for (double x = xa; x <= xb; x += step) {
                    int lines = 0;
                    const double score = FitScore(sums, x, y, s, lines);
                    if (score > best.score) {
                        best.score = score;
                        best.x = x, best.y = y, best.scale = s;
                        best.found = lines >= kLinesNeeded;
                    }
                }
    };
    const double coarse = std::max(1.0, 4 * pixel), scaleStep = std::max(0.002, (s1 - s0) / 6);
    search(x0, x1, y0, y1, s0, s1, coarse, scaleStep);
    const TextFit rough = best;
    search(rough.x - coarse, rough.x + coarse, rough.y - coarse, rough.y + coarse, std::max(s0, rough.scale - scaleStep / 2),
           std::min(s1, rough.scale + scaleStep / 2), pixel, std::max(0.001, scaleStep / 4));
    return best;
}

// A print offset the text fit cannot tell from none, in sheet pixels.
constexpr double kOffsetUnseen = 12;

// How far the print layer may lie from its place on the form, in sheet pixels (the printer's offset
// with room for the reading of it).
constexpr double kPrintPlay = 150;

struct Placement {
    Frame frame;
    TextFit text;
};

// The form and the print layer on one way up of the page; without a form, the text lines each looked
// for up to `slide` sheet pixels off their place.
Placement Place(const InkPage& p, double slide) {
    Placement place;
    place.frame = FindFrame(p);
    const InkSums sums(p);
    const double pixel = 1.0;
    if (place.frame.found) {
        const double s = place.frame.scaleY;
        const double x = place.frame.left - sh::kFrame.x * place.frame.scaleX, y = place.frame.top - sh::kFrame.y * s;
        place.text = FitText(sums, x - kPrintPlay * s, x + kPrintPlay * s, y - kPrintPlay * s, y + kPrintPlay * s, s, s, pixel);
    } else {
        // The sheet anywhere on the page within what a feeder lets it stray, at about the size the
        // page's size says.
        const double s = p.scale;
        const double cx = (p.width - sh::kWidth * s) / 2, cy = (p.height - sh::kHeight * s) / 2;
        const double rx = 0.12 * p.width, ry = 0.2 * p.height;
        place.text = FitText(sums, cx - rx, cx + rx, cy - ry, cy + ry, 0.88 * s, 1.12 * s, pixel);
        if (!place.text.found && slide > 0) {
            int lines = 0;
            FitScore(sums, place.text.x, place.text.y, place.text.scale, lines, std::round(slide * place.text.scale));
            place.text.found = lines >= kLinesNeeded;
        }
    }
    return place;
}

InkPage MakeInkPage(const GreyImage& work, double scale) {
    InkPage p;
    p.width = work.width;
    p.height = work.height;
    p.ink = Binarise(work);
    p.scale = scale;
    return p;
}

InkPage UpsideDown(InkPage p) {
    p.ink = TurnedHalf(std::move(p.ink));
    return p;
}

// Print this light or lighter at its core is faded (a fresh ribbon prints below 100 even on a needle
// printer), and reads only once darkened; it must stand clearly off the paper to be print at all.
constexpr int kFadedInk = 120, kInkAbovePaper = 40;
// The share of a value box its ink's core fills at least, and the share paper fills at least.
constexpr double kInkCore = 0.03, kThinInkCore = 0.01, kPaperShare = 0.5;

struct PrintGrey {
    int ink = 0, paper = 255;
};

// The grey of the printed values' ink and of the paper about them, where the placement puts the
// values on the upright page.
PrintGrey MeasurePrint(const GreyImage& upright, const FormPlacement& form) {
    std::array<long, 256> histogram{};
    long count = 0;
    for (const InkBox& b : {kCodeInk, kNumberInk, kDateInk, kBuyerIdInk, kSellerIdInk, kAmountInk, kTaxInk}) {
        auto x = [&](double v) { return std::clamp(static_cast<int>(form.originX + (v + form.printOffsetX - sh::kFrame.x) * form.scaleX), 0, upright.width); };
        auto y = [&](double v) { return std::clamp(static_cast<int>(form.originY + (v + form.printOffsetY - sh::kFrame.y) * form.scaleY), 0, upright.height); };
        for (int py = y(b.y0); py < y(b.y1); ++py)
            for (int px = x(b.x0); px < x(b.x1); ++px) ++histogram[upright.pixels[static_cast<std::size_t>(py) * upright.width + px]], ++count;
    }
    PrintGrey grey;
    if (count == 0) return grey;
    auto quantile = [&](double share) {
        long below = 0;
        for (int v = 0; v < 256; ++v)
            if ((below += histogram[static_cast<std::size_t>(v)]) >= share * static_cast<double>(count)) return v;
        return 255;
    };
    grey.ink = quantile(kInkCore);
    grey.paper = quantile(kPaperShare);
    // Thin print (a light face, short values) fills less of the boxes: its core lies lower, and what
    // the usual share finds is the rim its strokes fade out in, too near the paper to tell as print.
    if (grey.paper - grey.ink < kInkAbovePaper) grey.ink = quantile(kThinInkCore);
    return grey;
}

// The form placed on the ink both ways up: the printed text tells which is right; where it cannot,
// the inner rules do, and a form found only one way up is that way. Returns 0 upright, 1 upside
// down, -1 when no form is found either way.
int PlaceEitherWay(const InkPage& ink, Placement& place, double slide) {
    const Placement ways[2] = {Place(ink, slide), Place(UpsideDown(ink), slide)};
    int way = -1;
    if (ways[0].text.found || ways[1].text.found) {
        way = !ways[1].text.found || (ways[0].text.found && ways[0].text.score >= ways[1].text.score) ? 0 : 1;
    } else if (ways[0].frame.found && ways[0].frame.upright >= 0) {
        way = 0;
    } else if (ways[1].frame.found && ways[1].frame.upright > 0) {
        way = 1;
    } else if (ways[0].frame.found) {
        way = 0;
    }
    if (way >= 0) place = ways[way];
    return way;
}

}  // namespace

FormPlacement FindForm(const GreyImage& page, GreyImage& upright, PageBeforeTurn* before) {
    FormPlacement form;
    upright = page;
    const double nominal = NominalScale(page.width, page.height);
    if (page.width < 60 || page.height < 35 || nominal <= 0) return form;
    // The reduced copy, cleaned as the page needs it.
    const double factor = std::min(1.0, kPlacementScale / nominal);
    const PageCondition condition = Examine(page);
    GreyImage work = Scaled(page, factor);
    if (condition.Flecked()) work = FlecksCleared(work);
    if (condition.GreyGround()) work = Levelled(work);
    const InkPage unturned = MakeInkPage(work, nominal * factor);
    form.skewDegrees = FindSkew(work, unturned.ink);
    if (std::fabs(form.skewDegrees) < 0.05) form.skewDegrees = 0;
    const InkPage turned = form.skewDegrees != 0 ? MakeInkPage(Turn(work, form.skewDegrees), nominal * factor) : InkPage{};
    // A page of a few lines of text alone (its form dropped out) may line up sharper at a slant it
    // does not have: a form not found so is looked for on the page as it lies. Values a printer put a
    // little off their line each (short ones fill little of their boxes) may leave too few lines where
    // the text fits best: a page still without a form is looked at again with each line looked for
    // up to half a line off its place.
    Placement place;
    int way = -1;
    const double skew = form.skewDegrees;
    for (const double slide : {0.0, kLineSlide}) {
        if (skew != 0 && (way = PlaceEitherWay(turned, place, slide)) >= 0) break;
        form.skewDegrees = 0;
        if ((way = PlaceEitherWay(unturned, place, slide)) >= 0) break;
        form.skewDegrees = skew;
    }
    if (way < 0) return form;
    form.turnedHalf = way == 1;
    if (place.frame.found) {
        form.originX = place.frame.left;
        form.originY = place.frame.top;
        form.scaleX = place.frame.scaleX;
        form.scaleY = place.frame.scaleY;
        if (place.text.found) {
            form.printOffsetX = (place.text.x - (place.frame.left - sh::kFrame.x * place.frame.scaleX)) / place.frame.scaleX;
            form.printOffsetY = (place.text.y - (place.frame.top - sh::kFrame.y * place.frame.scaleY)) / place.frame.scaleY;
            // The text tells the offset to a few pixels of the reduced page; less than that is none.
            if (std::hypot(form.printOffsetX, form.printOffsetY) < kOffsetUnseen) form.printOffsetX = form.printOffsetY = 0;
        }
    } else {
        form.byText = true;
        form.originX = place.text.x + sh::kFrame.x * place.text.scale;
        form.originY = place.text.y + sh::kFrame.y * place.text.scale;
        form.scaleX = form.scaleY = place.text.scale;
    }
    // Back to the page's own pixels.
    form.originX /= factor;
    form.originY /= factor;
    form.scaleX /= factor;
    form.scaleY /= factor;
    form.found = true;

    form.greyGround = condition.GreyGround();
    form.looseDots = condition.Flecked();
    if (condition.Flecked() || condition.GreyGround()) upright = Cleaned(page, condition, nominal);
    if (form.turnedHalf) upright = TurnedHalf(std::move(upright));
    if (form.skewDegrees != 0 && before != nullptr) {
        before->page = std::move(upright);
        before->degrees = form.skewDegrees;
        upright = Turn(before->page, form.skewDegrees);
    } else if (form.skewDegrees != 0) {
        upright = Turn(upright, form.skewDegrees);
    }
    const PrintGrey print = MeasurePrint(upright, form);
    if (print.ink >= kFadedInk && print.paper - print.ink >= kInkAbovePaper) {
        upright = InkLevelled(std::move(upright), print.ink, print.paper);
        if (before != nullptr) before->ink = print.ink, before->paper = print.paper;
    }
    return form;
}

GreyImage UnkinkedBand(const PageBeforeTurn& before, int left, int top, int width, int height) {
    return InkLevelled(TurnUnkinked(before.page, before.degrees, left, top, width, height), before.ink, before.paper);
}

bool OffSheetSize(const FormPlacement& form) { return std::fabs(form.scaleY - 1.0) > 0.1; }

FormPlacement ReadAtSheetSize(FormPlacement form) {
    form.readAtSheetSize = true;
    return form;
}

FormPlacement ScaledBy(FormPlacement form, double factor) {
    form.originX *= factor, form.originY *= factor;
    form.scaleX *= factor, form.scaleY *= factor;
    return form;
}

}  // namespace platform::recognition
