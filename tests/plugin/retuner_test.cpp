#include "plugin/retuner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace plugin {
namespace {

// The smoother's response to a unit step from rest.
std::vector<float> stepResponse(Retuner& r, int frames) {
    std::vector<float> y(static_cast<size_t>(frames));
    r.smoother.nextBuffer(1.0f, y.data(), frames);
    return y;
}

int samplesUntil(const std::vector<float>& y, float level) {
    for (size_t i = 0; i < y.size(); ++i)
        if (y[i] >= level) return int(i);
    return -1;
}

// A Bessel lowpass scaled in frequency is the same filter scaled in time: at 44100 x 23.75 / 30 Hz
// the 23.75 Hz smoother steps exactly as the 30 Hz one does at 44100 Hz (half way after 211
// samples, 90 % after 439, 99 % after 630).
TEST(Retuner, ItsSmootherIsAnOrderTwoBesselLowpassAt2375Hz) {
    Retuner r;
    r.initialize(44100.0f * 23.75f / 30.0f, 64, 1);
    std::vector<float> y = stepResponse(r, 2000);
    EXPECT_EQ(samplesUntil(y, 0.5f), 211);
    EXPECT_EQ(samplesUntil(y, 0.9f), 439);
    EXPECT_EQ(samplesUntil(y, 0.99f), 630);
    EXPECT_NEAR(y.back(), 1.0f, 1e-5f);
}

// Every reset prepares the unit anew: whatever it held before, it is then the unit a fresh one
// is, with a buffer of the new block limit.
TEST(Retuner, ReinitialisingGivesTheUnitAFreshOneIs) {
    Retuner used;
    used.initialize(96000.0f, 512, 1);
    stepResponse(used, 300);
    used.counter = 77;
    used.first = 5;
    used.second = 9;
    std::fill(used.buffer.begin(), used.buffer.end(), 3.0f);
    used.initialize(48000.0f, 128, 2);

    Retuner fresh;
    fresh.initialize(48000.0f, 128, 2);
    EXPECT_EQ(stepResponse(used, 500), stepResponse(fresh, 500));
    EXPECT_EQ(used.counter, fresh.counter);
    EXPECT_EQ(used.first, fresh.first);
    EXPECT_EQ(used.second, fresh.second);
    ASSERT_EQ(used.buffer.size(), 128u);
    std::fill(used.buffer.begin(), used.buffer.end(), 1.0f); // the whole block is there

    // A block limit of 0 leaves no buffer at all.
    used.initialize(48000.0f, 0, 2);
    EXPECT_EQ(used.buffer.size(), 0u);
    EXPECT_EQ(used.buffer.data(), nullptr);
}

} // namespace
} // namespace plugin
