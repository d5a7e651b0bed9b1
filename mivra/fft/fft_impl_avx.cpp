// The passes on eight-float vectors. This file alone is compiled with AVX enabled (see
// CMakeLists.txt); it is entered only after wideVectorsAvailable() said yes. It includes nothing
// but the engine's own headers, whose functions have internal linkage, so no function compiled
// here can replace an SSE one elsewhere in the program.

#include "mivra/fft/passes.h"

namespace mivra::fft {

void forwardPassesAvx(float* re, float* im, int log2M, const float* table) {
    ditRecursive<V8>(re, im, (size_t(1) << log2M) / 4, firstSpan(log2M), table);
}

void inversePassesAvx(float* re, float* im, int log2M, const float* table) {
    difRecursive<V8>(re, im, (size_t(1) << log2M) / 4, firstSpan(log2M), table);
}

} // namespace mivra::fft
