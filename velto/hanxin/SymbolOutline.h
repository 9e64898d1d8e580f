// The part of a located symbol that the alignment-net sampler reads: the four reference points (the
// finder-core centres at modules (5,5), (n-6,5), (n-6,n-6) and (1,n-2)) and the four finder edge lines.
#pragma once

#include "velto/hanxin/ImageTypes.h"

namespace hanxin {

struct SymbolOutline {
    // 0 top left, 1 top right, 2 bottom right, 3 bottom left (the odd corner); -1 marks an unknown
    // coordinate.
    Point reference[4];
    // 0 top (from point 0's side towards point 1), 1 right (1 towards 2), 2 bottom (2 towards 3),
    // 3 left (3 towards 0): along the outer edges of the finder patterns.
    Segment edge[4];
};

inline bool ReferenceKnown(const SymbolOutline& outline, int i) {
    return outline.reference[i].x != -1 && outline.reference[i].y != -1;
}

}  // namespace hanxin
