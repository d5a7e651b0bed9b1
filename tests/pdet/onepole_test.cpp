#include "pdet/onepole.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace pdet {
namespace {

TEST(OnePoleFollower, RisesAtOnceAndFallsWithItsTimeConstant) {
    const float rate = 44100.0f;
    OnePoleFollower f{0.0f, 1.0f, onePoleFactor(rate, 0.066), rate};
    EXPECT_FLOAT_EQ(f.next(0.8f), 0.8f);
    float y = 0;
    int samples = int(0.066 * rate);
    for (int i = 0; i < samples; ++i) y = f.next(0.0f);
    EXPECT_NEAR(y, 0.8f * std::exp(-1.0f), 0.002f); // one time constant later
    EXPECT_FLOAT_EQ(f.next(0.9f), 0.9f);
}

// A falling confidence reaches exactly 0 instead of lingering in ever smaller (denormal) values.
TEST(OnePoleFollower, SnapsToTheInputOnceWithin1e10) {
    OnePoleFollower f{0.5f, 0.01f, 0.01f, 48000.0f};
    int steps = 0;
    while (f.state != 0.0f && steps < 100000) {
        f.next(0.0f);
        ++steps;
    }
    EXPECT_EQ(f.state, 0.0f);
    EXPECT_LT(steps, 3000); // 0.5 x 0.99^n falls below 1e-10 after about 2220 steps
}

TEST(OnePoleFollower, ANaNStateTakesTheFirstInput) {
    OnePoleFollower f{std::numeric_limits<float>::quiet_NaN(), 0.1f, 0.1f, 48000.0f};
    EXPECT_EQ(f.next(123.0f), 123.0f);
    EXPECT_NEAR(f.next(133.0f), 124.0f, 1e-4f);
}

TEST(OnePoleFollower, FactorOfATimeConstant) {
    EXPECT_FLOAT_EQ(onePoleFactor(44100.0f, 0.001), float(1.0 - std::exp(-1.0 / 44.1)));
}

} // namespace
} // namespace pdet
