#pragma once
// The smallest plug-in on mivra: a stereo gain. A plug-in is one subclass of `Client` that
// answers the build operations (its description, channel configurations, parameters and
// presets) and processes audio; a host adapter creates it with `createClient<GainClient>()`,
// which runs those operations in order, and frees it with `destroyClient`.
//
// `processAudio` runs on the audio thread: it reads each parameter with one atomic load, never
// locks and never allocates. Set-up that needs memory belongs in `reset`, which the adapter calls
// on the host's thread before the first block and whenever the rate or block size changes.
//
// The adapters' tests and benchmarks use it as the cheapest client there is, so that what an
// adapter adds shows.

#include "mivra/client/client.h"
#include "mivra/client/params.h"

namespace mivra::examples {

class GainClient final : public Client {
public:
    enum : int { kGain, kNumParams };

    IGraphics* createGraphics() override { return nullptr; } // no editor
    void reset(double sampleRate, int maxFrames, int numInputs, int numOutputs) override {}
    int latencySamples(double sampleRate) override { return 0; }
    float tailSizeInSeconds() override { return 0.0f; }
    int maxFramesInProcess() const override { return 128; } // the base cuts longer blocks into slices

    void processAudio(const float* const* in, float** out, int frames, TimeInfo) override {
        const float gain = float(static_cast<const LinearFloatParameter*>(param(kGain))->value());
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < frames; ++i) out[c][i] = gain * in[c][i];
    }

    // Indices are positions in the list, and part of every saved project.
    Vec<Parameter*> buildParameters() override {
        Vec<Parameter*> p;
        p.pushBack(mallocNew<LinearFloatParameter>(kGain, "Gain", "", 0.0, 1.0, 0.5));
        return p;
    }
    Vec<Preset*> buildPresets() override { return {}; }
    PluginInfo buildPluginInfo() override { return PluginInfo{}; }
    Vec<LegalIO> buildLegalIO() override {
        Vec<LegalIO> io;
        io.pushBack({2, 2}); // stereo in, stereo out
        return io;
    }
};

} // namespace mivra::examples
