#include "platform/recognition/DateReading.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>

#include "platform/recognition/FieldConfirmation.h"
#include "platform/recognition/ForeignInk.h"
#include "platform/recognition/GlyphMatch.h"
#include "platform/recognition/PageCleaning.h"
#include "platform/recognition/StraightInk.h"

#include <leptonica/allheaders.h>

namespace platform::recognition {
namespace {

// yyyy年mm月dd日: eleven characters, 年月日 at these places, digits at the others.
constexpr std::size_t kDateLength = 11;
constexpr std::array<std::size_t, 3> kHanPlaces{4, 7, 10};
constexpr std::array<const char*, 3> kHan{"年", "月", "日"};
// How much wider than the middle one of 年月日 each may stand: 年 fills its square where 月 and 日 are
// narrow in many faces (half as wide again as 月 and nearer twice 日's width); joined to a digit it
// stands more than twice as wide as their middle.
constexpr std::array<double, 3> kHanWidest{1.75, 1.5, 1.5};
// A digit read alone, agreeing with the line's reading, need only pass this lower bar (read without
// its neighbours a glyph is read less confidently than in its line).
constexpr int kConfidentApart = 50;
// A digit the strip read as one its shape rules out is taken as read alone only this confidently.
constexpr int kConfidentAlone = 90;
// A glyph a rule crossed is taken for its witness's symbol only this like it (outside the rule's
// rows), and only this plainly unlike the glyphs of every other symbol.
constexpr double kLikeGlyph = 0.03;
constexpr double kUnlikeGlyph = 0.15;
constexpr double kUnlikeFactor = 3;
// The run of rows, as a share of a digit's height, between its head and its middle with no ink on its
// right that a glyph read 3 may show: its upper arc comes down its right side whole, but for a row
// a threshold broke in a thin face.
constexpr double kThreeOpenOnRight = 0.12;
// How far right of its left side a 6's head must begin, in its widths, to be told from a 5's.
constexpr double kSixHead = 0.14;

bool HanPlace(std::size_t k) { return std::find(kHanPlaces.begin(), kHanPlaces.end(), k) != kHanPlaces.end(); }
// Which of 年月日 stands at a Han place.
std::size_t HanIndex(std::size_t k) { return static_cast<std::size_t>(std::find(kHanPlaces.begin(), kHanPlaces.end(), k) - kHanPlaces.begin()); }
bool Digit(const std::string& s) { return s.size() == 1 && s[0] >= '0' && s[0] <= '9'; }

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::nth_element(values.begin(), values.begin() + static_cast<long>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// Where the eleven symbols of a date start in the line, or the line's length.
std::size_t DateStart(const std::vector<Symbol>& line);

// The symbols of the line nearest the zone's usual line that holds a date, left to right (of the
// nearest line when none does): a print layer shifted by a line's height brings another value's line
// nearer the usual place than the date's.
std::vector<Symbol> NearestLineSymbols(const std::vector<Symbol>& symbols, const Zone& zone) {
    std::vector<std::vector<Symbol>> lines;
    for (const Symbol& s : symbols) {
        const double middle = (s.top + s.bottom) / 2.0;
        bool placed = false;
        for (auto& line : lines) {
            const Symbol& f = line.front();
            if (std::fabs((f.top + f.bottom) / 2.0 - middle) < std::max(1, f.bottom - f.top) / 2.0) {
                line.push_back(s);
                placed = true;
                break;
            }
        }
        if (!placed) lines.push_back({s});
    }
    const auto distance = [&](const std::vector<Symbol>& line) { return std::fabs((line.front().top + line.front().bottom) / 2.0 - zone.centreY); };
    std::sort(lines.begin(), lines.end(), [&](const auto& a, const auto& b) { return distance(a) < distance(b); });
    for (auto& line : lines) std::sort(line.begin(), line.end(), [](const Symbol& a, const Symbol& b) { return a.left < b.left; });
    for (const auto& line : lines)
        if (DateStart(line) != line.size()) return line;
    return lines.empty() ? std::vector<Symbol>{} : lines.front();
}

// Where the eleven symbols of a date start in the line, or the line's length.
std::size_t DateStart(const std::vector<Symbol>& line) {
    for (std::size_t i = 0; i + kDateLength <= line.size(); ++i) {
        bool fits = true;
        std::size_t han = 0;
        for (std::size_t k = 0; k < kDateLength && fits; ++k)
            fits = HanPlace(k) ? line[i + k].text == kHan[han++] : Digit(line[i + k].text);
        if (fits) return i;
    }
    return line.size();
}

// A month of 1 to 12 and a day that month has (years 2000 to 2099, as the year is printed).
bool Plausible(const std::string& yymmdd) {
    const int year = 2000 + std::stoi(yymmdd.substr(0, 2)), month = std::stoi(yymmdd.substr(2, 2)), day = std::stoi(yymmdd.substr(4, 2));
    if (month < 1 || month > 12 || day < 1) return false;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return day <= days[month - 1] + (month == 2 && leap ? 1 : 0);
}

// A date this one could be: a day there is, not still to come on `today` ("yyyymmdd"), and in a year
// next to today's at the furthest.
bool CouldBeDate(const std::string& yymmdd, const std::string& today) {
    return Plausible(yymmdd) && !YearFarFromToday(yymmdd, today) && !DateStillToCome(yymmdd, today);
}

// The machine's day, "yyyymmdd".
std::string Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d", &local);
    return text;
}

struct PixDeleter {
    void operator()(PIX* p) const { pixDestroy(&p); }
};
using PixPtr = std::unique_ptr<PIX, PixDeleter>;

// The band around the date's line that its ink is taken from.
Zone DateBand(const PageText& text, const Word& line) {
    const int lineHeight = std::max(1, line.bottom - line.top);
    return text.Clipped(line.left - lineHeight / 2, line.top - lineHeight / 2, line.right - line.left + lineHeight, 2 * lineHeight, 0, 0);
}

// The darkest grey at which the zone's pixels up to it make 1/`part` of the zone.
int GreyOfShare(const platform::image::GreyImage& image, const Zone& zone, int part) {
    std::array<long, 256> histogram{};
    for (int y = zone.top; y < zone.Bottom(); ++y)
        for (int x = zone.left; x < zone.Right(); ++x) ++histogram[image.pixels[static_cast<std::size_t>(y) * image.width + x]];
    long seen = 0;
    int grey = 0;
    while (grey < 255 && (seen += histogram[static_cast<std::size_t>(grey)]) < static_cast<long>(zone.width) * zone.height / part) ++grey;
    return grey;
}

// A copy of the page whose band is made black and white close to its paper: print the page's cleaning
// left light and broken (a median takes salt and pepper away, and thins the strokes to a light grey)
// stands whole again, where the usual threshold halfway to the ink keeps only its darkest parts.
platform::image::GreyImage NearPaper(const PageText& text, const Zone& band) {
    platform::image::GreyImage copy = text.Page();
    // The paper: the band's median grey (the band is mostly paper).
    const int paper = GreyOfShare(copy, band, 2);
    const int threshold = paper - 32;
    for (int y = band.top; y < band.Bottom(); ++y)
        for (int x = band.left; x < band.Right(); ++x) {
            std::uint8_t& v = copy.pixels[static_cast<std::size_t>(y) * copy.width + x];
            v = v <= threshold ? 0 : 255;
        }
    return copy;
}

// The cells of characters broken into pieces (the thin strokes of a 1-bit scan or under noise) joined
// again: while the date has more cells than characters, the two neighbouring cells that make the
// narrowest cell together are joined (the pieces of one character, rather than a character and its
// neighbour's piece), as long as the joined cell is no wider than a character of the line can be.
// A wrong join leaves a cell that is no character: it fails the measures or the reading apart.
void JoinPieces(std::vector<InkBlob>& cells, double widest) {
    while (cells.size() > kDateLength) {
        std::size_t best = cells.size();
        int narrowest = 0;
        for (std::size_t k = 0; k + 1 < cells.size(); ++k) {
            const int width = std::max(cells[k].right, cells[k + 1].right) - std::min(cells[k].left, cells[k + 1].left);
            if (width > widest) continue;
            if (best == cells.size() || width < narrowest) best = k, narrowest = width;
        }
        if (best == cells.size()) return;
        InkBlob& c = cells[best];
        const InkBlob& b = cells[best + 1];
        c.left = std::min(c.left, b.left), c.right = std::max(c.right, b.right);
        c.top = std::min(c.top, b.top), c.bottom = std::max(c.bottom, b.bottom);
        c.pixels += b.pixels;
        c.coreGrey = std::min(c.coreGrey, b.coreGrey);
        cells.erase(cells.begin() + static_cast<long>(best) + 1);
    }
}

struct DateInk {
    std::vector<InkBlob> cells;  // one per character, left to right
    bool foreign = false;
    bool broken = false;  // the characters' ink did not come out whole: worth taking again
    std::string why;
};

// The date's own ink, cut by connected components into character cells, and anything foreign across
// it. The date mixes two heights: 年月日 stand taller than the digits (in most CJK fonts by a third or
// more, 月 reaching below the line), so each kind of character is measured against its own kind.
DateInk DateCells(const PageText& text, const Word& line, const platform::image::GreyImage& scanned) {
    DateInk out;
    const int lineHeight = std::max(1, line.bottom - line.top);
    const Zone band = DateBand(text, line);
    std::vector<InkBlob> blobs = InkBlobs(text.Page(), band, 0);
    // Dots of needle print are joined before the characters are taken (solid print is left alone).
    const auto small = [&](const InkBlob& b) { return std::max(b.Width(), b.Height()) < 0.15 * lineHeight; };
    const long dots = std::count_if(blobs.begin(), blobs.end(), small);
    if (dots > 2 * std::max<long>(static_cast<long>(blobs.size()) - dots, 6))
        blobs = InkBlobs(text.Page(), band, std::max(2, static_cast<int>(std::lround(text.Length(4)))));
    const auto within = [&](const InkBlob& b) {
        const int middle = (b.left + b.right) / 2;
        return b.bottom > line.top && b.top < line.bottom && middle >= line.left && middle < line.right;
    };
    // The form's rules run past the date; they are no part of it.
    const auto rule = [&](const InkBlob& b) {
        const bool across = b.Height() <= 0.2 * lineHeight && b.Width() > 2 * lineHeight && (b.left < line.left || b.right > line.right);
        const bool upright = b.Width() <= 0.2 * lineHeight && (b.right <= line.left || b.left >= line.right);
        return across || upright;
    };
    // Ink clear of the line's rows does not touch the date where it is cut by the band's upper or lower
    // edge (it goes on beyond the band: the form's rules and their corners, another value's line) or
    // is a sliver no thicker than a rule's edge (what is left of a rule taken away).
    const auto beyond = [&](const InkBlob& b) {
        const bool clear = b.bottom <= line.top || b.top >= line.bottom;
        return clear && (b.top <= band.top || b.bottom >= band.Bottom() || b.Height() <= 0.1 * lineHeight);
    };
    std::vector<InkBlob> own;
    for (const InkBlob& b : blobs) {
        if (small(b) || rule(b) || beyond(b)) continue;
        if (within(b)) {
            own.push_back(b);
        } else if (b.Height() > 0.4 * lineHeight || b.Width() > 0.6 * lineHeight) {
            out.foreign = true, out.why = "ink beside the date";
        }
    }
    // Blobs overlapping in x form one cell (the strokes of a character that do not touch).
    for (const InkBlob& b : own) {
        if (!out.cells.empty()) {
            InkBlob& last = out.cells.back();
            const int overlap = std::min(last.right, b.right) - std::max(last.left, b.left);
            if (overlap > 0.5 * std::min(last.Width(), b.Width())) {
                last.left = std::min(last.left, b.left), last.right = std::max(last.right, b.right);
                last.top = std::min(last.top, b.top), last.bottom = std::max(last.bottom, b.bottom);
                last.pixels += b.pixels;
                last.coreGrey = std::min(last.coreGrey, b.coreGrey);
                continue;
            }
        }
        out.cells.push_back(b);
    }
    if (out.foreign) return out;
    // A CJK character is about as wide as the line is high.
    JoinPieces(out.cells, 1.05 * lineHeight);
    // The grey of each cell's ink as scanned (the page read may be a black-and-white copy).
    if (&scanned != &text.Page())
        for (InkBlob& c : out.cells) {
            std::vector<std::uint8_t> ink;
            for (int y = c.top; y < c.bottom; ++y)
                for (int x = c.left; x < c.right; ++x)
                    if (text.Page().pixels[static_cast<std::size_t>(y) * text.Page().width + x] == 0)
                        ink.push_back(scanned.pixels[static_cast<std::size_t>(y) * scanned.width + x]);
            if (ink.empty()) continue;
            std::nth_element(ink.begin(), ink.begin() + static_cast<long>(ink.size() / 4), ink.end());
            c.coreGrey = ink[ink.size() / 4];
        }
    out.broken = true;
    if (out.cells.size() != kDateLength) {
        out.foreign = true, out.why = "the date's characters do not stand apart (" + std::to_string(out.cells.size()) + " cells)";
        return out;
    }
    std::vector<double> digitHeights, digitWidths, hanHeights, hanWidths, greys;
    for (std::size_t k = 0; k < kDateLength; ++k) {
        const InkBlob& c = out.cells[k];
        (HanPlace(k) ? hanHeights : digitHeights).push_back(c.Height());
        (HanPlace(k) ? hanWidths : digitWidths).push_back(c.Width());
        greys.push_back(c.coreGrey);
    }
    const double digitHeight = Median(digitHeights), digitWidth = Median(digitWidths);
    const double hanHeight = Median(hanHeights), hanWidth = Median(hanWidths), grey = Median(greys);
    for (std::size_t k = 0; k < kDateLength && !out.foreign; ++k) {
        const InkBlob& c = out.cells[k];
        const bool han = HanPlace(k);
        if (c.Height() > 1.45 * (han ? hanHeight : digitHeight)) {
            out.foreign = true, out.why = "a stroke taller than the characters";
        } else if (han ? c.Width() > kHanWidest[HanIndex(k)] * hanWidth || c.Width() < digitWidth : c.Width() > 1.9 * digitWidth) {
            out.foreign = true, out.why = "ink spanning several characters";
        } else if (!han && c.Height() < 0.6 * digitHeight && c.Width() < 0.6 * digitWidth) {
            out.foreign = true, out.why = "a digit broken apart";
        } else if (c.coreGrey > std::max(grey + (&scanned != &text.Page() ? 80.0 : 60.0), 70.0)) {
            out.foreign = true, out.why = "ink of another grey", out.broken = false;
        }
    }
    if (!out.foreign) out.broken = false;
    return out;
}

// The bands of the zone's runs of text (five character-sized blobs of ink or more side by side, each
// within a character or two of the next), nearest the usual line first: where the date's line stands.
// A run ends where the ink pauses for longer, so that a caption on the date's row ("开票日期:") or a
// value beside it is a run of its own, read apart from the date.
std::vector<Zone> TextRuns(const PageText& text, const Zone& zone) {
    const double low = text.Length(16), high = text.Length(56), near = text.Length(10), pause = text.Length(60);
    struct Run {
        int left, right, count;
        double middles;  // their sum
        double Middle() const { return middles / count; }
    };
    std::vector<Run> runs;
    for (const InkBlob& b : InkBlobs(text.Page(), zone, 0)) {  // left to right
        if (b.Height() < low || b.Height() > high || b.Width() > high || b.Width() < text.Length(3)) continue;
        const double middle = (b.top + b.bottom) / 2.0;
        const auto run = std::find_if(runs.begin(), runs.end(), [&](const Run& r) { return std::fabs(r.Middle() - middle) < near && b.left - r.right < pause; });
        if (run == runs.end()) {
            runs.push_back({b.left, b.right, 1, middle});
        } else {
            run->right = std::max(run->right, b.right), run->count += 1, run->middles += middle;
        }
    }
    std::erase_if(runs, [](const Run& r) { return r.count < 5; });
    std::sort(runs.begin(), runs.end(), [&](const Run& a, const Run& b) { return std::fabs(a.Middle() - zone.centreY) < std::fabs(b.Middle() - zone.centreY); });
    std::vector<Zone> bands;
    const double half = text.Length(40), margin = text.Length(24);
    for (const Run& r : runs) {
        const int left = std::max(zone.left, static_cast<int>(r.left - margin)), right = std::min(zone.Right(), static_cast<int>(r.right + margin));
        bands.push_back(text.Clipped(left, static_cast<int>(r.Middle() - half), right - left, static_cast<int>(2 * half), (left + right) / 2.0, r.Middle()));
    }
    return bands;
}

// The strip of cells set apart is read as one line: its segmentation now and then reads a digit as two
// symbols (one of them straddling two cells), which leaves the cell crowded and the reading
// incomplete. Each such cell, and each cell left without a character, is read again alone, a strip of
// its own; the reading stays incomplete where a character was read beyond the cells.
void RereadCrowdedCells(tesseract::TessBaseAPI& latin, const PageText& text, const std::vector<InkBlob>& cells, CellsReading& apart) {
    if (apart.complete || apart.strayOutside || apart.characters.size() != cells.size()) return;
    apart.crowded.resize(cells.size());
    apart.complete = true;
    for (std::size_t k = 0; k < cells.size(); ++k) {
        if (!apart.crowded[k] && !apart.characters[k].empty()) continue;
        const CellsReading alone = ReadCellsApart(latin, text, {cells[k]}, "0123456789");
        if (!alone.complete) {
            apart.complete = false;
            return;
        }
        apart.characters[k] = alone.text, apart.confidence[k] = alone.lowest, apart.crowded[k] = false;
    }
    apart.Recount();
}

// A copy of the page, white but for the zone, where the zone's ink is made black at a threshold close
// to its paper (print faded to a light grey reads as well as black) and the form's long rules are
// taken away (a print layer shifted onto a rule has the rule across its characters). `bridged`, the
// strokes that crossed a rule are joined again across it, and only they: the rule's ink is given back
// where ink goes on straight above and below it (a closing upright, kept to the rule).
platform::image::GreyImage CleanedZone(const PageText& text, const Zone& zone, bool bridged = false) {
    const platform::image::GreyImage& page = text.Page();
    platform::image::GreyImage copy;
    copy.width = page.width, copy.height = page.height;
    copy.pixels.assign(page.pixels.size(), 255);
    if (zone.width < 2 || zone.height < 2) return copy;
    // The paper: the grey below which a fifth of the zone's pixels lie (the zone is mostly paper).
    const int paper = GreyOfShare(page, zone, 5);
    const int threshold = std::max(40, paper - 50);
    const PagePix grey = ZonePix(page, zone);
    PixPtr ink(grey ? pixThresholdToBinary(grey.get(), threshold + 1) : nullptr);
    if (!ink) return copy;
    l_uint32* data = pixGetData(ink.get());
    const int wpl = pixGetWpl(ink.get());
    const int ruleLength = std::max(20, static_cast<int>(std::lround(text.Length(160))));
    PixPtr rules(StraightInk(ink.get(), ruleLength, true));
    if (rules && bridged) {
        // The rule with its edges, whose grey the threshold may have taken or not.
        PixPtr wide(pixDilateBrick(nullptr, rules.get(), 1, 3));
        if (wide) {
            pixSubtract(ink.get(), ink.get(), wide.get());
            const int across = static_cast<int>(std::lround(text.Length(10))) + 5;
            PixPtr joined(pixCloseBrick(nullptr, ink.get(), 1, across));
            if (joined) {
                pixAnd(joined.get(), joined.get(), wide.get());
                pixOr(ink.get(), ink.get(), joined.get());
            }
        }
    } else if (rules) {
        pixSubtract(ink.get(), ink.get(), rules.get());
    }
    for (int y = 0; y < zone.height; ++y)
        for (int x = 0; x < zone.width; ++x)
            if (GET_DATA_BIT(data + static_cast<std::size_t>(y) * wpl, x))
                copy.pixels[static_cast<std::size_t>(zone.top + y) * page.width + zone.left + x] = 0;
    return copy;
}

// Whether the cell's ink closes its left side from a third of its height down to three quarters:
// the bowl of a 6 does, a 5 is open there between its stem and the foot of its bowl, with or
// without the top bar a rule may have taken.
bool LeftSideClosed(const platform::image::GreyImage& page, const InkBlob& cell) {
    if (cell.Width() < 3 || cell.Height() < 6) return false;
    const Zone box{cell.left, cell.top, cell.Width(), cell.Height(), 0, 0};
    const int threshold = (cell.coreGrey + GreyOfShare(page, box, 2)) / 2;
    const int reach = cell.left + std::max(1, static_cast<int>(std::lround(0.35 * cell.Width())));
    for (int y = cell.top + cell.Height() / 3; y < cell.top + 3 * cell.Height() / 4; ++y) {
        bool ink = false;
        for (int x = cell.left; x < reach && !ink; ++x) ink = page.pixels[static_cast<std::size_t>(y) * page.width + x] <= threshold;
        if (!ink) return false;
    }
    return true;
}

// How far right of its foot the cell's ink stands at its head, in the cell's heights: the stem of a 7
// whose bar went with the rule leans over to the right at its head, the stem of a 1 stands upright
// (its flag, if any, reaching out to the left).
double Lean(const platform::image::GreyImage& page, const InkBlob& cell) {
    if (cell.Width() < 1 || cell.Height() < 6) return 1;
    const Zone box{cell.left, cell.top, cell.Width(), cell.Height(), 0, 0};
    const int threshold = (cell.coreGrey + GreyOfShare(page, box, 2)) / 2;
    const auto middle = [&](int from, int to) {
        double sum = 0;
        long count = 0;
        for (int y = from; y < to; ++y)
            for (int x = cell.left; x < cell.right; ++x)
                if (page.pixels[static_cast<std::size_t>(y) * page.width + x] <= threshold) sum += x, ++count;
        return count > 0 ? sum / static_cast<double>(count) : -1.0;
    };
    const double head = middle(cell.top, cell.top + cell.Height() / 3), foot = middle(cell.bottom - cell.Height() / 3, cell.bottom);
    if (head < 0 || foot < 0) return 1;
    return (head - foot) / cell.Height();
}

// The first row below a rule across the cell that keeps to the cell's top quarter (along its head),
// or -1 where no rule crosses it or one reaches lower.
int BelowHeadRule(const InkBlob& cell, const std::vector<ErasedRule>& rules) {
    int below = -1;
    for (const ErasedRule& r : rules) {
        if (r.right - r.left < r.bottom - r.top || r.left >= cell.right || r.right <= cell.left || r.top >= cell.bottom || r.bottom <= cell.top) continue;
        below = std::max(below, r.bottom);
    }
    return below >= 0 && 4 * (below - cell.top) <= cell.Height() ? below : -1;
}

// Whether a 3 whose head a rule ran along keeps the right side of its upper arc below the rule: ink
// in the right half of its cell in each row from the rule down to a third of its height. A 5 whose top
// bar lay along the rule and went with it, which the rest reads as a 3, keeps only its stem there, at
// the left; its bowl begins lower. `page` holds the cells' ink.
bool UpperArcBelowRule(const platform::image::GreyImage& page, const InkBlob& cell, const std::vector<ErasedRule>& rules) {
    const int below = BelowHeadRule(cell, rules);
    if (below < 0 || cell.Width() < 4 || cell.Height() < 12) return false;
    const Zone box{cell.left, cell.top, cell.Width(), cell.Height(), 0, 0};
    const int threshold = (cell.coreGrey + GreyOfShare(page, box, 2)) / 2;
    const int from = below + 1, to = cell.top + cell.Height() / 3;
    if (to - from < 3) return false;
    for (int y = from; y < to; ++y) {
        bool ink = false;
        for (int x = cell.left + cell.Width() / 2; x < cell.right && !ink; ++x) ink = page.pixels[static_cast<std::size_t>(y) * page.width + x] <= threshold;
        if (!ink) return false;
    }
    return true;
}

// Whether ink stands left of a 1's stem, apart from it, in its rows between its flag and its foot,
// short of the cell before it: a 1 has only its stem there, where a 4 whose thin bar and diagonal a
// threshold broke away (the small pieces left beside its stem, no part of its cell) leaves a trace of
// the diagonal that both readings take for a 1's. The flag of a 1 reaches down a third of its height
// in some faces; a broken neighbour's pieces stand right of the stem, its overhang at the cell's edge.
bool InkLeftOfStem(const platform::image::GreyImage& page, const std::vector<InkBlob>& cells, std::size_t k) {
    const InkBlob& cell = cells[k];
    if (cell.Height() < 8 || cell.Width() < 1) return true;
    const int from = k > 0 ? std::min(cells[k - 1].right, cell.left) : std::max(0, cell.left - cell.Height() / 2);
    const Zone box{from, cell.top, cell.right - from, cell.Height(), 0, 0};
    const int threshold = (cell.coreGrey + GreyOfShare(page, box, 2)) / 2;
    const auto ink = [&](int x, int y) { return page.pixels[static_cast<std::size_t>(y) * page.width + x] <= threshold; };
    const int first = cell.top + 9 * cell.Height() / 20, last = cell.top + 4 * cell.Height() / 5;
    // The stem: the cell's column with the most ink in those rows.
    int stem = cell.left, most = -1;
    for (int x = cell.left; x < cell.right; ++x) {
        int count = 0;
        for (int y = first; y < last; ++y) count += ink(x, y) ? 1 : 0;
        if (count > most) stem = x, most = count;
    }
    int strayRows = 0;
    for (int y = first; y < last; ++y) {
        // The stem's run in this row (a column either side for a slant), then left of it, past a gap,
        // any ink not run on from the cell before.
        int x = stem + 1;
        while (x >= from && x >= stem - 1 && !ink(x, y)) --x;
        if (x < stem - 1) continue;
        while (x >= from && ink(x, y)) --x;
        while (x >= from && !ink(x, y)) --x;
        if (x < from) continue;
        int end = x;
        while (end >= from && ink(end, y)) --end;
        if (end >= from) ++strayRows;
    }
    return strayRows > 0;
}

// The longest run of ink across the cell in one of its rows from `from` to `to` (shares of its height,
// from its top), as a share of `width`. `page` holds the cells' ink.
double WidestRun(const platform::image::GreyImage& page, const InkBlob& cell, double from, double to, double width) {
    if (cell.Width() < 1 || cell.Height() < 1 || width <= 0) return 0;
    const Zone box{cell.left, cell.top, cell.Width(), cell.Height(), 0, 0};
    const int threshold = (cell.coreGrey + GreyOfShare(page, box, 2)) / 2;
    const int first = cell.top + static_cast<int>(from * cell.Height());
    const int last = std::min(cell.bottom, cell.top + static_cast<int>(std::ceil(to * cell.Height())));
    int longest = 0;
    for (int y = first; y < last; ++y) {
        int run = 0;
        for (int x = cell.left; x < cell.right; ++x) {
            run = page.pixels[static_cast<std::size_t>(y) * page.width + x] <= threshold ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    return longest / width;
}

// Whether a 4 whose head a rule ran along is a 4: a digit's stroke lying along a rule at the head
// leaves no 4 but a 9 opened at its top (two arms over a stem, read as an open 4), and the 9 has only
// its stem and its tail below its bowl, where a 4 stands on its bar right across its lower half.
bool FourUnderHeadRule(const platform::image::GreyImage& page, const InkBlob& cell,
                       const std::vector<ErasedRule>& rules) {
    if (BelowHeadRule(cell, rules) < 0 || cell.Width() < 4 || cell.Height() < 12) return false;
    return WidestRun(page, cell, 0.5, 0.9, cell.Width()) >= 0.8;
}

// Whether a 7 a rule ran along the foot of, and no other rule through it, is a 7: the base lost to
// such a rule leaves a 2 its arc over the diagonal, a 1 its flag over the stem; a 7 stands under a
// straight bar as wide as a digit, where an arc's crown is half as wide and a 1's cell narrower.
bool SevenOverFootRule(const platform::image::GreyImage& page, const InkBlob& cell,
                       const std::vector<ErasedRule>& rules, double digitWidth) {
    bool foot = false;
    for (const ErasedRule& r : rules) {
        if (r.left >= cell.right || r.right <= cell.left || r.top >= cell.bottom + 2 || r.bottom <= cell.top) continue;
        if (r.right - r.left < r.bottom - r.top || !AlongFoot(r, cell)) return false;
        foot = true;
    }
    if (!foot || cell.Height() < 12 || cell.Width() < 0.75 * digitWidth) return false;
    return WidestRun(page, cell, 0, 0.2, cell.Width()) >= 0.75 && Lean(page, cell) > 0;
}

// Whether a cell comes within a pixel or two of a rule's rows: the rest of a glyph that lost a
// stroke lying along the rule stays joined to where the stroke was.
bool TouchesRule(const InkBlob& cell, const ErasedRule& r) {
    return cell.bottom >= r.top - 2 && cell.top <= r.bottom + 2;
}

// Whether no stroke of a digit may have been erased with a rule the date was printed over: where ink
// ended on a rule crossing the date inside a character's cell, the character read must be none that
// losing a stroke to the rule makes (the bar of a 7 lying along it leaves a 1, the base of a 2 a 7);
// ink ending on it between the cells may be a stroke whose character lost it. A rule that only
// crossed the strokes took nothing of them.
// `page` holds the cells' ink.
bool NoDigitStrokeLost(const std::vector<ErasedRule>& rules, const Word& box, const std::string& digits, const std::vector<InkBlob>& cells,
                       const platform::image::GreyImage& page, const std::string& today) {
    Word date = box;
    for (const InkBlob& c : cells)
        date.left = std::min(date.left, c.left), date.right = std::max(date.right, c.right), date.top = std::min(date.top, c.top),
        date.bottom = std::max(date.bottom, c.bottom);
    std::vector<double> widths;
    for (std::size_t k = 0; k < cells.size(); ++k)
        if (!HanPlace(k)) widths.push_back(cells[k].Width());
    const double digitWidth = Median(widths);
    // The places whose reading no stroke lost to a rule could have made: 年月日 and the century's
    // digits (the value holds neither), and a digit the tests below settle.
    std::vector<bool> settled(kDateLength, false);
    std::size_t digit = 0, han = 0;
    for (std::size_t k = 0; k < kDateLength; ++k) {
        Symbol s;
        const std::size_t place = digit;
        settled[k] = HanPlace(k) || place < 2;
        s.text = HanPlace(k) ? std::string(kHan[han++]) : std::string(1, digits[digit++]);
        // A stem that lost a stroke to the rule is a 7 without its bar or a 4 without its bar; where
        // neither leaves a date this one could be (the tens of a month or a day), a 1 read there is a 1.
        if (s.text == "1" && !HanPlace(k) && place >= 2 && digits.size() == kDateLength - kHanPlaces.size() &&
            NoDateWithEither(digits.substr(2), place - 2, "47", today))
            s.text = "0";
        // A 6 whose bowl closes its left side is no 5 that lost its top bar to the rule: its ink only
        // touched the rule, as a 0's does.
        if (s.text == "6" && k < cells.size() && LeftSideClosed(page, cells[k])) s.text = "0";
        // Likewise a 1 whose head stands over its foot or left of it is no 7's stem.
        if (s.text == "1" && k < cells.size() && Lean(page, cells[k]) <= 0) s.text = "0";
        // And a 3 that keeps its upper arc's right side below a rule along its head is no 5 that lost
        // its top bar to it.
        if (s.text == "3" && k < cells.size() && UpperArcBelowRule(page, cells[k], rules)) s.text = "0";
        // A 4 that keeps its bar below a rule along its head, and a 7 that keeps its bar above a rule
        // along its foot, lost nothing to it.
        if (s.text == "4" && k < cells.size() && FourUnderHeadRule(page, cells[k], rules)) s.text = "0";
        if (s.text == "7" && k < cells.size() && SevenOverFootRule(page, cells[k], rules, digitWidth)) s.text = "0";
        if (!HanPlace(k) && s.text != std::string(1, digits[place])) settled[k] = true;
        date.symbols.push_back(s);
    }
    std::vector<ErasedRule> crossing;
    for (const ErasedRule& r : rules)
        if (r.left < date.right && r.right > date.left && r.top < date.bottom && r.bottom > date.top) crossing.push_back(r);
    // Ink ending on a rule across is a stroke of a glyph the rule took, or a fleck; the rest of a glyph
    // that lost a stroke lying along the rule stays joined to where the stroke was, so a glyph clear
    // of the rule lost nothing to it. Inside a cell that touches the rule the cell's reading is
    // judged; outside every cell it counts only where a cell near it (within a digit's width) touches
    // the rule and is a digit of the value not settled above (a 7's bar left out of its stem's cell,
    // the hook of a 5 the rule joined to its bowl, whose tip stood apart).
    if (cells.size() == kDateLength)
        for (ErasedRule& r : crossing) {
            if (r.right - r.left < r.bottom - r.top) continue;
            std::erase_if(r.ends, [&](int at) {
                for (std::size_t k = 0; k < cells.size(); ++k) {
                    const InkBlob& c = cells[k];
                    const bool inside = at >= c.left - 2 && at < c.right + 2;
                    const double away = at < c.left ? c.left - at : at - c.right + 1;
                    if (TouchesRule(c, r) && (inside || (away <= digitWidth && !settled[k]))) return false;
                }
                return true;
            });
        }
    return NoStrokeLostToRules(crossing, date, cells);
}

// The digits of a line read without all of 年月日, in their order, and the confidence of each; none
// unless they are a date's eight and each of 年月日 read stands after as many digits as in
// a date (the boxes of a broken glyph's reading stray too far to be placed in cells).
std::pair<std::string, std::vector<int>> DigitsInOrder(const std::vector<Symbol>& line) {
    std::string digits;
    std::vector<int> confidence;
    for (const Symbol& s : line) {
        if (Digit(s.text)) {
            digits += s.text, confidence.push_back(s.confidence);
            continue;
        }
        const std::size_t before = s.text == kHan[0] ? 4 : s.text == kHan[1] ? 6 : 8;
        if (digits.size() != before) return {"", {}};
    }
    if (digits.size() != kDateLength - kHanPlaces.size()) return {"", {}};
    return {digits, confidence};
}

// Whether a rule erased runs through the cell.
bool RuleThrough(const std::vector<ErasedRule>& rules, const InkBlob& c) {
    return std::any_of(rules.begin(), rules.end(), [&](const ErasedRule& r) { return r.left < c.right && r.right > c.left && r.top < c.bottom && r.bottom > c.top; });
}

// How unlike two glyphs of the date's line are outside the rows the rules took (`masked`, page rows,
// the same for both: the digits stand on one line and the rule runs straight across it): the share of
// their ink with no ink of the other within a pixel, at the best of a few small shifts, their boxes'
// middles set together. 1 where too little is left to compare (`compared` then stays false).
double MaskedUnlikeness(const platform::image::GreyImage& page, const InkBlob& a, const InkBlob& b, const std::vector<bool>& masked,
                        bool* compared = nullptr) {
    const auto threshold = [&](const InkBlob& c) {
        const Zone box{c.left, c.top, c.Width(), c.Height(), 0, 0};
        return (c.coreGrey + GreyOfShare(page, box, 2)) / 2;
    };
    const int ta = threshold(a), tb = threshold(b);
    const auto ink = [&](const InkBlob& c, int t, int x, int y) {
        if (x < c.left || x >= c.right || y < c.top || y >= c.bottom || y < 0 || y >= static_cast<int>(masked.size()) || masked[static_cast<std::size_t>(y)]) return false;
        return page.pixels[static_cast<std::size_t>(y) * page.width + x] <= t;
    };
    const auto near = [&](const InkBlob& c, int t, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (ink(c, t, x + dx, y + dy)) return true;
        return false;
    };
    const int baseDx = (b.left + b.right) / 2 - (a.left + a.right) / 2;
    double best = 1;
    for (int sy = -1; sy <= 1; ++sy)
        for (int sx = -2; sx <= 2; ++sx) {
            const int dx = baseDx + sx;
            long inkA = 0, inkB = 0, missA = 0, missB = 0;
            for (int y = a.top; y < a.bottom; ++y)
                for (int x = a.left; x < a.right; ++x) {
                    if (!ink(a, ta, x, y)) continue;
                    if (y + sy < 0 || y + sy >= static_cast<int>(masked.size()) || masked[static_cast<std::size_t>(y + sy)]) continue;
                    ++inkA;
                    if (!near(b, tb, x + dx, y + sy)) ++missA;
                }
            for (int y = b.top; y < b.bottom; ++y)
                for (int x = b.left; x < b.right; ++x) {
                    if (!ink(b, tb, x, y)) continue;
                    if (y - sy < 0 || y - sy >= static_cast<int>(masked.size()) || masked[static_cast<std::size_t>(y - sy)]) continue;
                    ++inkB;
                    if (!near(a, ta, x - dx, y - sy)) ++missB;
                }
            const long least = std::max<long>(8, (a.Width() * a.Height() + b.Width() * b.Height()) / 40);
            if (inkA + inkB < least) continue;
            if (compared) *compared = true;
            best = std::min(best, static_cast<double>(missA + missB) / static_cast<double>(inkA + inkB));
        }
    return best;
}

// How far right of the cell's left side below it its head begins, in the cell's widths, outside the
// rows a rule took (`masked`, page rows): a 6 begins at its top in an arc that stands well right of its
// left side, a 5 in a bar from the head of its stem. -1 where it cannot be told (the head, or all the
// rows below it down to the middle, under a rule).
double HeadOverLeftSide(const platform::image::GreyImage& page, const InkBlob& cell, const std::vector<bool>& masked) {
    if (cell.Width() < 3 || cell.Height() < 12) return -1;
    const Zone box{cell.left, cell.top, cell.Width(), cell.Height(), 0, 0};
    const int threshold = (cell.coreGrey + GreyOfShare(page, box, 2)) / 2;
    const auto hidden = [&](int y) { return y < 0 || y >= static_cast<int>(masked.size()) || masked[static_cast<std::size_t>(y)]; };
    // The leftmost ink of a row (the cell's right where it has none).
    const auto leftmost = [&](int y) {
        int x = cell.left;
        while (x < cell.right && page.pixels[static_cast<std::size_t>(y) * page.width + x] > threshold) ++x;
        return x;
    };
    int head = cell.top;
    while (head < cell.bottom && leftmost(head) == cell.right) ++head;
    const int rows = std::max(2, cell.Height() / 10);
    for (int y = head - 1; y < head + rows + 1; ++y)
        if (hidden(y)) return -1;
    int top = cell.right, side = cell.right, sideRows = 0;
    for (int y = head; y < head + rows; ++y) top = std::min(top, leftmost(y));
    for (int y = head + rows; y < cell.top + cell.Height() / 2; ++y) {
        if (hidden(y)) continue;
        const int x = leftmost(y);
        if (x == cell.right) return -1;
        side = std::min(side, x), ++sideRows;
    }
    if (sideRows < 2) return -1;
    return static_cast<double>(top - side) / cell.Width();
}

// Whether a glyph read 6 that a rule ran through is no 5, outside the rows the rule took (`masked`,
// page rows): its ink closes its left side, as a 6's bowl does, in each of its rows from a third of
// its height down to three quarters that no rule took, and either enough of them are left where a 5
// is open (between its stem and the foot of its bowl) to have shown a gap, or its head stands well
// right of its left side.
bool SixNotFive(const platform::image::GreyImage& page, const InkBlob& cell, const std::vector<bool>& masked) {
    if (cell.Width() < 3 || cell.Height() < 12) return false;
    const Zone box{cell.left, cell.top, cell.Width(), cell.Height(), 0, 0};
    const int threshold = (cell.coreGrey + GreyOfShare(page, box, 2)) / 2;
    const int reach = cell.left + std::max(1, static_cast<int>(std::lround(0.35 * cell.Width())));
    int seenWhereOpen = 0;
    for (int y = cell.top + cell.Height() / 3; y < cell.top + 3 * cell.Height() / 4; ++y) {
        if (y < 0 || y >= static_cast<int>(masked.size()) || masked[static_cast<std::size_t>(y)]) continue;
        bool ink = false;
        for (int x = cell.left; x < reach && !ink; ++x) ink = page.pixels[static_cast<std::size_t>(y) * page.width + x] <= threshold;
        if (!ink) return false;
        if (y >= cell.top + cell.Height() / 2) ++seenWhereOpen;
    }
    return seenWhereOpen >= std::max(3, cell.Height() / 8) || HeadOverLeftSide(page, cell, masked) >= kSixHead;
}

// The digits whose glyphs differ from `d`'s chiefly in the middle rows (an 8's waist, the inner ends
// of a 6's and a 9's bowls, a 4's bar): a rule across them hides what tells these apart. Every digit
// for a glyph of no digit.
std::string MiddleLookAlikes(char d) {
    switch (d) {
        case '0': return "3689";
        case '1': return "47";
        case '3': return "25689";
        case '4': return "19";
        case '5': return "3689";
        case '6': return "0589";
        case '7': return "12";
        case '8': return "03569";
        case '9': return "03458";
        default: return "0123456789";
    }
}

// Whether the calendar and the date's other prints leave the glyph at place `k` of `digits`
// ("20yymmdd") no other digit than the one read, where its likeness to the prints did not settle it
// (a print of another symbol, one that could not stand there, looking as much like it outside the
// rule's rows; or no print of its own symbol in the date). Every other digit that would leave a date
// this one could be has a print in the date, and the glyph, at least half of it outside the rule's
// rows, is plainly unlike each (`rivalOther`, the likest of them; `rivalsCompared`, their digits);
// and the glyph looks like a print of its own symbol (`same`), or, where the date holds none
// (`sameCompared` false), none of the digits told from it by a stroke a rule can hide would leave a
// date either (the 4 or the 7 for a 1 in a month's or a day's tens).
bool RivalsRuledOut(const std::string& digits, std::size_t k, double same, bool sameCompared, double rivalOther,
                    const std::string& rivalsCompared, const InkBlob& cell, const std::vector<bool>& masked, const std::string& today) {
    if (digits.size() != kDateLength - kHanPlaces.size() || k < 2 || k >= digits.size()) return false;
    const std::string date = digits.substr(2);
    for (char d = '0'; d <= '9'; ++d) {
        if (d == digits[k]) continue;
        std::string other = date;
        other[k - 2] = d;
        if (CouldBeDate(other, today) && rivalsCompared.find(d) == std::string::npos) return false;
    }
    if (rivalOther < kUnlikeGlyph || (sameCompared && rivalOther < kUnlikeFactor * same)) return false;
    int seen = 0;
    for (int y = cell.top; y < cell.bottom; ++y) seen += y >= 0 && y < static_cast<int>(masked.size()) && masked[static_cast<std::size_t>(y)] ? 0 : 1;
    if (2 * seen < cell.Height()) return false;
    if (sameCompared) return same <= kLikeGlyph;
    return NoDateWithEither(date, k - 2, MiddleLookAlikes(digits[k]), today);
}

// The page rows a rule took across the date's cells: within a rule's stretch, those dark across the
// whole of a digit's cell on the page as scanned (a long rule lies a little aslant, its stretch taller
// than its rows), with a row either side for their grey edges.
std::vector<bool> RuleRows(const std::vector<ErasedRule>& rules, const std::vector<InkBlob>& cells, const platform::image::GreyImage& scanned) {
    std::vector<bool> masked(static_cast<std::size_t>(scanned.height), false);
    for (const ErasedRule& r : rules)
        for (const InkBlob& c : cells) {
            if (r.right - r.left <= 4 * (r.bottom - r.top) || r.left >= c.right || r.right <= c.left) continue;
            for (int y = std::max(1, r.top - 1); y < std::min(scanned.height - 1, r.bottom + 1); ++y) {
                int dark = 0;
                for (int x = c.left; x < c.right; ++x) dark += scanned.pixels[static_cast<std::size_t>(y) * scanned.width + x] < 128 ? 1 : 0;
                if (dark * 5 < c.Width() * 4) continue;
                for (int m = y - 1; m <= y + 1; ++m) masked[static_cast<std::size_t>(m)] = true;
            }
        }
    return masked;
}

// Whether the glyph in `cell` stands on a 2's base: a row of its foot, below the rows a rule took
// (`masked`), inked across four fifths of its width at least. A 3's lower bowl meets its foot in a
// curve, never so wide a run. `page` holds the cells' ink.
bool BaseAlongFoot(const platform::image::GreyImage& page, const InkBlob& cell, const std::vector<bool>& masked) {
    const int h = cell.Height(), w = cell.Width();
    for (int y = cell.top + 78 * h / 100; y < cell.bottom; ++y) {
        if (y < 0 || y >= page.height || masked[static_cast<std::size_t>(y)]) continue;
        int run = 0, longest = 0;
        for (int x = std::max(0, cell.left); x < std::min(page.width, cell.right); ++x) {
            run = page.pixels[static_cast<std::size_t>(y) * page.width + x] < 128 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        if (5 * longest >= 4 * w) return true;
    }
    return false;
}

// Whether no rule took a row of the glyph's foot (its lowest eighth, three rows at least, where a
// 2's base lies): only there may a base along the foot, or the want of one, be seen.
bool FootClearOfRules(const InkBlob& cell, const std::vector<bool>& masked) {
    if (cell.Height() < 12) return false;
    for (int y = cell.bottom - std::max(3, cell.Height() / 8); y < cell.bottom; ++y)
        if (y < 0 || y >= static_cast<int>(masked.size()) || masked[static_cast<std::size_t>(y)]) return false;
    return true;
}

// Whether a 2 of the date past the century may be a 3 whose waist lay in the rows of a rule across
// it: left its two arcs, such a 3 reads surely as a 2 in its line, apart and without the rule alike,
// and at a date's small size its glyph outside the rule's rows is as like the century's 2 as a 2's
// (both keep a top arc and a stroke along the foot); only a 2's straight base tells. Likewise a 3
// whose lower arc lay in the rows of a rule along its foot: the rule's ink joins what is left of the
// arc into a 2's base, and every reading takes it for one. Above such a rule a 2's stroke runs down to
// the left, while a 3 keeps the right side of its lower bowl. Only where a 3 there would make a date
// this one could be. `page` holds the cells' ink, `scanned` the page with its rules.
bool TwoMayBeCutThree(const platform::image::GreyImage& page, const platform::image::GreyImage& scanned, const std::vector<InkBlob>& cells,
                      const std::string& digits, const std::vector<ErasedRule>& rules, const std::string& today) {
    if (cells.size() != digits.size() || digits.size() != kDateLength - kHanPlaces.size()) return false;
    if (page.width != scanned.width || page.height != scanned.height) return true;
    const std::vector<bool> masked = RuleRows(rules, cells, scanned);
    for (std::size_t k = 2; k < cells.size(); ++k) {
        const InkBlob& c = cells[k];
        if (digits[k] != '2' || !RuleThrough(rules, c) || NoDateWithEither(digits.substr(2), k - 2, "3", today)) continue;
        bool waistCut = false, footCut = false;
        for (int y = std::max(0, c.top + 30 * c.Height() / 100); y < std::min(scanned.height, c.top + 70 * c.Height() / 100); ++y)
            waistCut = waistCut || masked[static_cast<std::size_t>(y)];
        for (int y = std::max(0, c.top + 75 * c.Height() / 100); y < std::min(scanned.height, c.bottom); ++y)
            footCut = footCut || masked[static_cast<std::size_t>(y)];
        if (BaseAlongFoot(page, c, masked)) continue;
        if (waistCut) return true;
        // The rows from below the waist down to the rule: a lower bowl keeps ink in the right third of
        // the cell down most of them, where a 2's stroke runs on the left (its base's end may turn up
        // on the right just above the rule).
        int rows = 0, onRight = 0;
        for (int y = std::max(0, c.top + 60 * c.Height() / 100); footCut && y < std::min(page.height, c.bottom); ++y) {
            if (masked[static_cast<std::size_t>(y)]) break;
            ++rows;
            for (int x = std::max(0, c.left + (2 * c.Width() + 2) / 3); x < std::min(page.width, c.right); ++x)
                if (page.pixels[static_cast<std::size_t>(y) * page.width + x] < 128) {
                    ++onRight;
                    break;
                }
        }
        if (rows > 0 && 2 * onRight > rows) return true;
    }
    return false;
}

// Whether each digit of the date's value that a rule ran through is settled without the line's
// reading, once the digits read as a strip without the rule's ink came out otherwise (a digit cut in
// two across its middle reads as another, or as two). A digit is settled read alone, its cell without
// the rule, as it was read, or read so surely in that strip (`strip`) where alone it is surely no other
// digit; or by its glyph, outside the rows the rule took, looking like a glyph of the same symbol read
// surely elsewhere in the date (the century's 2 and 0, printed as every year here is; a digit settled
// alone; a digit no rule crossed) and plainly unlike the prints of every other digit that could stand
// in its place.
// The century is known, so a date whose century reads otherwise is not settled at all.
// `gapped` holds the cells' ink with the rules' ink all taken away, `page` with the strokes that
// crossed a rule kept.
bool CrossedDigitsSettled(tesseract::TessBaseAPI& latin, const PageText& gapped, const platform::image::GreyImage& page,
                          const platform::image::GreyImage& scanned, const std::vector<InkBlob>& cells, const std::string& digits,
                          const std::vector<ErasedRule>& rules, const std::string& today, const CellsReading& strip,
                          std::string& why) {
    if (scanned.width != page.width || scanned.height != page.height) return false;
    if (cells.size() != digits.size() || digits.size() != kDateLength - kHanPlaces.size() || digits.compare(0, 2, "20") != 0) return false;
    const std::vector<bool> masked = RuleRows(rules, cells, scanned);
    // The other last digits of the year that would leave the date neither far from this year nor
    // still to come.
    std::string yearNeighbours;
    for (char d = '0'; d <= '9'; ++d) {
        std::string other = digits.substr(2);
        if (d == other[1]) continue;
        other[1] = d;
        if (CouldBeDate(other, today)) yearNeighbours += d;
    }
    // Each cell taken whole: the ink of a digit beyond the rule stands apart from its cell's (the
    // rule's ink between them erased), so the cell grows over the rule and any ink in its columns.
    std::vector<InkBlob> whole = cells;
    for (InkBlob& c : whole) {
        const auto inked = [&](int y) {
            for (int x = c.left; x < c.right; ++x)
                if (page.pixels[static_cast<std::size_t>(y) * page.width + x] < 128) return true;
            return false;
        };
        const int reach = c.Height() / 2;
        for (int step = 0; step < reach && c.top > 0 && (masked[static_cast<std::size_t>(c.top - 1)] || inked(c.top - 1)); ++step) --c.top;
        for (int step = 0; step < reach && c.bottom < page.height && (masked[static_cast<std::size_t>(c.bottom)] || inked(c.bottom)); ++step) ++c.bottom;
        while (c.top < c.bottom && masked[static_cast<std::size_t>(c.top)] && !inked(c.top)) ++c.top;
        while (c.bottom > c.top && masked[static_cast<std::size_t>(c.bottom - 1)] && !inked(c.bottom - 1)) --c.bottom;
    }
    std::vector<std::size_t> witnesses{0, 1}, open;
    for (std::size_t k = 2; k < cells.size(); ++k) {
        if (!RuleThrough(rules, cells[k])) {
            witnesses.push_back(k);
            continue;
        }
        // Read alone, a glyph the rule cut in two is often no character at all to the reader, where the
        // strip of the date's cells without the rule's ink, its neighbours beside it, reads it: the
        // strip's reading of it counts as well, as surely as a cell read alone takes the strip's place,
        // unless read alone it is surely another digit.
        const CellsReading alone = ReadCellsApart(latin, gapped, {cells[k]}, "0123456789");
        const std::string read = digits.substr(k, 1);
        const bool aloneOther = alone.complete && alone.text != read && alone.lowest >= kConfidentApart;
        const bool stripAgrees = strip.characters.size() == cells.size() && strip.confidence.size() == cells.size() &&
                                 strip.characters[k] == read && strip.confidence[k] >= kConfidentAlone &&
                                 (strip.crowded.size() != cells.size() || !strip.crowded[k]);
        if ((alone.complete && alone.text == read && alone.lowest >= kConfidentApart) || (stripAgrees && !aloneOther)) {
            witnesses.push_back(k);
        } else {
            open.push_back(k);
        }
    }
    for (const std::size_t k : open) {
        // The year's last digit read 6 can be no other than a 5 when a year one on either side of this
        // one is all a date may have that is not still to come: the bowl of a 6 closes its left side,
        // and outside the rule's rows that must show where a 5 is open.
        if (k == 3 && digits[k] == '6' && yearNeighbours == "5" && SixNotFive(page, whole[k], masked)) continue;
        // A rule across a digit's middle hides what tells the closed shapes apart (the waist of an 8,
        // the top of a 6's bowl, where a 5's stem meets its bowl): no glyph of it is compared there,
        // unless it is a 2 (its arc above and its base below are no other digit's, and the century
        // gives its witness) or no other digit could stand in its place (the decade, a month's 0
        // before 3 to 9).
        const InkBlob& c = whole[k];
        bool middleHidden = false;
        for (int y = c.top + 40 * c.Height() / 100; y < c.top + 60 * c.Height() / 100; ++y) middleHidden = middleHidden || masked[static_cast<std::size_t>(y)];
        const bool only = OnlyDigitThere(digits.substr(2), k - 2, today);
        // Nor where none of the digits told from it by the middle rows alone leaves a date (a month's
        // 0 or 1, whose 8, 6, 9 or 4, 7 make no month): its glyph outside the rule's rows is then
        // compared as any other.
        const bool middleTellsNothing = NoDateWithEither(digits.substr(2), k - 2, MiddleLookAlikes(digits[k]), today);
        if (middleHidden && !only && digits[k] != '2' && !middleTellsNothing) {
            why = "; its " + std::to_string(k + 1) + "th digit's middle under the rule";
            return false;
        }
        // There the glyph, left with its top and its foot, is compared only where the rule left at
        // least half its rows.
        const bool middleLeftOut = middleHidden && !only && digits[k] != '2';
        if (middleLeftOut) {
            int seen = 0;
            for (int y = c.top; y < c.bottom; ++y) seen += masked[static_cast<std::size_t>(y)] ? 0 : 1;
            if (2 * seen < c.Height()) {
                why = "; its " + std::to_string(k + 1) + "th digit mostly under the rule";
                return false;
            }
        }
        const auto rival = [&](char d) {
            std::string other = digits.substr(2);
            other[k - 2] = d;
            return CouldBeDate(other, today);
        };
        double same = 1, rivalOther = 1;
        bool sameCompared = false;
        std::string rivalsCompared;
        // Outside the rule's rows a 0 keeps a top arc and a foot much like a 2's at a date's size; a
        // 2 stands on a straight base along its foot, which a 0's curve never makes. A glyph whose
        // foot no rule took, standing on no base there as its own prints in the date do not either,
        // is told from each print that stands on one by its foot.
        bool footTells = FootClearOfRules(c, masked) && !BaseAlongFoot(page, c, masked);
        bool ownPrint = false;
        for (const std::size_t w : witnesses) {
            if (digits[w] != digits[k]) continue;
            ownPrint = true;
            footTells = footTells && !BaseAlongFoot(page, whole[w], masked);
        }
        footTells = footTells && ownPrint;
        for (const std::size_t w : witnesses) {
            bool compared = false;
            const double unlike = MaskedUnlikeness(page, whole[k], whole[w], masked, &compared);
            if (digits[w] == digits[k]) {
                same = std::min(same, unlike), sameCompared = sameCompared || compared;
                continue;
            }
            if (!compared || !rival(digits[w])) continue;
            rivalsCompared += digits[w];
            if (!footTells || !BaseAlongFoot(page, whole[w], masked)) rivalOther = std::min(rivalOther, unlike);
        }
        // A glyph is told only from the prints of the digits that could stand in its place: one that
        // could not is no reading of it, however like it the glyph looks outside the rule's rows (the 0
        // of a month before 4, or of a day's tens, like the year's 6 whose hook the rule took). Where no
        // other digit could stand, it need only be its own.
        if (same <= kLikeGlyph && rivalOther >= kUnlikeFactor * same && rivalOther >= kUnlikeGlyph) continue;
        if (RivalsRuledOut(digits, k, same, sameCompared, rivalOther, rivalsCompared, c, masked, today)) continue;
        why = "; its " + std::to_string(k + 1) + "th digit unlike a witness";
        return false;
    }
    return true;
}

// Whether the digits read apart ("20yymmdd", as `digits` are read in their line) differ from the
// line's only where the calendar leaves the line's digit alone: in the century, which every date
// this reads holds as "20", and at one place besides, where neither the digit read apart nor any
// digit told from the line's by the middle rows alone would leave a date this one could be (October's
// 0 read apart as a 9). The line's other digits, read alike apart, hold the calendar's place.
bool ApartDifferenceLeftNoDate(const std::string& digits, const std::string& apart, const std::string& today) {
    if (digits.size() != kDateLength - kHanPlaces.size() || apart.size() != digits.size() || digits.compare(0, 2, "20") != 0) return false;
    int places = 0;
    for (std::size_t k = 2; k < digits.size(); ++k) {
        if (apart[k] == digits[k]) continue;
        if (++places > 1 || apart[k] < '0' || apart[k] > '9') return false;
        if (!NoDateWithEither(digits.substr(2), k - 2, MiddleLookAlikes(digits[k]) + apart[k], today)) return false;
    }
    return true;
}

// The digits' cells of a date's eleven, each over the digits' full height: a thin stroke the cleaning
// broke off (the hook of a 6) stays with its digit when they are read apart.
std::vector<InkBlob> DigitCells(const std::vector<InkBlob>& cells) {
    std::vector<InkBlob> digitCells;
    std::vector<double> tops, bottoms;
    for (std::size_t k = 0; k < std::min(cells.size(), kDateLength); ++k)
        if (!HanPlace(k)) digitCells.push_back(cells[k]), tops.push_back(cells[k].top), bottoms.push_back(cells[k].bottom);
    const int top = static_cast<int>(Median(tops)), bottom = static_cast<int>(Median(bottoms));
    for (InkBlob& c : digitCells) c.top = std::min(c.top, top), c.bottom = std::max(c.bottom, bottom);
    return digitCells;
}

// The digits whose open sides a toner fleck may close into the glyph of `d`: an 8 from a 3, a 0, a 6
// or a 9. Both readings then see the same closed glyph; none for a digit no fleck closes into.
std::string ClosedByFleck(char d) { return d == '8' ? "0369" : ""; }

// The strip of cells read apart may read a thin glyph (a 1-bit scan's broken strokes) as a digit its
// own shape rules out, where the line read another: a 3 whose open left side the strip's reading
// closed into an 8. Each such cell is read again alone, a strip of its own; where it then reads as its
// line did, at `kConfidentAlone` or above, that reading takes the strip's place. `digits` as the line
// reads them, one for each of `cells`.
void RereadRuledOutCells(tesseract::TessBaseAPI& latin, const PageText& text, const std::vector<InkBlob>& cells,
                         const std::string& digits, CellsReading& apart) {
    if (!apart.complete || apart.strayOutside || apart.characters.size() != cells.size() ||
        digits.size() != cells.size())
        return;
    const int threshold = InkThreshold(cells);
    bool changed = false;
    for (std::size_t k = 0; k < cells.size(); ++k) {
        const std::string& strip = apart.characters[k];
        if (strip == digits.substr(k, 1) || !Digit(strip)) continue;
        const InkBlob& c = cells[k];
        const GlyphShapeEvidence shape =
            ShapeEvidence(text.Page(), GlyphBox{digits[k], false, c.left, c.top, c.Width(), c.Height()}, threshold);
        if (!ShapeRulesOut(digits[k], strip[0], shape)) continue;
        const CellsReading alone = ReadCellsApart(latin, text, {c}, "0123456789");
        if (!alone.complete || alone.strayOutside || alone.text != digits.substr(k, 1) ||
            alone.lowest < kConfidentAlone)
            continue;
        apart.characters[k] = alone.text, apart.confidence[k] = alone.lowest, changed = true;
    }
    if (changed) apart.Recount();
}

// Whether a photocopy's date, read alike in its line and apart, stands its digits' questioning: a
// toner fleck may close a digit into another (a 3 into an 8) in every reading alike, and a date has no
// check or partner to catch it. Its digits' cells (`cells`, read as `digits`, "20yymmdd") are read
// apart once more with the reader's choices, and must read as before. A digit of the value with
// another digit among the choices, or read below the bar, or that a fleck may have closed from
// another (an 8), must look like another print of it in the date (one face, one size) or, printed
// there once, like one of `prints`; or stand where none of the digits it may have been instead would
// leave a date this one could be, those its glyph's shape rules out left aside (an 8 drawn as one is
// no digit a fleck closed, a 3 whose left side stands open between its arms no 8).
bool PhotocopyDigitsStand(tesseract::TessBaseAPI& latin, const PageText& text, const std::vector<InkBlob>& cells,
                          const std::string& digits, const std::vector<ValueGlyphs>& prints, const std::string& today, std::string& why) {
    if (cells.size() != digits.size() || digits.size() != kDateLength - kHanPlaces.size()) return false;
    const CellsReading third = ReadCellsApart(latin, text, cells, "0123456789", false, true);
    if (!third.complete || third.text != digits || third.rivals.size() != cells.size()) {
        why = "a photocopy's digits read \"" + third.text + "\" again";
        return false;
    }
    std::vector<std::string> symbols;
    for (const char d : digits) symbols.emplace_back(1, d);
    std::vector<Fellows> fellows;
    const int threshold = InkThreshold(cells);
    for (std::size_t k = 2; k < digits.size(); ++k) {
        // What it may have been instead: the reader's other choices, or where it offered none, the
        // digits a look-alike's stroke tells it from where it read it below the bar, or those a fleck
        // may have closed into it.
        const std::string instead = !third.rivals[k].empty()                      ? third.rivals[k]
                                    : third.confidence[k] < kPhotocopyDigitBar ? MiddleLookAlikes(digits[k])
                                                                               : ClosedByFleck(digits[k]);
        if (NoDateWithEither(digits.substr(2), k - 2, instead, today)) continue;
        // A glyph drawn as an 8 is no digit a fleck closed or a look-alike's stroke made one (a 3's
        // or a 5's open side, a 0's, a 6's or a 9's unbroken one), and a glyph whose left side stands
        // open between its arms no 8: the digits so ruled out do not count.
        const InkBlob& c = cells[k];
        const GlyphShapeEvidence shape = ShapeEvidence(text.Page(), GlyphBox{digits[k], false, c.left, c.top, c.Width(), c.Height()}, threshold);
        std::string standing;
        for (const char d : instead)
            if (!ShapeRulesOut(digits[k], d, shape)) standing += d;
        if (NoDateWithEither(digits.substr(2), k - 2, standing, today)) continue;
        if (fellows.empty()) fellows = CompareFellowGlyphs(text.Page(), cells, symbols);
        if (fellows[k] == Fellows::kAlike) continue;
        if (fellows[k] == Fellows::kNone && ComparedWithWitnesses(text.Page(), cells[k], symbols[k], prints) == Fellows::kAlike) continue;
        why = std::string("a photocopy's ") + digits[k] + " in question (\"" + third.rivals[k] + "\" offered), like no other print of it";
        return false;
    }
    return true;
}

FieldReading ReadDateOnce(tesseract::TessBaseAPI& chinese, tesseract::TessBaseAPI& latin, const PageText& original, const PageText& text,
                          const Zone& zone, const std::vector<ErasedRule>& rules, const std::vector<ValueGlyphs>& prints, std::string& why) {
    FieldReading date;
    static constexpr char kDateCharacters[] = "0123456789年月日";
    // Read line by line where the ink stands in runs (the nearest few), then as a block where no run
    // held it (the ink too broken or too crowded for runs).
    std::vector<Symbol> line;
    std::size_t start = 0;
    std::vector<std::vector<Symbol>> runLines;
    const std::vector<Zone> runs = TextRuns(text, zone);
    for (std::size_t r = 0; r < std::min<std::size_t>(runs.size(), 4) && start == line.size(); ++r) {
        line = NearestLineSymbols(text.Symbols(chinese, runs[r], kDateCharacters, tesseract::PSM_SINGLE_LINE), runs[r]);
        runLines.push_back(line);
        start = DateStart(line);
    }
    if (start == line.size()) {
        line = NearestLineSymbols(text.Symbols(chinese, zone, kDateCharacters, tesseract::PSM_SINGLE_BLOCK), zone);
        start = DateStart(line);
    }
    // The second reading's cells: those of our own components, taken again from a black-and-white
    // copy of the band where the characters' ink did not come out whole.
    DateInk ink;
    std::optional<platform::image::GreyImage> copy;
    std::optional<PageText> copyText;
    const auto takeCells = [&](const Word& box) {
        copyText.reset();
        ink = DateCells(text, box, text.Page());
        if (ink.foreign && ink.broken) {
            copy = NearPaper(text, DateBand(text, box));
            copyText.emplace(*copy, text.Form(), text.Monitor());
            ink = DateCells(*copyText, box, text.Page());
        }
    };
    std::string digits;
    std::vector<int> confidence;  // each digit's in the line's reading
    Word box;
    bool cellsTaken = false;
    if (start != line.size()) {
        box.left = line[start].left, box.top = line[start].top, box.right = line[start].right, box.bottom = line[start].bottom;
        for (std::size_t k = 0; k < kDateLength; ++k) {
            const Symbol& s = line[start + k];
            if (Digit(s.text)) digits += s.text, confidence.push_back(s.confidence);
            box.left = std::min(box.left, s.left), box.right = std::max(box.right, s.right);
            box.top = std::min(box.top, s.top), box.bottom = std::max(box.bottom, s.bottom);
        }
    } else {
        // 年月日 not read (their thin strokes lost to a 1-bit scan's threshold): a run whose ink parts
        // into a date's eleven cells, 年月日 among them by their own measures, gives the digits read in
        // its line; where the line's reading took a broken 年月日 for digits, or a digit broken in two
        // for two (the date's digits not standing eight in their places), the digits' cells read as a
        // strip by the same model take the line's part, the Latin reading apart still to agree.
        for (const std::vector<Symbol>& l : runLines) {
            if (l.size() < kDateLength - kHanPlaces.size()) continue;
            Word extent;
            extent.left = l.front().left, extent.right = l.back().right, extent.top = l.front().top, extent.bottom = l.front().bottom;
            for (const Symbol& s : l) extent.top = std::min(extent.top, s.top), extent.bottom = std::max(extent.bottom, s.bottom);
            takeCells(extent);
            if (ink.foreign) continue;
            std::tie(digits, confidence) = DigitsInOrder(l);
            if (digits.size() != kDateLength - kHanPlaces.size()) {
                const CellsReading strip = ReadCellsApart(chinese, copyText ? *copyText : text, DigitCells(ink.cells), "0123456789");
                if (copyText) text.SetPage(chinese);
                if (strip.complete && !strip.strayOutside && strip.text.size() == kDateLength - kHanPlaces.size())
                    digits = strip.text, confidence = strip.confidence;
            }
            if (digits.size() == kDateLength - kHanPlaces.size()) {
                box = extent, cellsTaken = true;
                break;
            }
        }
        if (!cellsTaken) {
            why = "no date line:";
            return date;
        }
    }
    date.value = digits.substr(2);
    date.confidence = *std::min_element(confidence.begin(), confidence.end());
    date.doubtful = true;
    if (!Plausible(date.value)) {
        why = "no such day";
        return date;
    }
    if (DateStillToCome(date.value, Today())) {
        why = "a day still to come";
        return date;
    }
    if (YearFarFromToday(date.value, Today())) {
        why = "a year far from this one";
        return date;
    }
    if (!cellsTaken) takeCells(box);
    if (ink.foreign) {
        why = ink.why;
        return date;
    }
    if (!NoDigitStrokeLost(rules, box, digits, ink.cells, (copyText ? *copyText : text).Page(), Today())) {
        why = "a digit's stroke may lie along the rule it was printed over";
        return date;
    }
    const PageText& inkText = copyText ? *copyText : text;
    const std::vector<InkBlob> digitCells = DigitCells(ink.cells);
    CellsReading again = ReadCellsApart(latin, inkText, digitCells, "0123456789");
    RereadCrowdedCells(latin, inkText, digitCells, again);
    RereadRuledOutCells(latin, inkText, digitCells, digits, again);
    if (copyText) text.SetPage(latin);
    if (!again.complete || again.lowest < kConfidentApart || (again.text != digits && !ApartDifferenceLeftNoDate(digits, again.text, Today()))) {
        why = "the digits read apart differ";
        date.confidence = std::min(date.confidence, again.lowest) / 2;
        return date;
    }
    // The CJK model reads a date's digits in its line less surely than a Latin face's (a serif digit of
    // a thin 1-bit scan): a digit it left under the bar counts only where read alone it comes out the
    // same and above the bar.
    std::vector<std::string> first;
    for (const char d : digits) first.emplace_back(1, d);
    if (!UnderBarCharactersConfirmed(first, confidence, again)) {
        why = "a digit below the bar, not confirmed apart";
        return date;
    }
    // No 4 stands in a month's or a day's tens: a 1 there is no 4 whatever stands beside its stem.
    for (std::size_t k = 0, digit = 0; k < kDateLength; ++k) {
        if (HanPlace(k)) continue;
        const std::size_t place = digit;
        if (digits[digit++] != '1' || (place >= 2 && NoDateWithEither(digits.substr(2), place - 2, "4", Today()))) continue;
        if (InkLeftOfStem(inkText.Page(), ink.cells, k)) {
            why = "a 1 with ink left of its stem (a 4 whose bar the threshold took)";
            return date;
        }
    }
    // A thin 5 whose stem a threshold broke off its bar keeps a bar over a bowl, which both readings
    // may take for a 3's arcs; but a 3's upper arc runs down its right side, where a 5 stands open
    // between its bar and its bowl. A 3 open there is doubtful where a 5 would make a date as well.
    const int digitInk = InkThreshold(digitCells);
    for (std::size_t k = 2; k < digits.size() && k < digitCells.size(); ++k) {
        if (digits[k] != '3' || NoDateWithEither(digits.substr(2), k - 2, "5", Today())) continue;
        const InkBlob& c = digitCells[k];
        const GlyphShapeEvidence shape = ShapeEvidence(inkText.Page(), GlyphBox{'3', false, c.left, c.top, c.Width(), c.Height()}, digitInk);
        if (shape.upperRightGap < 0 || shape.upperRightGap >= kThreeOpenOnRight) {
            why = "a 3 open on its right above its waist, as a 5 whose stem broke off its bar";
            return date;
        }
    }
    // Where a rule ran across the digits, the strokes crossing it were kept with the rule's ink between
    // them, which may close a digit's open curve (the hook of a 6 made an 8): the digits must read the
    // same with the rule's ink all taken away.
    if (RuleAcrossDigits(rules, digitCells)) {
        const platform::image::GreyImage gapped = CleanedZone(original, zone);
        const PageText gappedText(gapped, text.Form(), text.Monitor());
        const CellsReading gap = ReadCellsApart(latin, gappedText, digitCells, "0123456789");
        if ((!gap.complete || gap.text != digits || gap.lowest < kConfidentApart) &&
            !CrossedDigitsSettled(latin, gappedText, inkText.Page(), original.Page(), digitCells, digits, rules,
                                  Today(), gap, why)) {
            why = "the digits read \"" + gap.text + "\" without the rule they were printed over" + why;
            date.confidence = std::min(date.confidence, gap.lowest) / 2;
            return date;
        }
        if (TwoMayBeCutThree(inkText.Page(), original.Page(), digitCells, digits, rules, Today())) {
            why = "a 2 the rule ran through at its middle or along its foot, which a 3 cut there would read as";
            return date;
        }
    }
    if (text.Form().greyGround && !PhotocopyDigitsStand(latin, inkText, digitCells, digits, prints, Today(), why)) return date;
    date.doubtful = false;
    return date;
}

}  // namespace

bool DateStillToCome(const std::string& yymmdd, const std::string& today) {
    if (yymmdd.size() != 6 || today.size() != 8) return false;
    std::tm day{}, now{};
    day.tm_year = 100 + std::stoi(yymmdd.substr(0, 2)), day.tm_mon = std::stoi(yymmdd.substr(2, 2)) - 1, day.tm_mday = std::stoi(yymmdd.substr(4, 2));
    now.tm_year = std::stoi(today.substr(0, 4)) - 1900, now.tm_mon = std::stoi(today.substr(4, 2)) - 1, now.tm_mday = std::stoi(today.substr(6, 2));
    // Noon of each, as UTC, so that neither a time zone nor a change of clocks moves a day.
    day.tm_hour = now.tm_hour = 12;
    return timegm(&day) - timegm(&now) > 24 * 60 * 60;
}

bool YearFarFromToday(const std::string& yymmdd, const std::string& today) {
    const auto digits = [](const std::string& s, std::size_t n) {
        return s.size() >= n && std::all_of(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (yymmdd.size() != 6 || today.size() != 8 || !digits(yymmdd, 2) || !digits(today, 4)) return false;
    return std::abs(2000 + std::stoi(yymmdd.substr(0, 2)) - std::stoi(today.substr(0, 4))) > 1;
}

bool OnlyDigitThere(const std::string& yymmdd, std::size_t k, const std::string& today) {
    const auto digits = [](const std::string& s) { return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }); };
    if (yymmdd.size() != 6 || today.size() != 8 || k >= yymmdd.size() || !digits(yymmdd) || !digits(today)) return false;
    for (char d = '0'; d <= '9'; ++d) {
        if (d == yymmdd[k]) continue;
        std::string other = yymmdd;
        other[k] = d;
        if (CouldBeDate(other, today)) return false;
    }
    return true;
}

bool NoDateWithEither(const std::string& yymmdd, std::size_t k, const std::string& candidates, const std::string& today) {
    if (yymmdd.size() != 6 || k >= yymmdd.size() || !std::all_of(yymmdd.begin(), yymmdd.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    for (const char d : candidates) {
        std::string other = yymmdd;
        other[k] = d;
        if (CouldBeDate(other, today)) return false;
    }
    return true;
}

FieldReading ReadDate(tesseract::TessBaseAPI& chinese, tesseract::TessBaseAPI& latin, const PageText& original, const PageText& text,
                      const Zone& zone, const std::vector<ErasedRule>& rules, std::string& why, const std::vector<ValueGlyphs>& prints) {
    FieldReading r = ReadDateOnce(chinese, latin, original, text, zone, rules, prints, why);
    // Printed over a rule, it is read again with the rule taken away and the strokes that crossed it
    // joined across: erased with the rule's ink kept at each crossing, a slanted stroke keeps a stretch
    // of the rule with it and leaves the digits unsure.
    const bool ruled = std::any_of(rules.begin(), rules.end(), [&](const ErasedRule& e) {
        return e.left < zone.Right() && e.right > zone.left && e.top < zone.Bottom() && e.bottom > zone.top;
    });
    if (r.doubtful && ruled) {
        const platform::image::GreyImage joined = CleanedZone(original, zone, true);
        const PageText joinedText(joined, text.Form(), text.Monitor());
        std::string again;
        const FieldReading j = ReadDateOnce(chinese, latin, original, joinedText, zone, rules, prints, again);
        why += "; joined: " + again;
        if (!j.doubtful) return j;
    }
    if (r.value.empty()) {
        // Not found on the page as scanned: looked for again in black and white, without the rules.
        const platform::image::GreyImage cleaned = CleanedZone(text, zone);
        const PageText cleanedText(cleaned, text.Form(), text.Monitor());
        cleanedText.SetPage(chinese);
        std::string again;
        r = ReadDateOnce(chinese, latin, original, cleanedText, zone, rules, prints, again);
        why += "; cleaned: " + again;
        // A thin face thresholded light for a black-and-white scan stands in pieces, hairlines of
        // paper across its strokes, that no reading joins into the date's characters: read once
        // more with those gaps closed (the ink grown by a pixel and shrunk back; the gaps between
        // characters are wider).
        if (r.value.empty()) {
            const platform::image::GreyImage closed = DotsJoinedWithin(cleaned, zone.left, zone.top, zone.Right(), zone.Bottom(), 1);
            const PageText closedText(closed, text.Form(), text.Monitor());
            closedText.SetPage(chinese);
            again.clear();
            r = ReadDateOnce(chinese, latin, original, closedText, zone, rules, prints, again);
            why += "; closed: " + again;
        }
        text.SetPage(chinese);
        text.SetPage(latin);
    }
    return r;
}

bool RuleAcrossDigits(const std::vector<ErasedRule>& rules, const std::vector<InkBlob>& digitCells) {
    for (const ErasedRule& r : rules)
        for (const InkBlob& c : digitCells)
            if (r.left < c.right && r.right > c.left && r.top < c.bottom && r.bottom > c.top) return true;
    return false;
}

}  // namespace platform::recognition
