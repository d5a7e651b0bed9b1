// CPU time to transpose one second of stereo audio in the chain's 128-frame slices, at 44.1 and
// 48 kHz with both engines, against Rubber Band's real-time pitch shifter (R3 "finer" engine)
// on the same signal and slices. Counters: the worst single slice once running, and the set-up
// slice (the one that lays out the buffers after a size change).

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "bench/ratio.h"
#include "pghit/pitchshift.h"

namespace {

constexpr int kSlice = 128;
constexpr float kSemitones = 7.0f;

// A second of a chord with a little noise, stereo.
struct StereoSecond {
    std::vector<float> left, right;
};
StereoSecond stereoSignal(float sr) {
    StereoSecond x;
    const size_t frames = static_cast<size_t>(sr);
    x.left.resize(frames);
    x.right.resize(frames);
    uint32_t seed = 1;
    for (size_t i = 0; i < frames; ++i) {
        double t = double(i) / sr;
        seed = seed * 1664525u + 1013904223u;
        float noise = float(seed) * 2.3283064e-10f - 0.5f;
        float tone = float(0.2 * std::sin(2 * M_PI * 220 * t) + 0.15 * std::sin(2 * M_PI * 277.2 * t) +
                           0.1 * std::sin(2 * M_PI * 329.6 * t));
        x.left[i] = tone + 0.02f * noise;
        x.right[i] = 0.9f * tone - 0.02f * noise;
    }
    return x;
}

double microseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

pghit::PitchShifter::QualitySettings quality(int engine) {
    pghit::PitchShifter::QualitySettings q;
    q.tonalBoostDb = 15.0f;
    q.horizontalGainDb = engine == 1 ? -14.233334f : -24.2f;
    q.maxFrequencyHz = engine == 1 ? 21000.0f : 20000.0f;
    q.engine = engine;
    return q;
}

void ours(benchmark::State& state, int engine) {
    const float sr = float(state.range(0));
    const StereoSecond signal = stereoSignal(sr);
    const int frames = int(signal.left.size());
    pghit::PitchShifter shifter;
    shifter.initialize(sr, 2, kSlice);
    pghit::PitchShifter::VoiceInfo voice;
    voice.pitchRatio[0] = voice.pitchRatio[1] = std::exp2(kSemitones / 12.0f);
    voice.formantRatio = 1.0f;
    voice.formantAmount = 1.0f;
    const auto q = quality(engine);
    std::vector<float> levels(192);
    double worst = 0, setup = 0, sink = 0;
    bool first = true;
    for (auto _ : state) {
        for (int pos = 0; pos + kSlice <= frames; pos += kSlice) {
            const float* in[2] = {signal.left.data() + pos, signal.right.data() + pos};
            bool ready;
            auto start = std::chrono::steady_clock::now();
            shifter.nextBuffer(in, kSlice, {&voice, 1}, 0.5f, q, pos % 1024 == 0, ready, 0, 0, levels.data(), 192,
                               20.0f, 20000.0f);
            double took = microseconds(std::chrono::steady_clock::now() - start);
            if (first)
                setup = took;
            else
                worst = std::max(worst, took);
            first = false;
            sink += shifter.voiceOutput(0, 0)[0];
        }
    }
    benchmark::DoNotOptimize(sink);
    state.counters["worst_slice_us"] = worst;
    state.counters["setup_slice_us"] = setup;
    state.counters["slice_budget_us"] = 1e6 * kSlice / sr;
}

void rubberband(benchmark::State& state) {
    using RubberBand::RubberBandStretcher;
    const float sr = float(state.range(0));
    const StereoSecond signal = stereoSignal(sr);
    const int frames = int(signal.left.size());
    RubberBandStretcher stretcher(size_t(sr), 2,
                                  RubberBandStretcher::OptionProcessRealTime | RubberBandStretcher::OptionEngineFiner,
                                  1.0, std::exp2(kSemitones / 12.0));
    stretcher.setMaxProcessSize(kSlice);
    std::vector<float> outLeft(4096, 0.0f), outRight(4096, 0.0f);
    double worst = 0, sink = 0;
    bool first = true;
    for (auto _ : state) {
        for (int pos = 0; pos + kSlice <= frames; pos += kSlice) {
            const float* in[2] = {signal.left.data() + pos, signal.right.data() + pos};
            float* out[2] = {outLeft.data(), outRight.data()};
            auto start = std::chrono::steady_clock::now();
            stretcher.process(in, kSlice, false);
            int available = stretcher.available();
            if (available > 0) stretcher.retrieve(out, size_t(std::min(available, 4096)));
            double took = microseconds(std::chrono::steady_clock::now() - start);
            if (!first) worst = std::max(worst, took);
            first = false;
            sink += outLeft[0];
        }
    }
    benchmark::DoNotOptimize(sink);
    state.counters["worst_slice_us"] = worst;
}

void oursI1(benchmark::State& state) { ours(state, 0); }
void oursI2(benchmark::State& state) { ours(state, 1); }

} // namespace

BENCHMARK(oursI1)->Name("stereo_second_I1/ours")->Arg(44100)->Arg(48000)->Unit(benchmark::kMillisecond);
BENCHMARK(rubberband)->Name("stereo_second_I1/rubberband")->Arg(44100)->Arg(48000)->Unit(benchmark::kMillisecond);
BENCHMARK(oursI2)->Name("stereo_second_I2/ours")->Arg(44100)->Arg(48000)->Unit(benchmark::kMillisecond);
BENCHMARK(rubberband)->Name("stereo_second_I2/rubberband")->Arg(44100)->Arg(48000)->Unit(benchmark::kMillisecond);

CORVANE_BENCH_MAIN("ours", "rubberband")
