#include "plugin/retuner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace plugin {
namespace {

TEST(Retuner, InitializeSetsItsFieldsAndDesignsA2375HzBessel) {
    Retuner r;
    r.initialize(48000.0f, 128, 2);
    EXPECT_EQ(r.sampleRate, 48000.0f);
    EXPECT_EQ(r.samplePeriod, 1.0f / 48000.0f);
    EXPECT_EQ(r.numChannels, 2);
    EXPECT_EQ(r.maxFrames, 128);
    EXPECT_EQ(r.buffer.size(), 128u);
    EXPECT_EQ(r.counter, 0);
    EXPECT_EQ(r.first, 0);
    EXPECT_EQ(r.second, -1);
    std::complex<double> pole =
        std::exp(2.0 * std::numbers::pi * (23.75 / 48000.0) * std::complex<double>(-1.5, 0.866));
    EXPECT_NEAR(r.smoother.section.a1, -2.0 * pole.real(), 1e-15);
    EXPECT_NEAR(std::abs(r.smoother.response(0.0)), 1.0, 1e-12);
    EXPECT_EQ(r.smoother.state.y1, 0.0);
}

TEST(Retuner, ReinitializeResizesAndZeroFramesFreesTheBuffer) {
    Retuner r;
    r.initialize(44100.0f, 64, 1);
    r.counter = 9;
    r.smoother.state.y1 = 3;
    r.initialize(96000.0f, 0, 1);
    EXPECT_EQ(r.buffer.size(), 0u);
    EXPECT_EQ(r.buffer.data(), nullptr);
    EXPECT_EQ(r.counter, 0);
    EXPECT_EQ(r.smoother.state.y1, 0.0);
}

} // namespace
} // namespace plugin
