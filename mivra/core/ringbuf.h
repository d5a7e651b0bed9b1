#pragma once
// `TimedFIFO`: a ring between one producer (the audio thread) and one slow reader (the editor),
// where the reader drops elements at the rate the producer makes them, so that what it reads
// is always recent.
//
// Neither side ever waits: both only try-lock, a busy producer drops its element and a busy
// reader reads nothing (its elapsed time keeps accumulating). The reader drops 1 % faster than
// the producer's declared rate so that the ring drains rather than fills. The fields are public:
// the editor's feedback code takes the lock itself and stores with `storeLocked`.
//
// `readIndex` and `writeCounter` grow forever and wrap; they are unsigned and used masked.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "mivra/core/fatal.h"
#include "mivra/core/sync.h"
#include "mivra/core/vec.h"

namespace mivra {

template <typename T>
struct TimedFIFO {
    static_assert(std::is_trivially_copyable_v<T>, "elements are copied bytewise into the ring");

    TimedFIFO() = default;
    TimedFIFO(const TimedFIFO&) = delete;
    TimedFIFO& operator=(const TimedFIFO&) = delete;
    ~TimedFIFO() { alignedFree(ring, 1); }

    // `capacity` and `subsampling` are powers of two (capacity may be 0). May run again: the
    // ring is reused and a fresh mutex replaces the old one.
    void initialize(int newCapacity, int subsampling) {
        fatalUnless(newCapacity >= 0 && (newCapacity & (newCapacity - 1)) == 0, "FIFO capacity is not a power of two");
        fatalUnless(subsampling > 0 && (subsampling & (subsampling - 1)) == 0, "FIFO subsampling is not a power of two");
        indexMask = uint32_t(newCapacity) - 1;
        subsamplingMask = uint32_t(subsampling) - 1;
        invSubsampling = 1.0f / float(subsampling);
        count = 0;
        readIndex = 0;
        writeCounter = 0;
        if (newCapacity == 0) {
            alignedFree(ring, 1);
            ring = nullptr;
        } else {
            void* grown = alignedReallocImpl(ring, size_t(newCapacity) * sizeof(T), 1);
            if (grown == nullptr) fatalStop("out of memory");
            ring = static_cast<T*>(grown);
        }
        capacity = uint64_t(newCapacity);
        lock.destroy();
        lock.lazyThreadSafeInitialization();
        elapsedSeconds = 0;
        dropCarry = 0;
    }

    // Producer side: never waits; the element is dropped when the reader holds the lock.
    void push(const T& element, float itemsPerSecond) {
        T copy = element;
        rate.exchange(itemsPerSecond);
        if (!lock.tryLock()) return;
        storeLocked(copy);
        lock.unlock();
    }

    // The store of a push, with the lock already held by the caller. With the ring full the
    // oldest element is overwritten.
    void storeLocked(const T& element) {
        writeCounter += 1;
        if ((writeCounter & subsamplingMask) != 0 || capacity == 0) return;
        ring[(uint32_t(count) + readIndex) & indexMask] = element;
        if (uint64_t(count) < capacity)
            count += 1;
        else
            readIndex += 1;
    }

    // Reader side: copies up to `outputLength` of the oldest elements, oldest first, then drops
    // as many elements as the producer made since the last drop (never leaving fewer than
    // `keepAtLeast`, or than all but the newest read when fewer were read). Returns the number
    // copied; 0 when the lock is busy or the ring is empty.
    int readOldestDataAndDropSome(T* output, size_t outputLength, double elapsed, int keepAtLeast) {
        elapsedSeconds += elapsed * 1.01;
        if (!lock.tryLock()) return 0;
        int n = count < 0 ? 0 : (uint64_t(count) < outputLength ? count : int(outputLength));
        if (n == 0) {
            lock.unlock();
            return 0;
        }
        for (int i = 0; i < n; ++i) output[i] = ring[(readIndex + uint32_t(i)) & indexMask];
        int keep = n > keepAtLeast ? keepAtLeast : n - 1;
        double d = double(rate.load()) * elapsedSeconds * double(invSubsampling) + double(dropCarry);
        double most = double(count - keep);
        if (d > most) d = most;
        if (!(d > 0)) d = 0; // also catches a NaN rate
        int drop = int(d);
        dropCarry = float(d - drop);
        elapsedSeconds = 0;
        count -= drop;
        readIndex += uint32_t(drop);
        lock.unlock();
        return n;
    }

    uint64_t capacity = 0;        // slots, a power of two
    T* ring = nullptr;            // owned
    int32_t count = 0;            // stored elements
    uint32_t readIndex = 0;       // oldest element, used masked
    uint32_t writeCounter = 0;    // locked write attempts, for subsampling
    std::atomic<float> rate{44100.0f}; // elements the producer makes per second
    uint32_t indexMask = 0;       // capacity - 1
    uint32_t subsamplingMask = 0; // subsampling - 1
    float invSubsampling = 1.0f;
    UncheckedMutex lock;
    double elapsedSeconds = 0;    // reader time since the last drop
    float dropCarry = 0;          // fraction of the last drop, carried to the next
};

} // namespace mivra
