// Dirty-rectangle lists, the disjoint cover of a list, and tiling.

#include "mivra/gui/boxlist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/mivra/gui/boxcover.h"

namespace mivra {
namespace {

// Pulling hands over every stored rectangle and leaves the list empty. Copying into a std::vector
// lets EXPECT_EQ compare the result with a braced list of expected boxes.
std::vector<box2i> pull(DirtyRectList& list) {
    Vec<box2i> out;
    list.pullAllRectangles(out);
    return std::vector<box2i>(out.begin(), out.end());
}

struct AddCase {
    const char* why;
    std::vector<box2i> added;
    // The order pullAllRectangles yields matters, because a rectangle added later must come after
    // the older pieces cut around it.
    std::vector<box2i> expected; // in list order
};

TEST(DirtyRectList, NewestRectangleStaysWholeAndOlderOnesAreCutAroundIt) {
    // In the first case the old box (0,0,20,20) loses its overlap with the new box (10,10,30,30).
    // What is left is the band above the new box's minY, (0,0,20,10), and the part left of its
    // minX, (0,10,10,20). The new box follows whole.
    const AddCase cases[] = {
        {"partial overlap keeps the top and left parts of the old rectangle",
         {box2i(0, 0, 20, 20), box2i(10, 10, 30, 30)},
         {box2i(0, 0, 20, 10), box2i(0, 10, 10, 20), box2i(10, 10, 30, 30)}},
        {"the same rectangle twice is one copy", {box2i(1, 2, 3, 4), box2i(1, 2, 3, 4)}, {box2i(1, 2, 3, 4)}},
        {"a rectangle inside an existing one changes nothing", {box2i(0, 0, 10, 10), box2i(2, 2, 5, 5)}, {box2i(0, 0, 10, 10)}},
        {"a covering rectangle replaces all it covers",
         {box2i(0, 0, 2, 2), box2i(5, 5, 6, 6), box2i(8, 0, 9, 9), box2i(20, 20, 30, 30), box2i(0, 0, 10, 10)},
         {box2i(20, 20, 30, 30), box2i(0, 0, 10, 10)}},
        {"a box through the bottom edge leaves the top, left and right parts",
         {box2i(0, 0, 30, 30), box2i(10, 10, 20, 40)},
         {box2i(0, 0, 30, 10), box2i(0, 10, 10, 30), box2i(20, 10, 30, 30), box2i(10, 10, 20, 40)}},
        {"empty rectangles add nothing", {box2i(5, 5, 5, 9), box2i(1, 1, 4, 1)}, {}},
        {"an inverted rectangle covers nothing and cuts nothing", {box2i(0, 0, 20, 20), box2i(30, 30, 10, 10)},
         {box2i(0, 0, 20, 20)}},
        {"touching rectangles stay apart", {box2i(0, 0, 10, 10), box2i(10, 0, 20, 10)},
         {box2i(0, 0, 10, 10), box2i(10, 0, 20, 10)}},
    };
    // A fresh list for each case keeps the rectangles of one case out of the next.
    for (const AddCase& c : cases) {
        DirtyRectList list;
        for (const box2i& b : c.added) list.addRect(b);
        EXPECT_EQ(pull(list), c.expected) << c.why;
        // A second pull straight after the first must find nothing left.
        EXPECT_TRUE(pull(list).empty()) << c.why << ": pulling empties the list";
    }
}

TEST(DirtyRectList, PullAppendsWithoutClearing) {
    DirtyRectList list;
    list.addRect(box2i(0, 0, 1, 1));
    Vec<box2i> out;
    // A box already in `out` shows whether the pull appends or overwrites.
    out.pushBack(box2i(7, 7, 8, 8));
    list.pullAllRectangles(out);
    ASSERT_EQ(out.length(), 2u);
    EXPECT_EQ(out[0], box2i(7, 7, 8, 8));
    EXPECT_EQ(out[1], box2i(0, 0, 1, 1));
}

// Only properties are checked here, not an exact layout: the output must be pairwise disjoint and
// cover the same points as the input. The 100000 by 100000 box has an area of 10^10, so any area
// sum done in 32 bits would overflow.
TEST(RemoveOverlappingAreas, DisjointCoverOfTheUnion) {
    const std::vector<std::vector<box2i>> inputs = {
        {box2i(0, 0, 10, 10), box2i(0, 0, 10, 10)},
        {box2i(0, 0, 10, 10), box2i(5, 5, 15, 15), box2i(2, 8, 30, 9)},
        {box2i(0, 0, 0, 10), box2i(3, 3, 3, 3), box2i(1, 1, 2, 2)},
        {box2i(-5, -5, 5, 5), box2i(-1, -20, 1, 20), box2i(-20, -1, 20, 1), box2i(0, 0, 3, 3)},
        {box2i(0, 0, 100000, 100000), box2i(50, 50, 60, 60)}, // area beyond 32 bits
        {box2i(9, 9, 1, 1), box2i(0, 0, 4, 4)},
    };
    for (const std::vector<box2i>& input : inputs) {
        Vec<box2i> boxes, filtered;
        for (const box2i& b : input) boxes.pushBack(b);
        // The disjoint boxes are appended to `filtered`, and `boxes` is the input.
        removeOverlappingAreas(boxes, filtered);
        std::vector<box2i> out(filtered.begin(), filtered.end());
        EXPECT_TRUE(testutil::pairwiseDisjoint(out)) << testutil::describe(input);
        // sameCover skips boxes that cover nothing, so the inverted (9,9,1,1) in the last input
        // must simply vanish from the output.
        EXPECT_TRUE(testutil::sameCover(input, out)) << testutil::describe(input);
    }
}

// The zero-width box is dropped and the duplicate collapses to one. The box already in `filtered`
// keeps index 0, so the single survivor lands at index 1.
TEST(RemoveOverlappingAreas, TwoIdenticalBoxesGiveOneAndZeroAreaBoxesGo) {
    Vec<box2i> boxes, filtered;
    boxes.pushBack(box2i(0, 0, 0, 5));
    boxes.pushBack(box2i(1, 1, 4, 4));
    boxes.pushBack(box2i(1, 1, 4, 4));
    filtered.pushBack(box2i(100, 100, 101, 101));
    removeOverlappingAreas(boxes, filtered);
    ASSERT_EQ(filtered.length(), 2u) << "appended after what was there";
    EXPECT_EQ(filtered[1], box2i(1, 1, 4, 4));
}

struct TileCase {
    box2i area;
    int tileWidth, tileHeight;
    std::vector<box2i> expected;
};

TEST(TileAreas, RowsFromTheTopSmallerTilesAtTheEdges) {
    const TileCase cases[] = {
        {box2i(0, 0, 130, 64), 64, 64, {box2i(0, 0, 64, 64), box2i(64, 0, 128, 64), box2i(128, 0, 130, 64)}},
        {box2i(10, 20, 50, 100), 32, 32,
         {box2i(10, 20, 42, 52), box2i(42, 20, 50, 52), box2i(10, 52, 42, 84), box2i(42, 52, 50, 84),
          box2i(10, 84, 42, 100), box2i(42, 84, 50, 100)}},
        {box2i(0, 0, 0, 64), 64, 64, {}},
        {box2i(5, 5, 1, 9), 64, 64, {}},
    };
    for (const TileCase& c : cases) {
        Vec<box2i> tiles;
        // tileAreas takes a list of areas, and a one-element array passes a single area.
        const box2i areas[] = {c.area};
        tileAreas(areas, c.tileWidth, c.tileHeight, tiles);
        EXPECT_EQ(std::vector<box2i>(tiles.begin(), tiles.end()), c.expected) << testutil::describe({c.area});
    }
}

// The union of `boxes`, minus `cut`, as the cells of the grid of their coordinates: a reference
// that needs no rectangle arithmetic.
std::vector<box2i> remainderByCells(const std::vector<box2i>& boxes, const std::vector<box2i>& cut) {
    // Every edge of every box, from both lists, becomes a grid line. Each grid cell then lies
    // wholly inside or wholly outside each box, so a containment test per cell is exact.
    std::vector<int32_t> xs, ys;
    for (const auto* list : {&boxes, &cut})
        for (const box2i& b : *list) {
            xs.insert(xs.end(), {b.minX, b.maxX});
            ys.insert(ys.end(), {b.minY, b.maxY});
        }
    // Duplicates are kept, so some cells have zero width or height; coversNothing skips them
    // below.
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());
    std::vector<box2i> cells;
    for (size_t j = 0; j + 1 < ys.size(); ++j)
        for (size_t i = 0; i + 1 < xs.size(); ++i) {
            const box2i cell(xs[i], ys[j], xs[i + 1], ys[j + 1]);
            if (coversNothing(cell)) continue;
            auto inside = [&](const std::vector<box2i>& list) {
                // Empty or inverted boxes are ignored here, so they neither add area nor cut it.
                for (const box2i& b : list)
                    if (!coversNothing(b) && b.contains(cell)) return true;
                return false;
            };
            // A cell stays when some area holds it and no cut does.
            if (inside(boxes) && !inside(cut)) cells.push_back(cell);
        }
    return cells;
}

TEST(SubtractAreas, DisjointPiecesOfWhatTheCutLeaves) {
    const struct {
        const char* why;
        std::vector<box2i> areas, cut;
        // This is an upper bound on the output count, not an exact one: a hole cut from the middle
        // of (0,0,30,30) must leave no more than four pieces.
        size_t pieces; // at most
    } cases[] = {
        {"a hole in the middle leaves four parts", {box2i(0, 0, 30, 30)}, {box2i(10, 10, 20, 20)}, 4},
        {"a cut over everything leaves nothing", {box2i(0, 0, 10, 10), box2i(10, 0, 20, 10)}, {box2i(-5, -5, 25, 15)}, 0},
        {"a cut elsewhere leaves the area whole", {box2i(0, 0, 10, 10)}, {box2i(10, 0, 20, 10)}, 1},
        {"several cuts, several areas",
         {box2i(0, 0, 40, 20), box2i(0, 20, 10, 50)},
         {box2i(5, 5, 15, 45), box2i(30, -10, 50, 8), box2i(0, 30, 3, 31)},
         12},
        {"cuts that cover nothing cut nothing", {box2i(0, 0, 10, 10)}, {box2i(5, 5, 5, 9), box2i(9, 9, 1, 1)}, 1},
        {"areas that cover nothing give nothing", {box2i(4, 4, 4, 8), box2i(9, 9, 2, 2)}, {}, 0},
    };
    for (const auto& c : cases) {
        Vec<box2i> work, rest;
        // A sentinel already in `rest` checks that results are appended after it.
        rest.pushBack(box2i(100, 100, 101, 101));
        // `work` is scratch space handed to subtractAreas. Only `rest` is inspected.
        subtractAreas(std::span<const box2i>(c.areas.data(), c.areas.size()),
                      std::span<const box2i>(c.cut.data(), c.cut.size()), work, rest);
        ASSERT_GE(rest.length(), 1u);
        EXPECT_EQ(rest[0], box2i(100, 100, 101, 101)) << c.why << ": appended after what was there";
        const std::vector<box2i> out(rest.begin() + 1, rest.end());
        EXPECT_TRUE(testutil::pairwiseDisjoint(out)) << c.why;
        // The remainder is compared with the per-cell reference by cover, so any split into
        // disjoint pieces passes.
        EXPECT_TRUE(testutil::sameCover(out, remainderByCells(c.areas, c.cut))) << c.why;
        EXPECT_LE(out.size(), c.pieces) << c.why;
    }
}

TEST(RowBands, WholeRowsCoveringEachAreaAtMostTheCountAskedFor) {
    const struct {
        std::vector<box2i> areas;
        int minRows, maxBands;
        std::vector<box2i> expected;
    } cases[] = {
        {{box2i(5, 10, 50, 40)}, 8, 6, {box2i(5, 10, 50, 20), box2i(5, 20, 50, 30), box2i(5, 30, 50, 40)}},
        {{box2i(0, 0, 9, 100)}, 8, 4, {box2i(0, 0, 9, 25), box2i(0, 25, 9, 50), box2i(0, 50, 9, 75), box2i(0, 75, 9, 100)}},
        {{box2i(0, 0, 9, 7)}, 8, 4, {box2i(0, 0, 9, 7)}},
        {{box2i(0, 0, 4, 17), box2i(0, 20, 4, 22)}, 8, 4, {box2i(0, 0, 4, 8), box2i(0, 8, 4, 17), box2i(0, 20, 4, 22)}},
        {{box2i(0, 0, 0, 64), box2i(5, 9, 1, 60)}, 8, 4, {}},
    };
    for (const auto& c : cases) {
        Vec<box2i> bands;
        rowBands(std::span<const box2i>(c.areas.data(), c.areas.size()), c.minRows, c.maxBands, bands);
        EXPECT_EQ(std::vector<box2i>(bands.begin(), bands.end()), c.expected) << testutil::describe(c.areas);
    }
}

TEST(TileAreasDeath, TilesWithoutSizeStop) {
    Vec<box2i> tiles;
    const box2i areas[] = {box2i(0, 0, 10, 10)};
    // A zero tile width must abort with a message containing "positive size".
    EXPECT_DEATH(tileAreas(areas, 0, 64, tiles), "positive size");
}

} // namespace
} // namespace mivra
