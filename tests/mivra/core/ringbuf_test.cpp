#include "mivra/core/ringbuf.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace mivra {
namespace {

struct Record {
    int64_t sequence;
    float level;
};

// A FIFO of 16 holding `stored` records numbered from 1.
void fill(TimedFIFO<Record>& fifo, int stored, float rate = 40.0f) {
    fifo.initialize(16, 1);
    for (int i = 1; i <= stored; ++i) fifo.push(Record{i, 0.0f}, rate);
}

TEST(TimedFIFO, StartsWithTheFeedbackRateAndOverwritesTheOldestWhenFull) {
    TimedFIFO<Record> fifo;
    EXPECT_EQ(fifo.rate.load(), 44100.0f);
    fill(fifo, 20);
    EXPECT_EQ(fifo.count, 16);
    EXPECT_EQ(fifo.rate.load(), 40.0f);
    Record out[16];
    ASSERT_EQ(fifo.readOldestDataAndDropSome(out, 16, 0.0, 16), 16);
    EXPECT_EQ(out[0].sequence, 5) << "the oldest kept record is the 5th pushed";
    EXPECT_EQ(out[15].sequence, 20);
}

TEST(TimedFIFO, ReaderDropsWhatTheProducerMadeInTheElapsedTime) {
    struct Case {
        int stored;
        double elapsed;
        int keepAtLeast;
        int expectedCount;
        float expectedCarry;
        const char* why;
    };
    const Case cases[] = {
        {10, 0.1, 0, 6, 0.04f, "40 x 0.101 = 4.04: drops 4, carries 0.04"},
        {3, 0.5, 0, 0, 0.0f, "limited by count - keep: the ring empties"},
        {10, 0.5, 4, 4, 0.0f, "keepAtLeast 4 below the 8 read: 4 stay"},
        {1, 0.0, 0, 1, 0.0f, "no time passed: nothing dropped"},
    };
    for (const Case& c : cases) {
        TimedFIFO<Record> fifo;
        fill(fifo, c.stored);
        Record out[8] = {};
        size_t outputLength = c.keepAtLeast > 0 ? 8 : 1;
        int n = fifo.readOldestDataAndDropSome(out, outputLength, c.elapsed, c.keepAtLeast);
        EXPECT_EQ(n, std::min<int>(c.stored, int(outputLength))) << c.why;
        EXPECT_EQ(out[0].sequence, 1) << c.why;
        EXPECT_EQ(fifo.count, c.expectedCount) << c.why;
        EXPECT_NEAR(fifo.dropCarry, c.expectedCarry, 1e-5) << c.why;
        EXPECT_EQ(fifo.elapsedSeconds, 0.0) << c.why;
    }
}

TEST(TimedFIFO, FewerReadThanKeepAtLeastKeepsAllButTheNewestRead) {
    TimedFIFO<Record> fifo;
    fill(fifo, 3);
    Record out[8];
    EXPECT_EQ(fifo.readOldestDataAndDropSome(out, 8, 10.0, 5), 3);
    EXPECT_EQ(fifo.count, 2) << "keep = n - 1 when n <= keepAtLeast";
}

TEST(TimedFIFO, CarryAccumulatesAcrossReads) {
    TimedFIFO<Record> fifo;
    fill(fifo, 16, 10.0f);
    Record out[1];
    // 10 x 0.05 x 1.01 = 0.505 per read: the second read drops the first whole record.
    fifo.readOldestDataAndDropSome(out, 1, 0.05, 0);
    EXPECT_EQ(fifo.count, 16);
    fifo.readOldestDataAndDropSome(out, 1, 0.05, 0);
    EXPECT_EQ(fifo.count, 15);
    EXPECT_NEAR(fifo.dropCarry, 0.01f, 1e-5);
}

TEST(TimedFIFO, BusyLockDropsThePushAndTheReadKeepsItsTime) {
    TimedFIFO<Record> fifo;
    fill(fifo, 10);
    std::atomic<int> stage{0};
    std::thread holder([&] {
        fifo.lock.lock();
        stage = 1;
        while (stage.load() != 2) std::this_thread::yield();
        fifo.lock.unlock();
    });
    while (stage.load() != 1) std::this_thread::yield();
    fifo.push(Record{99, 0}, 40.0f);
    Record out[1];
    EXPECT_EQ(fifo.readOldestDataAndDropSome(out, 1, 0.05, 0), 0);
    stage = 2;
    holder.join();
    EXPECT_EQ(fifo.count, 10) << "the producer dropped its record";
    ASSERT_EQ(fifo.readOldestDataAndDropSome(out, 1, 0.05, 0), 1);
    EXPECT_EQ(fifo.count, 6) << "both intervals count: 40 x 0.101 = 4.04";
}

TEST(TimedFIFO, SubsamplingStoresEveryNthPushAndScalesTheDrop) {
    TimedFIFO<Record> fifo;
    fifo.initialize(8, 2);
    for (int i = 1; i <= 6; ++i) fifo.push(Record{i, 0}, 40.0f);
    EXPECT_EQ(fifo.count, 3);
    Record out[3];
    ASSERT_EQ(fifo.readOldestDataAndDropSome(out, 3, 0.05, 0), 3);
    EXPECT_EQ(out[0].sequence, 2);
    EXPECT_EQ(out[2].sequence, 6);
    EXPECT_EQ(fifo.count, 2) << "40 x 0.0505 / 2 = 1.01";
}

TEST(TimedFIFO, InitializeAgainReusesTheRingAndEmptiesIt) {
    TimedFIFO<Record> fifo;
    fill(fifo, 5);
    fifo.initialize(16, 1);
    EXPECT_EQ(fifo.count, 0);
    EXPECT_TRUE(fifo.lock.isCreated());
    fifo.initialize(0, 1);
    EXPECT_EQ(fifo.ring, nullptr);
    fifo.push(Record{1, 0}, 40.0f); // a ring without slots stores nothing
    Record out[1];
    EXPECT_EQ(fifo.readOldestDataAndDropSome(out, 1, 1.0, 0), 0);
}

TEST(TimedFIFO, ANaNRateDropsNothing) {
    TimedFIFO<Record> fifo;
    fill(fifo, 4, NAN);
    Record out[1];
    EXPECT_EQ(fifo.readOldestDataAndDropSome(out, 1, 1.0, 0), 1);
    EXPECT_EQ(fifo.count, 4);
}

// The audio thread pushes while the editor reads: the oldest record never goes back in time,
// each read is in push order (with gaps where a busy push was dropped), and the ring's count stays
// in range. Neither side waits, so how many pushes get through while both run is up to the
// scheduler (one preemption of the reader holding the lock can drop them all): the reading ends
// with the producer. Then the lock is free and nothing may be lost, from wherever the run left the
// ring: one more push comes back as the newest, a read that drops all leaves the ring empty, and
// twice over, 20 pushes overfill it and come back as the newest 16 in order, a drop of 10 leaving
// the newest 6. The pushes come from threads of their own: the mutex is recursive, so a reader
// that kept the lock would still let its own thread in.
TEST(TimedFIFOStress, ProducerAndReaderNeverWaitAndKeepOrder) {
    constexpr int64_t kPushes = 200000;
    TimedFIFO<Record> fifo;
    fifo.initialize(16, 1);
    std::atomic<bool> done{false};
    std::thread producer([&] {
        for (int64_t i = 1; i <= kPushes; ++i) fifo.push(Record{i, float(i)}, 40.0f);
        done = true;
    });
    int64_t lastOldest = 0;
    int disorders = 0;
    auto check = [&](const Record* out, int n) {
        disorders += out[0].sequence < lastOldest;
        lastOldest = out[0].sequence;
        for (int i = 1; i < n; ++i) disorders += out[i].sequence <= out[i - 1].sequence; // pushes may be dropped
    };
    while (!done.load()) {
        Record out[4];
        const int n = fifo.readOldestDataAndDropSome(out, 4, 0.02, 1);
        if (n > 0) check(out, n);
    }
    producer.join();
    EXPECT_EQ(disorders, 0) << "while both ran";

    auto pushFromAnotherThread = [&](int64_t first, int64_t last) {
        std::thread([&] {
            for (int64_t s = first; s <= last; ++s) fifo.push(Record{s, 0.0f}, 40.0f);
        }).join();
    };
    constexpr double kAnHour = 3600.0; // at 40 records a second, drops all that is left after the copy
    Record out[16];
    pushFromAnotherThread(kPushes + 1, kPushes + 1);
    int n = fifo.readOldestDataAndDropSome(out, 16, kAnHour, 0);
    ASSERT_GE(n, 1) << "the push after the producer was not stored, or the reader could not take the lock";
    EXPECT_EQ(out[n - 1].sequence, kPushes + 1) << "the last push is the newest record";
    check(out, n);
    EXPECT_EQ(disorders, 0) << "what was left, then the last push";
    EXPECT_EQ(fifo.count, 0);
    EXPECT_EQ(fifo.readOldestDataAndDropSome(out, 16, 0.0, 0), 0) << "an empty ring reads nothing";

    // Each round moves the oldest slot on by 20, so two rounds read from two different places.
    for (int64_t base = kPushes + 1; base < kPushes + 41; base += 20) {
        SCOPED_TRACE(testing::Message() << "pushes " << base + 1 << " to " << base + 20);
        pushFromAnotherThread(base + 1, base + 20);
        ASSERT_EQ(fifo.readOldestDataAndDropSome(out, 16, 0.25, 0), 16); // 40 x 0.25 x 1.01 = 10.1: drops 10
        for (int i = 0; i < 16; ++i) EXPECT_EQ(out[i].sequence, base + 5 + i) << i;
        ASSERT_EQ(fifo.readOldestDataAndDropSome(out, 16, kAnHour, 0), 6);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i].sequence, base + 15 + i) << i;
    }
}

} // namespace
} // namespace mivra
