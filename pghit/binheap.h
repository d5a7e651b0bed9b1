#pragma once
// Max-heap of bins keyed by priority, for the phase-gradient integration.
//
// An 8-ary heap keeps sifting shallow for the few thousand bins of a frame. Items live at
// positions 1 .. count - 1 (count 1 = empty); the parent of position h is (h + 6) / 8 and the
// children of position p are 8p - 6 .. 8p + 1. A position table maps each bin to its heap
// position so that a bin's priority can be raised in place. The arrays belong to the owner;
// `items` needs room for one more entry than there are bins, since position 0 is unused.
//
// Ties: a child replaces its parent (or the best sibling so far) only when strictly greater,
// so the parent stays above an equal child and the first of equal children wins.

namespace pghit {

struct HeapItem {
    int bin;
    float priority;
};

struct BinMaxHeap {
    HeapItem* items = nullptr; // `capacity` entries
    int* positions = nullptr;  // bin -> position, one entry per bin
    int count = 1;
    int capacity = 0;

    void clear() { count = 1; }
    bool empty() const { return count <= 1; }

    // Appends without ordering; heapifywholeHeapRaw orders everything appended.
    void pushRaw(int bin, float priority);

    // Builds the heap over positions 1 .. count - 1 and rewrites the position table.
    void heapifywholeHeapRaw();

    // Removes the root and returns its bin. The heap must not be empty.
    int popRoot();

    // Raises the priority of a bin in the heap to `priority` (not lower than its current one).
    void raise(int bin, float priority);

private:
    void siftDown(int position);
    void siftUp(int position);
    void swapItems(int a, int b) {
        HeapItem t = items[a];
        items[a] = items[b];
        items[b] = t;
        positions[items[a].bin] = a;
        positions[items[b].bin] = b;
    }
};

} // namespace pghit
