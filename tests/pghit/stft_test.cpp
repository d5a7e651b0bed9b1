/*
 * Tests STFTProcessor alone, with the sizes recomputed the way the pitch shifter derives them and
 * a callback that leaves every spectrum untouched while logging each call. With nothing changed,
 * the output must equal the input delayed by E − 1 samples (E − 2 without rotation) at each rate,
 * scaled by the number of voice entries that name the store read. Further cases check the window
 * product, that empty blocks change nothing and that non-finite samples do not spread. run feeds
 * the input in blocks and copies one store's output after every block.
 */
#include "pghit/stft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace pghit {
namespace {

// The sizes the pitch shifter derives from a sample rate (window, FFT, minimum span, latency
// span and the synthesis span for overlap 3).
struct Sizes {
    int L, N, minimumSpan, E, S;
};

// At 44.1 kHz: L = 2117 made even to 2118, N the power of two above 2118 × 3.69 + 1, so 8192;
// minimumSpan 212; E = min(2118, 766) = 766; A = 762 and S = 762, which lies within [212, 766].
Sizes sizesFor(float sr) {
    Sizes z{};
    z.L = int(0.048f * sr + 0.5f);
    z.L += z.L & 1;
    z.N = 1;
    while (z.N < int(float(z.L) * 3.69f + 1.0f)) z.N *= 2;
    z.minimumSpan = (int(0.0048f * sr + 0.5f) / 2) * 2;
    z.E = std::min(z.L, (int(double(sr * 0.0174f) + 0.5) / 2) * 2);
    int A = int(0.017278f * sr + 0.5f);
    // S is kept a multiple of 6, then stepped by 6 to lie between minimumSpan and E.
    z.S = (A + 5) / 6 * 6;
    while (z.S > z.E) z.S -= 6;
    while (z.S < z.minimumSpan) z.S += 6;
    return z;
}

struct FrameLog {
    int calls = 0;
    int nullEntries = 0;
    std::vector<int> sampleIndices;
};

// Leaves the spectra as they are, so only the windows and the overlap-add shape the output; counts
// null voice entries over all kMaxVoices slots.
void identity(void* context, Complex** const* spectra, int sampleIndex) {
    auto* log = static_cast<FrameLog*>(context);
    ++log->calls;
    log->sampleIndices.push_back(sampleIndex);
    for (int v = 0; v < STFTProcessor::kMaxVoices; ++v) log->nullEntries += spectra[v] == nullptr;
}

std::vector<std::vector<float>> channelNoise(int channels, int count, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
    std::vector<std::vector<float>> x(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(count)));
    for (auto& channel : x)
        for (float& v : channel) v = dist(rng);
    return x;
}

// Runs `input` through the processor in blocks and collects store `store`'s output.
std::vector<std::vector<float>> run(STFTProcessor& stft, const std::vector<std::vector<float>>& input,
                                    std::vector<STFTProcessor::VoiceInfo> voices, int span, int block, FrameLog& log,
                                    int store = 0) {
    size_t channels = input.size(), count = input[0].size();
    std::vector<std::vector<float>> out(channels, std::vector<float>(count));
    for (size_t pos = 0; pos < count; pos += size_t(block)) {
        int frames = int(std::min(count - pos, size_t(block)));
        // A null second pointer when the input is mono.
        const float* in[2] = {input[0].data() + pos, channels > 1 ? input[1].data() + pos : nullptr};
        stft.nextBuffer(in, voices, frames, 0, span, 3, identity, &log);
        for (size_t c = 0; c < channels; ++c)
            std::copy_n(stft.voiceOutput(store, int(c)), frames, out[c].begin() + long(pos));
    }
    return out;
}

TEST(STFTProcessor, AnalysisTimesSynthesisIsAHannOverTheLastTwoHalfSpans) {
    const Sizes z = sizesFor(44100.0f);
    ASSERT_EQ(z.L, 2118);
    ASSERT_EQ(z.S, 762);
    STFTProcessor stft;
    // The final true turns the rotation on; without it the output lags one sample less.
    stft.initialize(1, 128, z.L, z.L - z.E, z.N, z.minimumSpan, z.E, 6, true);
    stft.setWindowParameters(3, 0, z.S);
    const float* w = stft.analysisWindow();
    const float* s = stft.synthesisWindow();
    double energy = 0;
    for (int i = 0; i < z.L; ++i) energy += double(w[i]) * w[i];
    EXPECT_NEAR(energy, 1.0, 1e-6);
    // B is half the synthesis span: 381 at 44.1 kHz, so the product is zero for i below 2118 − 762
    // = 1356.
    const int B = z.S / 2;
    for (int i = 0; i < z.L; ++i) {
        double expected = i < z.L - 2 * B ? 0.0 : 0.5 * (1.0 - std::cos(2.0 * M_PI * (i - z.L + 2 * B) / (2.0 * B)));
        ASSERT_NEAR(double(w[i]) * s[i], expected, 2e-6) << i;
    }
    // At L − B the raised cosine is at its peak, cos(π) = −1, giving 1.
    EXPECT_FLOAT_EQ(w[z.L - B] * s[z.L - B], 1.0f);
}

class STFTIdentity : public ::testing::TestWithParam<float> {};

// An unchanged spectrum comes back as the input delayed by E - 1 samples once the first frames
// have overlapped fully (after L + 2 hops).
TEST_P(STFTIdentity, ReproducesTheInputDelayedByTheLatencySpanLessOne) {
    const float sr = GetParam();
    const Sizes z = sizesFor(sr);
    STFTProcessor stft;
    stft.initialize(2, 128, z.L, z.L - z.E, z.N, z.minimumSpan, z.E, 6, true);
    const int hop = z.S / 3;
    const int settled = z.L + 2 * hop;
    // Long enough to leave 2 hops plus E of settled output to compare.
    auto input = channelNoise(2, settled + 2 * hop + z.E, 7);
    FrameLog log;
    auto out = run(stft, input, {{0}}, z.S, 128, log);
    const int delay = z.E - 1;
    double worst = 0;
    for (int c = 0; c < 2; ++c)
        for (size_t n = size_t(settled + delay); n < out[0].size(); ++n)
            worst = std::max(worst, double(std::fabs(out[size_t(c)][n] - input[size_t(c)][n - size_t(delay)])));
    EXPECT_LT(worst, 1e-5) << "sample rate " << sr;
    // The first callback comes at the block index of sample L − 1: 2117 % 128 = 69 at 44.1 kHz.
    EXPECT_EQ(log.sampleIndices.front(), (z.L - 1) % 128); // the first frame needs L samples
}

INSTANTIATE_TEST_SUITE_P(Rates, STFTIdentity, ::testing::Values(22050.0f, 44100.0f, 48000.0f, 88200.0f, 96000.0f, 192000.0f));

TEST(STFTProcessor, WithoutRotationTheSegmentLagsOneSampleLess) {
    const Sizes z = sizesFor(22050.0f);
    STFTProcessor stft;
    stft.initialize(1, 64, z.L, z.L - z.E, z.N, z.minimumSpan, z.E, 6, false);
    auto input = channelNoise(1, z.L + 6 * z.S, 3);
    FrameLog log;
    auto out = run(stft, input, {{0}}, z.S, 64, log);
    // One sample less than the E − 1 of the rotated case.
    const int delay = z.E - 2;
    for (size_t n = size_t(z.L + z.S + delay); n < out[0].size(); ++n)
        ASSERT_NEAR(out[0][n], input[0][n - size_t(delay)], 1e-5) << n;
}

TEST(STFTProcessor, VoiceListsRouteFramesIntoStores) {
    const Sizes z = sizesFor(22050.0f);
    auto input = channelNoise(1, z.L + 8 * z.S, 11);
    const int delay = z.E - 1, settled = z.L + z.S + delay;

    struct Case {
        const char* why;
        std::vector<STFTProcessor::VoiceInfo> voices;
        int store;
        float gain; // expected output = gain x delayed input
    };
    const Case cases[] = {
        {"no voice still calls back, stores nothing", {}, 0, 0.0f},
        {"a voice fills its own store", {{4}}, 4, 1.0f},
        {"other stores are cleared on every call", {{4}}, 5, 0.0f},
        {"two entries naming one store both add to it", {{2}, {2}}, 2, 2.0f},
    };
    for (const Case& c : cases) {
        STFTProcessor stft;
        stft.initialize(1, 100, z.L, z.L - z.E, z.N, z.minimumSpan, z.E, 6, true);
        FrameLog log;
        auto out = run(stft, input, c.voices, z.S, 100, log, c.store);
        EXPECT_GT(log.calls, 0) << c.why;
        // Each call passes 16 voice entries, null beyond the listed voices; two entries naming
        // store 2 both count as non-null.
        EXPECT_EQ(log.nullEntries, log.calls * (16 - int(c.voices.size()))) << c.why;
        for (size_t n = size_t(settled); n < out[0].size(); ++n)
            ASSERT_NEAR(out[0][n], c.gain * input[0][n - size_t(delay)], 2e-5) << c.why << " at " << n;
    }
}

TEST(STFTProcessor, AnEmptyBlockChangesNothing) {
    const Sizes z = sizesFor(22050.0f);
    STFTProcessor stft;
    stft.initialize(1, 100, z.L, z.L - z.E, z.N, z.minimumSpan, z.E, 6, true);
    auto input = channelNoise(1, z.L + 3 * z.S + 50, 5);
    FrameLog log;
    run(stft, input, {{0}}, z.S, 100, log);
    // Continue with an empty block, then with the rest: identical to never having had it.
    STFTProcessor twin;
    twin.initialize(1, 100, z.L, z.L - z.E, z.N, z.minimumSpan, z.E, 6, true);
    FrameLog twinLog;
    run(twin, input, {{0}}, z.S, 100, twinLog);
    std::vector<STFTProcessor::VoiceInfo> voice = {{0}};
    const float* none[1] = {input[0].data()};
    // Zero frames: the processor must not advance, fill or call back.
    stft.nextBuffer(none, voice, 0, 0, z.S, 3, identity, &log);
    auto more = channelNoise(1, 300, 6);
    auto a = run(stft, more, voice, z.S, 100, log);
    auto b = run(twin, more, voice, z.S, 100, twinLog);
    // Exact equality of output and of the number of callbacks.
    EXPECT_EQ(a, b);
    EXPECT_EQ(log.calls, twinLog.calls);
}

TEST(STFTProcessor, NonFiniteInputBecomesSilenceAndPassesOn) {
    const Sizes z = sizesFor(22050.0f);
    STFTProcessor stft;
    stft.initialize(1, 128, z.L, z.L - z.E, z.N, z.minimumSpan, z.E, 6, true);
    auto input = channelNoise(1, z.L + 10 * z.S, 9);
    // Non-finite samples at 500 and 501, early in the signal.
    input[0][500] = NAN;
    input[0][501] = INFINITY;
    FrameLog log;
    auto out = run(stft, input, {{0}}, z.S, 128, log);
    for (float v : out[0]) ASSERT_TRUE(std::isfinite(v));
    const size_t delay = size_t(z.E - 1);
    // The last 200 samples lie far past the bad samples and must match the delayed input again.
    for (size_t n = out[0].size() - 200; n < out[0].size(); ++n) ASSERT_NEAR(out[0][n], input[0][n - delay], 1e-5);
}

} // namespace
} // namespace pghit
