#include "mivra/fft/pfft.h"

#include "mivra/core/fatal.h"
#include "mivra/core/vec.h"
#include "mivra/fft/fft_impl.h"
#include "mivra/fft/shuffle.h"
#include "mivra/fft/simd.h"

// The real pass. With Z the DFT of z (M points) and w = e^(-2 pi i / N), the spectrum of x is
//     X[k]     = (S + w P) / 2,         S = Z[k] + conj Z[M-k],  P = (Z[k] - conj Z[M-k]) / i,
//     X[M - k] = conj(S - w P) / 2,
// for 0 < k < M, and X[0] = Re Z[0] + Im Z[0], X[M] = Re Z[0] - Im Z[0]. Inverting it,
//     Z[k] = (S' + Q) / 2,  Z[M - k] = conj(S' - Q) / 2,  S' = X[k] + conj X[M-k],
//     Q = i conj(w^k) (X[k] - conj X[M-k]).
//
// From 32 points up the pass is fused with the complex engine's last stage, which combines the
// four lanes: Z[j + qK] = sum over r of (-i)^(qr) w_M^(rj) F_r[j], with K = M/4 and F_r the
// spectrum held in lane r (see fft_impl.h). Each step takes four consecutive j (vectors j..j+3,
// transposed so that j runs along the lanes) together with the mirrored K-j (vectors taken in
// descending order, so the mirror comes out lane for lane): the sixteen Z[j + qK] and the sixteen
// Z[M - j - qK] = Z[(K - j) + (3 - q)K] are then in registers together. The mirror needs no
// table of its own, since w_M^(r(K-j)) = (-i)^r conj(w_M^(rj)), and the factor (-i)^r only
// rotates which output of the 4-point DFT is which. Likewise w^(k + 2K) = -i w^k, so the real pass
// stores w^k only for the first two quarters.

namespace mivra {

namespace {

using namespace fft;

constexpr size_t kTableAlignment = 64;

// Real table from 32 points up: w^K (two floats, padded to eight), then per step of four j
// (j = j0 .. j0+3, j0 = 1, 5, ..., K/2 - 3) ten vectors: w_M^j, w_M^2j, w_M^3j, w^j, w^(j+K).
constexpr size_t kRealHeader = 8;
constexpr size_t kRealStep = 40;

size_t realTableSize(int log2M) {
    const size_t m = size_t(1) << log2M;
    if (log2M < kVectorLog2MMin) return m < 2 ? 2 : m; // w^k, k = 1..M/2, as (re, im) pairs
    return kRealHeader + kRealStep * (m / 32);
}

void fillRealTable(float* table, int log2M) {
    const size_t m = size_t(1) << log2M, n = 2 * m;
    auto put = [](float* re, float* im, size_t j, size_t size) {
        double c, s;
        unitRoot(j, size, c, s);
        *re = float(c);
        *im = float(s);
    };
    if (log2M < kVectorLog2MMin) {
        for (size_t k = 1; k <= m / 2; ++k) put(&table[2 * (k - 1)], &table[2 * (k - 1) + 1], k, n);
        return;
    }
    const size_t quarter = m / 4;
    for (size_t i = 0; i < kRealHeader; ++i) table[i] = 0.0f;
    put(&table[0], &table[1], quarter, n);
    float* t = table + kRealHeader;
    for (size_t j0 = 1; j0 < quarter / 2; j0 += 4, t += kRealStep) {
        for (size_t l = 0; l < 4; ++l) {
            const size_t j = j0 + l;
            for (size_t power = 1; power <= 3; ++power) put(&t[8 * (power - 1) + l], &t[8 * (power - 1) + 4 + l], power * j, m);
            put(&t[24 + l], &t[28 + l], j, n);
            put(&t[32 + l], &t[36 + l], j + quarter, n);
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

// One q of a forward step: X at k = kA + l (lanes l) from za = Z[k] and its partner zb = Z[M-k],
// and X[M-k] at kB - l. w holds w^k, or w^k times i when `rotated` (the table's w^(k - 2K)).
template <bool rotated>
inline void forwardStep(float* out, CV za, CV zb, CV w, size_t kA, size_t kB) {
    const V4 half = splat(0.5f), minusHalf = splat(-0.5f);
    const V4 sr = za.re + zb.re, si = za.im - zb.im;
    const V4 dr = za.re - zb.re, di = za.im + zb.im;
    const V4 pr = di * w.re + dr * w.im, pi = di * w.im - dr * w.re;
    V4 xr, xi, yr, yi;
    if (!rotated) {
        xr = (sr + pr) * half, xi = (si + pi) * half;
        yr = (sr - pr) * half, yi = (pi - si) * half;
    } else { // P becomes -i P
        xr = (sr + pi) * half, xi = (si - pr) * half;
        yr = (sr - pi) * half, yi = (si + pr) * minusHalf;
    }
    storeu(out + 2 * kA, _mm_unpacklo_ps(xr, xi));
    storeu(out + 2 * kA + 4, _mm_unpackhi_ps(xr, xi));
    // lanes 0..3 of y belong at kB, kB-1, kB-2, kB-3
    storeu(out + 2 * (kB - 3), swapHalves(_mm_unpackhi_ps(yr, yi)));
    storeu(out + 2 * (kB - 3) + 4, swapHalves(_mm_unpacklo_ps(yr, yi)));
}

void forwardLastStageAndRealPass(const float* re, const float* im, const float* table, size_t m, Complex* output) {
    const size_t quarter = m / 4; // K
    float* out = reinterpret_cast<float*>(output);
    const float* t = table + kRealHeader;
    for (size_t j0 = 1; j0 < quarter / 2; j0 += 4, t += kRealStep) {
        const size_t jb = quarter - j0; // mirrored vectors jb, jb-1, jb-2, jb-3: lane l is K - (j0 + l)
        CV a0 = loadCV(re + 4 * j0, im + 4 * j0), a1 = loadCV(re + 4 * j0 + 4, im + 4 * j0 + 4);
        CV a2 = loadCV(re + 4 * j0 + 8, im + 4 * j0 + 8), a3 = loadCV(re + 4 * j0 + 12, im + 4 * j0 + 12);
        CV b0 = loadCV(re + 4 * jb, im + 4 * jb), b1 = loadCV(re + 4 * jb - 4, im + 4 * jb - 4);
        CV b2 = loadCV(re + 4 * jb - 8, im + 4 * jb - 8), b3 = loadCV(re + 4 * jb - 12, im + 4 * jb - 12);
        transposeCV(a0, a1, a2, a3); // a_r = F_r[j0 + l]
        transposeCV(b0, b1, b2, b3); // b_r = F_r[K - j0 - l]
        const CV w1 = {load(t), load(t + 4)}, w2 = {load(t + 8), load(t + 12)}, w3 = {load(t + 16), load(t + 20)};
        a1 = cmul(a1, w1);
        a2 = cmul(a2, w2);
        a3 = cmul(a3, w3);
        dft4(a0, a1, a2, a3); // a_q = Z[j0 + l + qK]
        b1 = cmulConj(b1, w1);
        b2 = cmulConj(b2, w2);
        b3 = cmulConj(b3, w3);
        dft4(b0, b1, b2, b3); // b_p = Z[K - j0 - l + (p - 1)K], p - 1 taken mod 4
        const CV wa = {load(t + 24), load(t + 28)}, wb = {load(t + 32), load(t + 36)};
        forwardStep<false>(out, a0, b0, wa, j0, jb + 3 * quarter);
        forwardStep<false>(out, a1, b3, wb, j0 + quarter, jb + 2 * quarter);
        forwardStep<true>(out, a2, b2, wa, j0 + 2 * quarter, jb + quarter);
        forwardStep<true>(out, a3, b1, wb, j0 + 3 * quarter, jb);
    }
    // j = 0: Z[qK] from lane q of vector 0, without twiddles.
    const Scalar f0 = {re[0], im[0]}, f1 = {re[1], im[1]}, f2 = {re[2], im[2]}, f3 = {re[3], im[3]};
    const Scalar t0 = f0 + f2, t1 = f0 - f2, t2 = f1 + f3, t3 = f1 - f3;
    const Scalar z0 = t0 + t2, z2 = t0 - t2;
    const Scalar z1 = {t1.re + t3.im, t1.im - t3.re}, z3 = {t1.re - t3.im, t1.im + t3.re};
    output[0] = {z0.re + z0.im, 0.0f};
    output[m] = {z0.re - z0.im, 0.0f};
    output[2 * quarter] = {z2.re, -z2.im};
    realPair(z1, z3, {table[0], table[1]}, output[quarter], output[3 * quarter]);
}

// Deinterleaves X[k0 .. k0+3], or X[k0+3 .. k0] (lane l is X[k0 + 3 - l]) when `reversed`.
template <bool reversed>
inline CV loadBins(const float* x, size_t k0) {
    const V4 lo = loadu(x + 2 * k0), hi = loadu(x + 2 * k0 + 4);
    if (!reversed) return {_mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0)), _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1))};
    return {_mm_shuffle_ps(hi, lo, _MM_SHUFFLE(0, 2, 0, 2)), _mm_shuffle_ps(hi, lo, _MM_SHUFFLE(1, 3, 1, 3))};
}

// One q of an inverse step: Z[k] (lanes l, k = kA + l) and Z[M-k] (k at kB - l), times scale.
template <bool rotated>
inline void inverseStep(const float* x, CV w, V4 scale, size_t kA, size_t kB, CV& za, CV& zb) {
    const CV xa = loadBins<false>(x, kA), xb = loadBins<true>(x, kB - 3);
    const V4 sr = xa.re + xb.re, si = xa.im - xb.im;
    const V4 dr = xa.re - xb.re, di = xa.im + xb.im;
    const V4 qr = w.im * dr - w.re * di, qi = w.re * dr + w.im * di;
    if (!rotated) {
        za = {(sr + qr) * scale, (si + qi) * scale};
        zb = {(sr - qr) * scale, (qi - si) * scale};
    } else { // Q becomes i Q
        za = {(sr - qi) * scale, (si + qr) * scale};
        zb = {(sr + qi) * scale, (qr - si) * scale};
    }
}

void inverseRealPassAndFirstStage(const Complex* input, const float* table, size_t m, float scale, float* re, float* im) {
    const size_t quarter = m / 4;
    const float* x = reinterpret_cast<const float*>(input);
    const V4 s = splat(scale);
    const float* t = table + kRealHeader;
    for (size_t j0 = 1; j0 < quarter / 2; j0 += 4, t += kRealStep) {
        const size_t jb = quarter - j0;
        const CV wa = {load(t + 24), load(t + 28)}, wb = {load(t + 32), load(t + 36)};
        CV a0, a1, a2, a3, b0, b1, b2, b3; // a_q = Z[j0 + l + qK], b_q = Z[K - j0 - l + qK]
        inverseStep<false>(x, wa, s, j0, jb + 3 * quarter, a0, b3);
        inverseStep<false>(x, wb, s, j0 + quarter, jb + 2 * quarter, a1, b2);
        inverseStep<true>(x, wa, s, j0 + 2 * quarter, jb + quarter, a2, b1);
        inverseStep<true>(x, wb, s, j0 + 3 * quarter, jb, a3, b0);
        const CV w1 = {load(t), load(t + 4)}, w2 = {load(t + 8), load(t + 12)}, w3 = {load(t + 16), load(t + 20)};
        idft4(a0, a1, a2, a3);
        a1 = cmulConj(a1, w1);
        a2 = cmulConj(a2, w2);
        a3 = cmulConj(a3, w3);
        // the mirror's i^r factor: the 4-point inverse DFT of (b3, b0, b1, b2)
        idft4(b3, b0, b1, b2);
        b0 = cmul(b0, w1);
        b1 = cmul(b1, w2);
        b2 = cmul(b2, w3);
        transposeCV(a0, a1, a2, a3);
        transposeCV(b3, b0, b1, b2);
        storeCV(re + 4 * j0, im + 4 * j0, a0);
        storeCV(re + 4 * j0 + 4, im + 4 * j0 + 4, a1);
        storeCV(re + 4 * j0 + 8, im + 4 * j0 + 8, a2);
        storeCV(re + 4 * j0 + 12, im + 4 * j0 + 12, a3);
        storeCV(re + 4 * jb, im + 4 * jb, b3);
        storeCV(re + 4 * jb - 4, im + 4 * jb - 4, b0);
        storeCV(re + 4 * jb - 8, im + 4 * jb - 8, b1);
        storeCV(re + 4 * jb - 12, im + 4 * jb - 12, b2);
    }
    // j = 0
    const float x0 = input[0].re, xm = input[m].re;
    const Scalar z0 = {(x0 + xm) * scale, (x0 - xm) * scale};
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
    complexTable = reallocTable(complexTable, complexTableSize(log2Half));
    fillComplexTable(complexTable, log2Half);
    realTable = reallocTable(realTable, realTableSize(log2Half));
    fillRealTable(realTable, log2Half);
    wideVectors = wideVectorsAvailable();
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
    gatherSamples(input, re, im, log2Half);
    forwardPasses(re, im, log2Half, complexTable, wideVectors);
    forwardLastStageAndRealPass(re, im, realTable, m, output);
}

void Rfft::inverse(const Complex* input, float* scratch, float* output) const {
    const size_t m = size_t(1) << log2Half;
    const float scale = 1.0f / float(2 * m); // 1/2 of the real pass times 1/M of the complex inverse
    float* re = scratch;
    float* im = scratch + m;
    if (log2Half < kVectorLog2MMin) {
        inverseRealPassScalar(input, realTable, m, scale, re, im);
        inverseScalar(re, im, log2Half, complexTable);
        bitReversePermute(scratch, output, log2Size);
        return;
    }
    inverseRealPassAndFirstStage(input, realTable, m, scale, re, im);
    inversePasses(re, im, log2Half, complexTable, wideVectors);
    scatterSamples(re, im, output, log2Half);
}

} // namespace mivra
