/*
 * Allocates system mutexes and conditions in cache-line-aligned blocks and implements the
 * on-demand recursive mutex. Creation fully initialises a mutex before publishing it with a
 * compare-exchange, so a thread that sees a non-null handle sees a ready mutex. Lock, unlock and
 * try-lock only read the published handle.
 */
#include "mivra/core/sync.h"

#include "mivra/core/fatal.h"
#include "mivra/core/vec.h"

namespace mivra {

namespace {
constexpr size_t kSyncObjectAlignment = 64;
}

void* allocateSyncObjectBlock(size_t objectSize) {
    // size + 64 + 15 bytes, the object at the first 64-byte boundary leaving 16 bytes below it.
    return alignedReallocImpl(nullptr, objectSize, kSyncObjectAlignment);
}

void freeSyncObjectBlock(void* object) { alignedFree(object, kSyncObjectAlignment); }

void UncheckedMutex::lazyThreadSafeInitialization() {
    // Once a handle is published, later calls return here without allocating.
    if (handle_.load(std::memory_order_acquire) != nullptr) return;

    auto* mutex = static_cast<pthread_mutex_t*>(allocateSyncObjectBlock(sizeof(pthread_mutex_t)));
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    // Recursive, so a thread that already holds the lock may lock it again without deadlocking;
    // each lock needs a matching unlock.
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);

    pthread_mutex_t* expected = nullptr;
    if (!handle_.compare_exchange_strong(expected, mutex, std::memory_order_acq_rel)) {
        pthread_mutex_destroy(mutex); // another thread installed its mutex first
        freeSyncObjectBlock(mutex);
    }
}

void UncheckedMutex::lock() {
    pthread_mutex_t* mutex = handle();
    fatalUnless(mutex != nullptr, "mutex locked before it was created");
    if (pthread_mutex_lock(mutex) != 0) fatalStop("mutex lock failed");
}

void UncheckedMutex::unlock() {
    pthread_mutex_t* mutex = handle();
    fatalUnless(mutex != nullptr, "mutex unlocked before it was created");
    if (pthread_mutex_unlock(mutex) != 0) fatalStop("mutex unlock failed");
}

bool UncheckedMutex::tryLock() {
    pthread_mutex_t* mutex = handle();
    fatalUnless(mutex != nullptr, "mutex try-locked before it was created");
    return pthread_mutex_trylock(mutex) == 0;
}

void UncheckedMutex::destroy() {
    pthread_mutex_t* mutex = handle_.load(std::memory_order_acquire);
    if (mutex == nullptr) return;
    // Only the thread whose exchange clears the handle destroys the mutex; a thread that loses to
    // a concurrent destroy returns without touching it.
    if (!handle_.compare_exchange_strong(mutex, nullptr, std::memory_order_acq_rel)) return;
    pthread_mutex_destroy(mutex);
    freeSyncObjectBlock(mutex);
}

} // namespace mivra
