/*
 * Tests MidiQueue, which pops messages by offset and, among equal offsets, in insertion order,
 * using an insertion counter. The insertion counter and the frame clock may wrap, and the order
 * must hold across both wraps. The static clockAdvance and clockDistance convert between frames
 * due and clock offsets. clear empties the queue and resets both counters. Two messages with the
 * same offset and the same insertion order abort.
 */
#include "mivra/client/midi.h"

#include <gtest/gtest.h>

#include <vector>

namespace mivra {
namespace {

// The note number serves only as a tag, so tests can tell which message popped.
MidiMessage noteOn(int32_t offset, uint8_t note) { return MidiMessage{offset, 0x90, note, 100}; }

// Pops until the queue is empty and returns the tags in pop order.
std::vector<uint8_t> drainNotes(MidiQueue& queue) {
    std::vector<uint8_t> notes;
    while (!queue.empty()) {
        notes.push_back(queue.minElement().data1);
        queue.popMinElement();
    }
    return notes;
}

// Offsets 5 occur twice; 50 was inserted first, so it pops before 51.
TEST(MidiQueue, PopsByOffsetThenByInsertionOrder) {
    MidiQueue queue;
    queue.insertElement(noteOn(5, 50));
    queue.insertElement(noteOn(3, 30));
    queue.insertElement(noteOn(5, 51));
    queue.insertElement(noteOn(1, 10));
    EXPECT_EQ(queue.size(), 4u);
    EXPECT_EQ(drainNotes(queue), (std::vector<uint8_t>{10, 30, 50, 51}));
}

TEST(MidiQueue, NegativeOffsetsComeFirst) {
    MidiQueue queue;
    queue.insertElement(noteOn(0, 1));
    queue.insertElement(noteOn(-4, 2));
    EXPECT_EQ(drainNotes(queue), (std::vector<uint8_t>{2, 1}));
}

TEST(MidiQueue, KeepsInsertionOrderAcrossTheCounterWrap) {
    // Across the signed boundary (2^31 - 1 to -2^31 as int32) and the unsigned one (to 0).
    for (uint32_t start : {0x7FFFFFFEu, 0xFFFFFFFEu}) {
        MidiQueue queue;
        // Starting just below each boundary, six inserts cross it. The expected order shows that
        // the queue does not compare raw counter values, since after the unsigned wrap the later
        // messages have smaller counters.
        queue.insertCounter = start;
        for (uint8_t note = 0; note < 6; ++note) queue.insertElement(noteOn(7, note));
        EXPECT_EQ(drainNotes(queue), (std::vector<uint8_t>{0, 1, 2, 3, 4, 5})) << start;
    }
}

// Offsets are clock values, not frames from now. At elapsed 0x7FFFFF00, due 256 becomes
// 0x80000000, which is negative as int32, yet it must pop after due 255.
TEST(MidiQueue, OffsetsOnTheClockKeepTheirOrderAcrossItsWrap) {
    // A long session: the clock passes 2^31 and then 2^32 frames while events are queued.
    for (uint32_t elapsed : {0x7FFFFF00u, 0xFFFFFF00u}) {
        MidiQueue queue;
        queue.framesElapsed = elapsed;
        for (int32_t due : {300, 0, 255, 256, 1000}) {
            queue.insertElement(MidiMessage{MidiQueue::clockAdvance(due, queue.framesElapsed), 0x90,
                                            uint8_t(due / 4), 1});
        }
        std::vector<int32_t> dueIn;
        while (!queue.empty()) {
            // The distance from the clock start back to each offset recovers the frames due,
            // giving the pop order in the same units as the inserts.
            dueIn.push_back(MidiQueue::clockDistance(int32_t(elapsed), queue.minElement().offset));
            queue.popMinElement();
        }
        EXPECT_EQ(dueIn, (std::vector<int32_t>{0, 255, 256, 300, 1000})) << elapsed;
    }
}

TEST(MidiQueue, ManyEventsLeaveSortedAndStableLikeAStableSort) {
    MidiQueue queue;
    std::vector<std::pair<int32_t, uint8_t>> expected;
    uint32_t seed = 12345;
    for (int i = 0; i < 300; ++i) {
        // seed >> 28 leaves 0 to 15, so the 300 messages share 16 offsets and insertion order
        // decides most ties.
        seed = seed * 1664525u + 1013904223u;
        auto offset = int32_t(seed >> 28); // many equal offsets
        auto tag = uint8_t(i);
        queue.insertElement(MidiMessage{offset, 0x80, tag, 0});
        expected.emplace_back(offset, tag);
    }
    // A stable sort on offset alone gives the pop order the queue must match.
    std::stable_sort(expected.begin(), expected.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [offset, tag] : expected) {
        ASSERT_FALSE(queue.empty());
        EXPECT_EQ(queue.minElement().offset, offset);
        EXPECT_EQ(queue.minElement().data1, tag);
        queue.popMinElement();
    }
    EXPECT_TRUE(queue.empty());
}

// clear empties the queue and sets framesElapsed and insertCounter back to 0, after which
// inserting works again.
TEST(MidiQueue, ClearResetsCountersAndKeepsTheStorage) {
    MidiQueue queue;
    for (int i = 0; i < 20; ++i) queue.insertElement(noteOn(i, uint8_t(i)));
    queue.framesElapsed = 512;
    queue.clear();
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(queue.framesElapsed, 0u);
    EXPECT_EQ(queue.insertCounter, 0u);
    queue.insertElement(noteOn(2, 9));
    EXPECT_EQ(queue.insertCounter, 1u); // the first insertion after a clear got order 0
    EXPECT_EQ(queue.minElement().data1, 9);
}

// Resetting the counter makes the second insert repeat offset 3 with order 0, which the queue
// treats as fatal.
TEST(MidiQueueDeathTest, TwoEventsWithTheSameOffsetAndOrderAreABrokenInvariant) {
    MidiQueue queue;
    queue.insertElement(noteOn(3, 1));
    queue.insertCounter = 0; // forces a second order 0
    EXPECT_DEATH(queue.insertElement(noteOn(3, 2)), "same offset and order");
}

} // namespace
} // namespace mivra
