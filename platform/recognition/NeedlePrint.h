// Needle (dot-matrix) print: values printed as rows of small round dots. Told by the ink of the
// value lines, whose gaps between dots a closing fills; on such a page a value is sure only where
// each of its glyphs also looks like the page's other glyphs of its symbol, for tesseract reads a
// dotted glyph as another (a dotted zero as a six) with full confidence.
#pragma once

#include <vector>

#include "platform/image/GreyImageFile.h"
#include "platform/recognition/PageText.h"
#include "platform/recognition/SheetReading.h"

namespace platform::recognition {

// Whether the values of the page (the code's and the number's lines) are needle-printed.
bool NeedlePrinted(const PageText& text);

// A value as read and the word it was read from.
struct PrintedValue {
    FieldReading* reading;
    Word word;
};

// Each sure value whose glyphs do not all look like the page's other glyphs of their symbols (or
// whose symbol stands fewer than twice elsewhere) becomes doubtful.
void DoubtUnconfirmedGlyphs(const platform::image::GreyImage& page, const std::vector<PrintedValue>& values);

}  // namespace platform::recognition
