// The adapter's overhead per render call: a host block through the Audio Unit interface (input
// pull, buffer mapping, settings, slicing) against handing the same block to the client directly.
// The client is the adapter tests' small plug-in, so the difference is the adapter's own cost.
//
// Also checks that steady-state rendering allocates nothing: the program's allocator entry
// points are wrapped at link time, and every render after the first is counted.

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/ratio.h"
#include "mivra/au/client.h"
#include "mivra/core/fpcontrol.h"
#include "tests/mivra/au/processingclient.h"
#include "tools/host/auhost.h"

extern "C" AudioComponentPlugInInterface* mivraAUComponentFactoryFunction(const AudioComponentDescription*);
extern "C" OSStatus mivraAUEntryPoint(ComponentParameters* params, void* storage);

namespace {

std::atomic<long> allocations{0};

} // namespace

#if defined(CORVANE_COUNT_ALLOCATIONS)
extern "C" {
void* __real_malloc(size_t);
void* __real_calloc(size_t, size_t);
void* __real_realloc(void*, size_t);
void* __real_aligned_alloc(size_t, size_t);
__attribute__((visibility("default"))) void* __wrap_malloc(size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __real_malloc(n);
}
__attribute__((visibility("default"))) void* __wrap_calloc(size_t n, size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __real_calloc(n, size);
}
__attribute__((visibility("default"))) void* __wrap_realloc(void* p, size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __real_realloc(p, n);
}
__attribute__((visibility("default"))) void* __wrap_aligned_alloc(size_t alignment, size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __real_aligned_alloc(alignment, n);
}
}
#endif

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
    long first = allocations.load();
    renderOnce(); // the first render sizes everything
    state.counters["first render allocations"] = double(allocations.load() - first); // the count works
    long before = allocations.load();
    for (auto _ : state) benchmark::DoNotOptimize(renderOnce());
#if defined(CORVANE_COUNT_ALLOCATIONS)
    long allocated = allocations.load() - before;
    state.counters["allocations"] = double(allocated);
    if (allocated != 0) state.SkipWithError("steady-state rendering allocated");
#else
    (void)before;
#endif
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
