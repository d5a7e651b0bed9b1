#pragma once
// A run of an open file's bytes, read as a file of its own by a decoder's callbacks: one link of
// a chained Ogg file, or the whole file. A few bytes may read as other values: a size field that
// holds a writer's placeholder for "unknown" reads as the size the file holds, for a decoder that
// would take the placeholder at its word.
//
// Reads by offset (pread): the descriptor's position is never moved, so several ranges of one
// file may be read in turn.

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace host {

struct FileRange {
    int fd = -1;
    int64_t begin = 0, size = 0; // bytes of the file
    int64_t at = 0;              // the read position, from `begin`

    // Bytes read in place of the file's own (offsets from `begin`).
    struct Patch {
        int64_t at = 0;
        std::array<uint8_t, 8> bytes{};
        size_t size = 0;
    };
    std::array<Patch, 2> patches{};
    size_t patchCount = 0;

    // Up to `count` bytes from the position, fewer at the end of the range or on an error.
    size_t read(void* out, size_t count);
    // To `offset` from the start, the position or the end (SEEK_SET, SEEK_CUR, SEEK_END): false
    // when that is before the start.
    bool seek(int64_t offset, int whence);
    bool atEnd() const { return at >= size; }
    // `size` bytes of the value `value`, most significant first when `bigEndian`, read at `at`.
    void patch(int64_t at, uint64_t value, size_t size, bool bigEndian);
};

} // namespace host
