// Placing the invoice on a scanned page: the page cleaned (flecks, grey ground), turned upright (skew,
// and a half turn for a sheet fed upside down), and the form found by its frame and long rules, broken
// or faded as they may be, or, where the form has dropped out or is missing, by the printed text
// itself (the cipher block's four rows or the four codes, the code and number line, the totals line).
// The work is done on a reduced copy of the page; the placement is given on the page.
#pragma once

#include <utility>
#include <vector>

#include "platform/image/GreyImageFile.h"

namespace platform::recognition {

// Where the form lies on a page: page = origin + (sheet - frame corner) x scale, after turning the
// page by -skew degrees about its centre (and half round first when `turnedHalf`).
struct FormPlacement {
    bool found = false;
    double skewDegrees = 0;
    bool turnedHalf = false;          // the sheet was fed upside down
    bool byText = false;              // no frame: placed by the printed values' text
    double originX = 0, originY = 0;  // the frame's top-left corner on the upright page
    double scaleX = 1, scaleY = 1;    // page pixels per sheet pixel
    // How far the printed values lie from their places on the form, in sheet pixels (the tax
    // printer's offset), as their text shows it; 0 when the text does not tell. A value of the sheet
    // at (x, y) is looked for at (x + printOffsetX, y + printOffsetY) placed as above.
    double printOffsetX = 0, printOffsetY = 0;
    bool greyGround = false;  // a photocopy's grey ground was levelled: toner flecks may cling to the print
    bool looseDots = false;   // the page was cleared of lone dots: one may still cling to the print
    // The text reader is handed each zone resampled to the sheet's own resolution (254 dpi), its boxes
    // brought back onto the page: see ReadAtSheetSize.
    bool readAtSheetSize = false;
};

// The text reader's model reads a glyph best at some sizes and misreads it surely at others (a 7 as a
// 1, an 8 as a 6), and the sizes differ from face to face: a page scanned finer or coarser than the
// sheet's 254 dpi (by a tenth or more) shows each value at another size than the sheet does. There a
// value in question may be read once more at the sheet's own size, a reading of its own.
bool OffSheetSize(const FormPlacement& form);
FormPlacement ReadAtSheetSize(FormPlacement form);

// The placement on a copy of the page scaled by `factor` (see Scaled).
FormPlacement ScaledBy(FormPlacement form, double factor);

// A skewed page as it lay before it was turned upright (cleaned, and turned upside down where fed so),
// with the turn and the ink levelling the upright page was given: a band of it may be turned again
// otherwise (UnkinkedBand).
struct PageBeforeTurn {
    platform::image::GreyImage page;  // empty where the page was not turned
    double degrees = 0;
    int ink = 0, paper = 0;  // the upright page's ink was levelled between these where ink < paper
};

// The form on a page; `upright` receives the page turned upright and cleaned, the size of `page`
// (the page itself when it needs neither); `before`, where given, the page before its turn.
FormPlacement FindForm(const platform::image::GreyImage& page, platform::image::GreyImage& upright,
                       PageBeforeTurn* before = nullptr);

// The band (left, top, width, height) of the upright page as TurnUnkinked turns it, levelled as the
// upright page was: its upright stems straight where the nearest pixel's turn broke them into stairs.
platform::image::GreyImage UnkinkedBand(const PageBeforeTurn& before, int left, int top, int width, int height);

}  // namespace platform::recognition
