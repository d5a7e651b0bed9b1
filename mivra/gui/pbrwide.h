#pragma once
// Sixteen-wide forms of the PBR passes' helpers (pbrmath.h) for processors with AVX-512. A pass
// runs its wide form over the leading multiples of sixteen pixels of a tile row and its four-wide
// form over the rest; each lane of a wide vector goes through the same operations, in the same
// order, as the four-wide form's lane for that pixel (or channel), so the two give the same bits
// and a picture never depends on the processor it was composited on. Where the four-wide form
// works on the four channels of one pixel, the wide form holds four pixels, one per 128-bit lane.
//
// Every function that uses the wide registers carries MIVRA_PBR_WIDE: the rest of the program is
// built for processors without AVX-512, and only code reached after wideKernels() may use them.
// Tests compare the two forms by capping the width (mivra::cpu::capWidth) at 256 bits.

// GCC 12 takes the placeholders inside its own AVX-512 intrinsics (_mm512_undefined_*) for
// uninitialised variables; the warning points into its header and comes where the intrinsics are
// inlined, so it is silenced for the whole file that includes this one.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "mivra/core/cpufeatures.h"
#include "mivra/graphics/pixels.h"
#include "mivra/gui/pbrmath.h"

#define MIVRA_PBR_WIDE gnu::target(MIVRA_TARGET_512), gnu::always_inline

namespace mivra::pbr {

inline constexpr int kWide = 16;

inline bool wideKernels() { return cpu::allows(cpu::kWide512); }

// The leading pixels of a row of `width` that the wide forms take.
inline int wideSpan(int width) { return wideKernels() ? width / kWide * kWide : 0; }

using f16 = __m512;

[[MIVRA_PBR_WIDE]] inline f16 splat16(float v) { return _mm512_set1_ps(v); }
[[MIVRA_PBR_WIDE]] inline f16 add16(f16 a, f16 b) { return _mm512_add_ps(a, b); }
[[MIVRA_PBR_WIDE]] inline f16 sub16(f16 a, f16 b) { return _mm512_sub_ps(a, b); }
[[MIVRA_PBR_WIDE]] inline f16 mul16(f16 a, f16 b) { return _mm512_mul_ps(a, b); }
[[MIVRA_PBR_WIDE]] inline f16 div16(f16 a, f16 b) { return _mm512_div_ps(a, b); }
// As min4 and max4: the second operand wins when either is NaN.
[[MIVRA_PBR_WIDE]] inline f16 min16(f16 a, f16 b) { return _mm512_min_ps(a, b); }
[[MIVRA_PBR_WIDE]] inline f16 max16(f16 a, f16 b) { return _mm512_max_ps(a, b); }
[[MIVRA_PBR_WIDE]] inline f16 rsqrt16(f16 x) { return _mm512_div_ps(splat16(1.0f), _mm512_sqrt_ps(x)); }
[[MIVRA_PBR_WIDE]] inline f16 clamp01(f16 x) { return min16(max16(x, _mm512_setzero_ps()), splat16(1.0f)); }

// exp4 lane by lane.
[[MIVRA_PBR_WIDE]] inline f16 exp16(f16 x) {
    constexpr float kLimit = 88.3762589f;
    x = min16(x, splat16(kLimit));
    x = max16(x, splat16(-kLimit));
    const f16 n = _mm512_roundscale_ps(add16(mul16(x, splat16(1.44269504088896341f)), splat16(0.5f)),
                                       _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    x = sub16(x, mul16(n, splat16(0.693359375f)));
    x = sub16(x, mul16(n, splat16(-2.12194440e-4f)));
    const f16 z = mul16(x, x);
    f16 p = splat16(kExpPolynomial[0]);
    for (size_t k = 1; k < std::size(kExpPolynomial); ++k) p = add16(mul16(p, x), splat16(kExpPolynomial[k]));
    p = add16(add16(mul16(p, z), x), splat16(1.0f));
    const __m512i twoToN = _mm512_slli_epi32(_mm512_add_epi32(_mm512_cvttps_epi32(n), _mm512_set1_epi32(127)), 23);
    return mul16(p, _mm512_castsi512_ps(twoToN));
}

// log4 lane by lane.
[[MIVRA_PBR_WIDE]] inline f16 log16(f16 x) {
    const __m512i bits = _mm512_castps_si512(x);
    f16 e = _mm512_cvtepi32_ps(_mm512_sub_epi32(_mm512_srli_epi32(bits, 23), _mm512_set1_epi32(126)));
    f16 m = _mm512_castsi512_ps(
        _mm512_or_si512(_mm512_and_si512(bits, _mm512_set1_epi32(0x007FFFFF)), _mm512_set1_epi32(0x3F000000)));
    // The four-wide form subtracts 1 or 0 and adds m or 0; adding or subtracting zero changes nothing here.
    const __mmask16 small = _mm512_cmp_ps_mask(m, splat16(0.707106781186547524f), _CMP_LT_OS);
    e = _mm512_mask_sub_ps(e, small, e, splat16(1.0f));
    m = sub16(_mm512_mask_add_ps(m, small, m, m), splat16(1.0f));
    const f16 z = mul16(m, m);
    f16 y = splat16(kLogPolynomial[0]);
    for (size_t k = 1; k < std::size(kLogPolynomial); ++k) y = add16(mul16(y, m), splat16(kLogPolynomial[k]));
    y = mul16(mul16(y, m), z);
    y = add16(y, mul16(e, splat16(-2.12194440e-4f)));
    y = add16(y, mul16(z, splat16(-0.5f)));
    f16 r = add16(m, y);
    r = add16(r, mul16(e, splat16(0.693359375f)));
    return _mm512_mask_blend_ps(_mm512_cmp_ps_mask(x, x, _CMP_UNORD_Q), r, x);
}

// log2approx4 lane by lane.
[[MIVRA_PBR_WIDE]] inline f16 log2approx16(f16 z) {
    const __m512i bits = _mm512_castps_si512(z);
    const f16 exponent = _mm512_cvtepi32_ps(_mm512_sub_epi32(
        _mm512_and_si512(_mm512_srli_epi32(bits, 23), _mm512_set1_epi32(0xFF)), _mm512_set1_epi32(128)));
    const f16 mantissa = _mm512_castsi512_ps(
        _mm512_or_si512(_mm512_and_si512(bits, _mm512_set1_epi32(0x007FFFFF)), _mm512_set1_epi32(0x3F800000)));
    return add16(exponent, mantissa);
}

// Sixteen RGBA pixels as packed 32-bit lanes, and channel c of them as floats.
[[MIVRA_PBR_WIDE]] inline __m512i loadRGBA16(const RGBA* p) { return _mm512_loadu_si512(p); }
[[MIVRA_PBR_WIDE]] inline f16 channel16(__m512i pixels, int c) {
    return _mm512_cvtepi32_ps(_mm512_and_si512(_mm512_srli_epi32(pixels, unsigned(8 * c)), _mm512_set1_epi32(0xFF)));
}

// The channels of four RGBA pixels as floats, one pixel per 128-bit lane.
[[MIVRA_PBR_WIDE]] inline f16 pixels4x4(const RGBA* p) {
    return _mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))));
}

// Lanes 4 q to 4 q + 3 of v, each spread over one 128-bit lane.
[[MIVRA_PBR_WIDE]] inline f16 spreadQuarter(f16 v, int q) {
    const __m512i spread = _mm512_set_epi32(3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1, 0, 0, 0, 0);
    return _mm512_permutexvar_ps(_mm512_add_epi32(_mm512_set1_epi32(4 * q), spread), v);
}

// Sixteen normals from interleaved x, y, z.
[[MIVRA_PBR_WIDE]] inline void loadNormals16(const RGBf* p, f16* x, f16* y, f16* z) {
    const float* f = &p->r;
    const __m512i every3 = _mm512_set_epi32(45, 42, 39, 36, 33, 30, 27, 24, 21, 18, 15, 12, 9, 6, 3, 0);
    *x = _mm512_i32gather_ps(every3, f, 4);
    *y = _mm512_i32gather_ps(every3, f + 1, 4);
    *z = _mm512_i32gather_ps(every3, f + 2, 4);
}

// addLight for sixteen pixels: the factor of pixel j is lane j of `factor`; `colour` holds the
// light's colour (alpha 0) in each 128-bit lane.
template <bool kFactorFirst>
[[MIVRA_PBR_WIDE]] inline void addLight16(RGBAf* acc, const RGBA* diffuse, f16 colour, f16 factor) {
    for (int q = 0; q < 4; ++q) {
        float* a = &acc[4 * q].r;
        const f16 d = div16(pixels4x4(diffuse + 4 * q), splat16(255.0f));
        const f16 f = spreadQuarter(factor, q);
        const f16 add = kFactorFirst ? mul16(mul16(f, colour), d) : mul16(mul16(colour, d), f);
        _mm512_storeu_ps(a, add16(_mm512_loadu_ps(a), _mm512_maskz_mov_ps(0x7777, add)));
    }
}

// A light's colour with alpha 0, repeated in each 128-bit lane.
[[MIVRA_PBR_WIDE]] inline f16 lightColour16(float r, float g, float b) {
    return _mm512_broadcast_f32x4(_mm_setr_ps(r, g, b, 0));
}

} // namespace mivra::pbr
