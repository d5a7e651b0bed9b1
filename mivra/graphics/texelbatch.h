#pragma once
// Bicubic samples of several pixels at once on wider registers: two pixels per register with
// AVX2, four with AVX-512, their four channels side by side. Every lane does what
// `texel::CubicTaps` does to its channel, operation for operation and in the same order (and the
// build contracts no multiply-add), so each width gives the floats of the one-sample form bit for
// bit. The picture knob samples its frames this way; the widths are chosen when it runs.

#include <cstdint>

#include "mivra/graphics/texelsampling.h"

namespace mivra::texel {

// Up to three frames of up to four pixels, four channels each: [frame][pixel][channel].
using CubicBatchOut = float[3][4][4];

// Whether a batch of `pixels` (2 or 4) may run here: mivra::cpu allows its register width.
bool canSampleCubicBatch(int pixels);

// The most pixels one batch samples here: 4 with AVX-512, 2 with AVX2, 1 without (no batches:
// the caller samples one by one), never above the cap of limitCubicBatch.
int cubicBatchPixels();

// Caps cubicBatchPixels at `pixels` (0 lifts the cap), so that tests can draw with every width
// the machine has.
void limitCubicBatch(int pixels);

// For each pixel p < `pixels` (a width canSampleCubicBatch allows) and each frame k whose bit is
// set in `frames` (bits 0 to 2): the bicubic sample of `image` at (x[p] + k·frameStep, y[p]),
// held to [0, 65535], into out[k][p]. The offset of frame 2 is x[p] + (2·frameStep), of frame 0
// x[p] itself, as CubicTaps takes a pixel's three frames. Other frames of `out` are not written.
void sampleCubicBatch(int pixels, const View<RGBA16>& image, const float* x, const float* y, float frameStep,
                      unsigned frames, CubicBatchOut& out);

} // namespace mivra::texel
