/*
 * Designs order-1 and order-2 recursive filters and runs them as a single biquad section.
 * generateSPlaneHalfBandLowPass places a unit-cutoff prototype's poles, plus zeros for chebyshev2,
 * in the s-plane. poleFilterTransform maps them to the z-plane for a cutoff, using matched-z for
 * Bessel and the prewarped bilinear transform otherwise, and adds zeros until they match the
 * poles. IIRFilter::generateCoefficients multiplies the roots out into the section and scales its
 * numerator to the layout's gain at normalW. Layouts hold at most two poles and two zeros, and
 * exceeding that is fatal.
 */
#include "velmor/dsp/iir.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "mivra/core/fatal.h"

namespace velmor {

namespace {

using Cplx = std::complex<double>;
constexpr double kPi = std::numbers::pi;

// Order-2 Bessel prototype: the roots of s^2 + 3s + 3, kept at the four digits they were tuned with.
constexpr double kBessel2Re = -1.5;
constexpr double kBessel2Im = 0.866;

void addConjugatePair(IIRLayout& layout, Cplx pole) {
    layout.addPole(pole);
    layout.addPole(std::conj(pole));
}

// Angle of the k-th Chebyshev pole pair, d = 1 - n, 3 - n, ...
double chebyshevAngle(int pair, int order) {
    // For order 2, pair 0 gives d = −1 and an angle of −π/4.
    int d = 1 - order + 2 * pair;
    return d * kPi / (2.0 * order);
}

// e = sqrt(10^(db/10) - 1) of a ripple or stopband in dB.
double chebyshevEpsilon(float db) { return std::sqrt(std::pow(10.0, db / 10.0) - 1.0); }

// Sinh and cosh of v = asinh(x) / n.
std::pair<double, double> chebyshevStretch(double x, int order) {
    double v = std::asinh(x) / order;
    return {std::sinh(v), std::cosh(v)};
}

// One biquad factor (1 + c1 z^-1 + c2 z^-2) from a pair of roots, or a single root.
void rootsToCoefficients(const Cplx* roots, int count, double& c1, double& c2) {
    // Each root r contributes the factor (1 − r z⁻¹). A complex root stands for its conjugate
    // pair, giving 1 − 2Re(r) z⁻¹ + |r|² z⁻²; in that case only roots[0] is read.
    if (count == 0) {
        c1 = c2 = 0;
    } else if (count == 1) {
        c1 = -roots[0].real();
        c2 = 0;
    } else if (roots[0].imag() != 0.0) {
        c1 = -2.0 * roots[0].real();
        c2 = std::norm(roots[0]);
    } else {
        c1 = -(roots[0].real() + roots[1].real());
        c2 = roots[0].real() * roots[1].real();
    }
}

} // namespace

void IIRLayout::addPole(std::complex<double> pole) {
    // The check runs before the write, so a third pole is fatal rather than writing past the
    // array.
    mivra::fatalUnless(numPoles < kCapacity, "IIR layout holds at most two poles");
    poles[numPoles++] = pole;
}

void IIRLayout::addZero(std::complex<double> zero) {
    mivra::fatalUnless(numZeros < kCapacity, "IIR layout holds at most two zeros");
    zeros[numZeros++] = zero;
}

void generateSPlaneHalfBandLowPass(IIRDesign design, int order, float rippleDb, float stopbandDb,
                                   IIRLayout& layout) {
    // The layout is reset first, so the add calls below start from empty.
    layout = IIRLayout{};
    layout.normalGain = 1.0;
    layout.normalW = 0.0;
    if (design == IIRDesign::bessel)
        mivra::fatalUnless(order == 2, "Bessel IIR design: only order 2 fits the layout");
    else
        mivra::fatalUnless(order == 1 || order == 2, "IIR design: only orders 1 and 2 fit the layout");
    bool odd = (order & 1) != 0;

    switch (design) {
    case IIRDesign::butterworth:
        for (int k = 1; k <= order / 2; ++k) {
            // For order 2, k = 1 gives an angle of 3π/4, which places the pole pair at −0.707 ±
            // 0.707i on the unit circle.
            double angle = (2 * k + order - 1) * kPi / (2.0 * order);
            addConjugatePair(layout, Cplx(std::cos(angle), std::sin(angle)));
        }
        if (odd) layout.addPole(Cplx(-1.0, 0.0));
        break;
    case IIRDesign::bessel:
        addConjugatePair(layout, Cplx(kBessel2Re, kBessel2Im));
        break;
    case IIRDesign::chebyshev1: {
        // The poles lie on an ellipse: the real parts are scaled by sinh v and the imaginary parts
        // by cosh v, with v = asinh(1/ε)/n.
        auto [sinhV, coshV] = chebyshevStretch(1.0 / chebyshevEpsilon(rippleDb), order);
        for (int k = 0; k < order / 2; ++k) {
            double angle = chebyshevAngle(k, order);
            addConjugatePair(layout, Cplx(-sinhV * std::cos(angle), coshV * std::sin(angle)));
        }
        if (odd) layout.addPole(Cplx(-sinhV, 0.0));
        break;
    }
    case IIRDesign::chebyshev2: {
        // The inverse design's epsilon is the reciprocal of the stopband's e: with asinh(1/e) the
        // stopband would be barely attenuated instead of down by stopbandDb.
        auto [sinhV, coshV] = chebyshevStretch(chebyshevEpsilon(stopbandDb), order);
        for (int k = 0; k < order / 2; ++k) {
            double angle = chebyshevAngle(k, order);
            Cplx u(-sinhV * std::cos(angle), coshV * std::sin(angle));
            // u/|u|² equals 1/conj(u), and the conjugate pair is added too, so the poles are the
            // reciprocals of the stretched ones.
            addConjugatePair(layout, u / std::norm(u));
            // Order 2, k = 0 gives 1/cos(π/4) ≈ 1.414, which places the zeros at ±1.414i.
            double zeroIm = 1.0 / std::cos((2 * k + 1) * kPi / (2.0 * order));
            layout.addZero(Cplx(0.0, zeroIm));
            layout.addZero(Cplx(0.0, -zeroIm));
        }
        if (odd) layout.addPole(Cplx(-1.0 / sinhV, 0.0));
        break;
    }
    default:
        break; // unknown designs leave the layout empty
    }
}

void poleFilterTransform(const IIRLayout& analog, IIRLayout& digital, IIRDescriptor descriptor,
                         double sampleRate) {
    mivra::fatalUnless(descriptor.type == lowpass || descriptor.type == highpass,
                       "IIR transform: type must be lowpass or highpass");
    bool high = descriptor.type == highpass;
    // The cutoff is expressed in cycles per sample; for example, 1000 Hz at 48000 Hz gives about
    // 0.0208.
    double w = descriptor.cutoffHz / sampleRate;

    digital = IIRLayout{};
    digital.normalGain = analog.normalGain;
    // A lowpass normalised at DC (0) becomes a highpass normalised at Nyquist (π).
    digital.normalW = high ? kPi - analog.normalW : analog.normalW;

    // A highpass at w is the lowpass at 0.5 - w with z replaced by -z.
    double sign = high ? -1.0 : 1.0;
    if (descriptor.design == IIRDesign::bessel) {
        // Each root maps as z = sign·exp(2π·w′·s), where w′ is w for a lowpass and 0.5 − w for a
        // highpass. For example, at 1000/48000 the pole −1.5 + 0.866i lands at radius ≈ 0.822.
        double scale = 2.0 * kPi * (high ? 0.5 - w : w);
        for (int i = 0; i < analog.numPoles; ++i) digital.addPole(sign * std::exp(scale * analog.poles[i]));
        for (int i = 0; i < analog.numZeros; ++i) digital.addZero(sign * std::exp(scale * analog.zeros[i]));
    } else {
        // Prewarping makes the cutoff exact; 1/tan(πw) equals tan(π(0.5 − w)), which is the
        // mirrored lowpass. For example, at 1000/48000 g ≈ 0.0656 and s = −1 maps to ≈ 0.877.
        double g = high ? 1.0 / std::tan(kPi * w) : std::tan(kPi * w);
        auto bilinear = [g, sign](Cplx s) { return sign * ((1.0 + g * s) / (1.0 - g * s)); };
        for (int i = 0; i < analog.numPoles; ++i) digital.addPole(bilinear(analog.poles[i]));
        for (int i = 0; i < analog.numZeros; ++i) digital.addZero(bilinear(analog.zeros[i]));
    }
    // Zeros at infinity land on Nyquist for a lowpass, on DC for a highpass.
    while (digital.numZeros < digital.numPoles) digital.addZero(Cplx(-sign, 0.0));
}

double safeMagnitude(std::complex<double> z) {
    constexpr double kHuge = 0x1p500, kTiny = 0x1p-450;
    constexpr double kScaleDown = 0x1p-600, kScaleUp = 0x1p600;
    constexpr double kEpsilon = 0x1p-52;
    double big = std::fabs(z.real()), small = std::fabs(z.imag());
    if (big < small) std::swap(big, small);
    double unscale = 1.0;
    if (big > kHuge) {
        big *= kScaleDown;
        small *= kScaleDown;
        unscale = kScaleUp;
    } else if (big < kTiny) {
        big *= kScaleUp;
        small *= kScaleUp;
        unscale = kScaleDown;
    }
    // Below big·2⁻⁵², small² cannot change big² in double precision, so the square root is
    // skipped. The scale factors are powers of two and add no rounding.
    if (small < big * kEpsilon) return big * unscale;
    return std::sqrt(big * big + small * small) * unscale;
}

void IIRFilter::generateCoefficients(const IIRLayout& layout) {
    // One or two poles make one section; an empty layout makes none.
    numSections = (layout.numPoles + 1) / 2;
    section = Section{};
    state = State{};
    // With no section, nextBuffer passes its input straight through.
    if (numSections == 0) return;
    rootsToCoefficients(layout.poles, layout.numPoles, section.a1, section.a2);
    rootsToCoefficients(layout.zeros, layout.numZeros, section.b1, section.b2);
    section.b0 = 1.0;

    // The filter's response is taken at normalW, converted to cycles per sample, and the numerator
    // is divided by its magnitude. For a lowpass normalised at DC this sets b0 + b1 + b2 equal to
    // 1 + a1 + a2, giving unity DC gain.
    double scale = layout.normalGain / safeMagnitude(response(layout.normalW / (2.0 * kPi)));
    section.b0 *= scale;
    section.b1 *= scale;
    section.b2 *= scale;
}

std::complex<double> IIRFilter::response(double frequency) const {
    // z1 is z⁻¹ on the unit circle at the given frequency.
    Cplx z1 = std::polar(1.0, -2.0 * kPi * frequency);
    Cplx z2 = z1 * z1;
    Cplx num(1.0, 0.0), den(1.0, 0.0);
    for (int s = 0; s < numSections; ++s) {
        num *= section.b0 + section.b1 * z1 + section.b2 * z2;
        den *= 1.0 + section.a1 * z1 + section.a2 * z2;
    }
    return num / den;
}

void IIRFilter::nextBuffer(float input, float* output, int frames) {
    if (numSections == 0) {
        for (int i = 0; i < frames; ++i) output[i] = input;
        return;
    }
    // The section and state are worked on as locals and written back once, after the loop.
    const Section c = section;
    State s = state;
    // The input is the same value every frame, so after two frames x1 and x2 both hold it.
    double x = input;
    for (int i = 0; i < frames; ++i) {
        double y = c.b0 * x + c.b1 * s.x1 + c.b2 * s.x2 - c.a1 * s.y1 - c.a2 * s.y2;
        s.x2 = s.x1;
        s.x1 = x;
        s.y2 = s.y1;
        s.y1 = y;
        output[i] = static_cast<float>(y);
    }
    state = s;
}

void IIRFilter::prime(float target) {
    if (numSections == 0) return;
    double r = target;
    // At rest every output is r and every input is s, so r(1 + a1 + a2) = s(b0 + b1 + b2). With
    // unity DC gain this makes s equal to r.
    double s = r * (1.0 + section.a1 + section.a2) / (section.b0 + section.b1 + section.b2);
    state = State{s, s, r, r};
}

IIRFilter designBesselLowpass(double sampleRate, float cutoffHz) {
    // NaN ripple and stopband values are passed because the Bessel path reads neither of them.
    constexpr float kNaNf = std::numeric_limits<float>::quiet_NaN();
    IIRLayout analog, digital;
    generateSPlaneHalfBandLowPass(IIRDesign::bessel, 2, kNaNf, kNaNf, analog);
    poleFilterTransform(analog, digital, IIRDescriptor{lowpass, IIRDesign::bessel, 2, cutoffHz, kNaNf, kNaNf},
                        sampleRate);
    IIRFilter filter;
    filter.generateCoefficients(digital);
    return filter;
}

} // namespace velmor
