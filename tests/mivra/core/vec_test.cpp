/*
 * Tests the growable aligned array Vec, the aligned reallocator beneath it, MergedAllocation and
 * the malloc-backed construct and destroy helpers. The growth tests record every capacity change
 * over a run of pushBack calls and compare it with a fixed schedule. Capacity triples while the
 * needed bytes are small, then grows by one half plus one eighth. The realloc tests cover when a
 * block is reused in place, the header stored before each aligned block, and the out-of-memory
 * stop on sizes that would wrap. The MergedAllocation tests check array offsets inside one shared
 * block and when that block is kept or dropped.
 */
#include "mivra/core/vec.h"
#include "mivra/core/nogc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace mivra {
namespace {

TEST(VecGrowth, EightByteElementsTripleThenGrowByFiveEighths) {
    // capacity after each reallocation, and the element count that caused it
    struct Step { size_t atLength; size_t capacity; };
    // Each capacity is three times the length that forced it (4 → 12, 364 → 1092) while the bytes
    // needed stay within 4096. 1093 elements need 8744 bytes, so growth becomes n + n/2 + n/8 with
    // integer division: 1093 + 546 + 136 = 1775, then 1776 + 888 + 222 = 2886.
    const Step steps[] = {{1, 3}, {4, 12}, {13, 39}, {40, 120}, {121, 363}, {364, 1092}, {1093, 1775}, {1776, 2886}};
    Vec<uint64_t> v;
    size_t next = 0;
    for (size_t n = 1; n <= 2000; ++n) {
        size_t before = v.capacity();
        v.pushBack(n);
        // Only a changed capacity counts as a reallocation, so pushes that fit leave next alone
        // and each schedule entry is matched once.
        if (v.capacity() != before) {
            ASSERT_LT(next, std::size(steps));
            EXPECT_EQ(steps[next].atLength, n);
            EXPECT_EQ(steps[next].capacity, v.capacity());
            ++next;
        }
    }
    // Requires the whole schedule to have been used, so a reallocation that never happened also
    // fails.
    EXPECT_EQ(next, std::size(steps));
    // The values 1..2000 pushed across all eight moves must have been carried into each new block.
    for (size_t i = 0; i < v.length(); ++i) ASSERT_EQ(v[i], i + 1);
}

TEST(VecGrowth, BytesTripleWhileTheRequiredBytesAreAtMost4096) {
    Vec<uint8_t> v;
    std::vector<size_t> capacities;
    for (int i = 0; i < 9841; ++i) {
        size_t before = v.capacity();
        v.pushBack(uint8_t(i));
        if (v.capacity() != before) capacities.push_back(v.capacity());
    }
    // 3280 bytes still triple (9840); 9841 grows by 1 + 1/2 + 1/8
    EXPECT_EQ(capacities, (std::vector<size_t>{3, 12, 39, 120, 363, 1092, 3279, 9840, 15991}));
}

TEST(VecOperations, ResizeFindRemoveSwapTake) {
    // The constructor argument is the storage alignment, which the modulo check confirms. resize
    // allocates exactly the count asked for, with no growth margin.
    Vec<int> v(64);
    v.resize(10);
    EXPECT_EQ(v.capacity(), 10u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(v.data()) % 64, 0u);
    for (int i = 0; i < 10; ++i) v[i] = i * 10;
    EXPECT_EQ(v.find(30), 3);
    EXPECT_EQ(v.find(31), -1);
    // The last element (90) is moved into the removed slot instead of shifting the tail, so order
    // is not kept.
    v.removeSwapLast(3);
    EXPECT_EQ(v.length(), 9u);
    EXPECT_EQ(v[3], 90);
    v.resize(4); // shrinking keeps the storage
    EXPECT_EQ(v.capacity(), 10u);
    v.clear();
    EXPECT_EQ(v.length(), 0u);
    v.pushBack(7);
    size_t n = 0;
    // takeData hands over the block and its length and leaves the Vec with no storage. The caller
    // must free the block with the Vec's alignment.
    int* taken = v.takeData(&n);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(taken[0], 7);
    EXPECT_EQ(v.data(), nullptr);
    EXPECT_EQ(v.capacity(), 0u);
    alignedFree(taken, 64);
}

TEST(VecOperations, PushBackOfOwnElementSurvivesGrowth) {
    Vec<int> v;
    v.pushBack(5);
    // v[0] is a reference into the Vec's own storage, so a push that reallocates must read the
    // value before the old block is released.
    for (int i = 0; i < 100; ++i) v.pushBack(v[0]);
    for (size_t i = 0; i < v.length(); ++i) ASSERT_EQ(v[i], 5);
}

TEST(AlignedRealloc, KeepsBlockWhileRequestFitsAndIsMoreThanAQuarter) {
    struct Case { size_t size; bool kept; const char* why; };
    // At alignment 64 a 1000-byte block counts as a 1079-byte request (size plus 79). The block is
    // kept when the new request is no larger than the old one and more than a quarter of it.
    const Case cases[] = {
        {1000, true, "same size"},
        {800, true, "smaller, old request 1079 < 4 * 879"},
        {200, true, "1079 < 4 * 279 = 1116"},
        {1001, false, "1080 > 1079"},
        {100, false, "4 * 179 = 716 <= 1079"},
    };
    for (const Case& c : cases) {
        void* block = alignedReallocImpl(nullptr, 1000, 64);
        // The marker bytes let the loop below check that the common prefix survives, whether the
        // block stays or moves.
        std::memset(block, 0xAB, 1000);
        void* again = alignedReallocImpl(block, c.size, 64);
        EXPECT_EQ(again == block, c.kept) << c.why;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(again) % 64, 0u);
        const uint8_t* bytes = static_cast<const uint8_t*>(again);
        for (size_t i = 0; i < std::min<size_t>(c.size, 1000); ++i) ASSERT_EQ(bytes[i], 0xAB) << c.why;
        alignedFree(again, 64);
    }
}

TEST(AlignedRealloc, KeptBlockRemembersItsOriginalSize) {
    void* block = alignedReallocImpl(nullptr, 1000, 32);
    // Shrinking in place keeps the block's recorded original size, so growing back to 1000 still
    // fits and returns the same address.
    void* smaller = alignedReallocImpl(block, 400, 32);
    ASSERT_EQ(smaller, block);
    EXPECT_EQ(alignedReallocImpl(smaller, 1000, 32), block); // growth back up keeps it too
    alignedFree(block, 32);
}

TEST(AlignedRealloc, ZeroSizeStillGivesAnAlignedBlockWithRoomForTheHeader) {
    for (size_t alignment : {2u, 16u, 32u, 64u, 4096u}) {
        void* block = alignedReallocImpl(nullptr, 0, alignment);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignment, 0u);
        // The word just below the aligned address holds the address the allocator returned. At
        // least 16 bytes lie between the two, even for alignment 2 and size 0.
        uintptr_t raw = reinterpret_cast<uintptr_t*>(block)[-1];
        EXPECT_GE(reinterpret_cast<uintptr_t>(block), raw + 16);
        alignedFree(block, alignment);
    }
}

TEST(AlignedReallocDeathTest, ASizeWhoseRequestWouldWrapIsOutOfMemory) {
    // Without the check the request wraps to a few bytes and the caller writes past them.
    EXPECT_DEATH(alignedReallocImpl(nullptr, SIZE_MAX - 40, 64), "out of memory");
    // The resize path of a live block makes the same overflow check.
    void* block = alignedReallocImpl(nullptr, 100, 64);
    EXPECT_DEATH(alignedReallocImpl(block, SIZE_MAX - 70, 64), "out of memory");
    alignedFree(block, 64);
    Vec<uint64_t> v;
    // SIZE_MAX / 4 elements of eight bytes overflow the byte count, so the Vec must stop instead
    // of allocating a wrapped size.
    EXPECT_DEATH(v.resize(SIZE_MAX / 4), "out of memory");
}

TEST(MergedAllocation, BothPassesGiveTheSameOffsets) {
    MergedAllocation merged;
    float* a = nullptr;
    double* b = nullptr;
    uint8_t* c = nullptr;
    int32_t* d = nullptr;
    // Each array is placed after the previous one, rounded up to its own alignment. a sits at 0
    // (12 bytes) and c at 12 (5 bytes, no alignment given). b goes to the next multiple of 16
    // after 17, which is 32 (56 bytes). d goes to 96 after 88, for 100 bytes in all.
    auto layout = [&](MergedAllocation& m) {
        m.allocArray(a, 3, 32);
        m.allocArray(c, 5);
        m.allocArray(b, 7, 16);
        m.allocArray(d, 1, 32);
    };
    merged.layout(layout);
    auto base = reinterpret_cast<uintptr_t>(merged.base());
    ASSERT_NE(base, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) - base, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(c) - base, 12u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) - base, 32u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(d) - base, 96u);
    std::memset(merged.base(), 0, 100); // every byte of the layout is ours
}

TEST(MergedAllocation, EmptyLayoutHasNoBlockAndReuseKeepsTheBlock) {
    MergedAllocation merged;
    float* a = nullptr;
    size_t n = 1000;
    merged.layout([&](MergedAllocation& m) { m.allocArray(a, n, 32); });
    void* first = merged.base();
    // A smaller layout fits the existing block, so the base stays put.
    n = 900;
    merged.layout([&](MergedAllocation& m) { m.allocArray(a, n, 32); });
    EXPECT_EQ(merged.base(), first);
    // A layout of zero bytes releases the block and leaves base null.
    n = 0;
    merged.layout([&](MergedAllocation& m) { m.allocArray(a, n, 32); });
    EXPECT_EQ(merged.base(), nullptr);
}

struct Base {
    virtual ~Base() = default;
    int x = 1;
};
struct Other {
    virtual ~Other() = default;
    double y = 2;
};
// Other comes first, so the Base sub-object sits at a nonzero offset inside Derived, which the
// destroyFree test relies on.
struct Derived : Other, Base {
    explicit Derived(int* counter) : counter_(counter) {}
    ~Derived() override { ++*counter_; }
    int* counter_;
};

TEST(MallocNew, DestroyNoGCRunsTheChainAndLeavesTheMemory) {
    int destroyed = 0;
    alignas(Derived) unsigned char hostMemory[sizeof(Derived)];
    // The storage is on the stack, so destroyNoGC must run the destructor without freeing
    // anything. A null pointer must be accepted.
    Derived* object = new (hostMemory) Derived(&destroyed);
    destroyNoGC(object);
    EXPECT_EQ(destroyed, 1);
    destroyNoGC<Derived>(nullptr);
}

TEST(MallocNew, DestroyFreeThroughASecondaryBaseRunsTheWholeChain) {
    int destroyed = 0;
    // The Derived* is converted to Base*; Base's virtual destructor is what lets destroyFree reach
    // ~Derived.
    Base* object = mallocNew<Derived>(&destroyed);
    destroyFree(object); // frees the most-derived block, not the Base sub-object's address
    EXPECT_EQ(destroyed, 1);
    destroyFree<Base>(nullptr);
}

} // namespace
} // namespace mivra
