#pragma once
// The radix-4 passes of the complex engine (see fft_impl.h), written once for any vector width.
// fft_impl.cpp instantiates them on four-float vectors; avx.cpp, compiled for AVX,
// on eight-float ones that hold two neighbouring vectors of the layout (j and j + 1) at a time.
// The arithmetic on each float is the same in both, so both give the same bits.

#include <cstddef>

#include "mivra/fft/simd.h"

namespace mivra::fft {
namespace {

// Sub-transforms up to this many vectors (32 KB of split data) run all their passes in one go.
constexpr size_t kLeafVectors = 1024;

// The pass of span s (in vectors) combines four sub-transforms of s points per lane with the
// twiddles w^j, w^2j, w^3j, w = e^(-2 pi i / 4s), j < s. Its table holds for each j the six
// floats (w^j, w^2j, w^3j as re, im) and two of padding, so that aligned loads and broadcasts
// give the twiddle vectors. The spans are s0, 4 s0, ... up to K/4, where the first stage (radix 4
// or, for odd log2 K, radix 2) already made sub-transforms of s0 points.
constexpr size_t kTwiddleFloats = 8;

inline size_t firstSpan(int log2M) { return (log2M & 1) ? 2 : 4; }

// Spans grow by four, so the tables before span s hold 8 (s0 + 4 s0 + ...) = 8 (s - s0) / 3 floats.
inline const float* spanTable(const float* table, size_t s0, size_t s) { return table + kTwiddleFloats * (s - s0) / 3; }

template <typename V>
struct Twiddles {
    CVec<V> w1, w2, w3;
};

// What differs between the widths: how many layout vectors one register holds, and how to load
// data and twiddles.
template <typename V>
struct Width;

template <>
struct Width<V4> {
    static constexpr size_t kVectors = 1;
    static CVec<V4> load(const float* re, const float* im) { return loadCV(re, im); }
    static void store(float* re, float* im, CVec<V4> v) { storeCV(re, im, v); }
    static Twiddles<V4> twiddles(const float* t) { // the eight floats of one j
        const V4 a = fft::load(t), b = fft::load(t + 4);
        return {{broadcast<0>(a), broadcast<1>(a)}, {broadcast<2>(a), broadcast<3>(a)}, {broadcast<0>(b), broadcast<1>(b)}};
    }
};

#ifdef __AVX__
template <>
struct Width<V8> {
    static constexpr size_t kVectors = 2;
    static CVec<V8> load(const float* re, const float* im) { return {_mm256_load_ps(re), _mm256_load_ps(im)}; }
    static void store(float* re, float* im, CVec<V8> v) {
        _mm256_store_ps(re, v.re);
        _mm256_store_ps(im, v.im);
    }
    template <int lane>
    static V8 broadcast(V8 v) { // within each half
        return _mm256_permute_ps(v, _MM_SHUFFLE(lane, lane, lane, lane));
    }
    static Twiddles<V8> twiddles(const float* t) { // j in the low half, j + 1 in the high half
        const V8 a = _mm256_insertf128_ps(_mm256_castps128_ps256(fft::load(t)), fft::load(t + kTwiddleFloats), 1);
        const V8 b = _mm256_insertf128_ps(_mm256_castps128_ps256(fft::load(t + 4)), fft::load(t + kTwiddleFloats + 4), 1);
        return {{broadcast<0>(a), broadcast<1>(a)}, {broadcast<2>(a), broadcast<3>(a)}, {broadcast<0>(b), broadcast<1>(b)}};
    }
};
#endif

// Radix-4 decimation in time on the vectors p0..p3 at j, j+s, j+2s, j+3s of a block: the
// sub-transforms sit in bit-reversed order, so p1 holds residue 2 and p2 residue 1.
template <typename V>
inline void ditButterfly(CVec<V>& p0, CVec<V>& p1, CVec<V>& p2, CVec<V>& p3, const Twiddles<V>& w, bool twiddled) {
    CVec<V> b1 = p2, b2 = p1;
    if (twiddled) {
        b1 = cmul(b1, w.w1);
        b2 = cmul(b2, w.w2);
        p3 = cmul(p3, w.w3);
    }
    dft4(p0, b1, b2, p3);
    p1 = b1;
    p2 = b2;
}

// Its inverse up to scale: decimation in frequency with sign +1.
template <typename V>
inline void difButterfly(CVec<V>& p0, CVec<V>& p1, CVec<V>& p2, CVec<V>& p3, const Twiddles<V>& w, bool twiddled) {
    idft4(p0, p1, p2, p3);
    CVec<V> u1 = p1, u2 = p2;
    if (twiddled) {
        u1 = cmulConj(u1, w.w1);
        u2 = cmulConj(u2, w.w2);
        p3 = cmulConj(p3, w.w3);
    }
    p1 = u2;
    p2 = u1;
}

// One radix-4 pass of span s over n vectors. The twiddles depend on j only, so j runs outermost
// and the blocks of 4s vectors inside. For j = 0 the twiddles are 1; a register that also holds
// j = 1 multiplies anyway, by an exact 1 and 0, which leaves every finite value unchanged.
template <bool inverse, typename V>
void radix4Pass(float* re, float* im, size_t n, size_t s, const float* table) {
    using W = Width<V>;
    const size_t stride = 4 * s; // floats between the four vectors of a butterfly
    for (size_t j = 0; j < s; j += W::kVectors) {
        const Twiddles<V> w = W::twiddles(table + kTwiddleFloats * j);
        const bool twiddled = j != 0 || W::kVectors > 1;
        for (size_t b = j; b < n; b += 4 * s) {
            float* r = re + 4 * b;
            float* i = im + 4 * b;
            CVec<V> p0 = W::load(r, i), p1 = W::load(r + stride, i + stride);
            CVec<V> p2 = W::load(r + 2 * stride, i + 2 * stride), p3 = W::load(r + 3 * stride, i + 3 * stride);
            if (inverse)
                difButterfly(p0, p1, p2, p3, w, twiddled);
            else
                ditButterfly(p0, p1, p2, p3, w, twiddled);
            W::store(r, i, p0);
            W::store(r + stride, i + stride, p1);
            W::store(r + 2 * stride, i + 2 * stride, p2);
            W::store(r + 3 * stride, i + 3 * stride, p3);
        }
    }
}

// Depth first: the four quarters completely, then the pass that joins them.
template <typename V>
void ditRecursive(float* re, float* im, size_t n, size_t s0, const float* table) {
    if (n <= kLeafVectors) {
        for (size_t s = s0; s < n; s *= 4) radix4Pass<false, V>(re, im, n, s, spanTable(table, s0, s));
        return;
    }
    const size_t q = n / 4;
    for (size_t k = 0; k < 4; ++k) ditRecursive<V>(re + 4 * k * q, im + 4 * k * q, q, s0, table);
    radix4Pass<false, V>(re, im, n, q, spanTable(table, s0, q));
}

template <typename V>
void difRecursive(float* re, float* im, size_t n, size_t s0, const float* table) {
    if (n <= kLeafVectors) {
        for (size_t s = n / 4; s >= s0; s /= 4) radix4Pass<true, V>(re, im, n, s, spanTable(table, s0, s));
        return;
    }
    const size_t q = n / 4;
    radix4Pass<true, V>(re, im, n, q, spanTable(table, s0, q));
    for (size_t k = 0; k < 4; ++k) difRecursive<V>(re + 4 * k * q, im + 4 * k * q, q, s0, table);
}

} // namespace
} // namespace mivra::fft
