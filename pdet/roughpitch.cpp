/*
 * Runs the Gold-Rabiner detector over a slice into scratch arrays sized by initialize, which must
 * come first, then turns its per-sample decisions into a held frequency. The frequency moves only
 * on a new decision whose raw confidence beats the threshold. Confidence is smoothed with instant
 * rise and slow fall; the adaptive engine also smooths frequency and latency.
 */
#include "pdet/roughpitch.h"

#include <algorithm>
#include <limits>

#include "mivra/core/fatal.h"

namespace pdet {

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr double kConfidenceFallSeconds = 0.066;
constexpr double kInitialSmoothingSeconds = 0.001;
constexpr double kFrequencySeconds = 3.984587965533137e-05;
constexpr double kLatencySeconds = 9.248000424122438e-06;
constexpr float kConfidenceThreshold = 0.2f; // a decision must beat this to move the held frequency
constexpr float kFixedLatency = 0.0096f;     // latency reported by engines without an estimate

} // namespace

void RoughPitch::initialize(float sampleRate, int maxFrames) {
    mivra::fatalUnless(maxFrames >= 0, "pitch detector: negative block limit");
    sampleRate_ = sampleRate;
    detector_.initialize(sampleRate, maxFrames);
    heldHz_ = kInitialHz;
    newDecisions_.resize(size_t(maxFrames));
    periods_.resize(size_t(maxFrames));

    confidenceSmoother_ = OnePoleFollower{0.0f, 1.0f, onePoleFactor(sampleRate, kConfidenceFallSeconds), sampleRate};
    float initialFactor = onePoleFactor(sampleRate, kInitialSmoothingSeconds);
    // A NaN state makes each follower take its first input at once instead of gliding up from
    // zero.
    frequencySmoother_ = OnePoleFollower{kNaN, initialFactor, initialFactor, sampleRate};
    latencySmoother_ = frequencySmoother_;
}

void RoughPitch::nextBuffer(const float* input, float* frequencyHz, float* confidence, float* latency, int frames,
                            PitchDetectionEngine engine) {
    mivra::fatalUnless(frames >= 0 && size_t(frames) <= periods_.size(),
                       "pitch detector: more frames than its block limit");
    const bool engine1 = engine == PitchDetectionEngine::adaptive;
    const bool knownEngine = engine1 || engine == PitchDetectionEngine::fixedPrefilter;
    // An unknown engine gets a NaN threshold: every comparison with it is false, so the held
    // frequency never moves.
    const float threshold = knownEngine ? kConfidenceThreshold : kNaN;
    GoldRabiner::Settings settings{engine1, engine1, engine1};

    // The detector writes raw confidence into the caller's buffer, which the loop below then
    // smooths in place.
    detector_.nextBuffer(input, newDecisions_.data(), periods_.data(), confidence, latency, frames, settings);

    if (engine1) {
        frequencySmoother_.setFactor(onePoleFactor(sampleRate_, kFrequencySeconds));
        latencySmoother_.setFactor(onePoleFactor(sampleRate_, kLatencySeconds));
    }
    for (int i = 0; i < frames; ++i) {
        // A period of 0.005 s gives a held 200 Hz.
        if (newDecisions_[i] && confidence[i] > threshold) heldHz_ = 1.0f / periods_[i];
        frequencyHz[i] = engine1 ? frequencySmoother_.next(heldHz_) : heldHz_;
        confidence[i] = confidenceSmoother_.next(confidence[i]);
        // Written for every engine, so `latency` must hold `frames` floats here.
        latency[i] = engine1 ? latencySmoother_.next(latency[i]) : kFixedLatency;
    }
}

} // namespace pdet
