/*
 * Checks RoughPitch, which turns audio slices into per-sample frequency, confidence and latency
 * outputs. The run helper feeds a signal through nextBuffer in kSlice chunks, writing each output
 * at the same offset as its input, and every test calls initialize before the first slice. The
 * cases cover silence holding the 300 Hz start, tracking harmonic tones, a GoldRabiner reference
 * replaying the fixedPrefilter engine's held frequency, an unnamed engine value, and initialize
 * restoring the start state.
 */
#include "pdet/roughpitch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/pdet/signals.h"

namespace pdet {
namespace {

using test::kRate;
using test::kSlice;

// One entry per input sample in each vector, sized by run before any slice is written.
struct Outputs {
    std::vector<float> hz, confidence, latency;
};

Outputs run(RoughPitch& rp, const std::vector<float>& x, PitchDetectionEngine engine) {
    Outputs o;
    o.hz.resize(x.size());
    o.confidence.resize(x.size());
    o.latency.resize(x.size());
    for (size_t at = 0; at < x.size(); at += kSlice) {
        // The last slice may be short: 20000 samples give 156 full slices and 32 frames left over.
        int frames = int(std::min<size_t>(kSlice, x.size() - at));
        rp.nextBuffer(x.data() + at, o.hz.data() + at, o.confidence.data() + at, o.latency.data() + at, frames, engine);
    }
    return o;
}

TEST(RoughPitch, SilenceHoldsThe300HzStartAndZeroConfidence) {
    RoughPitch rp;
    rp.initialize(kRate, kSlice);
    Outputs o = run(rp, std::vector<float>(8192, 0.0f), PitchDetectionEngine::adaptive);
    for (size_t i = 0; i < o.hz.size(); ++i) {
        ASSERT_EQ(o.hz[i], 300.0f) << i;
        ASSERT_EQ(o.confidence[i], 0.0f) << i;
    }
}

TEST(RoughPitch, Engine1TracksAToneWithHighConfidence) {
    struct Row {
        float hz;
    };
    for (float hz : {55.0f, 110.0f, 220.0f, 440.0f, 880.0f}) {
        RoughPitch rp;
        rp.initialize(kRate, kSlice);
        Outputs o = run(rp, test::harmonicTone(hz, kRate, int(kRate / 2)), PitchDetectionEngine::adaptive);
        EXPECT_NEAR(o.hz.back(), hz, hz * 0.02f);
        // The detector reaches a confident decision within a tenth of a second.
        EXPECT_GT(*std::max_element(o.confidence.begin(), o.confidence.begin() + int(kRate / 10)), 0.2f) << hz;
        EXPECT_GT(o.latency.back(), 0.0f);
        // The limit is 0.016 × kRate, 705.6 at 44100 Hz.
        EXPECT_LT(o.latency.back(), 0.016f * kRate);
    }
}

// With engine 0 nothing is smoothed after the hold: the frequency moves exactly at decisions whose
// smoothed confidence beats 0.2, to 1 / period.
TEST(RoughPitch, HeldFrequencyMovesOnlyAtConfidentDecisions) {
    std::vector<float> x = test::harmonicTone(247, kRate, int(kRate / 2));
    std::vector<float> noise = test::whiteNoise(int(kRate / 4), 0.3f);
    x.insert(x.end(), noise.begin(), noise.end());

    RoughPitch rp;
    rp.initialize(kRate, kSlice);
    Outputs o = run(rp, x, PitchDetectionEngine::fixedPrefilter);

    GoldRabiner reference;
    reference.initialize(kRate, kSlice);
    float held = 300.0f;
    int moves = 0;
    // Frames never exceed kSlice, so these stack arrays hold one slice's reference outputs and are
    // overwritten each slice.
    bool decisions[kSlice];
    float period[kSlice], confidence[kSlice];
    for (size_t at = 0; at < x.size(); at += kSlice) {
        int frames = int(std::min<size_t>(kSlice, x.size() - at));
        reference.nextBuffer(x.data() + at, decisions, period, confidence, nullptr, frames, {false, false, false});
        for (int i = 0; i < frames; ++i) {
            if (decisions[i] && confidence[i] > 0.2f) {
                // Only real changes are counted, so the check at the end proves the held frequency
                // actually moved more than once.
                moves += held != 1.0f / period[i];
                held = 1.0f / period[i];
            }
            ASSERT_EQ(o.hz[at + i], held) << at + i;
            ASSERT_EQ(o.latency[at + i], 0.0096f);
        }
    }
    EXPECT_GT(moves, 1);
}

TEST(RoughPitch, UnknownEnginesNeverMoveTheHeldFrequency) {
    RoughPitch rp;
    rp.initialize(kRate, kSlice);
    // An engine value with no name: the held frequency stays at 300 Hz, yet confidence must still
    // rise, so detection runs.
    Outputs o = run(rp, test::harmonicTone(220, kRate, 20000), PitchDetectionEngine{7});
    for (size_t i = 0; i < o.hz.size(); ++i) {
        ASSERT_EQ(o.hz[i], 300.0f);
        ASSERT_EQ(o.latency[i], 0.0096f);
    }
    EXPECT_GT(*std::max_element(o.confidence.begin(), o.confidence.end()), 0.2f);
}

TEST(RoughPitch, InitializeRestartsTheHeldFrequency) {
    RoughPitch rp;
    rp.initialize(kRate, kSlice);
    run(rp, test::harmonicTone(523, kRate, int(kRate / 4)), PitchDetectionEngine::adaptive);
    // Confirms the first run moved the held value, so the 300 Hz check after initialize tests a
    // restart.
    EXPECT_NE(rp.heldHz(), 300.0f);
    rp.initialize(kRate, kSlice);
    Outputs o = run(rp, std::vector<float>(kSlice, 0.0f), PitchDetectionEngine::adaptive);
    EXPECT_EQ(o.hz[0], 300.0f);
    EXPECT_EQ(o.confidence[0], 0.0f);
}

} // namespace
} // namespace pdet
