#pragma once
// Reads and writes at an offset of an open file, all or nothing: the file's position belongs to
// whoever else reads it (libsndfile), so these never move it.

#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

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

} // namespace host
