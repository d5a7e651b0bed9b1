#pragma once
// Max-heap of bins keyed by priority, for the phase-gradient integration.
//
// An 8-ary heap keeps sifting shallow for the few thousand bins of a frame. Items live at
// positions 1 .. count - 1 (count 1 = empty); the parent of position h is (h + 6) / 8 and the
// children of position p are 8p - 6 .. 8p + 1. A position table maps each bin to its heap
// position so that a bin's priority can be raised in place.
//
// Ties: a child replaces its parent (or the best sibling so far) only when strictly greater,
// so the parent stays above an equal child and the first of equal children wins.
//
// Layout: priorities and bins are kept in two arrays indexed by position + 6, so that the eight
// children of any position fill one aligned block of eight floats: a sift step takes the best
// child with a few vector instructions instead of eight dependent comparisons. Entries past the
// last item, as far as a block can reach, hold minus infinity, which no comparison prefers; a
// NaN priority is likewise never preferred, exactly as the comparisons above would have it.

#include "mivra/core/fatal.h"
#include "mivra/core/vec.h"

namespace pghit {

struct BinMaxHeap {
    static constexpr int kOffset = 6; // array index of position h is h + kOffset

    float* keys = nullptr;     // priority by position
    int* bins = nullptr;       // bin by position
    int* positions = nullptr;  // bin -> position, one entry per bin
    int count = 1;
    int capacity = 0;          // positions available, including the unused position 0

    // Places the arrays for up to `maxBins` bins in the block (both passes of its layout), and
    // makes the heap empty for that many.
    void layout(mivra::MergedAllocation& m, int maxBins);

    // Makes the heap empty for `bins` bins (at most the layout's).
    void setBins(int bins) {
        capacity = bins + 1;
        count = 1;
    }

    void clear() { count = 1; }
    bool empty() const { return count <= 1; }
    int binAt(int position) const { return bins[position + kOffset]; }

    // Appends without ordering; heapifywholeHeapRaw orders everything appended.
    void pushRaw(int bin, float priority) {
        mivra::fatalUnless(count < capacity, "bin heap is full");
        keys[count + kOffset] = priority;
        bins[count + kOffset] = bin;
        ++count;
    }

    // Builds the heap over positions 1 .. count - 1 and rewrites the position table.
    void heapifywholeHeapRaw();

    // Removes the root and returns its bin. The heap must not be empty.
    int popRoot();

    // popRoot on two heaps at once (neither empty), their sifts step by step side by side: each
    // waits on its own previous step, so the processor can work on one while the other waits.
    static void popRootPair(BinMaxHeap& a, BinMaxHeap& b, int& binA, int& binB);

    // Raises the priority of a bin in the heap to `priority` (not lower than its current one).
    void raise(int bin, float priority);

private:
    // A sift down in progress: the item held aside and the hole it will fill.
    struct Sift {
        float key;
        int bin;
        int position;
    };
    // Moves the root's hole one level down when a child is greater; false when the item is placed.
    bool siftStep(Sift& sift);
    void place(const Sift& sift);
    // The root removed and the last item held aside for the sift; false when the heap is then empty.
    bool removeRoot(Sift& sift);
    template <bool kTrackPositions>
    void siftDown(int position);
    void siftUp(int position);
};

} // namespace pghit
