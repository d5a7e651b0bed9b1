/*
 * Hands the phase of each complex value to the shared per-bin loop.
 */
#include "pghit/simd_atan2.h"

#include "pghit/binloops.h"

namespace pghit {

void computeComplexArg_simd(const Complex* values, float* out, int count) { binloops::complexArg(values, out, count); }

} // namespace pghit
