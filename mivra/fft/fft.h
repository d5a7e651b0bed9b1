#pragma once
// Real FFT of a power-of-two size N (2 to 65536): forward unscaled with N/2 + 1 bins,
// inverse scaled by 1/N. Prepared once per size by `initialize`, then used for any number of
// transforms without allocating. One RFFT serves one thread at a time.

#include <cstddef>

#include "mivra/core/vec.h"

namespace mivra {

struct Complex {
    float re;
    float im;
};

// Tables of one size: the half-size complex FFT's twiddles and the final real pass's twiddles.
class Rfft {
public:
    Rfft() = default;
    Rfft(const Rfft&) = delete;
    Rfft& operator=(const Rfft&) = delete;
    ~Rfft();

    void initialize(size_t n);

    int log2Size = 0;
    int log2Half = 0;
    float* complexTable = nullptr; // N/2 twiddles of the half-size transform (re, im interleaved)
    float* realTable = nullptr;    // N/2 floats: w^k for the final real pass (re, im interleaved)
    uint32_t* bitReverse = nullptr; // N/2 indices of the half-size permutation
};

class RFFT {
public:
    RFFT() = default;
    RFFT(const RFFT&) = delete;
    RFFT& operator=(const RFFT&) = delete;
    ~RFFT();

    // Prepares for transforms of `size` real samples (a power of two, 2 to 65536).
    // Calling it again with the same size reuses every block.
    void initialize(int size);

    int size() const { return size_; }

    // input: N samples; output: N/2 + 1 bins. The imaginary parts of bins 0 and N/2 are 0.
    void forwardTransform(const float* input, Complex* output);

    // input: N/2 + 1 bins (imaginary parts of bins 0 and N/2 ignored); output: N samples, scaled by 1/N.
    void reverseTransform(const Complex* input, float* output);

private:
    int scratchAlignment_ = 1;
    Rfft plan_;
    int size_ = 0;
    float* scratch_ = nullptr;
};

} // namespace mivra
