#pragma once
// `CorvaneClient`, the plug-in's own client: the one subclass of `Client`. It supplies the
// description, the channel configurations, the 27 parameters, the factory presets, the slice
// limit, tail and latency, and runs the signal chain. Host adapters create it through
// `createCorvaneClient` (or `mivra::createClient<CorvaneClient>()`) and free it with
// `mivra::destroyClient`.
//
// Feedback to the editor: after each slice that completed a feedback record, the client hands a
// copy to the editor if it can take the editor flag at once and the editor is an `IFeedbackSink`.
// The editor (`CorvaneGUI`) is made on the first view request; until then nothing is sent.

#include "mivra/client/client.h"
#include "plugin/chainsettings.h"
#include "plugin/signalchain.h"

namespace plugin {

class CorvaneClient : public mivra::Client {
public:
    CorvaneClient() = default;

    mivra::IGraphics* createGraphics() override;
    void reset(double sampleRate, int maxFrames, int numInputs, int numOutputs) override;
    void release() override;
    int latencySamples(double sampleRate) override;
    float tailSizeInSeconds() override;
    int maxFramesInProcess() const override;
    void processAudio(const float* const* inputs, float** outputs, int frames, mivra::TimeInfo info) override;
    mivra::Vec<mivra::Parameter*> buildParameters() override;
    mivra::Vec<mivra::Preset*> buildPresets() override;
    mivra::PluginInfo buildPluginInfo() override;
    mivra::Vec<mivra::LegalIO> buildLegalIO() override;

    // The parameter values of a slice, read without locking.
    ChainSettings readSettings() const;

    const SignalChain& signalChain() const { return chain_; }

private:
    void handOffFeedback();

    SignalChain chain_;
};

// A new, initialised client; free it with mivra::destroyClient.
mivra::Client* createCorvaneClient();

} // namespace plugin
