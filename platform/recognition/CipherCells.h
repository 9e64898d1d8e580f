// The printed cipher of an ordinary invoice, cell by cell: the four rows found by the ink of the
// cipher area (the form's rules taken out), one grid of cells laid over the characters of all four,
// each cell read in its row and matched against the page's other glyphs; a cell on which the two
// disagree is read alone and is sure only where that reading and its glyph agree (or, where its glyph
// cannot tell or a rule touched it, where the cipher's check holds and would catch its misreading);
// a cell a rule ran through is sure as well where its ink beside the rule, set against the block's
// sure glyphs with the same rows left out, is near glyphs of its own symbol only, and so is a cell
// over the area's caption (a block printed far left), the caption's ink left out; the cipher's
// check, where it has one, mends the least sure cell.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <tesseract/baseapi.h>

#include "platform/recognition/PageText.h"
#include "platform/recognition/SheetReader.h"
#include "platform/recognition/SheetReading.h"

namespace platform::recognition {

// Reads the cipher of `text`'s page into `reading` (the cells placed on that page). `api` is left on
// an image of the cipher area alone: a caller that reads more sets its page again.
void ReadCipher(tesseract::TessBaseAPI& api, const PageText& text, const CipherCheck& check, SheetReading& reading);

// Whether `check` fails wherever two of the cells `agreed` (offsets into `cipher`) that show one
// symbol both stand for another: a face misread once is misread alike wherever the symbol stands, and
// two cells so misread, high halves of bytes both, cancel out in a check's sum (a needle-printed
// face's dotted 0s closed into 8s). Cells the check is to settle must pass it.
bool CheckCatchesAlikeMisreading(const CipherCheck& check, const std::string& cipher, const std::vector<std::size_t>& agreed);

}  // namespace platform::recognition
