#include "pdet/goldrabiner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/pdet/signals.h"

namespace pdet {
namespace {

using test::kRate;
using test::kSlice;
constexpr GoldRabiner::Settings kEngine1{true, true, true};
constexpr GoldRabiner::Settings kEngine0{false, false, false};

struct Trace {
    std::vector<bool> decisions;
    std::vector<float> period, confidence, latency;
};

Trace runDetector(GoldRabiner& detector, const std::vector<float>& x, GoldRabiner::Settings settings, int slice = kSlice) {
    Trace r;
    size_t n = x.size();
    r.period.resize(n);
    r.confidence.resize(n);
    r.latency.resize(n, -1.0f);
    bool decisions[kSlice];
    for (size_t at = 0; at < n; at += slice) {
        int frames = int(std::min<size_t>(slice, n - at));
        detector.nextBuffer(x.data() + at, decisions, r.period.data() + at, r.confidence.data() + at,
                            r.latency.data() + at, frames, settings);
        r.decisions.insert(r.decisions.end(), decisions, decisions + frames);
    }
    return r;
}

TEST(GoldRabiner, LatencyFromPitch) {
    struct Row {
        float hz, seconds;
    };
    const Row rows[] = {
        {40, 0.01536f},   {80, 0.010944f}, {160, 0.007872f}, {320, 0.00576f}, {640, 0.004416f},
        {1280, 0.00768f}, {2000, 0.00768f},
        {113.13708f, 0.010944f * std::sqrt(0.71929824f)}, // halfway (in notes) between 80 and 160 Hz
        {20, 0.01536f / 0.7125f},                           // below 80 Hz the first segment extrapolates
    };
    for (const Row& r : rows)
        EXPECT_NEAR(GoldRabiner::estimateLatencySecsFromPitch(r.hz), r.seconds, r.seconds * 2e-6f) << r.hz << " Hz";
}

TEST(GoldRabiner, SilenceNeverDecides) {
    for (auto settings : {kEngine0, kEngine1}) {
        GoldRabiner d;
        d.initialize(kRate, kSlice);
        Trace r = runDetector(d, std::vector<float>(kRate / 2, 0.0f), settings);
        EXPECT_EQ(std::count(r.decisions.begin(), r.decisions.end(), true), 0);
        EXPECT_EQ(r.period.back(), 0.007f);
        EXPECT_EQ(r.confidence.back(), 0.0f);
    }
}

// A constant level only rings the prefilter at its onset; once that has died away nothing fires
// and the decision stays as it was.
TEST(GoldRabiner, ConstantInputStopsDecidingOnceThePrefilterSettles) {
    for (auto settings : {kEngine0, kEngine1}) {
        GoldRabiner d;
        d.initialize(kRate, kSlice);
        Trace r = runDetector(d, std::vector<float>(kRate, 0.25f), settings);
        size_t half = r.decisions.size() / 2;
        EXPECT_EQ(std::count(r.decisions.begin() + half, r.decisions.end(), true), 0);
        EXPECT_EQ(r.period[half], r.period.back());
    }
}

// Gold-Rabiner makes the odd octave error; the vote must still agree on the tone nearly always.
TEST(GoldRabiner, TracksTonesWithBothPrefilters) {
    for (auto settings : {kEngine0, kEngine1}) {
        for (float hz : {110.0f, 220.0f, 440.0f, 660.0f}) {
            GoldRabiner d;
            d.initialize(kRate, kSlice);
            Trace r = runDetector(d, test::harmonicTone(hz, kRate, int(kRate / 2)), settings);
            int decided = 0, right = 0;
            for (size_t i = size_t(kRate / 4); i < r.decisions.size(); ++i) {
                if (!r.decisions[i]) continue;
                ++decided;
                right += std::fabs(1.0f / r.period[i] - hz) < hz * 0.03f;
            }
            EXPECT_GT(decided, 20) << hz << " Hz, adaptive " << settings.adaptivePrefilter;
            EXPECT_GE(right, decided * 0.85) << hz << " Hz, adaptive " << settings.adaptivePrefilter;
            if (settings.adaptivePrefilter) {
                EXPECT_NEAR(d.trackedHz(), hz, hz * 0.03f);
            }
        }
    }
}

TEST(GoldRabiner, ReportedPeriodsStayWithin40To1568Hz) {
    struct Row {
        const char* name;
        std::vector<float> signal;
    };
    std::vector<float> slowPulses(int(kRate), 0.0f);
    for (size_t i = 0; i < slowPulses.size(); i += size_t(kRate / 20)) slowPulses[i] = 1.0f; // 20 Hz
    const Row rows[] = {
        {"3 kHz tone", test::harmonicTone(3000, kRate, int(kRate / 2))},
        {"20 Hz pulses", slowPulses},
        {"noise", test::whiteNoise(int(kRate / 2), 0.5f)},
    };
    for (const Row& row : rows) {
        for (auto settings : {kEngine0, kEngine1}) {
            GoldRabiner d;
            d.initialize(kRate, kSlice);
            Trace r = runDetector(d, row.signal, settings);
            auto [lo, hi] = std::minmax_element(r.period.begin(), r.period.end());
            EXPECT_GE(*lo, 0.0006377551f) << row.name;
            EXPECT_LE(*hi, 0.025f) << row.name;
            for (float c : r.confidence) ASSERT_TRUE(c >= 0.0f && c <= 1.0f) << row.name;
        }
    }
}

TEST(GoldRabiner, LatencyFollowsTheTrackedPitch) {
    GoldRabiner d;
    d.initialize(kRate, kSlice);
    Trace r = runDetector(d, test::harmonicTone(220, kRate, int(kRate / 2)), kEngine1);
    EXPECT_FLOAT_EQ(r.latency.back(), GoldRabiner::estimateLatencySecsFromPitch(d.trackedHz()) * kRate);
    EXPECT_NEAR(r.latency.back(), GoldRabiner::estimateLatencySecsFromPitch(220) * kRate, 2.0f);
}

// A reset must forget everything, including how long ago each estimator last fired: otherwise
// the first periods after a reset depend on what was played before it.
// Feeds `zeros` zero samples, then one peak of height 1: the peak is recognised at the sample
// after it, where estimators 1 to 3 see the measurement 1.
void feedPeakAfter(GoldRabiner& d, int zeros) {
    float period, confidence;
    for (int i = 0; i < zeros; ++i) d.nextSample2(0.0f, period, confidence);
    d.nextSample2(1.0f, period, confidence);
    d.nextSample2(0.0f, period, confidence);
}

// A reset restarts thresholds, periods and blanking but not the time since each estimator's last
// pulse: the first pulse after it measures its period from the last pulse before it.
TEST(GoldRabiner, InitializeKeepsTheTimeSinceTheLastPulse) {
    struct Row {
        int before; // zeros between the last pulse and the reset
        int after;  // zeros after the reset before the next peak
    };
    const Row rows[] = {{300, 100}, {0, 200}, {1000, 0}, {50, 70}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.before) + " + " + std::to_string(r.after));
        GoldRabiner d;
        d.initialize(kRate, kSlice);
        feedPeakAfter(d, 400);
        ASSERT_TRUE(d.estimator(0).fired);
        float period, confidence;
        for (int i = 0; i < r.before; ++i) d.nextSample2(0.0f, period, confidence);
        d.initialize(kRate, kSlice);
        EXPECT_FALSE(d.estimator(0).fired);
        EXPECT_EQ(d.estimator(0).period, 0.007f);
        feedPeakAfter(d, r.after);
        // elapsed = (before + after + 2) samples; period = 0.75 elapsed + 0.25 x 0.007.
        const double elapsed = double(r.before + r.after + 2) / kRate;
        for (int e = 0; e < 3; ++e) {
            EXPECT_TRUE(d.estimator(e).fired) << e;
            EXPECT_NEAR(d.estimator(e).period, 0.75 * elapsed + 0.25 * 0.007, 1e-6) << e;
            EXPECT_EQ(d.estimator(e).elapsed, 0.0f) << e;
        }
    }
}

// The six measurements of the peak and valley detector, read where each estimator fires (its
// threshold becomes the measurement). The signal steps between flat levels held a tenth of a
// second, long past every blanking time, with thresholds decayed to almost nothing; a turning
// point is recognised at the first sample of the next level. Peaks: m1 = P, m2 = P - last valley,
// m3 = P - last peak; valleys: m4 = -V, m5 = -V - last peak (minus, not plus), m6 = last valley - V.
// Every measurement here is positive, so every estimator of the turning point fires.
TEST(GoldRabiner, PeakAndValleyMeasurements) {
    struct Row {
        float nextLevel;    // the level after the turning point
        int first;          // estimators first .. first + 2 see the turning point
        float m[3];         // their measurements
        const char* why;
    };
    const Row rows[] = {
        {-3, 0, {1, 1, 1}, "peak 1; no valley or peak before: both 0"},
        {2, 3, {3, 2, 3}, "valley -3 after peak 1: 3 - 1; last valley 0"},
        {-5, 0, {2, 5, 1}, "peak 2: 2 + 3, 2 - 1"},
        {4, 3, {5, 3, 2}, "valley -5 after peak 2: 5 - 2; -3 + 5"},
        {-6, 0, {4, 9, 2}, "peak 4: 4 + 5, 4 - 2"},
        {0, 3, {6, 2, 1}, "valley -6 after peak 4: 6 - 4; -5 + 6"},
    };
    constexpr int kHold = int(kRate / 10);
    GoldRabiner d;
    d.initialize(kRate, kSlice);
    float period, confidence;
    auto hold = [&](float level) {
        for (int i = 0; i < kHold; ++i) d.nextSample2(level, period, confidence);
    };
    hold(1); // from 0: rising
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        d.nextSample2(r.nextLevel, period, confidence);
        for (int e = 0; e < GoldRabiner::kEstimators; ++e) {
            const bool sees = e >= r.first && e < r.first + 3;
            EXPECT_EQ(d.estimator(e).elapsed == 0.0f, sees) << "estimator " << e + 1 << " fired";
            if (sees) {
                EXPECT_EQ(d.estimator(e).threshold, r.m[e - r.first]) << "m" << e + 1;
            }
        }
        hold(r.nextLevel);
    }
}

TEST(GoldRabiner, SliceSizesDoNotChangeTheOutputWithTheFixedPrefilter) {
    std::vector<float> x = test::harmonicTone(196, kRate, 20000);
    GoldRabiner a, b;
    a.initialize(kRate, kSlice);
    b.initialize(kRate, kSlice);
    Trace ra = runDetector(a, x, kEngine0, 128), rb = runDetector(b, x, kEngine0, 37);
    EXPECT_EQ(ra.period, rb.period);
    EXPECT_EQ(ra.decisions, rb.decisions);
}

TEST(GoldRabinerDeathTest, MoreFramesThanTheBlockLimit) {
    GoldRabiner d;
    d.initialize(kRate, 64);
    std::vector<float> x(65), p(65), c(65), l(65);
    bool decisions[65];
    EXPECT_DEATH(d.nextBuffer(x.data(), decisions, p.data(), c.data(), l.data(), 65, kEngine1), "block limit");
}

} // namespace
} // namespace pdet
