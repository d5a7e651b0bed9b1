#pragma once
// `ColorBlit`: the solid-colour paint of the canvas and its two span functions.
//
// Runs without cells: coverage below 1/256 draws nothing, an opaque colour at full coverage is
// stored, anything else is blended as dst × (65535 - m) / 65536 + colour × m / 65536. Pixels in
// groups with cells: dst + colour × m / 65536 - dst × m / 65536, saturated, with
// m = coverage × (alpha × 256) / 65536. A fully covered pixel there gets weight just below 1, so
// an opaque 255 drawn over 0 gives 253. Alpha is treated like the colour channels (the image
// keeps straight RGBA).

#include <cstdint>

#include "mivra/canvas/rasterizer.h"
#include "mivra/graphics/pixels.h"

namespace mivra {

struct ColorBlit {
    uint32_t colour = 0xff000000u; // packed RGBA8, r in the lowest byte
    uint16_t colour16[8] = {};     // r, g, b, a, r, g, b, a
    uint16_t alpha256[8] = {};     // alpha × 256, eight times

    void set(RGBA c);
};

void doBlit_ColorBlit_NonZero(void* user, const SpanRow& span);
void doBlit_ColorBlit_EvenOdd(void* user, const SpanRow& span);

} // namespace mivra
