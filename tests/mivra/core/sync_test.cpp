/*
 * Tests UncheckedMutex, a lazily created recursive pthread mutex. Its handle stays null until
 * lazyThreadSafeInitialization, then sits 64-byte aligned in a block whose header words record the
 * raw allocation and the mutex size. It can be destroyed repeatedly and created again. Four
 * threads race to create it and guard a shared counter with MutexLocker; locking before creation
 * must abort.
 */
#include "mivra/core/sync.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace mivra {
namespace {

TEST(UncheckedMutex, IsNullUntilCreatedAndSitsInAnAlignedBlock) {
    UncheckedMutex mutex;
    EXPECT_FALSE(mutex.isCreated());
    mutex.lazyThreadSafeInitialization();
    pthread_mutex_t* handle = mutex.handle();
    ASSERT_NE(handle, nullptr);
    auto address = reinterpret_cast<uintptr_t>(handle);
    EXPECT_EQ(address % 64, 0u);
    auto* header = reinterpret_cast<uintptr_t*>(handle);
    // The word just below the handle holds the raw block's address; the handle lies 16 to 79 bytes
    // past it, room for two header words plus up to 63 bytes of alignment padding.
    uintptr_t raw = header[-1];
    EXPECT_GE(address, raw + 16);
    EXPECT_LE(address, raw + 79);
    EXPECT_EQ(header[-2], sizeof(pthread_mutex_t));
    mutex.lazyThreadSafeInitialization(); // a second call keeps the same mutex
    EXPECT_EQ(mutex.handle(), handle);
}

TEST(UncheckedMutex, IsRecursiveAndTryLockFailsFromAnotherThread) {
    UncheckedMutex mutex;
    mutex.lazyThreadSafeInitialization();
    mutex.lock();
    mutex.lock(); // re-locking on the same thread must not deadlock
    // tryLock also succeeds on the owning thread, raising the recursion depth to three, which is
    // why three unlocks come before another thread can take it.
    EXPECT_TRUE(mutex.tryLock());
    bool otherGotIt = true;
    std::thread([&] { otherGotIt = mutex.tryLock(); }).join();
    EXPECT_FALSE(otherGotIt);
    mutex.unlock();
    mutex.unlock();
    mutex.unlock();
    std::thread([&] {
        otherGotIt = mutex.tryLock();
        if (otherGotIt) mutex.unlock();
    }).join();
    EXPECT_TRUE(otherGotIt);
}

TEST(UncheckedMutex, DestroyIsIdempotentAndTheMutexCanBeCreatedAgain) {
    UncheckedMutex mutex;
    mutex.destroy();
    mutex.lazyThreadSafeInitialization();
    mutex.destroy();
    EXPECT_FALSE(mutex.isCreated());
    mutex.destroy();
    mutex.lazyThreadSafeInitialization();
    { MutexLocker hold(mutex); }
    EXPECT_TRUE(mutex.isCreated());
}

TEST(UncheckedMutex, RacingCreationsInstallOneMutexAndFreeTheRest) {
    for (int round = 0; round < 20; ++round) {
        UncheckedMutex mutex;
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) threads.emplace_back([&] { mutex.lazyThreadSafeInitialization(); });
        for (std::thread& t : threads) t.join();
        EXPECT_TRUE(mutex.isCreated()); // leak checking catches a loser's block left behind
    }
}

TEST(UncheckedMutex, GuardsACounterAcrossThreads) {
    UncheckedMutex mutex;
    mutex.lazyThreadSafeInitialization();
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i) {
                MutexLocker hold(mutex);
                ++counter;
            }
        });
    for (std::thread& t : threads) t.join();
    // 40000 is four threads times 10000 increments; any update lost under the lock would fall
    // short.
    EXPECT_EQ(counter, 40000);
}

TEST(UncheckedMutexDeathTest, UseBeforeCreationIsAFatalStop) {
    UncheckedMutex mutex;
    EXPECT_DEATH(mutex.lock(), "mutex locked before it was created");
}

} // namespace
} // namespace mivra
