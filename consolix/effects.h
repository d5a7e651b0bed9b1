#pragma once
// Screen effects of the console: the picture of a colour television (colour-difference signal
// with 2 x 2 chroma, chroma dither, coloured sub-pixel stripes), a vignette and a tonemapping of
// over-bright colours. The effects stage (applyEffects) mixes the post buffer and the glow with
// these into the effects buffer; the pieces below are its per-pixel steps.

#include <immintrin.h>

#include <bit>
#include <cstddef>
#include <cstdint>

#include "consolix/noise.h"
#include "mivra/graphics/pixels.h"

namespace consolix {

// RGB to (Y, Cb, Cr) in integer arithmetic (studio range), alpha kept. Arithmetic shifts of
// negative sums: the rounding towards minus infinity is part of the signal.
inline mivra::RGBA toColorDifference(mivra::RGBA c) {
    const int r = c.r, g = c.g, b = c.b;
    const int y = (66 * r + 129 * g + 25 * b + 4096) >> 8;
    const int cb = ((-38 * r - 74 * g + 112 * b) >> 8) + 128;
    const int cr = ((127 * r - 106 * g - 21 * b) >> 8) + 128;
    return {uint8_t(y), uint8_t(cb), uint8_t(cr), c.a};
}

// Truncated towards zero and saturated to 0-255 (NaN gives 0).
constexpr uint8_t toByte(float v) {
    if (!(v > 0)) return 0;
    if (v >= 255) return 255;
    return uint8_t(v);
}

// What the position of a pixel adds to its colour: the chroma dither (on three rows of four,
// rows counted in units of scaleY, the low three bits of Cb and Cr are replaced by the top bits
// of noise bytes picked by the column) and the sub-pixel stripe (on two rows of three, 8 added to
// the red, green or blue of the pixel by column), as bytes to add to (R, G, B, A).
struct CrtPosition {
    bool dither = false;
    uint8_t cb = 0, cr = 0;
    uint32_t stripe = 0;
};

inline CrtPosition crtPosition(int x, int y, int scaleX, int scaleY) {
    constexpr uint32_t kStripeBoost = 8;
    return {(y / scaleY & 3) != 0, uint8_t(NOISE_16x16[(x / scaleX) & 255] >> 5),
            uint8_t(NOISE_16x16[((x + 128) / scaleX) & 255] >> 5), y % 3 != 0 ? kStripeBoost << (8 * (x % 3)) : 0};
}

// The conversion back to RGB, from the double-precision formula (rounded to float, truncated,
// clamped). Red depends only on (Y, Cr) and blue on (Y, Cb): both are tabulated whole; green,
// which needs all three, adds its tabulated terms in the formula's order.
struct CrtTerms {
    double luma[256];    // (Y - 16) x 1.1643835
    double greenCb[256]; // 0.3917622900949136 Cb'
    double greenCr[256]; // 0.8129676472377707 Cr'
    uint8_t red[256][256];  // [Y][Cr]: luma + 1.5960267857142858 Cr'
    uint8_t blue[256][256]; // [Y][Cb]: luma + 2.017232142857143 Cb'
};
extern const CrtTerms kCrtTerms;

// The chroma of the 2 x 2 block holding (x, y), rounded averages (sum + 2) >> 2.
struct CrtChroma {
    int cb, cr;
};

inline CrtChroma blockChroma(const mivra::RGBA* colorDiff, int width, int x, int y) {
    const size_t b = size_t(y & ~1) * width + size_t(x & ~1);
    const size_t right = (x & ~1) + 1 < width ? 1 : 0; // an odd width's last column is its own pair
    const mivra::RGBA p0 = colorDiff[b], p1 = colorDiff[b + right], p2 = colorDiff[b + width],
                      p3 = colorDiff[b + width + right];
    return {(p0.g + p1.g + p2.g + p3.g + 2) >> 2, (p0.b + p1.b + p2.b + p3.b + 2) >> 2};
}

// The colour seen at a pixel of luma and alpha `self` in a block of chroma `block`: dithered,
// converted back, then striped.
inline mivra::RGBA reconstructCrt(mivra::RGBA self, CrtChroma block, CrtPosition at) {
    int cb = block.cb, cr = block.cr;
    if (at.dither) {
        cb = (cb & ~7) | at.cb;
        cr = (cr & ~7) | at.cr;
    }
    const CrtTerms& t = kCrtTerms;
    mivra::RGBA out{t.red[self.r][cr], toByte(float(t.luma[self.r] - t.greenCb[cb] - t.greenCr[cr])),
                    t.blue[self.r][cb], self.a};
    if (at.stripe) {
        const __m128i lit = _mm_adds_epu8(_mm_cvtsi32_si128(int(std::bit_cast<uint32_t>(out))),
                                          _mm_cvtsi32_si128(int(at.stripe)));
        out = std::bit_cast<mivra::RGBA>(uint32_t(_mm_cvtsi128_si32(lit)));
    }
    return out;
}

// The colour seen at post pixel (x, y) through the colour-difference signal: luma of the pixel,
// chroma of its 2 x 2 block, dithered, converted back, then striped. The buffer is `width` wide
// with one padding row below the picture (a copy of its last row) for the blocks of an odd
// height. On an odd width the last column's block has no right column and the column itself
// stands in, rather than the first pixel of the next row, which would bleed the left edge into
// the right one (and depend on pixels that an update of the right edge does not recompute).
inline mivra::RGBA reconstructCrt(const mivra::RGBA* colorDiff, int width, int x, int y, CrtPosition at) {
    return reconstructCrt(colorDiff[size_t(y) * width + x], blockChroma(colorDiff, width, x, y), at);
}

inline mivra::RGBA reconstructCrt(const mivra::RGBA* colorDiff, int width, int x, int y, int scaleX, int scaleY) {
    return reconstructCrt(colorDiff, width, x, y, crtPosition(x, y, scaleX, scaleY));
}

// Spills the excess of r, g and b above 255 (times 0.3333 x ratio) into all three; alpha kept.
void tonemap(float c[4], float ratio);

} // namespace consolix
