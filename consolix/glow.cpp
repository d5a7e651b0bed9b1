#include "consolix/glow.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "consolix/console.h"
#include "consolix/noise.h"

namespace consolix {

namespace {

// erf(x) by the five-term rational approximation (absolute error below 1.5e-7).
double approxErf(double x) {
    constexpr double p = 0.3275911;
    constexpr double a1 = 0.254829592, a2 = -0.284496736, a3 = 1.421413741, a4 = -1.453152027,
                     a5 = 1.061405429;
    const double ax = std::fabs(x);
    const double t = 1.0 / (1.0 + p * ax);
    const double poly = a1 * t + a2 * t * t + a3 * t * t * t + a4 * t * t * t * t + a5 * t * t * t * t * t;
    const double y = 1.0 - poly * std::exp(-x * x);
    return x < 0 ? -y : y;
}

inline __m128 loadEmissive(const mivra::RGBA16* p) {
    return _mm_cvtepi32_ps(_mm_cvtepu16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
}

} // namespace

void makeGaussianKernel(int size, double sigma, double mu, float* out) {
    if (size < 3) {
        if (size > 0) out[0] = 1.0f;
        return;
    }
    const int half = size / 2;
    const auto cdf = [&](double k) { return 0.5 * approxErf((k - mu) / (sigma * 1.41421356237)); };
    double sum = 0;
    for (int i = 0; i < size; ++i) {
        const double d = cdf(i - half + 1) - cdf(i - half);
        out[i] = float(d);
        sum += d;
    }
    for (int i = 0; i < size; ++i) out[i] = float(double(out[i]) / sum);
}

namespace {

// The taps of `kernel` over `line` around each position p of [from, to), taps outside
// [0, length) skipped, into sums[p]. Each sum adds its taps in kernel order, whichever variant
// runs, so every variant gives the same floats.
void convolveEdges(const mivra::RGBAf* line, int length, int from, int to, const float* kernel, int size,
                   mivra::RGBAf* sums) {
    const int radius = size / 2;
    for (int p = from; p < to; ++p) {
        const int k0 = std::max(0, radius - p), k1 = std::min(size, length - p + radius);
        const float* src = &line[p - radius + k0].r; // tap k0
        __m128 s = _mm_setzero_ps();
        for (int k = k0; k < k1; ++k, src += 4) s = _mm_add_ps(s, _mm_mul_ps(_mm_set1_ps(kernel[k]), _mm_loadu_ps(src)));
        _mm_storeu_ps(&sums[p].r, s);
    }
}

// A register of N floats: N / 4 neighbouring positions. Generic vectors, so that one template
// serves every register width and each width is compiled for its own instruction set by the
// variant that inlines it.
template <int N>
struct Lanes {
    typedef float type __attribute__((vector_size(N * sizeof(float))));
};

// s += w x (the N floats at p). (By reference: a vector returned by value from a function
// without the register width's instruction set would change the calling convention.)
template <class V>
[[gnu::always_inline]] inline void addTap(V& s, float w, const float* p) {
    V x;
    std::memcpy(&x, p, sizeof x);
    s = s + w * x;
}

// Four registers of positions whose taps all lie inside the line, `src` at tap 0 of the first.
// Four sums: the adds of one sum wait for each other, those of several overlap. (Named
// variables, not an array, so that they stay in registers.)
template <int N>
[[gnu::always_inline]] inline void convolveInside4(const float* src, const float* kernel, int size, float* out) {
    using V = typename Lanes<N>::type;
    V s0 = {}, s1 = {}, s2 = {}, s3 = {};
    for (int k = 0; k < size; ++k, src += 4) {
        const float w = kernel[k];
        addTap(s0, w, src);
        addTap(s1, w, src + N);
        addTap(s2, w, src + 2 * N);
        addTap(s3, w, src + 3 * N);
    }
    std::memcpy(out, &s0, sizeof s0);
    std::memcpy(out + N, &s1, sizeof s1);
    std::memcpy(out + 2 * N, &s2, sizeof s2);
    std::memcpy(out + 3 * N, &s3, sizeof s3);
}

template <int N>
[[gnu::always_inline]] inline void convolveInside1(const float* src, const float* kernel, int size, float* out) {
    typename Lanes<N>::type s = {};
    for (int k = 0; k < size; ++k, src += 4) addTap(s, kernel[k], src);
    std::memcpy(out, &s, sizeof s);
}

template <int N>
[[gnu::always_inline]] inline void convolveLineWide(const mivra::RGBAf* line, int length, int from, int to,
                                                    const float* kernel, int size, mivra::RGBAf* sums) {
    constexpr int kRegs = 4, perReg = N / 4;
    const int radius = size / 2;
    const int inFrom = std::max(from, radius), inTo = std::min(to, length - radius);
    if (inTo - inFrom < perReg) return convolveEdges(line, length, from, to, kernel, size, sums);
    convolveEdges(line, length, from, inFrom, kernel, size, sums);
    int p = inFrom;
    for (; p + kRegs * perReg <= inTo; p += kRegs * perReg)
        convolveInside4<N>(&line[p - radius].r, kernel, size, &sums[p].r);
    for (; p + perReg <= inTo; p += perReg) convolveInside1<N>(&line[p - radius].r, kernel, size, &sums[p].r);
    convolveEdges(line, length, p, to, kernel, size, sums);
}

void convolveLineSse(const mivra::RGBAf* line, int length, int from, int to, const float* kernel, int size,
                     mivra::RGBAf* sums) {
    convolveLineWide<4>(line, length, from, to, kernel, size, sums);
}

[[gnu::target("avx2")]] void convolveLineAvx(const mivra::RGBAf* line, int length, int from, int to,
                                              const float* kernel, int size, mivra::RGBAf* sums) {
    convolveLineWide<8>(line, length, from, to, kernel, size, sums);
}

[[gnu::target("avx512f")]] void convolveLineAvx512(const mivra::RGBAf* line, int length, int from, int to,
                                                    const float* kernel, int size, mivra::RGBAf* sums) {
    convolveLineWide<16>(line, length, from, to, kernel, size, sums);
}

} // namespace

bool canConvolveWith(int registerFloats) {
    switch (registerFloats) {
    case 4: return true;
    case 8: return __builtin_cpu_supports("avx2");
    case 16: return __builtin_cpu_supports("avx512f");
    default: return false;
    }
}

void convolveLine(const mivra::RGBAf* line, int length, int from, int to, const float* kernel, int size,
                  mivra::RGBAf* sums, int registerFloats) {
    using Variant = void (*)(const mivra::RGBAf*, int, int, int, const float*, int, mivra::RGBAf*);
    static const Variant widest = canConvolveWith(16) ? convolveLineAvx512
                                  : canConvolveWith(8) ? convolveLineAvx
                                                       : convolveLineSse;
    const Variant variant = registerFloats == 16 ? convolveLineAvx512
                            : registerFloats == 8 ? convolveLineAvx
                            : registerFloats == 4 ? convolveLineSse
                                                  : widest;
    variant(line, length, from, to, kernel, size, sums);
}

void blurHorizontal(const GlowBuffers& b, const rect_t& r, const float* kernel, int size) {
    if (r.empty()) return;
    const int radius = size / 2;
    const int from = std::max(0, r.left - radius), to = std::min(b.width, r.right + radius);
    const __m128 maxValue = _mm_set1_ps(65535.0f);
    mivra::RGBAf* sums = b.scratch + std::max(b.width, b.height);
    const mivra::RGBA16* previous = nullptr;
    for (int y = r.top; y < r.bottom; ++y) {
        const mivra::RGBA16* row = b.emissive + size_t(y) * b.width;
        // A scaled picture repeats each row: a row equal to the one above has its sums already.
        if (!previous || std::memcmp(row + from, previous + from, size_t(to - from) * sizeof *row) != 0) {
            for (int x = from; x < to; ++x) _mm_storeu_ps(&b.scratch[x].r, loadEmissive(row + x));
            convolveLine(b.scratch, b.width, r.left, r.right, kernel, size, sums);
        }
        previous = row;
        for (int x = r.left; x < r.right; ++x) {
            // Truncate, then clamp: a sum above 65535 saturates instead of wrapping.
            const __m128i v = _mm_cvttps_epi32(_mm_min_ps(_mm_loadu_ps(&sums[x].r), maxValue));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(b.temporary + size_t(x) * b.height + y), _mm_packus_epi32(v, v));
        }
    }
}

namespace {

// sums[y] for y in [from, to): the square root, times factors[y & 15] when factors are given.
void finishSumsSse(mivra::RGBAf* sums, int from, int to, const float* factors) {
    for (int y = from; y < to; ++y) {
        __m128 s = _mm_sqrt_ps(_mm_loadu_ps(&sums[y].r));
        if (factors) s = _mm_mul_ps(s, _mm_set1_ps(factors[y & 15]));
        _mm_storeu_ps(&sums[y].r, s);
    }
}

// Four positions per register. (The masked forms: GCC 12 warns about the placeholders of the
// unmasked ones.)
[[gnu::target("avx512f")]] void finishSumsAvx512(mivra::RGBAf* sums, int from, int to, const float* factors) {
    const __m512 table = factors ? _mm512_loadu_ps(factors) : _mm512_set1_ps(1.0f);
    const __m512i spread = _mm512_set_epi32(3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1, 0, 0, 0, 0);
    int y = from;
    for (; y + 4 <= to; y += 4) {
        __m512 s = _mm512_maskz_sqrt_ps(0xFFFF, _mm512_loadu_ps(&sums[y].r));
        if (factors) {
            const __m512i rows = _mm512_and_si512(_mm512_add_epi32(_mm512_set1_epi32(y), spread), _mm512_set1_epi32(15));
            s = _mm512_mul_ps(s, _mm512_maskz_permutexvar_ps(0xFFFF, rows, table));
        }
        _mm512_storeu_ps(&sums[y].r, s);
    }
    finishSumsSse(sums, y, to, factors);
}

void finishSums(mivra::RGBAf* sums, int from, int to, const float* factors) {
    static const bool wide = canConvolveWith(16);
    if (wide)
        finishSumsAvx512(sums, from, to, factors);
    else
        finishSumsSse(sums, from, to, factors);
}

} // namespace

void blurVertical(const GlowBuffers& b, const rect_t& r, const float* kernel, int size, bool noise,
                  float noiseAmount) {
    if (r.empty()) return;
    const int radius = size / 2;
    const int from = std::max(0, r.top - radius), to = std::min(b.height, r.bottom + radius);
    mivra::RGBAf* sums = b.scratch + std::max(b.width, b.height);
    float factors[16];
    for (int x = r.left; x < r.right; ++x) {
        const mivra::RGBA16* column = b.temporary + size_t(x) * b.height;
        for (int y = from; y < to; ++y) _mm_storeu_ps(&b.scratch[y].r, loadEmissive(column + y));
        convolveLine(b.scratch, b.height, r.top, r.bottom, kernel, size, sums);
        if (noise)
            for (int j = 0; j < 16; ++j)
                factors[j] = 1.0f + (float(NOISE_16x16[(x & 15) * 16 + j]) - 127.5f) * noiseAmount * 0.0006f;
        finishSums(sums, r.top, r.bottom, noise ? factors : nullptr);
        for (int y = r.top; y < r.bottom; ++y)
            _mm_storeu_ps(&b.result[size_t(y) * b.width + x].r, _mm_loadu_ps(&sums[y].r));
    }
}

void CSX_Console::applyBlur(const rect_t& area) {
    if (area.empty() || !postBlock_) return;
    const int r = kernelSize_ / 2;
    glowIsZero_ = false;
    const GlowBuffers b{postWidth_, postHeight_, emissive_, blurTemp_, glow_, blurLine_};
    blurHorizontal(b, rect_t{area.left - r, area.top, area.right + r, area.bottom}.clipped(postWidth_, postHeight_),
                   kernel_.data(), kernelSize_);
    blurVertical(b, area.grown(r).clipped(postWidth_, postHeight_), kernel_.data(), kernelSize_,
                 options_.blurNoise, options_.blurNoiseAmount);
}

} // namespace consolix
