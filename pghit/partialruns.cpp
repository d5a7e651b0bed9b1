#include "pghit/partialruns.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "pghit/pitchshift.h"

namespace pghit {

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The bins of one partial alone measure its frequency steadily. Where a second partial that the
// window resolves beats with a louder one, the bins that hear both swing by more than this (the
// smoothed squared change per frame, in resolution bins: about 0.7 bins root mean square). The
// runs of a quiet partial beside a loud one, and those next to the valley between two partials,
// still wander less than that, and still join their own partial's lead: with a tighter limit a
// quiet partial's runs kept their own phases, and the level of a pair of close tones after a gap
// or a burst moved by up to 0.6 dB.
constexpr float kOnePartialUnsteadiness = 0.5f;
// A run may wander more than that because a partial far louder lies beyond it (away from its
// lead), within this many partial separations; its peak under this share of that partial's
// loudest bin. Such a run holds little of the louder partial, and left to its own phase it made a
// line of its own (as loud as the quiet partial, 200 cents under it at +12 semitones). A run
// holding more of a second partial than that share keeps its own phase.
constexpr float kBeyondSeparations = 2.0f;
constexpr float kFarShare = 0.1f;

struct Walk {
    const PartialRuns& r;

    // Whether bin i's source measures a frequency that changes less than `limit` (NaN does not).
    bool steady(int i, float limit) const { return r.unsteadiness[r.source[i]] < limit; }

    // The first and last bins of the run rooted at q.
    int runStart(int q) const {
        while (q > 0 && r.kind[q - 1] == PitchShifter::kFromAbove) --q;
        return q;
    }
    int runEnd(int q) const {
        while (q + 1 < r.binCount && r.kind[q + 1] == PitchShifter::kFromBelow) ++q;
        return q;
    }

    // The loudest bin of the run rooted at q: its own peak.
    int peakOf(int q) const {
        int peak = q;
        for (int i = runStart(q), last = runEnd(q); i <= last; ++i)
            if (r.power[i] > r.power[peak]) peak = i;
        return peak;
    }

    // The loudest bin beyond the run rooted at q (below it, or above), within kBeyondSeparations
    // partial separations of its outer edge's analysis bin; 0 where there is none.
    float loudestBeyond(int q, bool below) const {
        const int step = below ? -1 : 1;
        const int edge = below ? runStart(q) : runEnd(q);
        const float reach = kBeyondSeparations * r.partialSeparation;
        float loudest = 0.0f;
        for (int i = edge + step; i >= 0 && i < r.binCount && !(std::abs(r.source[i] - r.source[edge]) > reach);
             i += step)
            loudest = std::max(loudest, r.power[i]);
        return loudest;
    }

    // Whether the run rooted at q, below the lead or above it, joins the tonal partial carried at f
    // (partialruns.h).
    bool joins(int q, float f, bool below) const {
        if (r.kind[q] != PitchShifter::kHorizontal || r.mark[q] != kInfinity) return false;
        const float apart = std::fabs(r.carried[q] - f);
        if (apart > r.partialSeparation || !(apart < std::fabs(r.carried[q] - float(r.source[q])))) return false;
        const int peak = peakOf(q);
        return (steady(q, kOnePartialUnsteadiness) && steady(peak, kOnePartialUnsteadiness)) ||
               r.power[peak] < kFarShare * loudestBeyond(q, below);
    }

    void lead(int root) const {
        const float f = r.carried[root];
        const Complex c = r.correction[root];
        for (int low = runStart(root); low > 0;) {
            int q = low - 1; // the last bin of the run below: its root or a copy from below
            while (q > 0 && r.kind[q] == PitchShifter::kFromBelow) --q;
            if (!joins(q, f, true)) break;
            r.mark[q] = 0.0f;
            const int start = runStart(q);
            std::fill(r.correction + start, r.correction + low, c);
            low = start;
        }
        for (int high = runEnd(root); high + 1 < r.binCount;) {
            int q = high + 1; // the first bin of the run above: its root or a copy from above
            while (q + 1 < r.binCount && r.kind[q] == PitchShifter::kFromAbove) ++q;
            if (!joins(q, f, false)) break;
            r.mark[q] = 0.0f;
            const int end = runEnd(q);
            std::fill(r.correction + high + 1, r.correction + end + 1, c);
            high = end;
        }
    }
};

} // namespace

void bringRunsIntoStep(const PartialRuns& runs) {
    const Walk walk{runs};
    for (int k = 0; k < runs.rootCount; ++k) {
        const int root = runs.roots[k];
        if (runs.mark[root] != kInfinity) continue; // in step with a partial already
        runs.mark[root] = 0.0f;
        if (walk.steady(root, kTonalUnsteadiness)) walk.lead(root);
    }
}

} // namespace pghit
