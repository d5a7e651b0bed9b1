#pragma once
// Running out of memory. It is a fatal stop wherever no caller can hear an error; a host call
// that has an error result for it (the Audio Unit's Initialize, which sets the engine up) takes
// the failure instead: inside a `ReportOutOfMemory` scope on the calling thread the allocation
// helpers throw std::bad_alloc, which that call catches, frees what the set-up took and reports.
//
// Code run inside such a scope must leave every owner able to free what it holds when unwound:
// `Vec` and `MergedAllocation` keep their old block when a new one cannot be had.

#include <cstddef>

namespace mivra {

// Stops the process with "out of memory", or throws std::bad_alloc inside a ReportOutOfMemory
// scope of this thread.
[[noreturn]] void outOfMemory();

// While one lives on a thread, outOfMemory() there throws rather than stops. Scopes nest.
class ReportOutOfMemory {
public:
    ReportOutOfMemory();
    ~ReportOutOfMemory();
    ReportOutOfMemory(const ReportOutOfMemory&) = delete;
    ReportOutOfMemory& operator=(const ReportOutOfMemory&) = delete;
};

// Tests refuse allocations on purpose: while a hook is set, the aligned allocator (vec.h) asks
// it before each allocation and takes a true answer as the system's refusal.
using AllocationRefusal = bool (*)(size_t bytes);
// Installs `hook` (null: none) and returns the previous one.
AllocationRefusal setAllocationRefusal(AllocationRefusal hook);
// Whether the hook refuses an allocation of `bytes`; false without a hook.
bool allocationRefused(size_t bytes);

} // namespace mivra
