#pragma once
// `UncheckedMutex`: a recursive mutex created on demand.
//
// The handle stays null until `lazyThreadSafeInitialization`, which several threads may race
// on: the loser of the compare-exchange destroys its own mutex. The mutex lives in a 64-byte
// aligned block with the same 16-byte header as an aligned block (raw address at -8, size at
// -16), so it never shares a cache line with its owner's hot fields. Lock and unlock failures
// are fatal stops; a busy try-lock is not an error.

#include <pthread.h>

#include <atomic>

namespace mivra {

class UncheckedMutex {
public:
    UncheckedMutex() = default;
    UncheckedMutex(const UncheckedMutex&) = delete;
    UncheckedMutex& operator=(const UncheckedMutex&) = delete;
    ~UncheckedMutex() { destroy(); }

    // Creates the mutex when the handle is null. Every owner calls this before the first lock.
    void lazyThreadSafeInitialization();

    void lock();
    void unlock();
    // True when the lock was taken; false when another thread holds it.
    bool tryLock();

    // Destroys the mutex if it exists; idempotent, and safe against a concurrent destroy.
    void destroy();

    bool isCreated() const { return handle_.load(std::memory_order_acquire) != nullptr; }
    // The system mutex, for waiting on a condition variable with it. Null until created.
    pthread_mutex_t* handle() const { return handle_.load(std::memory_order_acquire); }

private:
    std::atomic<pthread_mutex_t*> handle_{nullptr};
};

// Holds an `UncheckedMutex` for one scope.
class MutexLocker {
public:
    explicit MutexLocker(UncheckedMutex& mutex) : mutex_(mutex) { mutex_.lock(); }
    MutexLocker(const MutexLocker&) = delete;
    MutexLocker& operator=(const MutexLocker&) = delete;
    ~MutexLocker() { mutex_.unlock(); }

private:
    UncheckedMutex& mutex_;
};

// A system object (mutex, condition variable) in its own 64-byte aligned block with the aligned
// block header; null results are out-of-memory stops.
void* allocateSyncObjectBlock(size_t objectSize);
void freeSyncObjectBlock(void* object);

} // namespace mivra
