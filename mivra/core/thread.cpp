/*
 * Implements the worker pool and two system queries made through sysctlbyname. The constructor
 * creates the two mutexes and conditions, then starts workers one by one; each worker enters
 * workerLoop through a start record that names its pool and index. parallelForAsync publishes a
 * loop under workMutex and wakes the workers. The workers claim indices under that mutex and count
 * completions under doneMutex, and the last completion signals the caller blocked in
 * waitForCompletion. The destructor sets stopping_, wakes every worker and joins them before
 * freeing everything.
 */
#include "mivra/core/thread.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "mivra/core/fatal.h"
#include "mivra/core/log.h"
#include "mivra/core/nogc.h"
#include "mivra/core/outofmemory.h"
#include "platform/system/sysctl.h"

namespace mivra {

namespace {

pthread_cond_t* createCondition() {
    auto* condition = static_cast<pthread_cond_t*>(allocateSyncObjectBlock(sizeof(pthread_cond_t)));
    if (pthread_cond_init(condition, nullptr) != 0) fatalStop("condition variable creation failed");
    return condition;
}

void destroyCondition(pthread_cond_t* condition) {
    if (condition == nullptr) return;
    pthread_cond_destroy(condition);
    freeSyncObjectBlock(condition);
}

void check(int result, const char* what) {
    if (result != 0) fatalStop(what);
}

std::atomic<ThreadStartRefusal> startRefusal{nullptr};

bool refusedStart(int workerIndex) {
    const ThreadStartRefusal hook = startRefusal.load(std::memory_order_relaxed);
    return hook != nullptr && hook(workerIndex);
}

} // namespace

ThreadStartRefusal setThreadStartRefusal(ThreadStartRefusal hook) { return startRefusal.exchange(hook); }

int processorCoreCount() {
    int32_t cores = 0;
    size_t size = sizeof cores;
    // A failed query, or a reply of an unexpected size, reads as zero cores, which leaves the pool
    // without workers.
    if (sysctlbyname("machdep.cpu.core_count", &cores, &size, nullptr, 0) != 0 || size != sizeof cores) return 0;
    return cores < 0 ? 0 : cores;
}

ThreadPool::ThreadPool(int numThreads, int maxThreads, size_t stackSize) {
    const int available = numThreads > 0 ? numThreads : processorCoreCount();
    // With numThreads 0 on 8 cores, maxThreads 3 gives 3, while maxThreads 0 or 12 gives 8.
    const int wanted = std::max((maxThreads > 0 && maxThreads < available) ? maxThreads : available, 0);
    try {
        workMutex_.lazyThreadSafeInitialization();
        workAvailable_ = createCondition();
        doneMutex_.lazyThreadSafeInitialization();
        workDone_ = createCondition();
        if (wanted == 0) return;
        threads_ = static_cast<Worker*>(checkedCalloc(size_t(wanted), sizeof(Worker)));
        for (int i = 0; i < wanted; ++i) {
            threads_[i].start = mallocNew<StartRecord>(StartRecord{this, i});
            threads_[i].stackSize = stackSize;
        }
    } catch (...) {
        // A throw from any step above frees what had been created, through release, before
        // rethrowing.
        release(wanted);
        throw;
    }
    // A worker that cannot start leaves the pool with those started before it (none: the caller
    // runs every loop itself).
    while (threadCount_ < wanted && startWorker(threadCount_)) ++threadCount_;
    if (threadCount_ < wanted) debugLogf("ThreadPool: %d of %d workers started", threadCount_, wanted);
    // Records of workers that never started are freed here, so later release calls free only the
    // first threadCount_.
    for (int i = threadCount_; i < wanted; ++i) destroyFree(threads_[i].start);
    if (threadCount_ == 0) {
        std::free(threads_);
        threads_ = nullptr;
    }
}

bool ThreadPool::startWorker(int index) {
    if (refusedStart(index)) return false;
    Worker& worker = threads_[index];
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    // Requested sizes below PTHREAD_STACK_MIN are raised to it; a size of 0 skips the attribute
    // and keeps the system default.
    const size_t stack = worker.stackSize < size_t(PTHREAD_STACK_MIN) ? size_t(PTHREAD_STACK_MIN) : worker.stackSize;
    const bool started = (worker.stackSize == 0 || pthread_attr_setstacksize(&attributes, stack) == 0) &&
                         pthread_create(&worker.handle, &attributes, workerEntry, worker.start) == 0;
    pthread_attr_destroy(&attributes);
    return started;
}

ThreadPool::~ThreadPool() {
    if (threadCount_ > 0) {
        // stopping_ is set under workMutex so that a worker cannot check it and then sleep past
        // the broadcast.
        workMutex_.lock();
        stopping_ = true;
        workMutex_.unlock();
        check(pthread_cond_broadcast(workAvailable_), "condition broadcast failed");
        for (int i = 0; i < threadCount_; ++i) check(pthread_join(threads_[i].handle, nullptr), "thread join failed");
    }
    release(threadCount_);
}

// Frees the first `records` start records, the worker array, the conditions and the mutexes.
void ThreadPool::release(int records) {
    for (int i = 0; threads_ != nullptr && i < records; ++i) destroyFree(threads_[i].start);
    std::free(threads_);
    threads_ = nullptr;
    destroyCondition(workAvailable_);
    destroyCondition(workDone_);
    workAvailable_ = workDone_ = nullptr;
    workMutex_.destroy();
    doneMutex_.destroy();
}

void* ThreadPool::workerEntry(void* startRecord) {
    auto* start = static_cast<StartRecord*>(startRecord);
    start->pool->workerLoop(start->index);
    return nullptr;
}

void ThreadPool::workerLoop(int threadIndex) {
    workMutex_.lock();
    for (;;) {
        // Claims the next index while holding workMutex, so each index runs exactly once across
        // all workers.
        int n = nextTask_;
        if (n < taskCount_) {
            nextTask_ = n + 1;
            // The loop fields are copied while the lock is held, because they are written under
            // workMutex.
            ThreadPoolTask task = task_;
            const bool reporting = reporting_;
            workMutex_.unlock();
            runTask(task, n, threadIndex, reporting);
            doneMutex_.lock();
            completedTasks_ += 1;
            // Only the last completion can end the caller's wait: waking it for every
            // iteration would cost a context switch each.
            bool last = completedTasks_ == taskCount_;
            doneMutex_.unlock();
            if (last) check(pthread_cond_signal(workDone_), "condition signal failed");
            workMutex_.lock();
        } else if (stopping_) {
            workMutex_.unlock();
            return;
        } else {
            // The wait releases workMutex and retakes it on wakeup; the loop then checks again for
            // work or stopping, which also covers spurious wakeups.
            check(pthread_cond_wait(workAvailable_, workMutex_.handle()), "condition wait failed");
        }
    }
}

// Running out of memory ends the task alone; the caller, in a scope of its own since it started
// the loop in one, hears it when it waits.
void ThreadPool::runTask(ThreadPoolTask task, int taskIndex, int threadIndex, bool reporting) {
    if (!reporting) {
        task(taskIndex, threadIndex);
        return;
    }
    ReportOutOfMemory reported;
    try {
        task(taskIndex, threadIndex);
    } catch (const std::bad_alloc&) {
        failed_.store(true, std::memory_order_relaxed); // published by the completion count's lock
    }
}

void ThreadPool::parallelForAsync(int count, ThreadPoolTask task) {
    if (count <= 0) return;
    if (threadCount_ == 0) {
        for (int i = 0; i < count; ++i) task(i, 0);
        return;
    }
    workMutex_.lock();
    task_ = task;
    reporting_ = reportingOutOfMemory();
    taskCount_ = count;
    nextTask_ = 0;
    completedTasks_ = 0;
    workMutex_.unlock();
    // With fewer iterations than workers, only that many workers are woken, one signal each,
    // instead of waking every worker to find nothing.
    if (threadCount_ > count) {
        for (int i = 0; i < count; ++i) check(pthread_cond_signal(workAvailable_), "condition signal failed");
    } else {
        check(pthread_cond_broadcast(workAvailable_), "condition broadcast failed");
    }
    // Because the earlier returns skip this, waitForCompletion does nothing after a loop that ran
    // inline or had a count of 0.
    waiting_ = true;
}

void ThreadPool::waitForCompletion() {
    if (!waiting_) return;
    doneMutex_.lock();
    // Loops because a condition wait may return without a signal.
    while (completedTasks_ < taskCount_)
        check(pthread_cond_wait(workDone_, doneMutex_.handle()), "condition wait failed");
    waiting_ = false;
    doneMutex_.unlock();
    // Clears the flag before reporting, so the next loop starts clean; outOfMemory is reached only
    // after every task has finished.
    if (failed_.exchange(false, std::memory_order_relaxed)) outOfMemory();
}

void ThreadPool::parallelFor(int count, ThreadPoolTask task) {
    // A single iteration runs on the caller with thread index 0, which skips the wake-up round
    // trip.
    if (count == 1) {
        task(0, 0);
        return;
    }
    parallelForAsync(count, task);
    waitForCompletion();
}

int ThreadPool::numThreads() const { return threadCount_; }

MacOSVersion getMacOSVersion() {
    constexpr MacOSVersion kUnknown{100, 0};
    char release[256] = {};
    size_t size = sizeof release - 1; // keeps a terminating zero
    if (sysctlbyname("kern.osrelease", release, &size, nullptr, 0) != 0) return kUnknown;
    int kernel = 0;
    int minor = 0;
    int patch = 0;
    if (std::sscanf(release, "%d.%d.%d", &kernel, &minor, &patch) != 3) return kUnknown;
    if (kernel < 0) return kUnknown;
    // Release "19.6.0" gives 10.15 and "15.0.0" gives 10.11; every kernel up to 11 reads as 10.7.
    if (kernel <= 11) return {10, 7};
    if (kernel <= 19) return {10, kernel - 4};
    if (kernel == 20) return {11, 0};
    if (kernel == 21) return {12, 0};
    return kUnknown;
}

} // namespace mivra
