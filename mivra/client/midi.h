#pragma once
// MIDI events and the time-ordered queue in which a client keeps them until they are due.
//
// `MidiQueue` is a 1-based binary min-heap: position 0 holds a placeholder, the children of
// position i are 2i and 2i + 1. Events are ordered by offset, then by insertion order; the
// insertion counter wraps, so orders are compared by their signed 32-bit difference, which stays
// right while fewer than 2^31 insertions separate two live events. Offsets on the queue's clock
// wrap the same way (a session passes 2^31 frames in about 13 hours at 44.1 kHz), so they are
// compared by difference too.

#include <cstdint>

#include "mivra/core/vec.h"

namespace mivra {

// One MIDI event, passed by value.
struct MidiMessage {
    int32_t offset = 0; // frame at which the event is due, from the start of its block or slice
    uint8_t status = 0; // status byte, channel in the low nibble
    uint8_t data1 = 0;
    uint8_t data2 = 0; // 0 when the message has a single data byte
};
static_assert(sizeof(MidiMessage) == 8);

class MidiQueue {
public:
    struct Entry {
        MidiMessage message;
        uint32_t order;
    };

    MidiQueue() { clear(); }
    MidiQueue(const MidiQueue&) = delete;
    MidiQueue& operator=(const MidiQueue&) = delete;

    // Empties the queue and resets both counters; the storage is kept.
    void clear();

    void insertElement(MidiMessage message);

    // Removes the earliest event. The caller checks that the queue is not empty.
    void popMinElement();

    // The earliest event (heap position 1). The caller checks that the queue is not empty.
    const MidiMessage& minElement() const { return heap_[1].message; }

    bool empty() const { return heap_.length() <= 1; }
    // Number of queued events.
    size_t size() const { return heap_.length() - 1; }

    // Frames counted since the last clear; the client advances it after each processed slice.
    // Wraps around.
    uint32_t framesElapsed = 0;
    // Incremented by every insertion; wraps around.
    uint32_t insertCounter = 0;

    // Signed distance from clock value `from` to `to`, right across the wrap.
    static int32_t clockDistance(int32_t from, int32_t to) {
        return static_cast<int32_t>(static_cast<uint32_t>(to) - static_cast<uint32_t>(from));
    }
    // `offset` moved by `frames` on the wrapping clock.
    static int32_t clockAdvance(int32_t offset, uint32_t frames) {
        return static_cast<int32_t>(static_cast<uint32_t>(offset) + frames);
    }

private:
    // True when a leaves the queue before b.
    static bool comesBefore(const Entry& a, const Entry& b);

    Vec<Entry> heap_;
};

} // namespace mivra
