// What a listener checks first: transposed tones land on their target, in a stream and in
// stereo, every harmonic of a vowel too, and formant shifts move the envelope while the pitch
// stays. Each case renders about 1.5 s of audio.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <vector>

#include "pghit/pitchshift.h"
#include "signal_tools.h"

namespace pghit {
namespace {

using testutil::centsOff;
using testutil::chainQuality;
using testutil::peakFrequency;
using testutil::shiftMono;
using testutil::sine;
using testutil::voiceFor;

// The phase advance needs the previous analysis frame one hop back: blocks of any size must
// keep it, and after a hop change (which restarts the analysis) the pitch must come back.
TEST(SineShiftStream, IrregularBlocksAndAHopChangeKeepThePitch) {
    const float sr = 44100.0f;
    const int maxFrames = 512;
    auto input = sine(110.0, sr, int(sr * 1.6f));
    auto voice = voiceFor(-5.0f);
    auto quality = chainQuality(0);
    PitchShifter shifter;
    shifter.initialize(sr, 1, maxFrames);
    std::vector<float> out(input.size());
    const int sizes[] = {1, 77, 512, 128, 3, 300, 254};
    size_t pos = 0;
    for (int call = 0; pos < input.size(); ++call) {
        int frames = int(std::min(input.size() - pos, size_t(sizes[call % 7])));
        if (pos > size_t(sr * 0.3f)) quality.synthesisSeconds = 0.012f; // a shorter span: another hop
        const float* in[1] = {input.data() + pos};
        bool ready;
        shifter.nextBuffer(in, frames, {&voice, 1}, 0.0f, quality, false, ready, 0, 0, nullptr, 0, 0, 0);
        std::copy_n(shifter.voiceOutput(0, 0), frames, out.begin() + long(pos));
        pos += size_t(frames);
    }
    EXPECT_NE(shifter.hop(), 254);
    std::vector<float> steady(out.begin() + long(sr * 0.6f), out.end());
    EXPECT_NEAR(centsOff(peakFrequency(steady, sr), 110.0 * std::exp2(-5.0 / 12.0)), 0.0, 2.0);
}

// Each channel is transposed by its own ratio; the stereo link mixes the spectra the phase
// decisions look at, but each channel's partial must still land on its own target.
TEST(SineShiftStream, LinkedStereoChannelsLandOnTheirOwnTargets) {
    const float sr = 48000.0f;
    const int slice = 128;
    auto left = sine(150.0, sr, int(sr * 1.5f)), right = sine(190.0, sr, int(sr * 1.5f), 0.3);
    auto voice = voiceFor(7.0f);
    voice.pitchRatio[1] = float(std::exp2(-3.0 / 12.0));
    PitchShifter shifter;
    shifter.initialize(sr, 2, slice);
    std::vector<float> out[2] = {std::vector<float>(left.size()), std::vector<float>(left.size())};
    for (size_t pos = 0; pos + slice <= left.size(); pos += slice) {
        const float* in[2] = {left.data() + pos, right.data() + pos};
        bool ready;
        shifter.nextBuffer(in, slice, {&voice, 1}, 0.5f, chainQuality(1), false, ready, 0, 0, nullptr, 0, 0, 0);
        for (int c = 0; c < 2; ++c) std::copy_n(shifter.voiceOutput(0, c), slice, out[c].begin() + long(pos));
    }
    const double targets[2] = {150.0 * std::exp2(7.0 / 12.0), 190.0 * std::exp2(-3.0 / 12.0)};
    for (int c = 0; c < 2; ++c) {
        std::vector<float> steady(out[c].begin() + long(sr * 0.4f), out[c].begin() + long(sr * 1.4f));
        EXPECT_NEAR(centsOff(peakFrequency(steady, sr), targets[c]), 0.0, 2.0) << "channel " << c;
    }
}

// A vowel-like tone: harmonics of 110 Hz under two formant bumps at 700 and 1800 Hz.
std::vector<float> vowel(float sr, int count) {
    std::vector<float> x(static_cast<size_t>(count), 0.0f);
    for (int k = 1; k * 110.0 < 5000.0; ++k) {
        double f = k * 110.0;
        double a = std::exp(-std::pow((f - 700.0) / 150.0, 2)) + 0.5 * std::exp(-std::pow((f - 1800.0) / 250.0, 2)) + 0.02;
        for (int i = 0; i < count; ++i) x[size_t(i)] += float(0.1 * a * std::sin(2.0 * M_PI * f * i / sr + k * 0.7));
    }
    return x;
}

// Level in dB of the partial at `hz`, by a Hann-windowed correlation over x[from ..).
double partialDb(const std::vector<float>& x, size_t from, double hz, double sr) {
    double re = 0, im = 0;
    const size_t n = x.size() - from;
    for (size_t i = 0; i < n; ++i) {
        double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / double(n));
        double phase = 2.0 * M_PI * hz * double(i) / sr;
        re += w * x[from + i] * std::cos(phase);
        im += w * x[from + i] * std::sin(phase);
    }
    return 10.0 * std::log10(re * re + im * im + 1e-30);
}

// Frequency of the envelope's peak between lowHz and highHz: the loudest harmonic, refined by
// a parabola through it and its two neighbours (in dB).
double envelopePeak(const std::vector<float>& x, size_t from, double sr, double lowHz, double highHz) {
    int best = 0;
    double bestDb = -1e9;
    for (int k = int(lowHz / 110.0); k * 110.0 <= highHz; ++k) {
        double db = partialDb(x, from, k * 110.0, sr);
        if (db > bestDb) {
            bestDb = db;
            best = k;
        }
    }
    double a = partialDb(x, from, (best - 1) * 110.0, sr), c = partialDb(x, from, (best + 1) * 110.0, sr);
    return (best + 0.5 * (a - c) / (a - 2.0 * bestDb + c)) * 110.0;
}

TEST(FormantShift, MovesTheEnvelopePeaksAndKeepsThePitch) {
    const float sr = 44100.0f;
    auto input = vowel(sr, int(sr * 1.0f));
    const size_t from = size_t(sr * 0.4f);
    const double inputF1 = envelopePeak(input, from, sr, 300.0, 1300.0);
    const double inputF2 = envelopePeak(input, from, sr, 1300.0, 3000.0);
    for (float semitones : {-6.0f, -3.0f, 3.0f, 6.0f}) {
        auto out = shiftMono(input, sr, voiceFor(0.0f, semitones), chainQuality(1));
        // The correction boosts by at most 3.6 dB, so a peak moves part of the way: require
        // the right direction and between a third and all of the interval.
        for (auto [low, high, before] : {std::tuple{300.0, 1300.0, inputF1}, std::tuple{1300.0, 3000.0, inputF2}}) {
            double moved = 12.0 * std::log2(envelopePeak(out, from, sr, low, high) / before);
            EXPECT_GT(moved / semitones, 0.33) << semitones << " st, peak near " << before << " Hz moved " << moved;
            EXPECT_LT(moved / semitones, 1.1) << semitones << " st, peak near " << before << " Hz moved " << moved;
        }
        // Pitch 0: every partial stays on the harmonic grid of 110 Hz.
        std::vector<float> steady(out.begin() + long(from), out.end());
        double strongest = peakFrequency(steady, sr);
        EXPECT_NEAR(strongest, 110.0 * std::round(strongest / 110.0), 0.5) << semitones;
    }
}

// Every harmonic of a vowel lands on its own target. A weak harmonic next to strong ones must
// not take a neighbour's phase continuation, which would move it by (ratio - 1) times the
// harmonic spacing.
struct VowelCase {
    float sampleRate;
    int engine;
    float semitones;
};

// Listed by its fields: the raw bytes include padding, which differs from run to run.
void PrintTo(const VowelCase& c, std::ostream* os) {
    *os << c.sampleRate << " Hz, engine " << c.engine << ", " << c.semitones << " st";
}

class VowelShift : public ::testing::TestWithParam<VowelCase> {};

TEST_P(VowelShift, EveryHarmonicLandsOnItsTarget) {
    const auto [sr, engine, semitones] = GetParam();
    auto input = vowel(sr, int(sr * 1.6f));
    auto out = shiftMono(input, sr, voiceFor(semitones), chainQuality(engine));
    const std::vector<float> steady(out.end() - long(sr), out.end());
    const auto spectrum = testutil::logSpectrum(steady, sr);
    const double spacing = 110.0 * std::exp2(semitones / 12.0);
    for (int k = 1; k * 110.0 < 5000.0; ++k) {
        const double target = k * spacing;
        const double found = testutil::peakFrequency(spectrum, target - 0.4 * spacing, target + 0.4 * spacing);
        EXPECT_NEAR(centsOff(found, target), 0.0, 3.0) << "harmonic " << k << " at " << found << " Hz";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, VowelShift,
                         ::testing::Values(VowelCase{44100.0f, 1, -7.0f}, VowelCase{44100.0f, 0, 7.0f},
                                           VowelCase{48000.0f, 0, -12.0f}),
                         [](const ::testing::TestParamInfo<VowelCase>& info) {
                             const VowelCase& c = info.param;
                             return std::to_string(int(c.sampleRate)) + (c.engine ? "_I2_" : "_I1_") +
                                    (c.semitones < 0 ? "down" : "up") + std::to_string(int(std::fabs(c.semitones)));
                         });

} // namespace
} // namespace pghit
