#pragma once
// Second-order highpass and lowpass sections in the RBJ cookbook form with Q = 1/sqrt 2: the
// coefficients are designed in double and kept in single precision, the state and arithmetic are
// double. The pitch detector's band-limiting filters and the delay send's highpass are these.

namespace velmor {

struct BiquadCoefficients {
    float b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0; // normalised, a0 = 1

    static BiquadCoefficients highpass(float frequencyHz, float sampleRate);
    static BiquadCoefficients lowpass(float frequencyHz, float sampleRate);

    // Moves every coefficient the fraction `factor` of the way to `target`.
    void approach(const BiquadCoefficients& target, float factor) {
        b0 += (target.b0 - b0) * factor;
        b1 += (target.b1 - b1) * factor;
        b2 += (target.b2 - b2) * factor;
        a1 += (target.a1 - a1) * factor;
        a2 += (target.a2 - a2) * factor;
    }
};

struct BiquadState {
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    // One sample, direct form I.
    float next(const BiquadCoefficients& c, float input) {
        double x = input;
        double y = c.b0 * x + c.b1 * x1 + c.b2 * x2 - c.a1 * y1 - c.a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return static_cast<float>(y);
    }

    // Filters `frames` samples in place.
    void process(const BiquadCoefficients& c, float* samples, int frames) {
        for (int i = 0; i < frames; ++i) samples[i] = next(c, samples[i]);
    }
};

} // namespace velmor
