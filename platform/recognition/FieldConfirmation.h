// The second, independent reading of a value: its characters cut out by our own connected components
// (not tesseract's segmentation), set apart from each other on a clean strip so that no character
// leans on its neighbours, and read again. A value is sure only when this reading gives the same
// characters, as many as the cells, each confident.
#pragma once

#include <tesseract/baseapi.h>

#include <string>
#include <vector>

#include "platform/recognition/ForeignInk.h"
#include "platform/recognition/PageText.h"

namespace platform::recognition {

struct CellsReading {
    std::string text;
    int lowest = 0;       // the least confident character
    bool complete = false;  // one character read for each cell
};

// Reads the cells set apart; leaves `api` on the page of `text` again.
CellsReading ReadCellsApart(tesseract::TessBaseAPI& api, const PageText& text, const std::vector<InkBlob>& cells,
                            const char* whitelist);

// Whether each cell's place on the line fits the character read for it: only a character with a
// descender ("Q", "J") reaches below the line of the others (a "Q" read as "0" does, and is caught).
bool CellsFitCharacters(const std::vector<InkBlob>& cells, const std::string& characters);

}  // namespace platform::recognition
