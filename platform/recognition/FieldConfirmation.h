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

}  // namespace platform::recognition
