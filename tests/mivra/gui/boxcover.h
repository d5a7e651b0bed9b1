#pragma once
// Checks on lists of rectangles that hold for any coordinates (the int range included): whether
// they are pairwise disjoint, and whether two lists cover the same points. Coverage is compared
// on the grid of every coordinate that occurs, so it is exact without visiting pixels.

#include <string>
#include <vector>

#include "mivra/math/box.h"

namespace mivra::testutil {

bool pairwiseDisjoint(const std::vector<box2i>& boxes);
// Whether the union of the boxes of `a` that cover something equals that of `b`.
bool sameCover(const std::vector<box2i>& a, const std::vector<box2i>& b);
std::string describe(const std::vector<box2i>& boxes);

} // namespace mivra::testutil
