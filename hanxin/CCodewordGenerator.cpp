// Module sampling by one projective mapping from the four reference points, or by the alignment net.
#include "hanxin/CCodewordGenerator.h"

#include "hanxin/AlignmentNetTracker.h"
#include "hanxin/ProjectiveMapping.h"

namespace hanxin {

// Both mappings work in two passes: they first fill the caller's grid with pixel positions, then
// read the matrix from it through ModuleAt, so grid[i] and matrix[i] describe the same module.
// MapByCorners stretches one mapping over the whole symbol, while MapByAlignmentNet lets a tracker
// build the grid from measured nodes. The image is held only as a pointer, so it has to stay valid
// while either mapping runs.
CCodewordGenerator::CCodewordGenerator(const std::uint8_t* image, int width, int height, int stride)
    : image_(image), width_(width), height_(height), stride_(EffectiveStride(width, stride)) {}

std::uint8_t CCodewordGenerator::ModuleAt(Point centre) const {
    if (image_ == nullptr || !InsideImage(centre.x, centre.y, width_, height_)) return 0;
    return image_[static_cast<long>(centre.y) * stride_ + centre.x] != kLight ? 1 : 0;
}

int CCodewordGenerator::MapByCorners(const LocatedSymbol& symbol, int n, Point* grid, std::uint8_t* matrix) const {
    for (const Point& p : symbol.reference)
        if (p.x == kUnknownCoordinate || p.y == kUnknownCoordinate) return kBadArgument;
    if (grid == nullptr || matrix == nullptr || n < 1) return kBadArgument;
    // Centres of modules (5,5), (n-6,5), (n-6,n-6) and (1,n-2) in half-module positions.
    const Point halfModules[4] = {{11, 11}, {2 * n - 11, 11}, {2 * n - 11, 2 * n - 11}, {3, 2 * n - 3}};
    // Module m has its centre at half-module position 2m + 1: module 5 gives 11, n-6 gives 2n-11,
    // and n-2 gives 2n-3.
    const int mapped = ProjectGrid(symbol.reference, halfModules, n, n, grid);
    if (mapped != kOk) return mapped;
    for (int i = 0; i < n * n; ++i) matrix[i] = ModuleAt(grid[i]);
    return kOk;
}

int CCodewordGenerator::MapByAlignmentNet(const LocatedSymbol& symbol, const VersionInfo& version, Point* grid,
                                          std::uint8_t* matrix, int n) const {
    if (grid == nullptr || matrix == nullptr || n < 1) return kBadArgument;
    AlignmentNetTracker tracker(image_, width_, height_, stride_);
    const int usable = tracker.CheckStartCorners(symbol);
    if (usable != kOk) return usable;
    int built = kUnreadable;
    if (InsideImage(symbol.reference[1].x, symbol.reference[1].y, width_, height_))
        built = tracker.BuildAlignmentNet(symbol, version, AlignmentNetTracker::kFromTopRight, grid, n);
    // Also reached when point 1 lies outside the image, because built starts as kUnreadable. A
    // second build writes to the same grid, and the matrix is read only once a build has
    // succeeded.
    if (built != kOk && InsideImage(symbol.reference[3].x, symbol.reference[3].y, width_, height_))
        built = tracker.BuildAlignmentNet(symbol, version, AlignmentNetTracker::kFromBottomLeft, grid, n);
    if (built != kOk) return kUnreadable;
    for (int i = 0; i < n * n; ++i) matrix[i] = ModuleAt(grid[i]);
    return kOk;
}

}  // namespace hanxin
