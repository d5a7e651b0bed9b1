#pragma once
// `FLPCLient`: the FL Studio adapter of one plug-in instance, the plug-in object the host calls.
// It owns the plug-in's `Client` and translates the host's calls into client operations.
//
// - Parameters go by index. Values travel in the host's 32-bit encoding (paramvalue.h); a MIDI
//   controller value is a fraction scaled by 2^16 or, from newer hosts, 2^30.
// - State: "MFL0", a little-endian uint32 length N, then the N bytes of the client's state chunk.
// - Audio: the host renders interleaved stereo frames; the adapter splits them into the client's
//   channel buffers, processes and interleaves the result. Block size and sample rate arrive as
//   messages at any time and are only stored; the next render compares them with those of the
//   client's last reset and resets the client (and resizes its buffers) when either differs.
// - Transport: tempo, playing state, samples per tick and the song position arrive as events and
//   messages and are stored for the next render.
// - Voices: up to 100 note voices, each turned into a note-on and a note-off for the client.
//
// Threads. Dispatcher messages, events and parameter calls come from host threads while the
// renders run on the audio thread; every value stored for the renders is an atomic. MIDI input
// is handed over under `midiInputMutex`, which the renders only try-lock. The editor is created,
// opened and closed under `graphicsMutex`. The voice operations must not run concurrently.
//
// The class's table is exactly `TFruityPlug`'s: the adapter adds no virtual operations. Creating
// the object for the host (the exported entry, the information record) is not part of this
// library.

#include <atomic>
#include <cmath>
#include <cstdint>

#include "mivra/client/client.h"
#include "mivra/client/midi.h"
#include "mivra/core/sync.h"
#include "mivra/core/vec.h"
#include "mivra/flp/hostcommand.h"
#include "mivra/flp/types.h"

namespace mivra {

class FLPCLient final : public TFruityPlug {
public:
    static constexpr int kNumVoices = 100;
    static constexpr char kStateMagic[4] = {'M', 'F', 'L', '0'};
    // A saved state announcing a longer chunk is malformed: no state of this plug-in comes near.
    static constexpr uint32_t kMaxStateChunkLength = 1u << 20;
    // Block limits above this are taken as this; larger host blocks are rendered in pieces.
    static constexpr int32_t kMaxBlockLimit = 1 << 20;

    struct Voice {
        int32_t active = 0;
        TVoiceParams* params = nullptr;
        intptr_t setTag = 0;
        int32_t order = 0;
        int32_t note = 0;
    };

    // Takes ownership of an initialised client. Every voice starts free.
    FLPCLient(Client* client, TFruityPlugHost* host, intptr_t hostTag);
    ~FLPCLient() override = default;

    // ---- TFruityPlug -------------------------------------------------------------------------
    void DestroyObject() override;
    intptr_t Dispatcher(intptr_t id, intptr_t index, intptr_t value) override;
    void Idle_Public() override {}
    void SaveRestoreState(IStream* stream, int32_t save) override;
    void GetName(int32_t section, int32_t index, int32_t value, char* name) override;
    int32_t ProcessEvent(int32_t eventId, int32_t eventValue, int32_t flags) override;
    int32_t ProcessParam(int32_t index, int32_t value, int32_t flags) override;
    void Eff_Render(const StereoFrame* source, StereoFrame* dest, int32_t length) override;
    void Gen_Render(StereoFrame* dest, int32_t& length) override;
    intptr_t TriggerVoice(TVoiceParams* params, intptr_t setTag) override;
    void Voice_Release(intptr_t handle) override;
    void Voice_Kill(intptr_t handle) override;
    int32_t Voice_ProcessEvent(intptr_t handle, intptr_t eventId, intptr_t eventValue, intptr_t flags) override;
    int32_t Voice_Render(intptr_t, StereoFrame*, int32_t&) override { return 0; }
    void NewTick() override {}
    void MIDITick() override {}
    void MsgIn(intptr_t) override {}
    void MIDIIn(int32_t& message) override;
    int32_t OutputVoice_ProcessEvent(intptr_t, intptr_t, intptr_t, intptr_t) override { return 0; }
    void OutputVoice_Kill(intptr_t) override {}

    // ---- For the creating entry and tests ----------------------------------------------------
    Client& client() const { return *client_; }
    FLHostCommand& hostCommand() const { return *hostCommand_; }
    // Areas whose use belongs to the creating entry (the information record, the name).
    uint8_t* infoArea() { return infoArea_; }
    char* nameArea() { return nameArea_; }
    const Voice& voice(int index) const { return voices_[index]; }
    int32_t freeVoiceCount() const { return freeVoiceCount_; }

private:
    intptr_t showEditor(intptr_t parent);
    void reportEditorSizeLimits(intptr_t rectangle, intptr_t point);
    void applyPreset(intptr_t index);
    void songPositionChanged();
    void saveState(IStream* stream);
    void loadState(IStream* stream);

    // Rendering (render.cpp).
    void resetClientIfNeeded(int numInputs, int numOutputs);
    void handMIDIInputToClient();
    TimeInfo transportForBlock();
    void sendMIDIOutputToHost();
    void releaseVoice(intptr_t handle);
    template <typename ProcessPiece>
    void renderInPieces(int32_t length, ProcessPiece&& process);

    Client* client_;
    TFruityPlugHost* host_;
    alignas(8) uint8_t infoArea_[160] = {};
    FLHostCommand* hostCommand_;
    UncheckedMutex graphicsMutex_;
    char nameArea_[160] = {};
    std::atomic<int64_t> hostMaxFrames_{512};
    int32_t usedMaxFrames_ = 0;
    std::atomic<int64_t> hostSampleRate_{44100};
    int32_t usedSampleRate_ = 0;
    std::atomic<float> hostTempo_{120.0f};
    std::atomic<bool> hostPlaying_{false};
    std::atomic<bool> hostDisabled_{false};
    Vec<float> inputLeft_;
    Vec<float> inputRight_;
    Vec<float> outputLeft_;
    Vec<float> outputRight_;
    int64_t samplePosition_ = 0;
    std::atomic<double> mixingTimeTicks_{NAN};
    std::atomic<bool> positionChanged_{false};
    std::atomic<float> samplesPerTick_{32.0f};
    Vec<MidiMessage> midiInput_;
    UncheckedMutex midiInputMutex_;
    Vec<uint8_t> stateBuffer_;
    Voice voices_[kNumVoices];
    int32_t freeVoices_[kNumVoices];
    int32_t freeVoiceCount_ = 0;
    uint32_t voiceCounter_ = 0; // wraps
};

} // namespace mivra
