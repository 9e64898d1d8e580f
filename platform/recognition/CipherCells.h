// The printed cipher of an ordinary invoice, cell by cell: the four rows found by the ink of the
// cipher area, each cell read in its row and, where the row leaves it unsettled, alone; each glyph
// compared with the page's other glyphs of its symbol; the cipher's check, where it has one, mends
// the least sure cell.
#pragma once

#include <tesseract/baseapi.h>

#include "platform/recognition/PageText.h"
#include "platform/recognition/SheetReader.h"
#include "platform/recognition/SheetReading.h"

namespace platform::recognition {

void ReadCipher(tesseract::TessBaseAPI& api, const PageText& text, const CipherCheck& check, SheetReading& reading);

}  // namespace platform::recognition
