// Alignment-net tracing: from one corner the anti-diagonal nodes are traced, each with two walks along
// its node row and column; border nodes at single edge modules are found as dark blobs afterwards.
#include "hanxin/AlignmentNetTracker.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <new>

#include "hanxin/CNetMappingManager.h"
#include "hanxin/DarkBlob.h"
#include "hanxin/GrowArray.h"
#include "hanxin/LineGeometry.h"
#include "hanxin/LineSegments.h"
#include "hanxin/NetNodeHelpers.h"
#include "hanxin/ProjectiveMapping.h"
#include "hanxin/RegionFill.h"

namespace hanxin {

namespace {

// The strip searched for an edge is kept narrow so that neighbouring symbol content stays out: a
// spacing of 30 pixels gives 6 on either side, and from 50 pixels up the limit of 10 applies.
constexpr double kBandAcrossShare = 0.2;   // half the band's width, as a share of the spacing
constexpr int kBandAcrossLimit = 10;       // pixels
constexpr double kBandBefore = 0.05;       // the band starts this share of a spacing behind the prediction
constexpr double kBandBeyond = 1.05;       // and ends this share beyond it
// Squared, so the sign of the direction drops out: about 20 degrees of tilt is accepted either way
// round. kAlignedCosine is a signed cosine of 45 degrees and does tell the two directions apart.
constexpr double kAlongEdgeSquaredCosine = 0.883;
constexpr double kAlignedCosine = 0.7071;
constexpr int kFallbackFactor = 8;
constexpr int kMergeGap = 5;
constexpr int kJoinGap = 0;

Segment Reversed(const Segment& s) { return SwapSegmentEnds(s.from.x, s.from.y, s.to.x, s.to.y); }
Point Direction(const Segment& s) { return Point{s.to.x - s.from.x, s.to.y - s.from.y}; }

// Only the direction of line matters, not where it lies; a negative distance moves against it.
Point MoveAlong(Point from, const Segment& line, double distance) {
    Point p;
    PointAlongDirection(line.from.x, line.from.y, line.to.x, line.to.y, distance, from.x, from.y, &p);
    return p;
}

// P + (Q - P) x f per coordinate, rounded.
Point Beyond(Point p, Point q, double f) {
    // A factor above 1 passes q and a negative one lands on the far side of p: from 100 through
    // 150, 1.1 gives 155 and -1.1 gives 45.
    return Point{RoundHalfUp(p.x + (q.x - p.x) * f), RoundHalfUp(p.y + (q.y - p.y) * f)};
}

Point Plus(Point p, Point q) { return Point{p.x + q.x, p.y + q.y}; }
Point Minus(Point p, Point q) { return Point{p.x - q.x, p.y - q.y}; }

}  // namespace

// The image is not copied, so the pixels must outlive the tracker.
AlignmentNetTracker::AlignmentNetTracker(const std::uint8_t* image, int width, int height, int stride)
    : image_(image), width_(width), height_(height), stride_(EffectiveStride(width, stride)) {}

// A trace starts at reference[1] (top right) or reference[3] (bottom left), so at least one of
// them has to lie in the image. BuildAlignmentNet checks neither this nor the image itself, so
// this check belongs before it.
int AlignmentNetTracker::CheckStartCorners(const LocatedSymbol& outline) const {
    if (image_ == nullptr || width_ <= 0 || height_ <= 0) return kBadArgument;
    if (!Inside(outline.reference[1]) && !Inside(outline.reference[3])) return kBadArgument;
    return kOk;
}

// The node grid has m + 2 rows and columns: indexes 1 to m are inner nodes, 0 and m + 1 the
// border. The order is fixed: trace, predict the top-right pair, refit edges, refine the queued
// border nodes, refit edges again, set the corners, map. With m == 0 there is nothing to trace and
// the four corners alone go to MapNet. net_ keeps the address of net, so the helpers depend on it
// staying alive during the call.
int AlignmentNetTracker::BuildAlignmentNet(const LocatedSymbol& outline, const VersionInfo& net, int startKind,
                                            Point* grid, int n) {
    if (grid == nullptr || net.m < 0 || (net.m > 0 && (net.k < 1 || net.r < 2))) return kBadArgument;
    outline_ = outline;
    net_ = &net;
    startKind_ = startKind;
    const int m = net.m, side = m + 2;
    try {
        // {-1, -1} marks a node not yet placed. The corners keep it until the end of this method,
        // so no earlier step may use a corner node as a position.
        nodes_.assign(static_cast<std::size_t>(side) * side, Point{-1, -1});
        pending_.clear();
        pending_.reserve(static_cast<std::size_t>(4 * side));
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
    if (m > 0) {
        TraceState state;
        if (StartNetTrace(&state) != kOk) return kInternalError;
        const double r = net.r, k = net.k;
        for (int step = 1; step <= m; ++step) {
            // Row and column add up to m + 1 on the anti-diagonal. With m = 3 the top-right start
            // visits (1,3), (2,2), (3,1), and the bottom-left start visits them in reverse.
            const int u = startKind == kFromTopRight ? step : m + 1 - step;
            const int c = m + 1 - u;
            state.row = u;
            state.column = c;
            if (TraceNetLines(&state) != kOk) return kInternalError;
            const Point node = Node(u, c);
            // The spacings are measured afresh from the nodes just traced, so an error in the
            // starting estimate does not build up along the diagonal. lineA runs towards lower
            // columns and lineB towards lower rows; the signs of the moves below rely on that.
            state.lineA = Segment{node, Node(u, c - 1)};
            state.spacingA = PointDistance(node, Node(u, c - 1));
            state.lineB = Segment{Node(u + 1, c), node};
            state.spacingB = PointDistance(Node(u + 1, c), node);
            // The next anti-diagonal node lies one node column and one node row away from the last one.
            if (startKind == kFromBottomLeft) {
                // Beside node (m, 1) the measured cells span r - 1 modules, while the next
                // diagonal step spans k. With r = 9, k = 10 and 80 pixels measured, the step
                // becomes 100.
                if (u == m) {
                    state.spacingA *= k / (r - 1);
                    state.spacingB *= k / (r - 1);
                }
                state.prediction = MoveAlong(MoveAlong(state.prediction, state.lineA, -state.spacingA), state.lineB, state.spacingB);
            } else {
                state.prediction = MoveAlong(MoveAlong(state.prediction, state.lineA, state.spacingA), state.lineB, -state.spacingB);
                // The next node is (m, 1), where TraceNetLines expects spacings of r modules, so
                // they are rescaled after the prediction has moved by k modules.
                if (m == u + 1) {
                    state.spacingA *= r / k;
                    state.spacingB *= r / k;
                }
            }
        }
        // The two border nodes at the top-right corner's edge modules.
        const double interval = m == 1 ? k / (r - 1) : 1.0;
        const Point rowEnd = Node(1, m), rowBefore = Node(1, m - 1), columnBelow = Node(2, m);
        Point& right = Node(1, m + 1);
        PointAlongDirection(rowBefore.x, rowBefore.y, rowEnd.x, rowEnd.y, PointDistance(rowBefore, rowEnd) * interval,
                            rowEnd.x, rowEnd.y, &right);
        QueuePending(1, 1, m + 1);
        Point& top = Node(0, m);
        PointAlongDirection(columnBelow.x, columnBelow.y, rowEnd.x, rowEnd.y,
                            PointDistance(columnBelow, rowEnd) * interval, rowEnd.x, rowEnd.y, &top);
        QueuePending(1, 0, m);
    }
    // Comes before PrepareNodeLines because that takes edges 0 and 1 as node lines when m is 1 or
    // 2. The second call below repeats the fit with the refined border nodes, so that MapNet gets
    // the better edges.
    RepairOutsideNodes();
    if (m > 0) {
        PrepareNodeLines();
        RefineInnerNodes();
    }
    RepairOutsideNodes();
    // Neither the walks nor the queue write the corner nodes, so they are filled here from the
    // reference points, which run clockwise from the top left: index 2 is the bottom right and 3
    // the bottom left.
    Node(0, 0) = outline_.reference[0];
    Node(0, m + 1) = outline_.reference[1];
    Node(m + 1, 0) = outline_.reference[3];
    Node(m + 1, m + 1) = outline_.reference[2];
    CNetMappingManager manager;
    return manager.MapNet(*net_, outline_, nodes_.data(), side, grid, n);
}

// The kind tells PrepareNodeLines which neighbours are available: 1 for the pair at the top-right
// corner, 2 for nodes left over by a walk to the top left, 3 for those of a walk to the bottom
// right. The node must already hold its predicted position.
void AlignmentNetTracker::QueuePending(int kind, int row, int column) {
    PendingNode entry;
    entry.kind = kind;
    entry.row = row;
    entry.column = column;
    pending_.push_back(entry);
}

// Sets up direction, spacing and first prediction for the chosen corner. Line a must point to
// lower columns and b to lower rows, so edges 0 and 1, which run the other way round the symbol,
// are reversed. Each direction comes from the start corner's own edge if its other end is in the
// image, otherwise from the opposite edge. It fails if neither direction can be found.
int AlignmentNetTracker::StartNetTrace(TraceState* state) const {
    const Point* p = outline_.reference;
    const Segment* e = outline_.edges;
    const double n = net_->size, r = net_->r, k = net_->k;
    bool haveA = false, haveB = false;
    Segment a, b;
    double spacingA = 0.0, spacingB = 0.0;
    Point start;
    if (startKind_ == kFromBottomLeft) {
        start = p[3];
        if (Inside(p[2])) {
            // Dividing by the modules between the two reference points gives pixels per module,
            // and r turns that into one cell. With n = 71 and 640 pixels between the points, a
            // module is 10 pixels and r = 9 gives 90.
            a = e[2], spacingA = PointDistance(p[3], p[2]) * r / (n - 7), haveA = true;
        } else if (Inside(p[0]) && Inside(p[1])) {
            a = Reversed(e[0]), spacingA = PointDistance(p[0], p[1]) * r / (n - 11), haveA = true;
        }
        if (Inside(p[0])) {
            b = e[3], spacingB = PointDistance(p[3], p[0]) * r / (n - 7), haveB = true;
        } else if (Inside(p[1]) && Inside(p[2])) {
            b = Reversed(e[1]), spacingB = PointDistance(p[1], p[2]) * r / (n - 11), haveB = true;
        }
    } else {
        start = p[1];
        if (Inside(p[0])) {
            a = Reversed(e[0]), spacingA = PointDistance(p[1], p[0]) * k / (n - 11), haveA = true;
        } else if (Inside(p[3]) && Inside(p[2])) {
            a = e[2], spacingA = PointDistance(p[3], p[2]) * k / (n - 7), haveA = true;
        }
        if (Inside(p[2])) {
            b = Reversed(e[1]), spacingB = PointDistance(p[1], p[2]) * k / (n - 11), haveB = true;
        } else if (Inside(p[0]) && Inside(p[3])) {
            b = e[3], spacingB = PointDistance(p[0], p[3]) * k / (n - 7), haveB = true;
        }
    }
    if (!haveA && !haveB) return kInternalError;
    // With one direction known, the other is taken as perpendicular with the same spacing, which
    // is enough for a first prediction; the edges found later correct it.
    if (!haveB) {
        b = PerpendicularSegment(a.from.x, a.from.y, a.to.x, a.to.y, a.to.x, a.to.y);
        spacingB = spacingA;
    } else if (!haveA) {
        a = Reversed(PerpendicularSegment(b.from.x, b.from.y, b.to.x, b.to.y, b.from.x, b.from.y));
        spacingA = spacingB;
    }
    if (startKind_ == kFromBottomLeft) {
        // The first node lies r - 2.5 modules inwards from the bottom-left reference point, to the
        // right (against a) and up (along b). From the top right it is k - 4.5 modules, left and
        // down.
        const double share = (r - 2.5) / r;
        state->prediction = MoveAlong(MoveAlong(start, a, -spacingA * share), b, spacingB * share);
    } else {
        const double share = (k - 4.5) / k;
        state->prediction = MoveAlong(MoveAlong(start, a, spacingA * share), b, -spacingB * share);
        // With m == 1 the first node is also node (m, 1), so the spacings must already be in units
        // of r, as the main loop arranges for larger nets.
        if (net_->m == 1) {
            spacingA *= r / k;
            spacingB *= r / k;
        }
    }
    state->lineA = a;
    state->lineB = b;
    state->spacingA = spacingA;
    state->spacingB = spacingB;
    return kOk;
}

// Fixes the diagonal node as the crossing of its two edge lines, then runs two staircase walks
// from it. For m = 3 and node (2,2), one goes (2,1), (1,1), (1,0) and the other (3,2), (3,3),
// (4,3). Together with the other diagonal nodes' walks they cover the inner nodes, so a failing
// step ends the whole trace.
int AlignmentNetTracker::TraceNetLines(TraceState* state) {
    const int m = net_->m, i0 = state->row, j0 = state->column;
    const double r = net_->r;
    const Segment a = FindEdgeLine(state->prediction, state->lineA, state->lineA, state->spacingA);
    const Segment b = FindEdgeLine(state->prediction, Reversed(state->lineB), state->lineB, state->spacingB);
    Point node;
    if (IntersectLines(a, b, &node) != kOk) return kInternalError;
    Node(i0, j0) = node;
    state->lineA = a;
    state->lineB = b;
    // At node (m, 1) the spacings stand for r modules, but the cells to its left and below it are
    // r - 1 wide.
    const double lastCellShare = (i0 == m && j0 == 1) ? (r - 1) / r : 1.0;

    // Towards the top left: column step, row step, ... until column 0 or row 0.
    TraceState walk = *state;
    walk.spacingA *= lastCellShare;
    walk.prediction = MoveAlong(node, a, walk.spacingA);
    for (;;) {
        const bool columnEnd = walk.column - 1 == 0;
        // The walk ends beside a corner here, so there is no further border node to queue; the
        // search for the last edge is also cut to half a spacing.
        const bool columnBoth = columnEnd && walk.row == 1;
        if (StepNetNode(&walk, true, -1, columnBoth) != kOk) return kInternalError;
        if (columnEnd) {
            if (!columnBoth) {
                // The step has already predicted the next node up, but a border node there has no
                // long edge to trace. The prediction is stored as a starting value and the node
                // queued for the blob search.
                Node(walk.row - 1, 0) = walk.prediction;
                QueuePending(2, walk.row - 1, 0);
            }
            break;
        }
        const bool rowEnd = walk.row - 1 == 0;
        const bool rowBoth = rowEnd && walk.column == 1;
        if (StepNetNode(&walk, false, -1, rowBoth) != kOk) return kInternalError;
        if (rowEnd) {
            if (!rowBoth) {
                Node(0, walk.column - 1) = walk.prediction;
                QueuePending(2, 0, walk.column - 1);
            }
            break;
        }
    }

    // Towards the bottom right: row step, column step, ... until row m+1 or column m+1.
    walk = *state;
    walk.spacingB *= lastCellShare;
    walk.prediction = MoveAlong(node, b, -walk.spacingB);
    for (;;) {
        const bool rowEnd = walk.row + 1 == m + 1;
        const bool rowBoth = rowEnd && walk.column == m;
        if (StepNetNode(&walk, false, +1, rowBoth) != kOk) return kInternalError;
        if (rowEnd) {
            if (!rowBoth) {
                Node(walk.row, walk.column + 1) = walk.prediction;
                QueuePending(3, walk.row, walk.column + 1);
            }
            break;
        }
        const bool columnEnd = walk.column + 1 == m + 1;
        const bool columnBoth = columnEnd && walk.row == m;
        if (StepNetNode(&walk, true, +1, columnBoth) != kOk) return kInternalError;
        if (columnEnd) {
            if (!columnBoth) {
                Node(walk.row + 1, walk.column) = walk.prediction;
                QueuePending(3, walk.row + 1, walk.column);
            }
            break;
        }
    }
    return kOk;
}

// Moves to the neighbouring column or row, finds the line crossing there and intersects it with
// the line the walk has followed. It then measures the cell just crossed and predicts the next
// node along the new line. The node stepped from must already be stored, since the spacing is
// measured to it.
int AlignmentNetTracker::StepNetNode(TraceState* state, bool columnStep, int direction, bool bothEnds) {
    const int m = net_->m;
    const double r = net_->r, k = net_->k;
    const double searchShare = bothEnds ? 0.5 : 1.0;
    if (columnStep) {
        state->column += direction;
        // The band has to reach from the predicted node towards the next one, which is against the
        // line's own direction on the way down or right. The line kept for alignment is not
        // reversed.
        const Segment band = direction > 0 ? Reversed(state->lineB) : state->lineB;
        state->lineB = FindEdgeLine(state->prediction, band, state->lineB, state->spacingB * searchShare);
    } else {
        state->row += direction;
        const Segment band = direction > 0 ? Reversed(state->lineA) : state->lineA;
        state->lineA = FindEdgeLine(state->prediction, band, state->lineA, state->spacingA * searchShare);
    }
    const int i = state->row, j = state->column;
    if (i < 0 || i > m + 1 || j < 0 || j > m + 1) return kInternalError;
    Point node;
    if (IntersectLines(state->lineA, state->lineB, &node) != kOk) return kInternalError;
    Node(i, j) = node;
    const double towards = direction > 0 ? -1.0 : 1.0;
    if (columnStep) {
        state->spacingA = PointDistance(node, Node(i, j - direction));
        // The carried spacing is adapted where the coming cell differs in width: k / r leaves the
        // r-module units of node (m, 1), and (r - 1) / k enters the narrower first column. With k
        // = 10 and r = 9, 100 pixels become 80. The row branch does the same for the last row.
        if (j == 0 && i == m) state->spacingB *= k / r;
        if (j == 1) state->spacingA *= (r - 1) / k;
        state->prediction = MoveAlong(node, state->lineB, towards * state->spacingB);
    } else {
        state->spacingB = PointDistance(node, Node(i - direction, j));
        if (j == 1 && i == m + 1) state->spacingA *= k / r;
        if (i == m) state->spacingB *= (r - 1) / k;
        state->prediction = MoveAlong(node, state->lineA, towards * state->spacingA);
    }
    return kOk;
}

// Gives a line even when nothing is detected: the parallel to alignLine through the prediction.
// This lets a trace cross damaged or covered areas. Among detected segments the first aligned one
// wins, not the nearest.
Segment AlignmentNetTracker::FindEdgeLine(Point prediction, const Segment& bandLine, const Segment& alignLine,
                                           double spacing) const {
    std::vector<Segment> kept;
    if (FindEdgeSegments(prediction, bandLine, spacing, &kept) == kOk)
        for (const Segment& s : kept)
            if (IsAlignedSegment(s, alignLine)) return s;
    return ParallelSegment(alignLine.from.x, alignLine.from.y, alignLine.to.x, alignLine.to.y, prediction.x,
                           prediction.y);
}

// Rejects segments running the opposite way, which FindEdgeSegments lets through; these belong to
// the other side of the dark line and would shift the node by that line's width.
bool AlignmentNetTracker::IsAlignedSegment(const Segment& segment, const Segment& line) {
    return CosineOfAngle(Direction(segment), Direction(line)) > kAlignedCosine;
}

// Copies the upright bounding box of a possibly slanted band. The maximum sides are exclusive, so
// they may equal width_ or height_. A band wholly outside the image collapses to no width or
// height and fails, which makes FindEdgeLine fall back to its parallel.
int AlignmentNetTracker::CropAlongEdge(Point prediction, const Segment& line, double spacing,
                                        std::vector<std::uint8_t>* band, Box* box) const {
    const double dx = line.to.x - line.from.x, dy = line.to.y - line.from.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length == 0.0 || !(spacing > 0.0)) return kInternalError;
    const double ux = dx / length, uy = dy / length;
    const int across = std::min(static_cast<int>(kBandAcrossShare * spacing), kBandAcrossLimit);
    Box b{width_, height_, -1, -1};
    for (double along : {-kBandBefore * spacing, kBandBeyond * spacing})
        for (int side : {-across, across}) {
            int x = RoundHalfUp(prediction.x + along * ux - side * uy);
            int y = RoundHalfUp(prediction.y + along * uy + side * ux);
            ClampToRange(x, 0, width_);
            ClampToRange(y, 0, height_);
            b.minX = std::min(b.minX, x), b.maxX = std::max(b.maxX, x);
            b.minY = std::min(b.minY, y), b.maxY = std::max(b.maxY, y);
        }
    const int w = b.maxX - b.minX, h = b.maxY - b.minY;
    if (w <= 0 || h <= 0) return kInternalError;
    try {
        band->resize(static_cast<std::size_t>(w) * h);
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
    for (int y = 0; y < h; ++y)
        std::copy_n(image_ + static_cast<std::size_t>(b.minY + y) * stride_ + b.minX, w,
                    band->data() + static_cast<std::size_t>(y) * w);
    *box = b;
    return kOk;
}

// kept must arrive empty: results are appended, and its emptiness afterwards decides whether
// kNothingFound is returned.
int AlignmentNetTracker::FindEdgeSegments(Point prediction, const Segment& line, double spacing,
                                           std::vector<Segment>* kept) const {
    std::vector<std::uint8_t> band;
    Box box;
    if (CropAlongEdge(prediction, line, spacing, &band, &box) != kOk) return kInternalError;
    const int w = box.maxX - box.minX, h = box.maxY - box.minY;
    GrowArray lists[4];
    bool created = true;
    // GrowArrayInit stands first in the condition so that it runs for all four lists even after
    // one fails; the loop at the end frees all four.
    for (GrowArray& list : lists) created = GrowArrayInit(&list, sizeof(Segment)) && created;
    int result = kOk;
    if (created) {
        const int reach = static_cast<int>(0.5 * spacing);
        result = DetectLineSegments(band.data(), w, h, w, nullptr, kFallbackFactor, reach, kMergeGap, kJoinGap, reach,
                                    &lists[0], &lists[1], &lists[2], &lists[3]);
        if (result == kOk) {
            const Point along = Direction(line);
            for (GrowArray& list : lists)
                for (int i = 0; i < list.count; ++i) {
                    Segment s = *GrowArrayAt<Segment>(&list, i);
                    if (SquaredCosine(Direction(s), along) < kAlongEdgeSquaredCosine) continue;
                    // Detected segments run with the dark side on their left. The net's lines run
                    // towards lower columns along the lower edges of the dark alignment rows and
                    // towards lower rows along the left edges of the dark alignment columns: dark on
                    // their right. Turned round, a segment of the right polarity runs along its line
                    // and one of the opposite edge of the same dark line runs against it.
                    kept->push_back(Segment{Plus(s.to, Point{box.minX, box.minY}), Plus(s.from, Point{box.minX, box.minY})});
                }
            if (kept->empty()) result = kNothingFound;
        }
    }
    for (GrowArray& list : lists) GrowArrayFree(&list);
    return result;
}

// Changes the outline's edges, not the nodes. A corner outside the image spoils the two edges that
// meet there: for corner 0 these are sides 3 and 0, and both are refitted from nodes.
void AlignmentNetTracker::RepairOutsideNodes() {
    if (net_->m == 0) return;
    for (int i = 0; i < 4; ++i) {
        if (Inside(outline_.reference[i])) continue;
        ExtrapolateBorderNodes((i + 3) % 4);
        ExtrapolateBorderNodes(i);
    }
}

// Replaces one outline edge by a line through two points derived from the nodes, keeping the
// clockwise direction that StartNetTrace and PrepareNodeLines count on.
void AlignmentNetTracker::ExtrapolateBorderNodes(int side) {
    const int m = net_->m;
    const double k = net_->k, r = net_->r;
    // The factors stretch the distance from an inner node to its border node until it spans k + 1
    // modules. A measured span of k needs (k + 1) / k, one of k + 0.5 needs the smaller factor:
    // with k = 10, 105 pixels become 110. f3 does the same from r - 1.5 to r - 1.
    auto f1 = [&](int row, int column) { return IsNetBorderNode(row, column, m) ? (k + 1) / k : (k + 1) / (k + 0.5); };
    const double f2 = (k + 1) / (r - 1), f3 = (r - 1) / (r - 1.5), half = (k + 1) / (k + 0.5);
    Point first, second;
    if (m > 1) {
        switch (side) {
            case 0:
                first = Beyond(Node(1, 1), Node(0, 1), f1(0, 1));
                second = Beyond(Node(1, m), Node(0, m), half);
                break;
            case 1:
                first = Beyond(Node(1, m), Node(1, m + 1), half);
                second = Beyond(Node(m, m), Node(m, m + 1), f1(m, m + 1));
                break;
            case 2:
                first = IsNetBorderNode(m + 1, m, m) ? Node(m + 1, m) : Beyond(Node(m, m), Node(m + 1, m), f3);
                second = Node(m + 1, 1);
                break;
            default: {
                first = Node(m, 0);
                if (IsNetBorderNode(1, 0, m)) {
                    second = Node(1, 0);
                } else {
                    const Point from = Node(1, 1), to = Node(1, 0);
                    PointAlongDirection(from.x, from.y, to.x, to.y, PointDistance(from, to) * f3, from.x, from.y,
                                        &second);
                }
                break;
            }
        }
    } else {
        switch (side) {
            case 0:
                // With m == 1 the top and right border nodes are not used. The cells below and
                // left of node (1, 1) are mirrored to the other side instead, and f2 scales them
                // from r - 1 to k + 1 modules.
                first = Beyond(Node(1, 1), Node(2, 1), -f2);
                second = Plus(first, Minus(Node(1, 1), Node(1, 0)));
                break;
            case 1:
                first = Beyond(Node(1, 1), Plus(Node(1, 1), Minus(Node(1, 1), Node(1, 0))), f2);
                second = Plus(first, Minus(Node(2, 1), Node(1, 1)));
                break;
            case 2:
                first = Node(2, 1);
                second = Plus(first, Minus(Node(1, 0), Node(1, 1)));
                break;
            default:
                first = Node(1, 0);
                second = Plus(first, Minus(Node(1, 1), Node(2, 1)));
                break;
        }
    }
    outline_.edges[side] = Segment{first, second};
}

// Gives every queued node a line along its row and one along its column, whose crossing is where
// the blob search starts. The positions are copied, so refining one node later does not move the
// lines of another. Some lines end in the node's own prediction.
void AlignmentNetTracker::PrepareNodeLines() {
    const int m = net_->m;
    auto valid = [&](int row, int column) { return row >= 0 && row <= m + 1 && column >= 0 && column <= m + 1; };
    auto link = [&](int r0, int c0, int r1, int c1, Segment* out) {
        if (!valid(r0, c0) || !valid(r1, c1)) return false;
        *out = Segment{Node(r0, c0), Node(r1, c1)};
        return true;
    };
    for (PendingNode& e : pending_) {
        const int row = e.row, col = e.column;
        const bool small = m == 1 || m == 2;
        bool ok = false;
        bool sizeFromSecond = false;
        // In such small nets the row has too few nodes before this one, so the outline edge serves
        // as the line. Its length is not one cell, so the module size is taken from the column
        // line.
        if (e.kind == 1 && row == 0 && small) {
            e.first = outline_.edges[0];
            ok = link(row + 2, col, row + 1, col, &e.second);
            sizeFromSecond = true;
        } else if (e.kind == 1 && row == 1 && small) {
            ok = link(row, col - 2, row, col - 1, &e.first);
            e.second = Reversed(outline_.edges[1]);
        } else if (e.kind == 1) {
            ok = link(row, col - 2, row, col - 1, &e.first) && link(row + 2, col, row + 1, col, &e.second);
        } else if (e.kind == 2 && col == 0) {
            ok = link(row, 2, row, 1, &e.first) && link(row + 1, 0, row, 0, &e.second);
        } else if (e.kind == 2 && row == 0) {
            ok = link(0, col + 1, 0, col, &e.first) && link(2, col, 1, col, &e.second);
        } else if (e.kind == 3 && row == m + 1) {
            ok = link(m + 1, col - 1, m + 1, col, &e.first) && link(m - 1, col, m, col, &e.second);
        } else if (e.kind == 3 && col == m + 1) {
            ok = link(row, m - 1, row, m, &e.first) && link(row - 1, m + 1, row, m + 1, &e.second);
        }
        if (!ok) {
            e.moduleSize = 0;  // refused by the node search
            continue;
        }
        const Segment& sized = sizeFromSecond ? e.second : e.first;
        // One cell spans k modules: 123 pixels with k = 10 round to a module of 12.
        e.moduleSize = static_cast<int>(PointDistance(sized.from, sized.to) / net_->k + 0.5);
    }
}

// Only kUnreadable, meaning the crossing lies in the image but no blob was found, leads to the
// mapping. After other failures the node keeps the position it has.
void AlignmentNetTracker::RefineInnerNodes() {
    for (PendingNode& e : pending_)
        if (LocateAlignmentNode(&e) == kUnreadable) EstimateNodeByMapping(e);
}

int AlignmentNetTracker::LocateAlignmentNode(PendingNode* entry) {
    if (entry->kind < 1 || entry->kind > 3 || entry->moduleSize < 2) return kBadArgument;
    Point crossing;
    const int crossed = IntersectLines(entry->first, entry->second, &crossing);
    if (crossed != kOk) return crossed;
    if (!Inside(crossing)) return kOutsideImage;
    // Stored before the search, so the crossing remains as the result if both the blob search and
    // the mapping fail.
    Node(entry->row, entry->column) = crossing;
    const int d = entry->moduleSize;
    // A module size beyond the image cannot be searched; such a window would not fit in memory either.
    if (d > width_ + height_) return kUnreadable;
    std::vector<std::uint8_t> window;
    try {
        window.resize(static_cast<std::size_t>(6 * d) * (6 * d));
    } catch (const std::bad_alloc&) {
        return kUnreadable;
    }
    CopyWindowAround(window.data(), 6 * d, 6 * d, crossing.x, crossing.y, image_, width_, height_, stride_, kLight);
    Point centre;
    if (FindDarkBlobCentre(window.data(), 6 * d, 3 * d, 3 * d, d, &centre) != kOk) return kUnreadable;
    // The window's middle, 3 * d, stands for the crossing. With d = 8, a crossing at (200, 150)
    // and a blob at (27, 22) in the window give (203, 148).
    Node(entry->row, entry->column) = Point{crossing.x + centre.x - 3 * d, crossing.y + centre.y - 3 * d};
    return kOk;
}

// Places a node from four neighbours through the projective mapping from symbol positions in half
// modules to image positions.
int AlignmentNetTracker::EstimateNodeByMapping(const PendingNode& entry) {
    const int m = net_->m, n = net_->size, row = entry.row, col = entry.column;
    int offsets[4][2];
    bool chosen = false;
    auto choose = [&](std::initializer_list<std::initializer_list<int>> list) {
        int i = 0;
        for (const auto& pair : list) {
            offsets[i][0] = *pair.begin();
            offsets[i][1] = *(pair.begin() + 1);
            ++i;
        }
        chosen = true;
    };
    if (row == 0) {
        // The first neighbour lies on the same border. Next to the top-left corner it is taken
        // from the right, because the corner node is not set yet; the right border avoids the
        // bottom-right corner in the same way.
        if (col == 1 && m != 1)
            choose({{0, 1}, {1, -1}, {1, 0}, {2, 0}});
        else
            choose({{0, -1}, {1, -1}, {1, 0}, {2, 0}});
    }
    if (col == m + 1) {
        if (row == m && m != 1)
            choose({{-1, 0}, {1, -1}, {0, -1}, {0, -2}});
        else
            choose({{1, 0}, {1, -1}, {0, -1}, {0, -2}});
    }
    if (row == m + 1) choose({{0, -1}, {-1, -1}, {-1, 0}, {-2, 0}});
    if (col == 0) choose({{1, 0}, {1, 1}, {0, 1}, {0, 2}});
    if (!chosen) return kBadArgument;

    Point images[4], sources[4];
    for (int i = 0; i < 4; ++i) {
        const int a = row + offsets[i][0], b = col + offsets[i][1];
        if (NetNodeHalfModulePosition(*net_, a, b, false, &sources[i]) != kOk) return kBadArgument;
        const Point node = Node(a, b);
        images[i] = Point{2 * node.x, 2 * node.y};
    }
    // With m == 1 the first neighbour chosen is itself a corner node without a position, so a
    // reference point replaces it. The top-right one gets {11, 2n - 11}, so in sources x counts
    // down the rows and y across the columns.
    if (m == 1) {
        const Point* p = outline_.reference;
        if (Inside(p[0])) {
            images[0] = Point{2 * p[0].x, 2 * p[0].y}, sources[0] = Point{11, 11};
        } else if (Inside(p[1])) {
            images[0] = Point{2 * p[1].x, 2 * p[1].y}, sources[0] = Point{11, 2 * n - 11};
        } else {
            images[0] = Point{2 * p[2].x, 2 * p[2].y}, sources[0] = Point{2 * n - 11, 2 * n - 11};
        }
    }
    Point own;
    NetNodeHalfModulePosition(*net_, row, col, true, &own);
    Point mapped;
    const int projected = ProjectPoint(images, sources, own.x, own.y, &mapped);
    if (projected != kOk) return projected;
    // Halved toward zero: the mapping ran on doubled image positions.
    Node(row, col) = Point{mapped.x / 2, mapped.y / 2};
    return kOk;
}

}  // namespace hanxin
