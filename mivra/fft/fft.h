#pragma once
// Real FFT of a power-of-two size N (2 to 65536): forward unscaled with N/2 + 1 bins,
// inverse scaled by 1/N. Prepared once per size by `initialize`, then used for any number of
// transforms without allocating, locking or failing. One RFFT serves one thread at a time.
//
// Spectra are arrays of N/2 + 1 `Complex` (bins 0 to N/2). The forward transform writes exact
// zeros into the imaginary parts of bins 0 and N/2; the inverse ignores them.

#include "mivra/fft/pfft.h"

namespace mivra {

class RFFT {
public:
    RFFT() = default;
    RFFT(const RFFT&) = delete;
    RFFT& operator=(const RFFT&) = delete;
    ~RFFT();

    // Prepares for transforms of `size` real samples (a power of two, 2 to 65536; anything else
    // is a fatal stop). Calling it again with the same size reuses every block.
    void initialize(int size);

    int size() const { return size_; }

    // input: N samples; output: N/2 + 1 bins. X[k] = sum over n of x[n] e^(-2 pi i k n / N).
    // The output may overlay the input (a buffer of N + 2 floats transformed in place).
    void forwardTransform(const float* input, Complex* output);

    // input: N/2 + 1 bins; output: N samples, the inverse of forwardTransform scaled by 1/N.
    // The output may overlay the input.
    void reverseTransform(const Complex* input, float* output);

private:
    int scratchAlignment_ = 1;
    Rfft plan_;
    int size_ = 0;
    float* scratch_ = nullptr; // N floats
};

} // namespace mivra
