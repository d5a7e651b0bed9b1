#pragma once
// A small plug-in with real, deterministic processing for testing the Audio Unit adapter: a gain
// and a one-sample memory per channel (so a block cut in the wrong place changes the output),
// six parameters of several classes, three presets, and a lock-free record of what the adapter
// asked of it. Tests choose its description before an instance is opened.

#include <atomic>
#include <cstdint>
#include <vector>

#include "mivra/client/client.h"
#include "mivra/client/params.h"

namespace mivra::testutil {

enum ProcessingParam : int {
    kGain,      // LinearFloatParameter -24..24 dB, default 0
    kMode,      // EnumParameter Clean/Warm/Hot
    kEnabled,   // BoolParameter, default true
    kSteps,     // IntegerParameter 1..4, default 2
    kSmoothing, // LinearFloatParameter 0..1, not automatable
    kLongName,  // LinearFloatParameter 0..1 with a 52-character name
    kNumProcessingParams
};

constexpr const char* kLongParameterName = "A parameter name that runs to fifty-two characters!!";

struct ProcessingOptions {
    std::vector<LegalIO> legalIOs{{1, 1}, {2, 2}};
    bool receivesMIDI = false;
    bool sendsMIDI = false;
    int maxFrames = 128;
    bool hasGUI = false;
    IGraphics* (*createGraphics)() = nullptr; // the editor's maker; none: no editor
};

// What the next opened instance is made with.
ProcessingOptions& processingOptions();

class ProcessingClient : public Client {
public:
    explicit ProcessingClient(ProcessingOptions options) : options_(std::move(options)) { midiFromHost.reserve(1024); }

    struct ResetRecord {
        double sampleRate;
        int maxFrames;
        int numInputs;
        int numOutputs;
    };

    // Written on the audio thread, read by tests after rendering.
    std::atomic<int> hostResets{0};
    ResetRecord lastHostReset{};
    std::atomic<int> processCalls{0}; // since the last reset
    int largestSlice = 0;
    int lastNumInputs = 0;
    int lastNumOutputs = 0;
    TimeInfo lastInfo{};
    std::vector<MidiMessage> midiFromHost; // reserved up front; enqueueing allocates nothing

    void resetFromHost(double sampleRate, int maxFrames, int numInputs, int numOutputs) override;
    void enqueueMIDIFromHost(MidiMessage message) override;
    IGraphics* createGraphics() override { return options_.createGraphics ? options_.createGraphics() : nullptr; }
    void reset(double sampleRate, int maxFrames, int numInputs, int numOutputs) override;
    int latencySamples(double sampleRate) override { return int(sampleRate / 1000.0); }
    float tailSizeInSeconds() override { return 2.5f; }
    int maxFramesInProcess() const override { return options_.maxFrames; }
    void processAudio(const float* const* inputs, float** outputs, int frames, TimeInfo info) override;
    Vec<Parameter*> buildParameters() override;
    Vec<Preset*> buildPresets() override;
    PluginInfo buildPluginInfo() override;
    Vec<LegalIO> buildLegalIO() override;

    // Sends this message from processing at the next slice (sendsMIDI only).
    std::atomic<bool> sendNoteAtNextSlice{false};

private:
    ProcessingOptions options_;
    float memory_[8] = {};
    int channels_ = 0;
};

} // namespace mivra::testutil
