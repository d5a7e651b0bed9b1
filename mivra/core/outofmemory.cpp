#include "mivra/core/outofmemory.h"

#include <atomic>
#include <new>

#include "mivra/core/fatal.h"

namespace mivra {

namespace {

thread_local int reportingScopes = 0;
std::atomic<AllocationRefusal> refusal{nullptr};

} // namespace

void outOfMemory() {
    if (reportingScopes > 0) throw std::bad_alloc();
    fatalStop("out of memory");
}

ReportOutOfMemory::ReportOutOfMemory() { ++reportingScopes; }

ReportOutOfMemory::~ReportOutOfMemory() { --reportingScopes; }

AllocationRefusal setAllocationRefusal(AllocationRefusal hook) { return refusal.exchange(hook); }

bool allocationRefused(size_t bytes) {
    const AllocationRefusal hook = refusal.load(std::memory_order_relaxed);
    return hook != nullptr && hook(bytes);
}

} // namespace mivra
