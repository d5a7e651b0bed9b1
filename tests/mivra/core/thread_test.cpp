/*
 * Tests ThreadPool: how many workers it starts from the sysctl core count and its numThreads and
 * maxThreads arguments; that parallelFor and parallelForAsync run each index once with a worker
 * index in range; and what happens when workers cannot start or a task runs out of memory. It also
 * maps kern.osrelease strings to MacOSVersion. SystemAnswers and both refusal classes install an
 * override on construction and remove it on destruction, so each lasts only as long as its local
 * object.
 */
#include "mivra/core/thread.h"

#include "mivra/core/outofmemory.h"
#include "platform/system/sysctl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

namespace mivra {
namespace {

// Replaces the system's answers for one test.
class SystemAnswers {
public:
    // Restores every overridden sysctl answer when the object goes out of scope, so each case
    // starts afresh.
    ~SystemAnswers() { standin_sysctl_restore(); }
    void coreCount(int32_t cores) { standin_sysctl_override("machdep.cpu.core_count", &cores, sizeof cores); }
    // A null value of size zero makes the core-count query fail.
    void noCoreCount() { standin_sysctl_override("machdep.cpu.core_count", nullptr, 0); }
    void osRelease(const char* text) { standin_sysctl_override("kern.osrelease", text, std::strlen(text) + 1); }
    void noOSRelease() { standin_sysctl_override("kern.osrelease", nullptr, 0); }
};

TEST(ThreadPool, WorkerCountFollowsCoresAndCap) {
    struct Case {
        int cores; // -1: the query fails
        int numThreads, maxThreads;
        int expected;
    };
    const Case cases[] = {
        {2, 0, 3, 2}, {8, 0, 3, 3}, {8, 0, 0, 8}, {8, 5, 0, 5}, {8, 5, 2, 2}, {-1, 0, 3, 0}, {0, 0, 3, 0},
    };
    for (const Case& c : cases) {
        SystemAnswers answers;
        if (c.cores < 0)
            answers.noCoreCount();
        else
            answers.coreCount(c.cores);
        ThreadPool pool(c.numThreads, c.maxThreads, 0);
        EXPECT_EQ(pool.numThreads(), c.expected) << c.cores << " cores, (" << c.numThreads << ", " << c.maxThreads << ")";
    }
}

TEST(ThreadPool, RunsEachIterationOnceWithAWorkerIndex) {
    ThreadPool pool(3, 0, 0);
    for (int count : {0, 2, 3, 10, 257}) {
        // One extra counter past the end must stay at zero, catching an index equal to count.
        std::vector<std::atomic<int>> runs(size_t(count) + 1);
        std::atomic<bool> badThread{false};
        pool.parallelFor(count, [&](int i, int thread) {
            runs[size_t(i)].fetch_add(1);
            if (thread < 0 || thread >= 3) badThread = true;
        });
        for (int i = 0; i < count; ++i) EXPECT_EQ(runs[size_t(i)].load(), 1) << "index " << i << " of " << count;
        EXPECT_EQ(runs[size_t(count)].load(), 0);
        EXPECT_FALSE(badThread.load());
    }
}

TEST(ThreadPool, ALoopOfOneRunsOnTheCaller) {
    ThreadPool pool(3, 0, 0);
    std::thread::id ranOn;
    int threadIndex = -1;
    pool.parallelFor(1, [&](int, int thread) {
        ranOn = std::this_thread::get_id();
        threadIndex = thread;
    });
    // A single iteration runs on the calling thread as worker 0.
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_EQ(threadIndex, 0);
}

TEST(ThreadPool, APoolWithoutWorkersRunsLoopsOnTheCaller) {
    SystemAnswers answers;
    answers.noCoreCount();
    ThreadPool pool(0, 3, 0);
    ASSERT_EQ(pool.numThreads(), 0);
    std::vector<int> order;
    // With no workers every iteration runs in order on the caller, so a plain vector is appended
    // without locking, and the async loop follows in order too.
    pool.parallelFor(5, [&](int i, int thread) {
        EXPECT_EQ(thread, 0);
        order.push_back(i);
    });
    pool.parallelForAsync(2, [&](int i, int) { order.push_back(10 + i); });
    pool.waitForCompletion();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 10, 11}));
}

TEST(ThreadPool, AsyncLoopCompletesByWaitForCompletion) {
    ThreadPool pool(2, 0, 64 * 1024);
    pool.waitForCompletion(); // nothing started: returns at once
    std::atomic<int> sum{0};
    auto body = [&](int i, int) { sum.fetch_add(i); };
    pool.parallelForAsync(100, body);
    pool.waitForCompletion();
    EXPECT_EQ(sum.load(), 4950);
    pool.waitForCompletion();
}

TEST(ThreadPool, DestructionFinishesWorkHandedOut) {
    std::atomic<int> runs{0};
    auto body = [&](int, int) { runs.fetch_add(1); };
    {
        ThreadPool pool(3, 0, 0);
        // The pool is destroyed with the async loop perhaps still running; all 50 runs must have
        // happened by the time the destructor returns.
        pool.parallelForAsync(50, body);
    }
    EXPECT_EQ(runs.load(), 50);
}

// ---- Running out ----------------------------------------------------------------------------------

// Refuses the starts of workers from `firstRefused` on while it lives.
class RefusingStarts {
public:
    explicit RefusingStarts(int firstRefused) {
        first() = firstRefused;
        // The refusal callback is a captureless lambda, so the threshold lives in a function-local
        // static rather than in the object.
        setThreadStartRefusal([](int worker) { return worker >= first(); });
    }
    ~RefusingStarts() { setThreadStartRefusal(nullptr); }

private:
    static int& first() {
        static int value = 0;
        return value;
    }
};

TEST(ThreadPool, AWorkerThatCannotStartLeavesThePoolWithThoseStartedBefore) {
    struct Case {
        int firstRefused, expected;
    };
    for (const Case c : {Case{1, 1}, Case{2, 2}, Case{0, 0}}) {
        RefusingStarts refusing(c.firstRefused);
        ThreadPool pool(3, 0, 0);
        EXPECT_EQ(pool.numThreads(), c.expected) << "starts refused from worker " << c.firstRefused;
        std::vector<std::atomic<int>> runs(10);
        std::atomic<bool> badThread{false};
        std::atomic<bool> onCaller{true};
        const std::thread::id caller = std::this_thread::get_id();
        pool.parallelFor(10, [&](int i, int thread) {
            runs[size_t(i)].fetch_add(1);
            // With no workers the caller runs everything as thread 0, so the allowed range is at
            // least one index wide.
            if (thread < 0 || thread >= std::max(c.expected, 1)) badThread = true;
            if (std::this_thread::get_id() != caller) onCaller = false;
        });
        for (int i = 0; i < 10; ++i) EXPECT_EQ(runs[size_t(i)].load(), 1) << "index " << i;
        EXPECT_FALSE(badThread.load());
        if (c.expected == 0) {
            EXPECT_TRUE(onCaller.load()) << "no worker: the caller runs the loop";
        }
    }
}

// A task that asks for exactly this many bytes is refused them.
constexpr size_t kRefusedBytes = 654321;

class RefusingThatSize {
public:
    // Only a request of exactly kRefusedBytes fails, so the pool's own allocations and the other
    // tasks are unaffected.
    RefusingThatSize() { setAllocationRefusal([](size_t bytes) { return bytes == kRefusedBytes; }); }
    ~RefusingThatSize() { setAllocationRefusal(nullptr); }
};

TEST(ThreadPool, ATaskRunningOutInsideTheCallersScopeEndsAloneAndTheWaitThrows) {
    ThreadPool pool(3, 0, 0);
    RefusingThatSize refusing;
    // While this ReportOutOfMemory object lives, running out throws std::bad_alloc out of the loop
    // rather than stopping the process, as the death test below shows for the case without it.
    ReportOutOfMemory reported;
    for (int failing : {0, 5, 9}) {
        std::vector<std::atomic<int>> done(10);
        EXPECT_THROW(pool.parallelFor(10,
                                      [&](int i, int) {
                                          // The failing task is the first, a middle and the last
                                          // index in turn.
                                          if (i == failing) std::free(checkedMalloc(kRefusedBytes));
                                          done[size_t(i)].fetch_add(1);
                                      }),
                     std::bad_alloc)
            << "task " << failing;
        // Only the failing task stops early; every other index still runs once.
        for (int i = 0; i < 10; ++i) EXPECT_EQ(done[size_t(i)].load(), i == failing ? 0 : 1) << "task " << i;
        // The next loop runs as usual.
        std::atomic<int> runs{0};
        pool.parallelFor(4, [&](int, int) { runs.fetch_add(1); });
        EXPECT_EQ(runs.load(), 4);
    }
}

TEST(ThreadPoolDeathTest, ATaskRunningOutOfALoopStartedOutsideAScopeStops) {
    EXPECT_DEATH(
        {
            ThreadPool pool(3, 0, 0);
            RefusingThatSize refusing;
            pool.parallelFor(6, [](int i, int) {
                // With no ReportOutOfMemory in scope, the refusal ends the process with the
                // out-of-memory message.
                if (i == 4) std::free(checkedMalloc(kRefusedBytes));
            });
        },
        "fatal: out of memory");
}

// Many short loops back to back, as the editor's drawing issues them.
TEST(ThreadPoolStress, ManyLoopsBackToBack) {
    ThreadPool pool(3, 0, 0);
    std::vector<int> perIndex(64, 0);
    for (int loop = 0; loop < 2000; ++loop) {
        // Counts cycle from 2 to 63, within perIndex's 64 slots; perIndex has no lock, so the
        // total matches only if no index runs twice and each loop finishes before the next starts.
        int count = 2 + loop % 62;
        pool.parallelFor(count, [&](int i, int) { perIndex[size_t(i)] += 1; });
    }
    int total = 0;
    for (int v : perIndex) total += v;
    int expected = 0;
    for (int loop = 0; loop < 2000; ++loop) expected += 2 + loop % 62;
    EXPECT_EQ(total, expected);
}

TEST(MacOSVersion, MapsTheKernelRelease) {
    struct Case {
        const char* release; // null: the query fails
        MacOSVersion expected;
    };
    // Release 19 maps to 10.15, 20 to 11, 21 to 12; 11 and 12 give 10.7 and 10.8, and 0.1.2 also
    // gives 10.7. Major 100 comes from 22.1.0, two-part "21.6", text without digits, an empty
    // answer or a failed query.
    const Case cases[] = {
        {"19.6.0", {10, 15}}, {"21.1.0", {12, 0}}, {"22.1.0", {100, 0}}, {"11.4.2", {10, 7}},
        {"12.0.0", {10, 8}},  {"20.6.0", {11, 0}}, {"0.1.2", {10, 7}},   {"21.6", {100, 0}},
        {"Darwin", {100, 0}}, {"", {100, 0}},      {nullptr, {100, 0}},
    };
    for (const Case& c : cases) {
        SystemAnswers answers;
        if (c.release)
            answers.osRelease(c.release);
        else
            answers.noOSRelease();
        MacOSVersion v = getMacOSVersion();
        EXPECT_EQ(v.major, c.expected.major) << (c.release ? c.release : "(none)");
        EXPECT_EQ(v.minor, c.expected.minor) << (c.release ? c.release : "(none)");
    }
    // Once the last SystemAnswers is gone, the default release maps to major 12.
    EXPECT_EQ(getMacOSVersion().major, 12) << "the stand-in answers a macOS-style release";
}

} // namespace
} // namespace mivra
