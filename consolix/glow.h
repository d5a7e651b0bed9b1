#pragma once
// The glow of shiny characters: a separable Gaussian blur of the emissive picture.
//
// The horizontal pass writes the temporary row by row; the vertical pass reads it in strips of
// sixteen columns and writes the glow row by row, so that neither pass writes across rows. Both
// passes work only on the rows and columns of a changed rectangle; the temporary of other rows
// stays valid from earlier renders.

#include <cstddef>
#include <cstdint>

#include "consolix/rectlist.h"
#include "mivra/graphics/pixels.h"

namespace consolix {

// Fills out[0 .. size-1] with the areas of the normal distribution (sigma, mu) over the unit
// intervals [i - size/2, i - size/2 + 1], normalised to sum 1; computed in double precision with
// a polynomial approximation of erf. A size below 3 is the single tap 1.
void makeGaussianKernel(int size, double sigma, double mu, float* out);

// One picture of the glow: the emissive input, the temporary and the float result, all `width` x
// `height`, and scratch of glowScratchPixels(width, height) pixels (less will do for a rectangle
// of the passes that needs less: two lines of its longer side, its height times its width up to
// sixteen columns).
struct GlowBuffers {
    int width = 0, height = 0;
    const mivra::RGBA16* emissive = nullptr;
    mivra::RGBA16* temporary = nullptr;
    mivra::RGBAf* result = nullptr;
    mivra::RGBAf* scratch = nullptr;
};

// The taps of `kernel` over `line` around each position p of [from, to), taps outside
// [0, length) skipped, each sum adding its taps in kernel order, into sums[p]. `registerFloats`
// picks the variant: 4 (SSE), 8 (AVX2), 16 (AVX-512) or 0, the widest mivra::cpu allows; all
// give the same floats.
void convolveLine(const mivra::RGBAf* line, int length, int from, int to, const float* kernel, int size,
                  mivra::RGBAf* sums, int registerFloats = 0);
bool canConvolveWith(int registerFloats);
size_t glowScratchPixels(int width, int height);

// Horizontal pass over `r` (already clipped): temporary = clamp(trunc(sum of kernel x emissive)),
// taps outside the picture skipped.
void blurHorizontal(const GlowBuffers& b, const rect_t& r, const float* kernel, int size);

// Vertical pass over `r` (already clipped): result = sqrt(sum of kernel x temporary), then, with
// `noise` set, the modulation 1 + (noise(x & 15, y & 15) - 127.5) x noiseAmount x 0.0006. Each sum
// adds its taps in kernel order; `registerFloats` picks the variant as for convolveLine.
void blurVertical(const GlowBuffers& b, const rect_t& r, const float* kernel, int size, bool noise, float noiseAmount,
                  int registerFloats = 0);

} // namespace consolix
