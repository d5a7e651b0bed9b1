/*
 * Implements the test plug-in's overrides and a host that records edits. Each build method,
 * maxFramesInProcess and saveState push their name onto buildOrder first, so a test can read back
 * the order in which the plug-in model queried the client. reset and processAudio store their
 * arguments in resetCalls and processCalls. State goes through TestClientOptions: saveState
 * appends extraState, and loadState either refuses or copies the chunk into loadedState.
 * RecordingHost writes each parameter edit call as one text line into a log vector that the test
 * owns and must keep alive.
 */
#include "testclient.h"

#include <cstdio>
#include <string>

#include "mivra/client/preset.h"
#include "mivra/core/nogc.h"

namespace mivra::testutil {

// FakeGraphics gets the address of this client's graphicsDestroyed, so the client must outlive it.
IGraphics* TestClient::createGraphics() { return mallocNew<FakeGraphics>(&graphicsDestroyed); }

void TestClient::reset(double sampleRate, int maxFrames, int numInputs, int numOutputs) {
    resetCalls.push_back({sampleRate, maxFrames, numInputs, numOutputs});
}

int TestClient::maxFramesInProcess() const {
    // The method is const, so the cast is needed to record the call.
    const_cast<TestClient*>(this)->buildOrder.push_back("maxFramesInProcess");
    return options_.maxFrames;
}

void TestClient::processAudio(const float* const* inputs, float** outputs, int frames, TimeInfo info) {
    // Only the first channel's pointers are kept, so inputs and outputs must each hold at least
    // one pointer.
    processCalls.push_back({inputs[0], outputs[0], frames, info});
    if (onProcess) onProcess(*this, frames);
}

void TestClient::saveState(Vec<uint8_t>& chunk) {
    buildOrder.push_back("saveState");
    // Appends after whatever the caller already put in chunk, without clearing it.
    chunk.append(options_.extraState.data(), options_.extraState.size());
}

bool TestClient::loadState(const uint8_t* chunk, size_t length) {
    // A refusal leaves loadedState as the last accepted chunk left it.
    if (options_.refuseState) return false;
    loadedState.assign(chunk, chunk + length);
    return true;
}

Vec<Parameter*> TestClient::buildParameters() {
    buildOrder.push_back("buildParameters");
    static const char* const kQualities[] = {"SOFT", "STD", "MAX"};
    static const char* const kEngines[] = {"I1", "I2"};
    Vec<Parameter*> p;
    p.pushBack(mallocNew<BoolParameter>(kEnabled, "Enabled", "", true));
    p.pushBack(mallocNew<LinearFloatParameter>(kPitch, "Pitch", "st", -24.0, 24.0, 0.0, 2));
    p.pushBack(mallocNew<LinearFloatParameter>(kOutGain, "Out Gain", "dB", -18.0, 18.0, 0.0, 1));
    p.pushBack(mallocNew<EnumParameter>(kQuality, "Quality", kQualities, 3, 1));
    p.pushBack(mallocNew<IntegerParameter>(kTimeDiv, "Time Div", "", 2, 6, 3));
    p.pushBack(mallocNew<LogFloatParameter>(kCross, "Cross", "hz", 20.0, 20000.0, 200.0, 0));
    p.pushBack(mallocNew<GainParameter>(kFeedback, "Fdbk", -1.0, -9.9, 1.5, 1));
    p.pushBack(mallocNew<PowFloatParameter>(kDrive, "Drive", "%", 0.0, 100.0, 25.0, 2.0, 0));
    p.pushBack(mallocNew<EnumParameter>(kEngine, "Engine", kEngines, 2, 5));
    return p;
}

// "Default", then "Low" (pitch -12 st) and "Loud" (out gain +9 dB, engine I1).
Vec<Preset*> TestClient::buildPresets() {
    buildOrder.push_back("buildPresets");
    Vec<Preset*> presets;
    // The name is logged before this early return, so buildOrder lists buildPresets even when
    // there are no presets.
    if (options_.noPresets) return presets;
    presets.pushBack(makeDefaultPreset());
    Preset* low = makeDefaultPreset();
    low->setName("Low", 3);
    // Normalized values are written straight into a copy of the default, so each preset differs
    // from it only in these slots.
    low->normalizedValues()[kPitch] = 0.25f;
    presets.pushBack(low);
    Preset* loud = makeDefaultPreset();
    loud->setName("Loud", 4);
    loud->normalizedValues()[kOutGain] = 0.75f;
    loud->normalizedValues()[kEngine] = 0.0f;
    presets.pushBack(loud);
    return presets;
}

PluginInfo TestClient::buildPluginInfo() {
    buildOrder.push_back("buildPluginInfo");
    PluginInfo info;
    info.vendorName = "Velmor";
    info.vendorCode = FourCC("Kwox");
    info.pluginName = "Test Plug";
    info.pluginCode = FourCC("@s62");
    info.versionMajor = 2;
    info.versionMinor = 3;
    info.versionPatch = 4;
    info.hasGUI = true;
    info.sendsMIDI = options_.sendsMIDI;
    return info;
}

Vec<LegalIO> TestClient::buildLegalIO() {
    buildOrder.push_back("buildLegalIO");
    Vec<LegalIO> ios;
    ios.pushBack({1, 1});
    ios.pushBack({2, 2});
    return ios;
}

void RecordingHost::beginParamEdit(int i) { log_->push_back("begin " + std::to_string(i)); }

void RecordingHost::paramAutomate(int i, float n) {
    char text[64];
    // %.9g gives nine significant digits, which is enough to print any float so that it reads back
    // exactly.
    std::snprintf(text, sizeof text, "automate %d %.9g", i, double(n));
    log_->push_back(text);
}

void RecordingHost::endParamEdit(int i) { log_->push_back("end " + std::to_string(i)); }

} // namespace mivra::testutil
