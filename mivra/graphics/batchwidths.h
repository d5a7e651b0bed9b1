#pragma once
// The register width a runtime-dispatched drawing loop runs at: its 512-bit width where
// mivra::cpu allows it, else its 256-bit width, else 1. A test that mixes the widths of two such
// loops may hold one of them narrower still.

#include <atomic>

#include "mivra/core/cpufeatures.h"

namespace mivra {

class BatchWidths {
public:
    constexpr BatchWidths(int avx2, int avx512) : avx2_(avx2), avx512_(avx512) {}

    // Whether the variant of `pixels` (one of the two widths) may run: mivra::cpu allows its width.
    bool runs(int pixels) const {
        if (pixels == avx2_) return cpu::allows(cpu::kWide256);
        if (pixels == avx512_) return cpu::allows(cpu::kWide512);
        return false;
    }

    // The widest width mivra::cpu allows, never above this loop's own cap.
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
