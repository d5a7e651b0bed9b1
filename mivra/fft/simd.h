#pragma once
// The vectors the transforms are written against: four floats (SSE, every x86-64-v2 machine) and,
// for the passes that have a run-time checked wider version, eight (AVX, only in a translation
// unit compiled for it). A split-format complex vector holds the real parts in one vector and the
// imaginary parts in another; its arithmetic is written once for both widths.
//
// Everything here has internal linkage, so that the translation unit compiled with AVX enabled
// keeps its own copies and none of them can stand in for the SSE ones at link time.

#include <xmmintrin.h>
#ifdef __AVX__
#include <immintrin.h>
#endif

namespace mivra::fft {
namespace {

// The compiler's vector types (+ - * work on them); unlike __m128 they carry no may_alias
// attribute, so they can be template arguments.
typedef float V4 __attribute__((vector_size(16)));
#ifdef __AVX__
typedef float V8 __attribute__((vector_size(32)));
#endif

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

template <typename V>
struct CVec {
    V re, im;
};
using CV = CVec<V4>;

template <typename V>
inline CVec<V> operator+(CVec<V> a, CVec<V> b) {
    return {a.re + b.re, a.im + b.im};
}
template <typename V>
inline CVec<V> operator-(CVec<V> a, CVec<V> b) {
    return {a.re - b.re, a.im - b.im};
}

// a w and a conj(w)
template <typename V>
inline CVec<V> cmul(CVec<V> a, CVec<V> w) {
    return {a.re * w.re - a.im * w.im, a.re * w.im + a.im * w.re};
}
template <typename V>
inline CVec<V> cmulConj(CVec<V> a, CVec<V> w) {
    return {a.re * w.re + a.im * w.im, a.im * w.re - a.re * w.im};
}

// 4-point DFT in place, sign -1: x_q = sum over r of x_r (-i)^(q r).
template <typename V>
inline void dft4(CVec<V>& x0, CVec<V>& x1, CVec<V>& x2, CVec<V>& x3) {
    const CVec<V> t0 = x0 + x2, t1 = x0 - x2, t2 = x1 + x3, t3 = x1 - x3;
    x0 = t0 + t2;
    x2 = t0 - t2;
    x1 = {t1.re + t3.im, t1.im - t3.re}; // t1 - i t3
    x3 = {t1.re - t3.im, t1.im + t3.re}; // t1 + i t3
}

// 4-point DFT in place, sign +1 (unscaled inverse).
template <typename V>
inline void idft4(CVec<V>& x0, CVec<V>& x1, CVec<V>& x2, CVec<V>& x3) {
    const CVec<V> t0 = x0 + x2, t1 = x0 - x2, t2 = x1 + x3, t3 = x1 - x3;
    x0 = t0 + t2;
    x2 = t0 - t2;
    x1 = {t1.re - t3.im, t1.im + t3.re}; // t1 + i t3
    x3 = {t1.re + t3.im, t1.im - t3.re}; // t1 - i t3
}

inline CV loadCV(const float* re, const float* im) { return {load(re), load(im)}; }
inline void storeCV(float* re, float* im, CV v) {
    store(re, v.re);
    store(im, v.im);
}

inline void transposeCV(CV& a, CV& b, CV& c, CV& d) {
    transpose(a.re, b.re, c.re, d.re);
    transpose(a.im, b.im, c.im, d.im);
}

} // namespace
} // namespace mivra::fft
