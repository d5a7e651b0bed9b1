#include "mivra/fft/fft.h"

#include <cmath>

#include "mivra/core/fatal.h"

// Straightforward radix-2 implementation: the half-size complex FFT over z[m] = x[2m] + i x[2m+1],
// then the real pass that splits the two interleaved real spectra.

namespace mivra {

namespace {
constexpr size_t kTableAlignment = 64;

template <typename T>
T* reallocTable(T* table, size_t count) {
    return static_cast<T*>(alignedReallocImpl(table, count * sizeof(T), kTableAlignment));
}

// In-place complex FFT of size m (power of two) on interleaved (re, im) data, sign -1.
void complexForward(float* data, size_t m, const float* twiddles, const uint32_t* bitReverse) {
    for (size_t i = 0; i < m; ++i) {
        size_t j = bitReverse[i];
        if (j > i) {
            std::swap(data[2 * i], data[2 * j]);
            std::swap(data[2 * i + 1], data[2 * j + 1]);
        }
    }
    for (size_t len = 2; len <= m; len *= 2) {
        size_t half = len / 2;
        size_t stride = m / len;
        for (size_t start = 0; start < m; start += len) {
            for (size_t k = 0; k < half; ++k) {
                float wr = twiddles[2 * k * stride], wi = twiddles[2 * k * stride + 1];
                float* a = data + 2 * (start + k);
                float* b = data + 2 * (start + k + half);
                float tr = b[0] * wr - b[1] * wi;
                float ti = b[0] * wi + b[1] * wr;
                b[0] = a[0] - tr;
                b[1] = a[1] - ti;
                a[0] += tr;
                a[1] += ti;
            }
        }
    }
}
} // namespace

Rfft::~Rfft() {
    alignedFree(complexTable, kTableAlignment);
    alignedFree(realTable, kTableAlignment);
    alignedFree(bitReverse, kTableAlignment);
}

void Rfft::initialize(size_t n) {
    fatalUnless(n >= 2 && n <= 65536 && (n & (n - 1)) == 0, "RFFT size must be a power of two from 2 to 65536");
    log2Size = 0;
    while ((size_t(1) << log2Size) < n) ++log2Size;
    log2Half = log2Size - 1;
    size_t m = n / 2;
    complexTable = reallocTable(complexTable, 2 * m);
    realTable = reallocTable(realTable, 2 * m);
    bitReverse = reallocTable(bitReverse, m);
    for (size_t k = 0; k < m; ++k) {
        double angle = -2.0 * M_PI * double(k) / double(m);
        complexTable[2 * k] = float(std::cos(angle));
        complexTable[2 * k + 1] = float(std::sin(angle));
        double realAngle = -2.0 * M_PI * double(k) / double(n);
        realTable[2 * k] = float(std::cos(realAngle));
        realTable[2 * k + 1] = float(std::sin(realAngle));
        uint32_t r = 0;
        for (int b = 0; b < log2Half; ++b)
            if (k & (size_t(1) << b)) r |= uint32_t(1) << (log2Half - 1 - b);
        bitReverse[k] = r;
    }
}

RFFT::~RFFT() { alignedFree(scratch_, size_t(scratchAlignment_)); }

void RFFT::initialize(int size) {
    size_ = size;
    plan_.initialize(size_t(size));
    int alignment = 4 * size < 4096 ? 4 * size : 4096;
    if (alignment < 12 || (alignment & (alignment - 1)) != 0) alignment = 8;
    if (scratch_ != nullptr && alignment != scratchAlignment_) {
        alignedFree(scratch_, size_t(scratchAlignment_));
        scratch_ = nullptr;
    }
    scratchAlignment_ = alignment;
    // N floats for the packed real transform, plus N for the interleaved complex work area.
    scratch_ = static_cast<float*>(alignedReallocImpl(scratch_, 2 * size_t(size) * sizeof(float), size_t(alignment)));
}

void RFFT::forwardTransform(const float* input, Complex* output) {
    const size_t n = size_t(size_), m = n / 2;
    float* z = scratch_; // interleaved z[m] = x[2m] + i x[2m+1]
    for (size_t i = 0; i < n; ++i) z[i] = input[i];
    complexForward(z, m, plan_.complexTable, plan_.bitReverse);
    output[0] = {z[0] + z[1], 0.0f};
    output[m] = {z[0] - z[1], 0.0f};
    for (size_t k = 1; k < m; ++k) {
        float zr = z[2 * k], zi = z[2 * k + 1];
        float cr = z[2 * (m - k)], ci = -z[2 * (m - k) + 1]; // conj Z[m - k]
        float er = 0.5f * (zr + cr), ei = 0.5f * (zi + ci);
        float dr = 0.5f * (zr - cr), di = 0.5f * (zi - ci);
        // (d / i) = (di, -dr), times w^k
        float wr = plan_.realTable[2 * k], wi = plan_.realTable[2 * k + 1];
        float pr = di, pi = -dr;
        output[k] = {er + pr * wr - pi * wi, ei + pr * wi + pi * wr};
    }
}

void RFFT::reverseTransform(const Complex* input, float* output) {
    const size_t n = size_t(size_), m = n / 2;
    float* z = scratch_;
    const float scale = 1.0f / float(m); // the halves above make the overall 1/N
    // E = (X[k] + conj X[m-k]) / 2, O = (X[k] - conj X[m-k]) w^-k / 2, Z = E + i O;
    // then the inverse complex FFT as conjugate, forward, conjugate.
    for (size_t k = 0; k < m; ++k) {
        // X[k] and conj X[m - k]; bins 0 and N/2 are taken as real
        float xr = input[k].re, xi = k == 0 ? 0.0f : input[k].im;
        float yr = input[m - k].re, yi = k == 0 ? 0.0f : -input[m - k].im;
        float er = 0.5f * (xr + yr), ei = 0.5f * (xi + yi);
        float dr = 0.5f * (xr - yr), di = 0.5f * (xi - yi);
        float wr = plan_.realTable[2 * k], wi = -plan_.realTable[2 * k + 1]; // w^-k
        float orr = dr * wr - di * wi, oi = dr * wi + di * wr;
        // Z = E + i O, stored conjugated for the forward pass
        z[2 * k] = er - oi;
        z[2 * k + 1] = -(ei + orr);
    }
    complexForward(z, m, plan_.complexTable, plan_.bitReverse);
    for (size_t k = 0; k < m; ++k) {
        output[2 * k] = z[2 * k] * scale;
        output[2 * k + 1] = -z[2 * k + 1] * scale;
    }
}

} // namespace mivra
