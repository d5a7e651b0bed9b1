#include "mivra/fft/fft_impl.h"

#include <cmath>

#include "mivra/fft/simd.h"

namespace mivra::fft {

namespace {

// Sub-transforms up to this many points (32 KB of split data) run all their passes in one go.
constexpr size_t kLeafMax = 4096;

// Smallest transform run by the vector code; below it the scalar radix-2 runs.
constexpr int kVectorLog2Min = 4;

// Table layout from 16 points up: the register blocks' twiddles first, padded to a cache line,
// then one table per radix-4 span s (s = base, 4 base, ... up to M/4), each holding for every
// four j the vectors w^j, w^2j, w^3j (w = e^(-2 pi i / 4s)), real then imaginary: 6 s floats.
constexpr size_t kBlock16Twiddles = 0;  // 24 floats: w16^j, w16^2j, w16^3j for j = 0..3
constexpr size_t kBlock32Twiddles = 24; // 32 floats: w32^j for j = 0..15, four at a time
constexpr size_t kSpanTablesStart = 64;

size_t baseSize(int log2M) { return (log2M & 1) ? 32 : 16; }

// Table of radix-4 span s; spans grow by four from the base, so the offsets sum to 2 (s - base).
const float* spanTable(const float* table, size_t base, size_t s) { return table + kSpanTablesStart + 2 * (s - base); }

CV twiddle(const float* w) { return {load(w), load(w + 4)}; }

// 4-point DFT of x0..x3 in place (sign -1); the shared core of both decimations.
inline void dft4(CV& x0, CV& x1, CV& x2, CV& x3) {
    CV t0 = x0 + x2, t1 = x0 - x2, t2 = x1 + x3, t3 = x1 - x3;
    x0 = t0 + t2;
    x2 = t0 - t2;
    x1 = {t1.re + t3.im, t1.im - t3.re}; // t1 - i t3
    x3 = {t1.re - t3.im, t1.im + t3.re}; // t1 + i t3
}

// Radix-4 decimation-in-time pass: combines the four sub-transforms of length s in each block of
// 4s points. The quarters hold the residues 0, 2, 1, 3 (bit-reversed order).
void ditPass(float* re, float* im, size_t n, size_t s, const float* tw) {
    for (size_t b = 0; b < n; b += 4 * s) {
        float* r = re + b;
        float* i = im + b;
        for (size_t j = 0; j < s; j += 4) {
            const float* w = tw + 6 * j;
            CV x0 = loadCV(r + j, i + j);
            CV x2 = cmul(loadCV(r + s + j, i + s + j), twiddle(w + 8));
            CV x1 = cmul(loadCV(r + 2 * s + j, i + 2 * s + j), twiddle(w));
            CV x3 = cmul(loadCV(r + 3 * s + j, i + 3 * s + j), twiddle(w + 16));
            dft4(x0, x1, x2, x3);
            storeCV(r + j, i + j, x0);
            storeCV(r + s + j, i + s + j, x1);
            storeCV(r + 2 * s + j, i + 2 * s + j, x2);
            storeCV(r + 3 * s + j, i + 3 * s + j, x3);
        }
    }
}

// Radix-4 decimation-in-frequency pass, the transpose of ditPass.
void difPass(float* re, float* im, size_t n, size_t s, const float* tw) {
    for (size_t b = 0; b < n; b += 4 * s) {
        float* r = re + b;
        float* i = im + b;
        for (size_t j = 0; j < s; j += 4) {
            const float* w = tw + 6 * j;
            CV x0 = loadCV(r + j, i + j);
            CV x1 = loadCV(r + s + j, i + s + j);
            CV x2 = loadCV(r + 2 * s + j, i + 2 * s + j);
            CV x3 = loadCV(r + 3 * s + j, i + 3 * s + j);
            dft4(x0, x1, x2, x3);
            storeCV(r + j, i + j, x0);
            storeCV(r + s + j, i + s + j, cmul(x2, twiddle(w + 8)));
            storeCV(r + 2 * s + j, i + 2 * s + j, cmul(x1, twiddle(w)));
            storeCV(r + 3 * s + j, i + 3 * s + j, cmul(x3, twiddle(w + 16)));
        }
    }
}

inline void transposeCV(CV& a, CV& b, CV& c, CV& d) {
    transpose(a.re, b.re, c.re, d.re);
    transpose(a.im, b.im, c.im, d.im);
}

// 16-point DIT on four vectors (v_k holds points 4k..4k+3, bit-reversed in, natural out).
inline void dit16(CV& v0, CV& v1, CV& v2, CV& v3, const float* tw) {
    transposeCV(v0, v1, v2, v3); // v_q: point q of each group of four
    dft4(v0, v2, v1, v3);        // residues sit at 0, 2, 1, 3; outputs land in v0, v2, v1, v3
    transposeCV(v0, v2, v1, v3); // points 4k..4k+3 of the four sub-transforms now sit in v0, v2, v1, v3
    // groups 0..3 hold residues 0, 2, 1, 3, so v1 (group 2) is residue 1 and v2 (group 1) residue 2
    CV x0 = v0, x1 = cmul(v1, twiddle(tw)), x2 = cmul(v2, twiddle(tw + 8)), x3 = cmul(v3, twiddle(tw + 16));
    dft4(x0, x1, x2, x3);
    v0 = x0;
    v1 = x1;
    v2 = x2;
    v3 = x3;
}

// 16-point DIF on four vectors (natural in, bit-reversed out): dit16 run backwards.
inline void dif16(CV& v0, CV& v1, CV& v2, CV& v3, const float* tw) {
    dft4(v0, v1, v2, v3);
    CV x0 = v0, x1 = cmul(v2, twiddle(tw + 8)), x2 = cmul(v1, twiddle(tw)), x3 = cmul(v3, twiddle(tw + 16));
    transposeCV(x0, x1, x2, x3);
    dft4(x0, x1, x2, x3);
    transposeCV(x0, x2, x1, x3);
    v0 = x0;
    v1 = x2;
    v2 = x1;
    v3 = x3;
}

void ditBlocks16(float* re, float* im, size_t n, const float* table) {
    const float* tw = table + kBlock16Twiddles;
    for (size_t b = 0; b < n; b += 16) {
        float* r = re + b;
        float* i = im + b;
        CV v0 = loadCV(r, i), v1 = loadCV(r + 4, i + 4), v2 = loadCV(r + 8, i + 8), v3 = loadCV(r + 12, i + 12);
        dit16(v0, v1, v2, v3, tw);
        storeCV(r, i, v0);
        storeCV(r + 4, i + 4, v1);
        storeCV(r + 8, i + 8, v2);
        storeCV(r + 12, i + 12, v3);
    }
}

void difBlocks16(float* re, float* im, size_t n, const float* table) {
    const float* tw = table + kBlock16Twiddles;
    for (size_t b = 0; b < n; b += 16) {
        float* r = re + b;
        float* i = im + b;
        CV v0 = loadCV(r, i), v1 = loadCV(r + 4, i + 4), v2 = loadCV(r + 8, i + 8), v3 = loadCV(r + 12, i + 12);
        dif16(v0, v1, v2, v3, tw);
        storeCV(r, i, v0);
        storeCV(r + 4, i + 4, v1);
        storeCV(r + 8, i + 8, v2);
        storeCV(r + 12, i + 12, v3);
    }
}

// 32-point blocks: two 16-point transforms joined by a radix-2 stage.
void ditBlocks32(float* re, float* im, size_t n, const float* table) {
    const float* tw16 = table + kBlock16Twiddles;
    const float* tw32 = table + kBlock32Twiddles;
    for (size_t b = 0; b < n; b += 32) {
        float* r = re + b;
        float* i = im + b;
        CV v[8];
        for (int k = 0; k < 8; ++k) v[k] = loadCV(r + 4 * k, i + 4 * k);
        dit16(v[0], v[1], v[2], v[3], tw16);
        dit16(v[4], v[5], v[6], v[7], tw16);
        for (int k = 0; k < 4; ++k) {
            CV a = v[k], t = cmul(v[k + 4], twiddle(tw32 + 8 * k));
            storeCV(r + 4 * k, i + 4 * k, a + t);
            storeCV(r + 16 + 4 * k, i + 16 + 4 * k, a - t);
        }
    }
}

void difBlocks32(float* re, float* im, size_t n, const float* table) {
    const float* tw16 = table + kBlock16Twiddles;
    const float* tw32 = table + kBlock32Twiddles;
    for (size_t b = 0; b < n; b += 32) {
        float* r = re + b;
        float* i = im + b;
        CV v[8];
        for (int k = 0; k < 4; ++k) {
            CV a = loadCV(r + 4 * k, i + 4 * k), c = loadCV(r + 16 + 4 * k, i + 16 + 4 * k);
            v[k] = a + c;
            v[k + 4] = cmul(a - c, twiddle(tw32 + 8 * k));
        }
        dif16(v[0], v[1], v[2], v[3], tw16);
        dif16(v[4], v[5], v[6], v[7], tw16);
        for (int k = 0; k < 8; ++k) storeCV(r + 4 * k, i + 4 * k, v[k]);
    }
}

// All passes of a transform of n points (n = base 4^k) that fits in cache.
void ditLeaf(float* re, float* im, size_t n, size_t base, const float* table) {
    if (base == 16)
        ditBlocks16(re, im, n, table);
    else
        ditBlocks32(re, im, n, table);
    for (size_t s = base; s < n; s *= 4) ditPass(re, im, n, s, spanTable(table, base, s));
}

void difLeaf(float* re, float* im, size_t n, size_t base, const float* table) {
    for (size_t s = n / 4; s >= base; s /= 4) difPass(re, im, n, s, spanTable(table, base, s));
    if (base == 16)
        difBlocks16(re, im, n, table);
    else
        difBlocks32(re, im, n, table);
}

// Depth first: the four quarters completely, then the pass that joins them.
void ditRecursive(float* re, float* im, size_t n, size_t base, const float* table) {
    if (n <= kLeafMax) return ditLeaf(re, im, n, base, table);
    const size_t q = n / 4;
    for (size_t k = 0; k < 4; ++k) ditRecursive(re + k * q, im + k * q, q, base, table);
    ditPass(re, im, n, q, spanTable(table, base, q));
}

void difRecursive(float* re, float* im, size_t n, size_t base, const float* table) {
    if (n <= kLeafMax) return difLeaf(re, im, n, base, table);
    const size_t q = n / 4;
    difPass(re, im, n, q, spanTable(table, base, q));
    for (size_t k = 0; k < 4; ++k) difRecursive(re + k * q, im + k * q, q, base, table);
}

// Below 16 points: radix-2 over a table of w_M^j, j < M/2, as (re, im) pairs.
void ditScalar(float* re, float* im, size_t m, const float* table) {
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

void difScalar(float* re, float* im, size_t m, const float* table) {
    for (size_t len = m; len >= 2; len /= 2) {
        const size_t half = len / 2, stride = m / len;
        for (size_t b = 0; b < m; b += len) {
            for (size_t j = 0; j < half; ++j) {
                const float wr = table[2 * j * stride], wi = table[2 * j * stride + 1];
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

// Stores w_n^(power j) for the four lanes j = j0 .. j0+3 as a real and an imaginary vector.
void putRoots(float* out, size_t j0, size_t power, size_t n) {
    for (size_t l = 0; l < 4; ++l) {
        double c, s;
        unitRoot(power * (j0 + l), n, c, s);
        out[l] = float(c);
        out[4 + l] = float(s);
    }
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
    if (log2M < kVectorLog2Min) return m < 2 ? 2 : m;
    return kSpanTablesStart + 2 * (m - baseSize(log2M));
}

void fillComplexTable(float* table, int log2M) {
    const size_t m = size_t(1) << log2M;
    if (log2M < kVectorLog2Min) {
        for (size_t j = 0; j < m / 2; ++j) {
            double c, s;
            unitRoot(j, m, c, s);
            table[2 * j] = float(c);
            table[2 * j + 1] = float(s);
        }
        return;
    }
    for (size_t power = 1; power <= 3; ++power) putRoots(table + kBlock16Twiddles + 8 * (power - 1), 0, power, 16);
    for (size_t j = 0; j < 16; j += 4) putRoots(table + kBlock32Twiddles + 2 * j, j, 1, 32);
    for (size_t l = kBlock32Twiddles + 32; l < kSpanTablesStart; ++l) table[l] = 0.0f;
    const size_t base = baseSize(log2M);
    for (size_t s = base; 4 * s <= m; s *= 4) {
        float* out = table + kSpanTablesStart + 2 * (s - base);
        for (size_t j = 0; j < s; j += 4)
            for (size_t power = 1; power <= 3; ++power) putRoots(out + 6 * j + 8 * (power - 1), j, power, 4 * s);
    }
}

void forwardFromBitReversed(float* re, float* im, int log2M, const float* table) {
    const size_t m = size_t(1) << log2M;
    if (log2M < kVectorLog2Min) return ditScalar(re, im, m, table);
    ditRecursive(re, im, m, baseSize(log2M), table);
}

void forwardToBitReversed(float* re, float* im, int log2M, const float* table) {
    const size_t m = size_t(1) << log2M;
    if (log2M < kVectorLog2Min) return difScalar(re, im, m, table);
    difRecursive(re, im, m, baseSize(log2M), table);
}

} // namespace mivra::fft
