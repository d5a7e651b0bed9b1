// The bin loops, written once on a lane type F (float for one bin, or a vector) and run on
// four-float vectors with a tail of single bins. Every formula keeps the order of operations of
// its one-bin form (the tail is that form), so vector and tail give the same bits.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "pghit/binloops.h"
#include "pghit/fastmath.h"
#include "pghit/pitchshift.h"
#include "pghit/simd.h"

namespace pghit {
namespace {

using simd::ComplexOf;
using simd::IndexOf;
using simd::select;

template <typename F>
[[gnu::always_inline]] inline F loadF(const float* p) {
    return simd::load<F>(p);
}
[[gnu::always_inline]] inline const float* floats(const Complex* z) { return &z->re; }
[[gnu::always_inline]] inline float* floats(Complex* z) { return &z->re; }

// Runs body(lanes, i) over bins [begin, end): vectors of V while they fit, then single bins.
template <typename V, typename Body>
[[gnu::always_inline]] inline void overBins(int begin, int end, Body&& body) {
    constexpr int L = simd::kLanesOf<V>;
    int i = begin;
    for (; i + L <= end; i += L) body(V{}, i);
    for (; i < end; ++i) body(0.0f, i);
}

// --- Phase decisions ---------------------------------------------------------------------

// The first decision from the continuation and weights: horizontal or vertical, whichever
// weighs more once the coherence of the continuation is taken into account.
constexpr float kCoherenceThreshold = 0.019f; // a weight below this fraction of the other's gets no coherence factor

template <typename F>
[[gnu::always_inline]] inline void firstDecision(const PredictionArrays& a, int i, F predictedRe, F H, F V) {
    using I = IndexOf<F>;
    const F k = predictedRe * a.coherence + 1.0f;
    const F one = simd::constant<F>(1.0);
    const F Fh = select(kCoherenceThreshold * H < V, k, one) * H;
    const F Fv = select(kCoherenceThreshold * V < H, k, one) * V;
    const auto horizontal = Fh >= Fv;
    simd::store(a.kind + i, select(horizontal, simd::constant<I>(PitchShifter::kHorizontal),
                                   simd::constant<I>(PitchShifter::kVertical)));
    simd::store(a.weight + i, select(horizontal, H, V));
    simd::store(a.priority + i, select(horizontal, Fh, Fv));
}

// The correction continued by `shift` bins of phase, the weights H and V and the first decision
// of the bins at i, whose sources are `src`.
template <typename F>
[[gnu::always_inline]] inline void continueAndWeigh(const PredictionArrays& a, int i, F shift, IndexOf<F> src) {
    const ComplexOf<F> c = simd::loadComplex<F>(floats(a.C + i));
    const SinCosOf<F> advance = sinCosOf(shift * a.phaseStep);
    const F predictedRe = c.re * advance.c - c.im * advance.s;
    const F predictedIm = c.re * advance.s + c.im * advance.c;
    const F H = simd::gather<F>(a.horizontalTable, src) * loadF<F>(a.Q + i) * a.G;
    F V = loadF<F>(a.P + i) * loadF<F>(a.t + i);
    V = select((c.re == 1.0f) & (c.im == 0.0f), V * loadF<F>(a.verticalHold + i), V);
    simd::store(a.predictedRe + i, predictedRe);
    simd::store(a.predictedIm + i, predictedIm);
    simd::store(a.H + i, H);
    simd::store(a.V + i, V);
    simd::store(a.src + i, src);
    firstDecision<F>(a, i, predictedRe, H, V);
}

template <typename V>
void predictLanes(const PredictionArrays& a, bool frequencyKnown, int count) {
    overBins<V>(0, count, [&](auto lanes, int i) __attribute__((always_inline)) {
        using F = decltype(lanes);
        const F position = simd::indexOf<F>(i) + 0.5f - loadF<F>(a.d + i);
        const IndexOf<F> src = simd::clampedIndex(position, a.last);
        // The analysis phase of the bin advances at its partial's frequency f; the output must
        // advance at ratio x f, so the correction continues by (ratio - 1) f. Without a measured
        // frequency, by the whole-bin displacement.
        const auto measured = (position < float(count)) & (frequencyKnown ? -1 : 0);
        const F shift = select(measured, a.ratioMinusOne * simd::gather<F>(a.frequency, src), loadF<F>(a.d + i));
        continueAndWeigh<F>(a, i, shift, src);
    });
}

template <typename V>
void predictOneLanes(const PredictionArrays& a, int bin, float shift, int32_t source) {
    continueAndWeigh<float>(a, bin, shift, source);
}

template <typename V>
void applyPhasorsLanes(const Complex* resampled, const Complex* C, const float* g, Complex* out, int count) {
    overBins<V>(0, count, [&](auto lanes, int i) __attribute__((always_inline)) {
        using F = decltype(lanes);
        const ComplexOf<F> y = simd::loadComplex<F>(floats(resampled + i));
        const ComplexOf<F> c = simd::loadComplex<F>(floats(C + i));
        const F gain = loadF<F>(g + i);
        simd::storeComplex<F>(floats(out + i),
                              {(y.re * c.re - y.im * c.im) * gain, (y.re * c.im + y.im * c.re) * gain});
    });
}

// --- Transientness -------------------------------------------------------------------------

template <typename V>
void sampleCostLanes(float* out, const float* cost, const float* displacement, int count) {
    const int last = count - 1;
    overBins<V>(0, count, [&](auto lanes, int i) __attribute__((always_inline)) {
        using F = decltype(lanes);
        const F p = simd::indexOf<F>(i) - loadF<F>(displacement + i);
        const IndexOf<F> j = simd::clampedIndex(p, last);
        F frac = p - simd::toFloat(j);
        frac = select(frac < 0.0f, simd::constant<F>(0.0), select(1.0f < frac, simd::constant<F>(1.0), frac));
        F here, above; // cost[j] and cost[min(j + 1, last)]
        if constexpr (simd::kIsScalar<F>) {
            here = cost[j];
            above = cost[std::min(j + 1, last)];
        } else {
            // Both from one load at min(j, last - 1) (vectors run only when count >= 4).
            const auto pair = simd::gatherPair(cost, simd::minimum(j, last - 1));
            here = select(j < last, pair.first, pair.second);
            above = pair.second;
        }
        simd::store(out + i, (1.0f - frac) * here + frac * above);
    });
}

template <typename V>
void weighTransientnessLanes(float* out, const float* weights, float boost, int count) {
    overBins<V>(0, count, [&](auto lanes, int i) __attribute__((always_inline)) {
        using F = decltype(lanes);
        simd::store(out + i, 1.0f - loadF<F>(out + i) * loadF<F>(weights + i) * boost);
    });
}

// --- Resampling, formants, stereo link -------------------------------------------------------

template <typename V>
void resampleLanes(const Complex* source, float ratio, float gain, float pull, int half, Complex* out,
                   float* displacement, int count) {
    overBins<V>(0, count, [&](auto lanes, int i) __attribute__((always_inline)) {
        using F = decltype(lanes);
        using I = IndexOf<F>;
        const F position = simd::indexOf<F>(i);
        const F x = position / ratio;
        const F m = x + (simd::toFloat(simd::truncate(x + 0.5f)) - x) * pull;
        simd::store(displacement + i, position - m);
        const I j = simd::truncate(m);
        const F f = m - simd::toFloat(j);
        // Bins above N/2 do not exist in a real spectrum: they count as 0. Bins j and j + 1 come
        // in one load; where j + 1 is above N/2 (or j is), the bin read is dropped.
        const F zero = simd::constant<F>(0.0);
        const auto pair = simd::gatherComplexPair<F>(floats(source), simd::minimum(j, half));
        const ComplexOf<F> a = pair.first, b = pair.second;
        const auto aIn = j <= half, bIn = j + 1 <= half;
        const F aRe = select(aIn, a.re, zero), aIm = select(aIn, a.im, zero);
        const F bRe = select(bIn, b.re, zero), bIm = select(bIn, b.im, zero);
        simd::storeComplex<F>(floats(out + i),
                              {((1.0f - f) * aRe + f * bRe) * gain, ((1.0f - f) * aIm + f * bIm) * gain});
    });
}

template <typename V>
void correctFormantLanes(Complex* spectrum, const float* envelope, const float* weight, float formantRatio,
                         float amount, int count) {
    if (count < 2) return; // one bin has no envelope value to compare with
    const float lastPosition = float(count - 1);
    overBins<V>(0, count, [&](auto lanes, int i) __attribute__((always_inline)) {
        using F = decltype(lanes);
        const F p = simd::indexOf<F>(i) / formantRatio;
        const auto compared = p < lastPosition; // else no envelope value to compare with
        const IndexOf<F> j = simd::truncate(select(compared, p, simd::constant<F>(0.0)));
        const F f = p - simd::toFloat(j);
        F here, above; // envelope[j] and envelope[j + 1], j + 1 < count
        if constexpr (simd::kIsScalar<F>) {
            here = envelope[j];
            above = envelope[j + 1];
        } else {
            const auto pair = simd::gatherPair(envelope, j);
            here = pair.first;
            above = pair.second;
        }
        const F e = (1.0f - f) * here + f * above;
        const F h = 2.951056f * e / (1.951056f * e + loadF<F>(envelope + i));
        const F factor = 1.0f - amount + amount * (h + (1.0f - h) * (1.0f - loadF<F>(weight + i)));
        const ComplexOf<F> z = simd::loadComplex<F>(floats(spectrum + i));
        simd::storeComplex<F>(floats(spectrum + i),
                              {select(compared, z.re * factor, z.re), select(compared, z.im * factor, z.im)});
    });
}

template <typename V>
void linkLanes(const float* x0, const float* x1, float* y0, float* y1, float own, float other, int n) {
    overBins<V>(0, n, [&](auto lanes, int k) __attribute__((always_inline)) {
        using F = decltype(lanes);
        const F a = loadF<F>(x0 + k), b = loadF<F>(x1 + k);
        simd::store(y0 + k, own * a + other * b);
        simd::store(y1 + k, other * a + own * b);
    });
}

template <typename V>
void powerLanes(const Complex* y, float* out, float floor, int count) {
    overBins<V>(0, count, [&](auto lanes, int i) __attribute__((always_inline)) {
        using F = decltype(lanes);
        const ComplexOf<F> z = simd::loadComplex<F>(floats(y + i));
        simd::store(out + i, z.re * z.re + z.im * z.im + floor);
    });
}

template <typename V>
void scaleLanes(float* x, float gain, int n) {
    overBins<V>(0, n, [&](auto lanes, int k) __attribute__((always_inline)) {
        using F = decltype(lanes);
        simd::store(x + k, loadF<F>(x + k) * gain);
    });
}

// std::max, one value after the other: a NaN never becomes the peak, and of equal values the
// first stays.
template <typename V>
float peakLanes(const float* x, float start, int count) {
    V best = simd::constant<V>(start);
    int i = 0;
    constexpr int L = simd::kLanesOf<V>;
    for (; i + L <= count; i += L) {
        const V v = loadF<V>(x + i);
        best = select(best < v, v, best);
    }
    float result = start;
    for (int l = 0; l < L; ++l) result = result < best[l] ? best[l] : result;
    for (; i < count; ++i) result = result < x[i] ? x[i] : result;
    return result;
}

// --- Phase of complex values -------------------------------------------------------------

// atan2 by an odd polynomial of the smaller-over-larger component ratio; every choice is a lane
// select decided on the bit patterns (magnitudes of floats order as their bits).
template <typename F>
[[gnu::always_inline]] inline F polynomialArg(F re, F im) {
    using I = IndexOf<F>;
    constexpr float kPi = 3.14159265358979f;
    constexpr float kHalfPi = 1.57079632679490f;
    const I signBit = simd::constant<I>(int32_t(0x80000000u)), magnitudeBits = simd::constant<I>(0x7fffffff);
    const I reBits = reinterpret_cast<I>(re), imBits = reinterpret_cast<I>(im);
    const I reMagnitude = reBits & magnitudeBits, imMagnitude = imBits & magnitudeBits;
    const auto reLarger = reMagnitude >= imMagnitude;
    const F num = select(reLarger, im, re);
    const F den = select(reLarger, re, im);
    const auto zero = (reMagnitude | imMagnitude) == 0; // phase 0
    const F r = select(zero, simd::constant<F>(0.0), num / select(zero, simd::constant<F>(1.0), den));
    const F r2 = r * r;
    const F z =
        r * (0.99997723f +
             r2 * (-0.33262348f + r2 * (0.19354346f + r2 * (-0.11643287f + r2 * (0.05265332f - 0.0117212f * r2)))));
    const I rSign = reinterpret_cast<I>(r) & signBit;
    const F halfPi = reinterpret_cast<F>(reinterpret_cast<I>(simd::constant<F>(kHalfPi)) | rSign); // copysign
    const F angle = select(reLarger, z, halfPi - z);
    const F pi = reinterpret_cast<F>(reinterpret_cast<I>(simd::constant<F>(kPi)) | (imBits & signBit));
    const auto reNegative = (reBits < 0) & (reMagnitude != 0); // below zero, -0 excluded
    return select(reNegative, angle + pi, angle);
}

template <typename V>
void complexArgLanes(const Complex* values, float* out, int count) {
    constexpr int L = simd::kLanesOf<V>;
    const int blocked = count - count % 8;
    for (int k = 0; k < blocked; k += L) {
        const ComplexOf<V> z = simd::loadComplex<V>(floats(values + k));
        simd::store(out + k, polynomialArg<V>(z.re, z.im));
    }
    for (int k = blocked; k < count; ++k) out[k] = std::atan2(values[k].im, values[k].re);
}

// --- Centre of gravity and bin frequencies -------------------------------------------------

// out[k] = X[k + 2] conj(X[k]), or 1 where X[k] is exactly 0.
template <typename V>
void phaseAcrossBinsLanes(const Complex* spectrum, Complex* out, int count) {
    overBins<V>(0, count, [&](auto lanes, int k) __attribute__((always_inline)) {
        using F = decltype(lanes);
        const ComplexOf<F> below = simd::loadComplex<F>(floats(spectrum + k));
        const ComplexOf<F> above = simd::loadComplex<F>(floats(spectrum + k + 2));
        const auto zero = (below.re == 0.0f) & (below.im == 0.0f);
        const F re = above.re * below.re + above.im * below.im;
        const F im = above.im * below.re - above.re * below.im;
        simd::storeComplex<F>(floats(out + k),
                              {select(zero, simd::constant<F>(1.0), re), select(zero, simd::constant<F>(0.0), im)});
    });
}

template <typename V>
void costOfTimeLanes(float* cost, float toTime, float late, float early, int count) {
    overBins<V>(0, count, [&](auto lanes, int k) __attribute__((always_inline)) {
        using F = decltype(lanes);
        F t = loadF<F>(cost + k) * toTime;
        t = select(t >= 0.0f, t / late, t / early);
        const F t2 = t * t;
        simd::store(cost + k, 18.832676f * t2 * t2 - 0.32501656f);
    });
}

// out[k] = X[k] conj(previous[k]); previous receives X.
template <typename V>
void phaseAcrossFramesLanes(const Complex* spectrum, Complex* previous, Complex* out, int count) {
    overBins<V>(0, count, [&](auto lanes, int k) __attribute__((always_inline)) {
        using F = decltype(lanes);
        const ComplexOf<F> x = simd::loadComplex<F>(floats(spectrum + k));
        const ComplexOf<F> p = simd::loadComplex<F>(floats(previous + k));
        simd::storeComplex<F>(floats(out + k), {x.re * p.re + x.im * p.im, x.im * p.re - x.re * p.im});
        simd::storeComplex<F>(floats(previous + k), x);
    });
}

// The phase advance of each bin over the hop (in `frequency`) into its frequency in bins.
template <typename V>
void frequencyOfPhaseLanes(float* frequency, int fftSize, int hop, int count) {
    constexpr float kPi = 3.14159265358979f;
    const int32_t mask = fftSize - 1;
    const float binPhase = 2.0f * kPi / float(fftSize);
    const float toBins = float(fftSize) / (2.0f * kPi * float(hop));
    overBins<V>(0, count, [&](auto lanes, int k) __attribute__((always_inline)) {
        using F = decltype(lanes);
        using I = IndexOf<F>;
        using U = simd::UnsignedOf<F>;
        // The bin's own advance over the hop, reduced exactly: N divides 2^32.
        const U n = U(simd::truncate(simd::indexOf<F>(k)));
        const I wrapped = I((n * uint32_t(hop)) & uint32_t(mask));
        const F own = simd::toFloat(wrapped) * binPhase;
        F deviation = loadF<F>(frequency + k) - own; // (-3 pi, pi]
        deviation += select(deviation <= -kPi, simd::constant<F>(2.0f * kPi), simd::constant<F>(0.0));
        simd::store(frequency + k, simd::indexOf<F>(k) + deviation * toBins);
    });
}

template <typename V>
void trackSteadinessLanes(float* unsteadiness, float* previousFrequency, const float* frequency, float toResolution,
                          float smoothing, float ceiling, int count) {
    overBins<V>(0, count, [&](auto lanes, int k) __attribute__((always_inline)) {
        using F = decltype(lanes);
        const F now = loadF<F>(frequency + k);
        const F change = (now - loadF<F>(previousFrequency + k)) * toResolution;
        F squared = change * change;
        squared = select(squared < ceiling, squared, simd::constant<F>(ceiling)); // NaN too
        const F u = loadF<F>(unsteadiness + k);
        simd::store(unsteadiness + k, u + smoothing * (squared - u));
        simd::store(previousFrequency + k, now);
    });
}

// --- Spectral envelope ---------------------------------------------------------------------

template <typename V>
void tiltedPowerLanes(const Complex* spectrum, float* power, int count) {
    overBins<V>(0, count, [&](auto lanes, int i) __attribute__((always_inline)) {
        using F = decltype(lanes);
        // Power times the squared bin index: a rise of 6 dB per octave.
        const F tilt = 0.73f * simd::indexOf<F>(i);
        const ComplexOf<F> z = simd::loadComplex<F>(floats(spectrum + i));
        simd::store(power + i, tilt * tilt * (z.re * z.re + z.im * z.im) + 1e-14f);
    });
}

// std::max({a, b, c}): a, replaced by each later value that is greater.
template <typename F>
[[gnu::always_inline]] inline F maxOfThree(F a, F b, F c) {
    F r = select(a < b, b, a);
    return select(r < c, c, r);
}

// Each bin is at least its neighbours' power times the decay (0 beyond the last bin).
template <typename V>
void peakHoldLanes(const float* p, const float* k, float* envelope, int count) {
    const float beyond = count > 1 ? p[1] : 0.0f;
    envelope[0] = maxOfThree(0.0f, p[0], beyond * k[0]);
    if (count < 2) return;
    overBins<V>(1, count - 1, [&](auto lanes, int e) __attribute__((always_inline)) {
        using F = decltype(lanes);
        const F decay = loadF<F>(k + e);
        simd::store(envelope + e,
                    maxOfThree(loadF<F>(p + e - 1) * decay, loadF<F>(p + e), loadF<F>(p + e + 1) * decay));
    });
    const int e = count - 1;
    envelope[e] = maxOfThree(p[e - 1] * k[e], p[e], 0.0f * k[e]);
}

template <typename V>
void followEnvelopeLanes(float* envelope, const float* previous, float follow, int count) {
    overBins<V>(0, count, [&](auto lanes, int i) __attribute__((always_inline)) {
        using F = decltype(lanes);
        const F old = loadF<F>(previous + i);
        simd::store(envelope + i, old + (loadF<F>(envelope + i) - old) * follow);
    });
}

} // namespace

namespace binloops {

void predict(const PredictionArrays& a, bool frequencyKnown, int count) {
    predictLanes<simd::F4>(a, frequencyKnown, count);
}

void predictOne(const PredictionArrays& a, int bin, float shift, int32_t source) {
    predictOneLanes<simd::F4>(a, bin, shift, source);
}

void applyPhasors(const Complex* resampled, const Complex* C, const float* g, Complex* out, int count) {
    applyPhasorsLanes<simd::F4>(resampled, C, g, out, count);
}

void sampleCost(float* out, const float* cost, const float* displacement, int count) {
    sampleCostLanes<simd::F4>(out, cost, displacement, count);
}

void weighTransientness(float* out, const float* weights, float boost, int count) {
    weighTransientnessLanes<simd::F4>(out, weights, boost, count);
}

void resample(const Complex* source, float ratio, float gain, float pull, int half, Complex* out, float* displacement,
              int count) {
    resampleLanes<simd::F4>(source, ratio, gain, pull, half, out, displacement, count);
}

void correctFormant(Complex* spectrum, const float* envelope, const float* weight, float formantRatio, float amount,
                    int count) {
    correctFormantLanes<simd::F4>(spectrum, envelope, weight, formantRatio, amount, count);
}

void link(const float* x0, const float* x1, float* y0, float* y1, float own, float other, int n) {
    linkLanes<simd::F4>(x0, x1, y0, y1, own, other, n);
}

void power(const Complex* y, float* power, float floor, int count) { powerLanes<simd::F4>(y, power, floor, count); }

void scale(float* x, float gain, int n) { scaleLanes<simd::F4>(x, gain, n); }

float peak(const float* x, float start, int count) { return peakLanes<simd::F4>(x, start, count); }

void complexArg(const Complex* values, float* out, int count) { complexArgLanes<simd::F4>(values, out, count); }

void phaseAcrossBins(const Complex* spectrum, Complex* out, int count) {
    phaseAcrossBinsLanes<simd::F4>(spectrum, out, count);
}

void costOfTime(float* cost, float toTime, float late, float early, int count) {
    costOfTimeLanes<simd::F4>(cost, toTime, late, early, count);
}

void phaseAcrossFrames(const Complex* spectrum, Complex* previous, Complex* out, int count) {
    phaseAcrossFramesLanes<simd::F4>(spectrum, previous, out, count);
}

void frequencyOfPhase(float* frequency, int fftSize, int hop, int count) {
    frequencyOfPhaseLanes<simd::F4>(frequency, fftSize, hop, count);
}

void trackSteadiness(float* unsteadiness, float* previousFrequency, const float* frequency, float toResolution,
                     float smoothing, float ceiling, int count) {
    trackSteadinessLanes<simd::F4>(unsteadiness, previousFrequency, frequency, toResolution, smoothing, ceiling, count);
}

void tiltedPower(const Complex* spectrum, float* power, int count) {
    tiltedPowerLanes<simd::F4>(spectrum, power, count);
}

void peakHold(const float* power, const float* decay, float* envelope, int count) {
    peakHoldLanes<simd::F4>(power, decay, envelope, count);
}

void followEnvelope(float* envelope, const float* previous, float follow, int count) {
    followEnvelopeLanes<simd::F4>(envelope, previous, follow, count);
}

} // namespace binloops
} // namespace pghit
