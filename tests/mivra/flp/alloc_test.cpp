// Once the channel buffers are sized, rendering through the FL Studio adapter allocates nothing.

#include <gtest/gtest.h>

#include <vector>

#include "mivra/client/params.h"
#include "mivra/flp/client.h"
#include "tests/mivra/fft/alloc_counter.h"

namespace mivra::testing {
namespace {

// A gain that allocates nothing while processing.
class GainClient final : public Client {
public:
    IGraphics* createGraphics() override { return nullptr; }
    void reset(double, int, int, int) override {}
    int latencySamples(double) override { return 0; }
    float tailSizeInSeconds() override { return 0.0f; }
    int maxFramesInProcess() const override { return 128; }
    void processAudio(const float* const* in, float** out, int frames, TimeInfo) override {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < frames; ++i) out[c][i] = 0.5f * in[c][i];
    }
    Vec<Parameter*> buildParameters() override {
        Vec<Parameter*> p;
        p.pushBack(mallocNew<LinearFloatParameter>(0, "Gain", "", 0.0, 1.0, 0.5));
        return p;
    }
    Vec<Preset*> buildPresets() override { return {}; }
    PluginInfo buildPluginInfo() override { return PluginInfo{}; }
    Vec<LegalIO> buildLegalIO() override {
        Vec<LegalIO> io;
        io.pushBack({2, 2});
        return io;
    }
};

class SilentHost final : public TFruityPlugHost {
public:
    intptr_t Dispatcher(intptr_t, intptr_t, intptr_t, intptr_t) override { return 0; }
    void ParameterChanged(intptr_t, int32_t, int32_t) override {}
    void hostOperation2() override {}
    void hostOperation3() override {}
    void hostOperation4() override {}
    void hostOperation5() override {}
    void hostOperation6() override {}
    void hostOperation7() override {}
    void hostOperation8() override {}
    void MIDIOut(intptr_t, intptr_t) override {}
};

TEST(FLRendering, SteadyStateRenderingAllocatesNothing) {
    SilentHost host;
    TFruityPlug* plug = mallocNew<FLPCLient>(createClient<GainClient>(), &host, 1);
    std::vector<float> in(2 * 700, 0.25f), out(2 * 700);
    auto render = [&](int frames) {
        plug->Eff_Render(reinterpret_cast<const StereoFrame*>(in.data()), reinterpret_cast<StereoFrame*>(out.data()),
                         frames);
    };
    const size_t start = allocationCount();
    render(64);
    const size_t before = allocationCount();
    EXPECT_GT(before, start) << "the first block sizes the buffers: the counter sees it";
    for (int frames : {64, 512, 1, 700, 300}) render(frames); // 700: more than announced, in pieces
    plug->Dispatcher(kPluginSetEnabled, 0, 0);
    render(512);
    EXPECT_EQ(allocationCount(), before);
    EXPECT_EQ(out[0], 0.25f) << "the last block was copied";
    plug->DestroyObject();
}

} // namespace
} // namespace mivra::testing
