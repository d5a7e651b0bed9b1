#include "pghit/partialruns.h"

#include <algorithm>
#include <cmath>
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

    // Whether the run rooted at q joins the tonal partial carried at f (partialruns.h).
    bool joins(int q, float f) const {
        if (r.kind[q] != PitchShifter::kHorizontal || r.mark[q] != kInfinity) return false;
        const float apart = std::fabs(r.carried[q] - f);
        return !(apart > r.partialSeparation) && apart < std::fabs(r.carried[q] - float(r.source[q])) &&
               steady(q, kOnePartialUnsteadiness) && steady(peakOf(q), kOnePartialUnsteadiness);
    }

    void lead(int root) const {
        const float f = r.carried[root];
        const Complex c = r.correction[root];
        for (int low = runStart(root); low > 0;) {
            int q = low - 1; // the last bin of the run below: its root or a copy from below
            while (q > 0 && r.kind[q] == PitchShifter::kFromBelow) --q;
            if (!joins(q, f)) break;
            r.mark[q] = 0.0f;
            const int start = runStart(q);
            std::fill(r.correction + start, r.correction + low, c);
            low = start;
        }
        for (int high = runEnd(root); high + 1 < r.binCount;) {
            int q = high + 1; // the first bin of the run above: its root or a copy from above
            while (q + 1 < r.binCount && r.kind[q] == PitchShifter::kFromAbove) ++q;
            if (!joins(q, f)) break;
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
