// Small objects come from pages carved into equal slots, one set of pages per size (in
// steps of 8 bytes up to kMaxPooled); a freed slot goes on its size's free list and is
// handed out again first. This spares the host allocator millions of tiny blocks (whose
// bookkeeping, in glibc, can cost more than the interpreter itself when a collection frees
// them in bulk) and their headers. Pages come from the host's allocator and go back when the
// VM is freed.
//
// Once the pages add up to a few megabytes, and when the host left allocation to the system,
// pages are carved from large arenas that the kernel may back with huge pages: touching
// fresh memory costs a page fault per 4 KiB otherwise, which on some machines outweighs the
// interpreter's own work.
//
// Under AddressSanitizer a freed slot is poisoned and waits in a queue before reuse, so that
// a use after free still shows as one.
#pragma once

#include <cstddef>
#include <vector>

struct WrenVM;

namespace wren {

class ObjectPool {
public:
  static constexpr size_t kMaxPooled = 256;

  void* take(WrenVM* vm, size_t size);
  void give(void* block, size_t size);
  // Returns every page to the host (all objects must be dead).
  void release(WrenVM* vm);

private:
  void* newPage(WrenVM* vm, size_t size);

  struct SizeClass {
    std::vector<void*> free;
    size_t head = 0;  // first free slot still waiting (quarantine mode)
    char* bump = nullptr;
    char* end = nullptr;
    size_t nextPage = 4096;
  };
  struct Page {
    void* block;
    size_t size;
  };

  SizeClass classes_[kMaxPooled / 8 + 1];
  std::vector<Page> pages_;  // blocks from the host: pages and arenas
  size_t pageBytes_ = 0;
  char* arena_ = nullptr;  // where the next page of the current arena starts
  char* arenaEnd_ = nullptr;
};

}  // namespace wren
