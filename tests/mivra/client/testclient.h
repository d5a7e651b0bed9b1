#pragma once
// A small plug-in for testing the plug-in model without the real one: a few parameters of every
// class, three presets, an optional extra state, and a record of every processing call.

#include <cstdint>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "mivra/client/client.h"
#include "mivra/client/graphics.h"
#include "tests/mivra/client/fakegraphics.h"
#include "mivra/client/params.h"

namespace mivra::testutil {

// Parameter indices of TestClient.
enum TestParam : int {
    kEnabled,   // BoolParameter, default true
    kPitch,     // LinearFloatParameter -24..24 st, 2 decimals
    kOutGain,   // LinearFloatParameter -18..18 dB, 1 decimal
    kQuality,   // EnumParameter SOFT/STD/MAX, default STD
    kTimeDiv,   // IntegerParameter 2..6, default 3
    kCross,     // LogFloatParameter 20..20000 hz, default 200
    kFeedback,  // GainParameter up to -1 dB, shape 1.5, default -9.9 dB
    kDrive,     // PowFloatParameter 0..100 %, shape 2, default 25
    kEngine,    // EnumParameter I1/I2, default 5 clamped to I2
    kNumTestParams
};

struct TestClientOptions {
    int maxFrames = 128;
    bool sendsMIDI = false;
    // Extra state that saveState appends; loadState stores what it is given unless refuseState.
    std::vector<uint8_t> extraState{};
    bool refuseState = false;
    // buildPresets returns no preset at all.
    bool noPresets = false;
};

struct ProcessCall {
    const float* input0;
    float* output0;
    int frames;
    TimeInfo info;
};

struct ResetCall {
    double sampleRate;
    int maxFrames;
    int numInputs;
    int numOutputs;
};

class TestClient : public Client {
public:
    explicit TestClient(TestClientOptions options = {}) : options_(std::move(options)) {}

    // Order in which initialize() called the build operations.
    std::vector<const char*> buildOrder;
    std::vector<ProcessCall> processCalls;
    std::vector<ResetCall> resetCalls;
    // Called at each slice, e.g. to send MIDI from processing.
    std::function<void(TestClient&, int frames)> onProcess;
    // What the last successful loadState received.
    std::vector<uint8_t> loadedState;
    int graphicsDestroyed = 0;

    TestClientOptions& options() { return options_; }
    FloatParameter& floatParam(int i) { return *static_cast<FloatParameter*>(param(i)); }
    IntegerParameter& intParam(int i) { return *static_cast<IntegerParameter*>(param(i)); }
    BoolParameter& boolParam(int i) { return *static_cast<BoolParameter*>(param(i)); }

    IGraphics* createGraphics() override;
    void reset(double sampleRate, int maxFrames, int numInputs, int numOutputs) override;
    int latencySamples(double) override { return 0; }
    float tailSizeInSeconds() override { return 0.0f; }
    int maxFramesInProcess() const override;
    void processAudio(const float* const* inputs, float** outputs, int frames, TimeInfo info) override;
    void saveState(Vec<uint8_t>& chunk) override;
    bool loadState(const uint8_t* chunk, size_t length) override;
    Vec<Parameter*> buildParameters() override;
    Vec<Preset*> buildPresets() override;
    PluginInfo buildPluginInfo() override;
    Vec<LegalIO> buildLegalIO() override;

private:
    TestClientOptions options_;
};

// Records every host call, in order, as text such as "begin 3" or "automate 3 0.5".
class RecordingHost : public IHostCommand {
public:
    explicit RecordingHost(std::vector<std::string>* log) : log_(log) {}
    void beginParamEdit(int i) override;
    void paramAutomate(int i, float n) override;
    void endParamEdit(int i) override;
    bool requestResize(int, int) override { return true; }
    bool notifyResized() override { return true; }
    DAW getDAW() override { return DAW::reaper; }
    PluginFormat getPluginFormat() override { return PluginFormat::audioUnit; }

private:
    std::vector<std::string>* log_;
};

} // namespace mivra::testutil
