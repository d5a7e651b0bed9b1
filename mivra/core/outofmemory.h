#pragma once
// Running out of memory. It is a fatal stop wherever no caller can hear an error and no safe
// fallback exists; a host call that has an error result for it (the Audio Unit's Initialize,
// which sets the engine up; the view factory, which makes and opens the editor) and the editor's
// window calls that have a fallback (a resize keeps the old size, a frame is skipped) take the
// failure instead: inside a `ReportOutOfMemory` scope on the calling thread the allocation helpers
// throw std::bad_alloc, which that call catches, frees what it took and reports or falls back.
//
// Code run inside such a scope must leave every owner able to free what it holds when unwound:
// `Vec`, `MergedAllocation` and `OwnedImage` keep their old block when a new one cannot be had,
// `mallocNew` frees the memory of an object whose constructor throws, and a pool's loop started
// inside a scope runs its tasks inside one too and throws on the caller once all are done.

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

// Whether a ReportOutOfMemory scope is open on this thread.
bool reportingOutOfMemory();

// Tests refuse allocations on purpose: while a hook is set, the allocators below (and the aligned
// allocator of vec.h) ask it before each allocation and take a true answer as the system's
// refusal.
using AllocationRefusal = bool (*)(size_t bytes);
// Installs `hook` (null: none) and returns the previous one.
AllocationRefusal setAllocationRefusal(AllocationRefusal hook);
// Whether the hook refuses an allocation of `bytes`; false without a hook.
bool allocationRefused(size_t bytes);

// The system's malloc, calloc and realloc behind the hook: null when the memory cannot be had
// (realloc keeps the old block then). For code that reports the failure its own way. A size of
// 0 asks for 1 byte, so that null always means a refusal.
void* tryMalloc(size_t bytes);
void* tryCalloc(size_t count, size_t size);
void* tryRealloc(void* block, size_t bytes);

// The same, with outOfMemory() for a refusal; and aligned_alloc (`alignment` a power of two, the
// size rounded up to a multiple of it). Free all of them with std::free.
void* checkedMalloc(size_t bytes);
void* checkedCalloc(size_t count, size_t size);
void* checkedRealloc(void* block, size_t bytes);
void* checkedAlignedAlloc(size_t alignment, size_t bytes);

} // namespace mivra
