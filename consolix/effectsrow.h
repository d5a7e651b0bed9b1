#pragma once
// One row of the effects stage (CSX_Console::applyEffects) in two forms that write the same
// bytes: pixel by pixel, and sixteen pixels at a time where the processor has AVX-512. The wide
// form repeats every floating-point operation of the narrow one in the same order, lane by lane,
// and computes the television picture's conversion back to RGB from the same double-precision
// formula that the narrow form's tables hold.

#include <cstdint>

#include "mivra/graphics/pixels.h"

namespace consolix {

struct EffectsRow {
    const mivra::RGBA* post = nullptr;      // the row's post pixels, indexed by x
    const mivra::RGBA* colorDiff = nullptr; // the whole colour-difference buffer; null: no television picture
    const mivra::RGBAf* glow = nullptr;     // the row's glow; null when it is all zero and adds nothing
    mivra::RGBA* effects = nullptr;         // the row's effects pixels
    int width = 0, y = 0;
    bool ditherRow = false, stripeRow = false;
    const uint32_t* columnDither = nullptr; // per column: the dither bits of Cb << 8 | those of Cr << 16
    const uint32_t* columnStripe = nullptr; // per column: the stripe as bytes to add to (R, G, B, A)
    const float* columnDistance2 = nullptr; // per column: (cx - x)²; null: no vignette
    float dy2 = 0, vignetteRadius = 1, vignetteAmount = 0;
    mivra::RGBA vignetteColor{};
    float blurAmount = 1;
    bool tonemapping = false;
    float tonemappingRatio = 0;
};

// Effects pixels [from, to) of the row.
void effectsRowPixels(const EffectsRow& row, int from, int to);
void effectsRowWide(const EffectsRow& row, int from, int to); // only where mivra::cpu allows 512 bits
// The form mivra::cpu allows.
void effectsRow(const EffectsRow& row, int from, int to);

// Post pixels to (Y, Cb, Cr, A), n of them.
void colorDifferenceRow(const mivra::RGBA* post, mivra::RGBA* out, int n);
void colorDifferenceRowWide(const mivra::RGBA* post, mivra::RGBA* out, int n); // only where mivra::cpu allows 512 bits

} // namespace consolix
