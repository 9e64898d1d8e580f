// Cleaning a scanned page for the recognition engine: a reduced copy to place the form on, lone dots
// (salt and pepper) removed, a grey or uneven background (a photocopy, a yellowed sheet) levelled to
// white, and the dots of needle print joined into strokes for a field's window. Leptonica does the
// image work; the page stays 8-bit grey throughout.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/image/GreyImageFile.h"

struct Pix;

namespace platform::recognition {

struct PixRelease {
    void operator()(Pix* pix) const;
};
using PagePix = std::unique_ptr<Pix, PixRelease>;

// The page as Leptonica's 8-bit grey image (null when it cannot be made): what its filters and the
// text reader take.
PagePix ToPix(const platform::image::GreyImage& page);

// A copy scaled by `factor`: reduced by area averaging, enlarged by linear interpolation; a factor of
// 1 gives a copy of the page.
platform::image::GreyImage Scaled(const platform::image::GreyImage& page, double factor);

// Lone dots of either colour replaced by their 3 x 3 median, and so are dots of paper cut one pixel into
// the edge of a stroke (paper on one side of them only); every other pixel keeps its grey, so hair
// strokes, the corners of characters and the gaps between strokes stay whole.
platform::image::GreyImage FlecksCleared(const platform::image::GreyImage& page);

// The background levelled to white: the paper's own grey, measured tile by tile, is divided out, so
// a photocopy's grey ground and its shading become white and its ink keeps its contrast.
platform::image::GreyImage Levelled(const platform::image::GreyImage& page);

// A copier's ground and streaks levelled: the paper's grey along each row and each column, over
// stretches of `reach` pixels (more than a character is tall or wide), is divided out, so a grey or
// shaded ground becomes white and so do the drum's streaks, long lines lighter than print across the
// page; print keeps its contrast, and so do the form's rules darker than any streak.
platform::image::GreyImage GroundLevelled(const platform::image::GreyImage& page, int reach);

// Faded print darkened: the faded print's own grey `ink` becomes as dark as a fresh ribbon's
// anti-aliased strokes, darker greys black, the paper's grey `paper` white and the greys between
// stretched, so the print reads as a fresh ribbon's would (`ink` below `paper`).
platform::image::GreyImage InkLevelled(platform::image::GreyImage page, int ink, int paper);

// Dust removed: dark dots of at most 3 x 3 pixels on a white (levelled) page become paper; the dot of
// an "i", a decimal point and the smallest stroke of a character at 254 dpi are larger.
platform::image::GreyImage Dusted(platform::image::GreyImage page);

// Toner dots taken off: a dot of at most `size` pixels either way, standing clear of all other ink
// by `gap` pixels and nowhere as dark as print, becomes paper. Print's own dots (a decimal point)
// are as dark as its strokes and stay, and so does anything close to a character.
platform::image::GreyImage Unflecked(platform::image::GreyImage page, int size, int gap);

// Dots standing loose taken off, dark or light: on a copy a toner dot may be as dark as print, and
// one between or over the characters of a value makes its glyph unlike the same character's
// elsewhere. A dot no larger than a toner dot, clear of all other ink, becomes paper unless it is
// print's own: a point on the baseline of a line of characters between two of them (a sum's decimal
// point), or a dot inside a character with its ink all round (a dotted zero's). For the values,
// which hold no other dots; a Han character's dots stand loose as well. `scale` is the page's pixels
// per sheet pixel.
platform::image::GreyImage LooseDotsRemoved(platform::image::GreyImage page, double scale);

// The page's pixels from (left, top), `width` x `height` of them, as an image of their own; the
// rectangle lies on the page.
platform::image::GreyImage Cropped(const platform::image::GreyImage& page, int left, int top, int width, int height);

// Needle print's dots joined: the ink grown by `reach` pixels and shrunk back (a closing of the dark
// ink), so dots closer than 2 x reach + 1 pixels become one stroke. For a field's window; the ink's
// outline and the gaps between characters stay.
platform::image::GreyImage DotsJoined(const platform::image::GreyImage& window, int reach = 1);

// The same for a page that is paper outside the rectangle from (left, top) to (right, bottom), as a
// window cleaned alone on a white copy of the page is: joining changes no pixel farther than twice
// its reach from ink, so only the rectangle with a margin is worked on and the rest is copied.
platform::image::GreyImage DotsJoinedWithin(const platform::image::GreyImage& page, int left, int top, int right, int bottom,
                                            int reach = 1);

// What the page needs before it is read.
struct PageCondition {
    double fleckShare = 0;   // share of pixels that are lone dots
    int paper = 255;         // the grey of the paper where it is darkest (a photocopy's ground)
    bool Flecked() const;
    bool GreyGround() const;
};
PageCondition Examine(const platform::image::GreyImage& page);

// The page made ready for reading by the condition: cleared of lone dots, its ground and streaks levelled and
// dusted where it needs it, else the page itself (a clean page is not touched). `scale` is the page's
// pixels per sheet pixel.
platform::image::GreyImage Cleaned(platform::image::GreyImage page, const PageCondition& condition, double scale);

}  // namespace platform::recognition
