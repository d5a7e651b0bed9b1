#pragma once
// Screen effects of the console: the picture of a colour television (colour-difference signal
// with 2 x 2 chroma, chroma dither, coloured sub-pixel stripes), a vignette and a tonemapping of
// over-bright colours. The effects stage mixes the post buffer and the glow with these into the
// effects buffer; the pieces below are its per-pixel steps.

#include <cstdint>

#include "mivra/graphics/pixels.h"

namespace consolix {

// RGB to (Y, Cb, Cr) in integer arithmetic (studio range), alpha kept.
mivra::RGBA toColorDifference(mivra::RGBA c);

// The colour seen at post pixel (x, y) through the colour-difference signal: luma of the pixel,
// chroma averaged over its 2 x 2 block (the buffer is `width` wide with one padding row below the
// picture, a copy of its last row, for the blocks of an odd height), dithered on three rows of
// four (rows counted in units of `scaleY`), converted back in double precision, then striped.
mivra::RGBA reconstructCrt(const mivra::RGBA* colorDiff, int width, int x, int y, int scaleX, int scaleY);

// c + t (target - c) per channel, alpha included.
void blendTowards(float c[4], mivra::RGBA target, float t);

// Spills the excess of r, g and b above 255 (times 0.3333 x ratio) into all three; alpha kept.
void tonemap(float c[4], float ratio);

// Truncated towards zero and saturated to 0-255 (NaN gives 0).
uint8_t toByte(float v);

} // namespace consolix
