#include "mivra/fft/fft.h"

#include "mivra/core/vec.h"

namespace mivra {

RFFT::~RFFT() { alignedFree(scratch_, size_t(scratchAlignment_)); }

void RFFT::initialize(int size) {
    plan_.initialize(size < 0 ? 0 : size_t(size));
    size_ = size;
    // Aligned to the buffer's own size up to a page, so that vector loads never straddle lines.
    int alignment = 4 * size < 4096 ? 4 * size : 4096;
    if (alignment < 12 || (alignment & (alignment - 1)) != 0) alignment = 8;
    if (scratch_ != nullptr && alignment != scratchAlignment_) {
        alignedFree(scratch_, size_t(scratchAlignment_));
        scratch_ = nullptr;
    }
    scratchAlignment_ = alignment;
    scratch_ = static_cast<float*>(alignedReallocImpl(scratch_, size_t(size) * sizeof(float), size_t(alignment)));
}

void RFFT::forwardTransform(const float* input, Complex* output) { plan_.forward(input, scratch_, output); }

void RFFT::reverseTransform(const Complex* input, float* output) { plan_.inverse(input, scratch_, output); }

} // namespace mivra
