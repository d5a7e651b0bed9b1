#include "mivra/fft/pfft.h"

#include "mivra/core/fatal.h"
#include "mivra/core/vec.h"
#include "mivra/fft/fft_impl.h"
#include "mivra/fft/shuffle.h"
#include "mivra/fft/simd.h"

// The real pass. With Z the DFT of z[m] = x[2m] + i x[2m+1] (M = N/2 points) and w = e^(-2 pi i/N),
// the spectrum of x is, for k = 1..M/2,
//     X[k]     = (S + w P) / 2,         S = Z[k] + conj Z[M-k],  P = (Z[k] - conj Z[M-k]) / i,
//     X[M - k] = conj(S - w P) / 2,
// and X[0] = Re Z[0] + Im Z[0], X[M] = Re Z[0] - Im Z[0]. Each step of the loop handles k..k+3 and
// the mirrored M-k-3..M-k together. Inverting those two lines gives the inverse pass:
//     Z[k] = (S' + Q) / N,  Z[M - k] = conj(S' - Q) / N,  S' = X[k] + conj X[M-k],
//     Q = i conj(w) (X[k] - conj X[M-k]),
// where the 1/N also carries the 1/M of the inverse complex transform.

namespace mivra {

namespace {

constexpr size_t kTableAlignment = 64;

// Below this many complex points the real pass runs one bin at a time.
constexpr size_t kVectorRealPassMin = 8;

template <typename T>
T* reallocTable(T* table, size_t count) {
    return static_cast<T*>(alignedReallocImpl(table, count * sizeof(T), kTableAlignment));
}

// Floats of the real table: groups of four roots (w^k for k = 1+4g .. 4+4g), real then imaginary.
size_t realTableSize(size_t m) {
    const size_t groups = (m / 2 + 3) / 4;
    return groups == 0 ? 8 : 8 * groups;
}

struct Root {
    float re, im;
};
Root realRoot(const float* table, size_t k) {
    const size_t i = 8 * ((k - 1) / 4) + (k - 1) % 4;
    return {table[i], table[i + 4]};
}

void forwardRealPassScalar(const float* re, const float* im, const float* table, size_t m, Complex* out) {
    for (size_t k = 1; k <= m / 2; ++k) {
        const size_t j = m - k;
        const float sr = re[k] + re[j], si = im[k] - im[j];
        const float dr = re[k] - re[j], di = im[k] + im[j];
        const Root w = realRoot(table, k);
        const float pr = di * w.re + dr * w.im, pi = di * w.im - dr * w.re;
        out[k] = {(sr + pr) * 0.5f, (si + pi) * 0.5f};
        if (j != k) out[j] = {(sr - pr) * 0.5f, (pi - si) * 0.5f};
    }
}

void forwardRealPassVector(const float* re, const float* im, const float* table, size_t m, Complex* out) {
    using namespace fft;
    float* o = reinterpret_cast<float*>(out);
    const V4 half = splat(0.5f);
    for (size_t k = 1; k <= m / 2; k += 4, table += 8) {
        const size_t j = m - k - 3; // the mirrored group, lanes reversed
        const V4 ar = loadu(re + k), ai = loadu(im + k);
        const V4 br = reverse(loadu(re + j)), bi = reverse(loadu(im + j));
        const V4 sr = ar + br, si = ai - bi;
        const V4 dr = ar - br, di = ai + bi;
        const V4 wr = load(table), wi = load(table + 4);
        const V4 pr = di * wr + dr * wi, pi = di * wi - dr * wr;
        const V4 xr = (sr + pr) * half, xi = (si + pi) * half;
        const V4 yr = reverse((sr - pr) * half), yi = reverse((pi - si) * half);
        storeu(o + 2 * k, _mm_unpacklo_ps(xr, xi));
        storeu(o + 2 * k + 4, _mm_unpackhi_ps(xr, xi));
        storeu(o + 2 * j, _mm_unpacklo_ps(yr, yi));
        storeu(o + 2 * j + 4, _mm_unpackhi_ps(yr, yi));
    }
}

void inverseRealPassScalar(const Complex* in, const float* table, size_t m, float scale, float* re, float* im) {
    for (size_t k = 1; k <= m / 2; ++k) {
        const size_t j = m - k;
        const float sr = in[k].re + in[j].re, si = in[k].im - in[j].im;
        const float dr = in[k].re - in[j].re, di = in[k].im + in[j].im;
        const Root w = realRoot(table, k);
        const float qr = w.im * dr - w.re * di, qi = w.re * dr + w.im * di;
        re[k] = (sr + qr) * scale;
        im[k] = (si + qi) * scale;
        if (j != k) {
            re[j] = (sr - qr) * scale;
            im[j] = (qi - si) * scale;
        }
    }
}

void inverseRealPassVector(const Complex* in, const float* table, size_t m, float scale, float* re, float* im) {
    using namespace fft;
    const float* x = reinterpret_cast<const float*>(in);
    const V4 s = splat(scale);
    for (size_t k = 1; k <= m / 2; k += 4, table += 8) {
        const size_t j = m - k - 3;
        const V4 lo = loadu(x + 2 * k), hi = loadu(x + 2 * k + 4);
        const V4 ar = _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0)), ai = _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1));
        const V4 mlo = loadu(x + 2 * j), mhi = loadu(x + 2 * j + 4);
        const V4 br = _mm_shuffle_ps(mhi, mlo, _MM_SHUFFLE(0, 2, 0, 2)); // reversed: lane l is X[m-k-l]
        const V4 bi = _mm_shuffle_ps(mhi, mlo, _MM_SHUFFLE(1, 3, 1, 3));
        const V4 sr = ar + br, si = ai - bi;
        const V4 dr = ar - br, di = ai + bi;
        const V4 wr = load(table), wi = load(table + 4);
        const V4 qr = wi * dr - wr * di, qi = wr * dr + wi * di;
        storeu(re + k, (sr + qr) * s);
        storeu(im + k, (si + qi) * s);
        storeu(re + j, reverse((sr - qr) * s));
        storeu(im + j, reverse((qi - si) * s));
    }
}

} // namespace

Rfft::~Rfft() {
    alignedFree(complexTable, kTableAlignment);
    alignedFree(realTable, kTableAlignment);
}

void Rfft::initialize(size_t n) {
    fatalUnless(n >= 2 && n <= 65536 && (n & (n - 1)) == 0, "RFFT size must be a power of two from 2 to 65536");
    log2Size = 0;
    while ((size_t(1) << log2Size) < n) ++log2Size;
    log2Half = log2Size - 1;
    const size_t m = n / 2;
    complexTable = reallocTable(complexTable, fft::complexTableSize(log2Half));
    fft::fillComplexTable(complexTable, log2Half);
    const size_t realFloats = realTableSize(m);
    realTable = reallocTable(realTable, realFloats);
    for (size_t i = 0; i < realFloats; ++i) realTable[i] = 0.0f;
    for (size_t k = 1; k <= m / 2; ++k) {
        const size_t i = 8 * ((k - 1) / 4) + (k - 1) % 4;
        double c, s;
        fft::unitRoot(k, n, c, s);
        realTable[i] = float(c);
        realTable[i + 4] = float(s);
    }
}

void Rfft::forward(const float* input, float* scratch, Complex* output) const {
    const size_t m = size_t(1) << log2Half;
    float* re = scratch;
    float* im = scratch + m;
    fft::bitReversePermute(input, scratch, log2Size);
    fft::forwardFromBitReversed(re, im, log2Half, complexTable);
    const float z0re = re[0], z0im = im[0];
    if (m >= kVectorRealPassMin)
        forwardRealPassVector(re, im, realTable, m, output);
    else
        forwardRealPassScalar(re, im, realTable, m, output);
    output[0] = {z0re + z0im, 0.0f};
    output[m] = {z0re - z0im, 0.0f};
}

void Rfft::inverse(const Complex* input, float* scratch, float* output) const {
    const size_t m = size_t(1) << log2Half;
    const float scale = 1.0f / float(2 * m);
    float* re = scratch;
    float* im = scratch + m;
    const float x0 = input[0].re, xm = input[m].re;
    if (m >= kVectorRealPassMin)
        inverseRealPassVector(input, realTable, m, scale, re, im);
    else
        inverseRealPassScalar(input, realTable, m, scale, re, im);
    re[0] = (x0 + xm) * scale;
    im[0] = (x0 - xm) * scale;
    // exchanging real and imaginary parts turns the forward engine into the inverse one
    fft::forwardToBitReversed(im, re, log2Half, complexTable);
    fft::bitReversePermute(scratch, output, log2Size);
}

} // namespace mivra
