/*
 * Serves fixed-size slots from per-size pages. take rounds a request up to 8 bytes, reuses a freed
 * slot of that size when one is ready, and otherwise bumps through the size's current page, asking
 * newPage for another when the page runs out. give queues a slot for reuse, and release returns
 * every page and arena to the host.
 */
#include "wren/runtime/pool.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "wren/runtime/heap.h"

#if defined(__SANITIZE_ADDRESS__)
#define WREN_POOL_QUARANTINE 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WREN_POOL_QUARANTINE 1
#endif
#endif

#if WREN_POOL_QUARANTINE
#include <sanitizer/asan_interface.h>
#endif

namespace wren {

namespace {

constexpr size_t kLargestPage = 64 * 1024;
// Arenas start once this much is in pages; each holds kArenaBytes aligned to a huge page.
constexpr size_t kArenasAfter = 8 * 1024 * 1024;
constexpr size_t kHugePage = 2 * 1024 * 1024;
constexpr size_t kArenaBytes = 4 * kHugePage;
#if WREN_POOL_QUARANTINE
// Freed slots of a size wait until this many are queued behind them.
constexpr size_t kQuarantine = 512;
#endif

size_t roundUp(size_t size) { return (size + 7) & ~size_t{7}; }

}  // namespace

void* ObjectPool::take(WrenVM* vm, size_t size) {
  size = roundUp(size);
  SizeClass& c = classes_[size / 8];
#if WREN_POOL_QUARANTINE
  // Slots are reused first in, first out, and only while more than kQuarantine freed slots are
  // queued after head, so each freed slot stays poisoned for at least that many later frees.
  if (c.free.size() - c.head > kQuarantine) {
    void* slot = c.free[c.head++];
    // Once head passes 4096 and covers more than half the vector, the consumed front is erased so
    // the queue stops growing.
    if (c.head > 4096 && c.head * 2 > c.free.size()) {
      c.free.erase(c.free.begin(), c.free.begin() + static_cast<std::ptrdiff_t>(c.head));
      c.head = 0;
    }
    ASAN_UNPOISON_MEMORY_REGION(slot, size);
    return slot;
  }
#else
  if (!c.free.empty()) {
    void* slot = c.free.back();
    c.free.pop_back();
    return slot;
  }
#endif
  if (static_cast<size_t>(c.end - c.bump) < size) {  // (no arithmetic on a null bump pointer)
    // Pages grow with use, so that a VM running little keeps little.
    size_t pageSize = c.nextPage;
    if (pageSize < size) pageSize = size;
    if (c.nextPage < kLargestPage) c.nextPage *= 2;
    c.bump = static_cast<char*>(newPage(vm, pageSize));
    // The end is trimmed to a whole number of slots: a 4096-byte page of 24-byte slots ends after
    // 4080 bytes, giving 170 slots.
    c.end = c.bump + pageSize - pageSize % size;
  }
  void* slot = c.bump;
  c.bump += size;
  return slot;
}

void* ObjectPool::newPage(WrenVM* vm, size_t size) {
  // Arenas are used only with the system allocator, because the arena block comes from
  // systemReallocate directly while release frees it through reallocateFn.
  bool arenas = pageBytes_ >= kArenasAfter && size <= kLargestPage && vm->config.reallocateFn == systemReallocate;
  pageBytes_ += size;
  if (arenas) {
    if (static_cast<size_t>(arenaEnd_ - arena_) < size) {
      // One extra huge page lets the start be rounded up to a huge-page boundary; when the current
      // arena cannot fit a page, its remainder is left unused.
      void* block = systemReallocate(nullptr, kArenaBytes + kHugePage, nullptr);
      if (block == nullptr) {
        std::fputs("wren: out of memory\n", stderr);
        std::abort();
      }
      pages_.push_back({block, kArenaBytes + kHugePage});
      auto aligned = (reinterpret_cast<uintptr_t>(block) + kHugePage - 1) & ~uintptr_t{kHugePage - 1};
      arena_ = reinterpret_cast<char*>(aligned);
      arenaEnd_ = arena_ + kArenaBytes;
      madvise(arena_, kArenaBytes, MADV_HUGEPAGE);
    }
    void* page = arena_;
    arena_ += size;
    return page;
  }
  void* block = vm->config.reallocateFn(nullptr, size, vm->config.userData);
  if (block == nullptr) {
    std::fputs("wren: out of memory\n", stderr);
    std::abort();
  }
  pages_.push_back({block, size});
  return block;
}

void ObjectPool::give(void* block, size_t size) {
  size = roundUp(size);
#if WREN_POOL_QUARANTINE
  ASAN_POISON_MEMORY_REGION(block, size);
#endif
  classes_[size / 8].free.push_back(block);
}

void ObjectPool::release(WrenVM* vm) {
  for (const Page& page : pages_) {
#if WREN_POOL_QUARANTINE
    // Poisoned memory is unpoisoned before the host allocator gets it back and may touch it.
    ASAN_UNPOISON_MEMORY_REGION(page.block, page.size);
#endif
    vm->config.reallocateFn(page.block, 0, vm->config.userData);
  }
  pages_.clear();
  pageBytes_ = 0;
  arena_ = arenaEnd_ = nullptr;
  for (SizeClass& c : classes_) c = SizeClass{};
}

}  // namespace wren
