/*
 * Implements the level generators. Scalar box and cubic row workers are written once for every
 * pixel type through the PixelChannels traits. SSE paths for RGBA box and cubic hand leftover and
 * edge columns to those scalar workers, and a separate RGBA generator squares colour and folds
 * alpha coverage into it. Each generator first cuts updateRect down with generatableRect. For each
 * destination row y it then reads rows 2y and 2y + 1 of the previous level (box) or rows 2y - 1 to
 * 2y + 2, clamped (cubic), writing only destination pixels inside the rectangle.
 */
#include "mivra/graphics/mipmaplevels.h"

#include <smmintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "mivra/graphics/mipmap.h"

namespace mivra {

namespace {

// Per pixel type: the integer type of one channel, the channel count, and the largest channel
// value, which bounds the cubic result.
template <typename T>
struct PixelChannels;
template <>
struct PixelChannels<RGBA> {
    using Sample = uint8_t;
    static constexpr int count = 4;
    static constexpr int maximum = 255;
};
template <>
struct PixelChannels<L16> {
    using Sample = uint16_t;
    static constexpr int count = 1;
    static constexpr int maximum = 65535;
};
template <>
struct PixelChannels<RGBA16> {
    using Sample = uint16_t;
    static constexpr int count = 4;
    static constexpr int maximum = 65535;
};

// Views a pixel as its channels in order, relying on the tightly packed channel structures of
// pixels.h.
template <typename T>
const typename PixelChannels<T>::Sample* samplesOf(const T* pixel) {
    return reinterpret_cast<const typename PixelChannels<T>::Sample*>(pixel);
}
template <typename T>
typename PixelChannels<T>::Sample* samplesOf(T* pixel) {
    return reinterpret_cast<typename PixelChannels<T>::Sample*>(pixel);
}

template <typename T>
void boxScalar(OwnedImage<T>& dst, const OwnedImage<T>& src, int y, int x0, int x1) {
    using C = PixelChannels<T>;
    const T* row0 = src.scanline(2 * y);
    const T* row1 = src.scanline(2 * y + 1);
    T* out = dst.scanline(y);
    for (int x = x0; x < x1; ++x) {
        // For channel c, a[c] and a[c + count] are columns 2x and 2x + 1 of row 2y, and b the same
        // of row 2y + 1; + 2 rounds the quarter to nearest, e.g. 10, 11, 12, 14 gives (47 + 2) >>
        // 2 = 12.
        const auto *a = samplesOf(row0 + 2 * x), *b = samplesOf(row1 + 2 * x);
        auto* o = samplesOf(out + x);
        for (int c = 0; c < C::count; ++c) o[c] = typename C::Sample((a[c] + a[c + C::count] + b[c] + b[c + C::count] + 2) >> 2);
    }
}

template <typename T>
void cubicScalar(OwnedImage<T>& dst, const OwnedImage<T>& src, int y, int x0, int x1) {
    using C = PixelChannels<T>;
    const int W = src.width(), H = src.height();
    // Only the outer rows are clamped; 2y + 1 stays inside because generatableRect keeps y below
    // half the previous level's height.
    const T* rows[4] = {src.scanline(std::max(2 * y - 1, 0)), src.scanline(2 * y), src.scanline(2 * y + 1),
                        src.scanline(std::min(2 * y + 2, H - 1))};
    // The products of the weights sum to 8 × 8 = 64, which >> 6 divides out after + 32 for
    // rounding; for 16-bit channels the sum is at most 64 × 65535, well within an int.
    static constexpr int kWeights[4] = {1, 3, 3, 1};
    T* out = dst.scanline(y);
    for (int x = x0; x < x1; ++x) {
        // Columns clamp the same way, so at x = 0 column 0 is counted with weight 1 + 3.
        const int cols[4] = {std::max(2 * x - 1, 0), 2 * x, 2 * x + 1, std::min(2 * x + 2, W - 1)};
        auto* o = samplesOf(out + x);
        for (int c = 0; c < C::count; ++c) {
            int sum = 0;
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i) sum += kWeights[j] * kWeights[i] * samplesOf(rows[j] + cols[i])[c];
            o[c] = typename C::Sample(std::min((sum + 32) >> 6, C::maximum));
        }
    }
}

// Runs `row` (destination, source, y, first x, end x) over the generatable part of updateRect.
template <typename T>
void generateRows(OwnedImage<T>& thisLevel, const OwnedImage<T>& previousLevel, box2i updateRect,
                  void (*row)(OwnedImage<T>&, const OwnedImage<T>&, int, int, int)) {
    // Used by the L16 and RGBA16 overloads, which have no SSE path.
    box2i r = generatableRect(thisLevel, previousLevel, updateRect);
    for (int y = r.minY; y < r.maxY; ++y) row(thisLevel, previousLevel, y, r.minX, r.maxX);
}

// Loads four RGBA pixels (16 bytes) from any alignment.
__m128i loadPixels16(const RGBA* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

} // namespace

void generateLevelBox(OwnedImage<RGBA>& thisLevel, const OwnedImage<RGBA>& previousLevel, box2i updateRect) {
    box2i r = generatableRect(thisLevel, previousLevel, updateRect);
    const __m128i zero = _mm_setzero_si128(), two = _mm_set1_epi16(2);
    for (int y = r.minY; y < r.maxY; ++y) {
        const RGBA* row0 = previousLevel.scanline(2 * y);
        const RGBA* row1 = previousLevel.scanline(2 * y + 1);
        RGBA* out = thisLevel.scanline(y);
        int x = r.minX;
        // Two destination pixels from four source pixels of each row, channels as 16-bit lanes.
        for (; x + 2 <= r.maxX; x += 2) {
            // The 16 bytes from column 2x are source pixels 2x to 2x + 3, the blocks of
            // destination pixels x and x + 1.
            __m128i a = loadPixels16(row0 + 2 * x), b = loadPixels16(row1 + 2 * x);
            __m128i left = _mm_add_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero));  // pixels 0, 1
            __m128i right = _mm_add_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero)); // pixels 2, 3
            // The low halves of left and right hold source pixels 0 and 2, the high halves 1 and
            // 3, so the sum holds pixel x in lanes 0 to 3 and x + 1 in lanes 4 to 7; each lane is
            // at most 4 × 255 + 2.
            __m128i sum = _mm_add_epi16(_mm_unpacklo_epi64(left, right), _mm_unpackhi_epi64(left, right));
            __m128i result = _mm_srli_epi16(_mm_add_epi16(sum, two), 2);
            // Packing saturates to bytes; the low 8 bytes stored are the two RGBA destination
            // pixels.
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(result, result));
        }
        // An odd last column goes through boxScalar, which uses the same formula, so results match
        // the SSE path.
        if (x < r.maxX) boxScalar(thisLevel, previousLevel, y, x, r.maxX);
    }
}

void generateLevelBox(OwnedImage<L16>& thisLevel, const OwnedImage<L16>& previousLevel, box2i updateRect) {
    generateRows(thisLevel, previousLevel, updateRect, boxScalar<L16>);
}

void generateLevelBox(OwnedImage<RGBA16>& thisLevel, const OwnedImage<RGBA16>& previousLevel, box2i updateRect) {
    generateRows(thisLevel, previousLevel, updateRect, boxScalar<RGBA16>);
}

void generateLevelCubic(OwnedImage<RGBA>& thisLevel, const OwnedImage<RGBA>& previousLevel, box2i updateRect) {
    box2i r = generatableRect(thisLevel, previousLevel, updateRect);
    // Example: with W = 10, endInterior is 7 / 2 + 1 = 4, so x = 3 reads columns 5 to 8 with SSE
    // while x = 4, needing column 10, is left to cubicScalar.
    const int W = previousLevel.width(), H = previousLevel.height();
    const __m128i three = _mm_set1_epi16(3), outerInner = _mm_setr_epi16(1, 1, 1, 1, 3, 3, 3, 3),
                  innerOuter = _mm_setr_epi16(3, 3, 3, 3, 1, 1, 1, 1), rounding = _mm_set1_epi16(32);
    // Interior columns (2x - 1 >= 0 and 2x + 2 <= W - 1) read 16 bytes from each of the four rows.
    const int firstInterior = std::max(r.minX, 1), endInterior = std::min(r.maxX, (W - 3) / 2 + 1);
    for (int y = r.minY; y < r.maxY; ++y) {
        const RGBA* rows[4] = {previousLevel.scanline(std::max(2 * y - 1, 0)), previousLevel.scanline(2 * y),
                               previousLevel.scanline(2 * y + 1), previousLevel.scanline(std::min(2 * y + 2, H - 1))};
        RGBA* out = thisLevel.scanline(y);
        // When no column is interior, as when the previous level is narrower than 5 pixels, the
        // whole row is done by cubicScalar.
        if (firstInterior >= endInterior) {
            cubicScalar(thisLevel, previousLevel, y, r.minX, r.maxX);
            continue;
        }
        // Left edge pixels here and right edge pixels after the loop take clamped columns from
        // cubicScalar.
        cubicScalar(thisLevel, previousLevel, y, r.minX, firstInterior);
        for (int x = firstInterior; x < endInterior; ++x) {
            // Vertical 1, 3, 3, 1 sums of columns 2x - 1, 2x (low) and 2x + 1, 2x + 2 (high); at most
            // 8 × 255, so 16-bit lanes hold them and the final sum (at most 64 × 255).
            __m128i low = _mm_setzero_si128(), high = _mm_setzero_si128();
            for (int j = 0; j < 4; ++j) {
                // The four pixels are columns 2x - 1 to 2x + 2 of row j; inner rows 1 and 2 get
                // weight 3.
                __m128i p = loadPixels16(rows[j] + 2 * x - 1);
                // l widens columns 2x - 1 and 2x into 16-bit lanes, h columns 2x + 1 and 2x + 2.
                __m128i l = _mm_cvtepu8_epi16(p), h = _mm_cvtepu8_epi16(_mm_srli_si128(p, 8));
                if (j == 1 || j == 2) {
                    l = _mm_mullo_epi16(l, three);
                    h = _mm_mullo_epi16(h, three);
                }
                low = _mm_add_epi16(low, l);
                high = _mm_add_epi16(high, h);
            }
            // Horizontal weights: low holds column 2x - 1 (weight 1) then 2x (3), high holds 2x +
            // 1 (3) then 2x + 2 (1).
            __m128i sum = _mm_add_epi16(_mm_mullo_epi16(low, outerInner), _mm_mullo_epi16(high, innerOuter));
            // Adding the upper four lanes onto the lower leaves each channel's whole sum in lanes
            // 0 to 3.
            sum = _mm_add_epi16(sum, _mm_srli_si128(sum, 8));
            __m128i result = _mm_srli_epi16(_mm_add_epi16(sum, rounding), 6);
            // Only the low four bytes, one RGBA pixel, are kept; memcpy stores them without an
            // aligned or typed store.
            int32_t packed = _mm_cvtsi128_si32(_mm_packus_epi16(result, result));
            std::memcpy(static_cast<void*>(out + x), &packed, 4);
        }
        cubicScalar(thisLevel, previousLevel, y, endInterior, r.maxX);
    }
}

void generateLevelCubic(OwnedImage<L16>& thisLevel, const OwnedImage<L16>& previousLevel, box2i updateRect) {
    generateRows(thisLevel, previousLevel, updateRect, cubicScalar<L16>);
}

void generateLevelCubic(OwnedImage<RGBA16>& thisLevel, const OwnedImage<RGBA16>& previousLevel, box2i updateRect) {
    generateRows(thisLevel, previousLevel, updateRect, cubicScalar<RGBA16>);
}

// Named entry points declared in mipmap.h, forwarding to the overloads.
void generateLevelBoxRGBA(OwnedImage<RGBA>& thisLevel, const OwnedImage<RGBA>& previousLevel, box2i updateRect) {
    generateLevelBox(thisLevel, previousLevel, updateRect);
}

void generateLevelCubicRGBA(OwnedImage<RGBA>& thisLevel, const OwnedImage<RGBA>& previousLevel, box2i updateRect) {
    generateLevelCubic(thisLevel, previousLevel, updateRect);
}

void generateLevelCubicL16(OwnedImage<L16>& thisLevel, const OwnedImage<L16>& previousLevel, box2i updateRect) {
    generateLevelCubic(thisLevel, previousLevel, updateRect);
}

// Colour is squared (a gamma of 2 taken as linear), multiplied by alpha and averaged over the 2 by 2
// block; alpha is averaged. Single precision, operation by operation as the scalar formula:
// each colour term (((c × k) × c) × k) × (a × k), each alpha term a × k, the four terms summed in
// block order, then × 0.25, × 255, + 0.5 and truncated.
void generateLevelBoxAlphaCovIntoPremulRGBA(OwnedImage<RGBA>& thisLevel, const OwnedImage<RGBA>& previousLevel,
                                            box2i updateRect) {
    box2i r = generatableRect(thisLevel, previousLevel, updateRect);
    const __m128 k = _mm_set1_ps(0.003921569f), quarter = _mm_set1_ps(0.25f), full = _mm_set1_ps(255.0f),
                 half = _mm_set1_ps(0.5f);
    // One source pixel's term: its four bytes widened to 32-bit integers, then to floats.
    auto term = [&](const RGBA* p) {
        int32_t packed;
        std::memcpy(&packed, p, 4);
        __m128 v = _mm_cvtepi32_ps(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(packed)));
        __m128 scaled = _mm_mul_ps(v, k); // c × k, and a × k in lane 3
        // Mask 0xFF copies lane 3, a × k, into every lane.
        __m128 alpha = _mm_shuffle_ps(scaled, scaled, 0xFF);
        // Multiplies in the order the comment above gives; lane 3's product here is replaced by
        // the blend.
        __m128 colour = _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(scaled, v), k), alpha);
        // Blend mask 0x8 takes only lane 3 from scaled, so alpha's term stays a × k.
        return _mm_blend_ps(colour, scaled, 0x8);
    };
    for (int y = r.minY; y < r.maxY; ++y) {
        const RGBA* row0 = previousLevel.scanline(2 * y);
        const RGBA* row1 = previousLevel.scanline(2 * y + 1);
        RGBA* out = thisLevel.scanline(y);
        for (int x = r.minX; x < r.maxX; ++x) {
            // Terms are added left to right in block order; float addition depends on order, so
            // this order is part of matching the scalar result.
            __m128 sum = _mm_add_ps(_mm_add_ps(_mm_add_ps(term(row0 + 2 * x), term(row0 + 2 * x + 1)), term(row1 + 2 * x)),
                                    term(row1 + 2 * x + 1));
            __m128 value = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(sum, quarter), full), half);
            // Truncation after + 0.5 rounds non-negative values to nearest.
            __m128i lanes = _mm_cvttps_epi32(value);
            // The two unsigned saturating packs bring each lane to 0..255; the low four bytes are
            // r, g, b, a.
            int32_t packed = _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packus_epi32(lanes, lanes), lanes));
            std::memcpy(static_cast<void*>(out + x), &packed, 4);
        }
    }
}

} // namespace mivra
