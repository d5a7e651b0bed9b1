#pragma once
// Counts the allocations a piece of code makes, on any thread and in any library of the process
// (the plug-in library included): an allocator interposed for the whole process counts while
// armed and only then. Under AddressSanitizer or ThreadSanitizer, which own the allocator, the
// sanitizer's allocation hooks do the counting; otherwise the program's own malloc family,
// which takes precedence over the C library's for every library loaded, counts and forwards.

#include <cstddef>
#include <utility>

namespace validation {

void armAllocationCounter();
// Disarms and answers the allocations since the counter was armed.
size_t disarmAllocationCounter();

// The allocations `code` makes.
template <typename Code>
size_t allocationsOf(Code&& code) {
    armAllocationCounter();
    std::forward<Code>(code)();
    return disarmAllocationCounter();
}

} // namespace validation
