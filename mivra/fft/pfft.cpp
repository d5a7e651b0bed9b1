/*
 * Builds the real-FFT plan for N = 2M samples and runs its two transforms. initialize sizes and
 * fills the complex engine's table and the real pass's table for an M-point complex transform, and
 * records whether 256-bit vectors may be used. forward and inverse then use the caller's N-float
 * scratch as split re and im halves of M floats each. forward permutes the samples into the
 * complex layout, runs the complex passes and derives the N/2 + 1 bins from Z; inverse runs the
 * same chain backwards.
 */
#include "mivra/fft/pfft.h"

#include "mivra/core/cpufeatures.h"
#include "mivra/core/fatal.h"
#include "mivra/core/vec.h"
#include "mivra/fft/avx.h"
#include "mivra/fft/fft_impl.h"
#include "mivra/fft/real_pass.h"
#include "mivra/fft/shuffle.h"

// The plan's two transforms: the permutation, the complex engine's passes and the fused real pass
// (real_pass.h) from 32 complex points up; scalar radix-2 code below. The real pass's j = 0
// column (bins 0, K, 2K, 3K and M), which pairs with itself, is done here one value at a time.

namespace mivra {

namespace {

using namespace fft;

constexpr size_t kTableAlignment = 64;

size_t realTableSize(int log2M) {
    const size_t m = size_t(1) << log2M;
    if (log2M < kVectorLog2MMin) return m < 2 ? 2 : m; // w^k, k = 1..M/2, as (re, im) pairs
    return realTableFloats(m);
}

void fillRealTable(float* table, int log2M) {
    const size_t m = size_t(1) << log2M, n = 2 * m;
    auto put = [](float* re, float* im, size_t j, size_t size) {
        double c, s;
        unitRoot(j, size, c, s);
        *re = float(c);
        *im = float(s);
    };
    // Below 32 points the table holds the pairs w_N^k, k = 1..M/2, at index k - 1, where w_N =
    // e^(-2 pi i / N).
    if (log2M < kVectorLog2MMin) {
        for (size_t k = 1; k <= m / 2; ++k) put(&table[2 * (k - 1)], &table[2 * (k - 1) + 1], k, n);
        return;
    }
    const size_t quarter = m / 4;
    // Zeroed first, so that every slot the loops below leave unwritten holds 0.
    for (size_t i = 0; i < realTableFloats(m); ++i) table[i] = 0.0f;
    // w_N^K, the twiddle that both column-zero routines read for the bin pair K and 3K.
    put(&table[0], &table[1], quarter, n);
    for (size_t step = 0; step < realSteps(m); ++step) {
        float* t = realStepTable(table, step);
        // Each step covers four consecutive j = 1 + 4 step + l, one per column l. Rows 0 to 5 hold
        // the re and im of w_M^j, w_M^2j and w_M^3j; rows 6 and 7 hold w_N^j; rows 8 and 9 hold
        // w_N^(j+K).
        for (size_t l = 0; l < 4; ++l) {
            const size_t j = 1 + 4 * step + l;
            for (size_t power = 1; power <= 3; ++power)
                put(&t[kRealRow * (2 * power - 2) + l], &t[kRealRow * (2 * power - 1) + l], power * j, m);
            put(&t[kRealRow * 6 + l], &t[kRealRow * 7 + l], j, n);
            put(&t[kRealRow * 8 + l], &t[kRealRow * 9 + l], j + quarter, n);
        }
    }
}

template <typename T>
T* reallocTable(T* table, size_t count) {
    return static_cast<T*>(alignedReallocImpl(table, count * sizeof(T), kTableAlignment));
}

struct Scalar {
    float re, im;
};
inline Scalar operator+(Scalar a, Scalar b) { return {a.re + b.re, a.im + b.im}; }
inline Scalar operator-(Scalar a, Scalar b) { return {a.re - b.re, a.im - b.im}; }

// X[k] and X[M-k] from Z[k], Z[M-k] and w = w^k.
inline void realPair(Scalar z, Scalar zm, Scalar w, Complex& xk, Complex& xm) {
    // With S = Z[k] + conj Z[M-k] and D = Z[k] - conj Z[M-k], P = w D / i, and the results are
    // X[k] = (S + P)/2 and X[M-k] = conj(S - P)/2.
    const float sr = z.re + zm.re, si = z.im - zm.im;
    const float dr = z.re - zm.re, di = z.im + zm.im;
    const float pr = di * w.re + dr * w.im, pi = di * w.im - dr * w.re;
    xk = {(sr + pr) * 0.5f, (si + pi) * 0.5f};
    xm = {(sr - pr) * 0.5f, (pi - si) * 0.5f};
}

// Z[k] and Z[M-k] (times `scale`) from X[k], X[M-k] and w = w^k.
inline void inverseRealPair(Scalar x, Scalar xm, Scalar w, float scale, Scalar& zk, Scalar& zm) {
    const float sr = x.re + xm.re, si = x.im - xm.im;
    const float dr = x.re - xm.re, di = x.im + xm.im;
    // Here Q = i conj(w) D, with D = X[k] - conj X[M-k]; then Z[k] comes from S + Q and Z[M-k]
    // from conj(S - Q), both times scale.
    const float qr = w.im * dr - w.re * di, qi = w.re * dr + w.im * di;
    zk = {(sr + qr) * scale, (si + qi) * scale};
    zm = {(sr - qr) * scale, (qi - si) * scale};
}

// Below 32 points: the scalar engine's natural-order Z, one pair at a time.
void forwardRealPassScalar(const float* re, const float* im, const float* table, size_t m, Complex* out) {
    for (size_t k = 1; k <= m / 2; ++k) {
        const Scalar w = {table[2 * (k - 1)], table[2 * (k - 1) + 1]};
        Complex xk, xm;
        realPair({re[k], im[k]}, {re[m - k], im[m - k]}, w, xk, xm);
        out[m - k] = xm;
        out[k] = xk;
    }
    // Bin 0 is the sum and bin N/2 the difference of Z[0]'s two parts; for example, Z[0] = 3 + 1i
    // gives 4 and 2.
    out[0] = {re[0] + im[0], 0.0f};
    out[m] = {re[0] - im[0], 0.0f};
}

void inverseRealPassScalar(const Complex* in, const float* table, size_t m, float scale, float* re, float* im) {
    for (size_t k = 1; k <= m / 2; ++k) {
        const Scalar w = {table[2 * (k - 1)], table[2 * (k - 1) + 1]};
        Scalar zk, zm;
        inverseRealPair({in[k].re, in[k].im}, {in[m - k].re, in[m - k].im}, w, scale, zk, zm);
        re[m - k] = zm.re;
        im[m - k] = zm.im;
        re[k] = zk.re;
        im[k] = zk.im;
    }
    const float x0 = in[0].re, xm = in[m].re;
    re[0] = (x0 + xm) * scale;
    im[0] = (x0 - xm) * scale;
}

// Bins 0, K, 2K, 3K and M: Z[qK] from lane q of vector 0, without twiddles.
void forwardColumnZero(const float* re, const float* im, const float* table, size_t m, Complex* output) {
    const size_t quarter = m / 4;
    const Scalar f0 = {re[0], im[0]}, f1 = {re[1], im[1]}, f2 = {re[2], im[2]}, f3 = {re[3], im[3]};
    // A 4-point DFT with sign -1 across the lanes gives Z[qK] = sum over r of F_r[0] (-i)^(rq);
    // the -i t3 in z1 is (t3.im, -t3.re).
    const Scalar t0 = f0 + f2, t1 = f0 - f2, t2 = f1 + f3, t3 = f1 - f3;
    const Scalar z0 = t0 + t2, z2 = t0 - t2;
    const Scalar z1 = {t1.re + t3.im, t1.im - t3.re}, z3 = {t1.re - t3.im, t1.im + t3.re};
    output[0] = {z0.re + z0.im, 0.0f};
    output[m] = {z0.re - z0.im, 0.0f};
    // Bin 2K = M/2 pairs with itself, and there the pair formula reduces to conj Z[M/2], because
    // w_N^(M/2) comes out as exactly -i.
    output[2 * quarter] = {z2.re, -z2.im};
    realPair(z1, z3, {table[0], table[1]}, output[quarter], output[3 * quarter]);
}

// Lane q of vector 0 from bins 0, K, 2K, 3K and M.
void inverseColumnZero(const Complex* input, const float* table, size_t m, float scale, float* re, float* im) {
    const size_t quarter = m / 4;
    const float x0 = input[0].re, xm = input[m].re;
    const Scalar z0 = {(x0 + xm) * scale, (x0 - xm) * scale};
    // The self-paired bin M/2 inverts to conj X[M/2], doubled to match the S + Q that
    // inverseRealPair scales.
    const Scalar z2 = {2.0f * scale * input[2 * quarter].re, -2.0f * scale * input[2 * quarter].im};
    Scalar z1, z3;
    inverseRealPair({input[quarter].re, input[quarter].im}, {input[3 * quarter].re, input[3 * quarter].im},
                    {table[0], table[1]}, scale, z1, z3);
    const Scalar t0 = z0 + z2, t1 = z0 - z2, t2 = z1 + z3, t3 = z1 - z3;
    const Scalar c0 = t0 + t2, c2 = t0 - t2;
    const Scalar c1 = {t1.re - t3.im, t1.im + t3.re}, c3 = {t1.re + t3.im, t1.im - t3.re};
    re[0] = c0.re, re[1] = c1.re, re[2] = c2.re, re[3] = c3.re;
    im[0] = c0.im, im[1] = c1.im, im[2] = c2.im, im[3] = c3.im;
}

// The eight-float real pass needs two steps per register.
bool wideRealPass(bool wideVectors, size_t m) { return wideVectors && realSteps(m) >= 2; }

} // namespace

Rfft::~Rfft() {
    alignedFree(complexTable, kTableAlignment);
    alignedFree(realTable, kTableAlignment);
}

void Rfft::initialize(size_t n) {
    // For example, n = 1024 gives log2Size 10 and log2Half 9, that is, an M = 512 point complex
    // transform.
    fatalUnless(n >= 2 && n <= 65536 && (n & (n - 1)) == 0, "RFFT size must be a power of two from 2 to 65536");
    log2Size = 0;
    while ((size_t(1) << log2Size) < n) ++log2Size;
    log2Half = log2Size - 1;
    // Both tables keep their blocks when the size repeats, through the keep rule of
    // alignedReallocImpl, but they are refilled on every call.
    complexTable = reallocTable(complexTable, complexTableSize(log2Half));
    fillComplexTable(complexTable, log2Half);
    realTable = reallocTable(realTable, realTableSize(log2Half));
    fillRealTable(realTable, log2Half);
    wideVectors = cpu::allowsFloat256();
}

void Rfft::forward(const float* input, float* scratch, Complex* output) const {
    const size_t m = size_t(1) << log2Half;
    float* re = scratch;
    float* im = scratch + m;
    if (log2Half < kVectorLog2MMin) {
        bitReversePermute(input, scratch, log2Size);
        forwardScalar(re, im, log2Half, complexTable);
        forwardRealPassScalar(re, im, realTable, m, output);
        return;
    }
    // gatherSamples has read all of the input before anything is written to output, which is what
    // lets output overlay input.
    gatherSamples(input, re, im, log2Half);
    forwardPasses(re, im, log2Half, complexTable, wideVectors);
    float* out = reinterpret_cast<float*>(output);
    if (wideRealPass(wideVectors, m))
        forwardRealPassAvx(re, im, realTable, m, out);
    else
        forwardLastStageAndRealPass<V4>(re, im, realTable, m, out);
    // Reads only the four lanes of vector 0 of re and im, and writes bins 0, K, 2K, 3K and M.
    forwardColumnZero(re, im, realTable, m, output);
}

void Rfft::inverse(const Complex* input, float* scratch, float* output) const {
    const size_t m = size_t(1) << log2Half;
    const float scale = 1.0f / float(2 * m); // 1/2 of the real pass times 1/M of the complex inverse
    float* re = scratch;
    float* im = scratch + m;
    if (log2Half < kVectorLog2MMin) {
        inverseRealPassScalar(input, realTable, m, scale, re, im);
        inverseScalar(re, im, log2Half, complexTable);
        // The permutation runs last because inverseScalar leaves its result in bit-reversed order.
        bitReversePermute(scratch, output, log2Size);
        return;
    }
    const float* in = reinterpret_cast<const float*>(input);
    if (wideRealPass(wideVectors, m))
        inverseRealPassAvx(in, realTable, m, scale, re, im);
    else
        inverseRealPassAndFirstStage<V4>(in, realTable, m, scale, re, im);
    // This fills vector 0 from bins 0, K, 2K, 3K and M, so all of the input is read before
    // scatterSamples writes output, and the two may overlay.
    inverseColumnZero(input, realTable, m, scale, re, im);
    inversePasses(re, im, log2Half, complexTable, wideVectors);
    scatterSamples(re, im, output, log2Half);
}

} // namespace mivra
