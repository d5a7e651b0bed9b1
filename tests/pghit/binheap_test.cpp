#include "pghit/binheap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace pghit {
namespace {

// A heap over `bins` bins with exactly the room the shifter gives it (bins + 1 items), so that
// AddressSanitizer sees any write past the end.
struct HeapFixture {
    explicit HeapFixture(int bins) : items(new HeapItem[size_t(bins + 1)]), positions(new int[size_t(bins)]) {
        heap.items = items.get();
        heap.positions = positions.get();
        heap.capacity = bins + 1;
    }
    std::unique_ptr<HeapItem[]> items;
    std::unique_ptr<int[]> positions;
    BinMaxHeap heap;
};

std::vector<int> drain(BinMaxHeap& heap) {
    std::vector<int> order;
    while (!heap.empty()) order.push_back(heap.popRoot());
    return order;
}

TEST(BinMaxHeap, PopsInDecreasingPriorityForEveryPowerOfTwoCount) {
    // B a power of two was the size whose last push overran a heap sized to B.
    for (int bins : {1, 2, 7, 8, 9, 64, 4096}) {
        HeapFixture f(bins);
        std::mt19937 rng(static_cast<uint32_t>(bins));
        std::uniform_real_distribution<float> dist(0, 1);
        std::vector<float> priority(static_cast<size_t>(bins));
        for (int b = 0; b < bins; ++b) {
            priority[size_t(b)] = dist(rng);
            f.heap.pushRaw(b, priority[size_t(b)]);
        }
        f.heap.heapifywholeHeapRaw();
        std::vector<int> order = drain(f.heap);
        ASSERT_EQ(order.size(), size_t(bins));
        for (size_t k = 1; k < order.size(); ++k)
            ASSERT_GE(priority[size_t(order[k - 1])], priority[size_t(order[k])]) << "bins " << bins << " at " << k;
    }
}

TEST(BinMaxHeap, EqualPrioritiesKeepTheParentAndTheFirstChild) {
    HeapFixture f(10);
    for (int b = 0; b < 10; ++b) f.heap.pushRaw(b, 1.0f);
    f.heap.heapifywholeHeapRaw();
    for (int h = 1; h < 11; ++h) EXPECT_EQ(f.heap.items[h].bin, h - 1); // nothing moves
    EXPECT_EQ(f.heap.popRoot(), 0);
    EXPECT_EQ(f.heap.items[1].bin, 9); // the moved last item stays above its equal children

    HeapFixture g(9);
    g.heap.pushRaw(0, 0.0f);
    for (int b = 1; b < 9; ++b) g.heap.pushRaw(b, 5.0f);
    g.heap.heapifywholeHeapRaw();
    EXPECT_EQ(g.heap.items[1].bin, 1); // the first of equal children wins
}

TEST(BinMaxHeap, RaisedBinSiftsUpAndPositionsFollow) {
    HeapFixture f(100);
    for (int b = 0; b < 100; ++b) f.heap.pushRaw(b, float(b));
    f.heap.heapifywholeHeapRaw();
    for (int h = 1; h < f.heap.count; ++h) ASSERT_EQ(f.heap.positions[f.heap.items[h].bin], h);
    f.heap.raise(3, 1000.0f);
    EXPECT_EQ(f.heap.items[1].bin, 3);
    for (int h = 1; h < f.heap.count; ++h) ASSERT_EQ(f.heap.positions[f.heap.items[h].bin], h);
    std::vector<int> order = drain(f.heap);
    EXPECT_EQ(order[0], 3);
    EXPECT_EQ(order[1], 99);
    EXPECT_EQ(order.back(), 0);
}

TEST(BinMaxHeapDeathTest, PushBeyondCapacityStops) {
    HeapFixture f(2);
    f.heap.pushRaw(0, 1.0f);
    f.heap.pushRaw(1, 2.0f);
    EXPECT_DEATH(f.heap.pushRaw(2, 3.0f), "bin heap is full");
}

} // namespace
} // namespace pghit
