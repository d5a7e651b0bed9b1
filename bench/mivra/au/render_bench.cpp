// The adapter's overhead per render call: a host block through the Audio Unit interface (input
// pull, buffer mapping, settings, slicing) against handing the same block to the client directly.
// The client is the adapter tests' small plug-in, so the difference is the adapter's own cost.
//
// Also checks that steady-state rendering allocates nothing: every render after the first is
// counted.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/ratio.h"
#include "mivra/au/client.h"
#include "mivra/au/entrypoints.h"
#include "mivra/core/fpcontrol.h"
#include "tests/mivra/au/processingclient.h"
#include "tests/support/allocationcounter.h"
#include "tools/host/auhost.h"

namespace {

constexpr int kChannels = 2;

struct Signal {
    std::vector<std::vector<float>> in, out;
    explicit Signal(int frames) : in(kChannels, std::vector<float>(size_t(frames))), out(in) {
        for (int c = 0; c < kChannels; ++c)
            for (int i = 0; i < frames; ++i) in[size_t(c)][size_t(i)] = 0.001f * float((i * (c + 1)) % 700);
    }
    static OSStatus pull(void* refCon, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32, UInt32 frames,
                         AudioBufferList* list) {
        auto* s = static_cast<Signal*>(refCon);
        for (UInt32 c = 0; c < list->mNumberBuffers; ++c)
            std::memcpy(list->mBuffers[c].mData, s->in[c].data(), frames * 4);
        return 0;
    }
};

void adapter(benchmark::State& state) {
    const int frames = int(state.range(0));
    host::AudioUnitInstance unit({mivraAUComponentFactoryFunction, mivraAUEntryPoint}, host::EntryPath::audioComponent);
    Signal signal(frames);
    AURenderCallbackStruct callback{Signal::pull, &signal};
    unit.set(kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, callback);
    unit.set(kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, UInt32(frames));
    std::vector<uint64_t> storage(1 + 2 * kChannels);
    auto* list = reinterpret_cast<AudioBufferList*>(storage.data());
    double time = 0;
    auto renderOnce = [&] {
        list->mNumberBuffers = kChannels;
        for (int c = 0; c < kChannels; ++c) list->mBuffers[c] = {1, UInt32(frames) * 4, signal.out[size_t(c)].data()};
        AudioTimeStamp ts{};
        ts.mSampleTime = time;
        ts.mFlags = kAudioTimeStampSampleTimeValid;
        time += frames;
        AudioUnitRenderActionFlags flags = 0;
        return unit.render(&flags, &ts, 0, UInt32(frames), list);
    };
    // The first render sizes everything (and shows that the count works).
    state.counters["first render allocations"] = double(testsupport::allocationsOf(renderOnce));
    const testsupport::AllocationCounter steady;
    for (auto _ : state) benchmark::DoNotOptimize(renderOnce());
    const size_t allocated = steady.count();
    state.counters["allocations"] = double(allocated);
    if (allocated != 0) state.SkipWithError("steady-state rendering allocated");
    state.SetItemsProcessed(state.iterations() * frames);
}

void direct(benchmark::State& state) {
    const int frames = int(state.range(0));
    auto* client = mivra::createClient<mivra::testutil::ProcessingClient>(mivra::testutil::ProcessingOptions{});
    Signal signal(frames);
    {
        mivra::FPStateGuard fpState;
        client->resetFromHost(44100.0, frames, kChannels, kChannels);
    }
    for (auto _ : state) {
        // The same work a host block costs the adapter around the client: the FP scope, the
        // pointer arrays and the call.
        mivra::FPStateGuard fpState;
        float* in[kChannels];
        float* out[kChannels];
        for (int c = 0; c < kChannels; ++c) {
            in[c] = signal.in[size_t(c)].data();
            out[c] = signal.out[size_t(c)].data();
        }
        client->processAudioFromHost(in, kChannels, out, kChannels, frames, mivra::TimeInfo{}, false);
        benchmark::DoNotOptimize(out[0][0]);
    }
    mivra::destroyClient(client);
    state.SetItemsProcessed(state.iterations() * frames);
}

BENCHMARK(adapter)->Name("RenderCall/adapter")->Arg(64)->Arg(512);
BENCHMARK(direct)->Name("RenderCall/direct")->Arg(64)->Arg(512);

} // namespace

CORVANE_BENCH_MAIN("adapter", "direct")
