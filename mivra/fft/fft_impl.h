#pragma once
// The complex FFT engine behind the real transform: split format (real parts in one array,
// imaginary parts in another), in place, sign -1, no scaling. The inverse is obtained by handing
// the same engine the two arrays exchanged.
//
// Two orders are offered so that no pass is spent on sorting: decimation in time reads its input
// in bit-reversed order and writes natural order; decimation in frequency reads natural order and
// writes bit-reversed order. The real transform feeds the first from the permutation that splits
// even and odd samples anyway, and drains the second through that same permutation.
//
// From 16 points up, the first (or last) four or five stages run on 16- or 32-point blocks held
// in registers, the others as radix-4 passes over four-float vectors. Sub-transforms that fit in
// the first-level cache run all their passes before the next one starts, so large sizes visit
// memory only for the few outermost passes. Below 16 points a scalar radix-2 does the work.

#include <cstddef>

namespace mivra::fft {

// e^(-2 pi i j / n) for a power-of-two n, in double, exact where the value is a multiple of 1/8 turn.
void unitRoot(size_t j, size_t n, double& re, double& im);

// Floats of the twiddle table for a complex transform of 2^log2M points.
size_t complexTableSize(int log2M);
void fillComplexTable(float* table, int log2M);

// Complex DFT of 2^log2M points: bit-reversed input, natural output. re and im are 16-byte aligned.
void forwardFromBitReversed(float* re, float* im, int log2M, const float* table);

// Complex DFT of 2^log2M points: natural input, bit-reversed output.
void forwardToBitReversed(float* re, float* im, int log2M, const float* table);

} // namespace mivra::fft
