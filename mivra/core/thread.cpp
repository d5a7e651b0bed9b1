#include "mivra/core/thread.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "mivra/core/fatal.h"
#include "mivra/core/nogc.h"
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

} // namespace

int processorCoreCount() {
    int32_t cores = 0;
    size_t size = sizeof cores;
    if (sysctlbyname("machdep.cpu.core_count", &cores, &size, nullptr, 0) != 0 || size != sizeof cores) return 0;
    return cores < 0 ? 0 : cores;
}

ThreadPool::ThreadPool(int numThreads, int maxThreads, size_t stackSize) {
    workMutex_.lazyThreadSafeInitialization();
    workAvailable_ = createCondition();
    doneMutex_.lazyThreadSafeInitialization();
    workDone_ = createCondition();

    int available = numThreads > 0 ? numThreads : processorCoreCount();
    threadCount_ = (maxThreads > 0 && maxThreads < available) ? maxThreads : available;
    if (threadCount_ <= 0) {
        threadCount_ = 0;
        return;
    }

    threads_ = static_cast<Worker*>(std::calloc(size_t(threadCount_), sizeof(Worker)));
    if (threads_ == nullptr) fatalStop("out of memory");
    for (int i = 0; i < threadCount_; ++i) {
        threads_[i].start = mallocNew<StartRecord>(StartRecord{this, i});
        threads_[i].stackSize = stackSize;
    }
    for (int i = 0; i < threadCount_; ++i) {
        pthread_attr_t attributes;
        check(pthread_attr_init(&attributes), "thread creation failed");
        if (stackSize != 0)
            check(pthread_attr_setstacksize(&attributes, stackSize < size_t(PTHREAD_STACK_MIN) ? size_t(PTHREAD_STACK_MIN) : stackSize),
                  "thread creation failed");
        check(pthread_create(&threads_[i].handle, &attributes, workerEntry, threads_[i].start), "thread creation failed");
        pthread_attr_destroy(&attributes);
    }
}

ThreadPool::~ThreadPool() {
    if (threadCount_ > 0) {
        workMutex_.lock();
        stopping_ = true;
        workMutex_.unlock();
        check(pthread_cond_broadcast(workAvailable_), "condition broadcast failed");
        for (int i = 0; i < threadCount_; ++i) check(pthread_join(threads_[i].handle, nullptr), "thread join failed");
        for (int i = 0; i < threadCount_; ++i) destroyFree(threads_[i].start);
        std::free(threads_);
    }
    destroyCondition(workAvailable_);
    destroyCondition(workDone_);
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
        int n = nextTask_;
        if (n < taskCount_) {
            nextTask_ = n + 1;
            ThreadPoolTask task = task_;
            workMutex_.unlock();
            task(n, threadIndex);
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
            check(pthread_cond_wait(workAvailable_, workMutex_.handle()), "condition wait failed");
        }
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
    taskCount_ = count;
    nextTask_ = 0;
    completedTasks_ = 0;
    workMutex_.unlock();
    if (threadCount_ > count) {
        for (int i = 0; i < count; ++i) check(pthread_cond_signal(workAvailable_), "condition signal failed");
    } else {
        check(pthread_cond_broadcast(workAvailable_), "condition broadcast failed");
    }
    waiting_ = true;
}

void ThreadPool::waitForCompletion() {
    if (!waiting_) return;
    doneMutex_.lock();
    while (completedTasks_ < taskCount_)
        check(pthread_cond_wait(workDone_, doneMutex_.handle()), "condition wait failed");
    waiting_ = false;
    doneMutex_.unlock();
}

void ThreadPool::parallelFor(int count, ThreadPoolTask task) {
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
    if (kernel <= 11) return {10, 7};
    if (kernel <= 19) return {10, kernel - 4};
    if (kernel == 20) return {11, 0};
    if (kernel == 21) return {12, 0};
    return kUnknown;
}

} // namespace mivra
