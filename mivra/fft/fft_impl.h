#pragma once
// The complex FFT engine behind the real transform, in split format (real parts in one array,
// imaginary parts in another).
//
// Lane layout. A transform of M = 4K points (M >= 32) is run as four K-point transforms side by
// side, one per lane of the four-float vectors: lane r of vector v holds z[4 rev(v) + r], rev
// reversing log2 K bits, i.e. the residue class r mod 4 in the bit-reversed order that
// decimation in time reads. All stages but the last then combine whole vectors with the same
// twiddle in every lane, so they need no shuffling; the last stage, which combines the four lanes,
// is left to the real pass, which needs its outputs in pairs (k, M - k) anyway. The first stage
// (no twiddles) is done by the permutation that builds the layout (shuffle.h).
//
// In between run radix-4 passes, depth first: a sub-transform that fits in the first-level cache
// gets all its passes before the next one starts, so large sizes visit memory only for the few
// outermost passes. The inverse runs the same passes backwards (decimation in frequency, sign +1).
//
// Below 32 points a scalar radix-2 works on the plain bit-reversed order instead.

#include <cstddef>

namespace mivra::fft {

// Sizes from which the lane layout is used.
constexpr int kVectorLog2MMin = 5;

// e^(-2 pi i j / n) for a power-of-two n, in double, exact where the value is a multiple of 1/8 turn.
void unitRoot(size_t j, size_t n, double& re, double& im);

// Floats of the twiddle table of the passes for a transform of 2^log2M points.
size_t complexTableSize(int log2M);
void fillComplexTable(float* table, int log2M);

// Lane layout, first stage done (gatherSamples) -> the four K-point spectra F_r[j] in lane r of
// vector j. Sign -1. `wide` only where mivra::cpu offers 256 bits; re and im then 32-byte aligned.
void forwardPasses(float* re, float* im, int log2M, const float* table, bool wide);

// The four K-point sequences in natural order, one per lane -> lane layout before the last stage
// (scatterSamples does it). Sign +1, unscaled.
void inversePasses(float* re, float* im, int log2M, const float* table, bool wide);

// Below kVectorLog2MMin: complex DFT of 2^log2M points in bit-reversed order -> natural order,
// sign -1; and natural -> bit-reversed, sign +1, unscaled.
void forwardScalar(float* re, float* im, int log2M, const float* table);
void inverseScalar(float* re, float* im, int log2M, const float* table);

} // namespace mivra::fft
