/*
 * Implements the memory-stream callbacks over a MemoryStreamState. Reads copy from the cursor and
 * stop at `size`. Writes grow a buffer the stream owns, and seeks stay within [0, size]. Tell
 * refuses positions that a 32-bit int cannot hold.
 */
#include "ravix/iostream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace ravix {

namespace {
// Positions from this value on cannot be told: callers keep positions in 32-bit ints.
constexpr int64_t kMaxTellablePosition = 0x7FFFFFFF;

MemoryStreamState& stateOf(void* handle) { return *static_cast<MemoryStreamState*>(handle); }
} // namespace

size_t mread(void* destination, size_t size, size_t count, void* handle) {
    MemoryStreamState& s = stateOf(handle);
    if (size == 0) return 0;
    uint64_t available = s.cursor < s.size ? uint64_t(s.size - s.cursor) : 0;
    // Only whole elements are read: with 10 bytes left and a size of 4, the count becomes 2 and 8
    // bytes are copied.
    if (count > available / size) count = available / size;
    size_t bytes = size * count;
    if (bytes != 0) std::memcpy(destination, s.bytes + s.cursor, bytes);
    s.cursor += int64_t(bytes);
    return count;
}

size_t mwrite(const void* source, size_t size, size_t count, void* handle) {
    MemoryStreamState& s = stateOf(handle);
    // An empty write reports the count as written and touches nothing.
    if (size == 0 || count == 0) return count;
    // Refuses writes whose byte count or end position would overflow int64_t.
    if (count > size_t(INT64_MAX) / size || int64_t(size * count) > INT64_MAX - s.cursor) return 0;
    int64_t needed = s.cursor + int64_t(size * count);
    if (s.capacity < needed) {
        // A buffer that cannot grow takes nothing: the short write reaches the caller.
        if (!s.ownsBuffer && s.bytes != nullptr) return 0;
        // Growth is max(needed, 2 × capacity + 1): from 0 with 5 bytes needed gives 5, then 6
        // needed gives 11.
        int64_t capacity = std::max(needed, 2 * s.capacity + 1);
        void* grown = std::realloc(s.bytes, size_t(capacity));
        if (grown == nullptr) return 0;
        s.bytes = static_cast<uint8_t*>(grown);
        s.capacity = capacity;
        s.ownsBuffer = true;
    }
    std::memcpy(s.bytes + s.cursor, source, size * count);
    s.cursor = needed;
    // Overwriting bytes inside the data never shrinks `size`.
    s.size = std::max(s.size, s.cursor);
    return count;
}

int mseek(void* handle, int64_t offset, int origin) {
    MemoryStreamState& s = stateOf(handle);
    // An unknown origin counts as the start. Seeking past `size` fails and leaves the cursor where
    // it was.
    int64_t base = origin == 1 ? s.cursor : origin == 2 ? s.size : 0;
    if ((offset > 0 && base > INT64_MAX - offset)) return -1;
    int64_t position = base + offset;
    if (position < 0 || position > s.size) return -1;
    s.cursor = position;
    return 0;
}

int64_t mtell(void* handle) {
    const MemoryStreamState& s = stateOf(handle);
    return s.cursor >= kMaxTellablePosition ? -1 : s.cursor;
}

int meof(void* handle) {
    const MemoryStreamState& s = stateOf(handle);
    return s.cursor >= s.size;
}

} // namespace ravix
