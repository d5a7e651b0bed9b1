#include "consolix/glow.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "consolix/console.h"
#include "consolix/noise.h"
#include "mivra/core/cpufeatures.h"

namespace consolix {

namespace {

// erf(x) by the five-term rational approximation (absolute error below 1.5e-7).
double approxErf(double x) {
    constexpr double p = 0.3275911;
    constexpr double a1 = 0.254829592, a2 = -0.284496736, a3 = 1.421413741, a4 = -1.453152027, a5 = 1.061405429;
    const double ax = std::fabs(x);
    const double t = 1.0 / (1.0 + p * ax);
    const double poly = a1 * t + a2 * t * t + a3 * t * t * t + a4 * t * t * t * t + a5 * t * t * t * t * t;
    const double y = 1.0 - poly * std::exp(-x * x);
    return x < 0 ? -y : y;
}

// Columns of a strip of the vertical pass.
constexpr int kStripPixels = 16;
constexpr int kPrefetchRows = 8;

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
        for (int k = k0; k < k1; ++k, src += 4)
            s = _mm_add_ps(s, _mm_mul_ps(_mm_set1_ps(kernel[k]), _mm_loadu_ps(src)));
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

// Four registers of sums over `count` taps, tap k of the first register at src + k x stride
// floats, the others following it. Four sums: the adds of one sum wait for each other, those of
// several overlap. (Named variables, not an array, so that they stay in registers.)
template <int N>
[[gnu::always_inline]] inline void sumTaps4(const float* src, size_t stride, const float* kernel, int count,
                                            float* out) {
    using V = typename Lanes<N>::type;
    V s0 = {}, s1 = {}, s2 = {}, s3 = {};
    for (int k = 0; k < count; ++k, src += stride) {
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
[[gnu::always_inline]] inline void sumTaps1(const float* src, size_t stride, const float* kernel, int count,
                                            float* out) {
    typename Lanes<N>::type s = {};
    for (int k = 0; k < count; ++k, src += stride) addTap(s, kernel[k], src);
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
        sumTaps4<N>(&line[p - radius].r, 4, kernel, size, &sums[p].r);
    for (; p + perReg <= inTo; p += perReg) sumTaps1<N>(&line[p - radius].r, 4, kernel, size, &sums[p].r);
    convolveEdges(line, length, p, to, kernel, size, sums);
}

void convolveLineSse(const mivra::RGBAf* line, int length, int from, int to, const float* kernel, int size,
                     mivra::RGBAf* sums) {
    convolveLineWide<4>(line, length, from, to, kernel, size, sums);
}

[[gnu::target(MIVRA_TARGET_256)]] void convolveLineAvx(const mivra::RGBAf* line, int length, int from, int to,
                                                       const float* kernel, int size, mivra::RGBAf* sums) {
    convolveLineWide<8>(line, length, from, to, kernel, size, sums);
}

[[gnu::target(MIVRA_TARGET_512)]] void convolveLineAvx512(const mivra::RGBAf* line, int length, int from, int to,
                                                          const float* kernel, int size, mivra::RGBAf* sums) {
    convolveLineWide<16>(line, length, from, to, kernel, size, sums);
}

} // namespace

bool canConvolveWith(int registerFloats) {
    return (registerFloats == 4 || registerFloats == 8 || registerFloats == 16) &&
           mivra::cpu::allows(registerFloats * 32);
}

// The form for a register width in floats (16, 8 or 4); any other width asks for the widest this
// processor runs (under the cap of mivra::cpu).
template <typename Variant>
Variant formFor(int registerFloats, Variant avx512, Variant avx, Variant sse) {
    const int floats =
        registerFloats == 16 || registerFloats == 8 || registerFloats == 4 ? registerFloats : mivra::cpu::widest() / 32;
    return floats == 16 ? avx512 : floats == 8 ? avx : sse;
}

void convolveLine(const mivra::RGBAf* line, int length, int from, int to, const float* kernel, int size,
                  mivra::RGBAf* sums, int registerFloats) {
    using Variant = void (*)(const mivra::RGBAf*, int, int, int, const float*, int, mivra::RGBAf*);
    formFor<Variant>(registerFloats, convolveLineAvx512, convolveLineAvx, convolveLineSse)(line, length, from, to,
                                                                                           kernel, size, sums);
}

namespace {

// n sums to the temporary: truncated, then clamped, so that a sum above 65535 saturates instead
// of wrapping (and the minimum, returning its second operand for NaN, saturates NaN too).
void toTemporarySse(const mivra::RGBAf* sums, mivra::RGBA16* out, int n) {
    const __m128 maxValue = _mm_set1_ps(65535.0f);
    for (int x = 0; x < n; ++x) {
        const __m128i v = _mm_cvttps_epi32(_mm_min_ps(_mm_loadu_ps(&sums[x].r), maxValue));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi32(v, v));
    }
}

// Four pixels a store: the row's stores are what the horizontal pass waits for. (Clamped below
// at 0, then narrowed: what the unsigned saturation of the narrow form gives for values up to
// 65535. The masked forms: GCC 12 warns about the placeholders of the unmasked ones.)
[[gnu::target(MIVRA_TARGET_512)]] void toTemporaryAvx512(const mivra::RGBAf* sums, mivra::RGBA16* out, int n) {
    const __m512 maxValue = _mm512_set1_ps(65535.0f);
    const __mmask16 all = 0xFFFF;
    int x = 0;
    for (; x + 4 <= n; x += 4) {
        const __m512i v =
            _mm512_maskz_cvttps_epi32(all, _mm512_maskz_min_ps(all, _mm512_loadu_ps(&sums[x].r), maxValue));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x),
                            _mm512_maskz_cvtepi32_epi16(all, _mm512_maskz_max_epi32(all, v, _mm512_setzero_si512())));
    }
    toTemporarySse(sums + x, out + x, n - x);
}

void toTemporary(const mivra::RGBAf* sums, mivra::RGBA16* out, int n) {
    if (mivra::cpu::allows(mivra::cpu::kWide512))
        toTemporaryAvx512(sums, out, n);
    else
        toTemporarySse(sums, out, n);
}

} // namespace

size_t glowScratchPixels(int width, int height) {
    return std::max(2 * size_t(std::max(width, height)), size_t(kStripPixels) * size_t(std::max(height, 0)));
}

void blurHorizontal(const GlowBuffers& b, const rect_t& r, const float* kernel, int size) {
    if (r.empty()) return;
    const int radius = size / 2;
    const int from = std::max(0, r.left - radius), to = std::min(b.width, r.right + radius);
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
        toTemporary(sums + r.left, b.temporary + size_t(y) * b.width + r.left, r.width());
    }
}

namespace {

// The noise factors by (y & 15, x & 15), each spread over a pixel's four channels, the sixteen
// columns written twice so that the factors of up to sixteen neighbouring pixels are contiguous
// whichever column they start at.
struct NoiseFactors {
    float v[16][2 * 16 * 4];
};

using Finish = void (*)(float* pixels, int n, const float* factors);

// n pixels at `pixels`: the square root, times `factors` (four a pixel) when given.
void finishSse(float* pixels, int n, const float* factors) {
    for (int i = 0; i < n; ++i) {
        __m128 s = _mm_sqrt_ps(_mm_loadu_ps(pixels + 4 * i));
        if (factors) s = _mm_mul_ps(s, _mm_loadu_ps(factors + 4 * i));
        _mm_storeu_ps(pixels + 4 * i, s);
    }
}

[[gnu::target(MIVRA_TARGET_256)]] void finishAvx(float* pixels, int n, const float* factors) {
    int i = 0;
    for (; i + 2 <= n; i += 2) {
        __m256 s = _mm256_sqrt_ps(_mm256_loadu_ps(pixels + 4 * i));
        if (factors) s = _mm256_mul_ps(s, _mm256_loadu_ps(factors + 4 * i));
        _mm256_storeu_ps(pixels + 4 * i, s);
    }
    finishSse(pixels + 4 * i, n - i, factors ? factors + 4 * i : nullptr);
}

// (The masked square root: GCC 12 warns about the placeholder of the unmasked one.)
[[gnu::target(MIVRA_TARGET_512)]] void finishAvx512(float* pixels, int n, const float* factors) {
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        __m512 s = _mm512_maskz_sqrt_ps(0xFFFF, _mm512_loadu_ps(pixels + 4 * i));
        if (factors) s = _mm512_mul_ps(s, _mm512_loadu_ps(factors + 4 * i));
        _mm512_storeu_ps(pixels + 4 * i, s);
    }
    finishSse(pixels + 4 * i, n - i, factors ? factors + 4 * i : nullptr);
}

// The vertical pass in strips of up to kStripPixels columns, so that it reads and writes rows
// (no transposed temporary, no column-to-row writes). A strip's rows of the temporary become
// floats once, in the scratch, just before the first sum that needs them; each glow pixel then
// adds the taps of its column in kernel order, the window of rows staying in the first-level
// cache while the strip moves down.
template <int N, Finish finish>
[[gnu::always_inline]] inline void blurVerticalWide(const GlowBuffers& b, const rect_t& r, const float* kernel,
                                                    int size, const NoiseFactors* noise) {
    constexpr int perReg = N / 4;
    const int radius = size / 2;
    const int from = std::max(0, r.top - radius);
    float* strip = reinterpret_cast<float*>(b.scratch);
    for (int x0 = r.left; x0 < r.right; x0 += kStripPixels) {
        const int n = std::min(kStripPixels, r.right - x0);
        const size_t stride = size_t(n) * 4; // floats from one row of the strip to the next
        int converted = from;
        for (int y = r.top; y < r.bottom; ++y) {
            const int k0 = std::max(0, radius - y), k1 = std::min(size, b.height - y + radius);
            for (; converted < y - radius + k1; ++converted) {
                const mivra::RGBA16* row = b.temporary + size_t(converted) * b.width + x0;
                // Rows a page apart defeat the hardware prefetcher; the sums between two rows
                // leave time to fetch one a few rows ahead.
                if (converted + kPrefetchRows < b.height) {
                    const char* ahead = reinterpret_cast<const char*>(row + kPrefetchRows * size_t(b.width));
                    _mm_prefetch(ahead, _MM_HINT_T0);
                    _mm_prefetch(ahead + sizeof(mivra::RGBA16) * (n - 1), _MM_HINT_T0);
                }
                float* to = strip + size_t(converted - from) * stride;
                for (int p = 0; p < n; ++p) _mm_storeu_ps(to + 4 * p, loadEmissive(row + p));
            }
            const float* src = strip + size_t(y - radius + k0 - from) * stride;
            float* out = reinterpret_cast<float*>(b.result + size_t(y) * b.width + x0);
            const float* taps = kernel + k0;
            const int count = k1 - k0;
            int p = 0;
            for (; p + 4 * perReg <= n; p += 4 * perReg) sumTaps4<N>(src + 4 * p, stride, taps, count, out + 4 * p);
            for (; p + perReg <= n; p += perReg) sumTaps1<N>(src + 4 * p, stride, taps, count, out + 4 * p);
            for (; p < n; ++p) sumTaps1<4>(src + 4 * p, stride, taps, count, out + 4 * p);
            finish(out, n, noise ? &noise->v[y & 15][4 * (x0 & 15)] : nullptr);
        }
    }
}

using VerticalVariant = void (*)(const GlowBuffers&, const rect_t&, const float*, int, const NoiseFactors*);

void blurVerticalSse(const GlowBuffers& b, const rect_t& r, const float* kernel, int size, const NoiseFactors* noise) {
    blurVerticalWide<4, finishSse>(b, r, kernel, size, noise);
}

[[gnu::target(MIVRA_TARGET_256)]] void blurVerticalAvx(const GlowBuffers& b, const rect_t& r, const float* kernel,
                                                       int size, const NoiseFactors* noise) {
    blurVerticalWide<8, finishAvx>(b, r, kernel, size, noise);
}

[[gnu::target(MIVRA_TARGET_512)]] void blurVerticalAvx512(const GlowBuffers& b, const rect_t& r, const float* kernel,
                                                          int size, const NoiseFactors* noise) {
    blurVerticalWide<16, finishAvx512>(b, r, kernel, size, noise);
}

} // namespace

void blurVertical(const GlowBuffers& b, const rect_t& r, const float* kernel, int size, bool noise, float noiseAmount,
                  int registerFloats) {
    if (r.empty()) return;
    NoiseFactors factors;
    if (noise) {
        for (int j = 0; j < 16; ++j)
            for (int p = 0; p < 32; ++p) {
                const float f = 1.0f + (float(NOISE_16x16[(p & 15) * 16 + j]) - 127.5f) * noiseAmount * 0.0006f;
                std::fill_n(&factors.v[j][4 * p], 4, f);
            }
    }
    formFor<VerticalVariant>(registerFloats, blurVerticalAvx512, blurVerticalAvx,
                             blurVerticalSse)(b, r, kernel, size, noise ? &factors : nullptr);
}

rect_t CSX_Console::blurRows(const rect_t& area) {
    if (area.empty() || !postBlock_) return {};
    const int r = kernelSize_ / 2;
    glowIsZero_ = false;
    const GlowBuffers b{postWidth_, postHeight_, emissive_, blurTemp_, glow_, blurLine_};
    blurHorizontal(b, rect_t{area.left - r, area.top, area.right + r, area.bottom}.clipped(postWidth_, postHeight_),
                   kernel_.data(), kernelSize_);
    return area.grown(r).clipped(postWidth_, postHeight_);
}

void CSX_Console::blurColumns(const rect_t& rows) {
    if (rows.empty()) return;
    const GlowBuffers b{postWidth_, postHeight_, emissive_, blurTemp_, glow_, blurLine_};
    blurVertical(b, rows, kernel_.data(), kernelSize_, options_.blurNoise, options_.blurNoiseAmount);
}

void CSX_Console::applyBlur(const rect_t& area) { blurColumns(blurRows(area)); }

} // namespace consolix
