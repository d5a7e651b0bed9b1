#pragma once
// Reads and writes at an offset of an open file, all or nothing: the file's position belongs to
// whoever else reads it (libsndfile), so these never move it.

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace host {
namespace detail {
template <class Bytes, class Call>
bool wholeAt(Call call, int fd, Bytes* bytes, size_t size, off_t offset) {
    while (size > 0) {
        const ssize_t n = call(fd, bytes, size, offset);
        if (n <= 0) return false;
        bytes += n;
        size -= size_t(n);
        offset += n;
    }
    return true;
}
} // namespace detail

// All of `size` bytes at `offset`; false when the file ends first or refuses.
inline bool readAt(int fd, uint8_t* out, size_t size, off_t offset) {
    return detail::wholeAt(pread, fd, out, size, offset);
}
inline bool writeAt(int fd, const uint8_t* bytes, size_t size, off_t offset) {
    return detail::wholeAt(pwrite, fd, bytes, size, offset);
}

// Where `pattern` (of `size` bytes, at most a few) first occurs whole in the bytes from `at` to
// `end`; -1 where it does not, or the file refuses. Read a block at a time.
inline off_t findAt(int fd, const void* pattern, size_t size, off_t at, off_t end) {
    uint8_t block[65536];
    while (at < end) {
        const size_t got = size_t(std::min<off_t>(off_t(sizeof block), end - at));
        if (!readAt(fd, block, got, at)) return -1;
        if (const void* found = memmem(block, got, pattern, size)) return at + (static_cast<const uint8_t*>(found) - block);
        if (got < sizeof block) return -1;
        at += off_t(got - (size - 1)); // a pattern across the block's end
    }
    return -1;
}

} // namespace host
