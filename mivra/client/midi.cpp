/*
 * Keeps MIDI events in a binary heap over a Vec whose slot 0 is never used, so parent and child
 * positions are plain index arithmetic. Insertion sifts a hole up from the end, and removal moves
 * the last entry to the top and sifts it down; both rank entries with comesBefore.
 */
#include "mivra/client/midi.h"

#include "mivra/core/fatal.h"

namespace mivra {

void MidiQueue::clear() {
    framesElapsed = 0;
    insertCounter = 0;
    heap_.clear();
    heap_.pushBack(Entry{}); // placeholder at position 0
}

bool MidiQueue::comesBefore(const Entry& a, const Entry& b) {
    // This is a minus b on the wrapping clock: offsets 10 and 12 give -2, so a goes first.
    int32_t offsetDifference = clockDistance(b.message.offset, a.message.offset);
    if (offsetDifference != 0) return offsetDifference < 0;
    auto orderDifference = static_cast<int32_t>(a.order - b.order);
    fatalUnless(orderDifference != 0, "MIDI queue holds two events with the same offset and order");
    return orderDifference < 0;
}

void MidiQueue::insertElement(MidiMessage message) {
    Entry entry{message, insertCounter++};
    heap_.pushBack(entry);
    size_t i = heap_.length() - 1;
    while (i >= 2) {
        size_t parent = i / 2;
        // Parents move down into the hole until one comes before the new entry, which is then
        // written once.
        if (comesBefore(heap_[parent], entry)) break;
        heap_[i] = heap_[parent];
        i = parent;
    }
    heap_[i] = entry;
}

void MidiQueue::popMinElement() {
    size_t length = heap_.length() - 1;
    heap_[1] = heap_[length];
    heap_.resize(length);
    size_t i = 1;
    for (;;) {
        size_t first = i;
        size_t left = 2 * i;
        size_t right = left + 1;
        if (left < length && comesBefore(heap_[left], heap_[first])) first = left;
        if (right < length && comesBefore(heap_[right], heap_[first])) first = right;
        if (first == i) return;
        Entry swapped = heap_[i];
        heap_[i] = heap_[first];
        heap_[first] = swapped;
        i = first;
    }
}

} // namespace mivra
