// Which runs take their lead's phasor, on hand-made runs: each condition of a run belonging to a
// tonal partial (pghit/partialruns.h), broken one at a time in a frame of three runs.
//
// The frame: sixteen bins, four runs of four. Each bin's phasor starts as (root, 0) of its own
// run, so a bin's phasor afterwards names the run whose phasor it carries. Bins read their own
// analysis bin unless a row says otherwise; the partial separation is 3.5 bins.
//
//   bin    0  1  2  3 | 4  5  6  7 | 8  9 10 11 | 12 13 14 15
//   kind   a  H  b  b | a  a  H  b | a  H  b  b |  a  H  b  b   (H root, a copy from above, b from below)
//
// In the base frame the second run leads (its root 6 is decided first and measures 6.0, its own
// bin); the low run's root measures 5.0 (1 from the lead, 4 from its own bin 1) and the third
// run's 7.0 (1 from the lead, 2 from its own bin 9): both hear the lead's partial. The top run's
// root measures its own bin, 13.0, beyond the separation: another partial, which leads itself.
// Every bin is steady, at 1 where it is not a root, 2 where it is.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "pghit/partialruns.h"
#include "pghit/pitchshift.h"

namespace pghit {
namespace {

constexpr int kBins = 16;
constexpr int kAnalysisBins = 32;
constexpr float kSeparation = 3.5f;
// Unsteadiness: a lead must stay under 0.16 (tonal), a run that joins it under 0.5.
constexpr float kSteady = 0.0f, kWandering = 1.0f, kSlightlyWandering = 0.2f;

struct Frame {
    std::array<float, kBins> power{};
    std::array<int32_t, kBins> kind{};
    std::array<int32_t, kBins> source{};
    std::array<float, kBins> carried{};
    std::array<float, kAnalysisBins> unsteadiness{};
    std::vector<int32_t> roots{6, 1, 9, 13}; // the horizontal roots in the order decided
    std::array<float, kBins> mark{};
    std::array<Complex, kBins> correction{};

    Frame() {
        constexpr PitchShifter::DecisionKind a = PitchShifter::kFromAbove, b = PitchShifter::kFromBelow,
                                             H = PitchShifter::kHorizontal;
        kind = {a, H, b, b, a, a, H, b, a, H, b, b, a, H, b, b};
        for (int i = 0; i < kBins; ++i) {
            source[size_t(i)] = i;
            power[size_t(i)] = 1.0f;
            mark[size_t(i)] = std::numeric_limits<float>::infinity();
        }
        unsteadiness.fill(kSteady);
        carried[1] = 5.0f;
        carried[6] = 6.0f;
        carried[9] = 7.0f;
        carried[13] = 13.0f;
        for (int root : {1, 6, 9, 13}) power[size_t(root)] = 2.0f;
        for (int i = 0; i < kBins; ++i) correction[size_t(i)] = {float(i < 4 ? 1 : i < 8 ? 6 : i < 12 ? 9 : 13), 0.0f};
    }

    // The run each bin carries the phasor of, after bringing the runs into step.
    std::array<int, kBins> phasorsAfter() {
        bringRunsIntoStep({power.data(), kind.data(), source.data(), carried.data(), unsteadiness.data(), roots.data(),
                           int(roots.size()), kBins, kSeparation, mark.data(), correction.data()});
        std::array<int, kBins> out{};
        for (int i = 0; i < kBins; ++i) out[size_t(i)] = int(correction[size_t(i)].re);
        return out;
    }
};

using Runs = std::array<int, kBins>;
constexpr Runs kAllLead = {6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 13, 13, 13, 13};
constexpr Runs kHighKeepsItsOwn = {6, 6, 6, 6, 6, 6, 6, 6, 9, 9, 9, 9, 13, 13, 13, 13};
constexpr Runs kEachItsOwn = {1, 1, 1, 1, 6, 6, 6, 6, 9, 9, 9, 9, 13, 13, 13, 13};

struct Row {
    const char* what;
    std::function<void(Frame&)> change;
    Runs expected;
};

const Row kRows[] = {
    {"the runs of one partial take the lead's phasor", [](Frame&) {}, kAllLead},
    {"a run whose root keeps the analysis phase (vertical) keeps its own",
     [](Frame& f) {
         f.kind[9] = PitchShifter::kVertical;
         f.roots = {6, 1};
     },
     kHighKeepsItsOwn},
    // 4.5 from the lead (beyond the separation), though nearer it than its own bin (20).
    {"a run whose root measures beyond the partial separation keeps its own",
     [](Frame& f) {
         f.carried[9] = 10.5f;
         f.source[9] = 20;
     },
     kHighKeepsItsOwn},
    // 3 from the lead, 0 from its own bin: a click's bin.
    {"a run whose root measures its own bin keeps its own", [](Frame& f) { f.carried[9] = 9.0f; }, kHighKeepsItsOwn},
    // Its loudest bin, 10, is steady.
    {"a run whose root wanders keeps its own",
     [](Frame& f) {
         f.power[10] = 3.0f;
         f.unsteadiness[9] = kWandering;
     },
     kHighKeepsItsOwn},
    // Its root is steady and hears the lead; its loudest bin, 11, wanders: it hears a second partial.
    {"a run whose own peak wanders keeps its own",
     [](Frame& f) {
         f.power[11] = 3.0f;
         f.unsteadiness[11] = kWandering;
     },
     kHighKeepsItsOwn},
    // The same wandering bin, not the run's peak: a far end of the partial's lobe.
    {"a run that wanders only where it is not loudest takes the lead's phasor",
     [](Frame& f) { f.unsteadiness[11] = kWandering; }, kAllLead},
    // As the bins next to the valley between two partials of like level do, well apart; the level
    // of a steady pair of tones after a disturbance depends on their runs being in step.
    {"a run whose root and peak wander a little takes the lead's phasor",
     [](Frame& f) { f.unsteadiness[9] = kSlightlyWandering; }, kAllLead},
    // A run beating with a partial beyond it (the top run, here at 21, over ten times its own peak,
    // 2) holds little of it: it is the lead's, as the valley between two partials far apart.
    {"a run that wanders beside a partial beyond it over ten times louder takes the lead's phasor",
     [](Frame& f) {
         f.unsteadiness[9] = kWandering;
         f.power[13] = 21.0f;
     },
     kAllLead},
    // At 19, under ten times its peak: the run holds a share of that partial.
    {"a run that wanders beside a partial beyond it under ten times louder keeps its own",
     [](Frame& f) {
         f.unsteadiness[9] = kWandering;
         f.power[13] = 19.0f;
     },
     kHighKeepsItsOwn},
    // The top run reads analysis bins 19 to 22: its nearest, 8 from the third run's edge (11), is
    // beyond two partial separations (7).
    {"a run that wanders keeps its own where the louder partial lies beyond two separations",
     [](Frame& f) {
         f.unsteadiness[9] = kWandering;
         f.power[13] = 30.0f;
         for (int i = 12; i < 16; ++i) f.source[size_t(i)] = i + 7;
     },
     kHighKeepsItsOwn},
    // Only what lies beyond a run counts: the loud lead itself is what a run between it and a
    // second partial beats with.
    {"a run that wanders beside a far louder lead keeps its own",
     [](Frame& f) {
         f.unsteadiness[9] = kWandering;
         f.power[6] = 30.0f;
     },
     kHighKeepsItsOwn},
    {"a lead that wanders a little leads no run", [](Frame& f) { f.unsteadiness[6] = kSlightlyWandering; },
     kEachItsOwn},
    {"a lead that wanders leads no run", [](Frame& f) { f.unsteadiness[6] = kWandering; }, kEachItsOwn},
};

TEST(PartialRuns, EachConditionOfARunBelongingToItsLead) {
    for (const Row& row : kRows) {
        Frame frame;
        row.change(frame);
        EXPECT_EQ(frame.phasorsAfter(), row.expected) << row.what;
    }
}

// A run follows the first lead that reaches it. The low run leads (decided first, at 2.0) and the
// middle run joins it (its root measures 4.0: 2 from the lead, 16 from its own bin, 20); the high
// run (at 6.0, 4 from the first lead) does not, and leads next. The middle run hears it too (2
// from it), yet stays with the first.
TEST(PartialRuns, ARunInStepIsNotTakenByALaterLead) {
    Frame frame;
    frame.roots = {1, 9, 6, 13};
    frame.carried[1] = 2.0f;
    frame.carried[6] = 4.0f;
    frame.source[6] = 20;
    frame.carried[9] = 6.0f;
    EXPECT_EQ(frame.phasorsAfter(), (Runs{1, 1, 1, 1, 1, 1, 1, 1, 9, 9, 9, 9, 13, 13, 13, 13}));
}

// A run in step with a partial does not lead in turn. As above, the middle run joins the low one
// and the high run (at 6.5, 4.5 from the low lead) does not; as a lead of its own, the middle run
// (at 4.0) would take the high one (2.5 from it, 5.5 from the high root's own bin, 12).
TEST(PartialRuns, ARunInStepLeadsNoOtherRun) {
    Frame frame;
    frame.roots = {1, 6, 9, 13};
    frame.carried[1] = 2.0f;
    frame.carried[6] = 4.0f;
    frame.source[6] = 20;
    frame.carried[9] = 6.5f;
    frame.source[9] = 12;
    EXPECT_EQ(frame.phasorsAfter(), (Runs{1, 1, 1, 1, 1, 1, 1, 1, 9, 9, 9, 9, 13, 13, 13, 13}));
}

} // namespace
} // namespace pghit
