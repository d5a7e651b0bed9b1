#pragma once
// One-pole follower used to smooth the detector's outputs. A step smaller than 1e-10 snaps to the
// input, so a settled output becomes exact, and a not-a-number state (a follower that has not
// seen a value yet) takes its first input at once.

#include <cmath>

namespace pdet {

// 1 - exp(-1 / (sampleRate x seconds)): the per-sample factor of a time constant.
inline float onePoleFactor(float sampleRate, double seconds) {
    return static_cast<float>(1.0 - std::exp(-1.0 / (double(sampleRate) * seconds)));
}

struct OnePoleFollower {
    static constexpr float kSnap = 1e-10f;

    float state = 0;
    float riseFactor = 1; // used when the input is above the state
    float fallFactor = 1;
    float sampleRate = 0;

    void setFactor(float factor) { riseFactor = fallFactor = factor; }

    float next(float x) {
        float difference = x - state;
        if (std::fabs(difference) >= kSnap)
            state += difference * (difference > 0 ? riseFactor : fallFactor);
        else
            state = x;
        return state;
    }
};

} // namespace pdet
