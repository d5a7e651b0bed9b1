// Transposed sines land within two cents of their target. Each case renders about 1.5 s of
// audio; the complete table runs in the long suite, a cross-section of it in the default one.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "signal_tools.h"

namespace pghit {
namespace {

using testutil::centsOff;
using testutil::chainQuality;
using testutil::peakFrequency;
using testutil::shiftMono;
using testutil::sine;
using testutil::voiceFor;

struct SineCase {
    float sampleRate;
    int engine;
    double hz;
    float semitones;
};

// Listed by its fields: the raw bytes include padding, which differs from run to run.
void PrintTo(const SineCase& c, std::ostream* os) {
    *os << c.sampleRate << " Hz, engine " << c.engine << ", " << c.hz << " Hz tone, " << c.semitones << " st";
}

std::string sineCaseName(const ::testing::TestParamInfo<SineCase>& info) {
    const SineCase& c = info.param;
    return std::to_string(int(c.sampleRate)) + (c.engine ? "_I2_" : "_I1_") + std::to_string(int(c.hz)) + "Hz_" +
           (c.semitones < 0 ? "down" : "up") + std::to_string(int(std::fabs(c.semitones)));
}

std::vector<SineCase> sineCases() {
    std::vector<SineCase> cases;
#ifdef PGHIT_FULL_TABLE
    for (float sr : {44100.0f, 48000.0f})
        for (int engine : {0, 1})
            for (double hz : {110.0, 440.0, 1000.0, 3000.0})
                for (float st : {-24.0f, -12.0f, -7.0f, -1.0f, 1.0f, 7.0f, 12.0f, 24.0f})
                    cases.push_back({sr, engine, hz, st});
#else
    // Low notes are where a partial's offset from its source bin costs the most cents; 27.5 Hz
    // ("I1", 44.1 kHz) lies five bins above the DC bin.
    for (float st : {-24.0f, -12.0f, -7.0f, -1.0f, 1.0f, 7.0f, 12.0f, 24.0f}) {
        cases.push_back({44100.0f, 0, 110.0, st});
        cases.push_back({48000.0f, 1, 440.0, st});
    }
#endif
    return cases;
}

class SineShift : public ::testing::TestWithParam<SineCase> {};

// Measured over one second of steady output. The measurement itself is good to about 0.2 cents
// at 27.5 Hz.
TEST_P(SineShift, LandsWithinTwoCentsOfTheTarget) {
    const SineCase c = GetParam();
    const float sr = c.sampleRate;
    auto input = sine(c.hz, sr, int(sr * 1.5f));
    auto out = shiftMono(input, sr, voiceFor(c.semitones), chainQuality(c.engine));
    std::vector<float> steady(out.begin() + long(sr * 0.5f), out.end());
    const double target = c.hz * std::exp2(c.semitones / 12.0);
    EXPECT_NEAR(centsOff(peakFrequency(steady, sr), target), 0.0, 2.0);
}

// The two binaries register their cases under different names, so that the default suite's
// cases are not taken for the long suite's.
#ifdef PGHIT_FULL_TABLE
INSTANTIATE_TEST_SUITE_P(FullTable, SineShift, ::testing::ValuesIn(sineCases()), sineCaseName);
#else
INSTANTIATE_TEST_SUITE_P(Table, SineShift, ::testing::ValuesIn(sineCases()), sineCaseName);
#endif

} // namespace
} // namespace pghit
