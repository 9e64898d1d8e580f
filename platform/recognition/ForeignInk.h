// The ink of one printed value's line, taken apart by connected components (Leptonica): the blobs of
// ink around the value, grouped into character cells, and whether anything foreign crosses it: a
// stroke taller than the characters, one blob spanning several character cells, or ink of another
// grey than the value's print (a pen, a seal, scanned to grey). The dots of needle print are joined
// before the blobs are taken.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/image/GreyImageFile.h"
#include "platform/recognition/PageText.h"

namespace platform::recognition {

struct InkBlob {
    int left = 0, top = 0, right = 0, bottom = 0;  // page pixels, right and bottom exclusive
    int pixels = 0;
    int coreGrey = 0;  // the grey of its darkest quarter
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// The middle (median) height of `cells`, which must not be empty: a character's, where most cells
// hold one and a few hold a point, a fleck or two characters run together.
int MiddleHeight(const std::vector<InkBlob>& cells);

// A stretch of a form rule erased from the page (page pixels, right and bottom exclusive).
struct ErasedRule {
    int left = 0, top = 0, right = 0, bottom = 0;
    // Where along it (page x of a rule across, y of an upright one) ink ended on the rule from one side
    // only: a stroke lying along the rule, erased with it, may have left its character there.
    std::vector<int> ends;
};

// Erases from `page`, inside `zone`, the form's pre-printed rules: straight ink at least `length`
// pixels long, no thicker than `thickest`, lying along one of the page rows `rows` (across) or columns
// `columns` (upright) within `play`. A rule a value was printed over would join its characters into
// one blob and hide them from a line's reading; anything else (a pen's stroke, a seal) stays. Where
// a character's stroke crosses the rule (ink on both sides of it) the crossing stays too. Returns
// the stretches erased, each rule's once, with the places where ink ended on them.
std::vector<ErasedRule> EraseFormRules(platform::image::GreyImage& page, const Zone& zone, const std::vector<int>& rows,
                                       const std::vector<int>& columns, int length, int play, int thickest);

// Where an upright rule of the form meets one across, each rule's erasing leaves ink of the other
// there (ink going on from both of its sides, as a character's stroke crossing it would): a stub
// about as wide as the upright rule is left, which the sums' cells read apart as a point or a stroke
// of their own. Ink lying wholly near such a crossing, in the upright rule's columns and within
// `reach` rows of the rule across and touching the crossing itself, is of the rules and goes too; ink
// reaching out of there (a character's stroke touching the crossing) stays, and so does ink beside
// the crossing that does not touch it. Only crossings inside `windows` are looked at.
void RuleCrossingStubsErased(platform::image::GreyImage& page, const std::vector<ErasedRule>& rules, int reach,
                             std::initializer_list<Zone> windows);

// Where a line read with the rules it was printed over says otherwise (a rule through a line leads
// the reading astray, or loses it), what the rule may have taken decides. A straight stroke lying
// along a rule across the line goes with it: the bar of a 7 leaves a 1, the base of a 2 a 7, the
// top of a 5 a 3 (or, its stem and bowl alone, a 6 from the stroke's left end), and a 9 whose top
// the rule cut may pass for a 4; the curves of the other digits only touch a rule, and what is left
// of them reads as they are. An upright rule through a digit may take a side of it (an 8 leaves a
// 3). True when no character of `word` (one cell of `cells` each, on the page without the rules)
// on which ink ended on a rule of `crossing` could have been made by losing a stroke to it.
// `twoFromThree`: a 2 with ink ending on a rule along its foot counts as a 3 whose lowest arc lay
// along the rule (a sum's 3 so read passed as sure beside a small tax that fitted either). The date
// leaves it out: every year it prints holds 2s, and a date printed along a rule would go to the
// operator whatever its digits.
bool NoStrokeLostToRules(const std::vector<ErasedRule>& crossing, const Word& word, const std::vector<InkBlob>& cells,
                         bool twoFromThree = false);

// Whether a rule across lies along the foot of a character's cell, below its lowest quarter's middle.
bool AlongFoot(const ErasedRule& r, const InkBlob& cell);

// Whether `r` is a rule across that the cell reaches into within its columns, lying along its foot.
bool RuleAlongFootOf(const ErasedRule& r, const InkBlob& cell);

// The characters of `word` (one cell of `cells` each) read as a 2 on which ink ended on a rule of
// `crossing` along their foot: each may be a 3 whose lowest arc lay along the rule, read as a 2 on the
// page with the rule as well as without it (the rule closes no gap the 3 had there).
std::vector<std::size_t> TwosOnFootRules(const std::vector<ErasedRule>& crossing, const Word& word, const std::vector<InkBlob>& cells);

// The ink of a zone as blobs (8-connected), after joining dots closer than `join` pixels.
std::vector<InkBlob> InkBlobs(const platform::image::GreyImage& page, const Zone& zone, int join);

// The zone's dots that stand inside a character's closed loop, about its middle (the dot of a dotted
// 0): each a blob of its own, an eighth of the loop's blob wide and a twelfth of it high at least and
// half of it either way at most, whose paper all round it reaches no edge of the loop's box. A
// broken stroke left inside an open letter (an M's middle, a W's) has paper reaching out of it.
std::vector<InkBlob> DotsInsideLoops(const platform::image::GreyImage& page, const Zone& zone);

// The reason ValueCells gives for ink standing just beyond a value's ends (which a wider look may
// take in as a character the line left out).
inline constexpr const char* kInkBesideValue = "ink beside the value";

struct ValueInk {
    std::vector<InkBlob> cells;  // one per character, left to right
    double characterHeight = 0;  // the usual height of the value's characters
    bool foreign = false;
    std::string why;  // what was foreign, for the log
};

// The character cells of the value whose text line tesseract boxed as `word` (page pixels), and the
// foreign ink around it. A blob wider than `widest` usual characters spans several of them (a line
// that mixes full-width and half-width characters allows more). A `sum` ("¥" first, two decimals last)
// takes no flat stroke beside it along its characters' tops or feet for foreign ink. Ink is looked for
// half a line above and below the characters, wherever the word's box reaches: the glyphs of the
// lines above and below a word boxed taller than its characters are none of its.
ValueInk ValueCells(const platform::image::GreyImage& page, const PageText& text, const Word& word, double widest = 1.9,
                    bool sum = false);

// A value printed across a rule the whole width of it, which joins its characters into one blob.
struct CellsAlongRule {
    std::vector<InkBlob> cells;  // one per character, left to right, the rule's rows within each kept
    std::vector<bool> touching;  // whether the cell's ink goes on from the rule's edge
    int ruleTop = 0, ruleBottom = 0;
};
// The character cells of the value boxed as `word`, found by the columns that hold ink off the rule's
// rows (one unbroken dark run longer than the value): a cell's glyph is left whole, rule and all, for a
// stroke of it may lie along the rule. No cells where no such rule crosses the value, or more than one.
CellsAlongRule CellsAcrossRule(const platform::image::GreyImage& page, const PageText& text, const Word& word);

// Whether cell `k` of a value's cells (left to right) is a point by its shape: a dot between two
// characters, far smaller than either, standing on their line.
bool PointShaped(const std::vector<InkBlob>& cells, std::size_t k);

// A value's cells (left to right) with the point found in the gap before cell `at`: ValueCells leaves
// out flecks, and a small face's point is one to it. The cells unchanged unless exactly one blob of
// the gap is point-shaped (see PointShaped).
std::vector<InkBlob> WithPointBefore(const platform::image::GreyImage& page, const PageText& text, const std::vector<InkBlob>& cells,
                                     std::size_t at);

}  // namespace platform::recognition
