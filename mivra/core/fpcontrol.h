#pragma once
// The floating-point state kept at every entry from the host or the operating system.
//
// Hosts call in with whatever SSE and x87 modes they run with; denormals on the audio path cost
// orders of magnitude in speed and an unmasked exception would crash the host. The guard sets
// flush-to-zero and denormals-are-zero with every exception masked, and the x87 unit to 64-bit
// extended precision (the formulas that rely on `long double` need it), then restores both.

#include <cstdint>

namespace mivra {

// x87 control word.
uint16_t getFPUControlState();
// Clears pending x87 exceptions, then loads the word.
void setFPUControlState(uint16_t word);

uint32_t getSSEControlState();
void setSSEControlState(uint32_t mxcsr);

class FPStateGuard {
public:
    // FTZ, DAZ, round to nearest, all six exceptions masked, the six flags set.
    static constexpr uint32_t kMXCSR = 0x9FFF;
    // All x87 exceptions masked, 64-bit extended precision, round to nearest.
    static constexpr uint16_t kX87ControlWord = 0x037F;

    FPStateGuard();
    FPStateGuard(const FPStateGuard&) = delete;
    FPStateGuard& operator=(const FPStateGuard&) = delete;
    // MXCSR first, then the x87 word (after clearing pending x87 exceptions).
    ~FPStateGuard();

private:
    uint32_t savedMXCSR_;
    uint16_t savedX87_;
};

} // namespace mivra
