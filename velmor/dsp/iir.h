#pragma once
// Recursive filters of at most order 2 (one biquad section), designed along the analog-prototype
// route: the poles and zeros of a unit-cutoff prototype in the s-plane (`IIRLayout`), mapped to
// the z-plane for a cutoff and sample rate, paired into one section of coefficients and scaled to
// the wanted gain at a reference frequency.
//
// The engine uses them to smooth control values: a slice's target, held constant, is fed through
// an order-2 Bessel lowpass (`Smoother`). Design runs in resets and allocates nothing; processing
// keeps four doubles of state.

#include <complex>
#include <cstdint>
#include <limits>

namespace velmor {

enum class IIRDesign : int32_t { butterworth = 0, bessel = 1, chebyshev1 = 2, chebyshev2 = 3 };

enum IIRType : int32_t { lowpass = 0, highpass = 1 };

struct IIRDescriptor {
    int32_t type;       // IIRType
    IIRDesign design;
    int32_t order;
    float cutoffHz;
    float rippleDb;     // chebyshev1 only
    float stopbandDb;   // chebyshev2 only
};

// Poles and zeros of one order-2 design, with the gain it must have at `normalW`.
struct IIRLayout {
    static constexpr int kCapacity = 2;
    static constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

    int32_t numZeros = 0;
    int32_t numPoles = 0;
    double normalGain = 0.0; // wanted gain at normalW
    double normalW = 1.0;    // reference angular frequency, radians per sample (0 = DC)
    std::complex<double> poles[kCapacity] = {{kNaN, kNaN}, {kNaN, kNaN}};
    std::complex<double> zeros[kCapacity] = {{kNaN, kNaN}, {kNaN, kNaN}};

    void addPole(std::complex<double> pole);
    void addZero(std::complex<double> zero);
};

// The unit-cutoff lowpass prototype of `design` and `order` into `layout`, normalised to gain 1
// at DC. Orders that the layout cannot hold (anything but 1 and 2; Bessel only 2) are fatal.
void generateSPlaneHalfBandLowPass(IIRDesign design, int order, float rippleDb, float stopbandDb,
                                   IIRLayout& layout);

// Maps a prototype to the z-plane for the descriptor's type and cutoff at `sampleRate`: matched-z
// for Bessel lowpasses, the prewarped bilinear transform otherwise. A type other than lowpass or
// highpass is fatal.
void poleFilterTransform(const IIRLayout& analog, IIRLayout& digital, IIRDescriptor descriptor,
                         double sampleRate);

// |z| without overflow or underflow in the squares.
double safeMagnitude(std::complex<double> z);

struct IIRFilter {
    struct Section {
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0; // a0 = 1
    };
    struct State {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    };

    int32_t numSections = 0; // 1 for orders 1 and 2
    Section section;
    State state;

    // Pairs the layout's poles and zeros into the section and scales it to the layout's gain.
    void generateCoefficients(const IIRLayout& layout);

    // H(e^(i 2 pi frequency)), frequency in cycles per sample.
    std::complex<double> response(double frequency) const;

    // Filters `frames` samples of the constant `input` (direct form I in double precision).
    void nextBuffer(float input, float* output, int frames);

    // Sets the state so that the filter already rests at `target`.
    void prime(float target);
};

// {lowpass, bessel, order 2, cutoffHz} at `sampleRate`, with zeroed state.
IIRFilter designBesselLowpass(double sampleRate, float cutoffHz);

// A control-value smoother: an order-2 Bessel lowpass fed with a slice's target value. Its first
// use ever starts at the target; after a later `initialize` it rises from 0 along the step
// response, so a reset engine fades its gains in.
struct Smoother {
    static constexpr float kCutoffHz = 30.0f;

    IIRFilter filter;
    bool primed = false;

    // Designs the filter and zeroes its state; `primed` is kept.
    void initialize(double sampleRate, float cutoffHz = kCutoffHz) { filter = designBesselLowpass(sampleRate, cutoffHz); }

    // Writes `frames` smoothed values of `target` into `output`.
    void nextBuffer(float target, float* output, int frames) {
        if (!primed) {
            filter.prime(target);
            primed = true;
        }
        filter.nextBuffer(target, output, frames);
    }
};

} // namespace velmor
