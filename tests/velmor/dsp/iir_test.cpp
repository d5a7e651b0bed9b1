/*
 * Tests the IIR design chain and the Bessel smoother built on it. generateSPlaneHalfBandLowPass
 * fills an analog prototype layout, poleFilterTransform maps it into the z-plane for a lowpass or
 * highpass at a cutoff and sample rate, and IIRFilter::generateCoefficients turns that into one
 * biquad section. The tests check exact coefficients and magnitude responses for each design. The
 * Smoother tests cover step timing, independence from buffer slicing, and holding the target on
 * first use. Death tests fix which orders and types a layout accepts, and a table checks
 * safeMagnitude at the edges of double range.
 */
#include "velmor/dsp/iir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace velmor {
namespace {

constexpr double kPi = std::numbers::pi;
// Passed as ripple or stopband where a design takes no such value, which is also how the design
// helper's defaults leave them.
constexpr float kNaNf = std::numeric_limits<float>::quiet_NaN();

// Runs the three stages in their needed order: poleFilterTransform reads the analog layout the
// generator has just filled, and the coefficients come from the digital layout it writes. The
// cutoff is in Hz and the sample rate is passed separately.
IIRFilter design(int type, IIRDesign d, int order, float cutoffHz, double sampleRate, float rippleDb = kNaNf,
                 float stopbandDb = kNaNf) {
    IIRLayout analog, digital;
    generateSPlaneHalfBandLowPass(d, order, rippleDb, stopbandDb, analog);
    poleFilterTransform(analog, digital, IIRDescriptor{type, d, order, cutoffHz, rippleDb, stopbandDb}, sampleRate);
    IIRFilter f;
    f.generateCoefficients(digital);
    return f;
}

// Frequencies here are normalised to the sample rate, so 0 is DC and 0.5 is Nyquist, as the design
// rows use them.
double gainAt(const IIRFilter& f, double frequency) { return std::abs(f.response(frequency)); }

TEST(BesselSmoother, MatchedZPolesTwoZerosAtNyquistAndUnityDcGain) {
    IIRFilter f = designBesselLowpass(44100.0, 30.0f);
    // Matched-z mapping of the prototype pole -1.5 ± 0.866j scaled by 2π·30 Hz: the exponent
    // factor is 2π·30/44100 ≈ 0.00427 per sample. The denominator (1 - p z^-1)(1 - p̄ z^-1) then
    // gives a1 = -2·Re p and a2 = |p|².
    std::complex<double> pole = std::exp(2.0 * kPi * (30.0 / 44100.0) * std::complex<double>(-1.5, 0.866));
    EXPECT_EQ(f.numSections, 1);
    EXPECT_NEAR(f.section.a1, -2.0 * pole.real(), 1e-15);
    EXPECT_NEAR(f.section.a2, std::norm(pole), 1e-15);
    EXPECT_DOUBLE_EQ(f.section.b1, 2.0 * f.section.b0); // (1 + z^-1)^2
    EXPECT_DOUBLE_EQ(f.section.b2, f.section.b0);
    // With b = b0·(1, 2, 1), a DC gain of 1 means b0 = (1 + a1 + a2) / 4.
    EXPECT_NEAR(gainAt(f, 0.0), 1.0, 1e-12);
}

TEST(BesselSmoother, StepResponseFromRestAt44100) {
    Smoother s;
    s.initialize(44100.0);
    // Priming skips the first-call snap to the target that the first-use test shows, so the output
    // starts from the zeroed state.
    s.primed = true; // an already primed smoother after a reset rises from 0
    std::vector<float> y(2000);
    s.nextBuffer(1.0f, y.data(), int(y.size()));
    // Gives the index of the first sample at or above level, or -1 if the buffer never gets there.
    auto samplesUntil = [&](float level) {
        for (size_t i = 0; i < y.size(); ++i)
            if (y[i] >= level) return int(i);
        return -1;
    };
    // At 44100 Hz these are about 4.8 ms to half, 10 ms to 90 % and 14.3 ms to 99 % of the step.
    EXPECT_EQ(samplesUntil(0.5f), 211);
    EXPECT_EQ(samplesUntil(0.9f), 439);
    EXPECT_EQ(samplesUntil(0.99f), 630);
    float peak = *std::max_element(y.begin(), y.end());
    EXPECT_NEAR(peak - 1.0f, 0.0043f, 0.0001f) << "overshoot";
    // 2000 samples is about 45 ms, long after the 99 % point, so the output should have settled
    // onto the target.
    EXPECT_NEAR(y.back(), 1.0f, 1e-5f);
}

TEST(BesselSmoother, StepResponseIsTheSameInAnySliceSizes) {
    Smoother whole, sliced;
    whole.initialize(48000.0);
    sliced.initialize(48000.0);
    whole.primed = sliced.primed = true;
    std::vector<float> a(1000), b(1000);
    whole.nextBuffer(0.7f, a.data(), 1000);
    // Slice sizes run 1, 14, 27, … by n = n % 97 + 13, so they stay between 1 and 109 and the
    // boundaries fall at irregular points. The last slice is clipped to what remains, and
    // EXPECT_EQ on the vectors demands bit-identical output.
    for (int at = 0, n = 1; at < 1000; at += n, n = n % 97 + 13) sliced.nextBuffer(0.7f, b.data() + at, std::min(n, 1000 - at));
    EXPECT_EQ(a, b);
}

TEST(BesselSmoother, FirstUseStartsAtTheTargetAndHoldsItExactly) {
    // The targets cover zero, negative, tiny and large values. Exact equality over 800 × 128
    // samples (about 2.3 s) shows the held value never drifts by rounding.
    for (float target : {0.0f, 1.0f, -3.5f, 1e-3f, 0.0794328f, 12345.678f}) {
        Smoother s;
        s.initialize(44100.0);
        std::vector<float> y(128);
        for (int slice = 0; slice < 800; ++slice) {
            s.nextBuffer(target, y.data(), int(y.size()));
            for (float v : y) ASSERT_EQ(v, target) << "slice " << slice;
        }
    }
}

TEST(BesselSmoother, ResetAfterFirstUseRisesFromZero) {
    Smoother s;
    s.initialize(44100.0);
    std::vector<float> y(64);
    s.nextBuffer(2.0f, y.data(), 64);
    EXPECT_EQ(y[0], 2.0f);
    // The second initialize redesigns and zeroes the state but keeps the primed flag set by the
    // first call, so this time there is no snap.
    s.initialize(44100.0); // as in an engine reset: redesigned, zeroed, still primed
    s.nextBuffer(2.0f, y.data(), 64);
    // The first sample lies strictly between 0 and 1e-3, far below the target of 2.
    EXPECT_GT(y[0], 0.0f);
    EXPECT_LT(y[0], 1e-3f);
    EXPECT_LT(y[63], 0.2f); // about 8 % of the way after 64 samples
}

// Classic design checks: the bilinear Butterworth at a quarter of the sample rate has
// well-known coefficients, and every design meets its own magnitude promise.
TEST(IIRDesign, ButterworthQuarterBandCoefficients) {
    // At fs/4 the bilinear prewarp gives tan(π/4) = 1, so the coefficients are exact: b0 = 1/(2 +
    // √2) ≈ 0.2929, b1 = 2·b0, a1 = 0 and a2 = (2 - √2)/(2 + √2) ≈ 0.1716.
    IIRFilter lp = design(lowpass, IIRDesign::butterworth, 2, 11025.0f, 44100.0);
    EXPECT_NEAR(lp.section.b0, 0.29289321881345, 1e-12);
    EXPECT_NEAR(lp.section.b1, 0.58578643762690, 1e-12);
    EXPECT_NEAR(lp.section.a1, 0.0, 1e-12);
    EXPECT_NEAR(lp.section.a2, 0.17157287525381, 1e-12);
    // The highpass shares the lowpass poles, so a2 is unchanged; its numerator is (1, -2, 1)·b0,
    // which puts the double zero at DC.
    IIRFilter hp = design(highpass, IIRDesign::butterworth, 2, 11025.0f, 44100.0);
    EXPECT_NEAR(hp.section.b0, 0.29289321881345, 1e-12);
    EXPECT_NEAR(hp.section.b1, -0.58578643762690, 1e-12);
    EXPECT_NEAR(hp.section.a2, 0.17157287525381, 1e-12);
}

TEST(IIRDesign, GainPromisesOfEachDesign) {
    // w ≈ 0.02083 is the cutoff in normalised units, used for the cutoff-gain check.
    const double fs = 48000.0, fc = 1000.0, w = fc / fs;
    struct Row {
        const char* name;
        int type;
        IIRDesign design;
        int order;
        float ripple, stopband;
        double passFrequency, passGain; // normalised gain 1 here
        double cutoffGain;              // at the cutoff (negative: not checked)
        double blockFrequency;          // gain ~0 here
    };
    // About 0.7071, the -3 dB gain a Butterworth has at its cutoff.
    const double halfPower = std::sqrt(0.5);
    const Row rows[] = {
        {"butterworth lowpass", lowpass, IIRDesign::butterworth, 2, kNaNf, kNaNf, 0.0, 1.0, halfPower, 0.5},
        {"butterworth highpass", highpass, IIRDesign::butterworth, 2, kNaNf, kNaNf, 0.5, 1.0, halfPower, 0.0},
        {"butterworth order 1", lowpass, IIRDesign::butterworth, 1, kNaNf, kNaNf, 0.0, 1.0, halfPower, 0.5},
        {"bessel lowpass", lowpass, IIRDesign::bessel, 2, kNaNf, kNaNf, 0.0, 1.0, -1, 0.5},
        {"bessel highpass", highpass, IIRDesign::bessel, 2, kNaNf, kNaNf, 0.5, 1.0, -1, 0.0},
        {"chebyshev1 lowpass", lowpass, IIRDesign::chebyshev1, 2, 1.0f, kNaNf, 0.0, 1.0, -1, 0.5},
        {"chebyshev2 lowpass", lowpass, IIRDesign::chebyshev2, 2, kNaNf, 40.0f, 0.0, 1.0, -1, -1},
    };
    for (const Row& r : rows) {
        IIRFilter f = design(r.type, r.design, r.order, float(fc), fs, r.ripple, r.stopband);
        EXPECT_NEAR(gainAt(f, r.passFrequency), r.passGain, 1e-9) << r.name;
        // A negative entry skips the check; the Bessel and Chebyshev rows use -1 because they make
        // no half-power promise at the cutoff.
        if (r.cutoffGain >= 0) {
            EXPECT_NEAR(gainAt(f, w), r.cutoffGain, 1e-9) << r.name;
        }
        // Near-zero gain at Nyquist for lowpasses and at DC for highpasses means the zeros sit
        // there. The Chebyshev II row skips this because its zeros lie elsewhere, as the next test
        // shows.
        if (r.blockFrequency >= 0) {
            EXPECT_LT(gainAt(f, r.blockFrequency), 1e-9) << r.name;
        }
    }
}

TEST(IIRDesign, ChebyshevTypeTwoStopbandStaysBelowItsAttenuation) {
    IIRFilter f = design(lowpass, IIRDesign::chebyshev2, 2, 1000.0f, 48000.0, kNaNf, 40.0f);
    double worst = 0;
    // Sweeps from the 1000 Hz edge up to Nyquist in steps of 1e-4, about 4800 points, and keeps
    // the largest gain seen.
    for (double fr = 1000.0 / 48000.0; fr <= 0.5; fr += 1e-4) worst = std::max(worst, gainAt(f, fr));
    // 0.01 is 10^(-40/20); the 1e-9 relative slack allows for rounding in response().
    EXPECT_LE(worst, 0.01 * (1 + 1e-9)); // -40 dB from the stopband edge up
    // Its two zeros lie on the unit circle: a true notch.
    IIRLayout analog, digital;
    // design() does not return its layouts, so the same chain is rerun here to inspect the digital
    // zeros.
    generateSPlaneHalfBandLowPass(IIRDesign::chebyshev2, 2, kNaNf, 40.0f, analog);
    poleFilterTransform(analog, digital, {lowpass, IIRDesign::chebyshev2, 2, 1000.0f, kNaNf, 40.0f}, 48000.0);
    ASSERT_EQ(digital.numZeros, 2);
    EXPECT_NEAR(std::abs(digital.zeros[0]), 1.0, 1e-12);
    // The zero's angle divided by 2π is its normalised frequency, and the filter's gain there
    // should vanish.
    EXPECT_NEAR(gainAt(f, std::arg(digital.zeros[0]) / (2 * kPi)), 0.0, 1e-9);
}

TEST(IIRDesign, InitialLayoutAndPrototypePoles) {
    IIRLayout initial;
    EXPECT_EQ(initial.numPoles, 0);
    EXPECT_EQ(initial.normalGain, 0.0);
    EXPECT_EQ(initial.normalW, 1.0);
    // Unwritten pole slots hold NaN, so a read past numPoles shows up as NaN rather than as a
    // plausible value.
    EXPECT_TRUE(std::isnan(initial.poles[0].real()));

    IIRLayout bessel;
    generateSPlaneHalfBandLowPass(IIRDesign::bessel, 2, kNaNf, kNaNf, bessel);
    // The Bessel layout asks for unity gain at frequency 0, which is the DC gain the smoother test
    // checks.
    EXPECT_EQ(bessel.normalGain, 1.0);
    EXPECT_EQ(bessel.normalW, 0.0);
    ASSERT_EQ(bessel.numPoles, 2);
    EXPECT_EQ(bessel.poles[0], std::complex<double>(-1.5, 0.866));
    EXPECT_EQ(bessel.poles[1], std::complex<double>(-1.5, -0.866));
    EXPECT_EQ(bessel.numZeros, 0);

    IIRLayout butterworth;
    generateSPlaneHalfBandLowPass(IIRDesign::butterworth, 2, kNaNf, kNaNf, butterworth);
    // The order-2 Butterworth poles lie on the unit circle at ±135°, so both parts have magnitude
    // √0.5.
    EXPECT_NEAR(butterworth.poles[0].real(), -std::sqrt(0.5), 1e-15);
    EXPECT_NEAR(std::abs(butterworth.poles[0].imag()), std::sqrt(0.5), 1e-15);
}

TEST(IIRDesign, SafeMagnitude) {
    struct Row {
        double re, im, expected;
    };
    // The 1e300 and 1e-300 rows would overflow or underflow if the parts were squared directly, so
    // the result must come without forming plain squares. The 1e200 row's small part falls below
    // rounding.
    const Row rows[] = {
        {3, 4, 5},
        {-3, 4, 5},
        {0, 0, 0},
        {1e300, 1e300, std::sqrt(2.0) * 1e300},   // squares would overflow
        {1e-300, 1e-300, std::sqrt(2.0) * 1e-300}, // squares would underflow
        {1e200, 1.0, 1e200},                       // the small part is below rounding
        {0x1p501, 0x1p501, std::sqrt(2.0) * 0x1p501},
        {INFINITY, 1.0, INFINITY},
    };
    // EXPECT_DOUBLE_EQ allows 4 ulps and treats infinity as equal to itself, which covers the
    // infinite row.
    for (const Row& r : rows) EXPECT_DOUBLE_EQ(safeMagnitude({r.re, r.im}), r.expected) << r.re << "," << r.im;
    // A NaN part must give NaN, not infinity or zero; this is checked apart from the table because
    // DOUBLE_EQ never matches NaN.
    EXPECT_TRUE(std::isnan(safeMagnitude({NAN, 1.0})));
}

TEST(IIRDesignDeathTest, OrdersAndTypesTheLayoutCannotHold) {
    IIRLayout layout, digital;
    // Bessel is accepted only at order 2, and Butterworth only at orders 1 and 2.
    EXPECT_DEATH(generateSPlaneHalfBandLowPass(IIRDesign::bessel, 3, kNaNf, kNaNf, layout), "order 2");
    EXPECT_DEATH(generateSPlaneHalfBandLowPass(IIRDesign::bessel, 1, kNaNf, kNaNf, layout), "order 2");
    EXPECT_DEATH(generateSPlaneHalfBandLowPass(IIRDesign::butterworth, 4, kNaNf, kNaNf, layout), "orders 1 and 2");
    // A valid layout is built first, so the death below comes from the descriptor's type and not
    // from the layout.
    generateSPlaneHalfBandLowPass(IIRDesign::bessel, 2, kNaNf, kNaNf, layout);
    EXPECT_DEATH(poleFilterTransform(layout, digital, {2, IIRDesign::bessel, 2, 30.0f, kNaNf, kNaNf}, 44100.0),
                 "lowpass or highpass");
}

} // namespace
} // namespace velmor
