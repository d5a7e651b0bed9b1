/*
 * Builds the engine's twiddle tables from roots of unity computed in double, and dispatches the
 * complex passes. From 32 points up, the four-float or AVX radix-4 passes run in the lane layout;
 * below that, an in-place radix-2 works on split arrays. A table must be filled for the same log2M
 * the passes later receive, since both derive the span layout from firstSpan(log2M).
 */
#include "mivra/fft/fft_impl.h"

#include <cmath>

#include "mivra/fft/avx.h"
#include "mivra/fft/passes.h"

namespace mivra::fft {

void unitRoot(size_t j, size_t n, double& re, double& im) {
    // Position on the circle in eighths of a turn; scaling by a power of two is exact.
    const double eighths = double(j & (n - 1)) * 8.0 / double(n);
    // Folding into a quadrant, and then for y above 1 onto the complementary angle, keeps every
    // sin and cos argument within [0, pi/4], and makes angles mirrored about 1/8 turn give exact
    // swaps. Example j = 3, n = 16: eighths 1.5, quadrant 0, y 1.5, so c = sin(pi/8) and s =
    // cos(pi/8), the cos and sin of 3pi/8.
    const int quadrant = int(eighths / 2.0);
    const double y = eighths - 2.0 * quadrant; // in [0, 2): eighths within the quadrant
    double c, s;                               // cos and sin of the angle within the quadrant
    if (y == 1.0) {
        c = s = std::sqrt(0.5);
    } else if (y < 1.0) {
        c = std::cos(y * M_PI / 4.0);
        s = std::sin(y * M_PI / 4.0);
    } else {
        c = std::sin((2.0 - y) * M_PI / 4.0);
        s = std::cos((2.0 - y) * M_PI / 4.0);
    }
    double cr, sr; // rotate by whole quadrants: cos and sin of the full angle
    switch (quadrant) {
    case 0: cr = c; sr = s; break;
    case 1: cr = -s; sr = c; break;
    case 2: cr = -c; sr = -s; break;
    default: cr = s; sr = -c; break;
    }
    re = cr;
    im = -sr; // e^(-i angle)
}

size_t complexTableSize(int log2M) {
    const size_t m = size_t(1) << log2M;
    if (log2M < kVectorLog2MMin) return m < 2 ? 2 : m; // w_M^j, j < M/2, as (re, im) pairs
    const size_t k = m / 4, s0 = firstSpan(log2M);
    // The spans s0, 4 s0, ..., K/4 hold (K - s0)/3 entries in all. Example log2M = 5: K = 8, s0 =
    // 2, a single span of 2, so 16 floats.
    return kTwiddleFloats * (k - s0) / 3;
}

void fillComplexTable(float* table, int log2M) {
    const size_t m = size_t(1) << log2M;
    if (log2M < kVectorLog2MMin) {
        for (size_t j = 0; j < m / 2; ++j) {
            double c, s;
            unitRoot(j, m, c, s);
            table[2 * j] = float(c);
            table[2 * j + 1] = float(s);
        }
        return;
    }
    const size_t k = m / 4, s0 = firstSpan(log2M);
    // One block per span, at the offset spanTable also computes, holding for each j the values
    // w^j, w^2j and w^3j for w = e^(-2 pi i / 4s), followed by two zero floats.
    for (size_t s = s0; 4 * s <= k; s *= 4) {
        float* out = table + kTwiddleFloats * (s - s0) / 3;
        for (size_t j = 0; j < s; ++j, out += kTwiddleFloats) {
            for (size_t power = 1; power <= 3; ++power) {
                double c, sn;
                unitRoot(power * j, 4 * s, c, sn);
                out[2 * (power - 1)] = float(c);
                out[2 * (power - 1) + 1] = float(sn);
            }
            out[6] = out[7] = 0.0f;
        }
    }
}

void forwardPasses(float* re, float* im, int log2M, const float* table, bool wide) {
    if (wide) return forwardPassesAvx(re, im, log2M, table);
    ditRecursive<V4>(re, im, (size_t(1) << log2M) / 4, firstSpan(log2M), table);
}

void inversePasses(float* re, float* im, int log2M, const float* table, bool wide) {
    if (wide) return inversePassesAvx(re, im, log2M, table);
    difRecursive<V4>(re, im, (size_t(1) << log2M) / 4, firstSpan(log2M), table);
}

// Radix-2 over a table of w_M^j, j < M/2, as (re, im) pairs.
void forwardScalar(float* re, float* im, int log2M, const float* table) {
    const size_t m = size_t(1) << log2M;
    for (size_t len = 2; len <= m; len *= 2) {
        const size_t half = len / 2, stride = m / len;
        for (size_t b = 0; b < m; b += len) {
            for (size_t j = 0; j < half; ++j) {
                // The stride m / len picks w_len^j out of the table of w_M^j; j * stride stays
                // below M/2.
                const float wr = table[2 * j * stride], wi = table[2 * j * stride + 1];
                const size_t a = b + j, c = a + half;
                const float tr = re[c] * wr - im[c] * wi, ti = re[c] * wi + im[c] * wr;
                re[c] = re[a] - tr;
                im[c] = im[a] - ti;
                re[a] += tr;
                im[a] += ti;
            }
        }
    }
}

void inverseScalar(float* re, float* im, int log2M, const float* table) {
    const size_t m = size_t(1) << log2M;
    // Runs the stages of forwardScalar in reverse order with conjugated twiddles, which undoes
    // that transform up to a factor M; the result is left in bit-reversed order.
    for (size_t len = m; len >= 2; len /= 2) {
        const size_t half = len / 2, stride = m / len;
        for (size_t b = 0; b < m; b += len) {
            for (size_t j = 0; j < half; ++j) {
                const float wr = table[2 * j * stride], wi = -table[2 * j * stride + 1]; // conj w
                const size_t a = b + j, c = a + half;
                const float dr = re[a] - re[c], di = im[a] - im[c];
                re[a] += re[c];
                im[a] += im[c];
                re[c] = dr * wr - di * wi;
                im[c] = dr * wi + di * wr;
            }
        }
    }
}

} // namespace mivra::fft
