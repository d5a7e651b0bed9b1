#pragma once
// A stereo plug-in that halves its input and allocates nothing while processing: the cheapest
// client there is, so that what an adapter adds shows.

#include "mivra/client/client.h"
#include "mivra/client/params.h"

namespace mivra::testutil {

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

} // namespace mivra::testutil
