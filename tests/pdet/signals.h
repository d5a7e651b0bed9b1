#pragma once
// Test signals for the pitch detector.

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace pdet::test {

// The rate the detector's tests run at, and the slices the host gives it.
constexpr float kRate = 44100.0f;
constexpr int kSlice = 128;

// A tone with three harmonics (amplitudes 1, 0.5, 0.3) at `hz`, scaled by `level`.
inline std::vector<float> harmonicTone(float hz, float sampleRate, int samples, float level = 0.4f) {
    std::vector<float> x(samples);
    double phase = 0;
    for (float& v : x) {
        double a = 2 * std::numbers::pi * phase;
        v = float(level * (std::sin(a) + 0.5 * std::sin(2 * a) + 0.3 * std::sin(3 * a)));
        phase += hz / sampleRate;
        phase -= std::floor(phase);
    }
    return x;
}

inline std::vector<float> whiteNoise(int samples, float level, unsigned seed = 7) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-level, level);
    std::vector<float> x(samples);
    for (float& v : x) v = dist(rng);
    return x;
}

} // namespace pdet::test
