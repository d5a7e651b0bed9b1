// Allocator blocks. Only the default allocator (null) exists in this stand-in; blocks come from
// the C allocator and are counted, so tests can tell that every block went back.

#include <atomic>
#include <cstdlib>

#include "platform/standin/corefoundation/object.h"

namespace {

std::atomic<CFIndex> liveBlocks{0};

void requireDefault(CFAllocatorRef allocator, const char* caller) {
    if (allocator != kCFAllocatorDefault) standin::fail("%s: only the default allocator is available", caller);
}

} // namespace

void* CFAllocatorAllocate(CFAllocatorRef allocator, CFIndex size, CFOptionFlags) {
    requireDefault(allocator, "CFAllocatorAllocate");
    if (size <= 0) return nullptr;
    void* block = std::malloc(size_t(size));
    if (block != nullptr) liveBlocks.fetch_add(1, std::memory_order_relaxed);
    return block;
}

void CFAllocatorDeallocate(CFAllocatorRef allocator, void* ptr) {
    requireDefault(allocator, "CFAllocatorDeallocate");
    if (ptr == nullptr) standin::fail("CFAllocatorDeallocate: null block");
    std::free(ptr);
    liveBlocks.fetch_sub(1, std::memory_order_relaxed);
}

CFIndex StandinCFLiveBlockCount(void) {
    return liveBlocks.load(std::memory_order_relaxed);
}
