// Glyphs matched against the page's other glyphs: printed in one font at one size, a symbol looks
// alike wherever it stands, so each glyph is compared with the mean glyph of every symbol read
// surely elsewhere on the page. The symbol it looks like is a reading of its own, by another method
// than tesseract's.
#pragma once

#include <vector>

#include "platform/image/GreyImageFile.h"

struct Pix;

namespace platform::recognition {

// A glyph's box on the page and its symbol as read; `sure` glyphs make the symbols' means.
struct GlyphBox {
    char symbol = ' ';
    bool sure = false;
    int x = 0, y = 0, width = 0, height = 0;
};

// The glyph reading of one box: the symbol whose glyphs it looks markedly more like than any
// other's (0: none, it looks about as much like two), whether no other box reads its symbol and it
// looks like no other symbol's glyphs either, and the two symbols it looks most like at all.
struct GlyphVote {
    char symbol = 0;
    bool alone = false;
    char nearest = 0, runnerUp = 0;  // the symbols it looks most and next most like, by whatever margin
};

std::vector<GlyphVote> MatchGlyphs(const platform::image::GreyImage& page, const std::vector<GlyphBox>& boxes);

// What a glyph's own ink says of the letters and digits of nearly one shape in a taxpayer id: a B or
// a D stands on a straight stem down its left side where an 8, a 0 or a Q is curved (the stem may
// lean, in an oblique face); a 6 closes a loop where a G stays open. Only a clear measure counts:
// a left side neither plainly straight nor plainly curved is `kUnsure`. A 0 of the faces that dot it
// holds an island of ink in its loop, which no D and no Q has; a J ends in a hook, a 7 does not.
enum class LeftSide { kUnsure, kStraight, kCurved };
// A J's stem comes down upright and ends in a hook that runs back left under it; a 7's stroke runs
// down to the left and ends where it points (or bends upright), never back out to its left; a T's
// stem hangs straight down the middle of a bar across its top, to a foot as wide on both sides (or
// none), with neither a hook nor a slant.
enum class Descent { kUnsure, kHook, kDiagonal, kCentredStem };
struct GlyphShapeEvidence {
    LeftSide left = LeftSide::kUnsure;
    int loops = -1;  // paper enclosed by the ink, in pieces of a size a loop leaves (-1: no ink)
    // The loops once every one-pixel break in a stroke is bridged (a pixel of paper with ink on both
    // sides of it, across or along or corner to corner, or a knight's move apart where a slanting
    // stroke steps sideways at the break): a fleck of paper on a thin stroke opens a 6's
    // loop as a G's mouth is open, but a G's mouth is wider than a pixel in every face and size.
    // Measured only where `loops` is 0; otherwise the same as `loops`.
    int loopsBridged = -1;
    bool island = false;  // a piece of ink standing alone in the middle of a loop (the dot of a dotted 0)
    // Whether ink stands in its right third between nine twentieths and three quarters of its height,
    // where a G's spur comes down to its arc and a C stands open.
    bool spur = false;
    Descent descent = Descent::kUnsure;
    // The share of the ink that finds no ink within a pixel of its place in the glyph turned half
    // round (in its own box): an oval, dotted or slashed or plain, is its own half turn; a Q's tail
    // and a D's stem are not (-1: no ink, or a glyph too small to tell).
    double unturned = -1;
    // How far the ink of the glyph's foot reaches across, in its widest row of the lowest tenth of its
    // height, as a share of the glyph's width: an E stands on a bar as wide as its top, an F on its
    // stem alone (-1: no ink there).
    double foot = -1;
    // Whether its left side comes in at a waist between two bowls and stands in at its top and foot,
    // as an 8's does at every size (a B's stem runs straight down its left side).
    bool waisted = false;
    // How far left its ink reaches in the middle fifth of its rows, as a share of its width: a 3's
    // middle arm comes in from its right side to between a fifth and a half of it, where a J's stem
    // stands right of that and a serif J's hook curls up at its very left (-1: no ink there).
    double middleReach = -1;
    // The share of its rows between a fifth and nine twentieths of its height whose ink all stands
    // right of its middle: a U's left stem runs down its left edge there, where a J has only its stem
    // right of the middle (its bar lies above, its hook below) (-1: no ink there).
    double upperRightOnly = -1;
    // How unlike the glyph is its mirror image, left for right, in its ink's box: the ink only one of
    // the two has over the ink of both, at the best shift by a pixel. A 0 is drawn alike on both
    // sides, where a D's straight stem faces its bowl (-1: no ink, or a glyph too small to tell).
    double mirrored = -1;
    // How far the foot (the widest row of its lowest tenth) reaches out left and right of the stem
    // that stands in its middle fifth of rows (the first run of ink there, row by row, at its median),
    // as shares of its width: an L's foot runs out right from the bottom of its stem, with a serif's
    // step at most to its left, where a 1's runs out as far both ways or not at all (-1: no ink there).
    double footOutLeft = -1, footOutRight = -1;
    // Whether it is drawn as an 8: both its sides come in at a waist between two bowls (a 0's, a 6's
    // left, a 9's right run down unbroken), and its left side is one stroke drawn down both bowls:
    // every row from its top arc to its foot holds ink, its first ink moving by a pixel or two from
    // row to row, out at each bowl and in at the waist, each bowl's side a stroke no wider than its
    // right side's with paper enclosed behind it. A 3's or a 5's left side is open between its arms,
    // and ink that closes it (a fleck, a dot of toner) leaves its first ink jumping, bumped or thick.
    bool drawnAsEight = false;
    // Whether its left side stands open over rows of its middle (two rows or more, below its top arc
    // and above its foot, with no ink in its left half but ink right of it), as a 3's does between its
    // arms: no 8, whose bowls close both sides.
    bool leftOpen = false;
    // The longest run of rows between its head and its middle (of its ink's rows) with no ink right of
    // its ink's middle column, as a share of its ink's height: a 3's upper arc runs down its right side
    // there, where a 5 stands open on its right between its bar and its bowl, its stem at its left or
    // (thin, and broken off by a threshold) nowhere (-1: no ink, or a glyph too small to tell).
    double upperRightGap = -1;
};

// Ink (`dark`, one byte a pixel, row by row) as a 1-bit image for Leptonica; null where it cannot be
// made. The caller destroys it.
Pix* PixOf(const std::vector<std::uint8_t>& dark, int width, int height);

// The glyph within `box` (its ink at `threshold` or darker); of a leaning face (`lean`, FaceLean), set
// upright first, so that its strokes are measured as the upright faces' are (an oblique T's stem is
// no 7's diagonal, an oblique E's foot bar spans its glyph as an upright E's does).
GlyphShapeEvidence ShapeEvidence(const platform::image::GreyImage& page, const GlyphBox& box, int threshold,
                                 double lean = 0);

// Whether the glyph's shape (`shape`, measured for it read as `read`) rules it out as the digit
// `other`: a glyph drawn as an 8 is no 0, 3, 5, 6 or 9 (their open sides or unbroken ones), and a
// glyph whose left side stands open between its arms is no 8.
bool ShapeRulesOut(char read, char other, const GlyphShapeEvidence& shape);

// How far the face of a value's glyphs (`boxes`, their ink at `threshold` or darker) leans: the slope
// (x per row, negative where the tops stand right) most of its glyphs with a straight left stem share,
// where three or more share one of a tenth or more, as an oblique face's stems do; 0 otherwise. Boxes
// read as digits do not count.
double FaceLean(const platform::image::GreyImage& page, const std::vector<GlyphBox>& boxes, int threshold);

}  // namespace platform::recognition
