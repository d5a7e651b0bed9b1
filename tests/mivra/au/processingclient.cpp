/*
 * Implements the test plug-in behind the Audio Unit adapter tests. The host-facing overrides
 * record what the adapter asked and then pass it on to Client. processAudio runs a small
 * deterministic filter, and the build methods describe the parameters, presets, identity and
 * channel configurations. createPluginClient makes each instance from the shared
 * processingOptions(), so a test must set those options before opening an instance for them to
 * apply.
 */
#include "processingclient.h"

#include <cmath>

#include "mivra/client/preset.h"
#include "mivra/core/nogc.h"

namespace mivra::testutil {

// A function-local static: one object per process, made on first call and shared by every test
// that runs in it.
ProcessingOptions& processingOptions() {
    static ProcessingOptions options;
    return options;
}

void ProcessingClient::resetFromHost(double sampleRate, int maxFrames, int numInputs, int numOutputs) {
    lastHostReset = {sampleRate, maxFrames, numInputs, numOutputs};
    hostResets.fetch_add(1);
    Client::resetFromHost(sampleRate, maxFrames, numInputs, numOutputs);
}

void ProcessingClient::enqueueMIDIFromHost(MidiMessage message) {
    // Recording stops at the capacity reserved in the constructor, so push_back never reallocates
    // on the audio thread; messages past it still go to the base class.
    if (midiFromHost.size() < midiFromHost.capacity()) midiFromHost.push_back(message);
    Client::enqueueMIDIFromHost(message);
}

void ProcessingClient::reset(double, int, int numInputs, int numOutputs) {
    channels_ = numOutputs;
    for (float& m : memory_) m = 0.0f;
    // Restarting the count restarts the gain's seven-slice step pattern after each reset.
    processCalls = 0;
    (void)numInputs;
}

// y = gain * (x + memory / 2), memory = x: every sample depends on the one before it. The gain
// also steps with the slice count, as an engine's smoothed values do, so the output tells where
// the block was cut.
void ProcessingClient::processAudio(const float* const* inputs, float** outputs, int frames, TimeInfo info) {
    int slice = processCalls.fetch_add(1);
    if (frames > largestSlice) largestSlice = frames;
    lastInfo = info;
    const auto& gainParam = *static_cast<LinearFloatParameter*>(param(kGain));
    // Gain goes from dB to linear and is then stepped by slice: at 0 dB on slice 9 it is 1.0 × (1
    // + 0.001 × 2) = 1.002.
    const float gain = float(std::pow(10.0, gainParam.value() / 20.0)) * (1.0f + 0.001f * float(slice % 7));
    for (int c = 0; c < channels_; ++c) {
        float m = memory_[c];
        for (int i = 0; i < frames; ++i) {
            float x = inputs[c][i];
            outputs[c][i] = gain * (x + 0.5f * m);
            // With gain 1 and input 1, 0, 0 from zero memory, the output is 1, 0.5, 0.
            m = x;
        }
        // Kept per channel, so the next slice continues the same filter across the cut.
        memory_[c] = m;
    }
    // exchange reads and clears the flag in one step, so each request sends one note-on from the
    // audio thread.
    if (sendNoteAtNextSlice.exchange(false)) sendMIDIMessage({5, 0x90, 60, 100});
}

Vec<Parameter*> ProcessingClient::buildParameters() {
    static const char* const kModes[] = {"Clean", "Warm", "Hot"};
    Vec<Parameter*> p;
    // Pushed in ProcessingParam order, so each parameter's ID matches its index.
    p.pushBack(mallocNew<LinearFloatParameter>(kGain, "Gain", "dB", -24.0, 24.0, 0.0, 1));
    p.pushBack(mallocNew<EnumParameter>(kMode, "Mode", kModes, 3, 0));
    p.pushBack(mallocNew<BoolParameter>(kEnabled, "Enabled", "", true));
    p.pushBack(mallocNew<IntegerParameter>(kSteps, "Steps", "", 1, 4, 2));
    p.pushBack(mallocNew<LinearFloatParameter>(kSmoothing, "Smoothing", "", 0.0, 1.0, 0.5, 2)->nonAutomatable());
    p.pushBack(mallocNew<LinearFloatParameter>(kLongName, kLongParameterName, "", 0.0, 1.0, 0.0, 2));
    return p;
}

// "Default", "Quiet" (-12 dB) and "Loud" (+12 dB, Hot).
Vec<Preset*> ProcessingClient::buildPresets() {
    Vec<Preset*> presets;
    presets.pushBack(makeDefaultPreset());
    Preset* quiet = makeDefaultPreset();
    quiet->setName("Quiet", 5);
    // Normalized over -24..24 dB: 0.25 gives -24 + 0.25 × 48 = -12 dB, and 0.75 gives +12 dB.
    quiet->normalizedValues()[kGain] = 0.25f;
    presets.pushBack(quiet);
    Preset* loud = makeDefaultPreset();
    loud->setName("Loud", 4);
    loud->normalizedValues()[kGain] = 0.75f;
    loud->normalizedValues()[kMode] = 1.0f;
    presets.pushBack(loud);
    return presets;
}

PluginInfo ProcessingClient::buildPluginInfo() {
    PluginInfo info;
    info.vendorName = "Velmor";
    // Codes of its own: the product must refuse this plug-in's saved state.
    info.vendorCode = FourCC("Mvtq");
    info.pluginName = "Processing Test";
    info.pluginCode = FourCC("Tprc");
    info.versionMajor = 2;
    info.versionMinor = 3;
    info.versionPatch = 4;
    info.hasGUI = options_.hasGUI;
    info.receivesMIDI = options_.receivesMIDI;
    info.sendsMIDI = options_.sendsMIDI;
    return info;
}

Vec<LegalIO> ProcessingClient::buildLegalIO() {
    Vec<LegalIO> ios;
    for (const LegalIO& io : options_.legalIOs) ios.pushBack(io);
    return ios;
}

} // namespace mivra::testutil

namespace mivra {

Client* createPluginClient() {
    return createClient<testutil::ProcessingClient>(testutil::processingOptions());
}

} // namespace mivra
