#pragma once
// Reads fuzzer bytes as a stream of small values; past the end everything reads as zero.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace fuzzutil {

struct Input {
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    bool done() const { return at >= size; }
    uint8_t byte() { return at < size ? data[at++] : 0; }
    uint32_t u32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(byte()) << (8 * i);
        return v;
    }
    // Raw float bits: NaN and infinities included.
    float rawFloat() {
        uint32_t bits = u32();
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    // Mostly plausible coordinates, sometimes raw bits.
    float coordinate() {
        const uint8_t kind = byte();
        if (kind < 200) return float(int16_t(u32() & 0xffff)) / 64.0f;
        return rawFloat();
    }
};

} // namespace fuzzutil
