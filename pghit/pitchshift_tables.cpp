// Per-bin tuning tables of the pitch shifter and its spectral envelope estimate.
//
// Every curve is a function of the bin's MIDI note. The curves were tuned by ear and measurement;
// their constants are kept to the digit. Tables are built in extended precision with the library
// exp and log, and only when the configuration changes; the envelope runs per frame in single
// precision.

#include <algorithm>
#include <cmath>

#include "pghit/binsmoothing.h"
#include "pghit/pitchshift.h"

namespace pghit {

namespace {

constexpr long double kLog2E = 1.4426950408889634074L;
constexpr float kKnots[7] = {11.5f, 30.5f, 51.0f, 70.0f, 90.0f, 110.0f, 130.0f};

// Time constants and bin spreads in these tables are scaled by this to become bin counts.
constexpr double kBinSpread = 0.0595;

// One-pole smoothing coefficient for a time constant of T steps: 1 - exp(-1/T), in double.
// T = 0 (bin 0) gives 1; so does a non-positive T, which no real bin reaches.
float coefficientFor(double T) { return T > 0.0 ? float(1.0 - std::exp(-1.0 / T)) : 1.0f; }

// v0 x ratio^t, evaluated as 2^(ln(ratio) x t x log2 e) in extended precision.
long double geometricStep(long double v0, long double ratio, long double t) {
    return v0 * std::exp2(std::log(ratio) * t * kLog2E);
}

// Geometric interpolation through values at notes 11.5, 51, 90 and 130, extrapolating at both ends.
long double geometricFour(float note, const float (&values)[4]) {
    static constexpr float knots[4] = {11.5f, 51.0f, 90.0f, 130.0f};
    int s = note < knots[1] ? 0 : (note < knots[2] ? 1 : 2);
    long double t = (long double)(note - knots[s]) / (long double)(knots[s + 1] - knots[s]);
    return geometricStep(values[s], (long double)values[s + 1] / (long double)values[s], t);
}

// Segment of the seven knots holding `note` (the end segments extend outward), and the
// fraction of the way through it.
int knotSegment(float note, long double& t) {
    int s = 0;
    while (s < 5 && note >= kKnots[s + 1]) ++s;
    t = (long double)(note - kKnots[s]) / (long double)(kKnots[s + 1] - kKnots[s]);
    return s;
}

// Piecewise-linear curve over the seven knots: start + slope x t in each segment.
struct LinearSegment {
    float start;
    float slope;
};
float piecewiseLinear(float note, const LinearSegment (&segments)[6]) {
    long double t;
    int s = knotSegment(note, t);
    return float(segments[s].start + segments[s].slope * t);
}

} // namespace

float mapSepticonstLog(float note, const float (&values)[7], float scale) {
    long double t;
    int s = knotSegment(note, t);
    long double ratio = (long double)values[s + 1] / (long double)values[s];
    return float((long double)scale * geometricStep(values[s], ratio, t));
}

void computeConstantTables(float* horizontalWeight, float* propagation, float* verticalAdditive,
                           float* transientWeights, float* transientCoefficients, float* verticalHold,
                           float* verticalGain, float* note, int fftSize, int binCount, float sampleRate, int hop,
                           int engine) {
    const bool i2 = engine == 1;
    const double frameRate = double(sampleRate) / double(hop);

    static constexpr float kHorizontalI2[4] = {0.06606245f, 0.05924884f, 0.052138977f, 0.05865635f};
    static constexpr float kHorizontalI1[4] = {0.06186912f, 0.055488f, 0.04882944f, 0.05493312f};
    const float spreadI2[7] = {2.5567863f, 2.394f, 1.6251858f, 0.615f, 0.06265843f, 0.06f, 0.02189492f};
    const float spreadI1[7] = {2.5567863f, 2.394f, 1.6251858f, 0.615f, 0.03132921f, 0.03f, 0.01990447f};
    const float keepI2[7] = {0.963888f, 0.963888f, 0.963888f, 0.963888f, 0.963884f, 0.974491f, 0.98532701f};
    const float keepI1[7] = {0.963888f, 0.963888f, 0.963888f, 0.963888f, 0.96388799f, 0.96388799f, 0.96388799f};
    static constexpr float kTransientCurve[7] = {0.0913055f, 0.13270225f, 0.47825238f, 0.428162f,
                                                 0.371978f,  0.759425f,   1.9667721f};
    static constexpr float kTransientSmoothing[7] = {4.835472f, 1.7425745f, 0.39795792f, 0.092664f,
                                                     0.012253f, 0.003895f,  0.00068f};
    static constexpr float kHoldTime[7] = {0.2929845f,   0.12220008f,   0.09326f,    0.07116983f,
                                           0.015744701f, 0.0098382635f, 0.009091709f};
    static constexpr float kHoldLevel[7] = {1.7575f, 0.90692f, 0.76415235f, 0.7301298f,
                                            0.47961512f, 0.6496515f, 0.5038498f};

    for (int i = 0; i < binCount; ++i) {
        float frequency = float(i) * sampleRate / float(fftSize);
        long double relative = ((long double)frequency + 0.01L) / 440.0L;
        const float n = float(69.0L + 12.0L * std::log2(relative));
        note[i] = n;

        // How long a partial's phase keeps continuing, in seconds.
        long double tau = n < 51.0f   ? geometricStep(3.4928L, 0.08351466L, (n - 11.5L) / 39.5L)
                          : n < 90.0f ? geometricStep(0.2917L, 0.9468632L, (n - 51.0L) / 39.0L)
                                      : geometricStep(0.2762L, 0.27154237L, (n - 90.0L) / 40.0L);
        long double weight = geometricFour(n, i2 ? kHorizontalI2 : kHorizontalI1);
        horizontalWeight[i] = float((long double)coefficientFor(double(tau * frameRate)) * weight);

        float spread = mapSepticonstLog(n, i2 ? spreadI2 : spreadI1, 1.0f);
        float keep = mapSepticonstLog(n, i2 ? keepI2 : keepI1, 1.0f);
        propagation[i] = coefficientFor(double(i) * kBinSpread * double(spread)) * keep;

        long double additive = n < 51.0f
                                   ? geometricStep(1.6929757595062256L, 0.7103020548820496L / 1.6929757595062256L,
                                                   (n - 11.5L) / 39.5L)
                               : n < 90.0f ? geometricStep(0.7103020548820496L, 2.982645L / 0.7103020548820496L,
                                                           (n - 51.0L) / 39.0L)
                                           : geometricStep(2.982645L, 0.8223483L, (n - 90.0L) / 40.0L);
        verticalAdditive[i] = float(additive);

        transientWeights[i] = 0.09563266944f / mapSepticonstLog(n, kTransientCurve, i2 ? 0.013681f : 0.96f);
        transientCoefficients[i] =
            i == 0 ? 0.1f : coefficientFor(double(i) * kBinSpread * double(mapSepticonstLog(n, kTransientSmoothing, 1.0f)));

        // Refilled on every build: multiplying the previous table would compound it toward 0.
        verticalHold[i] = 1.0f;
        verticalHold[i] *= float(std::exp(-1.0 / (frameRate * double(mapSepticonstLog(n, kHoldTime, 1.0f)))));
        verticalHold[i] *= mapSepticonstLog(n, kHoldLevel, 1.0f);

        verticalGain[i] = i2 ? 1.35f : 1.34124994f;
    }
}

float formantWeightCurve(float note) {
    static constexpr LinearSegment kFormantWeight[6] = {
        {0.5f, 0.7211f}, {1.2211f, 2.1388998f}, {3.36f, -0.5109999f},
        {2.849f, -0.6364999f}, {2.2125f, -2.2125f}, {0.0f, 0.0f}};
    return piecewiseLinear(note, kFormantWeight);
}

void computeConstantTablesForEstimation(float* formantWeight, float* envelopeDecay, float* envelopeSmoothing,
                                        const float* note, int binCount) {
    static constexpr LinearSegment kDecayTime[6] = {
        {7.28308f, -3.5418768f},      {3.7412033f, 1.412808f},       {5.1540112f, -4.763941f},
        {0.3900706f, -0.054320812f}, {0.33574978f, -0.11983551f}, {0.21591426f, 1.5274222f}};
    static constexpr LinearSegment kSmoothingTime[6] = {
        {1.3923f, -0.22769761f},  {1.1646024f, -0.76332986f}, {0.40127254f, -0.32966852f},
        {0.071604f, 0.01514928f}, {0.08675328f, 1.1933467f},  {1.2801f, -0.38504994f}};
    for (int i = 0; i < binCount; ++i) {
        const float n = note[i];
        formantWeight[i] = std::clamp(formantWeightCurve(n), 0.0f, 1.0f);
        envelopeDecay[i] = i == 0 ? 1.0f : coefficientFor(double(i) * kBinSpread * double(piecewiseLinear(n, kDecayTime)));
        envelopeSmoothing[i] =
            i == 0 ? 1.0f : coefficientFor(double(i) * kBinSpread * double(piecewiseLinear(n, kSmoothingTime)));
    }
}

void PitchShifter::estimateSpectralEnvelope(const Complex* spectrum, float* envelope, float* previous, float* power,
                                            float frameRate, int binCount) {
    holdEnvelopePeaks(spectrum, envelope, previous, power, binCount);
    smoothAcrossBins(envelope, tables_.envelopeSmoothing, binCount);
    followEnvelope(envelope, previous, frameRate, binCount);
}

void PitchShifter::estimateSpectralEnvelopePair(const Complex* const* spectra, float* const* envelopes,
                                                float* const* previous, float* const* power, float frameRate,
                                                int binCount) {
    for (int c = 0; c < 2; ++c) holdEnvelopePeaks(spectra[c], envelopes[c], previous[c], power[c], binCount);
    smoothPairAcrossBins(envelopes[0], envelopes[1], tables_.envelopeSmoothing, binCount);
    for (int c = 0; c < 2; ++c) followEnvelope(envelopes[c], previous[c], frameRate, binCount);
}

// The previous envelope is kept in `previous`; the new one starts as the weighted power with
// its peaks held: each bin is at least its neighbours' power times the decay.
void PitchShifter::holdEnvelopePeaks(const Complex* spectrum, float* envelope, float* previous, float* power,
                                     int binCount) {
    std::copy_n(envelope, binCount, previous);
    binloops::tiltedPower(spectrum, power, binCount);
    binloops::peakHold(power, tables_.envelopeDecay, envelope, binCount);
}

// Smoothing in time toward the new envelope.
void PitchShifter::followEnvelope(float* envelope, const float* previous, float frameRate, int binCount) {
    const float follow = 1.0f - std::exp(-1.0f / (frameRate * 0.080324999988f));
    binloops::followEnvelope(envelope, previous, follow, binCount);
}

} // namespace pghit
