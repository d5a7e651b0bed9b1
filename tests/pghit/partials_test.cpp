// A quiet partial beside a loud one keeps its own pitch where the window tells the two apart: 440
// Hz at 0.3 and a second sine tens of hertz away and 12 to 24 dB under it land, shifted, within
// 10 cents of their input frequencies times the ratio. Before the runs of a partial heard beating
// with another were kept out of its phasor, the quiet one kept its distance from the loud one
// instead (the cents noted). The default suite renders 2 s a case, the long one the 4 s of the
// bench's table (bench/pghit/partials_grid.cpp) at the rates where the fault was found.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "history_signals.h"
#include "partial_pair.h"
#include "signal_tools.h"

namespace pghit {
namespace {

struct PartialCase {
    int sampleRate;
    float semitones;
    double quietHz;
    double underDb;
    double targetHz; // quietHz x 2^(semitones / 12), worked out by hand
    double seconds;
};

void PrintTo(const PartialCase& c, std::ostream* os) {
    *os << c.sampleRate << " Hz, " << c.quietHz << " Hz " << c.underDb << " dB under 440 Hz, " << c.semitones << " st";
}

std::string partialCaseName(const ::testing::TestParamInfo<PartialCase>& info) {
    const PartialCase& c = info.param;
    return std::to_string(c.sampleRate) + "_" + std::to_string(int(c.quietHz)) + "Hz_" +
           std::to_string(int(c.underDb)) + "dB_" + (c.semitones < 0 ? "down" : "up") +
           std::to_string(int(std::fabs(c.semitones)));
}

class QuietPartial : public ::testing::TestWithParam<PartialCase> {};

// Measured over the output from 1 s to 0.1 s before its end.
TEST_P(QuietPartial, LandsWithinTenCentsOfItsOwnTarget) {
    const PartialCase c = GetParam();
    const double sr = c.sampleRate, ratio = std::exp2(double(c.semitones) / 12.0);
    ASSERT_NEAR(c.quietHz * ratio, c.targetHz, 0.01);
    const auto out = testutil::shiftMono(testutil::loudAndQuiet(sr, c.seconds, c.quietHz, c.underDb), float(sr),
                                         testutil::voiceFor(c.semitones), testutil::chainQuality(1));
    const auto quiet =
        testutil::measureQuietPartial(out, sr, size_t(sr), size_t((c.seconds - 0.1) * sr), ratio, c.quietHz, 0.2);
    EXPECT_NEAR(quiet.cents, 0.0, 10.0);
}

#ifdef PGHIT_FULL_TABLE
// The cells the fault was reported on, 4 s each.
INSTANTIATE_TEST_SUITE_P(FullTable, QuietPartial,
                         ::testing::Values(PartialCase{48000, 7.0f, 494.0, 20.0, 740.164, 4.0}, // -64 cents
                                           PartialCase{48000, -5.0f, 494.0, 20.0, 370.082, 4.0}, // +62
                                           PartialCase{48000, 3.0f, 494.0, 20.0, 587.468, 4.0}, // -30
                                           PartialCase{96000, -5.0f, 506.0, 24.0, 379.072, 4.0}, // +74
                                           PartialCase{48000, 12.0f, 540.0, 24.0, 1080.0, 4.0}), // -44
                         partialCaseName);
#else
INSTANTIATE_TEST_SUITE_P(Cases, QuietPartial,
                         ::testing::Values(PartialCase{48000, 3.0f, 494.0, 20.0, 587.468, 2.0}, // -30 cents
                                           PartialCase{48000, 7.0f, 386.0, 20.0, 578.347, 2.0}, // +79
                                           PartialCase{44100, 12.0f, 410.0, 12.0, 820.0, 2.0}, // +62
                                           // Far apart: the runs between the two, wandering with the
                                           // loud one's beat, made a line as loud 200 cents under.
                                           PartialCase{48000, 12.0f, 590.0, 24.0, 1180.0, 2.0}), // -198
                         partialCaseName);

// A quiet partial that the window resolves beside a loud one is a partial of its own: its runs,
// wandering a little with the beat, are brought into step with its own strongest run, so the
// pair's level after a burst is its level without one (with such runs kept apart, 0.57 dB lower).
TEST(QuietPartialPair, LevelDoesNotDependOnWhatCameBefore) {
    const testutil::HistoryCase c{48000, 1, -12.0f, 0.0f};
    const testutil::Span span = testutil::measuredSpan(c, testutil::Disturbance::burst);
    auto levelAfter = [&](testutil::Disturbance d) {
        std::vector<float> x = testutil::loudAndQuiet(c.sampleRate, double(span.to) / c.sampleRate, 520.0, 12.0);
        testutil::disturb(x, d, c.sampleRate);
        return testutil::levelDb(testutil::shiftHistory(c, {x})[0], span);
    };
    EXPECT_NEAR(levelAfter(testutil::Disturbance::burst), levelAfter(testutil::Disturbance::none), 0.1);
}
#endif

} // namespace
} // namespace pghit
