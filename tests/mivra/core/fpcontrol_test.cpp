/*
 * Checks that FPStateGuard installs fixed SSE and x87 control words, flushes denormal results, and
 * restores the caller's words on exit, even when nested. It also checks that long double gets full
 * precision inside the guard. Each test puts back the control words it found.
 */
#include "mivra/core/fpcontrol.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace mivra {
namespace {

// The state a host might call in with: denormals kept, divide-by-zero unmasked, 53-bit x87.
constexpr uint32_t kHostMXCSR = 0x1D80;
constexpr uint16_t kHostX87 = 0x027B;

float multiplyUnoptimised(float a, float b) {
    // Through volatile, the multiply happens at run time under the current mode rather than being
    // folded at compile time.
    volatile float x = a;
    volatile float y = b;
    return x * y;
}

TEST(FPStateGuard, SetsTheAudioStateAndRestoresTheCallersState) {
    uint32_t originalMXCSR = getSSEControlState();
    uint16_t originalX87 = getFPUControlState();
    setSSEControlState(kHostMXCSR);
    setFPUControlState(kHostX87);
    {
        FPStateGuard guard;
        EXPECT_EQ(getSSEControlState(), 0x9FFFu);
        EXPECT_EQ(getFPUControlState(), 0x037F);
        // Half of FLT_MIN is below the smallest normal float, so only a flush makes the product
        // zero.
        EXPECT_EQ(multiplyUnoptimised(FLT_MIN, 0.5f), 0.0f) << "denormal result flushed to zero";
        {
            FPStateGuard nested;
            EXPECT_EQ(getSSEControlState(), 0x9FFFu);
        }
        EXPECT_EQ(getSSEControlState(), 0x9FFFu) << "a nested guard restores the outer guard's state";
    }
    EXPECT_EQ(getSSEControlState(), kHostMXCSR);
    EXPECT_EQ(getFPUControlState(), kHostX87);
    EXPECT_NE(multiplyUnoptimised(FLT_MIN, 0.5f), 0.0f) << "denormals are back outside the guard";
    setSSEControlState(originalMXCSR);
    setFPUControlState(originalX87);
}

TEST(FPStateGuard, ExtendedPrecisionIsInForceInsideTheGuard) {
    uint16_t originalX87 = getFPUControlState();
    setFPUControlState(kHostX87); // 53-bit mantissa: 1 + 2^-60 rounds to 1
    long double sum = 0;
    {
        FPStateGuard guard;
        volatile long double one = 1.0L;
        volatile long double tiny = 0x1p-60L;
        sum = one + tiny;
    }
    // 1 + 2^-60 needs 61 significand bits, which fit in the extended precision but not in the 53
    // bits set before the guard.
    EXPECT_NE(sum, 1.0L);
    setFPUControlState(originalX87);
}

} // namespace
} // namespace mivra
