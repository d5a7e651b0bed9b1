#include "mivra/fft/shuffle.h"

#include <array>
#include <cstdint>
#include <xmmintrin.h>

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

// Reverses the low `bits` bits of v (0 <= bits <= 16).
inline size_t reverseBits(size_t v, int bits) {
    if (bits == 0) return 0;
    size_t r = (size_t(kByteReverse[v & 0xff]) << 8) | kByteReverse[(v >> 8) & 0xff];
    return r >> (16 - bits);
}

// Eight interleaved samples (re, im, re, im, ...) as a real and an imaginary vector.
inline CV deinterleave(const float* p) {
    const V4 a = loadu(p), b = loadu(p + 4);
    return {_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)), _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1))};
}

inline void interleave(float* p, CV v) {
    storeu(p, _mm_unpacklo_ps(v.re, v.im));
    storeu(p + 4, _mm_unpackhi_ps(v.re, v.im));
}

// Visits the blocks of the layout: for each block, the offsets of its four lines of x (one per
// quarter of x, quarter r at lines[r]) and of its two halves in re and im (vector k = 0..3 of
// half vt at offset halves[vt] + 4 k). One side is visited in bit-reversed order; that is made
// the side being read (`readX` says which), since lines written in a scattered order cost far
// more than lines read so.
template <bool readX, typename Block>
void forEachBlock(size_t m, int log2M, Block&& block) {
    const size_t quarter = m / 2; // of x, in floats
    const int middleBits = log2M - 5;
    const size_t blocks = size_t(1) << middleBits;
    for (size_t i = 0; i < blocks; ++i) {
        const size_t u = readX ? i : reverseBits(i, middleBits); // the block's place in re and im
        const size_t w = readX ? reverseBits(i, middleBits) : i; // its place in x
        const size_t lines[4] = {16 * w, quarter + 16 * w, 2 * quarter + 16 * w, 3 * quarter + 16 * w};
        const size_t halves[2] = {16 * u, m / 2 + 16 * u};
        block(lines, halves);
    }
}

} // namespace

void gatherSamples(const float* x, float* re, float* im, int log2M) {
    const size_t m = size_t(1) << log2M;
    const bool radix4 = (log2M & 1) == 0; // the first stage: radix 4 when log2(M/4) is even
    forEachBlock<true>(m, log2M, [&](const size_t* lines, const size_t* halves) {
        for (size_t vt = 0; vt < 2; ++vt) {
            CV q0 = deinterleave(x + lines[0] + 8 * vt), q1 = deinterleave(x + lines[1] + 8 * vt);
            CV q2 = deinterleave(x + lines[2] + 8 * vt), q3 = deinterleave(x + lines[3] + 8 * vt);
            float* r = re + halves[vt];
            float* i = im + halves[vt];
            if (radix4) {
                // vectors 0..3 hold quarters 0, 2, 1, 3: the residues of a bit-reversed radix-4 step
                dft4(q0, q1, q2, q3);
                storeCV(r, i, q0);
                storeCV(r + 4, i + 4, q1);
                storeCV(r + 8, i + 8, q2);
                storeCV(r + 12, i + 12, q3);
            } else {
                storeCV(r, i, q0 + q2);
                storeCV(r + 4, i + 4, q0 - q2);
                storeCV(r + 8, i + 8, q1 + q3);
                storeCV(r + 12, i + 12, q1 - q3);
            }
        }
    });
}

void scatterSamples(const float* re, const float* im, float* x, int log2M) {
    const size_t m = size_t(1) << log2M;
    const bool radix4 = (log2M & 1) == 0;
    forEachBlock<false>(m, log2M, [&](const size_t* lines, const size_t* halves) {
        for (size_t vt = 0; vt < 2; ++vt) {
            const float* r = re + halves[vt];
            const float* i = im + halves[vt];
            CV p0 = loadCV(r, i), p1 = loadCV(r + 4, i + 4), p2 = loadCV(r + 8, i + 8), p3 = loadCV(r + 12, i + 12);
            CV q0, q1, q2, q3;
            if (radix4) {
                idft4(p0, p1, p2, p3);
                q0 = p0, q1 = p1, q2 = p2, q3 = p3;
            } else {
                q0 = p0 + p1, q2 = p0 - p1, q1 = p2 + p3, q3 = p2 - p3;
            }
            interleave(x + lines[0] + 8 * vt, q0);
            interleave(x + lines[1] + 8 * vt, q1);
            interleave(x + lines[2] + 8 * vt, q2);
            interleave(x + lines[3] + 8 * vt, q3);
        }
    });
}

void bitReversePermute(const float* src, float* dst, int log2N) {
    const size_t n = size_t(1) << log2N;
    for (size_t p = 0; p < n; ++p) dst[p] = src[reverseBits(p, log2N)];
}

} // namespace mivra::fft
