#pragma once
// Four-wide single-precision helpers of the PBR passes (vectors of four pixels or of the four
// channels of one pixel), and the approximations the lighting formulas call for, written so that
// every processor gives the same bits: the reciprocal square root is 1 / sqrt (both correctly
// rounded), ln and exp are the Cephes single-precision polynomials, and log2approx works on the
// float's bits. Nothing here contracts into fused operations (the build forbids it), so a lane
// of a vector always holds what the same formula gives on its own.
//
// min4 and max4 keep the instruction's rule: the second operand wins when either is NaN.

#include <smmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "mivra/graphics/pixels.h"
#include "mivra/gui/compositor.h"

namespace mivra::pbr {

using f4 = __m128;

inline f4 splat(float v) { return _mm_set1_ps(v); }
inline f4 min4(f4 a, f4 b) { return _mm_min_ps(a, b); }
inline f4 max4(f4 a, f4 b) { return _mm_max_ps(a, b); }
inline f4 rsqrt4(f4 x) { return _mm_div_ps(splat(1.0f), _mm_sqrt_ps(x)); }

// The polynomials of exp4 and log4 (and of their wide forms), highest power first.
inline constexpr float kExpPolynomial[] = {1.9875691500e-4f, 1.3981999507e-3f, 8.3334519073e-3f,
                                           4.1665795894e-2f, 1.6666665459e-1f, 5.0000001201e-1f};
inline constexpr float kLogPolynomial[] = {7.0376836292e-2f,  -1.1514610310e-1f, 1.1676998740e-1f,
                                           -1.2420140846e-1f, 1.4249322787e-1f,  -1.6668057665e-1f,
                                           2.0000714765e-1f,  -2.4999993993e-1f, 3.3333331174e-1f};

// e^x; the argument is first clamped to +-88.3762589, beyond which the result leaves the range
// of normal floats.
inline f4 exp4(f4 x) {
    constexpr float kLimit = 88.3762589f;
    x = min4(x, splat(kLimit));
    x = max4(x, splat(-kLimit));
    // x = n ln 2 + r, |r| <= ln 2 / 2, with ln 2 in two parts so that r keeps its precision.
    f4 n = _mm_floor_ps(_mm_add_ps(_mm_mul_ps(x, splat(1.44269504088896341f)), splat(0.5f)));
    x = _mm_sub_ps(x, _mm_mul_ps(n, splat(0.693359375f)));
    x = _mm_sub_ps(x, _mm_mul_ps(n, splat(-2.12194440e-4f)));
    const f4 z = _mm_mul_ps(x, x);
    f4 p = splat(kExpPolynomial[0]);
    for (size_t k = 1; k < std::size(kExpPolynomial); ++k) p = _mm_add_ps(_mm_mul_ps(p, x), splat(kExpPolynomial[k]));
    p = _mm_add_ps(_mm_add_ps(_mm_mul_ps(p, z), x), splat(1.0f));
    // 2^n from its exponent bits (n = -127 gives the bits of 0).
    const __m128i twoToN = _mm_slli_epi32(_mm_add_epi32(_mm_cvttps_epi32(n), _mm_set1_epi32(127)), 23);
    return _mm_mul_ps(p, _mm_castsi128_ps(twoToN));
}

// ln x for positive x; NaN stays NaN.
inline f4 log4(f4 x) {
    const __m128i bits = _mm_castps_si128(x);
    // x = m 2^e with m in [0.5, 1).
    f4 e = _mm_cvtepi32_ps(_mm_sub_epi32(_mm_srli_epi32(bits, 23), _mm_set1_epi32(126)));
    f4 m = _mm_castsi128_ps(_mm_or_si128(_mm_and_si128(bits, _mm_set1_epi32(0x007FFFFF)), _mm_set1_epi32(0x3F000000)));
    // Below sqrt(1/2), take 2m - 1 and one less in the exponent, so the polynomial's argument
    // stays within +-0.29.
    const f4 small = _mm_cmplt_ps(m, splat(0.707106781186547524f));
    e = _mm_sub_ps(e, _mm_and_ps(small, splat(1.0f)));
    m = _mm_sub_ps(_mm_add_ps(m, _mm_and_ps(small, m)), splat(1.0f));
    const f4 z = _mm_mul_ps(m, m);
    f4 y = splat(kLogPolynomial[0]);
    for (size_t k = 1; k < std::size(kLogPolynomial); ++k) y = _mm_add_ps(_mm_mul_ps(y, m), splat(kLogPolynomial[k]));
    y = _mm_mul_ps(_mm_mul_ps(y, m), z);
    y = _mm_add_ps(y, _mm_mul_ps(e, splat(-2.12194440e-4f)));
    y = _mm_add_ps(y, _mm_mul_ps(z, splat(-0.5f)));
    f4 r = _mm_add_ps(m, y);
    r = _mm_add_ps(r, _mm_mul_ps(e, splat(0.693359375f)));
    const f4 nan = _mm_cmpunord_ps(x, x);
    return _mm_or_ps(_mm_andnot_ps(nan, r), _mm_and_ps(nan, x));
}

// A piecewise-linear log2, exact at powers of two: the biased exponent minus 128 plus the
// mantissa taken as a value in [1, 2).
inline f4 log2approx4(f4 z) {
    const __m128i bits = _mm_castps_si128(z);
    const f4 exponent = _mm_cvtepi32_ps(_mm_sub_epi32(_mm_and_si128(_mm_srli_epi32(bits, 23), _mm_set1_epi32(0xFF)),
                                                      _mm_set1_epi32(128)));
    const f4 mantissa =
        _mm_castsi128_ps(_mm_or_si128(_mm_and_si128(bits, _mm_set1_epi32(0x007FFFFF)), _mm_set1_epi32(0x3F800000)));
    return _mm_add_ps(exponent, mantissa);
}

// Lane j of v in all four lanes.
inline f4 broadcast(f4 v, int j) {
    switch (j) {
    case 0: return _mm_shuffle_ps(v, v, 0x00);
    case 1: return _mm_shuffle_ps(v, v, 0x55);
    case 2: return _mm_shuffle_ps(v, v, 0xAA);
    default: return _mm_shuffle_ps(v, v, 0xFF);
    }
}

// Groups of four pixels along a tile row from `from` on: body(offset, count), count 4 except at
// the end.
template <typename Body>
inline void forEachGroup(int from, int width, Body body) {
    for (int i = from; i < width; i += 4) body(i, width - i < 4 ? width - i : 4);
}
template <typename Body>
inline void forEachGroup(int width, Body body) {
    forEachGroup(0, width, body);
}

// The first n (1 to 4) elements at p, the missing ones zero: groups at the end of a tile row
// never read past it.
template <typename T>
inline void loadPartial(const T* p, int n, T (&out)[4]) {
    std::memset(static_cast<void*>(out), 0, sizeof out);
    std::memcpy(static_cast<void*>(out), p, size_t(n) * sizeof(T));
}

// Four RGBA pixels (n of them real) as packed 32-bit lanes.
inline __m128i loadRGBA4(const RGBA* p, int n) {
    if (n == 4) return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    RGBA part[4];
    loadPartial(p, n, part);
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(part));
}

// Channel c (0 red to 3 alpha) of four packed RGBA pixels, as floats.
inline f4 channel4(__m128i pixels, int c) {
    return _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(pixels, 8 * c), _mm_set1_epi32(0xFF)));
}

// The four channels of one RGBA pixel, as floats.
inline f4 pixel4(RGBA p) {
    int32_t packed;
    std::memcpy(&packed, &p, 4);
    return _mm_cvtepi32_ps(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(packed)));
}

inline f4 load4(const float* p, int n) {
    if (n == 4) return _mm_loadu_ps(p);
    float part[4];
    loadPartial(p, n, part);
    return _mm_loadu_ps(part);
}

inline void store4(float* p, f4 v, int n) {
    if (n == 4) {
        _mm_storeu_ps(p, v);
        return;
    }
    float part[4];
    _mm_storeu_ps(part, v);
    std::memcpy(p, part, size_t(n) * sizeof(float));
}

// Four normals (n real) from interleaved x, y, z.
inline void loadNormals4(const RGBf* p, int n, f4* x, f4* y, f4* z) {
    float v[12] = {};
    std::memcpy(v, p, size_t(n) * sizeof(RGBf));
    *x = _mm_setr_ps(v[0], v[3], v[6], v[9]);
    *y = _mm_setr_ps(v[1], v[4], v[7], v[10]);
    *z = _mm_setr_ps(v[2], v[5], v[8], v[11]);
}

// Row y of a tile as the passes read and write it: the layers from the tile's first column on,
// and the thread's scratch rows.
struct TileRow {
    TileRow(const CompositorPassBuffers& b, int thread, box2i tile, int y)
        : colour(b.diffuse->level(0).scanline(y) + tile.minX),
          material(b.material->level(0).scanline(y) + tile.minX),
          normal(b.normals[thread]->scanline(y - tile.minY)),
          curvature(&b.curvatures[thread]->scanline(y - tile.minY)->l),
          light(b.accumulators[thread]->scanline(y - tile.minY)) {}
    const RGBA* colour;
    const RGBA* material;
    const RGBf* normal;
    const float* curvature;
    RGBAf* light;
};

// Which product a light's formula forms first: colour x (diffuse / 255) x factor, or
// factor x colour x (diffuse / 255).
enum class LightOrder { colourFirst, factorFirst };

// The lights' common last step for a group of n pixels: A.rgb += the light of lane j of
// `factor`, colour and the pixel's base colour / 255; alpha is left as it is.
inline void addLight(RGBAf* acc, const RGBA* diffuse, f4 colour, f4 factor, int n, LightOrder order) {
    const f4 rgbOnly = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
    for (int j = 0; j < n; ++j) {
        f4* a = reinterpret_cast<f4*>(acc + j);
        const f4 d = _mm_div_ps(pixel4(diffuse[j]), splat(255.0f));
        const f4 f = broadcast(factor, j);
        const f4 add = order == LightOrder::factorFirst ? _mm_mul_ps(_mm_mul_ps(f, colour), d)
                                                        : _mm_mul_ps(_mm_mul_ps(colour, d), f);
        *a = _mm_add_ps(*a, _mm_and_ps(add, rgbOnly));
    }
}

} // namespace mivra::pbr
