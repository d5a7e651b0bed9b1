#pragma once
// SQZ's colour modes: from the decoded planes to 8-bit pixels. Integer arithmetic throughout
// (64-bit where products can pass 2^31), every result clamped to 0..255.

#include <cstdint>

namespace ravix::sqz {

// `planes` holds 1 or 3 planes of `count` coefficients; writes count pixels of 1 or 3 bytes.
void planesToPixels(int colourMode, const int16_t* const planes[3], uint32_t count, uint8_t* out);

// One pixel of a three-plane mode (exposed for the encoder, which searches for the best values).
void colourToRgb(int colourMode, int p0, int p1, int p2, uint8_t rgb[3]);

// T[i] = round(255 × sRGB(i / 511)): linear light to the sRGB transfer curve.
extern const uint8_t SQZ_linear_to_sRGB[512];

} // namespace ravix::sqz
