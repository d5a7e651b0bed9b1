#pragma once
// A rough pitch tracker on the Gold-Rabiner detector: it holds the last confident frequency,
// smooths the confidence (instant rise, 66 ms fall) and, for engine 1, the frequency and the
// detection latency.

#include <cstdint>

#include "mivra/core/vec.h"
#include "pdet/goldrabiner.h"
#include "pdet/onepole.h"

namespace pdet {

// Engine 1 (the one the plug-in uses) runs the adaptive prefilter, tuning B and latency
// estimation; engine 0 the fixed prefilter and tuning A.
enum class PitchDetectionEngine : int32_t { fixedPrefilter = 0, adaptive = 1 };

class RoughPitch {
public:
    static constexpr float kInitialHz = 300.0f;

    // Restarts the detector and every smoother; allocates for slices of up to `maxFrames`.
    void initialize(float sampleRate, int maxFrames);

    // Per sample of `input`: the held frequency in Hz, the smoothed confidence (0 to 1) and the
    // estimated detection latency in samples.
    void nextBuffer(const float* input, float* frequencyHz, float* confidence, float* latency, int frames,
                    PitchDetectionEngine engine);

    float heldHz() const { return heldHz_; }

private:
    float sampleRate_ = 0;
    float heldHz_ = kInitialHz;
    GoldRabiner detector_;
    mivra::Vec<bool> newDecisions_;
    mivra::Vec<float> periods_;
    OnePoleFollower confidenceSmoother_;
    OnePoleFollower frequencySmoother_;
    OnePoleFollower latencySmoother_;
};

} // namespace pdet
