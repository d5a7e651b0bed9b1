/*
 * Test helpers for lists of half-open integer boxes: whether boxes overlap, whether two lists
 * cover the same area, and a text dump for failure messages. sameCover builds a grid from every
 * edge of the non-empty boxes in both lists, so checking one point per cell settles the whole
 * cell.
 */
#include "tests/mivra/gui/boxcover.h"

#include <algorithm>
#include <cstdint>

namespace mivra::testutil {

namespace {

// Empty or inverted boxes, such as minX equal to maxX, cover no point and are ignored by
// sameCover.
bool coversSomething(const box2i& b) { return b.minX < b.maxX && b.minY < b.maxY; }

bool overlap(const box2i& a, const box2i& b) {
    // Edges are exclusive: (0,0,2,2) and (2,0,4,2) only touch, and 2 < 2 fails, so they do not
    // overlap.
    return std::max(a.minX, b.minX) < std::min(a.maxX, b.maxX) && std::max(a.minY, b.minY) < std::min(a.maxY, b.maxY);
}

void sortedUnique(std::vector<int64_t>& v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
}

} // namespace

bool pairwiseDisjoint(const std::vector<box2i>& boxes) {
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j)
            if (overlap(boxes[i], boxes[j])) return false;
    return true;
}

bool sameCover(const std::vector<box2i>& a, const std::vector<box2i>& b) {
    std::vector<int64_t> xs, ys;
    for (const auto* list : {&a, &b})
        for (const box2i& r : *list) {
            if (!coversSomething(r)) continue;
            xs.insert(xs.end(), {r.minX, r.maxX});
            ys.insert(ys.end(), {r.minY, r.maxY});
        }
    sortedUnique(xs);
    sortedUnique(ys);
    // Each grid cell is wholly inside or wholly outside every box.
    auto covered = [](const std::vector<box2i>& list, int64_t x, int64_t y) {
        for (const box2i& r : list)
            if (coversSomething(r) && r.minX <= x && x < r.maxX && r.minY <= y && y < r.maxY) return true;
        return false;
    };
    // Each cell spans [xs[i], xs[i+1]) by [ys[j], ys[j+1]), so its min corner stands for all of
    // it. If no box covers anything, the loops never run and the lists count as equal.
    for (size_t i = 0; i + 1 < xs.size(); ++i)
        for (size_t j = 0; j + 1 < ys.size(); ++j)
            if (covered(a, xs[i], ys[j]) != covered(b, xs[i], ys[j])) return false;
    return true;
}

std::string describe(const std::vector<box2i>& boxes) {
    std::string s;
    for (const box2i& b : boxes)
        s += "(" + std::to_string(b.minX) + "," + std::to_string(b.minY) + "," + std::to_string(b.maxX) + "," +
             std::to_string(b.maxY) + ") ";
    return s;
}

} // namespace mivra::testutil
