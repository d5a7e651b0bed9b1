/*
 * Computes RBJ-style highpass and lowpass biquad coefficients with Q = 1/√2. The design runs in
 * double precision and stores its results as floats after dividing by a0.
 */
#include "velmor/dsp/biquad.h"

#include <cmath>
#include <numbers>

namespace velmor {

namespace {

// w = 2 pi f / sampleRate, alpha = sin(w) / sqrt 2 (Q = 1/sqrt 2); every coefficient over a0.
BiquadCoefficients design(float frequencyHz, float sampleRate, bool high) {
    double w = 2.0 * std::numbers::pi * frequencyHz / sampleRate;
    double cosW = std::cos(w);
    double alpha = std::sin(w) / std::numbers::sqrt2;
    double a0 = 1.0 + alpha;
    // For example, at a quarter of the sample rate w = π/2 and cos w = 0, so alpha ≈ 0.707 and a0
    // ≈ 1.707. The lowpass then gets b0 ≈ 0.293, b1 ≈ 0.586, a1 = 0 and a2 ≈ 0.172.
    double b0 = high ? (1.0 + cosW) / 2.0 : (1.0 - cosW) / 2.0;
    double b1 = high ? -(1.0 + cosW) : 1.0 - cosW;
    BiquadCoefficients c;
    c.b0 = static_cast<float>(b0 / a0);
    c.b1 = static_cast<float>(b1 / a0);
    // b2 equals b0 in both shapes.
    c.b2 = c.b0;
    c.a1 = static_cast<float>(-2.0 * cosW / a0);
    c.a2 = static_cast<float>((1.0 - alpha) / a0);
    return c;
}

} // namespace

BiquadCoefficients BiquadCoefficients::highpass(float frequencyHz, float sampleRate) {
    return design(frequencyHz, sampleRate, true);
}

BiquadCoefficients BiquadCoefficients::lowpass(float frequencyHz, float sampleRate) {
    return design(frequencyHz, sampleRate, false);
}

} // namespace velmor
