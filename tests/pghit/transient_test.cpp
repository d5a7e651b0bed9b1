// A transient far louder than the sound it falls on may colour the frames it is in, never what
// follows: what the shifter carries from frame to frame starts afresh once it has gone.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "pghit/pitchshift.h"
#include "pghit/transientwatch.h"
#include "signal_tools.h"

namespace pghit {
namespace {

using testutil::chainQuality;
using testutil::shiftMono;
using testutil::voiceFor;

constexpr float kSilence = 1e-14f; // the shifter's power floor
constexpr int kSpan = 10;

// The frame indices at which a watch reports a transient's end, after `lead` frames (longer than
// a window) of a sound whose loudest bin is `lead`.
std::vector<int> endsIn(const std::vector<float>& peaks, float lead) {
    TransientWatch watch(kSilence);
    for (int i = 0; i <= kSpan; ++i) EXPECT_FALSE(watch.sawTransientEnd(lead, kSpan)) << "a sound that starts";
    std::vector<int> ends;
    for (size_t i = 0; i < peaks.size(); ++i)
        if (watch.sawTransientEnd(peaks[i], kSpan)) ends.push_back(int(i));
    return ends;
}

TEST(TransientWatch, ReportsOnlyATransientFarAboveASoundThatGoesOnUnderIt) {
    const float tone = 40.0f;
    std::vector<float> loudNote(kSpan + 2, 4e7f);
    loudNote.push_back(tone);
    struct Row {
        const char* what;
        float lead; // the sound before
        std::vector<float> peaks;
        std::vector<int> ends;
    } rows[] = {
        {"a sample of 1e6 in a tone, in and out of the window", tone, {3e8f, 8e8f, 2e7f, 42.0f, tone}, {3}},
        {"the same, back 9 dB lower", tone, {3e8f, 5.0f, 5.0f}, {1}},
        {"a rise of less than 40 dB", tone, {3e5f, tone, tone}, {}},
        {"back 11 dB lower: another sound", tone, {3e8f, 3.0f, 3.0f}, {}},
        {"a sound that ends in silence", tone, {0.01f, kSilence, kSilence}, {}},
        {"clicks over silence", kSilence, {1.0f, 0.5f, 1e-6f, kSilence, kSilence, 1.0f, 1e-7f, kSilence}, {}},
        {"a loud note that stays longer than a window", tone, loudNote, {}},
        {"the sound stops under the transient, then starts again", tone, {4e7f, 1e-3f, 1e-3f, tone}, {}},
        {"a transient in a near silence, followed by silence", 1e-12f, {1e-6f, 1e-3f, kSilence, kSilence}, {}},
    };
    for (const Row& row : rows) EXPECT_EQ(endsIn(row.peaks, row.lead), row.ends) << row.what;
}

// 1.5 s of 220 Hz at 0.3 and 347 Hz at 0.2, 48 kHz, with one sample of 1e6 at 0.25 s or not.
std::vector<float> twoTones(bool withTransient) {
    const double sr = 48000.0;
    std::vector<float> x(size_t(sr * 1.5));
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = float(0.3 * std::sin(2.0 * M_PI * 220.0 * double(i) / sr) +
                     0.2 * std::sin(2.0 * M_PI * 347.0 * double(i) / sr));
    if (withTransient) x[size_t(sr * 0.25)] = 1e6f;
    return x;
}

double levelDb(const std::vector<float>& x, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += double(x[i]) * x[i];
    return 10.0 * std::log10(sum / double(to - from));
}

TEST(PitchShifter, OneLoudSampleLeavesTheLevelASecondLaterAsItWas) {
    struct Row {
        const char* what; // which memory kept the sample before
        float semitones, formant;
        int engine;
    } rows[] = {
        {"unshifted: the frame after it gave random phases to its partials, and they were continued", 0, 0, 1},
        {"shifted down: each bin's phase had followed the sample's own frequency", -5, 0, 1},
        {"formant: the envelope held the sample's power for seconds", 0, -4, 1},
    };
    const auto clean = twoTones(false), hit = twoTones(true);
    const size_t from = 60000, to = 72000; // 1.0 to 1.25 s after the sample
    for (const Row& row : rows) {
        const auto voice = voiceFor(row.semitones, row.formant);
        const auto quality = chainQuality(row.engine);
        const double before = levelDb(shiftMono(clean, 48000.0f, voice, quality), from, to);
        const double after = levelDb(shiftMono(hit, 48000.0f, voice, quality), from, to);
        EXPECT_NEAR(after, before, 0.1) << row.what;
    }
}

} // namespace
} // namespace pghit
