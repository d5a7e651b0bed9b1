#pragma once
// The one permutation the real transform needs: bit reversal of N = 2^log2N floats, from one
// buffer into another.
//
// Read in terms of the half-size complex transform, reversing all log2 N bits does two things at
// once: it separates even samples (real parts) from odd ones (imaginary parts), and puts each half
// in the bit-reversed order that a decimation-in-time transform reads. Being its own inverse, the
// same permutation turns the bit-reversed output of a decimation-in-frequency transform back into
// interleaved samples.

#include <cstddef>

namespace mivra::fft {

// dst[p] = src[reverse(p)] for every p < 2^log2N. Neither pointer needs to be aligned; the two
// buffers must not overlap.
void bitReversePermute(const float* src, float* dst, int log2N);

} // namespace mivra::fft
