#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "plugin/pingpongdelay.h"
#include "plugin/description.h"

namespace plugin {
namespace {

constexpr int kFrames = 128;

// One delay loop and its slice buffers.
struct Loop {
    PingPongDelay delay;
    int channels;
    std::vector<float> in[2], mix[2], wet[2];

    Loop(float sampleRate, int numChannels, int maxFrames = kFrames) : channels(numChannels) {
        delay.reset(sampleRate, numChannels, maxFrames, corvaneLatencySamples(sampleRate));
        for (int c = 0; c < 2; ++c) {
            in[c].assign(size_t(maxFrames), 0.0f);
            mix[c].assign(size_t(maxFrames), 0.0f);
            wet[c].assign(size_t(maxFrames), 0.0f);
        }
    }

    // One slice: return, then the send of `wet`.
    void slice(const ChainSettings& s, int frames = kFrames) {
        const float* inPtrs[2] = {in[0].data(), in[1].data()};
        float* mixPtrs[2] = {mix[0].data(), mix[1].data()};
        const float* wetPtrs[2] = {wet[0].data(), wet[1].data()};
        delay.addReturn(inPtrs, mixPtrs, frames, s);
        delay.send(wetPtrs, frames, s);
    }
};

TEST(SendLimiter, ThresholdFollowsTheLoudestEqualiserBand) {
    struct Row {
        EqualiserGains eq;
        double dB;
    };
    const Row rows[] = {
        {{0, 0, 0}, -21.548132},
        {{12, -24, 0}, -40.0},
        {{-24, -24, -24}, 15.3556},
        {{-3, 6, 2}, ((6.0 + 24) * -55.3556) / 36 + 15.3556},
    };
    for (const Row& r : rows) EXPECT_NEAR(20 * std::log10(SendLimiter::threshold(r.eq)), r.dB, 1e-4);
    EXPECT_EQ(SendLimiter::threshold({0, 0, 0}), 0.08367455f);
}

TEST(SendLimiter, ConstantInputSettlesAtTheThreshold) {
    SendLimiter limiter;
    limiter.reset(44100, 1);
    std::vector<float> ones(kFrames, 1.0f), send(kFrames);
    const float threshold = SendLimiter::threshold({});
    for (int i = 0; i < 44100 * 5 / kFrames; ++i) limiter.process(0, ones.data(), send.data(), kFrames, threshold);
    // The single-precision follower stalls a few ulps short of its target.
    EXPECT_NEAR(limiter.envelope[0], 1.0f, 1e-4);
    EXPECT_NEAR(limiter.gain[0], 0.08367455f / (1 + 1e-7f), 1e-5);
    EXPECT_NEAR(send[kFrames - 1], 0.08367455f, 1e-5);
}

// Per-channel feedback gains (smoothers primed at first use, so the first slice holds them).
TEST(PingPongDelay, PanAndPingPongShapeTheFeedbackGains) {
    struct Row {
        float pan;
        bool pingPong;
        float left, right;
    };
    const Row rows[] = {
        {-90, true, 1.0f, 0.244140625f}, {-90, false, 1.0f, 0.625f}, {0, false, 1.0f, 1.0f},
        {0, true, 1.0f, 1.0f},           {90, false, 0.625f, 1.0f},  {90, true, 0.244140625f, 1.0f},
    };
    for (const Row& r : rows) {
        Loop loop(44100, 2);
        ChainSettings s;
        s.delay = true;
        s.feedbackDb = -1.0f;
        s.delayPan = r.pan;
        s.pingPong = r.pingPong;
        loop.slice(s);
        const float g = std::exp(0.115129255f * -1.0f);
        EXPECT_NEAR(loop.delay.feedbackGainBuffer(0)[kFrames - 1], g * r.left, 1e-6) << r.pan << r.pingPong;
        EXPECT_NEAR(loop.delay.feedbackGainBuffer(1)[kFrames - 1], g * r.right, 1e-6) << r.pan << r.pingPong;
    }
}

TEST(PingPongDelay, DelayTimeIsCompensatedForTheLatencyAndGlides) {
    Loop loop(44100, 1);
    ChainSettings s;
    s.timeMs = 200;
    loop.slice(s);
    // 8820 - 785: an echo leaves the output "Time" after its source.
    EXPECT_EQ(loop.delay.delaySamples(0, 0), 8035.0f);
    EXPECT_EQ(loop.delay.delaySamples(0, kFrames - 1), 8035.0f);
    s.timeMs = 400;
    loop.slice(s);
    const float coefficient = 8.0981e-05f;
    EXPECT_NEAR(loop.delay.delaySamples(0, 0), 8035.0f + (17640.0f - 785.0f - 8035.0f) * coefficient, 0.01);
    EXPECT_LT(loop.delay.delaySamples(0, kFrames - 1), 8035.0f + 128 * 8820.0f * coefficient);
}

// At full pan one side is later by 0.0005364 s, at 0 neither.
TEST(PingPongDelay, PanOffsetsTheChannelsInTime) {
    struct Row {
        float pan;
        float leftExtra, rightExtra;
    };
    const float full = 44100.0f * 0.0005364f;
    const Row rows[] = {{0, 0, 0}, {90, full, 0}, {-90, 0, full}};
    for (const Row& r : rows) {
        Loop loop(44100, 2);
        ChainSettings s;
        s.delayPan = r.pan;
        loop.slice(s);
        EXPECT_NEAR(loop.delay.delaySamples(0, 0), 8035.0f + r.leftExtra, 0.01) << r.pan;
        EXPECT_NEAR(loop.delay.delaySamples(1, 0), 8035.0f + r.rightExtra, 0.01) << r.pan;
    }
}

// An impulse sent into the loop comes back the delay time later, scaled by the feedback and
// return gains (the send filters pass it nearly whole).
TEST(PingPongDelay, AnEchoReturnsAfterTheDelayTime) {
    Loop loop(44100, 1);
    ChainSettings s;
    s.delay = true;
    s.feedbackDb = -1.0f;
    s.timeMs = 100; // 4410 - 785 = 3625 samples
    loop.wet[0][0] = 0.01f; // below the limiter's threshold
    loop.slice(s);
    loop.wet[0][0] = 0.0f;
    int peakAt = -1;
    float peakValue = 0.0f;
    for (int slice = 1; slice < 40; ++slice) {
        loop.slice(s);
        for (int j = 0; j < kFrames; ++j)
            if (std::fabs(loop.mix[0][size_t(j)]) > peakValue) {
                peakValue = std::fabs(loop.mix[0][size_t(j)]);
                peakAt = slice * kFrames + j;
            }
    }
    EXPECT_NEAR(peakAt, 3625, 1);
    const float g = std::exp(0.115129255f * -1.0f);
    const float returnGain = 1.0f / (0.49375f / (1.0f - 0.483498f * g));
    EXPECT_NEAR(peakValue, 0.01f * g * returnGain, 0.01f * g * returnGain * 0.3f);
}

// Ping-pong crosses the channels at the send: with the pan at 0 a click in one channel's wet signal
// is written into the other channel's ring and comes back there, "Time" less the latency later
// (4410 - 785 = 3625 samples); its own channel's return stays exactly 0. Without ping-pong it comes
// back on its own side.
TEST(PingPongDelay, PingPongSendsEachSideIntoTheOthersRing) {
    struct Row {
        bool pingPong;
        int clickIn, echoIn;
    };
    const Row rows[] = {{true, 0, 1}, {true, 1, 0}, {false, 0, 0}, {false, 1, 1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << "ping-pong " << r.pingPong << ", click in " << r.clickIn);
        Loop loop(44100, 2);
        ChainSettings s;
        s.delay = true;
        s.feedbackDb = -1.0f;
        s.timeMs = 100;
        s.pingPong = r.pingPong;
        loop.wet[r.clickIn][0] = 0.01f; // below the limiter's threshold
        loop.slice(s);
        loop.wet[r.clickIn][0] = 0.0f;
        int peakAt = -1;
        float peakValue = 0.0f;
        for (int slice = 1; slice < 40; ++slice) {
            loop.slice(s);
            for (int j = 0; j < kFrames; ++j) {
                ASSERT_EQ(loop.mix[1 - r.echoIn][size_t(j)], 0.0f) << "slice " << slice << ", sample " << j;
                if (std::fabs(loop.mix[r.echoIn][size_t(j)]) > peakValue) {
                    peakValue = std::fabs(loop.mix[r.echoIn][size_t(j)]);
                    peakAt = slice * kFrames + j;
                }
            }
        }
        EXPECT_NEAR(peakAt, 3625, 1);
        EXPECT_GT(peakValue, 0.005f);
    }
}

// "Diffusion" back from 0 starts the diffusion afresh: what its lines held when it stopped (the
// last 20 ms or so of the send) must not play again in the echoes. 0.2 s of noise diffused at
// 50 %, then 1 s of silence undiffused (the send's 25 Hz highpass rings below a float's smallest
// step only after most of a second), then silence diffused at 50 % again: the send stays exactly 0.
TEST(PingPongDelay, DiffusionComingBackFromZeroStartsEmpty) {
    Loop loop(44100, 2);
    ChainSettings s;
    s.delay = true;
    s.feedbackDb = -1.0f;
    s.diffusion = 50;
    uint32_t seed = 1;
    for (int slice = 0; slice < 69; ++slice) { // 0.2 s
        for (int c = 0; c < 2; ++c)
            for (float& x : loop.wet[c]) {
                seed = seed * 1664525u + 1013904223u;
                x = float(int32_t(seed)) * 0x1p-33f; // +-0.25
            }
        loop.slice(s);
    }
    for (int c = 0; c < 2; ++c) loop.wet[c].assign(kFrames, 0.0f);
    s.diffusion = 0;
    for (int slice = 0; slice < 345; ++slice) loop.slice(s); // 1 s
    for (int c = 0; c < 2; ++c)
        for (int j = 0; j < kFrames; ++j) ASSERT_EQ(loop.delay.sendBuffer(c)[j], 0.0f) << "the send is still";
    s.diffusion = 50;
    for (int slice = 0; slice < 18; ++slice) { // 50 ms, past the longest path through the nest
        loop.slice(s);
        for (int c = 0; c < 2; ++c)
            for (int j = 0; j < kFrames; ++j)
                ASSERT_EQ(loop.delay.sendBuffer(c)[j], 0.0f) << "channel " << c << ", slice " << slice << ", sample " << j;
    }
}

TEST(PingPongDelay, DelayOffReturnsNothingAndNoFeedbackSendsNothing) {
    Loop loop(44100, 2);
    ChainSettings s;
    s.delay = false;
    for (int c = 0; c < 2; ++c)
        for (int j = 0; j < kFrames; ++j) {
            loop.in[c][size_t(j)] = 0.25f * float(j % 7) - 0.5f;
            loop.wet[c][size_t(j)] = 0.05f;
        }
    for (int slice = 0; slice < 100; ++slice) loop.slice(s);
    for (int c = 0; c < 2; ++c)
        for (int j = 0; j < kFrames; ++j) ASSERT_EQ(loop.mix[c][size_t(j)], loop.in[c][size_t(j)]);

    s.delay = true;
    s.feedbackDb = -std::numeric_limits<float>::infinity();
    Loop silent(44100, 2);
    for (int c = 0; c < 2; ++c) silent.wet[c].assign(kFrames, 0.05f);
    for (int slice = 0; slice < 100; ++slice) silent.slice(s);
    for (int c = 0; c < 2; ++c)
        for (int j = 0; j < kFrames; ++j) ASSERT_EQ(silent.delay.sendBuffer(c)[j], 0.0f);
}

// At low sample rates a short "Time" would put the read point inside the slice being processed
// (samples not written yet); the delay is held at the slice limit instead. ASan checks the reads.
TEST(PingPongDelay, ReadsStayInTheWrittenPastAtLowSampleRates) {
    for (float sampleRate : {1000.0f, 2000.0f, 6000.0f}) {
        Loop loop(sampleRate, 2);
        ChainSettings s;
        s.delay = true;
        s.timeMs = 40;
        s.delayPan = 90;
        for (int c = 0; c < 2; ++c) loop.wet[c].assign(kFrames, 0.01f);
        for (int slice = 0; slice < 50; ++slice) loop.slice(s);
        for (int c = 0; c < 2; ++c) {
            EXPECT_GE(loop.delay.delaySamples(c, 0), float(kFrames + 1)) << sampleRate;
            for (int j = 0; j < kFrames; ++j) ASSERT_TRUE(std::isfinite(loop.mix[c][size_t(j)]));
        }
    }
}

} // namespace
} // namespace plugin
