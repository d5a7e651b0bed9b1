// The pitch detector (engine 1, as the engine runs it) against aubio's pitch trackers, both on one
// second of mono audio at 44.1 kHz in slices of 128 samples. aubio's "yinfast" (the usual real-time
// choice) and its time-domain "schmitt" trigger use a 2048-sample window, long enough for 40 Hz.

#include <aubio/aubio.h>

#include <cstring>
#include <vector>

#include "bench/plugin/signal.h"
#include "bench/ratio.h"
#include "pdet/roughpitch.h"

namespace {

constexpr float kRate = 44100.0f;
constexpr int kFrames = 44100;
constexpr int kSlice = 128;
constexpr int kWindow = 2048;

std::vector<float> monoInput() {
    auto stereo = corvane_bench::musicLikeStereo(kFrames);
    std::vector<float> mono(kFrames);
    for (int i = 0; i < kFrames; ++i) mono[size_t(i)] = 0.5f * stereo[0][size_t(i)] + 0.5f * stereo[1][size_t(i)];
    return mono;
}

void pitchCorvane(benchmark::State& state) {
    std::vector<float> input = monoInput();
    std::vector<float> hz(kSlice), confidence(kSlice), latency(kSlice);
    pdet::RoughPitch detector;
    detector.initialize(kRate, kSlice);
    for (auto _ : state) {
        for (int at = 0; at < kFrames; at += kSlice)
            detector.nextBuffer(input.data() + at, hz.data(), confidence.data(), latency.data(),
                                std::min(kSlice, kFrames - at), pdet::PitchDetectionEngine::adaptive);
        benchmark::DoNotOptimize(confidence.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

void pitchAubio(benchmark::State& state, const char* method) {
    std::vector<float> input = monoInput();
    aubio_pitch_t* pitch = new_aubio_pitch(method, kWindow, kSlice, uint_t(kRate));
    fvec_t* in = new_fvec(kSlice);
    fvec_t* out = new_fvec(1);
    for (auto _ : state) {
        for (int at = 0; at + kSlice <= kFrames; at += kSlice) {
            std::memcpy(in->data, input.data() + at, kSlice * sizeof(float));
            aubio_pitch_do(pitch, in, out);
        }
        benchmark::DoNotOptimize(out->data);
        benchmark::ClobberMemory();
    }
    del_fvec(in);
    del_fvec(out);
    del_aubio_pitch(pitch);
    state.SetItemsProcessed(state.iterations() * kFrames);
}

BENCHMARK(pitchCorvane)->Name("pitch_vs_yinfast/corvane");
BENCHMARK_CAPTURE(pitchAubio, yinfast, "yinfast")->Name("pitch_vs_yinfast/aubio");
BENCHMARK(pitchCorvane)->Name("pitch_vs_schmitt/corvane");
BENCHMARK_CAPTURE(pitchAubio, schmitt, "schmitt")->Name("pitch_vs_schmitt/aubio");

} // namespace

CORVANE_BENCH_MAIN("corvane", "aubio")
