#include "ravix/codecs/sqz_scan.h"

#include <gtest/gtest.h>

#include <vector>

#include "ravix/codecs/sqz_layout.h"

namespace ravix::sqz {
namespace {

std::vector<uint32_t> scan(int order, uint32_t w, uint32_t h) {
    std::vector<uint32_t> out(size_t(w) * h);
    scanBand(order, w, h, 0, w, out.data());
    return out;
}

TEST(SqzScan, EveryOrderVisitsEveryCoefficientOnceStartingAtTheOrigin) {
    for (int order = 0; order < 4; ++order)
        for (uint32_t w = 1; w <= 40; ++w)
            for (uint32_t h = 1; h <= 40; h += (h < 10 ? 1 : 7)) {
                const auto visited = scan(order, w, h);
                std::vector<int> seen(visited.size(), 0);
                for (uint32_t e : visited) {
                    ASSERT_LT(e, visited.size()) << order << " " << w << "x" << h;
                    ++seen[e];
                }
                for (int s : seen) ASSERT_EQ(s, 1) << order << " " << w << "x" << h;
                EXPECT_EQ(visited[0], 0u);
            }
}

TEST(SqzScan, SnakeTileSizes) {
    // 576 wide: 4 -> 144 tiles (even), 5 -> 116, 3 -> 192, 6 -> 96, 2 -> 288, 7 -> 83 (odd).
    EXPECT_EQ(snakeTileWidth(576), 7u);
    EXPECT_EQ(snakeTileWidth(4), 4u);  // one tile
    EXPECT_EQ(snakeTileWidth(8), 3u);  // 2 tiles of 4 (even), 5 -> 2 (even), 3 -> 3 (odd)
    // 414 high: 414 mod 15 = 9 (odd): 15 stays; the last tile row is 9 high.
    EXPECT_EQ(snakeTileHeight(414), 15u);
    EXPECT_EQ(snakeTileHeight(30), 15u); // 30 mod 15 = 0
    EXPECT_EQ(snakeTileHeight(32), 17u); // 32 mod 15 = 2 (even): 17 leaves 15 (odd)
}

TEST(SqzScan, SnakeWalksTilesBackAndForth) {
    // 8 × 2: tiles 3 wide (3, 3, 2), one tile row. Tile column 1 runs its rows bottom to top;
    // each row's direction follows its index inside the tile (row 1 right to left).
    const std::vector<uint32_t> expected = {0, 1, 2, 10, 9, 8, 13, 12, 11, 3, 4, 5, 6, 7, 15, 14};
    EXPECT_EQ(scan(ScanSnake, 8, 2), expected);
}

TEST(SqzScan, MortonLaysSquareBlocksAlongTheLongerSide) {
    // 4 × 2: blocks of 2 × 2 in Z order, side by side.
    const std::vector<uint32_t> wide = {0, 1, 4, 5, 2, 3, 6, 7};
    EXPECT_EQ(scan(ScanMorton, 4, 2), wide);
    // 2 × 3: blocks stacked; the second block's bottom row is outside and skipped.
    const std::vector<uint32_t> tall = {0, 1, 2, 3, 4, 5};
    EXPECT_EQ(scan(ScanMorton, 2, 3), tall);
}

TEST(SqzScan, HilbertOfASquareIsTheClassicCurve) {
    // 2 × 2 and 4 × 4 follow the usual Hilbert curve from (0, 0) along the first row's axis.
    EXPECT_EQ(scan(ScanHilbert, 2, 2), (std::vector<uint32_t>{0, 2, 3, 1}));
    const std::vector<uint32_t> four = {0, 1, 5, 4, 8, 12, 13, 9, 10, 14, 15, 11, 7, 6, 2, 3};
    EXPECT_EQ(scan(ScanHilbert, 4, 4), four);
}

} // namespace
} // namespace ravix::sqz
