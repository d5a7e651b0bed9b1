// Solid-colour spans; see colorblit.h. Four pixels at a time with 16-bit fixed-point products.

#include "mivra/canvas/colorblit.h"

#include <tmmintrin.h>

#include <cstring>

#include "mivra/canvas/spanwalk.h"

namespace mivra {

// Each channel is stored twice so one 128-bit load covers the r, g, b, a lanes of the two pixels
// that one 8-to-16-bit unpack produces.
void ColorBlit::set(RGBA c) {
    std::memcpy(&colour, &c, 4);
    const uint16_t channels[4] = {c.r, c.g, c.b, c.a};
    for (int i = 0; i < 8; ++i) {
        colour16[i] = channels[i & 3];
        alpha256[i] = uint16_t(c.a * 256);
    }
}

namespace {

// Wraps a ColorBlit for walkSpan; it is built once per span row, so the colour lanes and alpha are
// loaded once and reused for every run and group of that row.
struct SolidPaint {
    const ColorBlit& blit;
    __m128i colour16;
    // Top byte of the packed colour, which is the alpha channel because r sits in the lowest byte.
    uint32_t alpha;

    explicit SolidPaint(const ColorBlit& b)
        : blit(b), colour16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b.colour16))), alpha(b.colour >> 24) {}

    void run(RGBA* row, int x, int count, int32_t coverage) const {
        // Coverage at or below 255 leaves the run untouched.
        if (coverage <= 255) return;
        RGBA* p = row + x;
        // An opaque colour at this coverage is written outright, four pixels per store, skipping
        // the blend.
        if (alpha == 255 && coverage >= 65281) {
            const __m128i v = _mm_set1_epi32(int32_t(blit.colour));
            int i = 0;
            for (; i + 4 <= count; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), v);
            for (; i < count; ++i) std::memcpy(static_cast<void*>(p + i), &blit.colour, 4);
            return;
        }
        // Worked example: coverage 65535 and alpha 128 give m = 65535 × 32768 >> 16 = 32767.
        const uint32_t m = (uint32_t(coverage) * (alpha * 256)) >> 16;
        const __m128i weight = _mm_set1_epi16(int16_t(m));
        const __m128i keep = _mm_set1_epi16(int16_t(65535 - m));
        const __m128i zero = _mm_setzero_si128();
        // The colour share is the same for every pixel of the run, so it is computed once here.
        const __m128i paint = _mm_mulhi_epu16(colour16, weight);
        int i = 0;
        for (; i + 4 <= count; i += 4) {
            __m128i* q = reinterpret_cast<__m128i*>(p + i);
            const __m128i d = _mm_loadu_si128(q);
            // Each half holds two pixels as 16-bit lanes: dst × keep >> 16 plus the colour share;
            // the pack below saturates to 255.
            const __m128i lo = _mm_add_epi16(_mm_mulhi_epu16(_mm_unpacklo_epi8(d, zero), keep), paint);
            const __m128i hi = _mm_add_epi16(_mm_mulhi_epu16(_mm_unpackhi_epi8(d, zero), keep), paint);
            _mm_storeu_si128(q, _mm_packus_epi16(lo, hi));
        }
        // The pixels left after the last whole group get the same blend in scalar form, clamped
        // like the pack.
        for (; i < count; ++i) {
            uint8_t* d = reinterpret_cast<uint8_t*>(p + i);
            for (int k = 0; k < 4; ++k) {
                uint32_t v = ((d[k] * (65535 - m)) >> 16) + ((blit.colour16[k] * m) >> 16);
                d[k] = uint8_t(v > 255 ? 255 : v);
            }
        }
    }

    // Each of the up to four pixels has its own coverage and so its own weight.
    void pixels(RGBA* row, int x, int count, const int32_t coverage[4]) const {
        uint16_t m[4];
        for (int k = 0; k < 4; ++k) m[k] = uint16_t((uint32_t(coverage[k]) * (alpha * 256)) >> 16);
        RGBA* p = row + x;
        if (count == 4) {
            const __m128i zero = _mm_setzero_si128();
            const __m128i weights = _mm_setr_epi16(int16_t(m[0]), int16_t(m[1]), int16_t(m[2]), int16_t(m[3]), 0, 0, 0, 0);
            // Each pixel's weight in all four of its channels.
            const __m128i wlo = _mm_shuffle_epi8(weights, _mm_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 2, 3, 2, 3, 2, 3, 2, 3));
            const __m128i whi = _mm_shuffle_epi8(weights, _mm_setr_epi8(4, 5, 4, 5, 4, 5, 4, 5, 6, 7, 6, 7, 6, 7, 6, 7));
            __m128i* q = reinterpret_cast<__m128i*>(p);
            const __m128i d = _mm_loadu_si128(q);
            const __m128i dlo = _mm_unpacklo_epi8(d, zero), dhi = _mm_unpackhi_epi8(d, zero);
            // Worked example with m = 32767: dst 100 and colour 200 give 100 + 99 - 49 = 150.
            const __m128i lo = _mm_sub_epi16(_mm_add_epi16(dlo, _mm_mulhi_epu16(colour16, wlo)), _mm_mulhi_epu16(dlo, wlo));
            const __m128i hi = _mm_sub_epi16(_mm_add_epi16(dhi, _mm_mulhi_epu16(colour16, whi)), _mm_mulhi_epu16(dhi, whi));
            _mm_storeu_si128(q, _mm_packus_epi16(lo, hi));
            return;
        }
        // A group cut short (count below 4) is blended pixel by pixel with the same formula.
        for (int i = 0; i < count; ++i) {
            uint8_t* d = reinterpret_cast<uint8_t*>(p + i);
            for (int k = 0; k < 4; ++k) {
                int v = d[k] + int((blit.colour16[k] * uint32_t(m[i])) >> 16) - int((d[k] * uint32_t(m[i])) >> 16);
                d[k] = uint8_t(v > 255 ? 255 : v);
            }
        }
    }
};

} // namespace

// user must point to a ColorBlit; the template argument picks the fill rule walkSpan applies to
// the running coverage.
void doBlit_ColorBlit_NonZero(void* user, const SpanRow& span) {
    SolidPaint paint(*static_cast<const ColorBlit*>(user));
    walkSpan<false>(paint, span);
}

void doBlit_ColorBlit_EvenOdd(void* user, const SpanRow& span) {
    SolidPaint paint(*static_cast<const ColorBlit*>(user));
    walkSpan<true>(paint, span);
}

} // namespace mivra
