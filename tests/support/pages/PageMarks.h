// Marks a clerk or a stamp leaves on a printed invoice, put on a written page image afterwards: a
// ball-pen tick across a value, a round seal, in a given grey (a blue or red ink scanned to grey).
// Coordinates are page pixels.
#pragma once

#include <string>
#include <vector>

namespace invoicepages {

struct PageMark {
    enum Kind { Tick, Seal } kind = Tick;
    int x = 0, y = 0, width = 0, height = 0;  // the box the mark covers
    int grey = 40;                            // 0 black .. 255 paper
    int thickness = 3;
};

// Draws the marks onto the page image file (TIFF, BMP or PNG) in place. False with a message.
bool AddPageMarks(const std::string& imagePath, const std::vector<PageMark>& marks, std::string& error);

}  // namespace invoicepages
