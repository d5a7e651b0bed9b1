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

// Lanes in the opposite order.
inline V4 reverse(V4 v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 1, 2, 3)); }

inline void transpose(V4& a, V4& b, V4& c, V4& d) { _MM_TRANSPOSE4_PS(a, b, c, d); }

struct CV {
    V4 re, im;
};

inline CV operator+(CV a, CV b) { return {a.re + b.re, a.im + b.im}; }
inline CV operator-(CV a, CV b) { return {a.re - b.re, a.im - b.im}; }
inline CV cmul(CV a, CV w) { return {a.re * w.re - a.im * w.im, a.re * w.im + a.im * w.re}; }

inline CV loadCV(const float* re, const float* im) { return {load(re), load(im)}; }
inline void storeCV(float* re, float* im, CV v) {
    store(re, v.re);
    store(im, v.im);
}

} // namespace mivra::fft
