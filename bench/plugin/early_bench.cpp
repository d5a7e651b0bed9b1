// The diffusion network against three linearly interpolated allpass delay lines in a row per
// channel from the SWH LADSPA plug-ins (the same count of interpolated reads and writes per
// sample), both on one second of stereo audio at 44.1 kHz in blocks of 128 frames.

#include <dlfcn.h>
#include <ladspa.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/plugin/signal.h"
#include "bench/ratio.h"
#include "plugin/early.h"

namespace {

constexpr float kRate = 44100.0f;
constexpr int kFrames = 44100;
constexpr int kBlock = 128;
constexpr float kSize = 1.37f, kAmount = 1.38f;

void diffusionCorvane(benchmark::State& state) {
    auto input = corvane_bench::musicLikeStereo(kFrames);
    auto work = input;
    plugin::DorrimEarlyReflections unit;
    unit.initialize(kRate, 2.0f, kBlock, 2);
    for (auto _ : state) {
        for (int c = 0; c < 2; ++c) std::memcpy(work[c].data(), input[c].data(), kFrames * sizeof(float));
        for (int at = 0; at < kFrames; at += kBlock) {
            float* ptrs[2] = {work[0].data() + at, work[1].data() + at};
            unit.nextBuffer(ptrs, std::min(kBlock, kFrames - at), kSize, kAmount);
        }
        benchmark::DoNotOptimize(work[0].data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

// One SWH "allpass_l" instance: ports input, output, max delay, delay, decay (seconds).
struct SwhAllpass {
    SwhAllpass(const LADSPA_Descriptor* d, float delaySeconds, float decaySeconds)
        : descriptor(d), maxDelay(0.02f), delay(delaySeconds), decay(decaySeconds) {
        handle = d->instantiate(d, 44100);
        d->connect_port(handle, 2, &maxDelay);
        d->connect_port(handle, 3, &delay);
        d->connect_port(handle, 4, &decay);
        if (d->activate) d->activate(handle);
    }
    ~SwhAllpass() { descriptor->cleanup(handle); }
    void run(float* in, float* out, int frames) {
        descriptor->connect_port(handle, 0, in);
        descriptor->connect_port(handle, 1, out);
        descriptor->run(handle, frames);
    }
    const LADSPA_Descriptor* descriptor;
    LADSPA_Handle handle;
    float maxDelay, delay, decay;
};

const LADSPA_Descriptor* swhLinearAllpass() {
    void* library = dlopen("/usr/lib/ladspa/allpass_1895.so", RTLD_NOW);
    if (!library) return nullptr;
    auto describe = reinterpret_cast<LADSPA_Descriptor_Function>(dlsym(library, "ladspa_descriptor"));
    for (unsigned long i = 0; describe; ++i) {
        const LADSPA_Descriptor* d = describe(i);
        if (!d) break;
        if (std::strcmp(d->Label, "allpass_l") == 0) return d;
    }
    return nullptr;
}

void diffusionSwh(benchmark::State& state) {
    const LADSPA_Descriptor* d = swhLinearAllpass();
    if (!d) {
        state.SkipWithError("swh-plugins' allpass_1895.so is not installed");
        return;
    }
    auto input = corvane_bench::musicLikeStereo(kFrames);
    auto work = input;
    std::vector<float> scratch(kBlock);
    // Delays of the three levels at size 1.37; decay times of the order of the nest's gains.
    std::vector<std::vector<SwhAllpass*>> chains(2);
    for (auto& chain : chains)
        for (float seconds : {0.00688f, 0.003968f, 0.005232f}) chain.push_back(new SwhAllpass(d, seconds * kSize, 0.05f));
    // Every iteration starts again from the untouched input, because the three levels below
    // overwrite `work` in place.
    for (auto _ : state) {
        for (int c = 0; c < 2; ++c) std::memcpy(work[c].data(), input[c].data(), kFrames * sizeof(float));
        // The same split as the other benchmark: 344 full blocks, then a last one of 68 frames.
        for (int at = 0; at < kFrames; at += kBlock) {
            int frames = std::min(kBlock, kFrames - at);
            // The channels run one after the other, each through its own three instances, so no
            // delay line's state passes between left and right.
            for (int c = 0; c < 2; ++c) {
                float* x = work[size_t(c)].data() + at;
                // Serial levels: each writes into `scratch` and is copied back over `x`, so the
                // next level reads the one before it.
                for (SwhAllpass* level : chains[size_t(c)]) {
                    level->run(x, scratch.data(), frames);
                    std::memcpy(x, scratch.data(), size_t(frames) * sizeof(float));
                }
            }
        }
        benchmark::DoNotOptimize(work[0].data());
        benchmark::ClobberMemory();
    }
    // The instances were made with `new`, so they are deleted here once the timing loop is done.
    for (auto& chain : chains)
        for (SwhAllpass* level : chain) delete level;
    // One item is one frame, as in the other benchmark, so both report the same unit.
    state.SetItemsProcessed(state.iterations() * kFrames);
}

// The suffixes after the slash match the two names given to CORVANE_BENCH_MAIN below.
BENCHMARK(diffusionCorvane)->Name("diffusion/corvane");
BENCHMARK(diffusionSwh)->Name("diffusion/swh");

} // namespace

CORVANE_BENCH_MAIN("corvane", "swh")
