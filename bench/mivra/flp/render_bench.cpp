// What the FL Studio adapter adds to a host block: splitting the interleaved frames, the checks of
// a render and interleaving the result, against handing the same block to the client directly in
// the client's own channel buffers. The client is a gain, so the difference is the adapter's.

#include <vector>

#include "bench/ratio.h"
#include "mivra/examples/gainclient.h"
#include "mivra/flp/client.h"
#include "tests/mivra/hosts/quietflhost.h"

namespace {

using namespace mivra;
using namespace mivra::testutil;
using mivra::examples::GainClient;

void FLRender_adapter(benchmark::State& state) {
    const int frames = int(state.range(0));
    QuietFLHost host;
    TFruityPlug* plug = mallocNew<FLPCLient>(createClient<GainClient>(), &host, 1);
    std::vector<float> in(2 * size_t(frames), 0.25f), out(2 * size_t(frames));
    for (auto _ : state) {
        plug->Eff_Render(reinterpret_cast<const StereoFrame*>(in.data()), reinterpret_cast<StereoFrame*>(out.data()),
                         frames);
        benchmark::DoNotOptimize(out.data());
    }
    plug->DestroyObject();
}

void FLRender_direct(benchmark::State& state) {
    const int frames = int(state.range(0));
    Client* client = createClient<GainClient>();
    client->resetFromHost(44100.0, 512, 2, 2);
    std::vector<float> left(size_t(frames), 0.25f), right(left), outLeft(left), outRight(left);
    for (auto _ : state) {
        float* inputs[2] = {left.data(), right.data()};
        float* outputs[2] = {outLeft.data(), outRight.data()};
        client->processAudioFromHost(inputs, 2, outputs, 2, frames, TimeInfo{}, false);
        benchmark::DoNotOptimize(outLeft.data());
    }
    destroyClient(client);
}

} // namespace

BENCHMARK(FLRender_adapter)->Name("FLRender/adapter")->Arg(64)->Arg(512);
BENCHMARK(FLRender_direct)->Name("FLRender/direct")->Arg(64)->Arg(512);

CORVANE_BENCH_MAIN("adapter", "direct")
