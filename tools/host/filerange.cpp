/*
 * Reads a byte range of a descriptor with pread at begin+at and overlays up to two patches on each
 * read; seek only moves at.
 */
#include "tools/host/filerange.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace host {

size_t FileRange::read(void* out, size_t count) {
    auto* bytes = static_cast<uint8_t*>(out);
    const int64_t from = at;
    size_t done = 0;
    // Clamped to the bytes left in the range, or 0 past its end; EINTR retries, and any other
    // error stops early.
    for (size_t want = size_t(std::max<int64_t>(0, std::min<int64_t>(int64_t(count), size - at))); done < want;) {
        const ssize_t n = pread(fd, bytes + done, want - done, off_t(begin + at));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
        at += n;
    }
    for (size_t p = 0; p < patchCount; ++p)
        for (size_t i = 0; i < patches[p].size; ++i) {
            // Offsets are relative to this read, so a patch at 10 of 4 bytes, read from 12,
            // supplies its last two bytes.
            const int64_t offset = patches[p].at + int64_t(i) - from;
            if (offset >= 0 && offset < int64_t(done)) bytes[offset] = patches[p].bytes[i];
        }
    return done;
}

bool FileRange::seek(int64_t offset, int whence) {
    const int64_t base = whence == SEEK_CUR ? at : whence == SEEK_END ? size : 0;
    int64_t to = 0;
    if (__builtin_add_overflow(base, offset, &to) || to < 0) return false;
    at = to;
    return true;
}

void FileRange::patch(int64_t offset, uint64_t value, size_t bytes, bool bigEndian) {
    // A third patch, or one over 8 bytes, is ignored.
    if (patchCount == patches.size() || bytes > 8) return;
    Patch& p = patches[patchCount++];
    p.at = offset;
    p.size = bytes;
    for (size_t i = 0; i < bytes; ++i) {
        const size_t shift = 8 * (bigEndian ? bytes - 1 - i : i);
        p.bytes[i] = uint8_t(value >> shift);
    }
}

} // namespace host
