#include "pghit/binheap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <random>
#include <vector>

namespace pghit {
namespace {

// A heap over `bins` bins in a block of its own, laid out as the shifter lays it out, so that
// AddressSanitizer sees any access past the end.
struct HeapFixture {
    explicit HeapFixture(int bins) {
        block.layout([&](mivra::MergedAllocation& m) { heap.layout(m, bins); });
    }
    mivra::MergedAllocation block;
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
    for (int h = 1; h < 11; ++h) EXPECT_EQ(f.heap.binAt(h), h - 1); // nothing moves
    EXPECT_EQ(f.heap.popRoot(), 0);
    EXPECT_EQ(f.heap.binAt(1), 9); // the moved last item stays above its equal children

    HeapFixture g(9);
    g.heap.pushRaw(0, 0.0f);
    for (int b = 1; b < 9; ++b) g.heap.pushRaw(b, 5.0f);
    g.heap.heapifywholeHeapRaw();
    EXPECT_EQ(g.heap.binAt(1), 1); // the first of equal children wins
}

TEST(BinMaxHeap, RaisedBinSiftsUpAndPositionsFollow) {
    HeapFixture f(100);
    for (int b = 0; b < 100; ++b) f.heap.pushRaw(b, float(b));
    f.heap.heapifywholeHeapRaw();
    for (int h = 1; h < f.heap.count; ++h) ASSERT_EQ(f.heap.positions[f.heap.binAt(h)], h);
    f.heap.raise(3, 1000.0f);
    EXPECT_EQ(f.heap.binAt(1), 3);
    for (int h = 1; h < f.heap.count; ++h) ASSERT_EQ(f.heap.positions[f.heap.binAt(h)], h);
    std::vector<int> order = drain(f.heap);
    EXPECT_EQ(order[0], 3);
    EXPECT_EQ(order[1], 99);
    EXPECT_EQ(order.back(), 0);
}

// The heap as its rules describe it, one item at a time: an array of (bin, priority) with
// positions 1 .. count - 1, parent (h + 6) / 8, children 8p - 6 .. 8p + 1, a child taking the
// place of the best so far only when strictly greater.
struct RuleHeap {
    std::vector<std::pair<int, float>> items{{0, 0.0f}};
    std::vector<int> positions;
    explicit RuleHeap(int bins) : positions(size_t(bins)) {}
    int count() const { return int(items.size()); }
    void swap(int a, int b) {
        std::swap(items[size_t(a)], items[size_t(b)]);
        positions[size_t(items[size_t(a)].first)] = a;
        positions[size_t(items[size_t(b)].first)] = b;
    }
    void siftDown(int p) {
        for (;;) {
            int best = p;
            for (int c = 8 * p - 6; c <= 8 * p + 1 && c < count(); ++c)
                if (items[size_t(c)].second > items[size_t(best)].second) best = c;
            if (best == p) return;
            swap(p, best);
            p = best;
        }
    }
    void heapify() {
        for (int n = (count() + 5) / 8; n >= 1; --n) siftDown(n);
        for (int h = 1; h < count(); ++h) positions[size_t(items[size_t(h)].first)] = h;
    }
    int pop() {
        int bin = items[1].first;
        items[1] = items.back();
        items.pop_back();
        if (count() > 1) {
            positions[size_t(items[1].first)] = 1;
            siftDown(1);
        }
        return bin;
    }
    void raise(int bin, float priority) {
        int h = positions[size_t(bin)];
        items[size_t(h)].second = priority;
        while (h > 1 && items[size_t(h)].second > items[size_t((h + 6) / 8)].second) {
            swap(h, (h + 6) / 8);
            h = (h + 6) / 8;
        }
    }
};

// A heap beside the rules' one, filled at random from a few values (many ties, NaN and
// infinities among them), whose pops raise neighbours as the phase decisions do.
struct Twins {
    HeapFixture f;
    RuleHeap rule;
    std::vector<bool> inHeap;
    std::mt19937 rng;
    int bins;

    Twins(int binCount, uint32_t seed) : f(binCount), rule(binCount), inHeap(size_t(binCount)), rng(seed), bins(binCount) {
        for (int b = 0; b < bins; ++b) {
            if (rng() % 5 == 0) continue; // decided at once, never in the heap
            float priority = pick();
            f.heap.pushRaw(b, priority);
            rule.items.push_back({b, priority});
            inHeap[size_t(b)] = true;
        }
        f.heap.heapifywholeHeapRaw();
        rule.heapify();
    }

    float pick() {
        static const float kValues[] = {0.0f, -0.0f, 1.0f, 2.0f, 2.0f, 3.0f, NAN, NAN, INFINITY, -INFINITY, 0.5f};
        return kValues[rng() % std::size(kValues)];
    }

    // After `bin` left both heaps: the same raises of its neighbours in both.
    void raiseNeighbours(int bin) {
        inHeap[size_t(bin)] = false;
        for (int neighbour : {bin - 1, bin + 1}) {
            if (neighbour < 0 || neighbour >= bins || !inHeap[size_t(neighbour)] || rng() % 2) continue;
            const int h = rule.positions[size_t(neighbour)];
            ASSERT_EQ(f.heap.positions[size_t(neighbour)], h);
            float raised = rule.items[size_t(h)].second + float(rng() % 3);
            if (rng() % 7 == 0) raised = pick();
            if (!(raised >= rule.items[size_t(h)].second)) continue; // priorities only rise
            f.heap.raise(neighbour, raised);
            rule.raise(neighbour, raised);
        }
    }
};

// Ties decide which of equal roots comes first, so the heap must arrange its items exactly as
// the rules do.
TEST(BinMaxHeap, PopsInExactlyTheOrderOfItsRulesWithTiesAndNaN) {
    for (int bins : {1, 8, 9, 65, 600, 3900}) {
        for (uint32_t seed = 1; seed <= 4; ++seed) {
            Twins t(bins, seed * 1000u + uint32_t(bins));
            while (!t.f.heap.empty()) {
                ASSERT_EQ(t.f.heap.count, t.rule.count());
                const int bin = t.f.heap.popRoot();
                ASSERT_EQ(bin, t.rule.pop()) << "bins " << bins << " seed " << seed;
                t.raiseNeighbours(bin);
            }
            ASSERT_TRUE(t.rule.count() == 1);
        }
    }
}

// Two heaps emptied together (the two channels' decisions) keep each its own order.
TEST(BinMaxHeap, TwoHeapsPoppedTogetherKeepTheirOwnOrders) {
    for (auto [binsA, binsB] : {std::pair{9, 9}, {65, 600}, {3900, 3900}, {600, 8}}) {
        Twins a(binsA, uint32_t(binsA) * 7u + 1u), b(binsB, uint32_t(binsB) * 11u + 2u);
        while (!a.f.heap.empty() || !b.f.heap.empty()) {
            if (!a.f.heap.empty() && !b.f.heap.empty()) {
                int binA, binB;
                BinMaxHeap::popRootPair(a.f.heap, b.f.heap, binA, binB);
                ASSERT_EQ(binA, a.rule.pop()) << binsA << " with " << binsB;
                ASSERT_EQ(binB, b.rule.pop()) << binsB << " with " << binsA;
                a.raiseNeighbours(binA);
                b.raiseNeighbours(binB);
            } else {
                Twins& t = a.f.heap.empty() ? b : a;
                const int bin = t.f.heap.popRoot();
                ASSERT_EQ(bin, t.rule.pop());
                t.raiseNeighbours(bin);
            }
        }
    }
}

TEST(BinMaxHeapDeathTest, PushBeyondCapacityStops) {
    HeapFixture f(2);
    f.heap.pushRaw(0, 1.0f);
    f.heap.pushRaw(1, 2.0f);
    EXPECT_DEATH(f.heap.pushRaw(2, 3.0f), "bin heap is full");
}

} // namespace
} // namespace pghit
