#include "plugin/qoa.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace plugin {
namespace {

constexpr int kMaxFrames = 128;
constexpr float kOneStep = 0.8f / 32768.0f; // one code step of the decoded part in the output

using Channels = std::vector<std::vector<float>>;

// Runs `input` through the codec in host blocks whose lengths come from `blocks` (cycled);
// `enabled(sample)` gives the switch for the block starting there.
template <typename Enabled>
Channels process(QOAEncodeDecode& codec, const Channels& input, const std::vector<int>& blocks, Enabled enabled) {
    Channels out = input;
    size_t n = input[0].size();
    for (size_t at = 0, b = 0; at < n; ++b) {
        int frames = int(std::min<size_t>(blocks[b % blocks.size()], n - at));
        float* ptrs[2] = {out[0].data() + at, out.size() > 1 ? out[1].data() + at : nullptr};
        codec.nextBuffer(ptrs, frames, 20, enabled(at));
        at += frames;
    }
    return out;
}

Channels process(QOAEncodeDecode& codec, const Channels& input, bool on, const std::vector<int>& blocks = {kMaxFrames}) {
    return process(codec, input, blocks, [on](size_t) { return on; });
}

std::vector<float> tone(int samples, double hz, double level, double phase = 0) {
    std::vector<float> x(samples);
    for (int i = 0; i < samples; ++i) x[i] = float(level * std::sin(2 * std::numbers::pi * hz * i / 44100.0 + phase));
    return x;
}

std::vector<int> randomBlocks(unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> dist(1, kMaxFrames);
    std::vector<int> blocks(64);
    for (int& b : blocks) b = dist(rng);
    return blocks;
}

TEST(QOATables, DequantisationFollowsTheScaleFactorCurve) {
    const double steps[4] = {0.75, 2.5, 4.5, 7};
    for (int s = 0; s < 16; ++s) {
        double sf = std::round(std::pow(s + 1, 2.75));
        for (int i = 0; i < 4; ++i) {
            int32_t d = int32_t(std::round(sf * steps[i])); // halves round away from zero
            EXPECT_EQ(qoa_dequant_tab[s][2 * i], d) << s << "," << i;
            EXPECT_EQ(qoa_dequant_tab[s][2 * i + 1], -d) << s << "," << i;
        }
        EXPECT_EQ(qoa_reciprocal_tab[s], int32_t(std::ceil(65536.0 / sf))) << s;
    }
}

TEST(QOAEncodeDecode, DisabledIsAnExactDelayOf20ForAnyHostBlocks) {
    for (unsigned seed : {1u, 2u, 3u}) {
        QOAEncodeDecode codec;
        codec.initialize(2, kMaxFrames);
        Channels in = {tone(3000, 441, 0.7), tone(3000, 97, 0.3)};
        Channels out = process(codec, in, false, randomBlocks(seed));
        for (int c = 0; c < 2; ++c)
            for (size_t i = 0; i < in[c].size(); ++i)
                ASSERT_EQ(out[c][i], i < 20 ? 0.0f : in[c][i - 20]) << "channel " << c << " sample " << i;
        EXPECT_EQ(codec.slicePosition, 20); // nothing coded
        EXPECT_EQ(codec.sliceCounter, 0);
    }
}

// The codec's smallest reconstruction step is one code either way, so silence idles within it.
TEST(QOAEncodeDecode, EnabledSilenceStaysWithinOneCodeStep) {
    QOAEncodeDecode codec;
    codec.initialize(1, kMaxFrames);
    Channels out = process(codec, {std::vector<float>(10000, 0.0f)}, true);
    for (float v : out[0]) ASSERT_LE(std::fabs(v), kOneStep);
}

TEST(QOAEncodeDecode, EnabledMixesTheDecodedSliceWithTheDelayedInput) {
    QOAEncodeDecode codec;
    codec.initialize(2, kMaxFrames);
    Channels in = {tone(8000, 440, 0.5), tone(8000, 1234, 0.25, 1.0)};
    Channels out = process(codec, in, true);
    for (int c = 0; c < 2; ++c) {
        double signal = 0, noise = 0;
        for (size_t i = 20; i < in[c].size(); ++i) {
            float delayed = in[c][i - 20];
            float decoded = (out[c][i] - 0.2f * delayed) / 0.8f;
            signal += double(delayed) * delayed;
            noise += double(decoded - delayed) * (decoded - delayed);
        }
        EXPECT_GT(10 * std::log10(signal / noise), 35.0) << "channel " << c;
    }
}

TEST(QOAEncodeDecode, AStepReachesTheOutput20SamplesLater) {
    QOAEncodeDecode codec;
    codec.initialize(1, kMaxFrames);
    std::vector<float> step(200, 0.0f);
    std::fill(step.begin() + 50, step.end(), 1.0f);
    Channels out = process(codec, {step}, true);
    // Output slices start at 0, 20, 40, 60: the slice at 60 carries the step at 50 (and some
    // quantisation noise before it, within the slice); everything earlier is still silence.
    for (int i = 0; i < 60; ++i) ASSERT_LE(std::fabs(out[0][i]), kOneStep) << i;
    EXPECT_GT(out[0][70], 0.5f);
    EXPECT_NEAR(out[0][199], 1.0f, 0.01f);
}

TEST(QOAEncodeDecode, SlicesDoNotDependOnHostBlocks) {
    Channels in = {tone(5000, 300, 0.6), tone(5000, 2000, 0.4)};
    QOAEncodeDecode a, b;
    a.initialize(2, kMaxFrames);
    b.initialize(2, kMaxFrames);
    EXPECT_EQ(process(a, in, true), process(b, in, true, randomBlocks(9)));
}

// Full scale is 32767 (and -32768): louder input codes the same, only the clean 20 % differs.
TEST(QOAEncodeDecode, InputBeyondFullScaleSaturates) {
    struct Row {
        float fullScale, louder;
    };
    for (Row r : {Row{1.0f, 2.0f}, Row{-1.0f, -7.0f}, Row{1.0f, 4.0f}}) {
        QOAEncodeDecode a, b;
        a.initialize(1, kMaxFrames);
        b.initialize(1, kMaxFrames);
        Channels outA = process(a, {std::vector<float>(1000, r.fullScale)}, true);
        Channels outB = process(b, {std::vector<float>(1000, r.louder)}, true);
        for (size_t i = 20; i < 1000; ++i)
            ASSERT_NEAR(outA[0][i] - 0.2f * r.fullScale, outB[0][i] - 0.2f * r.louder, 1e-6f) << r.louder << " at " << i;
    }
}

// Loud, hard-to-predict input drives the predictor's weights far from their start; the wrapping
// arithmetic must stay defined (UBSan checks) and the decoded slices within full scale.
TEST(QOAEncodeDecode, ExtremeInputKeepsTheArithmeticDefined) {
    std::mt19937 rng(4);
    std::uniform_real_distribution<float> dist(-1.5f, 1.5f);
    std::vector<float> noise(60000), square(60000);
    for (size_t i = 0; i < noise.size(); ++i) {
        noise[i] = dist(rng);
        square[i] = (i / 3) % 2 ? 1.0f : -1.0f;
    }
    for (const auto& x : {noise, square}) {
        QOAEncodeDecode codec;
        codec.initialize(1, kMaxFrames);
        Channels out = process(codec, {x}, true, randomBlocks(5));
        for (size_t i = 20; i < x.size(); ++i) ASSERT_LE(std::fabs(out[0][i] - 0.2f * x[i - 20]), 0.8f + 1e-6f) << i;
    }
}

TEST(QOAEncodeDecode, LargeWeightsAreResetOnlyEvery256Slices) {
    auto maxWeight = [](const QOALMS& lms) {
        int32_t m = 0;
        for (int32_t w : lms.weights) m = std::max(m, std::abs(w));
        return m;
    };
    QOAEncodeDecode codec;
    codec.initialize(1, 20);
    std::vector<float> silence(20);
    float* ptrs[1] = {silence.data()};
    const std::vector<int> inflatedBefore = {2, 100, 255, 256, 257, 511, 512};
    for (int slice = 1; slice <= 520; ++slice) {
        bool inflated = std::find(inflatedBefore.begin(), inflatedBefore.end(), slice) != inflatedBefore.end();
        if (inflated)
            for (int32_t& w : codec.lms[0].weights) w = 15000; // sum of squares 9e8, past 0x2fffffff
        std::fill(silence.begin(), silence.end(), 0.0f);
        codec.nextBuffer(ptrs, 20, 20, true); // exactly one slice per call
        if (!inflated) continue;
        if (slice % 256 == 0)
            EXPECT_LT(maxWeight(codec.lms[0]), 100) << "slice " << slice;
        else
            EXPECT_GT(maxWeight(codec.lms[0]), 10000) << "slice " << slice;
    }
}

// Turning the effect back on must neither resume the slice cut off when it was turned off nor
// predict from the samples of that moment: both would click.
TEST(QOAEncodeDecode, TurningBackOnDoesNotClick) {
    std::vector<float> x(20000);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = float(0.5 * std::sin(2 * std::numbers::pi * 440 * i / 44100.0) + 0.3 * std::sin(2 * std::numbers::pi * 1234 * i / 44100.0));
    for (int offAt : {1010, 1017, 2000}) {
        QOAEncodeDecode codec;
        codec.initialize(1, kMaxFrames);
        const size_t onAgainAt = size_t(offAt) + 5003;
        Channels out = process(codec, {x}, {37}, [&](size_t at) { return at < size_t(offAt) || at >= onAgainAt; });
        size_t edge = onAgainAt + (37 - onAgainAt % 37) % 37; // first block that starts at or after it
        double worstAfter = 0, worstSteady = 0;
        for (size_t i = edge; i < edge + 200; ++i) worstAfter = std::max(worstAfter, double(std::fabs(out[0][i] - x[i - 20])));
        for (size_t i = 200; i < size_t(offAt); ++i) worstSteady = std::max(worstSteady, double(std::fabs(out[0][i] - x[i - 20])));
        EXPECT_LT(worstAfter, std::max(0.005, 2 * worstSteady)) << "off at " << offAt;
    }
}

// After a reset the predictor starts from its initial state (history 0, weights 0, 0, -8192,
// 16384) and a fresh slice, whatever the codec did before. (A buffer of 0 frames applies the switch
// and codes nothing, so the state can be read.)
TEST(QOAEncodeDecode, AResetStartsFromTheInitialPredictor) {
    float* none[1] = {nullptr};
    const QOALMS initial{{0, 0, 0, 0}, {0, 0, -8192, 16384}};
    for (bool usedBefore : {false, true}) {
        SCOPED_TRACE(usedBefore ? "used, reset, on" : "on from the start");
        QOAEncodeDecode codec;
        codec.initialize(1, kMaxFrames);
        if (usedBefore) {
            process(codec, {tone(1000, 300, 0.7)}, true);
            codec.initialize(1, kMaxFrames);
        }
        codec.nextBuffer(none, 0, 20, true);
        EXPECT_EQ(codec.slicePosition, 20);
        EXPECT_TRUE(std::equal(codec.lms[0].history, codec.lms[0].history + 4, initial.history));
        EXPECT_TRUE(std::equal(codec.lms[0].weights, codec.lms[0].weights + 4, initial.weights));
    }
}

// Only a real off-to-on switch starts a fresh slice with the predictor's history taken from the
// input; a buffer on after one on goes on with the slice in progress and the coded history. (Right
// after a reset the ring holds zeros, so taking the history from it there could not be told from
// the initial history: that case is the reset's test above.)
TEST(QOAEncodeDecode, OnlyARealSwitchOnSeedsThePredictor) {
    const std::vector<float> x = tone(kMaxFrames, 440, 0.5, 0.3);
    float* none[1] = {nullptr};
    const QOALMS initial{{0, 0, 0, 0}, {0, 0, -8192, 16384}};
    {
        SCOPED_TRACE("reset, off, on");
        QOAEncodeDecode codec;
        codec.initialize(1, kMaxFrames);
        process(codec, {tone(1000, 300, 0.7)}, true);
        codec.initialize(1, kMaxFrames);
        process(codec, {x}, false);
        codec.nextBuffer(none, 0, 20, true);
        EXPECT_EQ(codec.slicePosition, 20);
        // The slice after the switch codes the 20 samples before it; the history is the 4 before those.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(codec.lms[0].history[i], int32_t(x[size_t(kMaxFrames - 24 + i)] * 32768.0f)) << i;
        EXPECT_TRUE(std::equal(codec.lms[0].weights, codec.lms[0].weights + 4, initial.weights));
    }
    {
        SCOPED_TRACE("on, on");
        QOAEncodeDecode codec;
        codec.initialize(1, kMaxFrames);
        process(codec, {x}, true);
        const QOALMS coded = codec.lms[0];
        codec.nextBuffer(none, 0, 20, true);
        EXPECT_EQ(codec.slicePosition, kMaxFrames % 20) << "the slice in progress goes on";
        EXPECT_TRUE(std::equal(codec.lms[0].history, codec.lms[0].history + 4, coded.history));
        EXPECT_TRUE(std::equal(codec.lms[0].weights, codec.lms[0].weights + 4, coded.weights));
    }
}

// Equal errors go to the lower scale factor, whichever the search tried first. The input is held at
// full scale (32767) and the effect switched on: the history is 32767 four times, and the initial
// weights predict (32767 x -8192 + 32767 x 16384) >> 13 = 32767 exactly. Every residual is 0, coded
// as +d0 of the row: 32767 + 1 (factor 0) or + 5 (factor 1) clamps back to 32767, error 0, and the
// weights move by d0 >> 4 = 0, so all 20 samples stay exact for both. From factor 2 on (d0 = 16)
// the weights move and the error grows (5 for factor 2), so 0 and 1 tie at 0 and 0 must win.
TEST(QOAEncodeDecode, EqualErrorsGoToTheLowerScaleFactorWhicheverWasTriedFirst) {
    const QOALMS initial{{0, 0, 0, 0}, {0, 0, -8192, 16384}};
    const float decoded = 32767.0f * 0x1p-15f;
    for (int firstTried : {0, 1, 2, 15}) {
        SCOPED_TRACE(firstTried);
        QOAEncodeDecode codec;
        codec.initialize(1, kMaxFrames);
        process(codec, {std::vector<float>(24, 1.0f)}, false); // the history and the slice
        codec.lastScaleFactor[0] = firstTried;
        const Channels out = process(codec, {std::vector<float>(20, 1.0f)}, true);
        EXPECT_EQ(codec.lastScaleFactor[0], 0);
        EXPECT_TRUE(std::equal(codec.lms[0].weights, codec.lms[0].weights + 4, initial.weights));
        for (float v : out[0]) ASSERT_EQ(v, 0.8f * decoded + 0.2f * 1.0f);
    }
}

TEST(QOAEncodeDecodeDeathTest, BlocksBeyondTheLimitAndBadSliceLengths) {
    QOAEncodeDecode codec;
    codec.initialize(1, 32);
    std::vector<float> x(64);
    float* ptrs[1] = {x.data()};
    EXPECT_DEATH(codec.nextBuffer(ptrs, 33, 20, true), "block limit");
    EXPECT_DEATH(codec.nextBuffer(ptrs, 16, 21, true), "slice length");
    EXPECT_DEATH(codec.nextBuffer(ptrs, 16, 0, true), "slice length");
    EXPECT_DEATH(codec.initialize(3, 32), "one or two channels");
}

} // namespace
} // namespace plugin
