/*
 * Checks that a semaphore wait survives signal interruptions. A thread blocks on a zero-count
 * CountingSemaphore and receives SIGUSR1 five times, through a handler installed without
 * SA_RESTART. It must stay blocked until signal() hands it the one count.
 */
#include "mivra/core/semaphore.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace mivra {
namespace {

void ignoreSignal(int) {}

TEST(CountingSemaphore, AWaitInterruptedByASignalIsRetried) {
    struct sigaction action = {};
    action.sa_handler = ignoreSignal; // no SA_RESTART: the system wait returns EINTR
    struct sigaction previous;
    ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);

    CountingSemaphore semaphore;
    semaphore.create(0);
    std::atomic<bool> woke{false};
    std::atomic<pthread_t> waiterId{};
    std::thread waiter([&] {
        waiterId = pthread_self();
        semaphore.wait();
        woke = true;
    });
    while (waiterId.load() == pthread_t{}) std::this_thread::yield();
    for (int i = 0; i < 5; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        pthread_kill(waiterId.load(), SIGUSR1);
    }
    EXPECT_FALSE(woke.load()) << "an interruption is not a wake-up";
    semaphore.signal();
    waiter.join();
    EXPECT_TRUE(woke.load());
    EXPECT_FALSE(semaphore.tryWait());
    // Puts back the earlier SIGUSR1 action so later tests see the process's original handling.
    sigaction(SIGUSR1, &previous, nullptr);
}

} // namespace
} // namespace mivra
