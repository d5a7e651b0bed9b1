#pragma once
// Gold-Rabiner parallel-processing pitch detector, sample by sample.
//
// The signal is band-limited (a fixed prefilter, or one that follows the tracked pitch), then a
// peak and valley detector turns every turning point into six measurements (peak height, peak to
// previous valley, peak to previous peak, and the same three for valleys). Six estimators turn one
// measurement each into a pulse train: a pulse fires when the measurement beats an exponentially
// decaying threshold after a blanking time, and each pulse updates that estimator's period. At
// every pulse a coincidence vote over the estimators' three latest periods (and their sums) picks
// the period most others agree with, and grades its reliability as a confidence from 0 to 1.

#include <cstdint>

#include "mivra/core/vec.h"
#include "pdet/onepole.h"
#include "velmor/dsp/biquad.h"

namespace pdet {

class GoldRabiner;

// Turns one measurement stream into pulses and a period estimate.
struct PeakEstimator {
    float period = 0.007f;  // seconds
    float elapsed = 0;      // seconds since the last pulse; not restarted by reset
    float dt = 0;           // 1 / sampleRate
    float sampleRate = 0;
    float threshold = 0;
    float decay = 0;        // per-sample factor of the threshold
    float blanking = 0;     // seconds after a pulse during which no pulse fires
    float previousPeriod = 0.007f;
    float periodBefore = 0.007f;
    bool fired = false;     // set at the first pulse

    // Restarts the estimator at `sampleRate`, except for `elapsed`.
    void reset(float sampleRate);

    // One sample with measurement `m`; true when a pulse fires.
    bool next(float m, bool tuningB);
};

class GoldRabiner {
public:
    static constexpr int kEstimators = 6;
    static constexpr int kCandidatesPerEstimator = 6;
    static constexpr int kCandidates = kEstimators * kCandidatesPerEstimator;
    static constexpr int kLowpassStages = 4;

    struct Settings {
        bool adaptivePrefilter;
        bool tuningB;
        bool estimateLatency;
    };

    // Designs the fixed prefilter and restarts every estimator, filter and smoother; allocates
    // the prefilter buffer for slices of up to `maxFrames`. The estimators' times since their
    // last pulses are not restarted.
    void initialize(float sampleRate, int maxFrames);

    // Per sample of `input`: whether a decision was made (the vote ran and estimators 1 to 4 have
    // all fired), the period in seconds, the smoothed confidence and, with `estimateLatency`, the
    // detection latency in samples (`latency` may be null otherwise).
    void nextBuffer(const float* input, bool* newDecision, float* period, float* confidence, float* latency,
                    int frames, Settings settings);

    // One prefiltered sample; the outputs are the current decision.
    bool nextSample2(float x, float& periodOut, float& confidenceOut);

    // Detection latency in seconds for a pitch of `hz`.
    static float estimateLatencySecsFromPitch(float hz);

    float trackedHz() const { return trackedHz_; }
    const PeakEstimator& estimator(int i) const { return estimators_[i]; }

private:
    void prefilterAdaptive(float* samples, int frames);
    void vote();

    Settings settings_{};
    // peak and valley detector
    int32_t slope_ = 0; // 0 unknown, 1 rising, 2 falling
    float previousSample_ = 0;
    float lastPeak_ = 0;
    float lastValley_ = 0;
    // current decision
    float period_ = 0.007f;
    float confidence_ = 0;
    float sampleRate_ = 0;
    // fixed prefilter: highpass twice, lowpass three times
    velmor::BiquadCoefficients fixedHighpass_, fixedLowpass_;
    velmor::BiquadState fixedHighpassStates_[2], fixedLowpassStates_[3];
    // adaptive prefilter: a highpass, then four lowpass stages. Every stage glides its coefficients
    // toward targets set from the tracked pitch; the lowpass stages start together and share their
    // targets, so one coefficient trajectory serves all four.
    bool adaptiveStarted_ = false;
    velmor::BiquadCoefficients adaptiveHighpass_, adaptiveLowpass_;
    velmor::BiquadState adaptiveHighpassState_, adaptiveLowpassStates_[kLowpassStages];
    float coefficientSmoothing_ = 0;
    PeakEstimator estimators_[kEstimators];
    alignas(16) float candidates_[kCandidates] = {};
    OnePoleFollower confidenceSmoother_;
    float trackedHz_ = 0; // last accepted frequency; steers the adaptive prefilter
    mivra::Vec<float> prefiltered_;
};

} // namespace pdet
