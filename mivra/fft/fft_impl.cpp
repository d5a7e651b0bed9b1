#include "mivra/fft/fft_impl.h"

#include <cmath>

#include "mivra/fft/simd.h"

namespace mivra::fft {

namespace {

// Sub-transforms up to this many vectors (32 KB of split data) run all their passes in one go.
constexpr size_t kLeafVectors = 1024;

// The pass of span s (in vectors) combines four sub-transforms of s points per lane with the
// twiddles w^j, w^2j, w^3j, w = e^(-2 pi i / 4s), j < s. Its table holds for each j the six
// floats (w^j, w^2j, w^3j as re, im) and two of padding, so that one pair of aligned loads and
// six broadcasts give the twiddle vectors. The spans are s0, 4 s0, ... up to K/4, where the
// first stage (radix 4 or, for odd log2 K, radix 2) already made sub-transforms of s0 points.
constexpr size_t kTwiddleFloats = 8;

size_t firstSpan(int log2M) { return (log2M & 1) ? 2 : 4; }

// Spans grow by four, so the tables before span s hold 8 (s0 + 4 s0 + ...) = 8 (s - s0) / 3 floats.
const float* spanTable(const float* table, size_t s0, size_t s) { return table + kTwiddleFloats * (s - s0) / 3; }

struct Twiddles {
    CV w1, w2, w3;
};

inline Twiddles loadTwiddles(const float* t) {
    const V4 a = load(t), b = load(t + 4);
    return {{broadcast<0>(a), broadcast<1>(a)}, {broadcast<2>(a), broadcast<3>(a)}, {broadcast<0>(b), broadcast<1>(b)}};
}

// Radix-4 decimation in time on the vectors p0..p3 at j, j+s, j+2s, j+3s of a block: the
// sub-transforms sit in bit-reversed order, so p1 holds residue 2 and p2 residue 1.
inline void ditButterfly(CV& p0, CV& p1, CV& p2, CV& p3, const Twiddles& w, bool twiddled) {
    CV b1 = p2, b2 = p1;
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
inline void difButterfly(CV& p0, CV& p1, CV& p2, CV& p3, const Twiddles& w, bool twiddled) {
    idft4(p0, p1, p2, p3);
    CV u1 = p1, u2 = p2;
    if (twiddled) {
        u1 = cmulConj(u1, w.w1);
        u2 = cmulConj(u2, w.w2);
        p3 = cmulConj(p3, w.w3);
    }
    p1 = u2;
    p2 = u1;
}

// One radix-4 pass of span s over n vectors. The twiddles depend on j only, so j runs outermost
// and the blocks of 4s vectors inside.
template <bool inverse>
void radix4Pass(float* re, float* im, size_t n, size_t s, const float* table) {
    const size_t stride = 4 * s; // floats between the four vectors of a butterfly
    for (size_t j = 0; j < s; ++j) {
        const Twiddles w = loadTwiddles(table + kTwiddleFloats * j);
        for (size_t b = j; b < n; b += 4 * s) {
            float* r = re + 4 * b;
            float* i = im + 4 * b;
            CV p0 = loadCV(r, i), p1 = loadCV(r + stride, i + stride);
            CV p2 = loadCV(r + 2 * stride, i + 2 * stride), p3 = loadCV(r + 3 * stride, i + 3 * stride);
            if (inverse)
                difButterfly(p0, p1, p2, p3, w, j != 0);
            else
                ditButterfly(p0, p1, p2, p3, w, j != 0);
            storeCV(r, i, p0);
            storeCV(r + stride, i + stride, p1);
            storeCV(r + 2 * stride, i + 2 * stride, p2);
            storeCV(r + 3 * stride, i + 3 * stride, p3);
        }
    }
}

// Depth first: the four quarters completely, then the pass that joins them.
void ditRecursive(float* re, float* im, size_t n, size_t s0, const float* table) {
    if (n <= kLeafVectors) {
        for (size_t s = s0; s < n; s *= 4) radix4Pass<false>(re, im, n, s, spanTable(table, s0, s));
        return;
    }
    const size_t q = n / 4;
    for (size_t k = 0; k < 4; ++k) ditRecursive(re + 4 * k * q, im + 4 * k * q, q, s0, table);
    radix4Pass<false>(re, im, n, q, spanTable(table, s0, q));
}

void difRecursive(float* re, float* im, size_t n, size_t s0, const float* table) {
    if (n <= kLeafVectors) {
        for (size_t s = n / 4; s >= s0; s /= 4) radix4Pass<true>(re, im, n, s, spanTable(table, s0, s));
        return;
    }
    const size_t q = n / 4;
    radix4Pass<true>(re, im, n, q, spanTable(table, s0, q));
    for (size_t k = 0; k < 4; ++k) difRecursive(re + 4 * k * q, im + 4 * k * q, q, s0, table);
}

} // namespace

void unitRoot(size_t j, size_t n, double& re, double& im) {
    // Position on the circle in eighths of a turn; scaling by a power of two is exact.
    const double eighths = double(j & (n - 1)) * 8.0 / double(n);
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

void forwardPasses(float* re, float* im, int log2M, const float* table) {
    ditRecursive(re, im, (size_t(1) << log2M) / 4, firstSpan(log2M), table);
}

void inversePasses(float* re, float* im, int log2M, const float* table) {
    difRecursive(re, im, (size_t(1) << log2M) / 4, firstSpan(log2M), table);
}

// Radix-2 over a table of w_M^j, j < M/2, as (re, im) pairs.
void forwardScalar(float* re, float* im, int log2M, const float* table) {
    const size_t m = size_t(1) << log2M;
    for (size_t len = 2; len <= m; len *= 2) {
        const size_t half = len / 2, stride = m / len;
        for (size_t b = 0; b < m; b += len) {
            for (size_t j = 0; j < half; ++j) {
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
