// CPU time of the whole signal chain per second of stereo audio, through the client as a host
// drives it (host blocks of 512 frames, cut into the chain's 128-frame slices), at 44.1 and
// 48 kHz, for the default preset and a heavy setting (transposition with formant shift, codec,
// sample-and-hold, tube, delay with diffusion). The peer is Rubber Band's real-time pitch shifter
// (R3 "finer" engine) transposing the same signal in the same slices: the chain's heaviest unit
// does that job, so the ratio shows what the rest of the chain adds on top of a comparable
// shifter. Counter: the worst host block once running.

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "bench/plugin/chain_setup.h"
#include "bench/plugin/signal.h"
#include "bench/ratio.h"
#include "plugin/corvaneclient.h"

namespace {

constexpr int kHostBlock = 512;
constexpr int kSlice = 128;
constexpr float kSemitones = 7.0f;

double microseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

void chain(benchmark::State& state, bool heavy) {
    const double sr = double(state.range(0));
    const int frames = int(sr);
    auto input = corvane_bench::musicLikeStereo(frames, float(sr));
    std::vector<float> outLeft(static_cast<size_t>(frames)), outRight(static_cast<size_t>(frames));
    mivra::Client* client = plugin::createCorvaneClient();
    if (heavy) corvane_bench::heavySetting(*client, kSemitones);
    client->resetFromHost(sr, kHostBlock, 2, 2);
    // One block first: the shifter lays out its buffers in it.
    {
        float* in[2] = {input[0].data(), input[1].data()};
        float* out[2] = {outLeft.data(), outRight.data()};
        client->processAudioFromHost(in, 2, out, 2, kHostBlock, {}, false);
    }
    double worst = 0;
    for (auto _ : state) {
        for (int pos = 0; pos + kHostBlock <= frames; pos += kHostBlock) {
            float* in[2] = {input[0].data() + pos, input[1].data() + pos};
            float* out[2] = {outLeft.data() + pos, outRight.data() + pos};
            auto start = std::chrono::steady_clock::now();
            client->processAudioFromHost(in, 2, out, 2, kHostBlock, {}, false);
            worst = std::max(worst, microseconds(std::chrono::steady_clock::now() - start));
        }
    }
    benchmark::DoNotOptimize(outLeft.data());
    state.counters["worst_block_us"] = worst;
    state.counters["block_budget_us"] = 1e6 * kHostBlock / sr;
    mivra::destroyClient(client);
}

void rubberband(benchmark::State& state) {
    using RubberBand::RubberBandStretcher;
    const double sr = double(state.range(0));
    const int frames = int(sr);
    const auto input = corvane_bench::musicLikeStereo(frames, float(sr));
    RubberBandStretcher stretcher(size_t(sr), 2,
                                  RubberBandStretcher::OptionProcessRealTime | RubberBandStretcher::OptionEngineFiner,
                                  1.0, std::exp2(kSemitones / 12.0));
    stretcher.setMaxProcessSize(kSlice);
    std::vector<float> outLeft(4096), outRight(4096);
    double worst = 0;
    for (auto _ : state) {
        for (int pos = 0; pos + kHostBlock <= frames; pos += kHostBlock) {
            auto start = std::chrono::steady_clock::now();
            for (int s = 0; s < kHostBlock; s += kSlice) {
                const float* in[2] = {input[0].data() + pos + s, input[1].data() + pos + s};
                float* out[2] = {outLeft.data(), outRight.data()};
                stretcher.process(in, kSlice, false);
                int available = stretcher.available();
                if (available > 0) stretcher.retrieve(out, size_t(std::min(available, 4096)));
            }
            worst = std::max(worst, microseconds(std::chrono::steady_clock::now() - start));
        }
    }
    benchmark::DoNotOptimize(outLeft.data());
    state.counters["worst_block_us"] = worst;
}

void chainDefault(benchmark::State& state) { chain(state, false); }
void chainHeavy(benchmark::State& state) { chain(state, true); }

} // namespace

BENCHMARK(chainDefault)->Name("stereo_second_default/ours")->Arg(44100)->Arg(48000)->Unit(benchmark::kMillisecond);
BENCHMARK(rubberband)->Name("stereo_second_default/rubberband")->Arg(44100)->Arg(48000)->Unit(benchmark::kMillisecond);
BENCHMARK(chainHeavy)->Name("stereo_second_heavy/ours")->Arg(44100)->Arg(48000)->Unit(benchmark::kMillisecond);
BENCHMARK(rubberband)->Name("stereo_second_heavy/rubberband")->Arg(44100)->Arg(48000)->Unit(benchmark::kMillisecond);

CORVANE_BENCH_MAIN("ours", "rubberband")
