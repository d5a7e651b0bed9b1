#pragma once
// `CorvaneClient`, the plug-in's own client: the one subclass of `Client`. It supplies the
// description, the channel configurations, the 27 parameters, the factory presets, the slice
// limit, tail and latency, and runs the signal chain. Host adapters create it through
// `createCorvaneClient` (or `mivra::createClient<CorvaneClient>()`) and free it with
// `mivra::destroyClient`.
//
// The editor: the client library is built without the editor library. A client is given the
// function that makes its editor when it is created; the plug-in library links both libraries and
// passes the editor library's `createCorvaneEditor`. A client made without one has no editor.
//
// Feedback to the editor: after each slice that completed a feedback record, the client hands a
// copy to the editor if it can take the editor flag at once and the editor is an `IFeedbackSink`.
// The editor (`CorvaneGUI`) is made on the first view request; until then nothing is sent.

#include "mivra/client/client.h"
#include "plugin/chainsettings.h"
#include "plugin/signalchain.h"

namespace plugin {

// Makes the editor of `client`, on the host's main thread.
using EditorMaker = mivra::IGraphics* (*)(mivra::Client& client);

// The editor library's maker (plugin/gui); only what links that library may name it.
mivra::IGraphics* createCorvaneEditor(mivra::Client& client);

class CorvaneClient : public mivra::Client {
public:
    explicit CorvaneClient(EditorMaker makeEditor = nullptr) : makeEditor_(makeEditor) {}

    // The maker's editor, or none without a maker.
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

    EditorMaker makeEditor_;
    SignalChain chain_;
};

// A new, initialised client whose editor `makeEditor` makes (none without it); free it with
// mivra::destroyClient.
mivra::Client* createCorvaneClient(EditorMaker makeEditor = nullptr);

} // namespace plugin
