/*
 * Sends allocations through an optional refusal hook and turns a refusal into a fatal stop, or
 * into a thrown std::bad_alloc inside a per-thread ReportOutOfMemory scope. The try helpers return
 * null, and the checked helpers pass that null on to outOfMemory.
 */
#include "mivra/core/outofmemory.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "mivra/core/fatal.h"
#include "mivra/core/threadlocal.h"

namespace mivra {

namespace {

// The nesting depth of ReportOutOfMemory scopes on this thread; a scope on one thread never
// changes how another thread fails.
MIVRA_THREAD_LOCAL int reportingScopes = 0;
std::atomic<AllocationRefusal> refusal{nullptr};

size_t atLeastOne(size_t bytes) { return bytes == 0 ? 1 : bytes; }

void* orOutOfMemory(void* block) {
    if (block == nullptr) outOfMemory();
    return block;
}

} // namespace

void outOfMemory() {
    if (reportingScopes > 0) throw std::bad_alloc();
    fatalStop("out of memory");
}

ReportOutOfMemory::ReportOutOfMemory() { ++reportingScopes; }

ReportOutOfMemory::~ReportOutOfMemory() { --reportingScopes; }

bool reportingOutOfMemory() { return reportingScopes > 0; }

AllocationRefusal setAllocationRefusal(AllocationRefusal hook) { return refusal.exchange(hook); }

bool allocationRefused(size_t bytes) {
    const AllocationRefusal hook = refusal.load(std::memory_order_relaxed);
    return hook != nullptr && hook(bytes);
}

void* tryMalloc(size_t bytes) {
    bytes = atLeastOne(bytes);
    return allocationRefused(bytes) ? nullptr : std::malloc(bytes);
}

void* tryCalloc(size_t count, size_t size) {
    // Checked before the zero case so that count * size below cannot overflow; for example, with
    // size 16, any count above SIZE_MAX / 16 is refused.
    if (size != 0 && count > SIZE_MAX / size) return nullptr; // the byte count would wrap
    if (count == 0 || size == 0) count = size = 1;
    return allocationRefused(count * size) ? nullptr : std::calloc(count, size);
}

void* tryRealloc(void* block, size_t bytes) {
    bytes = atLeastOne(bytes);
    return allocationRefused(bytes) ? nullptr : std::realloc(block, bytes);
}

void* checkedMalloc(size_t bytes) { return orOutOfMemory(tryMalloc(bytes)); }

void* checkedCalloc(size_t count, size_t size) { return orOutOfMemory(tryCalloc(count, size)); }

void* checkedRealloc(void* block, size_t bytes) { return orOutOfMemory(tryRealloc(block, bytes)); }

void* checkedAlignedAlloc(size_t alignment, size_t bytes) {
    // The size bound keeps the round-up to a multiple of the alignment from wrapping; for example,
    // 20 bytes at alignment 16 becomes 32.
    if (bytes > SIZE_MAX - alignment || allocationRefused(bytes)) outOfMemory();
    return orOutOfMemory(std::aligned_alloc(alignment, (atLeastOne(bytes) + alignment - 1) / alignment * alignment));
}

} // namespace mivra
