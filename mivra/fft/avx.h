#pragma once
// The engine's code on eight-float vectors (avx.cpp, the one file compiled with AVX enabled).
// Call only where mivra::cpu allows 256 bits (mivra/core/cpufeatures.h), whose instructions
// include AVX; each gives the same bits as its four-float counterpart.

#include <cstddef>

namespace mivra::fft {

// The radix-4 passes (passes.h).
void forwardPassesAvx(float* re, float* im, int log2M, const float* table);
void inversePassesAvx(float* re, float* im, int log2M, const float* table);

// The fused real passes (real_pass.h), for M >= 64.
void forwardRealPassAvx(const float* re, const float* im, const float* table, size_t m, float* out);
void inverseRealPassAvx(const float* x, const float* table, size_t m, float scale, float* re, float* im);

} // namespace mivra::fft
