// Widgets and scripts hand the dirty lists any rectangle: empty, inverted, or spanning the whole
// int range. Whatever comes in, the list and the disjoint cover must stay disjoint and cover
// exactly the union of the rectangles that cover something.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "mivra/gui/boxlist.h"
#include "tests/mivra/gui/boxcover.h"

namespace {

// One coordinate from a byte: mostly small values, so that boxes meet; the extremes when the
// box's header says so.
int32_t coordinate(uint8_t byte, bool extreme) {
    if (!extreme) return int8_t(byte);
    static constexpr int32_t kExtremes[8] = {INT32_MIN, INT32_MIN + 1, -65536, -1, 0, 65536, INT32_MAX - 1, INT32_MAX};
    return kExtremes[byte & 7];
}

std::vector<mivra::box2i> toVector(const mivra::Vec<mivra::box2i>& v) { return {v.begin(), v.end()}; }

void check(bool condition) {
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kBoxBytes = 5, kMaxBoxes = 16;
    std::vector<mivra::box2i> input;
    for (size_t at = 0; at + kBoxBytes <= size && input.size() < kMaxBoxes; at += kBoxBytes) {
        const uint8_t header = data[at];
        input.push_back(mivra::box2i(coordinate(data[at + 1], header & 1), coordinate(data[at + 2], header & 2),
                                     coordinate(data[at + 3], header & 4), coordinate(data[at + 4], header & 8)));
    }

    mivra::DirtyRectList list;
    for (const mivra::box2i& b : input) list.addRect(b);
    mivra::Vec<mivra::box2i> pulled;
    list.pullAllRectangles(pulled);
    const std::vector<mivra::box2i> listed = toVector(pulled);
    check(mivra::testutil::pairwiseDisjoint(listed));
    check(mivra::testutil::sameCover(input, listed));
    for (const mivra::box2i& b : listed) check(!mivra::coversNothing(b));

    mivra::Vec<mivra::box2i> boxes, filtered;
    for (const mivra::box2i& b : input) boxes.pushBack(b);
    mivra::removeOverlappingAreas(boxes, filtered);
    const std::vector<mivra::box2i> cover = toVector(filtered);
    check(mivra::testutil::pairwiseDisjoint(cover));
    check(mivra::testutil::sameCover(input, cover));

    // Tiles of the small areas cover them exactly.
    mivra::Vec<mivra::box2i> small, tiles;
    for (const mivra::box2i& b : cover)
        if (int64_t(b.maxX) - b.minX <= 256 && int64_t(b.maxY) - b.minY <= 256) small.pushBack(b);
    mivra::tileAreas(std::span<const mivra::box2i>(small.data(), small.length()), 16, 8, tiles);
    const std::vector<mivra::box2i> tiled = toVector(tiles);
    check(mivra::testutil::pairwiseDisjoint(tiled));
    check(mivra::testutil::sameCover(toVector(small), tiled));
    for (const mivra::box2i& t : tiled) check(t.maxX - t.minX <= 16 && t.maxY - t.minY <= 8);
    return 0;
}
