#include "pghit/binheap.h"

#include <smmintrin.h>

#include <limits>

#include "mivra/core/fatal.h"

namespace pghit {

namespace {

constexpr float kMinusInfinity = -std::numeric_limits<float>::infinity();
constexpr int kChildren = 8;
// A children block can reach this far past the last position.
constexpr int kKeyPadding = BinMaxHeap::kOffset + 2 * kChildren;

struct BlockBest {
    float key;
    int offset; // of the first child holding it
};

// The greatest of the eight priorities at `block` (32-byte aligned), NaN counting as minus
// infinity, and where it first occurs: what comparing the children one by one, each replacing
// the best so far only when strictly greater, would find.
inline BlockBest bestOfBlock(const float* block) {
    const __m128 minusInfinity = _mm_set1_ps(kMinusInfinity);
    // maxps returns its second operand when either is NaN: NaN children become -infinity.
    const __m128 low = _mm_max_ps(_mm_load_ps(block), minusInfinity);
    const __m128 high = _mm_max_ps(_mm_load_ps(block + 4), minusInfinity);
    __m128 best = _mm_max_ps(low, high);
    best = _mm_max_ps(best, _mm_shuffle_ps(best, best, _MM_SHUFFLE(1, 0, 3, 2)));
    best = _mm_max_ps(best, _mm_shuffle_ps(best, best, _MM_SHUFFLE(2, 3, 0, 1)));
    const unsigned equal = unsigned(_mm_movemask_ps(_mm_cmpeq_ps(low, best))) |
                           unsigned(_mm_movemask_ps(_mm_cmpeq_ps(high, best))) << 4;
    return {_mm_cvtss_f32(best), __builtin_ctz(equal)};
}

} // namespace

void BinMaxHeap::layout(mivra::MergedAllocation& m, int maxBins) {
    // Position 0 is unused: B bins need B + 1 positions.
    const int binCount = maxBins;
    setBins(binCount);
    m.allocArray(keys, size_t(capacity + kKeyPadding), 32);
    m.allocArray(bins, size_t(capacity + kOffset), 32);
    m.allocArray(positions, size_t(binCount), 32);
}

void BinMaxHeap::heapifywholeHeapRaw() {
    for (int k = 0; k < 2 * kChildren; ++k) keys[count + kOffset + k] = kMinusInfinity;
    for (int n = (count + 5) / 8; n >= 1; --n) siftDown<false>(n);
    for (int h = 1; h < count; ++h) positions[bins[h + kOffset]] = h;
}

int BinMaxHeap::popRoot() {
    const int bin = bins[1 + kOffset];
    --count;
    if (count > 1) {
        keys[1 + kOffset] = keys[count + kOffset];
        bins[1 + kOffset] = bins[count + kOffset];
        keys[count + kOffset] = kMinusInfinity;
        siftDown<true>(1);
    }
    return bin;
}

bool BinMaxHeap::removeRoot(Sift& sift) {
    --count;
    if (count <= 1) return false;
    sift = {keys[count + kOffset], bins[count + kOffset], 1};
    keys[count + kOffset] = kMinusInfinity;
    return true;
}

inline bool BinMaxHeap::siftStep(Sift& sift) {
    const int first = 8 * sift.position - 6;
    if (first >= count) return false;
    const BlockBest best = bestOfBlock(keys + first + kOffset);
    if (!(best.key > sift.key)) return false;
    const int child = first + best.offset;
    keys[sift.position + kOffset] = keys[child + kOffset];
    bins[sift.position + kOffset] = bins[child + kOffset];
    positions[bins[sift.position + kOffset]] = sift.position;
    sift.position = child;
    return true;
}

inline void BinMaxHeap::place(const Sift& sift) {
    keys[sift.position + kOffset] = sift.key;
    bins[sift.position + kOffset] = sift.bin;
    positions[sift.bin] = sift.position;
}

void BinMaxHeap::popRootPair(BinMaxHeap& a, BinMaxHeap& b, int& binA, int& binB) {
    binA = a.bins[1 + kOffset];
    binB = b.bins[1 + kOffset];
    Sift siftA{}, siftB{};
    bool movingA = a.removeRoot(siftA), movingB = b.removeRoot(siftB);
    const bool placeA = movingA, placeB = movingB;
    while (movingA && movingB) {
        movingA = a.siftStep(siftA);
        movingB = b.siftStep(siftB);
    }
    while (movingA) movingA = a.siftStep(siftA);
    while (movingB) movingB = b.siftStep(siftB);
    if (placeA) a.place(siftA);
    if (placeB) b.place(siftB);
}

void BinMaxHeap::raise(int bin, float priority) {
    const int h = positions[bin];
    keys[h + kOffset] = priority;
    siftUp(h);
}

// The item at `position` moves down while a child is strictly greater, taking the place of the
// first of its greatest children: the classic sift, with the item held aside and the children
// moved up into the hole.
template <bool kTrackPositions>
void BinMaxHeap::siftDown(int position) {
    const float key = keys[position + kOffset];
    const int bin = bins[position + kOffset];
    for (;;) {
        const int first = 8 * position - 6;
        if (first >= count) break;
        const BlockBest best = bestOfBlock(keys + first + kOffset);
        if (!(best.key > key)) break;
        const int child = first + best.offset;
        keys[position + kOffset] = keys[child + kOffset];
        bins[position + kOffset] = bins[child + kOffset];
        if constexpr (kTrackPositions) positions[bins[position + kOffset]] = position;
        position = child;
    }
    keys[position + kOffset] = key;
    bins[position + kOffset] = bin;
    if constexpr (kTrackPositions) positions[bin] = position;
}

void BinMaxHeap::siftUp(int position) {
    const float key = keys[position + kOffset];
    const int bin = bins[position + kOffset];
    while (position > 1) {
        const int parent = (position + 6) / 8;
        if (!(key > keys[parent + kOffset])) break;
        keys[position + kOffset] = keys[parent + kOffset];
        bins[position + kOffset] = bins[parent + kOffset];
        positions[bins[position + kOffset]] = position;
        position = parent;
    }
    keys[position + kOffset] = key;
    bins[position + kOffset] = bin;
    positions[bin] = position;
}

} // namespace pghit
