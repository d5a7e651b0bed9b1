// Phase-gradient heap integration: the phase decisions of one frame, slot and channel.
//
// Each transposed bin needs a unit "correction" phasor that multiplies its resampled value.
// A bin can continue its phase from the previous frame (horizontal: the previous correction
// advanced so that the output turns at ratio times the frequency measured at its source bin),
// keep the analysis phase (vertical: correction 1), or copy the correction of a neighbour that
// was decided before it (so that the bins of one partial stay locked together). Bins are
// decided in order of decreasing priority from an 8-ary max-heap; every decided bin offers its
// phasor to its two neighbours, which take it when the offer beats their own priority. Quiet
// bins get random phases at once. The weights and constants below were tuned by ear and are
// kept to the digit.
//
// Copying a phasor is right within one partial's lobe and wrong across partials: a weak
// partial whose bins took a strong neighbour's phasor would turn at its own frequency plus the
// neighbour's correction. So a tonal bin (one whose measured frequency holds steady from frame
// to frame) refuses an offer carried from a partial whose frequency lies clearly apart from its
// own. Noise bins wander and keep taking every offer, as before.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "pghit/binsmoothing.h"
#include "pghit/fastmath.h"
#include "pghit/pitchshift.h"
#include "pghit/simd_atan2.h"

namespace pghit {

namespace {

// Constant pairs, indexed by engine (0 "I1", 1 "I2").
constexpr float BUFF_VERT_PLUS_TRANSIENT[2] = {0.352137f, 0.392845f};
constexpr float THRE_VERT_PLUS_TRANSIENT[2] = {0.0239f, 0.015421f};
constexpr float BUFF_HORZ_PLUS_VERT[2] = {0.268714f, 0.04f};
constexpr float THRE_HORZ_PLUS_VERT[2] = {0.676f, 0.01866f};
constexpr float kPeakFactor[2] = {2.7556f, 1.2727f};
constexpr float kCoherenceFactor[2] = {-0.42934319f, 0.288f};

// An offer is considered only when the neighbour's priority is below this times its weight.
constexpr float kOfferReach = 4.52864f;
// A weight below this fraction of the other kind's does not get the coherence factor.
constexpr float kCoherenceThreshold = 0.019f;

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// A bin counts as tonal while its measured frequency changes by less than this, in bins of the
// window's own resolution (N / L zero-padded bins), as a smoothed root mean square per frame.
constexpr float kTonalSteadiness = 0.4f;
// One-pole smoothing of the squared change, per frame.
constexpr float kSteadinessSmoothing = 0.3f;
// What a bin's unsteadiness is set to without a comparable previous frame; also its ceiling.
constexpr float kUnsteady = 100.0f;
// A tonal bin refuses offers carried from a partial more than this many resolution bins away.
constexpr float kPartialSeparation = 3.5f;

// Runs body(k) for k in [0, count): blocks of 8 and a scalar tail, since loops of unknown length
// do not vectorise at -O2.
template <typename Body>
inline void inBlocksOf8(int count, Body&& body) {
    const int blocked = count - count % 8;
    for (int k = 0; k < blocked; k += 8)
        for (int l = 0; l < 8; ++l) body(k + l);
    for (int k = blocked; k < count; ++k) body(k);
}

// Gain of the overlap-add of n frames of uncorrelated sinusoids, relative to one frame.
float expectedGainChangeFromUncorrelatedSinudoids(int n) {
    static constexpr float kGains[9] = {1.0f, 1.0f, 1.27369f, 1.57448f, 1.79809f, 2.00619f, 2.19247f, 2.36517f, 2.525f};
    return kGains[std::clamp(n, 0, 8)];
}

// An index from a float position, clamped to [0, last]; NaN gives 0.
inline int clampedIndex(float position, int last) {
    if (!(position > 0.0f)) return 0;
    return position >= float(last) ? last : int(position);
}

// Displacement correction of a spectral peak from its two neighbours' ratios to it.
float peakOffset(float v, float w) {
    auto side = [](float x) {
        float x2 = x * x;
        return 0.25f * fastLog(3.0f * x2 * x2 + 6.0f * x2 + 1.0f) -
               0.102062f * fastLog((x2 + 0.18350342f) / (x2 + 1.8164966f));
    };
    float a = -v / (v - 1.0f);
    float b = w / (w - 1.0f);
    return (a + b) * 0.5f + side(b) - side(a);
}

// Real part of a / u.
inline float realRatio(Complex a, Complex u) {
    return (a.re * u.re + a.im * u.im) / (u.re * u.re + u.im * u.im);
}

inline Complex multiply(Complex a, Complex b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }

} // namespace

void computeCOGCost(float* cost, int binCount, int fftSize, int span, int windowLength, const Complex* spectrum,
                    Complex* scratch) {
    const int B = binCount;
    if (B <= 0) return;
    cost[0] = 0.0f;
    const int inner = B - 2;
    if (inner > 0) {
        // arg(X[j + 1] / X[j - 1]) as the argument of X[j + 1] conj(X[j - 1]), which cannot overflow.
        for (int j = 1; j <= inner; ++j) {
            Complex below = spectrum[j - 1], above = spectrum[j + 1];
            bool zero = below.re == 0.0f && below.im == 0.0f;
            scratch[j - 1] = zero ? Complex{1.0f, 0.0f}
                                  : Complex{above.re * below.re + above.im * below.im,
                                            above.im * below.re - above.re * below.im};
        }
        computeComplexArg_simd(scratch, cost + 1, inner);
        // The phase slope across a bin is the time of its energy's centre of gravity.
        const float toTime = -float(fftSize) / (float(windowLength) * 39.478417604357434478f);
        const float late = 0.011932f;
        const float early = (float(span) / float(windowLength)) * 0.00145068f - 0.01094604f;
        for (int j = 1; j <= inner; ++j) {
            float t = cost[j] * toTime;
            t = t >= 0.0f ? t / late : t / early;
            float t2 = t * t;
            cost[j] = 18.832676f * t2 * t2 - 0.32501656f;
        }
    }
    cost[B - 1] = 0.405f;
}

void estimateBinFrequencies(float* __restrict frequency, const Complex* __restrict spectrum,
                            Complex* __restrict previous, int binCount, int fftSize, int hop,
                            Complex* __restrict scratch) {
    const int B = binCount;
    inBlocksOf8(B, [&](int k) {
        Complex x = spectrum[k], p = previous[k];
        scratch[k] = {x.re * p.re + x.im * p.im, x.im * p.re - x.re * p.im}; // x conj(p)
        previous[k] = x;
    });
    computeComplexArg_simd(scratch, frequency, B);
    constexpr float kPi = 3.14159265358979f;
    const uint32_t mask = uint32_t(fftSize - 1);
    const float binPhase = 2.0f * kPi / float(fftSize);
    const float toBins = float(fftSize) / (2.0f * kPi * float(hop));
    inBlocksOf8(B, [&](int k) {
        // The bin's own advance over the hop, reduced exactly: N divides 2^32.
        float own = float(int32_t((uint32_t(k) * uint32_t(hop)) & mask)) * binPhase;
        float deviation = frequency[k] - own; // (-3 pi, pi]
        deviation += deviation <= -kPi ? 2.0f * kPi : 0.0f;
        frequency[k] = float(k) + deviation * toBins;
    });
}

void updateFrequencySteadiness(float* __restrict unsteadiness, float* __restrict previousFrequency,
                               const float* __restrict frequency, int binCount, float resolution, bool comparable) {
    if (!comparable) {
        std::fill_n(unsteadiness, binCount, kUnsteady);
        std::copy_n(frequency, binCount, previousFrequency);
        return;
    }
    const float toResolution = 1.0f / resolution;
    inBlocksOf8(binCount, [&](int k) {
        float change = (frequency[k] - previousFrequency[k]) * toResolution;
        float squared = change * change;
        squared = squared < kUnsteady ? squared : kUnsteady; // NaN too
        unsteadiness[k] += kSteadinessSmoothing * (squared - unsteadiness[k]);
        previousFrequency[k] = frequency[k];
    });
}

void computeTransientness(float* out, const float* cost, const float* displacement, int binCount,
                          const float* weights, const float* coefficients, float tonalBoostDb) {
    const int B = binCount;
    if (B <= 0) return;
    const int last = B - 1;
    for (int i = 0; i < B; ++i) {
        // The cost at the bin's source position.
        float p = float(i) - displacement[i];
        int j = clampedIndex(p, last);
        float frac = std::clamp(p - float(j), 0.0f, 1.0f);
        out[i] = (1.0f - frac) * cost[j] + frac * cost[std::min(j + 1, last)];
    }
    smoothAcrossBins(out, coefficients, B);
    out[0] = 0.0f;
    out[last] = 1000.0f;
    const float boost = fastDbToGain(tonalBoostDb);
    for (int i = 0; i < B; ++i) out[i] = 1.0f - out[i] * weights[i] * boost;
}

void PitchShifter::computePhasors(int slot, int channel, int& randomIndex, float pitchRatio, int windowLength,
                                  int hop, const float* P, const float* Q, float* d, int binCount, Complex* out,
                                  int engine) {
    (void)windowLength;
    (void)hop; // the phase advance uses the hop between the previous frame and this one
    const int B = binCount;
    SlotChannel& state = slots_[slot][channel];
    Complex* C = state.correction;
    const Complex* Y = channel_[channel].linkedResampled;
    const Complex* Yr = channel_[channel].resampled;
    const float* frequency = channel_[channel].frequency;
    float* t = work_.transientness;
    float* pr = work_.priority;
    float* g = work_.gain;
    Prediction* prediction = work_.prediction;
    Decision* decision = work_.decision;
    int* src = work_.sourceBin;

    // Bins far below the loudest of this frame and the previous one get random phases.
    float peak = 0.0f;
    for (int i = 0; i < B; ++i) peak = std::max(peak, P[i]);
    const float threshold = std::max(peak, state.previousPeak) * quality_.tolerance * 0.01f;
    state.previousPeak = peak;

    const float phaseStep = float(frameHop_) * 6.28318530717958647f / float(fftSize_);
    heap_.clear();
    const float G = fastDbToGain(quality_.horizontalGainDb);
    computeTransientness(t, channel_[channel].cogCost, d, B, tables_.transientWeights, tables_.transientCoefficients,
                         quality_.tonalBoostDb);

    const int overlap = quality_.overlap;
    const float randomGain = float(overlap) / expectedGainChangeFromUncorrelatedSinudoids(overlap);
    const float peakFactor = kPeakFactor[engine];
    const float coherence = kCoherenceFactor[engine];
    const Complex* random = randomPhasors_.data();
    work_.binFrequency = frequencyKnown_ ? frequency : nullptr;
    work_.binUnsteadiness = channel_[channel].unsteadiness;
    work_.partialSeparation = kPartialSeparation * float(fftSize_) / float(windowLength_);
    float* carried = work_.carriedFrequency;
    for (int i = 0; i < B; ++i) {
        if (P[i] <= threshold) {
            pr[i] = kInfinity;
            C[i] = random[randomIndex];
            randomIndex = (randomIndex + 1) & (kRandomPhasorCount - 1);
            g[i] = randomGain;
            continue;
        }
        // The analysis phase of the bin advances at its partial's frequency f; the output must
        // advance at ratio x f, so the correction continues by (ratio - 1) f. The whole-bin
        // displacement i - m gets this right only for partials centred on their source bin.
        float shift;
        if (frequencyKnown_ && float(i) + 0.5f - d[i] < float(B)) {
            src[i] = clampedIndex(float(i) + 0.5f - d[i], B - 1);
            shift = (pitchRatio - 1.0f) * frequency[src[i]];
        } else {
            // No measured frequency (first frame, or a source above the processed bins):
            // refine the displacement of a spectral peak from its shape.
            if (i > 0 && i < B - 1 && P[i] > peakFactor * P[i - 1] && P[i] > peakFactor * P[i + 1]) {
                Complex u = Y[i];
                float delta = peakOffset(realRatio(Y[i - 1], u), realRatio(Y[i + 1], u));
                d[i] -= delta * (1.0f - 1.0f / pitchRatio);
            }
            src[i] = clampedIndex(float(i) + 0.5f - d[i], B - 1);
            shift = d[i];
        }
        SinCos advance = fastSinCos(shift * phaseStep);
        Complex predicted = multiply(C[i], Complex{advance.c, advance.s});
        float H = tables_.horizontalWeight[src[i]] * Q[i] * G;
        float V = P[i] * t[i];
        if (C[i].re == 1.0f && C[i].im == 0.0f) V *= tables_.verticalHold[i];
        float k = predicted.re * coherence + 1.0f;
        float Fh = (kCoherenceThreshold * H < V ? k : 1.0f) * H;
        float Fv = (kCoherenceThreshold * V < H ? k : 1.0f) * V;
        prediction[i] = {predicted, H, V};
        if (Fh >= Fv) {
            decision[i] = {kHorizontal, H};
            pr[i] = Fh;
        } else {
            decision[i] = {kVertical, V};
            pr[i] = Fv;
        }
        heap_.pushRaw(i, pr[i]);
    }

    heap_.heapifywholeHeapRaw();
    const float* spread = tables_.propagation;
    while (!heap_.empty()) {
        const int o = heap_.popRoot();
        pr[o] = kInfinity;
        const Decision made = decision[o];
        const float reach = spread[src[o]];
        switch (made.kind) {
        case kHorizontal: {
            carried[o] = frequency[src[o]];
            C[o] = prediction[o].phasor;
            g[o] = 1.0f;
            float weight = std::max(made.weight, P[o]) * reach;
            updateVerticalPriorUp(o, weight, C[o], engine);
            updateVerticalPriorDown(o, weight, C[o], engine);
            break;
        }
        case kVertical: {
            carried[o] = frequency[src[o]];
            C[o] = {1.0f, 0.0f};
            g[o] = tables_.verticalGain[src[o]];
            float weight = P[o] * t[o] * reach;
            updateVerticalPriorUp(o, weight, C[o], engine);
            updateVerticalPriorDown(o, weight, C[o], engine);
            break;
        }
        case kFromBelow:
            carried[o] = carried[o - 1];
            C[o] = C[o - 1];
            g[o] = 1.0f;
            updateVerticalPriorUp(o, made.weight * reach, C[o], engine);
            break;
        case kFromAbove:
            carried[o] = carried[o + 1];
            C[o] = C[o + 1];
            g[o] = 1.0f;
            updateVerticalPriorDown(o, made.weight * reach, C[o], engine);
            break;
        }
    }

    for (int i = 0; i < B; ++i) {
        Complex y = multiply(Yr[i], C[i]);
        out[i] = {y.re * g[i], y.im * g[i]};
    }
}

void PitchShifter::updateVerticalPriorUp(int bin, float weight, Complex phasor, int engine) {
    // The DC bin is real: its phase says nothing about a partial above it. Offered upward, the
    // DC bin's (vertical) decision could run through a strong partial a few bins above it and
    // freeze that partial's phases to the analysis (untransposed) ones.
    if (bin > 0 && bin + 1 < binCount_) offer(bin + 1, weight, phasor, kFromBelow, engine);
}

void PitchShifter::updateVerticalPriorDown(int bin, float weight, Complex phasor, int engine) {
    if (bin - 1 >= 0) offer(bin - 1, weight, phasor, kFromAbove, engine);
}

// Whether an offer to bin n carries the phasor of a partial other than the tonal one the bin
// belongs to.
bool PitchShifter::fromOtherPartial(int n, DecisionKind kind) const {
    const float* frequency = work_.binFrequency;
    if (frequency == nullptr) return false;
    const int source = work_.sourceBin[n];
    if (!(work_.binUnsteadiness[source] < kTonalSteadiness * kTonalSteadiness)) return false;
    const float offered = work_.carriedFrequency[kind == kFromBelow ? n - 1 : n + 1];
    return std::fabs(offered - frequency[source]) > work_.partialSeparation;
}

void PitchShifter::offer(int n, float weight, Complex phasor, DecisionKind kind, int engine) {
    float& priority = work_.priority[n];
    if (!(priority < kOfferReach * weight)) return; // decided bins have infinite priority
    if (fromOtherPartial(n, kind)) return;
    const Prediction& own = work_.prediction[n];
    float tv = THRE_VERT_PLUS_TRANSIENT[engine] * weight < own.vertical
                   ? phasor.re * BUFF_VERT_PLUS_TRANSIENT[engine] + 1.0f
                   : 1.0f;
    // Re(phasor x conj(own prediction)): how well the offer agrees with the bin's own continuation.
    float agreement = phasor.re * own.phasor.re + phasor.im * own.phasor.im;
    float th = THRE_HORZ_PLUS_VERT[engine] * weight < own.horizontal
                   ? agreement * BUFF_HORZ_PLUS_VERT[engine] + tables_.verticalAdditive[n]
                   : 1.0f;
    float p = th * weight * tv;
    if (priority < p) {
        priority = p;
        work_.decision[n] = {kind, weight};
        heap_.raise(n, p);
    }
}

} // namespace pghit
