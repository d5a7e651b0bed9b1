#pragma once
// `LockedQueue`: a bounded queue for any number of producers and one consumer.
//
// Two counting semaphores count free slots and stored elements; the mutex guards only the ring
// indices, so a consumer polling with `tryPopFront` never waits. `pushBack` blocks while the
// queue is full, which suits a producer that also drains the queue; a host thread whose
// consumer may never run (an audio thread that is not rendering) uses `tryPushBack` instead.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <type_traits>

#include "mivra/core/fatal.h"
#include "mivra/core/semaphore.h"
#include "mivra/core/sync.h"

namespace mivra {

template <typename T>
class LockedQueue {
    static_assert(std::is_default_constructible_v<T> && std::is_copy_assignable_v<T>);

public:
    explicit LockedQueue(size_t capacity) : capacity_(capacity) {
        if (capacity_ != 0) {
            ring_ = static_cast<T*>(std::malloc(capacity_ * sizeof(T)));
            if (ring_ == nullptr) fatalStop("out of memory");
            for (size_t i = 0; i < capacity_; ++i) new (ring_ + i) T();
        }
        lock_.lazyThreadSafeInitialization();
        itemsAvailable_.create(0);
        slotsFree_.create(static_cast<int>(capacity_));
    }

    LockedQueue(const LockedQueue&) = delete;
    LockedQueue& operator=(const LockedQueue&) = delete;

    ~LockedQueue() {
        itemsAvailable_.destroy();
        slotsFree_.destroy();
        lock_.destroy();
        for (size_t i = 0; i < capacity_; ++i) ring_[i].~T();
        std::free(ring_);
    }

    // Waits for a free slot, then appends.
    void pushBack(const T& element) {
        slotsFree_.wait();
        store(element);
    }

    // Appends when a slot is free; false (nothing stored) when the queue is full. Never blocks.
    bool tryPushBack(const T& element) {
        if (!slotsFree_.tryWait()) return false;
        store(element);
        return true;
    }

    // Takes the oldest element; false, with `element` set to T(), when the queue is empty.
    // Never blocks.
    bool tryPopFront(T& element) {
        element = T();
        if (!itemsAvailable_.tryWait()) return false;
        lock_.lock();
        element = ring_[readIndex_];
        readIndex_ = (readIndex_ + 1) % capacity_;
        count_ -= 1;
        lock_.unlock();
        slotsFree_.signal();
        return true;
    }

    // Removes every element without blocking.
    void clear() {
        while (itemsAvailable_.tryWait()) {
            lock_.lock();
            // Remove from the front, as a pop does: an element stored but not yet signalled by
            // a concurrent push stays where the next pop will look for it.
            readIndex_ = (readIndex_ + 1) % capacity_;
            count_ -= 1;
            lock_.unlock();
            slotsFree_.signal();
        }
    }

    size_t capacity() const { return capacity_; }

private:
    void store(const T& element) {
        lock_.lock();
        if (count_ == capacity_) { // only if the semaphores disagree with the ring
            readIndex_ = (readIndex_ + 1) % capacity_;
            count_ = capacity_ - 1;
        }
        ring_[(readIndex_ + count_) % capacity_] = element;
        count_ += 1;
        lock_.unlock();
        itemsAvailable_.signal();
    }

    uint64_t capacity_;
    T* ring_ = nullptr;
    uint64_t readIndex_ = 0;
    uint64_t count_ = 0;
    UncheckedMutex lock_;
    CountingSemaphore itemsAvailable_;
    CountingSemaphore slotsFree_;
};

} // namespace mivra
