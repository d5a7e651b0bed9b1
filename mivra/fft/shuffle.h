#pragma once
// Moving samples into and out of the complex engine's lane layout (see fft_impl.h).
//
// A real signal x of N = 2M samples enters the engine as M complex values z[m] = x[2m] + i x[2m+1],
// and the lane layout wants the real part of z[4 rev(v) + r] in lane r of vector v (rev reversing
// log2(M/4) bits), the imaginary part likewise in a second array. In terms of x, the two top bits
// of v select one of x's four quarters, so each step reads one 16-float line from each quarter,
// splits even from odd samples with one shuffle per vector, and writes whole lines of both
// arrays. No line is touched twice, whatever the size.
//
// The engine's first stage (a radix-4 or radix-2 butterfly over neighbouring vectors, without
// twiddles) combines exactly the vectors that one step holds, so it is done here on the way; the
// way back does the inverse's last stage before interleaving.

#include <cstddef>

namespace mivra::fft {

// x: N = 2^(log2M + 1) samples, any alignment. re, im: M floats each, 16-byte aligned. log2M >= 5.
void gatherSamples(const float* x, float* re, float* im, int log2M);

// The inverse of gatherSamples, the inverse first stage included (unscaled).
void scatterSamples(const float* re, const float* im, float* x, int log2M);

// dst[p] = src[reverse(p)] over log2N bits (at most 16): even samples to the first half, odd ones
// to the second, each half in bit-reversed order. For the small sizes that run scalar code.
void bitReversePermute(const float* src, float* dst, int log2N);

} // namespace mivra::fft
