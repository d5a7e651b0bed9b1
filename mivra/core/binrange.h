#pragma once
// Reading and writing fixed-size binary fields.
//
// Readers consume a `ByteRange` from the front. A read that needs more bytes than remain sets
// the caller's error flag, empties the range and yields 0; once the flag is set every later read
// fails the same way, so a parser may check the flag once after a group of reads. Writers append
// to a byte `Vec` one byte at a time (its growth rule applies).

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "mivra/core/vec.h"

namespace mivra {

// A view of bytes still to be read.
struct ByteRange {
    const uint8_t* data = nullptr;
    size_t length = 0;
};

enum class Endian { little, big };

// Takes `count` bytes from the front and returns where they start (null on failure).
inline const uint8_t* popBytes(ByteRange& input, size_t count, bool* err) {
    if (*err || input.length < count) {
        *err = true;
        input = ByteRange{input.data + input.length, 0};
        return nullptr;
    }
    const uint8_t* start = input.data;
    input.data += count;
    input.length -= count;
    return start;
}

inline void skipBytes(ByteRange& input, size_t count, bool* err) { popBytes(input, count, err); }

// The four bytes at `b` as an integer stored with the given byte order.
inline uint32_t loadUint32(const uint8_t* b, Endian endian) {
    if (endian == Endian::little) return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return uint32_t(b[3]) | uint32_t(b[2]) << 8 | uint32_t(b[1]) << 16 | uint32_t(b[0]) << 24;
}

inline uint32_t popUint32(ByteRange& input, Endian endian, bool* err) {
    const uint8_t* b = popBytes(input, 4, err);
    return b == nullptr ? 0 : loadUint32(b, endian);
}

inline int32_t popInt32(ByteRange& input, Endian endian, bool* err) {
    return static_cast<int32_t>(popUint32(input, endian, err));
}

// IEEE float32 stored with the given byte order.
inline float popFloat32(ByteRange& input, Endian endian, bool* err) {
    uint32_t bits = popUint32(input, endian, err);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A chunk header: a four-character identifier stored in text order (read big-endian, so "CcnK"
// is 0x43636E4B), then a little-endian size.
inline void readRIFFChunkHeader(ByteRange& input, uint32_t& chunkId, uint32_t& chunkSize, bool* err) {
    chunkId = popUint32(input, Endian::big, err);
    chunkSize = popUint32(input, Endian::little, err);
}

// The identifier of a four-character code as readRIFFChunkHeader returns it.
constexpr uint32_t fourCC(const char (&text)[5]) {
    return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 | uint32_t(uint8_t(text[2])) << 8 |
           uint32_t(uint8_t(text[3]));
}

inline void writeInteger(Vec<uint8_t>& output, uint32_t value, Endian endian) {
    for (int i = 0; i < 4; ++i) {
        int shift = endian == Endian::little ? 8 * i : 24 - 8 * i;
        output.pushBack(uint8_t(value >> shift));
    }
}

inline void writeFloat32(Vec<uint8_t>& output, float value, Endian endian) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    writeInteger(output, bits, endian);
}

} // namespace mivra
