// The module sampler of one candidate symbol: turns the binarised image into the symbol's grid of
// module centres and its module matrix (n x n bytes, 1 dark, 0 light), by one projective mapping
// from the four reference points of the located symbol, or cell by cell over its alignment net.
#pragma once

#include <cstdint>

#include "hanxin/ImageTypes.h"
#include "hanxin/LocatedSymbol.h"
#include "hanxin/VersionInfo.h"

namespace hanxin {

class CCodewordGenerator {
public:
    // The image (0 dark, 255 light) is borrowed for the sampler's life.
    CCodewordGenerator(const std::uint8_t* image, int width, int height, int stride);

    // The grey image of the same geometry, kept for samplers that look at grey levels.
    void SetGreyImage(const std::uint8_t* grey) { grey_ = grey; }

    // Maps the half-module positions (11,11), (2n-11,11), (2n-11,2n-11), (3,2n-3) onto reference points
    // 0..3 and fills the n x n grid of module centres (row-major) and the module matrix. 0; -5 when a
    // reference coordinate is unknown (-1) or the arguments are unusable (outputs untouched); the
    // mapping's error when it cannot be solved.
    int MapByCorners(const LocatedSymbol& symbol, int n, Point* grid, std::uint8_t* matrix) const;

    // Sampling by the alignment net, for symbols that one mapping cannot sample: the nodes where the
    // alignment lines meet are measured in the image, tracing from reference point 1, failing that
    // from point 3, and each cell of the net gets its own mapping. 0; -5 for an empty image or when
    // neither point 1 nor point 3 lies inside it; -9 when no start corner gives a net.
    int MapByAlignmentNet(const LocatedSymbol& symbol, const VersionInfo& version, Point* grid, std::uint8_t* matrix,
                          int n) const;

    // Module value of a centre: 1 when it lies inside the image on a pixel that is not light.
    std::uint8_t ModuleAt(Point centre) const;

private:
    const std::uint8_t* image_;
    int width_;
    int height_;
    int stride_;
    const std::uint8_t* grey_ = nullptr;
};

}  // namespace hanxin
