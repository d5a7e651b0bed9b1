#pragma once
// Screen effects of the console: the picture of a colour television (colour-difference signal
// with 2 x 2 chroma, chroma dither, coloured sub-pixel stripes), a vignette and a tonemapping of
// over-bright colours. The effects stage (applyEffects) mixes the post buffer and the glow with
// these into the effects buffer; the pieces below are its per-pixel steps.

#include <cstddef>
#include <cstdint>

#include "consolix/noise.h"
#include "mivra/graphics/pixels.h"

namespace consolix {

// RGB to (Y, Cb, Cr) in integer arithmetic (studio range), alpha kept.
mivra::RGBA toColorDifference(mivra::RGBA c);

// Truncated towards zero and saturated to 0-255 (NaN gives 0).
inline uint8_t toByte(float v) {
    if (!(v > 0)) return 0;
    if (v >= 255) return 255;
    return uint8_t(v);
}

// The chroma dither of one pixel: on three rows of four (rows counted in units of scaleY), the
// low three bits of Cb and Cr are replaced by the top bits of noise bytes picked by the column.
struct CrtDither {
    bool on = false;
    uint8_t cb = 0, cr = 0;
};

inline CrtDither crtDither(int x, int y, int scaleX, int scaleY) {
    return {(y / scaleY & 3) != 0, uint8_t(NOISE_16x16[(x / scaleX) & 255] >> 5),
            uint8_t(NOISE_16x16[((x + 128) / scaleX) & 255] >> 5)};
}

// Terms of the conversion back to RGB, by 8-bit value: the products of the double-precision
// formula, tabulated so that each pixel only adds them (the sums are the formula's own).
struct CrtTerms {
    double luma[256];    // (Y - 16) x 1.1643835
    double redCr[256];   // 1.5960267857142858 Cr'
    double greenCb[256]; // 0.3917622900949136 Cb'
    double greenCr[256]; // 0.8129676472377707 Cr'
    double blueCb[256];  // 2.017232142857143 Cb'
};
extern const CrtTerms kCrtTerms;

// The colour seen at post pixel (x, y) through the colour-difference signal: luma of the pixel,
// chroma averaged over its 2 x 2 block, dithered, converted back in double precision (rounded to
// float, truncated, clamped), then striped. The buffer is `width` wide with one padding row
// below the picture (a copy of its last row) for the blocks of an odd height. On an odd width
// the last column's block has no right column and the column itself stands in, rather than the
// first pixel of the next row, which would bleed the left edge into the right one (and depend on
// pixels that an update of the right edge does not recompute).
inline mivra::RGBA reconstructCrt(const mivra::RGBA* colorDiff, int width, int x, int y, CrtDither dither) {
    const mivra::RGBA self = colorDiff[size_t(y) * width + x];
    const size_t b = size_t(y & ~1) * width + size_t(x & ~1);
    const size_t right = (x & ~1) + 1 < width ? 1 : 0;
    const mivra::RGBA p0 = colorDiff[b], p1 = colorDiff[b + right], p2 = colorDiff[b + width],
                      p3 = colorDiff[b + width + right];
    int cb = (p0.g + p1.g + p2.g + p3.g + 2) >> 2;
    int cr = (p0.b + p1.b + p2.b + p3.b + 2) >> 2;
    if (dither.on) {
        cb = (cb & ~7) | dither.cb;
        cr = (cr & ~7) | dither.cr;
    }
    const CrtTerms& t = kCrtTerms;
    const double luma = t.luma[self.r];
    mivra::RGBA out{toByte(float(luma + t.redCr[cr])), toByte(float(luma - t.greenCb[cb] - t.greenCr[cr])),
                    toByte(float(luma + t.blueCb[cb])), self.a};
    // Sub-pixel stripes: two rows of three light one channel of each pixel, by column.
    constexpr int kStripeBoost = 8;
    if (y % 3 != 0) {
        uint8_t& lit = x % 3 == 0 ? out.r : x % 3 == 1 ? out.g : out.b;
        lit = uint8_t(lit + kStripeBoost > 255 ? 255 : lit + kStripeBoost);
    }
    return out;
}

inline mivra::RGBA reconstructCrt(const mivra::RGBA* colorDiff, int width, int x, int y, int scaleX, int scaleY) {
    return reconstructCrt(colorDiff, width, x, y, crtDither(x, y, scaleX, scaleY));
}

// Spills the excess of r, g and b above 255 (times 0.3333 x ratio) into all three; alpha kept.
void tonemap(float c[4], float ratio);

} // namespace consolix
