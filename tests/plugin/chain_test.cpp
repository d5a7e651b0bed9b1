// The whole chain through the host path: alignment of the dry and wet paths with the reported
// latency, independence from host block sizes, the controls that must not change the audio, bad
// input, silence skipping and stability.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

#include "clientharness.h"
#include "mivra/client/params.h"
#include "pghit/pitchshift.h"
#include "plugin/corvaneclient.h"
#include "plugin/description.h"
#include "plugin/factorybank.h"
#include "plugin/parameters.h"

namespace plugin {
namespace {

using testutil::Channels;
using testutil::ClientHandle;
using testutil::fixedBlocks;
using testutil::render;
using testutil::setValue;

Channels stereoNoise(size_t frames, float amplitude = 0.25f) {
    return {testutil::noise(frames, amplitude, 1), testutil::noise(frames, amplitude, 2)};
}

// The reported latency and the pitch path's own span agree at every rate, also where single and
// double precision round to different even numbers (12.5, 52.5, 102.5 and 112.5 kHz).
TEST(Chain, ReportedLatencyMatchesThePitchPath) {
    for (double sr : {8000.0, 12500.0, 44100.0, 48000.0, 52500.0, 88200.0, 96000.0, 102500.0, 112500.0}) {
        pghit::PitchShifter shifter;
        shifter.initialize(float(sr), 1, 1);
        pghit::PitchShifter::VoiceInfo voice;
        voice.pitchRatio[0] = voice.pitchRatio[1] = voice.formantRatio = voice.formantAmount = 1.0f;
        const float zero = 0.0f;
        const float* in[1] = {&zero};
        bool ready;
        shifter.nextBuffer(in, 1, {&voice, 1}, 1.0f, {}, false, ready, 0, 0, nullptr, 0, 20.0f, 20000.0f);
        EXPECT_EQ(corvaneLatencySamples(sr), shifter.latencySpan() - 1 + kCodecDelay) << sr;
    }
}

class AtSampleRate : public ::testing::TestWithParam<double> {};
INSTANTIATE_TEST_SUITE_P(Rates, AtSampleRate, ::testing::Values(44100.0, 48000.0, 96000.0));

// Whatever the other controls, "Enabled" off gives the input delayed by exactly the latency.
TEST_P(AtSampleRate, EnabledOffIsTheInputDelayedByTheLatency) {
    const double sr = GetParam();
    ClientHandle client(createCorvaneClient());
    setValue(*client, param::enabled, 0);
    setValue(*client, param::pitch, 7);
    setValue(*client, param::outGain, -12);
    setValue(*client, param::wet, 30);
    setValue(*client, param::game, 1);
    setValue(*client, param::delay, 1);
    const Channels in = stereoNoise(size_t(sr * 0.2));
    const Channels out = render(*client, in, sr, 512, fixedBlocks(512));
    const int latency = client->latencySamples(sr);
    for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < latency; ++i) ASSERT_EQ(out[size_t(c)][size_t(i)], 0.0f) << i;
        for (size_t i = size_t(latency); i < in[0].size(); ++i)
            ASSERT_EQ(out[size_t(c)][i], in[size_t(c)][i - size_t(latency)]) << c << " " << i;
    }
}

// The wet path alone lags the input by exactly the reported latency.
TEST_P(AtSampleRate, WetPathPeaksAtTheReportedLatency) {
    const double sr = GetParam();
    ClientHandle client(createCorvaneClient());
    const Channels in = {testutil::noise(size_t(sr * 0.3), 0.25f, 7)};
    const Channels out = render(*client, in, sr, 512, fixedBlocks(512));
    const int latency = client->latencySamples(sr);
    int bestLag = -1;
    double best = -1;
    for (int lag = latency - 64; lag <= latency + 64; ++lag) {
        double sum = 0;
        for (size_t i = size_t(sr * 0.1); i < in[0].size(); ++i) sum += double(out[0][i]) * in[0][i - size_t(lag)];
        if (sum > best) {
            best = sum;
            bestLag = lag;
        }
    }
    EXPECT_EQ(bestLag, latency);
}

// Half wet without transposition: dry and wet are aligned, so a stepped sweep of tones comes out
// flat; a misalignment of n samples would notch it at odd multiples of sr / 2n. Each tone starts
// from a reset: after silence or another tone the shifter continues phases of its own (weak bins
// get random phases), which need not match the input's, and a fast chirp is smeared by the
// analysis, so neither would measure the alignment.
TEST_P(AtSampleRate, HalfWetSteppedSweepIsFlat) {
    const double sr = GetParam();
    ClientHandle client(createCorvaneClient());
    setValue(*client, param::wet, 50);
    const size_t latency = size_t(client->latencySamples(sr));
    const size_t frames = size_t(sr * 0.15);
    for (double f : {40.0, 150.0, 600.0, 2000.0, 5000.0, 9000.0, 13000.0, 17000.0}) {
        std::vector<float> x(frames);
        for (size_t i = 0; i < frames; ++i) x[i] = 0.25f * float(std::sin(2 * M_PI * f * double(i) / sr));
        const Channels out = render(*client, {x}, sr, 512, fixedBlocks(512));
        // The steady part: the analysis window (48 ms) and the gains' rise after the reset are over.
        double e = 0, d = 0;
        for (size_t i = size_t(sr * 0.07); i + latency < frames; ++i) {
            e += double(x[i]) * x[i];
            d += double(out[0][i + latency]) * out[0][i + latency];
        }
        EXPECT_NEAR(10 * std::log10(d / e), 0.0, 1.0) << f << " Hz";
    }
}

// Untransposed, the chain mixes the dry input and the shifter's output as one sound, so the mix
// holds its level only while the shifter keeps the input's phases: a pair of huge samples must
// leave no mark on it once it has passed (the shifter's horizontal decisions at a ratio of 1 keep
// the analysis phase; had they continued their own phases, this mix would stay 1 to 6 dB low at
// Wet 50 and up to 0.23 dB at Wet 100). Two steady tones, 220 Hz at 0.3 and 347 Hz at 0.2
// (swapped on the right), with +1e6 and -1e6 at 0.35 s in both channels (where the pair falls
// against the frames decides how much it would take); each channel's level from 0.75 s to
// 1.05 s against the render without the pair.
TEST(Chain, UntransposedMixKeepsItsLevelAfterHugeSamples) {
    constexpr double kPairAt = 0.35, kFrom = 0.75, kTo = 1.05;
    auto levelDb = [](const std::vector<float>& x, size_t from, size_t to) {
        double sum = 0.0;
        for (size_t i = from; i < to; ++i) sum += double(x[i]) * x[i];
        return 10.0 * std::log10(sum / double(to - from));
    };
    for (double sr : {44100.0, 48000.0}) {
        Channels in(2, std::vector<float>(size_t(sr * kTo)));
        for (size_t i = 0; i < in[0].size(); ++i) {
            const double a = std::sin(2 * M_PI * 220.0 * double(i) / sr), b = std::sin(2 * M_PI * 347.0 * double(i) / sr);
            in[0][i] = float(0.3 * a + 0.2 * b);
            in[1][i] = float(0.2 * a + 0.3 * b);
        }
        Channels disturbed = in;
        for (auto& channel : disturbed) {
            channel[size_t(sr * kPairAt)] = 1e6f;
            channel[size_t(sr * kPairAt) + 1] = -1e6f;
        }
        for (double wet : {50.0, 100.0}) {
            auto renderAtWet = [&](const Channels& input) {
                ClientHandle client(createCorvaneClient());
                setValue(*client, param::wet, wet);
                return render(*client, input, sr, 512, fixedBlocks(512));
            };
            const Channels undisturbedOut = renderAtWet(in), disturbedOut = renderAtWet(disturbed);
            const size_t from = size_t(sr * kFrom), to = size_t(sr * kTo);
            for (size_t c = 0; c < 2; ++c)
                EXPECT_NEAR(levelDb(disturbedOut[c], from, to), levelDb(undisturbedOut[c], from, to), 0.05)
                    << sr << " Hz, Wet " << wet << ", channel " << c;
        }
    }
}

// Settings that exercise every unit that keeps state across slices ("Rate" excepted: its clock
// restarts each slice from a common phase, so it follows the slice grid).
void setBusySettings(mivra::Client& client) {
    setValue(client, param::pitch, 3.5);
    setValue(client, param::formant, -2);
    setValue(client, param::lrShift, 20);
    setValue(client, param::stereoLink, 40);
    setValue(client, param::wet, 70);
    setValue(client, param::game, 1);
    setValue(client, param::tube, 1);
    setValue(client, param::eqLow, 4);
    setValue(client, param::eqHigh, -6);
    setValue(client, param::delay, 1);
    setValue(client, param::time, 120);
    setValue(client, param::fdbk, -4);
    setValue(client, param::pingPong, 1);
    setValue(client, param::delayPan, -30);
}

// Renders at 44.1 kHz through a new client with the busy settings.
Channels renderBusy(const Channels& in, int maxBlock, const std::function<int()>& nextBlock) {
    ClientHandle client(createCorvaneClient());
    setBusySettings(*client);
    return render(*client, in, 44100, maxBlock, nextBlock);
}

TEST(Chain, HostBlockSizesDoNotChangeTheOutput) {
    const Channels in = stereoNoise(size_t(44100 * 0.5));
    const Channels regular = renderBusy(in, 1024, fixedBlocks(128));
    std::mt19937 random(5);
    const Channels irregular = renderBusy(in, 1024, [&] { return int(random() % 1024) + 1; });
    for (int c = 0; c < 2; ++c)
        for (size_t i = 0; i < in[0].size(); ++i) ASSERT_EQ(regular[size_t(c)][i], irregular[size_t(c)][i]) << i;
}

TEST(Chain, QualityTimeDivAndRobotDoNotChangeTheOutput) {
    const double sr = 44100;
    const Channels in = stereoNoise(size_t(sr * 0.25));
    const Channels reference = renderBusy(in, 512, fixedBlocks(512));
    struct Row {
        int index;
        double value;
    };
    for (Row r : {Row{param::quality, 0}, Row{param::quality, 2}, Row{param::timeDiv, 6}, Row{param::robot, 1}}) {
        ClientHandle b(createCorvaneClient());
        setBusySettings(*b);
        setValue(*b, r.index, r.value);
        const Channels out = render(*b, in, sr, 512, fixedBlocks(512));
        ASSERT_EQ(out, reference) << b->param(r.index)->name();
    }
}

// A non-finite input sample is heard as 0: it cannot poison the delay loop or the limiter.
TEST(Chain, NonFiniteInputSamplesCountAsZero) {
    const double sr = 44100;
    Channels in = stereoNoise(size_t(sr * 0.5));
    Channels zeroed = in;
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    for (int k = 0; k < 3; ++k) {
        size_t at = size_t(1000 + 3000 * k);
        in[size_t(k % 2)][at] = bad[k];
        zeroed[size_t(k % 2)][at] = 0.0f;
    }
    const Channels out = renderBusy(in, 512, fixedBlocks(512));
    EXPECT_EQ(out, renderBusy(zeroed, 512, fixedBlocks(512)));
    EXPECT_LT(testutil::peak(out), 4.0f);
}

// Hosts may process in place; the chain reads all of its input before it writes an output.
TEST(Chain, InPlaceBuffersGiveTheSameOutput) {
    const double sr = 44100;
    const Channels in = stereoNoise(size_t(sr * 0.2));
    const Channels separate = renderBusy(in, 256, fixedBlocks(256));
    ClientHandle b(createCorvaneClient());
    setBusySettings(*b);
    Channels buffers = in;
    b->resetFromHost(sr, 256, 2, 2);
    for (size_t done = 0; done < buffers[0].size(); done += 256) {
        const int n = int(std::min<size_t>(256, buffers[0].size() - done));
        float* io[2] = {buffers[0].data() + done, buffers[1].data() + done};
        float* same[2] = {io[0], io[1]};
        b->processAudioFromHost(io, 2, same, 2, n, {}, false);
    }
    EXPECT_EQ(buffers, separate);
}

// A host announcing nonsense in its reset still gets sane processing: the engine runs at a sane
// rate and sizes for the slices it will really be given.
TEST(Chain, NonsenseResetValuesStillProcess) {
    struct Row {
        double sampleRate;
        int maxFrames;
    };
    const Row rows[] = {{std::numeric_limits<double>::quiet_NaN(), 512}, {0.0, 512}, {-48000.0, 0}, {44100.0, -5},
                        {1e12, 64}};
    for (const Row& r : rows) {
        ClientHandle client(createCorvaneClient());
        setBusySettings(*client);
        const Channels out = render(*client, stereoNoise(4096), r.sampleRate, r.maxFrames, fixedBlocks(300));
        EXPECT_LT(testutil::peak(out), 4.0f) << r.sampleRate << " " << r.maxFrames;
    }
}

TEST(Chain, SilenceSkipsTheHeavyUnitsAfterATenthOfASecond) {
    auto* corvane = mivra::createClient<CorvaneClient>();
    ClientHandle client(corvane);
    client->resetFromHost(44100, 128, 1, 1);
    std::vector<float> zeros(128, 0.0f), out(128);
    auto slice = [&](float* in) {
        float* ins[1] = {in};
        float* outs[1] = {out.data()};
        client->processAudioFromHost(ins, 1, outs, 1, 128, {}, false);
    };
    EXPECT_EQ(corvane->signalChain().silenceLimit(), 4410);
    for (int s = 1; s <= 35; ++s) {
        slice(zeros.data());
        ASSERT_FALSE(corvane->signalChain().skipped()) << s;
    }
    EXPECT_EQ(corvane->signalChain().silentSamples(), 4480);
    slice(zeros.data());
    EXPECT_TRUE(corvane->signalChain().skipped());

    // One not-a-number sample is not silence: the count starts again.
    std::vector<float> one = zeros;
    one[17] = std::numeric_limits<float>::quiet_NaN();
    slice(one.data());
    EXPECT_FALSE(corvane->signalChain().skipped());
    EXPECT_EQ(corvane->signalChain().silentSamples(), 0);
    for (float x : out) ASSERT_TRUE(std::isfinite(x));
}


// "L/R Shift" detunes the left channel down and the right one up by half of it each:
// d = cents / 100 semitones, ratios 2^((Pitch - d) / 12) and 2^((Pitch + d) / 12). One channel has
// no second side: both ratios are 2^(Pitch / 12).
TEST(ShifterSettings, LRShiftLowersTheLeftAndRaisesTheRight) {
    struct Row {
        float pitch, lrShift;
        int channels;
        double left, right;
    };
    const Row rows[] = {
        {3, 20, 2, 1.1755479, 1.2030250},   // 2^(2.8 / 12), 2^(3.2 / 12)
        {3, -20, 2, 1.2030250, 1.1755479},  // the other way round
        {0, 20, 2, 0.98851402, 1.0116194},  // 2^(-0.2 / 12), 2^(0.2 / 12)
        {-7, 50, 2, 0.64841978, 0.68697682}, // 2^(-7.5 / 12), 2^(-6.5 / 12)
        {3, 20, 1, 1.1892071, 1.1892071},   // 2^(3 / 12) on both
    };
    for (const Row& r : rows) {
        ChainSettings s;
        s.pitch = r.pitch;
        s.lrShift = r.lrShift;
        const ShifterSettings out = shifterSettings(s, EqualiserGains::of(s), r.channels);
        EXPECT_NEAR(out.voice.pitchRatio[0], r.left, 2e-6) << r.pitch << " st, " << r.lrShift << " cents, " << r.channels;
        EXPECT_NEAR(out.voice.pitchRatio[1], r.right, 2e-6) << r.pitch << " st, " << r.lrShift << " cents, " << r.channels;
    }
}

// The smaller of the two crossovers is the lower one, whichever control holds it.
TEST(ShifterSettings, TheSmallerCrossoverIsTheLowerOne) {
    struct Row {
        float cross1, cross2;
        float low, high;
    };
    const Row rows[] = {
        {200, 2000, 200, 2000}, {2000, 200, 200, 2000}, {20000, 20, 20, 20000}, {700, 700, 700, 700},
    };
    for (const Row& r : rows) {
        ChainSettings s;
        s.eqCross1Hz = r.cross1;
        s.eqCross2Hz = r.cross2;
        const ShifterSettings out = shifterSettings(s, EqualiserGains::of(s), 2);
        EXPECT_EQ(out.voice.lowCrossoverHz, r.low) << r.cross1 << " and " << r.cross2;
        EXPECT_EQ(out.voice.highCrossoverHz, r.high) << r.cross1 << " and " << r.cross2;
    }
}

// Dragging "EQ Cross1" above "EQ Cross2" only swaps which control holds which crossover: the sound
// is the same, sample for sample.
TEST(Chain, SwappedCrossoversSoundTheSame) {
    const Channels in = stereoNoise(size_t(44100 * 0.15));
    auto renderWith = [&](double cross1, double cross2) {
        ClientHandle client(createCorvaneClient());
        setValue(*client, param::eqLow, 9);
        setValue(*client, param::eqMid, -18);
        setValue(*client, param::eqHigh, 6);
        setValue(*client, param::eqCross1, cross1);
        setValue(*client, param::eqCross2, cross2);
        return render(*client, in, 44100, 512, fixedBlocks(512));
    };
    const Channels ordered = renderWith(300, 3000);
    EXPECT_EQ(renderWith(3000, 300), ordered);
    EXPECT_NE(renderWith(300, 5000), ordered) << "the crossovers matter to these gains";
}

// The pitch detector hears both channels alike: a 220 Hz tone on the right alone gives the editor
// the same confidence as on the left alone, and a confident one (above 0.2, where a pitch is taken).
TEST(Chain, ThePitchDetectorHearsTheRightChannelAsTheLeft) {
    const double sr = 44100;
    constexpr int kSlice = 128;
    const size_t frames = kSlice * 86; // a quarter of a second
    std::vector<float> tone(frames), silence(frames, 0.0f);
    for (size_t i = 0; i < frames; ++i) tone[i] = 0.5f * float(std::sin(2 * M_PI * 220 * double(i) / sr));
    // The confidence of every record the chain completes.
    auto confidences = [&](std::vector<float> left, std::vector<float> right) {
        auto* corvane = mivra::createClient<CorvaneClient>();
        ClientHandle client(corvane);
        client->resetFromHost(sr, kSlice, 2, 2);
        std::vector<float> seen, outL(kSlice), outR(kSlice);
        for (size_t at = 0; at < frames; at += kSlice) {
            float* ins[2] = {left.data() + at, right.data() + at};
            float* outs[2] = {outL.data(), outR.data()};
            client->processAudioFromHost(ins, 2, outs, 2, kSlice, {}, false);
            if (corvane->signalChain().feedbackReady()) seen.push_back(corvane->signalChain().feedback().confidence);
        }
        return seen;
    };
    const std::vector<float> leftOnly = confidences(tone, silence);
    const std::vector<float> rightOnly = confidences(silence, tone);
    ASSERT_GE(leftOnly.size(), 5u);
    EXPECT_EQ(rightOnly, leftOnly);
    EXPECT_GT(leftOnly.back(), 0.2f);
}

TEST(Stability, EndlessFallOnNoiseBursts) {
    testutil::expectStable(3, [](mivra::Client& c) { ASSERT_TRUE(c.presetBank().loadPresetFromHost(testutil::kEndlessFall)); });
}

TEST(Stability, TonalBoostAtItsEnds) {
    for (double boost : {-10.0, 10.0})
        for (int engine : {0, 1})
            testutil::expectStable(1.5, [&](mivra::Client& c) {
                setValue(c, param::tonalBoost, boost);
                setValue(c, param::engine, engine);
            });
}

} // namespace
} // namespace plugin
