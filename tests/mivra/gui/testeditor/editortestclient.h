#pragma once
// The client of a test plug-in library with an editor: what `corvane-host --plugin` loads to show
// an editor that never ships (a widget gallery, the framework's test editor). It passes audio
// through unchanged, reports no latency and one default preset, and leaves the parameters and the
// editor to the subclass:
//
//     class GalleryClient : public mivra::testutil::EditorTestClient {
//     public:
//         GalleryClient() : EditorTestClient("Gallery") {}
//         mivra::Vec<mivra::Parameter*> buildParameters() override;   // what the widgets bind to
//         mivra::IGraphics* createGraphics() override;                // mallocNew<GalleryEditor>(*this)
//     };
//     mivra::Client* mivra::createPluginClient() { return createClient<GalleryClient>(); }
//
// and `corvane_au_plugin(GalleryPlug SOURCES ... DEPS mivra_gui_editortestclient ...)` builds it.

#include "mivra/client/client.h"

namespace mivra::testutil {

class EditorTestClient : public Client {
public:
    // `name` is the plug-in's name as hosts show it; it must outlive the client.
    explicit EditorTestClient(const char* name) : name_(name) {}

    void reset(double sampleRate, int maxFrames, int numInputs, int numOutputs) override {
        inputs_ = numInputs;
        outputs_ = numOutputs;
    }
    int latencySamples(double sampleRate) override { return 0; }
    float tailSizeInSeconds() override { return 0.0f; }
    int maxFramesInProcess() const override { return 128; }
    // Output = input.
    void processAudio(const float* const* inputs, float** outputs, int frames, TimeInfo info) override;
    Vec<Preset*> buildPresets() override;
    PluginInfo buildPluginInfo() override;
    Vec<LegalIO> buildLegalIO() override;

private:
    const char* name_;
    int inputs_ = 0;
    int outputs_ = 0;
};

} // namespace mivra::testutil
