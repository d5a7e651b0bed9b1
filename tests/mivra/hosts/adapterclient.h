#pragma once
// The test plug-in of the AAX and FL Studio adapter tests: the model's test client with an editor
// that records what the adapters ask of it, MIDI input on request and simple processing (each
// channel scaled by its own factor, a ramp when there is no input), so that a channel swapped,
// a frame dropped or a block cut wrongly shows in the output.

#include <string>
#include <vector>

#include "testclient.h"

namespace mivra::testutil {

// Editor sizes are whole multiples of 10 between 200 x 100 and 2000 x 1000.
class RecordingGraphics : public IGraphics {
public:
    explicit RecordingGraphics(std::vector<std::string>* log) : log_(log) {}
    ~RecordingGraphics() override { log_->push_back("destroyed"); }

    void* openUI(void* parent, void* controlInfo, IClient* client, GraphicsBackend backend) override;
    void closeUI() override { log_->push_back("closeUI"); }
    void getGUISize(int* w, int* h) override { *w = width, *h = height; }
    void getDesiredGUISize(int* w, int* h) override { *w = width, *h = height; }
    bool isResizeable() override { return true; }
    bool isResizeableHorizontally() override { return true; }
    bool isResizeableVertically() override { return true; }
    void getMaxSmallerValidSize(int* w, int* h) override { getNearestValidSize(w, h); }
    void getNearestValidSize(int* w, int* h) override;
    bool nativeWindowResize(int, int) override { return false; }
    bool isAspectRatioPreserved() override { return false; }
    std::array<int, 2> getPreservedAspectRatio() override { return {width, height}; }

    int width = 640;
    int height = 480;
    // What openUI returns as the editor's view.
    void* view = reinterpret_cast<void*>(0x5EED);

private:
    std::vector<std::string>* log_;
};

struct AdapterClientOptions {
    TestClientOptions base{};
    bool hasGUI = true;
    bool receivesMIDI = false;
    bool sendsMIDI = false;
    // createGraphics gives no editor (as a plug-in whose editor is not built).
    bool noEditor = false;
};

class AdapterTestClient : public TestClient {
public:
    explicit AdapterTestClient(AdapterClientOptions options = {});

    // Everything the editor was asked, in order ("openUI parent=0x... backend=0", "closeUI", ...).
    std::vector<std::string> editorLog;
    RecordingGraphics* editor() const { return static_cast<RecordingGraphics*>(graphics()); }
    // Every MIDI message the adapter handed over.
    std::vector<MidiMessage> midiIn;

    IGraphics* createGraphics() override;
    void enqueueMIDIFromHost(MidiMessage message) override;
    void processAudio(const float* const* inputs, float** outputs, int frames, TimeInfo info) override;
    PluginInfo buildPluginInfo() override;
    int latencySamples(double sampleRate) override { return int(sampleRate / 1000.0); }

    // Output of channel c for input x.
    static float effect(int channel, float x) { return channel == 0 ? 0.5f * x : -2.0f * x; }

private:
    AdapterClientOptions adapterOptions_;
    float ramp_ = 0.0f;
};

AdapterTestClient* createAdapterTestClient(AdapterClientOptions options = {});

} // namespace mivra::testutil
