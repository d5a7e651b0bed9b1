/*
 * Drives PitchShifter directly or through shiftMono, one block at a time, and checks what comes
 * out: the sizes it derives from the sample rate and engine, near-identity output at 0 semitones,
 * the bin frequency estimate, the octave gain, the maximum frequency, the equaliser bands, when a
 * requested display spectrum is taken, finite output under nonsense settings, mono handling, the
 * formant envelope floor and how short clicks stay. Each shifter is initialised first and then fed
 * through nextBuffer; outputs are read afterwards with voiceOutput, envelope or the size getters.
 * Voices come from voiceFor and quality settings from chainQuality, each changed per case.
 */
#include "pghit/pitchshift.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "mivra/fft/fft.h"
#include "signal_tools.h"
#include "voice_signals.h"

namespace pghit {
namespace {

using testutil::chainQuality;
using testutil::peakFrequency;
using testutil::shiftMono;
using testutil::sine;
using testutil::voiceFor;

// Gaussian noise whose amplitude is the standard deviation; the fixed seed makes every run hear
// the same signal.
std::vector<float> noise(int count, uint32_t seed, float amplitude = 0.2f) {
    std::mt19937 rng(seed);
    std::normal_distribution<float> dist(0.0f, amplitude);
    std::vector<float> x(static_cast<size_t>(count));
    for (float& v : x) v = dist(rng);
    return x;
}

// Root mean square over the samples [from, to); from must be below to.
double rms(const std::vector<float>& x, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += double(x[i]) * x[i];
    return std::sqrt(sum / double(to - from));
}

// One call of a shifter with a display spectrum request; returns spectrumReady.
bool callWithSpectrum(PitchShifter& shifter, const std::vector<float>& input, size_t pos, int frames, bool wanted,
                      int offset, std::vector<float>& levels, float minHz = 20.0f, float maxHz = 20000.0f) {
    // One mono channel starting at pos; pos + frames must stay inside input.
    const float* in[1] = {input.data() + pos};
    // 0 semitones, so the spectrum request is the only thing that changes between calls.
    auto voice = voiceFor(0.0f);
    bool ready = false;
    // nextBuffer writes `ready`; it starts false, so a call that does not write it reads as not
    // ready.
    shifter.nextBuffer(in, frames, {&voice, 1}, 0.0f, chainQuality(1), wanted, ready, offset, 0, levels.data(),
                       int(levels.size()), minHz, maxHz);
    return ready;
}

// Every row except B follows from the sample rate alone, and hop is S / 3 for overlap 3 (762 / 3 =
// 254, 834 / 3 = 278); only the bin count B also depends on the engine.
TEST(PitchShifter, SizesFollowTheSampleRateAndEngine) {
    struct Row {
        float sr;
        int engine, L, N, E, S, hop, B;
    } rows[] = {
        {44100.0f, 1, 2118, 8192, 766, 762, 254, 3900},  {44100.0f, 0, 2118, 8192, 766, 762, 254, 3715},
        {48000.0f, 1, 2304, 16384, 834, 834, 278, 7168}, {48000.0f, 0, 2304, 16384, 834, 834, 278, 6826},
    };
    for (const Row& r : rows) {
        // A fresh shifter for each row, so no sizes carry over from the previous rate.
        PitchShifter shifter;
        shifter.initialize(r.sr, 2, 128);
        std::vector<float> silence(128, 0.0f);
        const float* in[2] = {silence.data(), silence.data()};
        auto voice = voiceFor(0.0f);
        bool ready;
        // One 128-frame block of silence is enough for the getters to report the sizes; with no
        // spectrum wanted, the levels pointer is null and its count 0.
        shifter.nextBuffer(in, 128, {&voice, 1}, 0.0f, chainQuality(r.engine), false, ready, 0, 0, nullptr, 0, 0, 0);
        EXPECT_EQ(shifter.windowLength(), r.L) << r.sr;
        EXPECT_EQ(shifter.fftSize(), r.N) << r.sr;
        EXPECT_EQ(shifter.latencySpan(), r.E) << r.sr;
        EXPECT_EQ(shifter.synthesisSpan(), r.S) << r.sr;
        EXPECT_EQ(shifter.hop(), r.hop) << r.sr;
        EXPECT_EQ(shifter.binCount(), r.B) << r.sr << " engine " << r.engine;
        // The heap always holds one slot more than the bin count.
        EXPECT_EQ(shifter.heapCapacity(), r.B + 1) << "position 0 of the heap is unused";
    }
}

TEST(PitchShifter, UnshiftedNoiseComesBackNearlyUnchangedAfterTheLatency) {
    // At ratio 1 every correction phasor stays 1; only quiet bins (random phases) and bins
    // decided as transients (vertical gain) differ from the input.
    for (int engine : {0, 1}) {
        const float sr = 44100.0f;
        auto input = noise(int(sr * 0.6f), 1);
        auto out = shiftMono(input, sr, voiceFor(0.0f), chainQuality(engine));
        // 765 is the latency span E = 766 at 44.1 kHz less one, the same delay as in the STFT
        // identity test; skipping 0.2 s (8820 samples) leaves out the filling of the first frames.
        const size_t delay = 765, from = size_t(sr * 0.2f);
        double error = 0, reference = 0;
        for (size_t n = from; n < out.size(); ++n) {
            double e = out[n] - input[n - delay];
            error += e * e;
            reference += double(input[n - delay]) * input[n - delay];
        }
        // Error relative to the delayed input's energy: 3 % RMS is allowed for the quiet and
        // transient bins.
        EXPECT_LT(std::sqrt(error / reference), 0.03) << "engine " << engine;
    }
}

TEST(BinFrequencies, PlaceASteadyPartialBetweenBinsFromThePhaseAdvance) {
    // Two Hann-windowed frames of a sine one hop apart; every bin of the partial's main lobe
    // (short of its nulls) must report the partial's frequency. High bins check the exact reduction of the bins' own
    // advance (k x hop reaches millions of radians).
    const int N = 8192;
    struct Row {
        double bins;
        int hop;
    } rows[] = {{20.43, 254}, {100.5, 254}, {1000.0, 278}, {3716.77, 254}, {3899.2, 301}};
    mivra::RFFT fft;
    fft.initialize(N);
    for (const Row& r : rows) {
        // B = 3900 is engine 1's bin count at 44.1 kHz; bins from B up are not estimated.
        const int B = 3900;
        std::vector<Complex> spectra[2], previous(B), scratch(B);
        std::vector<float> frame(N), frequency(B);
        for (int f = 0; f < 2; ++f) {
            for (int n = 0; n < N; ++n) {
                // Periodic Hann of length N, the same window for both frames.
                double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * n / N);
                // Frame f starts f × hop samples later, so the partial's phase advances by 2π ×
                // bins × hop / N between the two frames.
                frame[size_t(n)] = float(w * std::cos(2.0 * M_PI * r.bins * (n + f * r.hop) / N + 0.3));
            }
            spectra[f].resize(N / 2 + 1);
            fft.forwardTransform(frame.data(), spectra[f].data());
            // The first call only fills `previous` with frame 0; the estimate that counts comes
            // from the second call, which sees both spectra.
            estimateBinFrequencies(frequency.data(), spectra[f].data(), previous.data(), B, N, r.hop, scratch.data());
        }
        EXPECT_EQ(previous[17].re, spectra[1][17].re) << "the previous spectrum becomes this one";
        // For 20.43 the loop checks bins 19 to 22 and skips 22 (1.57 bins away); for 3899.2 it
        // skips 3900 and 3901, which are at or above B.
        for (int k = int(r.bins) - 1; k <= int(r.bins) + 2; ++k) {
            if (k >= B || std::fabs(k - r.bins) > 1.5) continue;
            // The estimate is in bins; 2e-3 of a bin is allowed.
            EXPECT_NEAR(frequency[size_t(k)], r.bins, 2e-3) << "partial at " << r.bins << ", bin " << k;
        }
    }
}

TEST(PitchShifter, OctaveGainScalesTheShiftedLevel) {
    // -6 dB per octave: an octave up at 3 kHz comes out at about half the level of the input.
    const float sr = 44100.0f;
    auto input = sine(3000.0, sr, int(sr * 0.5f));
    auto q = chainQuality(1);
    // +12 semitones with the chain's -6 dB per octave, against the same shift with the octave gain
    // at 0 dB.
    auto up = shiftMono(input, sr, voiceFor(12.0f), q);
    q.octaveGainDb = 0.0f;
    auto flat = shiftMono(input, sr, voiceFor(12.0f), q);
    size_t from = size_t(sr * 0.2f);
    // 10^(-6 / 20) ≈ 0.5012: exactly one octave up costs the full 6 dB.
    EXPECT_NEAR(rms(up, from, up.size()) / rms(flat, from, flat.size()), 0.5012, 0.01);
}

TEST(PitchShifter, BinsAboveTheMaximumFrequencyAreNotTransposed) {
    const float sr = 44100.0f;
    auto input = sine(5000.0, sr, int(sr * 0.6f));
    auto q = chainQuality(1);
    // 5 kHz lies above the 1 kHz limit, so it passes through untransposed instead of moving to
    // about 7491 Hz at +7 semitones.
    q.maxFrequencyHz = 1000.0f;
    auto out = shiftMono(input, sr, voiceFor(7.0f), q);
    // From 0.2 s on, past the start-up.
    std::vector<float> steady(out.begin() + long(sr * 0.2f), out.end());
    EXPECT_NEAR(peakFrequency(steady, sr), 5000.0, 1.0);
}

TEST(PitchShifter, EqualiserScalesItsBands) {
    const float sr = 44100.0f;
    auto input = noise(int(sr * 0.3f), 4);
    // Engine 0 with the flat equaliser from voiceFor: the reference every row is compared against,
    // sample by sample.
    auto plain = shiftMono(input, sr, voiceFor(5.0f), chainQuality(0));
    struct Row {
        float low, mid, high, lowHz, highHz, expectedGain;
        const char* why;
    } rows[] = {
        {0.0f, 0.0f, 0.0f, 150.0f, 3000.0f, 1.0f, "all bands at 0 dB leave the spectra untouched"},
        {6.0206f, 6.0206f, 6.0206f, 150.0f, 3000.0f, 2.0f, "equal gains scale everything"},
        {6.0206f, -40.0f, -40.0f, 30000.0f, 40000.0f, 2.0f, "crossovers above Nyquist leave only the low band"},
        {-40.0f, -40.0f, 6.0206f, -100.0f, -50.0f, 2.0f, "negative crossovers leave only the high band"},
    };
    for (const Row& r : rows) {
        auto voice = voiceFor(5.0f);
        voice.lowGainDb = r.low;
        voice.midGainDb = r.mid;
        voice.highGainDb = r.high;
        voice.lowCrossoverHz = r.lowHz;
        voice.highCrossoverHz = r.highHz;
        auto out = shiftMono(input, sr, voice, chainQuality(0));
        // ASSERT stops the row at its first mismatching sample, so a failure reports a single
        // index.
        for (size_t n = 0; n < out.size(); ++n) ASSERT_NEAR(out[n], r.expectedGain * plain[n], 2e-5) << r.why << " at " << n;
    }
}

TEST(PitchShifter, DisplaySpectrumIsTakenFromTheFirstQualifyingFrame) {
    const float sr = 44100.0f;
    auto input = sine(1000.0, sr, 8192, 0.5);
    PitchShifter shifter;
    shifter.initialize(sr, 1, 128);
    // 99 is a marker: a level still at 99 was never written.
    std::vector<float> levels(192, 99.0f);
    // Before the first frame completes (2118 samples) nothing can be taken.
    EXPECT_TRUE(callWithSpectrum(shifter, input, 0, 128, false, 0, levels)) << "not wanted means ready";
    EXPECT_FALSE(callWithSpectrum(shifter, input, 128, 128, true, 0, levels)) << "no frame in this call";
    EXPECT_EQ(levels[0], 99.0f);
    size_t pos = 256;
    // Calls at 256 to 1920 without a request; the loop leaves pos at 2048.
    for (; pos + 128 <= 2048; pos += 128) callWithSpectrum(shifter, input, pos, 128, false, 0, levels);
    // The frame completes at index 69 of this call: an offset beyond 69 + E is not reached.
    EXPECT_FALSE(callWithSpectrum(shifter, input, pos, 128, true, 69 + 766 + 1, levels));
    pos += 128;
    // Two more calls, at 2176 and 2304, leaving pos at 2432. Later frames end 254 samples apart,
    // so a 128-frame call may hold none, and the next loop allows up to three calls to reach one.
    for (; pos + 128 <= 2048 + 2 * 254; pos += 128) callWithSpectrum(shifter, input, pos, 128, false, 0, levels);
    // Negative offsets (after missed points) take the first frame of the call.
    bool ready = false;
    for (int tries = 0; tries < 3 && !ready; ++tries, pos += 128)
        ready = callWithSpectrum(shifter, input, pos, 128, true, -300, levels, 20.0f, 30000.0f);
    ASSERT_TRUE(ready);
    // Levels are spread linearly from 20 Hz to 30 kHz: the loudest is near 1 kHz and the
    // frequencies above Nyquist read -140 dB.
    int loudest = int(std::max_element(levels.begin(), levels.end()) - levels.begin());
    // 192 levels spread from 20 Hz to 30 kHz are 29980 / 191 ≈ 157 Hz apart, so index i reads 20 +
    // 157 × i Hz; 160 Hz of slack is about one step.
    EXPECT_NEAR(20.0 + (30000.0 - 20.0) * loudest / 191.0, 1000.0, 160.0);
    // 30 kHz lies above the 22050 Hz Nyquist frequency, so the last level reads the -140 dB floor.
    EXPECT_EQ(levels[191], -140.0f);
    EXPECT_GT(levels[size_t(loudest)], -10.0f);
}

TEST(PitchShifter, NonsenseRatiosAndSettingsStayDefinedAndFinite) {
    const float sr = 44100.0f;
    auto input = noise(3000, 8);
    struct Row {
        float pitch, formant, amount;
        const char* why;
    } rows[] = {
        {NAN, NAN, NAN, "NaN ratios"},        {0.0f, 0.0f, 1.0f, "zero ratios"},
        {-2.0f, -1.0f, 2.0f, "negative ratios"}, {INFINITY, INFINITY, 1.0f, "infinite ratios"},
        {1e30f, 1e-30f, 1.0f, "huge pitch, tiny formant"}, {1e-30f, 1e30f, 1.0f, "tiny pitch, huge formant"},
    };
    // Each row feeds ratios that cannot be used as given, plus out-of-range equaliser, overlap,
    // FFT size factor, synthesis time, maximum frequency and engine values.
    for (const Row& r : rows) {
        PitchShifter::VoiceInfo voice;
        voice.slot = 99; // out of range: clamped
        voice.pitchRatio[0] = voice.pitchRatio[1] = r.pitch;
        voice.formantRatio = r.formant;
        voice.formantAmount = r.amount;
        voice.lowGainDb = NAN;
        voice.lowCrossoverHz = NAN;
        auto q = chainQuality(1);
        q.overlap = 40;
        q.fftSizeFactor = NAN;
        q.synthesisSeconds = -1.0f;
        q.maxFrequencyHz = INFINITY;
        q.engine = 7;
        PitchShifter shifter;
        shifter.initialize(sr, 2, 100);
        std::vector<float> levels(10);
        for (size_t pos = 0; pos + 100 <= input.size(); pos += 100) {
            const float* in[2] = {input.data() + pos, input.data() + pos};
            bool ready;
            // A NaN stereo link, a display spectrum requested on every call and a NaN lower edge
            // are added to the nonsense.
            shifter.nextBuffer(in, 100, {&voice, 1}, NAN, q, true, ready, 0, 3, levels.data(), 10, NAN, 1e30f);
            for (int c = 0; c < 2; ++c)
                for (int n = 0; n < 100; ++n) ASSERT_TRUE(std::isfinite(shifter.voiceOutput(15, c)[n])) << r.why;
        }
    }
}

TEST(PitchShifter, MonoIgnoresTheSecondRatioAndTheStereoLink) {
    const float sr = 44100.0f;
    auto input = noise(5000, 9);
    // Two runs that differ only in the second channel's ratio and the stereo link.
    auto run = [&](float secondRatio, float link) {
        PitchShifter shifter;
        shifter.initialize(sr, 1, 100);
        auto voice = voiceFor(4.0f);
        voice.pitchRatio[1] = secondRatio;
        std::vector<float> out;
        for (size_t pos = 0; pos + 100 <= input.size(); pos += 100) {
            const float* in[1] = {input.data() + pos};
            bool ready;
            shifter.nextBuffer(in, 100, {&voice, 1}, link, chainQuality(1), false, ready, 0, 0, nullptr, 0, 0, 0);
            out.insert(out.end(), shifter.voiceOutput(0, 0), shifter.voiceOutput(0, 0) + 100);
        }
        return out;
    };
    // Exact comparison of the two runs: in mono neither value may change a single sample.
    EXPECT_EQ(run(1.0f, 0.0f), run(3.0f, 1.0f));
}

TEST(PitchShifter, FormantOffKeepsTheEnvelopeAtItsFloor) {
    PitchShifter shifter;
    shifter.initialize(44100.0f, 1, 128);
    auto input = noise(4096, 10);
    // voiceFor leaves the formant shift at 0 semitones (ratio 1).
    auto voice = voiceFor(3.0f);
    for (size_t pos = 0; pos + 128 <= input.size(); pos += 128) {
        const float* in[1] = {input.data() + pos};
        bool ready;
        // 32 blocks of 128 samples, enough for frames to complete at 44.1 kHz.
        shifter.nextBuffer(in, 128, {&voice, 1}, 0.0f, chainQuality(1), false, ready, 0, 0, nullptr, 0, 0, 0);
    }
    // Every bin's envelope must equal 1e-14 exactly, not just come close to it.
    for (int i = 0; i < shifter.binCount(); ++i) ASSERT_EQ(shifter.envelope(0)[i], 1e-14f);
}

// Every bin of a click measures its own frequency, so no run of a click is taken for part of a
// partial and given a partial's phasor, which would smear the click over several frames. Clicks
// of 2 ms keep 95 % of their energy within 5 ms of their start, on average (with the phasors
// shared across a click's runs they took 6.7 ms at +7 and +12 semitones).
TEST(PitchShifter, ClicksStayShort) {
    const float sr = 48000.0f;
    const auto clicks = testutil::clickTrain(sr, 1.75)[0]; // 2 ms bursts every quarter second
    // Output lags the input by the latency span less one, as in the noise test; reach = 0.06 s =
    // 2880 samples on each side of a click.
    const long delay = PitchShifter::latencySpanFor(sr) - 1, reach = long(0.06 * sr);
    for (float semitones : {7.0f, 12.0f}) {
        const auto out = shiftMono(clicks, sr, voiceFor(semitones), chainQuality(1));
        auto energy = [&](long i) { return double(out[size_t(i)]) * out[size_t(i)]; };
        double seconds = 0.0;
        int count = 0;
        // Six clicks, at 0.25 to 1.5 s; the last one leaves 0.25 s of signal after it.
        for (double t = 0.25; t + 0.25 <= 1.75; t += 0.25, ++count) {
            const long start = std::lround(t * sr) + delay;
            double total = 0.0, sum = 0.0;
            // Total energy in the ±reach window around the click's expected output position.
            for (long i = start - reach; i < start + reach; ++i) total += energy(i);
            long i = start - reach;
            // i stops at the first sample where the running sum reaches 95 % of that total.
            for (; i < start + reach && sum < 0.95 * total; ++i) sum += energy(i);
            // Counted from the expected start; the time is negative when most of the energy
            // arrives before it.
            seconds += double(i - start) / sr;
        }
        EXPECT_LT(seconds / count, 0.005) << semitones << " st";
    }
}

} // namespace
} // namespace pghit
