// The invoice form's upright rules taken out of the band of codes: a code printed across the frame's
// rule (the print layer lies off the form) has the rule's dark line through a column of its modules,
// and its reading fails there.
#pragma once

#include <cstdint>

namespace hanxin {

// The widest rule taken out, in pixels: about a module's width. A module partly under the rule keeps
// its colour from its uncovered part; one wholly under it takes its neighbour's, an error the code's
// correction mends as long as the rule covers no more than a column of modules.
constexpr int kMaxRuleWidth = 8;

// Finds each upright rule of a binarised band (0 dark): a dark line at most kMaxRuleWidth wide,
// straight but possibly slanted a few degrees, running unbroken over at least 70 % of the band's
// height (taller than any symbol in it). Each rule is fitted to the rows where it stands alone and
// erased in every row: the pixels under it, with a pixel of grey edge either side, take the value
// of the pixel just left of it (its left half) or just right of it (its right half), in `binary` and
// in `grey` alike (same geometry, stride = width). Returns the number of rules erased.
int EraseUprightRules(std::uint8_t* binary, std::uint8_t* grey, int width, int height);

}  // namespace hanxin
