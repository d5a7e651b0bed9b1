/*
 * Checks the biquad design: gainAt evaluates the transfer function on the unit circle from the
 * stored coefficients, the tests compare that with the half-power and passband targets, match the
 * coefficients against a double-precision design rounded to float, and check that a filter state
 * settles on a constant input and that approach brings one set of coefficients onto another.
 */
#include "velmor/dsp/biquad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

namespace velmor {
namespace {

double gainAt(const BiquadCoefficients& c, double frequencyHz, double sampleRate) {
    // z^-1 at the given frequency; a quarter of the sample rate gives -i.
    std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * frequencyHz / sampleRate);
    std::complex<double> num = double(c.b0) + double(c.b1) * z1 + double(c.b2) * z1 * z1;
    // The denominator takes a0 as 1, since the coefficients carry no a0 of their own.
    std::complex<double> den = 1.0 + double(c.a1) * z1 + double(c.a2) * z1 * z1;
    return std::abs(num / den);
}

TEST(Biquad, HalfPowerAtTheCutoffAndUnityInThePassband) {
    struct Row {
        bool high;
        float hz, rate;
    };
    for (Row r : {Row{true, 103.6f, 44100}, Row{false, 750.0f, 44100}, Row{true, 25.0f, 96000}, Row{false, 938.4f, 22050}}) {
        BiquadCoefficients c = r.high ? BiquadCoefficients::highpass(r.hz, r.rate) : BiquadCoefficients::lowpass(r.hz, r.rate);
        EXPECT_NEAR(gainAt(c, r.hz, r.rate), std::sqrt(0.5), 2e-4) << r.hz; // single-precision coefficients
        // Highpass filters are checked for unity gain at half the sample rate, lowpass filters at
        // 0 Hz.
        EXPECT_NEAR(gainAt(c, r.high ? r.rate / 2 : 0.0, r.rate), 1.0, 1e-5) << r.hz;
        EXPECT_EQ(c.b0, c.b2);
    }
}

TEST(Biquad, CoefficientsAreRoundedToSinglePrecisionFromDouble) {
    // w = 2 pi 25 / 44100; the delay send's highpass.
    double w = 2.0 * std::numbers::pi * 25.0 / 44100.0, alpha = std::sin(w) / std::sqrt(2.0), a0 = 1 + alpha;
    BiquadCoefficients c = BiquadCoefficients::highpass(25.0f, 44100.0f);
    EXPECT_EQ(c.b0, float((1 + std::cos(w)) / 2 / a0));
    EXPECT_EQ(c.b1, float(-(1 + std::cos(w)) / a0));
    EXPECT_EQ(c.a1, float(-2 * std::cos(w) / a0));
    EXPECT_EQ(c.a2, float((1 - alpha) / a0));
}

TEST(Biquad, StateFiltersInDoubleAndApproachMovesCoefficients) {
    BiquadCoefficients c = BiquadCoefficients::lowpass(1000.0f, 48000.0f);
    BiquadState s;
    float y = 0;
    // A constant 1.0 input, fed for 5000 samples through a 1 kHz lowpass, must settle at the
    // filter's unity gain at 0 Hz.
    for (int i = 0; i < 5000; ++i) y = s.next(c, 1.0f);
    EXPECT_NEAR(y, 1.0f, 1e-5f);

    BiquadCoefficients moving = BiquadCoefficients::lowpass(200.0f, 48000.0f);
    for (int i = 0; i < 200; ++i) moving.approach(c, 0.5f);
    EXPECT_FLOAT_EQ(moving.a1, c.a1);
    EXPECT_FLOAT_EQ(moving.b0, c.b0);
}

} // namespace
} // namespace velmor
