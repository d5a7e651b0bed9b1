#pragma once
// Aligned reallocation, the growable array `Vec`, and `MergedAllocation`.
//
// A block with alignment above 1 carries a 16-byte header just below the address handed out:
// at -8 the raw address the system allocator returned (to free it), at -16 the size requested
// when the block was made. Reallocation keeps a block while the new request is not larger than
// the old one and more than a quarter of it, so buffers resized on every reset keep their memory.
// Alignment 1 means a plain system block with no header.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "mivra/core/fatal.h"
#include "mivra/core/outofmemory.h"

namespace mivra {

// Returns the new aligned address for `size` bytes. Out of memory (alignment above 1) is
// outOfMemory(): fatal, or thrown inside a ReportOutOfMemory scope; the old block is kept then.
void* alignedReallocImpl(void* aligned, size_t size, size_t alignment);

// Frees a block made by alignedReallocImpl with the same alignment; null is ignored.
void alignedFree(void* aligned, size_t alignment) noexcept;

// Growable array with an explicit alignment, owning its memory. Elements are moved by
// reallocation, so they must be trivially copyable. Indices are not checked.
template <typename T>
class Vec {
    static_assert(std::is_trivially_copyable_v<T>, "Vec moves its elements bytewise");

public:
    Vec() = default;
    explicit Vec(size_t alignment) : alignment_(alignment) {}
    Vec(const Vec&) = delete;
    Vec& operator=(const Vec&) = delete;
    Vec(Vec&& other) noexcept { swap(other); }
    Vec& operator=(Vec&& other) noexcept {
        if (this != &other) {
            Vec dropped(std::move(other));
            swap(dropped);
        }
        return *this;
    }
    ~Vec() { freeStorage(); }

    size_t length() const { return length_; }
    size_t size() const { return length_; }
    bool empty() const { return length_ == 0; }
    size_t capacity() const { return capacity_; }
    size_t alignment() const { return alignment_; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }
    T* begin() { return data_; }
    T* end() { return data_ + length_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + length_; }
    T& back() { return data_[length_ - 1]; }

    void pushBack(const T& element) {
        T copy = element; // the element may live inside our own storage
        growFor(length_ + 1);
        data_[length_++] = copy;
    }

    // Appends `count` elements.
    void append(const T* elements, size_t count) {
        if (count == 0) return;
        growFor(length_ + count);
        std::memmove(data_ + length_, elements, count * sizeof(T));
        length_ += count;
    }

    // Reallocates to exactly n elements when they do not fit; new elements are left to the caller.
    void resize(size_t n) {
        if (capacity_ < n) reallocateTo(n);
        length_ = n;
    }

    // Makes room for n elements without changing the length.
    void reserve(size_t n) {
        if (capacity_ < n) reallocateTo(n);
    }

    void clear() { length_ = 0; }

    // First position holding an identical element, or -1.
    ptrdiff_t find(const T& element) const {
        for (size_t i = 0; i < length_; ++i)
            if (data_[i] == element) return static_cast<ptrdiff_t>(i);
        return -1;
    }

    // Copies the last element into `position`; order is not kept.
    void removeSwapLast(size_t position) {
        data_[position] = data_[length_ - 1];
        --length_;
    }

    // Hands the storage to the caller, who frees it with alignedFree(pointer, alignment()).
    // The Vec is left empty.
    T* takeData(size_t* outLength = nullptr) {
        T* taken = data_;
        if (outLength) *outLength = length_;
        data_ = nullptr;
        length_ = 0;
        capacity_ = 0;
        return taken;
    }

    void swap(Vec& other) noexcept {
        std::swap(length_, other.length_);
        std::swap(data_, other.data_);
        std::swap(capacity_, other.capacity_);
        std::swap(alignment_, other.alignment_);
    }

private:
    // Growth rule: triple small arrays (up to 4096 bytes), then grow by 1 + 1/2 + 1/8.
    void growFor(size_t n) {
        if (capacity_ >= n) return;
        size_t newCapacity = (n * sizeof(T) <= 4096) ? 3 * n : n + n / 2 + n / 8;
        reallocateTo(newCapacity);
    }

    void reallocateTo(size_t n) {
        if (n > SIZE_MAX / sizeof(T)) outOfMemory(); // the byte count would wrap
        void* p = alignedReallocImpl(data_, n * sizeof(T), alignment_);
        if (p == nullptr && n != 0) outOfMemory(); // the old block is kept
        data_ = static_cast<T*>(p);
        capacity_ = n;
    }

    void freeStorage() {
        alignedFree(data_, alignment_);
        data_ = nullptr;
        capacity_ = 0;
    }

    uint64_t length_ = 0;
    T* data_ = nullptr;
    uint64_t capacity_ = 0;
    uint64_t alignment_ = 1;
};

// Lays out many aligned arrays in one block by running the same layout routine twice:
// once to measure (from a null base), once to hand out real addresses.
//
//   merged.layout([&](MergedAllocation& m) { m.allocArray(a, n, 32); m.allocArray(b, k); });
class MergedAllocation {
public:
    static constexpr size_t kBaseAlignment = 32;

    MergedAllocation() = default;
    MergedAllocation(const MergedAllocation&) = delete;
    MergedAllocation& operator=(const MergedAllocation&) = delete;
    ~MergedAllocation() { alignedFree(base_, kBaseAlignment); }

    // Records the next `count` elements of T at `alignment` (a power of two, at most 32 for
    // the two passes to agree) into `array`.
    template <typename T>
    void allocArray(T*& array, size_t count, size_t alignment = alignof(T)) {
        cursor_ = (cursor_ + alignment - 1) & ~(uintptr_t(alignment) - 1);
        array = reinterpret_cast<T*>(cursor_);
        cursor_ += count * sizeof(T);
    }

    // The two passes, in order: measure, (re)allocate, place.
    template <typename Layout>
    void layout(Layout&& routine) {
        startMeasuring();
        routine(*this);
        allocate();
        routine(*this);
    }

    void startMeasuring() { cursor_ = 0; }

    // Allocates what the first pass measured and points the cursor at the block.
    void allocate() {
        size_t total = cursor_;
        if (total == 0) {
            alignedFree(base_, kBaseAlignment);
            base_ = nullptr;
        } else {
            base_ = alignedReallocImpl(base_, total, kBaseAlignment);
        }
        cursor_ = reinterpret_cast<uintptr_t>(base_);
    }

    void* base() const { return base_; }

private:
    void* base_ = nullptr;
    uintptr_t cursor_ = 0;
};

} // namespace mivra
