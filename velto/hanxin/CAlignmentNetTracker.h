// Samples a symbol that one projective mapping cannot: measures in the image the nodes where the
// symbol's alignment lines meet, then maps every cell of that net by its own mapping.
#pragma once

#include <cstdint>
#include <vector>

#include "velto/hanxin/ImageTypes.h"
#include "velto/hanxin/NetNodeHelpers.h"
#include "velto/hanxin/SymbolOutline.h"

namespace hanxin {

// Module value of each grid point: 1 when the point lies inside the image and its pixel is not 255,
// else 0 (a centre outside the image reads as light).
void FillModuleMatrix(const std::uint8_t* image, int width, int height, int stride, const Point* grid, int n,
                      std::uint8_t* matrix);

// The alignment-net sampling of a located symbol over a binarised image (0 dark, 255 light): fills
// the n x n grid of module centres and the n x n module matrix (1 dark, 0 light). Tried from the
// top-right corner (reference point 1), then from the bottom-left one (point 3). 0; -5 empty image or
// neither point 1 nor point 3 inside the image; -9 no start corner gave a net.
int MapByAlignmentNet(const std::uint8_t* image, int width, int height, int stride, const SymbolOutline& outline,
                      const NetGeometry& net, Point* grid, std::uint8_t* matrix, int n);

class CAlignmentNetTracker {
public:
    static constexpr int kFromTopRight = 1;
    static constexpr int kFromBottomLeft = 3;

    CAlignmentNetTracker(const std::uint8_t* image, int width, int height, int stride);

    int CheckStartCorners(const SymbolOutline& outline) const;
    // Traces the net from the given start corner and maps its cells into the grid.
    int BuildAlignmentNet(const SymbolOutline& outline, const NetGeometry& net, int startKind, Point* grid, int n);

    // The nodes of the last build, row-major, (m+2) x (m+2).
    const std::vector<Point>& Nodes() const { return nodes_; }

    struct PendingNode {
        int kind = 0;  // 1 extrapolated border node, 2 end of a walk to the top left, 3 to the bottom right
        int row = 0;
        int column = 0;
        int moduleSize = 0;  // local pixels a module
        Segment first;
        Segment second;
    };

    // The lines a walk carries from node to node.
    struct TraceState {
        int row = 0;
        int column = 0;
        Segment lineA;  // along the node row, towards lower columns
        Segment lineB;  // along the node column, towards lower rows
        double spacingA = 0.0;
        double spacingB = 0.0;
        Point prediction;
    };

    int StartNetTrace(TraceState* state) const;
    int TraceNetLines(TraceState* state);
    // A column step (j += direction) or a row step (i += direction).
    int StepNetNode(TraceState* state, bool columnStep, int direction, bool bothEnds);
    // Edge segments near `prediction` in a band along `line`: 0 with the kept ones in `kept`; -1 the
    // band is empty; -2 none kept; -4 memory.
    int FindEdgeSegments(Point prediction, const Segment& line, double spacing, std::vector<Segment>* kept) const;
    int CropAlongEdge(Point prediction, const Segment& line, double spacing, std::vector<std::uint8_t>* band,
                      Box* box) const;
    static bool IsAlignedSegment(const Segment& segment, const Segment& line);
    void RepairOutsideNodes();
    void ExtrapolateBorderNodes(int side);
    void PrepareNodeLines();
    void RefineInnerNodes();
    int LocateAlignmentNode(PendingNode* entry);
    int EstimateNodeByMapping(const PendingNode& entry);

private:
    Point& Node(int row, int column) { return nodes_[static_cast<std::size_t>(row) * (net_.m + 2) + column]; }
    bool Inside(Point p) const { return InsideImage(p.x, p.y, width_, height_); }
    // The edge line that the image offers near the prediction, or the parallel of `alignLine` through it.
    Segment FindEdgeLine(Point prediction, const Segment& bandLine, const Segment& alignLine, double spacing) const;
    void QueuePending(int kind, int row, int column);

    const std::uint8_t* image_;
    int width_;
    int height_;
    int stride_;
    SymbolOutline outline_;
    NetGeometry net_;
    int startKind_ = kFromTopRight;
    std::vector<Point> nodes_;
    std::vector<PendingNode> pending_;
};

}  // namespace hanxin
