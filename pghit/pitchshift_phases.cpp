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
//
// Mended here: a steady tone's level depended on what came before it. A bin decided horizontally on
// its own carries its own phase memory, so the runs of bins that share such roots kept whatever
// relation a gap, a burst or a later start left between them, for as long as the tone lasted. At a
// ratio of exactly 1 that fault is the integration's as designed; at other ratios it is the
// integration's together with this project's own continuation at ratio times the measured
// frequency (in the cases tried, a disturbance moved the level by up to about half a decibel with
// the design's whole-bin continuation, and by up to 4 dB with this one). So, once the heap is done,
// each tonal partial's runs are brought into step with its strongest run (partialruns.h says which
// runs belong to a partial). At a ratio of exactly 1 the continuation never turns one partial
// against another, so there a horizontal decision keeps the analysis phase, which is where a clean
// start leaves it. That secures Pitch 0's dry/wet crossfade as well as the level: the chain mixes
// the input and the untransposed output as one sound, which phases of the shifter's own would
// leave low for good.
//
// Speed: the continuation and weights of every bin are computed several bins at a time
// (binloops.h: the bins of a frame are independent until the heap orders them); the heap and
// the offers then run bin by bin, with everything they touch held in one local structure.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "pghit/binloops.h"
#include "pghit/fastmath.h"
#include "pghit/partialruns.h"
#include "pghit/pitchshift.h"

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
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// A tonal bin refuses offers carried from a partial more than this many resolution bins away.
constexpr float kPartialSeparation = 3.5f;

// Gain of the overlap-add of n frames of uncorrelated sinusoids, relative to one frame.
float expectedGainChangeFromUncorrelatedSinudoids(int n) {
    static constexpr float kGains[9] = {1.0f, 1.0f, 1.27369f, 1.57448f, 1.79809f, 2.00619f, 2.19247f, 2.36517f, 2.525f};
    return kGains[std::clamp(n, 0, 8)];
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

// An index from a float position, clamped to [0, last]; NaN gives 0.
inline int clampedIndex(float position, int last) {
    if (!(position > 0.0f)) return 0;
    return position >= float(last) ? last : int(position);
}

// Real part of a / u.
inline float realRatio(Complex a, Complex u) {
    return (a.re * u.re + a.im * u.im) / (u.re * u.re + u.im * u.im);
}

} // namespace

// Decides the bins in heap order, one per step. The neighbours' offers (`updateVerticalPriorUp`
// and `updateVerticalPriorDown`) raise their priorities and record how they would be decided.
struct PitchShifter::Decider {
    bool untransposed; // ratio exactly 1
    BinMaxHeap& heap;
    Complex* C;
    float* g;
    float* carried;
    float* priority;
    int32_t* kind;
    float* weight;
    const float* predictedRe;
    const float* predictedIm;
    const float* horizontal;
    const float* vertical;
    const int32_t* src;
    const float* P;
    const float* t;
    const float* spread;
    const float* verticalGain;
    const float* verticalAdditive;
    const float* frequency;    // of the analysis bins
    const float* measured;     // the same, or null when this frame's are not comparable
    const float* unsteadiness; // of the analysis bins
    float partialSeparation;   // in bins
    int32_t* roots;            // the bins decided horizontally on their own, in decision order
    int rootCount = 0;
    int binCount;
    float threVertPlusTransient, buffVertPlusTransient, threHorzPlusVert, buffHorzPlusVert;

    Decider(PitchShifter& shifter, int slot, int channel, const float* power, float pitchRatio, int engine)
        : untransposed(pitchRatio == 1.0f), heap(shifter.work_[channel].heap),
          C(shifter.slots_[slot][channel].correction),
          g(shifter.work_[channel].gain), carried(shifter.work_[channel].carriedFrequency),
          priority(shifter.work_[channel].priority), kind(shifter.work_[channel].decisionKind),
          weight(shifter.work_[channel].decisionWeight), predictedRe(shifter.work_[channel].predictedRe),
          predictedIm(shifter.work_[channel].predictedIm), horizontal(shifter.work_[channel].horizontal),
          vertical(shifter.work_[channel].vertical), src(shifter.work_[channel].sourceBin), P(power),
          t(shifter.work_[channel].transientness), spread(shifter.tables_.propagation),
          verticalGain(shifter.tables_.verticalGain), verticalAdditive(shifter.tables_.verticalAdditive),
          frequency(shifter.channel_[channel].frequency),
          measured(shifter.frequencyKnown_ ? shifter.channel_[channel].frequency : nullptr),
          unsteadiness(shifter.channel_[channel].unsteadiness),
          partialSeparation(kPartialSeparation * float(shifter.fftSize_) / float(shifter.windowLength_)),
          roots(shifter.work_[channel].roots),
          binCount(shifter.binCount_), threVertPlusTransient(THRE_VERT_PLUS_TRANSIENT[engine]),
          buffVertPlusTransient(BUFF_VERT_PLUS_TRANSIENT[engine]), threHorzPlusVert(THRE_HORZ_PLUS_VERT[engine]),
          buffHorzPlusVert(BUFF_HORZ_PLUS_VERT[engine]) {}

    // Decides the bin at the top of the heap; false when no bin is left.
    bool step() {
        if (heap.empty()) return false;
        decide(heap.popRoot());
        return true;
    }

    // Decides bin o, just taken from the heap.
    void decide(int o) {
        priority[o] = kInfinity;
        const float reach = spread[src[o]];
        switch (kind[o]) {
        case kHorizontal: {
            roots[rootCount++] = o;
            carried[o] = frequency[src[o]];
            C[o] = untransposed ? Complex{1.0f, 0.0f} : Complex{predictedRe[o], predictedIm[o]};
            g[o] = 1.0f;
            float w = std::max(weight[o], P[o]) * reach;
            updateVerticalPriorUp(o, w, C[o]);
            updateVerticalPriorDown(o, w, C[o]);
            break;
        }
        case kVertical: {
            carried[o] = frequency[src[o]];
            C[o] = {1.0f, 0.0f};
            g[o] = verticalGain[src[o]];
            float w = P[o] * t[o] * reach;
            updateVerticalPriorUp(o, w, C[o]);
            updateVerticalPriorDown(o, w, C[o]);
            break;
        }
        case kFromBelow:
            carried[o] = carried[o - 1];
            C[o] = C[o - 1];
            g[o] = 1.0f;
            updateVerticalPriorUp(o, weight[o] * reach, C[o]);
            break;
        case kFromAbove:
            carried[o] = carried[o + 1];
            C[o] = C[o + 1];
            g[o] = 1.0f;
            updateVerticalPriorDown(o, weight[o] * reach, C[o]);
            break;
        }
    }

    // After the heap: each tonal partial's runs take the phasor of its strongest run (see the top
    // of this file). The roots' priorities, all infinite now, mark the runs already in step.
    void bringRunsIntoStep() {
        if (measured == nullptr) return; // partials cannot be told apart
        pghit::bringRunsIntoStep({P, kind, src, carried, unsteadiness, roots, rootCount, binCount, partialSeparation,
                                  priority, C});
    }

    void updateVerticalPriorUp(int bin, float w, Complex phasor) {
        // The DC bin is real: its phase says nothing about a partial above it. Offered upward,
        // the DC bin's (vertical) decision could run through a strong partial a few bins above
        // it and freeze that partial's phases to the analysis (untransposed) ones.
        if (bin > 0 && bin + 1 < binCount) offer(bin + 1, w, phasor, kFromBelow);
    }

    void updateVerticalPriorDown(int bin, float w, Complex phasor) {
        if (bin - 1 >= 0) offer(bin - 1, w, phasor, kFromAbove);
    }

    // Whether an offer to bin n carries the phasor of a partial other than the tonal one the
    // bin belongs to.
    bool fromOtherPartial(int n, DecisionKind from) const {
        if (measured == nullptr) return false;
        const int source = src[n];
        if (!(unsteadiness[source] < kTonalUnsteadiness)) return false;
        const float offered = carried[from == kFromBelow ? n - 1 : n + 1];
        return std::fabs(offered - measured[source]) > partialSeparation;
    }

    void offer(int n, float w, Complex phasor, DecisionKind from) {
        const float current = priority[n];
        if (!(current < kOfferReach * w)) return; // decided bins have infinite priority
        if (fromOtherPartial(n, from)) return;
        float tv = threVertPlusTransient * w < vertical[n] ? phasor.re * buffVertPlusTransient + 1.0f : 1.0f;
        // Re(phasor x conj(own prediction)): how well the offer agrees with the bin's own continuation.
        float agreement = phasor.re * predictedRe[n] + phasor.im * predictedIm[n];
        float th = threHorzPlusVert * w < horizontal[n] ? agreement * buffHorzPlusVert + verticalAdditive[n] : 1.0f;
        float p = th * w * tv;
        if (current < p) {
            priority[n] = p;
            kind[n] = from;
            weight[n] = w;
            heap.raise(n, p);
        }
    }
};

void PitchShifter::computePhasors(int slot, int channel, int& randomIndex, float pitchRatio, int windowLength,
                                  int hop, const float* P, const float* Q, float* d, int binCount, Complex* out,
                                  int engine) {
    (void)windowLength;
    (void)hop; // the phase advance uses the hop between the previous frame and this one
    prepareDecisions(slot, channel, randomIndex, pitchRatio, P, Q, d, engine);
    Decider decider(*this, slot, channel, P, pitchRatio, engine);
    while (decider.step()) {
    }
    decider.bringRunsIntoStep();
    binloops::applyPhasors(channel_[channel].resampled, slots_[slot][channel].correction, work_[channel].gain, out,
                           binCount);
}

void PitchShifter::computePhasorsOfPair(int slot, int& randomIndex, const float* pitchRatio, Complex* const* out,
                                        int engine) {
    for (int c = 0; c < 2; ++c) {
        SlotChannel& state = slots_[slot][c];
        prepareDecisions(slot, c, randomIndex, pitchRatio[c], state.power[parity_], state.power[previousParity_],
                         channel_[c].displacement, engine);
    }
    // Each channel's decisions wait on their own heap from step to step; side by side, the
    // processor works on one while the other waits.
    Decider first(*this, slot, 0, slots_[slot][0].power[parity_], pitchRatio[0], engine);
    Decider second(*this, slot, 1, slots_[slot][1].power[parity_], pitchRatio[1], engine);
    while (!first.heap.empty() && !second.heap.empty()) {
        int a, b;
        BinMaxHeap::popRootPair(first.heap, second.heap, a, b);
        first.decide(a);
        second.decide(b);
    }
    while (first.step()) {
    }
    while (second.step()) {
    }
    first.bringRunsIntoStep();
    second.bringRunsIntoStep();
    for (int c = 0; c < 2; ++c)
        binloops::applyPhasors(channel_[c].resampled, slots_[slot][c].correction, work_[c].gain, out[c], binCount_);
}

// Steps 1 to 4 of the decisions for one channel: the level below which bins are quiet, then
// every bin's continuation, weights and first decision (random phasors for the quiet ones, which
// are drawn in channel order), and the heap of the others.
void PitchShifter::prepareDecisions(int slot, int channel, int& randomIndex, float pitchRatio, const float* P,
                                    const float* Q, float* d, int engine) {
    SlotChannel& state = slots_[slot][channel];
    // Bins far below the loudest of this frame and the previous one get random phases.
    const float peak = binloops::peak(P, 0.0f, binCount_);
    const float threshold = std::max(peak, state.previousPeak) * quality_.tolerance * 0.01f;
    state.previousPeak = peak;
    predictContinuations(slot, channel, randomIndex, pitchRatio, P, Q, d, threshold, engine);
    work_[channel].heap.heapifywholeHeapRaw();
}

// Every bin's continuation, weights and first decision; quiet bins decided at once with random
// phasors, the others appended to the heap.
void PitchShifter::predictContinuations(int slot, int channel, int& randomIndex, float pitchRatio, const float* P,
                                        const float* Q, float* d, float threshold, int engine) {
    const int B = binCount_;
    Complex* C = slots_[slot][channel].correction;
    const Complex* Y = channel_[channel].linkedResampled;
    PhaseWork& work = work_[channel];
    float* pr = work.priority;
    float* g = work.gain;
    work.heap.clear();

    const PredictionArrays a{P,
                             Q,
                             d,
                             work.transientness,
                             C,
                             channel_[channel].frequency,
                             tables_.horizontalWeight,
                             tables_.verticalHold,
                             pitchRatio - 1.0f,
                             float(frameHop_) * 6.28318530717958647f / float(fftSize_),
                             fastDbToGain(quality_.horizontalGainDb),
                             kCoherenceFactor[engine],
                             B - 1,
                             work.predictedRe,
                             work.predictedIm,
                             work.horizontal,
                             work.vertical,
                             work.decisionKind,
                             work.decisionWeight,
                             pr,
                             work.sourceBin};
    // Several bins at a time; the spectral peaks without a measured frequency, and the quiet
    // bins, are put right below, bin by bin.
    binloops::predict(a, frequencyKnown_, B);

    const int overlap = quality_.overlap;
    const float randomGain = float(overlap) / expectedGainChangeFromUncorrelatedSinudoids(overlap);
    const float peakFactor = kPeakFactor[engine];
    const Complex* random = randomPhasors_.data();
    for (int i = 0; i < B; ++i) {
        if (P[i] <= threshold) {
            pr[i] = kInfinity;
            C[i] = random[randomIndex];
            randomIndex = (randomIndex + 1) & (kRandomPhasorCount - 1);
            g[i] = randomGain;
            work.decisionKind[i] = kQuiet;
            continue;
        }
        const bool measured = frequencyKnown_ && float(i) + 0.5f - d[i] < float(B);
        if (!measured && i > 0 && i < B - 1 && P[i] > peakFactor * P[i - 1] && P[i] > peakFactor * P[i + 1]) {
            // No measured frequency (first frame, or a source above the processed bins): the
            // whole-bin displacement, which is right only for partials centred on their source
            // bin, with the displacement of a spectral peak refined from its shape.
            Complex u = Y[i];
            float delta = peakOffset(realRatio(Y[i - 1], u), realRatio(Y[i + 1], u));
            d[i] -= delta * (1.0f - 1.0f / pitchRatio);
            binloops::predictOne(a, i, d[i], clampedIndex(float(i) + 0.5f - d[i], B - 1));
        }
        work.heap.pushRaw(i, pr[i]);
    }
}

} // namespace pghit
