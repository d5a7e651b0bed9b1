#include "velmor/gui/channelmixer.h"

#include <emmintrin.h>

namespace velmor {

using namespace mivra;

namespace {

// Truncation clamped to [0, 255]; NaN is 0.
inline uint8_t toChannel(float v) {
    if (!(v > 0)) return 0;
    return v >= 255 ? 255 : uint8_t(v);
}

// The same for four lanes: max(v, 0) gives 0 for NaN (the second operand wins when unordered).
inline __m128i toChannels(__m128 v) {
    return _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(255.0f)));
}

} // namespace

UIChannelMixer::UIChannelMixer(UIContext* context) : UIElement(context, drawsRaw) {}

void UIChannelMixer::onDrawRaw(ImageRef<RGBA> rawMap, std::span<const box2i> dirtyRects) {
    if (!enabled) return;
    for (const box2i& rect : dirtyRects) applyColorMatrix(rawMap.crop(rect));
}

void UIChannelMixer::applyColorMatrix(ImageRef<RGBA> image) {
    const float* m = matrix;
    // Four pixels at a time in the same single-precision operations, in the same order, as the
    // one-pixel form below, so every pixel gets the same value whichever path it takes.
    __m128 w[9];
    for (int i = 0; i < 9; ++i) w[i] = _mm_set1_ps(m[i]);
    const __m128 off[3] = {_mm_set1_ps(offsets[0]), _mm_set1_ps(offsets[1]), _mm_set1_ps(offsets[2])};
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128i low = _mm_set1_epi32(0xFF);
    const __m128i alpha = _mm_set1_epi32(int(0xFF000000u));
    for (int y = 0; y < image.h; ++y) {
        RGBA* row = image.scanline(y);
        int x = 0;
        for (; x + 4 <= image.w; x += 4) {
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
            const __m128 r = _mm_cvtepi32_ps(_mm_and_si128(p, low));
            const __m128 g = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(p, 8), low));
            const __m128 b = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(p, 16), low));
            __m128i out = _mm_and_si128(p, alpha);
            for (int c = 0; c < 3; ++c) {
                const __m128 v = _mm_add_ps(
                    _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(w[3 * c], r), _mm_mul_ps(w[3 * c + 1], g)),
                                          _mm_mul_ps(w[3 * c + 2], b)),
                               off[c]),
                    half);
                out = _mm_or_si128(out, _mm_slli_epi32(toChannels(v), 8 * c));
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), out);
        }
        for (; x < image.w; ++x) {
            const float r = row[x].r, g = row[x].g, b = row[x].b;
            row[x].r = toChannel(m[0] * r + m[1] * g + m[2] * b + offsets[0] + 0.5f);
            row[x].g = toChannel(m[3] * r + m[4] * g + m[5] * b + offsets[1] + 0.5f);
            row[x].b = toChannel(m[6] * r + m[7] * g + m[8] * b + offsets[2] + 0.5f);
        }
    }
}

} // namespace velmor
