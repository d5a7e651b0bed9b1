#pragma once
// The reversible integer 5/3 wavelet of SQZ on a plane of int16 coefficients (see sqz_layout.h for
// the layout). Values wrap modulo 2^16 like the stored samples; sums are formed in int.
// Whole-sample symmetric extension at both ends. The horizontal odd step rounds up, the vertical
// one down; rows shorter than 4 samples are left as they are.

#include <cstdint>

namespace ravix::sqz {

// Undoes every level, coarsest first. `scratch` holds `width` values.
void inverseWavelet(int16_t* plane, uint32_t width, uint32_t height, int levels, int16_t* scratch);

// Applies every level, finest first (used by the encoder).
void forwardWavelet(int16_t* plane, uint32_t width, uint32_t height, int levels, int16_t* scratch);

} // namespace ravix::sqz
