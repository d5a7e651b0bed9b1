#pragma once
// The register width a runtime-dispatched drawing loop runs at: its AVX-512 (F, BW and VL, which
// its wide variant is compiled for) width where the processor has it, else its AVX2 width, else 1;
// tests and benchmarks may hold it narrower.

#include <atomic>

// The target of the AVX-512 variants, the subsets BatchWidths::runs checks. GCC otherwise splits
// the loops it vectorises itself into 256-bit halves; clang knows no such target option and would
// drop the whole attribute over it.
#if defined(__clang__)
#define MIVRA_BATCH_AVX512 "avx512f,avx512bw,avx512vl"
#else
#define MIVRA_BATCH_AVX512 "avx512f,avx512bw,avx512vl,prefer-vector-width=512"
#endif

namespace mivra {

class BatchWidths {
public:
    constexpr BatchWidths(int avx2, int avx512) : avx2_(avx2), avx512_(avx512) {}

    // Whether the processor runs the variant of `pixels` (one of the two widths).
    bool runs(int pixels) const {
        if (pixels == avx2_) return __builtin_cpu_supports("avx2");
        if (pixels == avx512_)
            return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                   __builtin_cpu_supports("avx512vl");
        return false;
    }

    // The widest width the processor runs, never above the cap.
    int pick() const {
        const int widest = runs(avx512_) ? avx512_ : runs(avx2_) ? avx2_ : 1;
        const int cap = cap_.load(std::memory_order_relaxed);
        if (cap <= 0 || cap >= widest) return widest;
        return cap >= avx2_ && runs(avx2_) ? avx2_ : 1;
    }

    // Caps pick at `pixels`; 0 lifts the cap.
    void limit(int pixels) { cap_.store(pixels, std::memory_order_relaxed); }

private:
    int avx2_, avx512_;
    std::atomic<int> cap_{0};
};

} // namespace mivra
