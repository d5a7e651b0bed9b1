#pragma once
// Vectorised phase of complex numbers.

#include "mivra/fft/fft.h"

namespace pghit {

using mivra::Complex;

// out[k] = arg(values[k]) in radians, in (-pi, pi]; the absolute error stays below about
// 1e-5 radians. A zero value has phase 0. The two arrays must not overlap.
void computeComplexArg_simd(const Complex* values, float* out, int count);

} // namespace pghit
