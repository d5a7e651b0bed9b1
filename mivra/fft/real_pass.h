#pragma once
// The real pass fused with the complex engine's last stage (forward) or first stage (inverse),
// written once for any vector width: pfft.cpp instantiates it on four-float vectors (one step of
// four j at a time), avx.cpp on eight-float ones (two steps, j0 and j0 + 4, one per half). The
// arithmetic on each float is the same in both.
//
// The real pass. With Z the DFT of z (M points) and w = e^(-2 pi i / N), the spectrum of x is
//     X[k]     = (S + w P) / 2,         S = Z[k] + conj Z[M-k],  P = (Z[k] - conj Z[M-k]) / i,
//     X[M - k] = conj(S - w P) / 2,
// for 0 < k < M, and X[0] = Re Z[0] + Im Z[0], X[M] = Re Z[0] - Im Z[0]. Inverting it,
//     Z[k] = (S' + Q) / 2,  Z[M - k] = conj(S' - Q) / 2,  S' = X[k] + conj X[M-k],
//     Q = i conj(w^k) (X[k] - conj X[M-k]).
//
// The engine's last stage combines the four lanes: Z[j + qK] = sum over r of (-i)^(qr) w_M^(rj)
// F_r[j], with K = M/4 and F_r the spectrum held in lane r (see fft_impl.h). Each step takes four
// consecutive j (vectors j..j+3, transposed so that j runs along the lanes) together with the
// mirrored K-j (vectors taken in descending order, so the mirror comes out lane for lane): the
// sixteen Z[j + qK] and the sixteen Z[M - j - qK] = Z[(K - j) + (3 - q)K] are then in registers
// together. The mirror needs no table of its own, since w_M^(r(K-j)) = (-i)^r conj(w_M^(rj)), and
// the factor (-i)^r only rotates which output of the 4-point DFT is which. Likewise
// w^(k + 2K) = -i w^k, so the real pass stores w^k only for the first two quarters. The steps
// cover j = 1..K/2 and their mirrors; j = 0 is left to the caller.

#include <cstddef>

#include "mivra/fft/simd.h"

namespace mivra::fft {
namespace {

// Real table: w^K (two floats, padded to eight), then for each pair of steps ten rows of eight
// floats; row i holds vector i of the even step in its first four floats and of the odd step in
// the last four. The vectors of a step (j = j0 .. j0+3): w_M^j, w_M^2j, w_M^3j, w^j, w^(j+K), each
// as real then imaginary parts.
constexpr size_t kRealHeader = 8;
constexpr size_t kRealRow = 8;
constexpr size_t kRealPairFloats = 10 * kRealRow;

// Steps of four j in 1..K/2, for M >= 32.
inline size_t realSteps(size_t m) { return m / 32; }

inline size_t realTableFloats(size_t m) { return kRealHeader + kRealPairFloats * ((realSteps(m) + 1) / 2); }

// Vector 0 of a step; vector i is kRealRow * i floats further.
inline float* realStepTable(float* table, size_t step) { return table + kRealHeader + kRealPairFloats * (step / 2) + 4 * (step & 1); }
inline const float* realStepTable(const float* table, size_t step) { return realStepTable(const_cast<float*>(table), step); }

// What differs between the widths. A register holds kSteps steps; `second` is how far the second
// step's data lies from the first's (in floats for vectors, in bins for spectra).
template <typename V>
struct RealWidth;

template <>
struct RealWidth<V4> {
    static constexpr size_t kSteps = 1;
    static V4 splat(float f) { return fft::splat(f); }
    static V4 row(const float* t) { return load(t); }
    static CV vectors(const float* re, const float* im, ptrdiff_t) { return loadCV(re, im); }
    static void storeVectors(float* re, float* im, ptrdiff_t, CV v) { storeCV(re, im, v); }
    static void transpose4(CV& a, CV& b, CV& c, CV& d) { transposeCV(a, b, c, d); }

    // Deinterleaves X[k .. k+3] (interleaved floats at x + 2k); reversed: lane l is X[k + 3 - l].
    template <bool reversed>
    static CV bins(const float* x, size_t k, ptrdiff_t) {
        const V4 lo = loadu(x + 2 * k), hi = loadu(x + 2 * k + 4);
        if (!reversed) return {_mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0)), _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1))};
        return {_mm_shuffle_ps(hi, lo, _MM_SHUFFLE(0, 2, 0, 2)), _mm_shuffle_ps(hi, lo, _MM_SHUFFLE(1, 3, 1, 3))};
    }

    // Interleaves into X[k .. k+3]; reversed: lane l goes to X[k + 3 - l].
    template <bool reversed>
    static void storeBins(float* out, size_t k, ptrdiff_t, V4 re, V4 im) {
        const V4 lo = _mm_unpacklo_ps(re, im), hi = _mm_unpackhi_ps(re, im);
        if (!reversed) {
            storeu(out + 2 * k, lo);
            storeu(out + 2 * k + 4, hi);
        } else {
            storeu(out + 2 * k, swapHalves(hi));
            storeu(out + 2 * k + 4, swapHalves(lo));
        }
    }
};

#ifdef __AVX__
template <>
struct RealWidth<V8> {
    using C = CVec<V8>;
    static constexpr size_t kSteps = 2;
    static V8 splat(float f) { return _mm256_set1_ps(f); }
    static V8 row(const float* t) { return _mm256_load_ps(t); }
    static V8 join(V4 low, V4 high) { return _mm256_insertf128_ps(_mm256_castps128_ps256(low), high, 1); }
    static C vectors(const float* re, const float* im, ptrdiff_t second) {
        return {join(load(re), load(re + second)), join(load(im), load(im + second))};
    }
    static void storeHalves(float* p, ptrdiff_t second, V8 v) {
        store(p, _mm256_castps256_ps128(v));
        store(p + second, _mm256_extractf128_ps(v, 1));
    }
    static void storeVectors(float* re, float* im, ptrdiff_t second, C v) {
        storeHalves(re, second, v.re);
        storeHalves(im, second, v.im);
    }
    static void transpose4(C& a, C& b, C& c, C& d) { // within each half, as _MM_TRANSPOSE4_PS
        transpose(a.re, b.re, c.re, d.re);
        transpose(a.im, b.im, c.im, d.im);
    }
    static void transpose(V8& a, V8& b, V8& c, V8& d) {
        const V8 t0 = _mm256_unpacklo_ps(a, b), t1 = _mm256_unpacklo_ps(c, d);
        const V8 t2 = _mm256_unpackhi_ps(a, b), t3 = _mm256_unpackhi_ps(c, d);
        a = _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(1, 0, 1, 0));
        b = _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(3, 2, 3, 2));
        c = _mm256_shuffle_ps(t2, t3, _MM_SHUFFLE(1, 0, 1, 0));
        d = _mm256_shuffle_ps(t2, t3, _MM_SHUFFLE(3, 2, 3, 2));
    }
    template <bool reversed>
    static C bins(const float* x, size_t k, ptrdiff_t second) {
        const float* y = x + 2 * (ptrdiff_t(k) + second);
        const V8 lo = join(loadu(x + 2 * k), loadu(y)), hi = join(loadu(x + 2 * k + 4), loadu(y + 4));
        if (!reversed)
            return {_mm256_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0)), _mm256_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1))};
        return {_mm256_shuffle_ps(hi, lo, _MM_SHUFFLE(0, 2, 0, 2)), _mm256_shuffle_ps(hi, lo, _MM_SHUFFLE(1, 3, 1, 3))};
    }
    template <bool reversed>
    static void storeBins(float* out, size_t k, ptrdiff_t second, V8 re, V8 im) {
        V8 lo = _mm256_unpacklo_ps(re, im), hi = _mm256_unpackhi_ps(re, im);
        if (reversed) {
            const V8 swappedLo = _mm256_permute_ps(hi, _MM_SHUFFLE(1, 0, 3, 2));
            hi = _mm256_permute_ps(lo, _MM_SHUFFLE(1, 0, 3, 2));
            lo = swappedLo;
        }
        float* p = out + 2 * k;
        float* q = out + 2 * (ptrdiff_t(k) + second);
        storeu(p, _mm256_castps256_ps128(lo));
        storeu(p + 4, _mm256_castps256_ps128(hi));
        storeu(q, _mm256_extractf128_ps(lo, 1));
        storeu(q + 4, _mm256_extractf128_ps(hi, 1));
    }
};
#endif

// One q of a forward step: X[k] for k = kA + l from za = Z[k] and its partner zb = Z[M-k], and
// X[M-k] at kB - l. w holds w^k, or w^k times i when `rotated` (the table's w^(k - 2K)).
template <bool rotated, typename V>
inline void forwardStep(float* out, CVec<V> za, CVec<V> zb, CVec<V> w, size_t kA, size_t kB) {
    using W = RealWidth<V>;
    const V half = W::splat(0.5f), minusHalf = W::splat(-0.5f);
    const V sr = za.re + zb.re, si = za.im - zb.im;
    const V dr = za.re - zb.re, di = za.im + zb.im;
    const V pr = di * w.re + dr * w.im, pi = di * w.im - dr * w.re;
    V xr, xi, yr, yi;
    if (!rotated) {
        xr = (sr + pr) * half, xi = (si + pi) * half;
        yr = (sr - pr) * half, yi = (pi - si) * half;
    } else { // P becomes -i P
        xr = (sr + pi) * half, xi = (si - pr) * half;
        yr = (sr - pi) * half, yi = (si + pr) * minusHalf;
    }
    W::template storeBins<false>(out, kA, 4, xr, xi);
    W::template storeBins<true>(out, kB - 3, -4, yr, yi);
}

// All steps of the forward pass: the lane layout after the passes -> bins 1..M-1 but K, 2K, 3K.
template <typename V>
void forwardLastStageAndRealPass(const float* re, const float* im, const float* table, size_t m, float* out) {
    using W = RealWidth<V>;
    using C = CVec<V>;
    const size_t quarter = m / 4; // K
    for (size_t step = 0; step < realSteps(m); step += W::kSteps) {
        const size_t j0 = 1 + 4 * step, jb = quarter - j0; // lane l: j0 + l and K - (j0 + l)
        const float* a = re + 4 * j0;
        const float* ai = im + 4 * j0;
        const float* b = re + 4 * jb;
        const float* bi = im + 4 * jb;
        C a0 = W::vectors(a, ai, 16), a1 = W::vectors(a + 4, ai + 4, 16);
        C a2 = W::vectors(a + 8, ai + 8, 16), a3 = W::vectors(a + 12, ai + 12, 16);
        C b0 = W::vectors(b, bi, -16), b1 = W::vectors(b - 4, bi - 4, -16);
        C b2 = W::vectors(b - 8, bi - 8, -16), b3 = W::vectors(b - 12, bi - 12, -16);
        W::transpose4(a0, a1, a2, a3); // a_r = F_r[j0 + l]
        W::transpose4(b0, b1, b2, b3); // b_r = F_r[K - j0 - l]
        const float* t = realStepTable(table, step);
        const C w1 = {W::row(t), W::row(t + kRealRow)}, w2 = {W::row(t + 2 * kRealRow), W::row(t + 3 * kRealRow)};
        const C w3 = {W::row(t + 4 * kRealRow), W::row(t + 5 * kRealRow)};
        a1 = cmul(a1, w1);
        a2 = cmul(a2, w2);
        a3 = cmul(a3, w3);
        dft4(a0, a1, a2, a3); // a_q = Z[j0 + l + qK]
        b1 = cmulConj(b1, w1);
        b2 = cmulConj(b2, w2);
        b3 = cmulConj(b3, w3);
        dft4(b0, b1, b2, b3); // b_p = Z[K - j0 - l + (p - 1)K], p - 1 taken mod 4
        const C wa = {W::row(t + 6 * kRealRow), W::row(t + 7 * kRealRow)};
        const C wb = {W::row(t + 8 * kRealRow), W::row(t + 9 * kRealRow)};
        forwardStep<false>(out, a0, b0, wa, j0, jb + 3 * quarter);
        forwardStep<false>(out, a1, b3, wb, j0 + quarter, jb + 2 * quarter);
        forwardStep<true>(out, a2, b2, wa, j0 + 2 * quarter, jb + quarter);
        forwardStep<true>(out, a3, b1, wb, j0 + 3 * quarter, jb);
    }
}

// One q of an inverse step: Z[k] (k = kA + l) and Z[M-k] (at kB - l), times scale.
template <bool rotated, typename V>
inline void inverseStep(const float* x, CVec<V> w, V scale, size_t kA, size_t kB, CVec<V>& za, CVec<V>& zb) {
    using W = RealWidth<V>;
    const CVec<V> xa = W::template bins<false>(x, kA, 4), xb = W::template bins<true>(x, kB - 3, -4);
    const V sr = xa.re + xb.re, si = xa.im - xb.im;
    const V dr = xa.re - xb.re, di = xa.im + xb.im;
    const V qr = w.im * dr - w.re * di, qi = w.re * dr + w.im * di;
    if (!rotated) {
        za = {(sr + qr) * scale, (si + qi) * scale};
        zb = {(sr - qr) * scale, (qi - si) * scale};
    } else { // Q becomes i Q
        za = {(sr - qi) * scale, (si + qr) * scale};
        zb = {(sr + qi) * scale, (qr - si) * scale};
    }
}

// All steps of the inverse pass: bins 1..M-1 but K, 2K, 3K -> the lane layout before the passes,
// times scale.
template <typename V>
void inverseRealPassAndFirstStage(const float* x, const float* table, size_t m, float scale, float* re, float* im) {
    using W = RealWidth<V>;
    using C = CVec<V>;
    const size_t quarter = m / 4;
    const V s = W::splat(scale);
    for (size_t step = 0; step < realSteps(m); step += W::kSteps) {
        const size_t j0 = 1 + 4 * step, jb = quarter - j0;
        const float* t = realStepTable(table, step);
        const C wa = {W::row(t + 6 * kRealRow), W::row(t + 7 * kRealRow)};
        const C wb = {W::row(t + 8 * kRealRow), W::row(t + 9 * kRealRow)};
        C a0, a1, a2, a3, b0, b1, b2, b3; // a_q = Z[j0 + l + qK], b_q = Z[K - j0 - l + qK]
        inverseStep<false>(x, wa, s, j0, jb + 3 * quarter, a0, b3);
        inverseStep<false>(x, wb, s, j0 + quarter, jb + 2 * quarter, a1, b2);
        inverseStep<true>(x, wa, s, j0 + 2 * quarter, jb + quarter, a2, b1);
        inverseStep<true>(x, wb, s, j0 + 3 * quarter, jb, a3, b0);
        const C w1 = {W::row(t), W::row(t + kRealRow)}, w2 = {W::row(t + 2 * kRealRow), W::row(t + 3 * kRealRow)};
        const C w3 = {W::row(t + 4 * kRealRow), W::row(t + 5 * kRealRow)};
        idft4(a0, a1, a2, a3);
        a1 = cmulConj(a1, w1);
        a2 = cmulConj(a2, w2);
        a3 = cmulConj(a3, w3);
        // the mirror's i^r factor: the 4-point inverse DFT of (b3, b0, b1, b2)
        idft4(b3, b0, b1, b2);
        b0 = cmul(b0, w1);
        b1 = cmul(b1, w2);
        b2 = cmul(b2, w3);
        W::transpose4(a0, a1, a2, a3);
        W::transpose4(b3, b0, b1, b2);
        float* a = re + 4 * j0;
        float* ai = im + 4 * j0;
        float* b = re + 4 * jb;
        float* bi = im + 4 * jb;
        W::storeVectors(a, ai, 16, a0);
        W::storeVectors(a + 4, ai + 4, 16, a1);
        W::storeVectors(a + 8, ai + 8, 16, a2);
        W::storeVectors(a + 12, ai + 12, 16, a3);
        W::storeVectors(b, bi, -16, b3);
        W::storeVectors(b - 4, bi - 4, -16, b0);
        W::storeVectors(b - 8, bi - 8, -16, b1);
        W::storeVectors(b - 12, bi - 12, -16, b2);
    }
}

} // namespace
} // namespace mivra::fft
