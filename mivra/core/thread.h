#pragma once
// `ThreadPool`: a fixed set of workers that run the iterations of a parallel loop; the only
// place where the plug-in creates threads. Also the operating system's version.
//
// The caller hands out a loop; workers take iterations one by one under `workMutex` and count
// completions under `doneMutex`. Only one loop is in flight at a time. A loop of one iteration
// runs on the caller, and so does every loop of a pool without workers (when the core count
// could not be read, or no worker could be started), which would otherwise never complete.
//
// Running out of memory: a pool that cannot start all its workers runs with those it has. A loop
// started inside a ReportOutOfMemory scope runs its tasks inside one too; a task that runs out of
// memory ends there, and the caller's wait throws std::bad_alloc once every task is done.

#include <pthread.h>

#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "mivra/core/sync.h"

namespace mivra {

// A non-owning reference to a loop body called as body(taskIndex, threadIndex). The body must
// outlive the loop: for `parallelForAsync`, until `waitForCompletion` returns.
class ThreadPoolTask {
public:
    using Function = void (*)(void* context, int taskIndex, int threadIndex);

    ThreadPoolTask(Function function, void* context) : function_(function), context_(context) {}

    template <typename F>
        requires(!std::same_as<std::remove_cvref_t<F>, ThreadPoolTask> && std::invocable<F&, int, int>)
    ThreadPoolTask(F&& body) // NOLINT: a lambda converts implicitly
        : function_([](void* context, int taskIndex, int threadIndex) {
              (*static_cast<std::remove_reference_t<F>*>(context))(taskIndex, threadIndex);
          }),
          context_(const_cast<void*>(static_cast<const void*>(&body))) {}

    void operator()(int taskIndex, int threadIndex) const { function_(context_, taskIndex, threadIndex); }

private:
    Function function_;
    void* context_;
};

class ThreadPool {
public:
    // numThreads 0 asks the system for the processor cores; a non-zero maxThreads caps the
    // count; stackSize 0 keeps the system's default. The editor passes (0, 3, 0). Workers that
    // cannot be started are left out; memory that cannot be had is outOfMemory(), with nothing
    // left behind.
    explicit ThreadPool(int numThreads = 0, int maxThreads = 0, size_t stackSize = 0);
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;
    // Lets the workers finish any work handed out, then joins them.
    virtual ~ThreadPool();

    // Runs task(i, threadIndex) for i in [0, count) and returns when all are done.
    virtual void parallelFor(int count, ThreadPoolTask task);
    // Hands the iterations to the workers and returns at once.
    virtual void parallelForAsync(int count, ThreadPoolTask task);
    // Returns when the iterations of the last parallelForAsync are done.
    virtual void waitForCompletion();
    virtual int numThreads() const;

private:
    struct StartRecord {
        ThreadPool* pool;
        int index;
    };
    struct Worker {
        pthread_t handle;
        StartRecord* start;
        size_t stackSize;
    };

    static void* workerEntry(void* startRecord);
    bool startWorker(int index);
    void release(int records);
    void workerLoop(int threadIndex);
    void runTask(ThreadPoolTask task, int taskIndex, int threadIndex, bool reporting);

    Worker* threads_ = nullptr;
    int threadCount_ = 0;
    UncheckedMutex workMutex_;
    pthread_cond_t* workAvailable_ = nullptr;
    UncheckedMutex doneMutex_;
    pthread_cond_t* workDone_ = nullptr;
    ThreadPoolTask task_{nullptr, nullptr};
    int32_t taskCount_ = 0;
    int32_t nextTask_ = 0;
    int32_t completedTasks_ = 0;
    bool stopping_ = false;
    bool waiting_ = false;
    bool reporting_ = false;         // the loop was started inside a ReportOutOfMemory scope
    std::atomic<bool> failed_{false}; // a task of the loop ran out of memory
};

// Tests refuse worker starts on purpose: while a hook is set, a pool asks it before starting each
// worker (by index) and takes a true answer as the system's refusal. Returns the previous hook.
using ThreadStartRefusal = bool (*)(int workerIndex);
ThreadStartRefusal setThreadStartRefusal(ThreadStartRefusal hook);

// The processor cores the system reports ("machdep.cpu.core_count"); 0 when it cannot tell.
int processorCoreCount();

struct MacOSVersion {
    int32_t major;
    int32_t minor;
};

// From the kernel release ("kern.osrelease", "21.6.0" is 12.0); 100.0, newer than everything,
// when the release cannot be read or is newer than the versions known here.
MacOSVersion getMacOSVersion();

} // namespace mivra
