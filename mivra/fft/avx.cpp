// The engine's code on eight-float vectors. This file alone is compiled with AVX enabled (see
// CMakeLists.txt) and is entered only after mivra::cpu allowed 256 bits. Besides avx.h it
// includes only the engine's own headers, whose functions all have internal linkage, so nothing
// compiled here can stand in for an SSE function elsewhere at link time.

#include "mivra/fft/avx.h"

#include "mivra/fft/passes.h"
#include "mivra/fft/real_pass.h"

namespace mivra::fft {

void forwardPassesAvx(float* re, float* im, int log2M, const float* table) {
    ditRecursive<V8>(re, im, (size_t(1) << log2M) / 4, firstSpan(log2M), table);
}

void inversePassesAvx(float* re, float* im, int log2M, const float* table) {
    difRecursive<V8>(re, im, (size_t(1) << log2M) / 4, firstSpan(log2M), table);
}

void forwardRealPassAvx(const float* re, const float* im, const float* table, size_t m, float* out) {
    forwardLastStageAndRealPass<V8>(re, im, table, m, out);
}

void inverseRealPassAvx(const float* x, const float* table, size_t m, float scale, float* re, float* im) {
    inverseRealPassAndFirstStage<V8>(x, table, m, scale, re, im);
}

} // namespace mivra::fft
