#include "pghit/binheap.h"

#include "mivra/core/fatal.h"

namespace pghit {

void BinMaxHeap::pushRaw(int bin, float priority) {
    mivra::fatalUnless(count < capacity, "bin heap is full");
    items[count++] = {bin, priority};
}

void BinMaxHeap::heapifywholeHeapRaw() {
    for (int n = (count + 5) / 8; n >= 1; --n) siftDown(n);
    for (int h = 1; h < count; ++h) positions[items[h].bin] = h;
}

int BinMaxHeap::popRoot() {
    int bin = items[1].bin;
    --count;
    if (count > 1) {
        items[1] = items[count];
        positions[items[1].bin] = 1;
        siftDown(1);
    }
    return bin;
}

void BinMaxHeap::raise(int bin, float priority) {
    int h = positions[bin];
    items[h].priority = priority;
    siftUp(h);
}

void BinMaxHeap::siftDown(int position) {
    for (;;) {
        int best = position;
        float bestPriority = items[position].priority;
        int last = 8 * position + 1 < count - 1 ? 8 * position + 1 : count - 1;
        for (int child = 8 * position - 6; child <= last; ++child) {
            if (items[child].priority > bestPriority) {
                best = child;
                bestPriority = items[child].priority;
            }
        }
        if (best == position) return;
        swapItems(position, best);
        position = best;
    }
}

void BinMaxHeap::siftUp(int position) {
    while (position > 1) {
        int parent = (position + 6) / 8;
        if (!(items[position].priority > items[parent].priority)) return;
        swapItems(position, parent);
        position = parent;
    }
}

} // namespace pghit
