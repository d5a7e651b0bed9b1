/*
 * Allocates big blocks aligned and rounded up to 2 MiB huge pages on Linux, asking the refusal
 * hook first. Smaller sizes and other systems fall back to tryMalloc.
 */
#include "mivra/core/largeblock.h"

#include <cstdint>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "mivra/core/outofmemory.h"

namespace mivra {

namespace {

constexpr size_t kHugePage = size_t(2) << 20;

} // namespace

void* tryLargeBlock(size_t bytes) {
#if defined(__linux__)
    // The upper bound keeps the round-up below from wrapping; for example, 5 MiB rounds up to 6
    // MiB, which is three huge pages.
    if (bytes >= kLargeBlockBytes && bytes <= SIZE_MAX - kHugePage) {
        if (allocationRefused(bytes)) return nullptr;
        const size_t whole = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        void* block = std::aligned_alloc(kHugePage, whole);
        // Only advice: a kernel without huge pages leaves the block as it is.
        if (block != nullptr) madvise(block, whole, MADV_HUGEPAGE);
        return block;
    }
#endif
    return tryMalloc(bytes);
}

void* checkedLargeBlock(size_t bytes) {
    void* block = tryLargeBlock(bytes);
    if (block == nullptr) outOfMemory();
    return block;
}

} // namespace mivra
