#pragma once
// A stream of bytes seen through five callbacks over an opaque handle, and the in-memory stream
// that loading uses. Sizes and positions are 64-bit.

#include <cstddef>
#include <cstdint>

namespace ravix {

struct IOStream {
    // Whole elements read.
    size_t (*read)(void* destination, size_t size, size_t count, void* handle);
    // Whole elements written.
    size_t (*write)(const void* source, size_t size, size_t count, void* handle);
    // origin 0 start, 1 current, 2 end; 0 on success, -1 on failure (position unchanged).
    int (*seek)(void* handle, int64_t offset, int origin);
    // Position, or -1.
    int64_t (*tell)(void* handle);
    // Nonzero at or past the end.
    int (*eof)(void* handle);
};

struct MemoryStreamState {
    bool ownsBuffer = false; // the stream allocated `bytes` (writing) and must free it
    uint8_t* bytes = nullptr;
    int64_t size = 0;
    int64_t cursor = 0;
    int64_t capacity = 0;
};

size_t mread(void* destination, size_t size, size_t count, void* handle);
size_t mwrite(const void* source, size_t size, size_t count, void* handle);
int mseek(void* handle, int64_t offset, int origin);
int64_t mtell(void* handle);
int meof(void* handle);

inline constexpr IOStream kMemoryStream = {mread, mwrite, mseek, mtell, meof};

// A stream over bytes that loading only reads.
inline MemoryStreamState memoryStreamOver(const uint8_t* bytes, size_t length) {
    MemoryStreamState state;
    state.bytes = const_cast<uint8_t*>(bytes); // never written: the stream does not own it
    state.size = int64_t(length);
    return state;
}

} // namespace ravix
