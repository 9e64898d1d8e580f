// Reads a located symbol's function information (version, error-correction level, mask) straight from
// the binarised image: the 17-module strips beside each finder are sampled with module sizes measured
// on the finder rings, and pairs of strips are corrected until one word decodes.
#pragma once

#include <cstdint>

#include "hanxin/FunctionInformation.h"
#include "hanxin/ImageTypes.h"
#include "hanxin/LocatedSymbol.h"

namespace hanxin {

// Module readings of the strips: 1 dark (pixel 0), 0 light, 2 outside the image.
constexpr std::uint8_t kUnreadableModule = 2;

class CFuncRegInfoExactor {
public:
    // 0 with version (1..84), level and mask set; -5 when the corners are unusable (empty image, no
    // usable point on one of the diagonals 0-2 and 1-3, or a degenerate edge between two usable
    // corners); -9 when no pair of strips decodes.
    int Read(const std::uint8_t* image, int width, int height, int stride, const LocatedSymbol& symbol, int* version,
             int* level, int* mask);

    // Fills strip `corner` from the image set by the last Read (or SetImage); every reading 2 when the
    // corner cannot be measured.
    void SampleCorner(const LocatedSymbol& symbol, int corner);
    void SetImage(const std::uint8_t* image, int width, int height, int stride);
    const std::uint8_t* Strip(int corner) const { return strips_[corner & 3]; }

    // One word of 34 readings: unreadable ones (2) become 0; more than 8 of them, a failed correction or
    // a version outside 1..84 refuse the word.
    bool DecodeInfoBits(std::uint8_t word[kInfoWordLength], int* version, int* level, int* mask) const;

private:
    bool Usable(Point p) const;
    int CheckCorners(const LocatedSymbol& symbol) const;
    int CornerLines(const LocatedSymbol& symbol, int corner, Segment* a, Segment* b) const;
    int ModuleSizes(int corner, Point p, const Segment& a, const Segment& b, double* sizeA, double* sizeB) const;
    double MeasureModuleSize(Point p, const Segment& scan, const Segment& measure) const;
    void CollectCrossings(const Point* scanPoints, int count, const Segment& measure, double* total,
                          int* crossings) const;
    bool MeasureFinderRuns(Point start, const Segment& measure, Point* end) const;
    bool InnerEdge(Point start, const Segment& measure, Point* end) const;
    void SampleInfoModules(int corner, Point p, const Segment& a, const Segment& b, double sizeA, double sizeB);
    std::uint8_t SampleModule(Point p) const;
    bool TryDecodePairs(int stripsRead, int* version, int* level, int* mask) const;
    void JoinHalves(int first, int second, std::uint8_t word[kInfoWordLength]) const;

    const std::uint8_t* image_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;
    std::uint8_t strips_[4][kInfoStripLength] = {};
};

}  // namespace hanxin
