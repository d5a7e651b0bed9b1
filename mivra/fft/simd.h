#pragma once
// The four-lane single-precision vector the transforms are written against (SSE only, so the
// code runs on every x86-64-v2 machine), and a split-format complex vector: four complex values
// held as one vector of real parts and one of imaginary parts.

#include <xmmintrin.h>

namespace mivra::fft {

using V4 = __m128; // supports + - * through the compiler's vector extensions

inline V4 load(const float* p) { return _mm_load_ps(p); }
inline V4 loadu(const float* p) { return _mm_loadu_ps(p); }
inline void store(float* p, V4 v) { _mm_store_ps(p, v); }
inline void storeu(float* p, V4 v) { _mm_storeu_ps(p, v); }
inline V4 splat(float f) { return _mm_set1_ps(f); }

// Lane `lane` of v in all four lanes.
template <int lane>
inline V4 broadcast(V4 v) {
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(lane, lane, lane, lane));
}

// Lanes in the opposite order.
inline V4 reverse(V4 v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 1, 2, 3)); }

// Lanes (2, 3, 0, 1): the two halves exchanged.
inline V4 swapHalves(V4 v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 0, 3, 2)); }

inline void transpose(V4& a, V4& b, V4& c, V4& d) { _MM_TRANSPOSE4_PS(a, b, c, d); }

struct CV {
    V4 re, im;
};

inline CV operator+(CV a, CV b) { return {a.re + b.re, a.im + b.im}; }
inline CV operator-(CV a, CV b) { return {a.re - b.re, a.im - b.im}; }

// a w and a conj(w)
inline CV cmul(CV a, CV w) { return {a.re * w.re - a.im * w.im, a.re * w.im + a.im * w.re}; }
inline CV cmulConj(CV a, CV w) { return {a.re * w.re + a.im * w.im, a.im * w.re - a.re * w.im}; }

inline CV loadCV(const float* re, const float* im) { return {load(re), load(im)}; }
inline void storeCV(float* re, float* im, CV v) {
    store(re, v.re);
    store(im, v.im);
}

inline void transposeCV(CV& a, CV& b, CV& c, CV& d) {
    transpose(a.re, b.re, c.re, d.re);
    transpose(a.im, b.im, c.im, d.im);
}

// 4-point DFT in place, sign -1: x_q = sum over r of x_r (-i)^(q r).
inline void dft4(CV& x0, CV& x1, CV& x2, CV& x3) {
    CV t0 = x0 + x2, t1 = x0 - x2, t2 = x1 + x3, t3 = x1 - x3;
    x0 = t0 + t2;
    x2 = t0 - t2;
    x1 = {t1.re + t3.im, t1.im - t3.re}; // t1 - i t3
    x3 = {t1.re - t3.im, t1.im + t3.re}; // t1 + i t3
}

// 4-point DFT in place, sign +1 (unscaled inverse).
inline void idft4(CV& x0, CV& x1, CV& x2, CV& x3) {
    CV t0 = x0 + x2, t1 = x0 - x2, t2 = x1 + x3, t3 = x1 - x3;
    x0 = t0 + t2;
    x2 = t0 - t2;
    x1 = {t1.re - t3.im, t1.im + t3.re}; // t1 + i t3
    x3 = {t1.re + t3.im, t1.im - t3.re}; // t1 - i t3
}

} // namespace mivra::fft
