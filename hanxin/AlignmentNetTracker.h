// Samples a symbol that one projective mapping cannot: measures in the image the nodes where the
// symbol's alignment lines meet, then maps every cell of that net by its own mapping.
#pragma once

#include <cstdint>
#include <vector>

#include "hanxin/ImageTypes.h"
#include "hanxin/LocatedSymbol.h"
#include "hanxin/VersionInfo.h"

namespace hanxin {

// The sampler's net side; CCodewordGenerator::MapByAlignmentNet runs it from either start corner.
class AlignmentNetTracker {
public:
    static constexpr int kFromTopRight = 1;
    static constexpr int kFromBottomLeft = 3;

    AlignmentNetTracker(const std::uint8_t* image, int width, int height, int stride);

    // 0; -5 for an empty image or when neither reference point 1 nor 3 lies inside it.
    int CheckStartCorners(const LocatedSymbol& symbol) const;
    // Traces the net of the version from the given start corner and maps its cells into the n x n
    // grid of module centres. 0; -1 a trace found no crossing; -4 memory; -5 bad arguments.
    int BuildAlignmentNet(const LocatedSymbol& symbol, const VersionInfo& version, int startKind, Point* grid, int n);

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
    Point& Node(int row, int column) { return nodes_[static_cast<std::size_t>(row) * (net_->m + 2) + column]; }
    bool Inside(Point p) const { return InsideImage(p.x, p.y, width_, height_); }
    // The edge line that the image offers near the prediction, or the parallel of `alignLine` through it.
    Segment FindEdgeLine(Point prediction, const Segment& bandLine, const Segment& alignLine, double spacing) const;
    void QueuePending(int kind, int row, int column);

    const std::uint8_t* image_;
    int width_;
    int height_;
    int stride_;
    LocatedSymbol outline_{};  // the caller's record; its edge lines are rewritten where corners lie outside
    const VersionInfo* net_ = nullptr;
    int startKind_ = kFromTopRight;
    std::vector<Point> nodes_;
    std::vector<PendingNode> pending_;
};

}  // namespace hanxin
