#include "plugin/early.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace plugin {
namespace {

constexpr float kRate = 44100.0f;
constexpr int kEarlyMaxFrames = 128;
constexpr float kSize = 1.37f; // what the delay send passes

using Channels = std::vector<std::vector<float>>;

Channels diffuse(DorrimEarlyReflections& unit, Channels x, float amount, float size = kSize) {
    for (size_t at = 0; at < x[0].size(); at += kEarlyMaxFrames) {
        int frames = int(std::min<size_t>(kEarlyMaxFrames, x[0].size() - at));
        float* ptrs[2] = {x[0].data() + at, x.size() > 1 ? x[1].data() + at : nullptr};
        unit.nextBuffer(ptrs, frames, size, amount);
    }
    return x;
}

std::vector<float> impulse(int samples) {
    std::vector<float> x(samples, 0.0f);
    x[0] = 1.0f;
    return x;
}

double energy(const std::vector<float>& x) {
    double e = 0;
    for (float v : x) e += double(v) * v;
    return e;
}

// The first samples of the nest's impulse response, worked from its levels. The input passes
// straight to the output with gain A: y[0] = gA = 0.506268 a. Level A's line takes the inner
// nest's output, gB x u with u = x at n = 0 (level C's 9.5 ms and B's 5.4 ms are still to come),
// so the first echo is that gB coming back through level A's 0.005232 x 1.37 s = 316.101744
// samples, scaled by (1 - gA^2). The allpass interpolator reads k = 315 and 316 samples back with
// eta = 315 - 315.101744 + 1 = 0.898256: its first output at n = 316 is eta x gB, the next
// (1 - eta^2) x gB. Nothing reaches the output in between.
TEST(DorrimEarlyReflections, ImpulseResponseStartsWithGainAThenLevelAsEchoOfGainB) {
    const double eta = 0.898256;
    for (float a : {0.25f, 1.0f, 1.38f}) {
        SCOPED_TRACE(a);
        const double gA = 0.506268 * a, gB = 0.33649 * a;
        DorrimEarlyReflections unit;
        unit.initialize(kRate, 2.0f, kEarlyMaxFrames, 2);
        const Channels y = diffuse(unit, {impulse(400), impulse(400)}, a);
        for (const std::vector<float>& channel : y) {
            EXPECT_EQ(channel[0], 0.506268f * a);
            for (int n = 1; n < 316; ++n) ASSERT_EQ(channel[size_t(n)], 0.0f) << n;
            EXPECT_NEAR(channel[316], (1 - gA * gA) * eta * gB, 5e-5);
            EXPECT_NEAR(channel[317], (1 - gA * gA) * (1 - eta * eta) * gB, 5e-5);
        }
    }
}

// At amount 0 the nest is the three delays in a row; allpass interpolation keeps the energy.
TEST(DorrimEarlyReflections, AmountZeroIsAPlainChainOfTheThreeDelays) {
    DorrimEarlyReflections unit;
    unit.initialize(kRate, 2.0f, kEarlyMaxFrames, 1);
    std::vector<float> y = diffuse(unit, {impulse(16384)}, 0.0f)[0];
    double centre = 0;
    for (size_t i = 0; i < y.size(); ++i) centre += i * double(y[i]) * y[i];
    centre /= energy(y);
    const double expected = (0.00688 + 0.003968 + 0.005232) * kSize * kRate; // about 0.022 s
    EXPECT_NEAR(centre, expected, 3.0); // first-order allpass interpolation spreads each level a little
    EXPECT_NEAR(energy(y), 1.0, 0.02);
}

// The nest is allpass at any amount: what goes in comes out, only spread in time.
TEST(DorrimEarlyReflections, NestKeepsTheEnergyOfAnImpulse) {
    for (float d : {0.3f, 0.7f, 1.0f}) {
        DorrimEarlyReflections unit;
        unit.initialize(kRate, 2.0f, kEarlyMaxFrames, 2);
        Channels y = diffuse(unit, {impulse(int(kRate)), impulse(int(kRate))}, 1.38f * d * d);
        EXPECT_NEAR(energy(y[0]), 1.0, 0.02) << d;
        EXPECT_NEAR(energy(y[1]), 1.0, 0.02) << d;
        // A fully diffused impulse is spread out: no single reflection keeps most of it.
        float peak = 0;
        for (float v : y[0]) peak = std::max(peak, std::fabs(v));
        if (d == 1.0f) {
            EXPECT_LT(peak, 0.75f);
        }
    }
}

TEST(DorrimEarlyReflections, TheTwoSidesDecorrelateAndMonoFollowsTheLeft) {
    std::vector<float> x(20000);
    for (size_t i = 0; i < x.size(); ++i) x[i] = float(std::sin(i * 0.05) * std::sin(i * 0.0011));
    DorrimEarlyReflections stereo, mono;
    stereo.initialize(kRate, 2.0f, kEarlyMaxFrames, 2);
    mono.initialize(kRate, 2.0f, kEarlyMaxFrames, 1);
    Channels s = diffuse(stereo, {x, x}, 1.38f);
    Channels m = diffuse(mono, {x}, 1.38f);
    EXPECT_EQ(m[0], s[0]);
    double difference = 0;
    for (size_t i = 0; i < x.size(); ++i) difference += std::fabs(s[0][i] - s[1][i]);
    EXPECT_GT(difference / x.size(), 1e-4);
}

TEST(DorrimEarlyReflections, OscillatorTurns2Point2186TimesASecondAtUnitLength) {
    DorrimEarlyReflections unit;
    unit.initialize(kRate, 2.0f, kEarlyMaxFrames, 1);
    diffuse(unit, {std::vector<float>(size_t(kRate), 0.0f)}, 0.5f);
    EXPECT_NEAR(std::hypot(unit.lfoCos, unit.lfoSin), 1.0, 1e-6);
    double turned = 2.2186 * 2 * std::numbers::pi;
    double expected = std::remainder(turned, 2 * std::numbers::pi);
    EXPECT_NEAR(std::atan2(unit.lfoSin, unit.lfoCos), expected, 1e-3);
}

TEST(DorrimEarlyReflections, TheLongestModulatedDelayFitsTheLinesAtEveryRate) {
    for (float rate : {8000.0f, 22050.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f}) {
        DorrimEarlyReflections unit;
        unit.initialize(rate, 2.0f, kEarlyMaxFrames, 2);
        double longest = 0.00688 * kSize * (1 + 0.006525) * rate;
        EXPECT_LT(longest, unit.nestLeft.inner.levelC.line.numSamples()) << rate;
        EXPECT_EQ(unit.nestLeft.levelA.line.numSamples(), int(0.013849784 * rate + 0.5) + 1) << rate;
    }
}

// Sizes beyond what the lines were built for read the longest delay they hold, never past it.
TEST(DorrimEarlyReflections, OversizedDelaysAreClampedToTheLines) {
    DorrimEarlyReflections unit;
    unit.initialize(kRate, 2.0f, kEarlyMaxFrames, 1);
    std::vector<float> y = diffuse(unit, {impulse(8192)}, 1.0f, 50.0f)[0];
    for (float v : y) ASSERT_TRUE(std::isfinite(v));
    unit.initialize(kRate, 2.0f, kEarlyMaxFrames, 1);
    y = diffuse(unit, {impulse(1024)}, 1.0f, NAN)[0];
    for (float v : y) ASSERT_TRUE(std::isfinite(v));
}

TEST(DorrimEarlyReflections, InitializeClearsTheLinesAndRestartsTheOscillator) {
    DorrimEarlyReflections a, b;
    a.initialize(kRate, 2.0f, kEarlyMaxFrames, 2);
    b.initialize(kRate, 2.0f, kEarlyMaxFrames, 2);
    diffuse(a, {impulse(3000), impulse(3000)}, 1.0f);
    a.initialize(kRate, 2.0f, kEarlyMaxFrames, 2);
    EXPECT_EQ(diffuse(a, {impulse(3000), impulse(3000)}, 1.0f), diffuse(b, {impulse(3000), impulse(3000)}, 1.0f));
}

// The chain re-initialises the unit on the audio thread whenever "Diffusion" leaves 0: at the same
// rate and block limit that must keep every block it has.
TEST(DorrimEarlyReflections, ReinitializingAtTheSameSizesKeepsItsMemory) {
    DorrimEarlyReflections unit;
    unit.initialize(kRate, 2.0f, kEarlyMaxFrames, 2);
    auto base = [](const InterpolatedDelay& d) { return d.line.newest() - d.line.index() - d.line.size(); };
    const float* lines[] = {base(unit.nestLeft.levelA), base(unit.nestRight.inner.levelC)};
    const float* lfo = unit.lfoSinBuffer.data();
    diffuse(unit, {impulse(1000), impulse(1000)}, 1.0f);
    unit.initialize(kRate, 2.0f, kEarlyMaxFrames, 2);
    EXPECT_EQ(base(unit.nestLeft.levelA), lines[0]);
    EXPECT_EQ(base(unit.nestRight.inner.levelC), lines[1]);
    EXPECT_EQ(unit.lfoSinBuffer.data(), lfo);
}

TEST(DorrimEarlyReflectionsDeathTest, BadSetup) {
    DorrimEarlyReflections unit;
    EXPECT_DEATH(unit.initialize(kRate, 2.0f, kEarlyMaxFrames, 3), "one or two channels");
    EXPECT_DEATH(unit.initialize(kRate, -1.0f, kEarlyMaxFrames, 1), "delay length");
    unit.initialize(kRate, 2.0f, 16, 1);
    std::vector<float> x(32);
    float* ptrs[1] = {x.data()};
    EXPECT_DEATH(unit.nextBuffer(ptrs, 17, kSize, 1.0f), "block limit");
}

} // namespace
} // namespace plugin
