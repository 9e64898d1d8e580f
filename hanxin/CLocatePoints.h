// Finds the centres of the finder-pattern cores in a binarised image (0 dark, 255 light): rows and
// columns are scanned for the dark-light-dark-light-dark profile 1:1:1:1:3 or 3:1:1:1:1, each hit is
// confirmed by a diagonal scan through the core, and each cluster of marks becomes the centroid of the
// dark region filled from it.
#pragma once

#include <cstdint>
#include <vector>

#include "hanxin/GrowArray.h"
#include "hanxin/ImageTypes.h"

namespace hanxin {

class CLocatePoints {
public:
    // The image is borrowed and never written; marks and fills go to a private copy.
    CLocatePoints(const std::uint8_t* image, int width, int height, int stride);
    virtual ~CLocatePoints();
    CLocatePoints(const CLocatePoints&) = delete;
    CLocatePoints& operator=(const CLocatePoints&) = delete;

    // Appends the finder points (two int32 each) and returns the number of points in the list;
    // -2 when the scans made fewer than 2 marks, -3 for a null list, -4 memory, -5 a null image or an
    // empty size.
    int Locate(GrowArray* points);

    void ScanRows();
    void ScanColumns();
    int MarkCount() const { return markCount_; }

    // 1 for the proportions 1:1:1:1:3 (core last), 2 for 3:1:1:1:1 (core first), else 0, over the five
    // runs between six boundaries. Reversed boundaries (a diagonal scan running backwards) are taken
    // by their absolute differences and only 2 is possible.
    static int ClassifyRuns(const int boundaries[6], bool reversed);

    // 0 when the diagonal through (x, y) shows the core followed outwards by the rings in the named
    // direction, -1 when not, -7 for a point outside the image.
    int CheckUpLeft(int x, int y) const;
    int CheckDownLeft(int x, int y) const;
    int CheckUpRight(int x, int y) const;
    int CheckDownRight(int x, int y) const;

private:
    void ResetCopy();
    bool IsDark(int x, int y) const;
    int CheckDiagonal(int x, int y, int dx, int dy) const;
    // Scans one row (horizontal) or column for finder profiles and marks confirmed cores.
    void ScanLine(int index, bool horizontal);
    bool ConfirmCore(int x, int y, bool horizontal, bool coreLast) const;
    void Mark(int x, int y, int coreLength);
    int CollectRegions(GrowArray* points);

    const std::uint8_t* image_;
    std::vector<std::uint8_t> copy_;
    std::vector<std::int32_t> runLengths_;  // 2 x core run length at each mark
    int width_;
    int height_;
    int stride_;
    int markCount_ = 0;
    bool usable_ = false;
};

}  // namespace hanxin
