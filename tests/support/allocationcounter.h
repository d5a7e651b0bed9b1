#pragma once
// Counts the heap allocations of the whole process, on every thread and in every library (a
// plug-in opened with dlopen included), so that a test can show that a piece of code allocates
// nothing. malloc, calloc, realloc, the aligned allocators and every operator new are counted;
// frees are not.
//
// Under AddressSanitizer or ThreadSanitizer, which own the allocator, the sanitizer's allocation
// hook counts. Otherwise the program defines the malloc family itself, which takes precedence
// over the C library's for every library loaded, counts and forwards to the C library.
//
// Link it with `corvane_test(... COUNT_ALLOCATIONS)` (or `corvane_bench`), never by hand: the
// replacement must be linked into the program itself.

#include <cstddef>
#include <utility>

namespace testsupport {

// Allocations since the program started.
size_t allocationsSoFar();

// The allocations made since it was made (or restarted).
class AllocationCounter {
public:
    AllocationCounter() : start_(allocationsSoFar()) {}
    size_t count() const { return allocationsSoFar() - start_; }
    void restart() { start_ = allocationsSoFar(); }

private:
    size_t start_;
};

// The allocations made while `code` runs, by any thread.
template <typename Code>
size_t allocationsOf(Code&& code) {
    AllocationCounter counter;
    std::forward<Code>(code)();
    return counter.count();
}

} // namespace testsupport
