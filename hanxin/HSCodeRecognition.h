// Reads one Han Xin symbol from a binarised window: finder cores, candidate symbols, function
// information, completion of missing reference points, module sampling and decoding with one-pixel
// retries. Tuned to the invoice cipher area: version 11 only, about 5 pixels a module.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "hanxin/CCodewordGenerator.h"
#include "hanxin/GrowArray.h"
#include "hanxin/HighSpeedDecoder.h"
#include "hanxin/ImageTypes.h"
#include "hanxin/LocatedSymbol.h"
#include "hanxin/VersionInfo.h"

namespace hanxin {

// The only version the cipher area prints, and what a candidate with unreadable function information
// is taken to be when its outline fits.
constexpr int kCipherAreaVersion = 11;
constexpr int kAssumedLevel = 1;

// Shift codes of the one-pixel retries: -1 left, 1 right, -2 up, 2 down.
constexpr int kShiftCodes[4] = {-1, 1, -2, 2};

class HSCodeRecognition {
public:
    // The binarised image (0 dark, 255 light) is borrowed for the object's life.
    HSCodeRecognition(const std::uint8_t* image, int width, int height, int stride);
    ~HSCodeRecognition();
    HSCodeRecognition(const HSCodeRecognition&) = delete;
    HSCodeRecognition& operator=(const HSCodeRecognition&) = delete;

    void SetGreyImage(const std::uint8_t* grey) { grey_ = grey; }

    // 0 decoded; -2 no finder points, no candidate or none that decodes; -4 memory.
    int Run();

    // The decoded bytes after a 0 answer (null and 0 otherwise).
    const std::uint8_t* GetData() const;
    int GetDataLength() const;
    // Reference points 0..3 of the decoded symbol; zero before a successful run.
    void GetCorners(Point out[4]) const;

    // Rebuilds the n x n module matrix from the sample points moved one pixel by the shift code.
    void ResampleShifted(const Point* samplePoints, std::uint8_t* matrix, int n, int shift) const;

    // The candidate records of the last run (tests look at them).
    const GrowArray& LocatedSymbols() const { return records_; }

private:
    int LocateFinderPoints();
    int BuildCandidates();
    int DecodeCandidates();
    int DecodeCandidate(LocatedSymbol* record);
    // Sampling by the alignment net, the fallback when the mapping by corners cannot be made or does
    // not decode.
    int SampleByAlignmentNet(const CCodewordGenerator& generator, const LocatedSymbol& record, int n);
    int DecodeSequence(int n, bool assumed, int mask);
    int DecodeOnce(int n, int mask);

    const std::uint8_t* image_;
    int width_;
    int height_;
    int stride_;
    const std::uint8_t* grey_ = nullptr;
    GrowArray finderPoints_;
    GrowArray records_;
    bool listsReady_ = false;
    VersionInfo version_;
    std::vector<Point> grid_;
    std::vector<std::uint8_t> matrix_;
    std::unique_ptr<HighSpeedDecoder> decoder_;
    Point corners_[4] = {};
    // Module matrices that did not decode in this run: the shifted samplings and the two mappings
    // often give the same matrix again, and it would fail again.
    struct FailedMatrix {
        int version;
        int level;
        int mask;
        int result;
        std::vector<std::uint8_t> modules;
    };
    std::vector<FailedMatrix> failedMatrices_;
};

// The reference-point outline of a version 11 symbol at about 5 pixels a module: each side test
// applies only when both its points lie inside the image.
bool CheckCornerGeometry(int width, int height, const LocatedSymbol& record);

// Rebuilds reference points that lie outside the image (or are unknown) from those inside, refines
// them on their finder cores, and recomputes the four edge lines when all four points are inside.
void CompleteCorners(const std::uint8_t* image, int width, int height, int stride, LocatedSymbol* record);

// Moves the point to the centre of its finder core: core middles are collected along the point's
// column (profile along line A) and row (profile along line B), a line is fitted through each, and
// their intersection is taken when it lies inside the image and less than 15 pixels away.
void RefineCornerByEdges(const std::uint8_t* image, int width, int height, int stride, Point* point,
                         const Segment& lineA, const Segment& lineB);

}  // namespace hanxin
