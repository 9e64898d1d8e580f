#include "platform/recognition/NeedlePrint.h"

#include <map>

#include "platform/recognition/GlyphMatch.h"
#include "platform/recognition/PageCleaning.h"

namespace platform::recognition {
namespace {

using platform::image::GreyImage;
namespace sh = sheet;

// A needle printer's ink: dots struck as dark as the ribbon leaves each of them, so the ink is far
// greyer than a solid stroke's, and a closing by one pixel fills gaps between the dots (solid
// strokes gain only their corners). Faded print, darkened until its strokes' cores are as dark as a
// fresh ribbon's, keeps its wider grey rims and a few holes near the threshold: its ink averages
// greyer than fresh print's, up to about 55, but not as grey as uneven dots, above 60.
constexpr double kNeedleInkGrey = 58, kNeedleGain = 0.025;

long Dark(const GreyImage& image, long* greySum = nullptr) {
    long n = 0;
    for (std::uint8_t p : image.pixels)
        if (p < 128) {
            ++n;
            if (greySum != nullptr) *greySum += p;
        }
    return n;
}

}  // namespace

bool NeedlePrinted(const PageText& text) {
    long ink = 0, joined = 0, greySum = 0;
    for (const sh::Box& box : {sh::kCode, sh::kNumber}) {
        const Zone zone = text.ZoneOf(box, 20, 10);
        if (zone.width < 8 || zone.height < 8) continue;
        const GreyImage crop = Cropped(text.Page(), zone.left, zone.top, zone.width, zone.height);
        ink += Dark(crop, &greySum);
        joined += Dark(DotsJoined(crop, 1));
    }
    return ink > 0 && greySum > kNeedleInkGrey * ink && joined - ink > kNeedleGain * ink;
}

void DoubtUnconfirmedGlyphs(const GreyImage& page, const std::vector<PrintedValue>& values) {
    std::vector<GlyphBox> boxes;
    std::vector<std::size_t> owner;
    // A value already in doubt lends its glyphs to no other: a dotted zero it read as a six would
    // otherwise stand witness for the same misreading in a value still held sure.
    for (std::size_t v = 0; v < values.size(); ++v)
        for (const Symbol& s : values[v].word.symbols) {
            if (s.text.size() != 1) continue;
            const bool witness = s.confidence >= kConfidentCharacter && !values[v].reading->doubtful;
            boxes.push_back(GlyphBox{s.text[0], witness, s.left - 1, s.top - 1, s.right - s.left + 2, s.bottom - s.top + 2});
            owner.push_back(v);
        }
    // One other print of a symbol is no witness: a dotted zero read as an 8 in the code and again in
    // the number looks like its twin, and the two agree on the wrong symbol. Two others at least.
    std::map<char, int> surePrints;
    for (const GlyphBox& b : boxes)
        if (b.sure) ++surePrints[b.symbol];
    const std::vector<GlyphVote> votes = MatchGlyphs(page, boxes);
    for (std::size_t k = 0; k < boxes.size(); ++k) {
        const int others = surePrints[boxes[k].symbol] - (boxes[k].sure ? 1 : 0);
        if (votes[k].symbol != boxes[k].symbol || others < 2) values[owner[k]].reading->doubtful = true;
    }
}

}  // namespace platform::recognition


