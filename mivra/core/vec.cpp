/*
 * Implements the blocks behind Vec and MergedAllocation. An aligned request over-allocates from
 * malloc and stores the raw address and the creation size just below the address it returns.
 * Reallocation either keeps the block, or allocates afresh, copies and frees the old raw block.
 * Alignment 1 goes straight to realloc and free.
 */
#include "mivra/core/vec.h"

#include <cstdint>
#include <cstdlib>

#include "mivra/core/outofmemory.h"

namespace mivra {

namespace {

constexpr size_t kHeaderBytes = 15; // room for the two header words below the aligned address

void*& rawAddressOf(void* aligned) { return reinterpret_cast<void**>(aligned)[-1]; }
size_t& storedSizeOf(void* aligned) { return reinterpret_cast<size_t*>(aligned)[-2]; }

void* allocateAligned(size_t size, size_t alignment) {
    // A size so large that the request wraps around would hand out a block far too small.
    if (size > SIZE_MAX - alignment - kHeaderBytes) outOfMemory();
    size_t request = size + alignment + kHeaderBytes;
    void* raw = allocationRefused(request) ? nullptr : std::malloc(request);
    if (raw == nullptr) outOfMemory();
    // For a power-of-two alignment, rounding down loses at most alignment - 1, so the result lies
    // at least 16 bytes above raw and its end stays inside the request. Example with alignment 32
    // and raw 0x1000: (0x1000 + 47) & ~31 = 0x1020, with the header in 0x1010 to 0x101F.
    uintptr_t aligned = (reinterpret_cast<uintptr_t>(raw) + kHeaderBytes + alignment) & ~(uintptr_t(alignment) - 1);
    void* result = reinterpret_cast<void*>(aligned);
    rawAddressOf(result) = raw;
    storedSizeOf(result) = size;
    return result;
}

} // namespace

void* alignedReallocImpl(void* aligned, size_t size, size_t alignment) {
    if (alignment == 1) {
        if (size == 0) {
            std::free(aligned);
            return nullptr;
        }
        return allocationRefused(size) ? nullptr : std::realloc(aligned, size);
    }
    if (aligned == nullptr) return allocateAligned(size, alignment);

    if (size > SIZE_MAX - alignment - kHeaderBytes) outOfMemory();
    size_t request = size + alignment + kHeaderBytes;
    size_t old = storedSizeOf(aligned);
    size_t oldRequest = old + alignment + kHeaderBytes;
    // The stored size is not updated here, so later requests keep being compared with the size the
    // block was made with. Example: a block made for 1000 bytes at alignment 32 (request 1047) is
    // kept for any size from 215 bytes (request 262, and 4 * 262 > 1047) up to 1000.
    if (request <= oldRequest && oldRequest < 4 * request) return aligned;

    void* moved = allocateAligned(size, alignment);
    std::memcpy(moved, aligned, old < size ? old : size);
    std::free(rawAddressOf(aligned));
    return moved;
}

void alignedFree(void* aligned, size_t alignment) noexcept {
    if (aligned == nullptr) return;
    if (alignment == 1)
        std::free(aligned);
    else
        std::free(rawAddressOf(aligned));
}

} // namespace mivra
