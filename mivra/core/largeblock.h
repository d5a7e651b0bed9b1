#pragma once
// Blocks of a picture's size: the editor's layers, copies and window buffer, megabytes each at a
// large editor size. On Linux such a block starts on a 2 MiB boundary, spans whole 2 MiB pages and
// is marked for transparent huge pages, so that the first touch of its memory takes one fault a
// 2 MiB page rather than one a 4 KiB page. Faults are dear on some machines (on a virtual machine
// the first touch of a 4 KiB page can cost tens of microseconds, which made most of the first frame
// of a 2016 x 1449 editor). Smaller blocks, and other systems, get plain malloc.

#include <cstddef>

namespace mivra {

// Blocks from this size on are laid out for huge pages.
inline constexpr size_t kLargeBlockBytes = size_t(4) << 20;

// A block of at least `bytes` (16-byte aligned at least), or null when the memory cannot be had
// (the refusal hook of outofmemory.h is asked first). Free it with std::free.
void* tryLargeBlock(size_t bytes);

// The same, with outOfMemory() for a refusal.
void* checkedLargeBlock(size_t bytes);

} // namespace mivra
