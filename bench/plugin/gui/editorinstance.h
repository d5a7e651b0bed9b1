#pragma once
// The plug-in as a DAW holds it for the editor's benchmarks: an instance made through the Audio
// Unit entry points and reset for 48 kHz stereo, a 1 kHz sine to play through it (the feedback
// reaching the editor as the audio thread hands it over), and the editor's window.

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "mivra/au/client.h"
#include "mivra/au/entrypoints.h"
#include "mivra/au/privateproperties.h"
#include "plugin/gui/corvanegui.h"
#include "tools/host/auhost.h"
#include "tools/host/editorsession.h"

namespace editorbench {

constexpr double kSampleRate = 48000;
constexpr int kBlock = 256;
constexpr double kFrameBudgetMs = 1000.0 / 60;

// A 1 kHz sine at half scale, the same samples for every player that starts at 0.
class Sine {
public:
    void fill(float* out, int frames) {
        for (int i = 0; i < frames; ++i)
            out[i] = float(0.5 * std::sin(6.283185307179586 * 1000.0 * double(at_ + i) / kSampleRate));
        at_ += frames;
    }
    int64_t position() const { return at_; }

private:
    int64_t at_ = 0;
};

struct Instance {
    Instance() {
        unit.initialize();
        mivra::AUClient* adapter = nullptr;
        unit.get(mivra::kAdapterPointerProperty, kAudioUnitScope_Global, 0, adapter);
        client = &adapter->client();
        client->resetFromHost(kSampleRate, kBlock, 2, 2);
    }
    ~Instance() {
        session.reset(); // the host's window first, then the instance and with it the editor
    }

    // One block of at most kBlock frames of `input` (both channels) through the plug-in, as the
    // audio thread calls it.
    void render(const float* input, int frames) {
        const float* inputs[] = {input, input};
        float* outputs[] = {outLeft, outRight};
        mivra::TimeInfo info;
        info.timeInSamples = rendered;
        // The call advances the pointer arrays it is given.
        client->processAudioFromHost(const_cast<float**>(inputs), 2, outputs, 2, frames, info, false);
        rendered += frames;
    }
    // `frames` of the sine, in blocks of kBlock.
    void play(int frames) {
        while (frames > 0) {
            const int n = frames < kBlock ? frames : kBlock;
            sine.fill(inLeft, n);
            render(inLeft, n);
            frames -= n;
        }
    }

    // Opens the editor's window at `scale` of its default size; false (why in `error`) when it
    // does not open.
    bool open(double scale) { return session->open(scale, error); }
    plugin::CorvaneGUI& editor() { return *static_cast<plugin::CorvaneGUI*>(client->graphics()); }

    host::AudioUnitInstance unit{{mivraAUComponentFactoryFunction, mivraAUEntryPoint}, host::EntryPath::audioComponent};
    mivra::Client* client = nullptr;
    std::unique_ptr<host::EditorSession> session = std::make_unique<host::EditorSession>(unit);
    Sine sine;
    int64_t rendered = 0;
    float inLeft[kBlock] = {}, outLeft[kBlock] = {}, outRight[kBlock] = {};
    std::string error;
};

} // namespace editorbench
