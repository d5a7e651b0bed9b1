// The effects stage sixteen pixels at a time with AVX-512 (see effectsrow.h). Floats stay in the
// narrow form's layout, four channels of a pixel side by side, so that each lane does what the
// narrow form does to that channel; only the per-pixel values (vignette weight, television
// picture) are computed for sixteen pixels in a row and spread to the channels.

// GCC 12 takes the placeholders inside its own AVX-512 intrinsics (_mm512_undefined_*) for
// uninitialised variables; the warning points into its header, so it is silenced before it.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

#include <immintrin.h>

#include <algorithm>
#include <bit>

#include "consolix/effectsrow.h"
#include "mivra/core/cpufeatures.h"

namespace consolix {

namespace {

#define CONSOLIX_WIDE gnu::target(MIVRA_TARGET_512), gnu::always_inline

template <int kShift>
[[CONSOLIX_WIDE]] inline __m512i byteAt(__m512i v) {
    return _mm512_and_si512(_mm512_srli_epi32(v, kShift), _mm512_set1_epi32(0xFF));
}

// Truncated towards zero and saturated to 0-255 per lane; NaN gives 0.
[[CONSOLIX_WIDE]] inline __m512i toBytes(__m512 v) {
    return _mm512_max_epi32(_mm512_cvttps_epi32(_mm512_min_ps(_mm512_set1_ps(255.0f), v)), _mm512_setzero_si512());
}

[[CONSOLIX_WIDE]] inline __m512d lowHalf(__m512i v) { return _mm512_cvtepi32_pd(_mm512_castsi512_si256(v)); }
[[CONSOLIX_WIDE]] inline __m512d highHalf(__m512i v) { return _mm512_cvtepi32_pd(_mm512_extracti64x4_epi64(v, 1)); }

// Sixteen doubles as two halves, rounded to float, to bytes.
[[CONSOLIX_WIDE]] inline __m512i toBytes(__m512d low, __m512d high) {
    const __m512 f = _mm512_insertf32x8(_mm512_castps256_ps512(_mm512_cvtpd_ps(low)), _mm512_cvtpd_ps(high), 1);
    return toBytes(f);
}

// The formula of kCrtTerms for eight pixels: luma, Cb' and Cr' as doubles.
struct Rgb8 {
    __m512d r, g, b;
};
[[CONSOLIX_WIDE]] inline Rgb8 fromColorDifference(__m512d y16, __m512d cb, __m512d cr) {
    const __m512d luma = _mm512_mul_pd(y16, _mm512_set1_pd(1.1643835));
    return {_mm512_add_pd(luma, _mm512_mul_pd(_mm512_set1_pd(1.5960267857142858), cr)),
            _mm512_sub_pd(_mm512_sub_pd(luma, _mm512_mul_pd(_mm512_set1_pd(0.3917622900949136), cb)),
                          _mm512_mul_pd(_mm512_set1_pd(0.8129676472377707), cr)),
            _mm512_add_pd(luma, _mm512_mul_pd(_mm512_set1_pd(2.017232142857143), cb))};
}

// Luma and alpha of `self`, chroma (Cb << 8 | Cr << 16) of its block, back to RGBA.
[[CONSOLIX_WIDE]] inline __m512i reconstruct(__m512i self, __m512i chroma) {
    const __m512i y16 = _mm512_sub_epi32(byteAt<0>(self), _mm512_set1_epi32(16));
    const __m512i cb = _mm512_sub_epi32(byteAt<8>(chroma), _mm512_set1_epi32(128));
    const __m512i cr = _mm512_sub_epi32(byteAt<16>(chroma), _mm512_set1_epi32(128));
    const Rgb8 lo = fromColorDifference(lowHalf(y16), lowHalf(cb), lowHalf(cr));
    const Rgb8 hi = fromColorDifference(highHalf(y16), highHalf(cb), highHalf(cr));
    const __m512i alpha = _mm512_and_si512(self, _mm512_set1_epi32(int(0xFF000000u)));
    return _mm512_or_si512(_mm512_or_si512(toBytes(lo.r, hi.r), _mm512_slli_epi32(toBytes(lo.g, hi.g), 8)),
                           _mm512_or_si512(_mm512_slli_epi32(toBytes(lo.b, hi.b), 16), alpha));
}

// The chroma of each pixel's 2 x 2 block, rounded averages; x0 is even, so each block is a pair
// of lanes. `load` covers both lanes of every pair that is used.
[[CONSOLIX_WIDE]] inline __m512i blockChroma16(const mivra::RGBA* top, const mivra::RGBA* bottom, __mmask16 load) {
    const __m512i a = _mm512_maskz_loadu_epi32(load, top), b = _mm512_maskz_loadu_epi32(load, bottom);
    __m512i cb = _mm512_add_epi32(byteAt<8>(a), byteAt<8>(b));
    __m512i cr = _mm512_add_epi32(byteAt<16>(a), byteAt<16>(b));
    cb = _mm512_add_epi32(cb, _mm512_shuffle_epi32(cb, _MM_PERM_CDAB)); // the pair's other lane
    cr = _mm512_add_epi32(cr, _mm512_shuffle_epi32(cr, _MM_PERM_CDAB));
    const __m512i two = _mm512_set1_epi32(2);
    cb = _mm512_srli_epi32(_mm512_add_epi32(cb, two), 2);
    cr = _mm512_srli_epi32(_mm512_add_epi32(cr, two), 2);
    return _mm512_or_si512(_mm512_slli_epi32(cb, 8), _mm512_slli_epi32(cr, 16));
}

// Lanes [from, to) of sixteen starting at 0.
inline __mmask16 lanes(int from, int to) {
    const unsigned all = to >= 16 ? 0xFFFFu : (1u << to) - 1;
    return __mmask16(all & ~((1u << from) - 1));
}

// Four bits of a pixel mask, each spread over a pixel's four channels.
inline __mmask16 channelMask(__mmask16 pixels, int group) {
    unsigned m = 0;
    for (int i = 0; i < 4; ++i)
        if (pixels >> (4 * group + i) & 1) m |= 0xFu << (4 * i);
    return __mmask16(m);
}

// The RGBA pixels [x0, x0 + 16) of the row, before glow, vignette and tonemapping.
[[CONSOLIX_WIDE]] inline __m512i basePixels(const EffectsRow& row, int x0, __mmask16 pixels, __mmask16 pairs) {
    if (!row.colorDiff) return _mm512_maskz_loadu_epi32(pixels, row.post + x0);
    const size_t top = size_t(row.y & ~1) * row.width + x0;
    __m512i chroma = blockChroma16(row.colorDiff + top, row.colorDiff + top + row.width, pairs);
    if (row.ditherRow)
        chroma = _mm512_or_si512(_mm512_and_si512(chroma, _mm512_set1_epi32(0x00F8F800)),
                                 _mm512_maskz_loadu_epi32(pixels, row.columnDither + x0));
    const __m512i self = _mm512_maskz_loadu_epi32(pixels, row.colorDiff + size_t(row.y) * row.width + x0);
    __m512i f = reconstruct(self, chroma);
    if (row.stripeRow) f = _mm512_adds_epu8(f, _mm512_maskz_loadu_epi32(pixels, row.columnStripe + x0));
    return f;
}

// Pixels 4 g .. 4 g + 3 of the sixteen: glow, vignette (weights t) and tonemapping, as bytes.
template <int kGroup>
[[CONSOLIX_WIDE]] inline __m128i groupBytes(const EffectsRow& row, __m512i f, __m512 t, __mmask16 pixels, int x0) {
    __m512 c = _mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(f, kGroup)));
    if (row.glow) {
        const __m512 glow = _mm512_maskz_loadu_ps(channelMask(pixels, kGroup), &row.glow[x0 + 4 * kGroup].r);
        c = _mm512_add_ps(_mm512_mul_ps(glow, _mm512_set1_ps(row.blurAmount)), c);
    }
    if (row.columnDistance2) {
        const __m512i spread = _mm512_set_epi32(3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1, 0, 0, 0, 0);
        const __m512 tg = _mm512_permutexvar_ps(_mm512_add_epi32(_mm512_set1_epi32(4 * kGroup), spread), t);
        const __m512 colour = _mm512_broadcast_f32x4(
            _mm_cvtepi32_ps(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(int(std::bit_cast<uint32_t>(row.vignetteColor))))));
        c = _mm512_add_ps(c, _mm512_mul_ps(tg, _mm512_sub_ps(colour, c)));
    }
    if (row.tonemapping) {
        // Per pixel ((r + g) + b) of the excesses, then times 0.3333 and the ratio, as tonemap.
        const __m512 e = _mm512_max_ps(_mm512_sub_ps(c, _mm512_set1_ps(255.0f)), _mm512_setzero_ps());
        const __m512 sum = _mm512_add_ps(_mm512_add_ps(e, _mm512_permute_ps(e, 0xB1)), _mm512_permute_ps(e, 0xAA));
        const __m512 excess =
            _mm512_mul_ps(_mm512_mul_ps(sum, _mm512_set1_ps(0.3333f)), _mm512_set1_ps(row.tonemappingRatio));
        c = _mm512_mask_add_ps(c, 0x7777, c, _mm512_permute_ps(excess, 0x00));
    }
    return _mm512_cvtepi32_epi8(toBytes(c));
}

// kr R + kg G + kb B per lane.
[[CONSOLIX_WIDE]] inline __m512i weigh(__m512i r, __m512i g, __m512i b, int kr, int kg, int kb) {
    return _mm512_add_epi32(_mm512_add_epi32(_mm512_mullo_epi32(r, _mm512_set1_epi32(kr)),
                                             _mm512_mullo_epi32(g, _mm512_set1_epi32(kg))),
                            _mm512_mullo_epi32(b, _mm512_set1_epi32(kb)));
}

} // namespace

[[gnu::target(MIVRA_TARGET_512)]] void effectsRowWide(const EffectsRow& row, int from, int to) {
    // On an odd width the last column's block has no right column: the narrow form takes it.
    const int wideTo = row.colorDiff ? std::min(to, row.width & ~1) : to;
    for (int x0 = from & ~1; x0 < wideTo; x0 += 16) {
        const __mmask16 pixels = lanes(from - x0 > 0 ? from - x0 : 0, wideTo - x0);
        const __mmask16 pairs = lanes(0, ((wideTo + 1) & ~1) - x0);
        const __m512i f = basePixels(row, x0, pixels, pairs);
        __m512 t = _mm512_setzero_ps();
        if (row.columnDistance2) {
            const __m512 d2 = _mm512_add_ps(_mm512_maskz_loadu_ps(pixels, row.columnDistance2 + x0), _mm512_set1_ps(row.dy2));
            t = _mm512_min_ps(_mm512_div_ps(_mm512_sqrt_ps(d2), _mm512_set1_ps(row.vignetteRadius)), _mm512_set1_ps(1.0f));
            t = _mm512_mul_ps(t, _mm512_set1_ps(row.vignetteAmount));
        }
        __m512i out = _mm512_castsi128_si512(groupBytes<0>(row, f, t, pixels, x0));
        out = _mm512_inserti32x4(out, groupBytes<1>(row, f, t, pixels, x0), 1);
        out = _mm512_inserti32x4(out, groupBytes<2>(row, f, t, pixels, x0), 2);
        out = _mm512_inserti32x4(out, groupBytes<3>(row, f, t, pixels, x0), 3);
        _mm512_mask_storeu_epi32(row.effects + x0, pixels, out);
    }
    if (wideTo < to) effectsRowPixels(row, std::max(from, wideTo), to);
}

[[gnu::target(MIVRA_TARGET_512)]] void colorDifferenceRowWide(const mivra::RGBA* post, mivra::RGBA* out, int n) {
    for (int i = 0; i < n; i += 16) {
        const __mmask16 m = lanes(0, n - i);
        const __m512i p = _mm512_maskz_loadu_epi32(m, post + i);
        const __m512i r = byteAt<0>(p), g = byteAt<8>(p), b = byteAt<16>(p);
        const __m512i y = _mm512_srai_epi32(_mm512_add_epi32(weigh(r, g, b, 66, 129, 25), _mm512_set1_epi32(4096)), 8);
        const __m512i cb = _mm512_add_epi32(_mm512_srai_epi32(weigh(r, g, b, -38, -74, 112), 8), _mm512_set1_epi32(128));
        const __m512i cr = _mm512_add_epi32(_mm512_srai_epi32(weigh(r, g, b, 127, -106, -21), 8), _mm512_set1_epi32(128));
        const __m512i mask = _mm512_set1_epi32(0xFF);
        const __m512i v = _mm512_or_si512(
            _mm512_or_si512(_mm512_and_si512(y, mask), _mm512_slli_epi32(_mm512_and_si512(cb, mask), 8)),
            _mm512_or_si512(_mm512_slli_epi32(_mm512_and_si512(cr, mask), 16), _mm512_andnot_si512(_mm512_set1_epi32(0xFFFFFF), p)));
        _mm512_mask_storeu_epi32(out + i, m, v);
    }
}

#undef CONSOLIX_WIDE

} // namespace consolix
