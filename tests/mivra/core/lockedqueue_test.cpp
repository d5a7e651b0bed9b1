/*
 * Tests LockedQueue, a fixed-capacity ring: tryPopFront fails on empty, tryPushBack fails on full,
 * pushBack waits for room, and clear drops every element and frees every slot. The stress test
 * pushes both ways from three threads to one consumer that clears now and then, and checks that
 * each producer's order survives the clears.
 */
#include "mivra/core/lockedqueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace mivra {
namespace {

struct Message {
    int type = -1; // the initial value that a failed pop leaves
    int value = 0;
};

TEST(LockedQueue, PopsInPushOrderAndAnEmptyPopGivesTheInitialValue) {
    LockedQueue<Message> queue(2);
    Message out{7, 7};
    EXPECT_FALSE(queue.tryPopFront(out));
    // out held {7, 7}, so a failed pop overwrites it with a default Message rather than leaving it
    // alone.
    EXPECT_EQ(out.type, -1);
    queue.pushBack({1, 10});
    queue.pushBack({2, 20});
    ASSERT_TRUE(queue.tryPopFront(out));
    EXPECT_EQ(out.value, 10);
    queue.pushBack({3, 30}); // wraps around the ring
    ASSERT_TRUE(queue.tryPopFront(out));
    EXPECT_EQ(out.value, 20);
    ASSERT_TRUE(queue.tryPopFront(out));
    EXPECT_EQ(out.value, 30);
    EXPECT_FALSE(queue.tryPopFront(out));
}

TEST(LockedQueue, TryPushRefusesWhenFullAndSucceedsOnceASlotIsFree) {
    LockedQueue<Message> queue(2);
    EXPECT_TRUE(queue.tryPushBack({0, 1}));
    EXPECT_TRUE(queue.tryPushBack({0, 2}));
    EXPECT_FALSE(queue.tryPushBack({0, 3})); // never blocks the host thread
    Message out;
    ASSERT_TRUE(queue.tryPopFront(out));
    EXPECT_TRUE(queue.tryPushBack({0, 4}));
    std::vector<int> values;
    while (queue.tryPopFront(out)) values.push_back(out.value);
    EXPECT_EQ(values, (std::vector<int>{2, 4}));
}

TEST(LockedQueue, PushBlocksWhileFullUntilAPop) {
    LockedQueue<Message> queue(2);
    queue.pushBack({0, 1});
    queue.pushBack({0, 2});
    std::atomic<bool> thirdDone{false};
    std::thread producer([&] {
        queue.pushBack({0, 3});
        thirdDone = true;
    });
    // Gives the producer time to run; if pushBack did not wait for room, thirdDone would be set by
    // now.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(thirdDone.load());
    Message out;
    ASSERT_TRUE(queue.tryPopFront(out));
    // join returns only once the pop has made room and the blocked push has finished.
    producer.join();
    EXPECT_TRUE(thirdDone.load());
    std::vector<int> values;
    while (queue.tryPopFront(out)) values.push_back(out.value);
    EXPECT_EQ(values, (std::vector<int>{2, 3}));
}

TEST(LockedQueue, ClearEmptiesTheQueueAndFreesEverySlot) {
    LockedQueue<Message> queue(3);
    queue.pushBack({0, 1});
    Message out;
    ASSERT_TRUE(queue.tryPopFront(out)); // move the read index off 0
    queue.pushBack({0, 2});
    queue.pushBack({0, 3});
    queue.clear();
    EXPECT_FALSE(queue.tryPopFront(out));
    // With the read index at 1, all three slots must be usable again, and a fourth push must still
    // fail.
    for (int v = 4; v <= 6; ++v) EXPECT_TRUE(queue.tryPushBack({0, v}));
    EXPECT_FALSE(queue.tryPushBack({0, 7}));
    std::vector<int> values;
    while (queue.tryPopFront(out)) values.push_back(out.value);
    EXPECT_EQ(values, (std::vector<int>{4, 5, 6}));
}

// Several producers, one consumer that also clears now and then: every value popped from one
// producer is newer than the last one popped from it, and the counts add up.
TEST(LockedQueueStress, ProducersAndAClearingConsumerKeepOrder) {
    constexpr int kProducers = 3;
    constexpr int kPerProducer = 20000;
    LockedQueue<Message> queue(16);
    std::atomic<int> producersDone{0};
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back([&, p] {
            for (int i = 0; i < kPerProducer; ++i) {
                // Even values take the blocking push and odd ones the non-blocking one, so both
                // paths race against clear.
                if (i % 2 == 0)
                    queue.pushBack({p, i});
                else
                    while (!queue.tryPushBack({p, i})) std::this_thread::yield();
            }
            producersDone.fetch_add(1);
        });
    int last[kProducers] = {-1, -1, -1};
    int popped = 0;
    // Stops only when every producer is done and the round count reaches a multiple of 64, so some
    // rounds still run after the last push.
    for (int round = 0; producersDone.load() < kProducers || round % 64 != 0; ++round) {
        Message out;
        // Every 97th round drops whatever is queued, so fewer values may be popped than were
        // pushed.
        if (round % 97 == 0) queue.clear();
        bool any = false;
        while (queue.tryPopFront(out)) {
            // A failed pop would leave type -1, so a successful one must carry a producer index,
            // which also indexes last.
            ASSERT_GE(out.type, 0);
            ASSERT_GT(out.value, last[out.type]) << "an old element came back after a clear";
            last[out.type] = out.value;
            ++popped;
            any = true;
        }
        // On one core the producers fill the queue only while this thread lets them run.
        if (!any) std::this_thread::yield();
    }
    for (std::thread& t : producers) t.join();
    Message out;
    while (queue.tryPopFront(out)) ++popped;
    EXPECT_GT(popped, 0);
    // Only an upper bound is checked, because the clears discard an unknown number of values.
    EXPECT_LE(popped, kProducers * kPerProducer);
}

} // namespace
} // namespace mivra
