#include "mivra/fft/shuffle.h"

#include <array>
#include <cstdint>

#include "mivra/fft/simd.h"

namespace mivra::fft {

namespace {

constexpr std::array<uint8_t, 256> makeByteReverse() {
    std::array<uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        int r = 0;
        for (int b = 0; b < 8; ++b)
            if (i & (1 << b)) r |= 1 << (7 - b);
        table[size_t(i)] = uint8_t(r);
    }
    return table;
}
constexpr std::array<uint8_t, 256> kByteReverse = makeByteReverse();

// Reverses the low `bits` bits of v (bits <= 16).
inline size_t reverseBits(size_t v, int bits) {
    size_t r = (size_t(kByteReverse[v & 0xff]) << 8) | kByteReverse[(v >> 8) & 0xff];
    return r >> (16 - bits);
}

void permuteScalar(const float* src, float* dst, int log2N) {
    const size_t n = size_t(1) << log2N;
    for (size_t p = 0; p < n; ++p) dst[p] = src[reverseBits(p, log2N)];
}

// N >= 256. Write a position as five fields (a1 a0 | b | c1 c0): two 2-bit fields at the top,
// the middle bits b, two 2-bit fields at the bottom. Its reverse is (r c0, r c1 | r b | r a0, r a1)
// with r reversing each field. For a fixed (a0, b, c1), the 16 destination floats with
// a1, c0 = 0..3 come from four source vectors (rows r c0, lanes r a1): one 4x4 transpose.
// Running a0 innermost uses each source cache line fully before moving on.
void permuteBlocks(const float* src, float* dst, int log2N) {
    const size_t n = size_t(1) << log2N;
    const size_t quarter = n / 4, sixteenth = n / 16;
    const int middleBits = log2N - 8;
    const size_t middleCount = size_t(1) << middleBits;
    constexpr size_t kReverse2[4] = {0, 2, 1, 3};
    // Row offsets of the four source vectors (c0 = 0..3) and of the four destination rows
    // (transposed lane l goes to a1 = r l); both are the field r c0 (or r l) times a quarter.
    const size_t row[4] = {0, 2 * quarter, quarter, 3 * quarter};
    for (size_t b = 0; b < middleCount; ++b) {
        const size_t rb = middleBits == 0 ? 0 : reverseBits(b, middleBits);
        for (size_t c1 = 0; c1 < 4; ++c1) {
            const float* s = src + rb * 16 + kReverse2[c1] * sixteenth;
            float* d = dst + b * 16 + c1 * 4;
            for (size_t a0 = 0; a0 < 4; ++a0) {
                const float* sa = s + kReverse2[a0] * 4;
                V4 v0 = loadu(sa + row[0]), v1 = loadu(sa + row[1]);
                V4 v2 = loadu(sa + row[2]), v3 = loadu(sa + row[3]);
                transpose(v0, v1, v2, v3);
                float* da = d + a0 * sixteenth;
                storeu(da + row[0], v0);
                storeu(da + row[1], v1);
                storeu(da + row[2], v2);
                storeu(da + row[3], v3);
            }
        }
    }
}

} // namespace

void bitReversePermute(const float* src, float* dst, int log2N) {
    if (log2N >= 8)
        permuteBlocks(src, dst, log2N);
    else
        permuteScalar(src, dst, log2N);
}

} // namespace mivra::fft
