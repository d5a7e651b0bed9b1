#pragma once
// Bringing the runs of each tonal partial into step, once the heap has decided a frame's phases
// (pitchshift_phases.cpp says why).
//
// A run is a root, a bin decided horizontally on its own (it continues its own phase), and the
// bins that copied its phasor: copies from above below it, copies from below above it. Each tonal
// partial's strongest run, the first root decided whose measured frequency holds steady, leads:
// walking outward from it on either side, each next run takes the lead's phasor while it belongs
// to the same partial, and the walk stops at the first run that does not. A run belongs to it when
//   - its root was decided horizontally (a vertical root keeps a transient's analysis phase);
//   - it is not yet in step with another partial (a run follows one lead, the first to reach it);
//   - its root hears the lead's partial: it measures a frequency within the partial separation of
//     the lead's and nearer the lead's than its own bin (every bin of a click measures its own bin);
//   - and its root and its own peak (its loudest bin) measure a frequency that holds nearly
//     steady. Where the window resolves a second partial beside the lead, the bins on it and
//     between the two hear both: the frequency they measure swings with the beat between the
//     partials, at times toward the lead's. A run of them that took the lead's phasor would move
//     the second partial by the lead's shift rather than its own (one 54 Hz above a loud partial
//     and 20 dB under it came out 64 cents flat at +7 semitones). The runs of one partial, its
//     main lobe and side lobes, measure its frequency steadily where they are loud;
//   - or, where they wander, what they beat with lies beyond them (away from the lead) and is far
//     louder than they are: they hold little of it, and belong to the lead's partial.

#include <cstdint>

#include "mivra/fft/fft.h"

namespace pghit {

using mivra::Complex;

// A bin is tonal while the unsteadiness of its measured frequency (the smoothed squared change per
// frame, in bins of the window's own resolution; pitchshift_analysis.cpp) stays below this.
constexpr float kTonalUnsteadiness = 0.4f * 0.4f;

// What bringing the runs into step reads and writes, for the B bins of one frame, slot and channel.
struct PartialRuns {
    const float* power; // of each bin, this frame
    const int32_t* kind; // how each bin got its phase (PitchShifter::DecisionKind)
    const int32_t* source; // the analysis bin each bin reads
    const float* carried; // the measured frequency whose phasor each decided bin carries, in bins
    const float* unsteadiness; // of each analysis bin's measured frequency
    const int32_t* roots; // the bins decided horizontally on their own, in the order decided
    int rootCount;
    int binCount;
    float partialSeparation; // in bins
    // Infinite for every decided bin on entry (the heap's priorities once it is done); a root's
    // entry becomes 0 once its run leads or is in step.
    float* mark;
    Complex* correction; // each bin's phasor; the runs brought into step take their lead's
};

// Gives the runs of each tonal partial their lead's phasor.
void bringRunsIntoStep(const PartialRuns& runs);

} // namespace pghit
