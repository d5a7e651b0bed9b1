/*
 * Implements the recording editor and the adapter test client. RecordingGraphics logs each openUI
 * and closeUI into the client's `editorLog`, where its destructor also logs, and snaps requested
 * sizes to its grid. AdapterTestClient creates that editor unless `noEditor` is set, records MIDI
 * and process calls, then forwards MIDI to the base client. It writes output that differs per
 * channel and per frame.
 */
#include "adapterclient.h"

#include <cstdio>

#include "mivra/core/nogc.h"

namespace mivra::testutil {

void* RecordingGraphics::openUI(void* parent, void* controlInfo, IClient* client, GraphicsBackend backend) {
    char text[128];
    std::snprintf(text, sizeof text, "openUI parent=%p control=%p client=%s backend=%d", parent, controlInfo,
                  client != nullptr ? "yes" : "no", int(backend));
    log_->push_back(text);
    return view;
}

void RecordingGraphics::getNearestValidSize(int* w, int* h) {
    // Values in range are rounded down to a multiple of 10; values out of range are clamped to the
    // bound. For example 1234 gives 1230, 150 gives 200 and 2500 gives 2000.
    auto fit = [](int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v / 10 * 10); };
    *w = fit(*w, 200, 2000);
    *h = fit(*h, 100, 1000);
}

AdapterTestClient::AdapterTestClient(AdapterClientOptions options)
    : TestClient(options.base), adapterOptions_(std::move(options)) {}

IGraphics* AdapterTestClient::createGraphics() {
    if (adapterOptions_.noEditor) return nullptr;
    editorLog.push_back("created");
    // The editor holds a pointer to `editorLog`, so the client has to outlive it.
    return mallocNew<RecordingGraphics>(&editorLog);
}

void AdapterTestClient::enqueueMIDIFromHost(MidiMessage message) {
    midiIn.push_back(message);
    // The message is recorded first and then passed to Client, so the base queueing still happens.
    Client::enqueueMIDIFromHost(message);
}

void AdapterTestClient::processAudio(const float* const* inputs, float** outputs, int frames, TimeInfo info) {
    processCalls.push_back({inputs != nullptr ? inputs[0] : nullptr, outputs[0], frames, info});
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < frames; ++i)
            outputs[c][i] = inputs != nullptr ? effect(c, inputs[c][i]) : (c == 0 ? ramp_ + float(i) : -1.0f);
    // `ramp_` advances on every call, including calls that have input.
    ramp_ += float(frames);
    if (onProcess) onProcess(*this, frames);
}

PluginInfo AdapterTestClient::buildPluginInfo() {
    PluginInfo info = TestClient::buildPluginInfo();
    info.hasGUI = adapterOptions_.hasGUI;
    info.receivesMIDI = adapterOptions_.receivesMIDI;
    info.sendsMIDI = adapterOptions_.sendsMIDI;
    return info;
}

AdapterTestClient* createAdapterTestClient(AdapterClientOptions options) {
    return createClient<AdapterTestClient>(std::move(options));
}

} // namespace mivra::testutil
