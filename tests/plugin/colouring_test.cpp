/*
 * Pins the colouring stage's building blocks to exact numbers: the tube soft clipper, the dry/wet
 * gain law, the rate reducer and the noise generator. Each test either calls a free function or
 * resets a unit and then checks its fields or its processed output against stored values, so a
 * change to any constant or to the order of steps shows up as a mismatch.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "plugin/colouring.h"

namespace plugin {
namespace {

TEST(Tube, SevenSoftClipSteps) {
    struct Row {
        float x, out;
    };
    const Row rows[] = {{1.0f, 0.8230974f}, {10.0f, 3.5755699f}, {-10.0f, -3.5755699f}, {0.0f, 0.0f}};
    // The mirrored rows for 10 and -10 show that tube is odd, and 0 maps to exactly 0.
    for (const Row& r : rows) EXPECT_NEAR(tube(r.x), r.out, 2e-7f) << r.x;
    // y after the seven steps for x = 1: (out - 0.3 x) / 0.57556987.
    EXPECT_NEAR((tube(1.0f) - 0.3f) / 0.57556987f, 0.90883386f, 1e-6f);
}

TEST(MixGains, EqualGainWithoutTranspositionConstantPowerWithIt) {
    struct Row {
        float d;
        bool untransposed;
        float dry, wet;
    };
    // At d = 0.5 the untransposed gains are 0.5 each, while the transposed gains are 0.7033548
    // each; both modes give pure dry at 0 and pure wet at 1.
    const Row rows[] = {
        {0.5f, true, 0.5f, 0.5f},          {0.5f, false, 0.7033548f, 0.7033548f},
        {0.0f, true, 1.0f, 0.0f},          {1.0f, true, 0.0f, 1.0f},
        {0.0f, false, 1.0f, 0.0f},         {1.0f, false, 0.0f, 1.0f},
    };
    for (const Row& r : rows) {
        MixGains g = mixGains(r.d, r.untransposed);
        EXPECT_NEAR(g.dry, r.dry, 1e-6f) << r.d << r.untransposed;
        EXPECT_NEAR(g.wet, r.wet, 1e-6f) << r.d << r.untransposed;
    }
}

TEST(RateReducer, HoldsAtRandomClockTicksAndAddsTwoPercent) {
    RateReducer r;
    r.reset(44100.0f, 2);
    EXPECT_EQ(r.step, 2194.0f / 44100.0f);
    EXPECT_EQ(r.seed[0], 0xB105F00Du);
    EXPECT_EQ(r.seed[1], 0xBAADF00Du);
    EXPECT_EQ(r.phase, 1.0f);

    std::vector<float> left(128, 1.0f), right(128, -1.0f);
    float* outs[2] = {left.data(), right.data()};
    r.process(outs, 128);
    // Phase starts at 1: the very first sample is held.
    EXPECT_EQ(left[0], 1.02f);
    EXPECT_EQ(right[0], -1.02f);
    // Every input sample is 1, so the left channel reads exactly 1.02 throughout, whichever ticks
    // the clock happens to fall on.
    for (int j = 0; j < 128; ++j) ASSERT_EQ(left[size_t(j)], 1.02f);

    RateReducer slow;
    // At 1000 Hz, 2194 / 1000 would be above 1, so the step is capped at one tick per sample.
    slow.reset(1000.0f, 1); // the clock cannot run faster than the samples
    EXPECT_EQ(slow.step, 1.0f);
}

TEST(FairyNoise, SeedsAndDepth) {
    FairyNoise n;
    n.reset(2);
    EXPECT_EQ(n.seed[0], 0xCAFEBEBAu);
    EXPECT_EQ(n.seed[1], 0xA9AC7DA9u);
    EXPECT_EQ(n.amplitude, 2.8e-6f);
    std::vector<float> a(4096, 1.0f), b(4096, 1.0f);
    float* outs[2] = {a.data(), b.data()};
    n.process(outs, 4096);
    bool differs = false;
    for (size_t j = 0; j < a.size(); ++j) {
        // Each noisy sample stays within 1.5e-6 of the input 1.0, and differs shows that the two
        // channels' seeds give different streams.
        ASSERT_NEAR(a[j], 1.0f, 1.5e-6f);
        differs |= a[j] != b[j];
    }
    EXPECT_TRUE(differs);
}

} // namespace
} // namespace plugin
