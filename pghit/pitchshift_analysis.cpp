// Per-bin measurements that the phase decisions weigh: the centre-of-gravity cost of each
// analysis bin, its measured frequency and how steady that frequency is, and the transientness
// of each transposed bin.
//
// The loops over bins are in binloops.h. The smoothing across bins is a recursion from bin to
// bin; the two channels' recursions run side by side so that each waits less on its own
// previous step.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "pghit/binloops.h"
#include "pghit/binsmoothing.h"
#include "pghit/fastmath.h"
#include "pghit/pitchshift.h"

namespace pghit {

namespace {

// The unsteadiness of a bin's measured frequency (which tells tonal bins, partialruns.h)
// follows the squared change per frame, in bins of the window's own resolution, through a
// one-pole smoothing by this factor.
constexpr float kSteadinessSmoothing = 0.3f;
// What a bin's unsteadiness is set to without a comparable previous frame; also its ceiling.
constexpr float kUnsteady = 100.0f;

} // namespace

void computeCOGCost(float* cost, int binCount, int fftSize, int span, int windowLength, const Complex* spectrum,
                    Complex* scratch) {
    const int B = binCount;
    if (B <= 0) return;
    cost[0] = 0.0f;
    const int inner = B - 2;
    if (inner > 0) {
        // arg(X[j + 1] / X[j - 1]) as the argument of X[j + 1] conj(X[j - 1]), which cannot overflow.
        binloops::phaseAcrossBins(spectrum, scratch, inner);
        binloops::complexArg(scratch, cost + 1, inner);
        // The phase slope across a bin is the time of its energy's centre of gravity.
        const float toTime = -float(fftSize) / (float(windowLength) * 39.478417604357434478f);
        const float late = 0.011932f;
        const float early = (float(span) / float(windowLength)) * 0.00145068f - 0.01094604f;
        binloops::costOfTime(cost + 1, toTime, late, early, inner);
    }
    cost[B - 1] = 0.405f;
}

void estimateBinFrequencies(float* __restrict frequency, const Complex* __restrict spectrum,
                            Complex* __restrict previous, int binCount, int fftSize, int hop,
                            Complex* __restrict scratch) {
    binloops::phaseAcrossFrames(spectrum, previous, scratch, binCount);
    binloops::complexArg(scratch, frequency, binCount);
    binloops::frequencyOfPhase(frequency, fftSize, hop, binCount);
}

void updateFrequencySteadiness(float* __restrict unsteadiness, float* __restrict previousFrequency,
                               const float* __restrict frequency, int binCount, float resolution, bool comparable) {
    if (!comparable) {
        std::fill_n(unsteadiness, binCount, kUnsteady);
        std::copy_n(frequency, binCount, previousFrequency);
        return;
    }
    binloops::trackSteadiness(unsteadiness, previousFrequency, frequency, 1.0f / resolution, kSteadinessSmoothing,
                               kUnsteady, binCount);
}

void computeTransientness(float* out, const float* cost, const float* displacement, int binCount,
                          const float* weights, const float* coefficients, float tonalBoostDb) {
    if (binCount <= 0) return;
    binloops::sampleCost(out, cost, displacement, binCount);
    smoothAcrossBins(out, coefficients, binCount);
    out[0] = 0.0f;
    out[binCount - 1] = 1000.0f;
    binloops::weighTransientness(out, weights, fastDbToGain(tonalBoostDb), binCount);
}

void computeTransientnessOfPair(float* const* out, const float* const* cost, const float* const* displacement,
                                int binCount, const float* weights, const float* coefficients, float tonalBoostDb) {
    if (binCount <= 0) return;
    for (int c = 0; c < 2; ++c) binloops::sampleCost(out[c], cost[c], displacement[c], binCount);
    smoothPairAcrossBins(out[0], out[1], coefficients, binCount);
    const float boost = fastDbToGain(tonalBoostDb);
    for (int c = 0; c < 2; ++c) {
        out[c][0] = 0.0f;
        out[c][binCount - 1] = 1000.0f;
        binloops::weighTransientness(out[c], weights, boost, binCount);
    }
}

} // namespace pghit
