/*
 * Tests timSort and its minimum-run computation against std::stable_sort on Items whose tag
 * records their starting position, so any reordering of equal keys shows up. The shapes cover
 * empty, tiny, sorted, reversed, sawtooth and few-key inputs. Further cases check that the scratch
 * Vec is touched only when runs are merged, and that a grown scratch is reused.
 */
#include "mivra/core/sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace mivra {
namespace {

struct Item {
    int key;  // sorted by this
    int tag;  // original position, to check stability
};

// Three-way comparison giving -1, 0 or 1, built from two comparisons rather than a subtraction,
// which could overflow for keys far apart.
int byKey(const Item& a, const Item& b) { return (a.key > b.key) - (a.key < b.key); }

std::vector<Item> items(const std::vector<int>& keys) {
    std::vector<Item> out;
    for (size_t i = 0; i < keys.size(); ++i) out.push_back({keys[i], int(i)});
    return out;
}

// Both vectors are taken by value, so the reference copy is sorted here without touching the
// caller's, and comparing tags as well as keys catches an unstable result.
void expectStablySorted(std::vector<Item> sorted, std::vector<Item> original, const char* why) {
    std::stable_sort(original.begin(), original.end(), [](const Item& a, const Item& b) { return a.key < b.key; });
    ASSERT_EQ(sorted.size(), original.size()) << why;
    for (size_t i = 0; i < sorted.size(); ++i) {
        ASSERT_EQ(sorted[i].key, original[i].key) << why << " at " << i;
        ASSERT_EQ(sorted[i].tag, original[i].tag) << why << ": equal keys changed order at " << i;
    }
}

TEST(TimSort, MinimumRunLength) {
    struct Case { size_t n, minrun; };
    // The values follow halving while n is at least 64 and adding 1 if any bit was shifted out: 65
    // halves to 32 with a 1 lost, giving 33, while 128 halves twice exactly to 32.
    for (Case c : {Case{100, 50}, Case{64, 32}, Case{65, 33}, Case{127, 64}, Case{128, 32}, Case{1000, 63}})
        EXPECT_EQ(timsort_detail::minimumRunLength(c.n), c.minrun) << c.n;
}

TEST(TimSort, SortsStablyAcrossShapes) {
    std::mt19937 random(3);
    struct Shape {
        const char* name;
        size_t n;
        int distinctKeys; // 0: sorted, -1: reversed, -2: sawtooth
    };
    const Shape shapes[] = {
        {"empty", 0, 10},       {"one", 1, 10},          {"63 random", 63, 5},    {"64 random", 64, 5},
        {"100 few keys", 100, 3}, {"1000 random", 1000, 1000}, {"5000 few keys", 5000, 7},
        {"2000 sorted", 2000, 0}, {"2000 reversed", 2000, -1}, {"3000 sawtooth", 3000, -2},
    };
    // One scratch Vec serves every shape, so later shapes run with a buffer already grown by
    // earlier ones.
    Vec<Item> scratch;
    for (const Shape& s : shapes) {
        std::vector<int> keys(s.n);
        // Random keys lie in 0 to distinctKeys-1; sorted keys repeat each value three times so
        // runs hold ties, reversed counts down from n, and the sawtooth climbs 0..36 and flips
        // sign every 400 elements.
        for (size_t i = 0; i < s.n; ++i) {
            if (s.distinctKeys > 0) keys[i] = int(random() % unsigned(s.distinctKeys));
            else if (s.distinctKeys == 0) keys[i] = int(i / 3);
            else if (s.distinctKeys == -1) keys[i] = int(s.n - i);
            else keys[i] = int(i % 37) * ((i / 400) % 2 ? -1 : 1);
        }
        std::vector<Item> data = items(keys);
        std::vector<Item> original = data;
        timSort(std::span<Item>(data), scratch, byKey);
        expectStablySorted(data, original, s.name);
    }
}

TEST(TimSort, ScratchIsUsedOnlyWhenRunsAreMerged) {
    struct Case {
        const char* why;
        std::vector<int> keys;
        bool merges;
    };
    // twoRuns is two strictly descending halves of 32 that become two separate runs, so they must
    // be merged, unlike the other inputs, which form or fit in one run.
    std::vector<int> decreasing100(100), sorted500(500), random63(63), twoRuns(64);
    for (int i = 0; i < 100; ++i) decreasing100[size_t(i)] = 100 - i;
    for (int i = 0; i < 500; ++i) sorted500[size_t(i)] = i;
    for (int i = 0; i < 63; ++i) random63[size_t(i)] = (i * 37) % 11;
    for (int i = 0; i < 64; ++i) twoRuns[size_t(i)] = i < 32 ? 100 - i : 200 - i; // two descending halves
    const Case cases[] = {
        {"strictly decreasing 100: one reversed run", decreasing100, false},
        {"sorted 500: one run", sorted500, false},
        {"63 elements: insertion only", random63, false},
        {"64 elements, minrun 32, two runs of 32", twoRuns, true},
    };
    for (const Case& c : cases) {
        Vec<Item> scratch;
        std::vector<Item> data = items(c.keys);
        std::vector<Item> original = data;
        timSort(std::span<Item>(data), scratch, byKey);
        expectStablySorted(data, original, c.why);
        // capacity() tells a scratch that was grown from one never allocated, which is how use by
        // a merge is observed.
        EXPECT_EQ(scratch.capacity() != 0, c.merges) << c.why;
    }
}

TEST(TimSort, AGrownScratchIsReusedWithoutAllocating) {
    std::mt19937 random(5);
    std::vector<Item> data(4000);
    Vec<Item> scratch;
    for (int round = 0; round < 3; ++round) {
        for (size_t i = 0; i < data.size(); ++i) data[i] = {int(random() % 100), int(i)};
        // The buffer address before each sort; after the first round, the same size and key range
        // must not move it.
        const Item* before = scratch.data();
        timSort(std::span<Item>(data), scratch, byKey);
        if (round > 0) {
            EXPECT_EQ(scratch.data(), before) << "round " << round;
        }
        EXPECT_LE(scratch.length(), data.size() / 2) << "scratch holds at most the shorter run";
    }
}

} // namespace
} // namespace mivra
