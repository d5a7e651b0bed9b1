#pragma once
// The plan of a real FFT of one size: its tables, and the two transforms built on them.
//
// A real signal of N samples is transformed as M = N/2 complex values z[m] = x[2m] + i x[2m+1]:
// a permutation splits even from odd samples into the complex engine's layout, the engine
// computes Z = DFT(z), and a final real pass separates the two interleaved real spectra into
// bins 0..N/2 while writing them out. The inverse runs the same steps backwards.

#include <cstddef>

namespace mivra {

struct Complex {
    float re;
    float im;
};

class Rfft {
public:
    Rfft() = default;
    Rfft(const Rfft&) = delete;
    Rfft& operator=(const Rfft&) = delete;
    ~Rfft();

    // Builds the tables for N real samples (a power of two, 2 to 65536; anything else is a fatal
    // stop). Calling it again with the same N keeps every block.
    void initialize(size_t n);

    // input: N samples; scratch: N floats (64-byte aligned from N = 64 up); output: N/2 + 1 bins.
    // The input is read in full before the output is written, so the two may overlap.
    void forward(const float* input, float* scratch, Complex* output) const;

    // input: N/2 + 1 bins (the imaginary parts of bins 0 and N/2 are not read); scratch as above;
    // output: N samples, scaled by 1/N. The input is read in full before the output is written.
    void inverse(const Complex* input, float* scratch, float* output) const;

    int log2Size = 0;
    int log2Half = 0;              // log2 (N/2), the size of the complex transform
    float* complexTable = nullptr; // twiddles of the complex engine's passes, 64-byte aligned
    float* realTable = nullptr;    // twiddles of the engine's last stage and the real pass, 64-byte aligned
    bool wideVectors = false;      // run the passes on eight-float vectors (mivra::cpu::allowsFloat256)
};

} // namespace mivra
