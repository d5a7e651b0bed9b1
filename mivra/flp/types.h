#pragma once
// The FL Studio native plug-in interface as this plug-in uses it: the plug-in object the host
// calls (`TFruityPlug`), the host object the plug-in calls back (`TFruityPlugHost`), the
// parameters of a note voice and the host's byte stream. Written from what the adapter needs;
// nothing here is taken from the vendor's kit.
//
// Both objects are tables of operations followed by data fields, laid out as the host expects:
// the classes below declare exactly those slots, in order, and no others. The host's table has
// operations the plug-in never calls; they are declared only to place the ones it does.

#include <cstddef>
#include <cstdint>

namespace mivra {

// The host's byte stream for saving and loading; results are negative on failure.
class IStream {
public:
    virtual int32_t QueryInterface(const void* iid, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    virtual int32_t Read(void* buffer, uint32_t count, uint32_t* transferred) = 0;
    virtual int32_t Write(const void* buffer, uint32_t count, uint32_t* transferred) = 0;

protected:
    ~IStream() = default;
};

// Levels of a note voice.
struct TVoiceLevels {
    float pan;
    float volume; // 0 to 1 nominal
    float pitch;  // in cents, 6000 for the MIDI note 60
    float modX;
    float modY;
};

struct TVoiceParams {
    TVoiceLevels initial;
    TVoiceLevels final;
};
static_assert(offsetof(TVoiceParams, initial.volume) == 4 && offsetof(TVoiceParams, initial.pitch) == 8);

// A stereo frame of interleaved rendering.
using StereoFrame = float[2];

class TFruityPlugHost {
public:
    // Operation 0: the host's dispatcher.
    virtual intptr_t Dispatcher(intptr_t sender, intptr_t id, intptr_t index, intptr_t value) = 0;
    // Operation 1: a parameter changed from the plug-in's side; `value` in the parameter's
    // ProcessParam encoding.
    virtual void ParameterChanged(intptr_t sender, int32_t index, int32_t value) = 0;
    virtual void hostOperation2() = 0;
    virtual void hostOperation3() = 0;
    virtual void hostOperation4() = 0;
    virtual void hostOperation5() = 0;
    virtual void hostOperation6() = 0;
    virtual void hostOperation7() = 0;
    virtual void hostOperation8() = 0;
    // Operation 9: a packed MIDI message to the host's output.
    virtual void MIDIOut(intptr_t sender, intptr_t message) = 0;

    // Compared unsigned with kFineMIDIHostVersion.
    uint32_t version = 0;

protected:
    ~TFruityPlugHost() = default;
};

// From this host version on, MIDI controller values come with 30 fractional bits, not 16.
constexpr uint32_t kFineMIDIHostVersion = 0x14000000;

class TFruityPlug {
public:
    virtual void DestroyObject() = 0;
    virtual intptr_t Dispatcher(intptr_t id, intptr_t index, intptr_t value) = 0;
    virtual void Idle_Public() = 0;
    virtual void SaveRestoreState(IStream* stream, int32_t save) = 0;
    // `name` has room for 256 bytes.
    virtual void GetName(int32_t section, int32_t index, int32_t value, char* name) = 0;
    virtual int32_t ProcessEvent(int32_t eventId, int32_t eventValue, int32_t flags) = 0;
    virtual int32_t ProcessParam(int32_t index, int32_t value, int32_t flags) = 0;
    virtual void Eff_Render(const StereoFrame* source, StereoFrame* dest, int32_t length) = 0;
    virtual void Gen_Render(StereoFrame* dest, int32_t& length) = 0;
    virtual intptr_t TriggerVoice(TVoiceParams* params, intptr_t setTag) = 0;
    virtual void Voice_Release(intptr_t handle) = 0;
    virtual void Voice_Kill(intptr_t handle) = 0;
    virtual int32_t Voice_ProcessEvent(intptr_t handle, intptr_t eventId, intptr_t eventValue, intptr_t flags) = 0;
    virtual int32_t Voice_Render(intptr_t handle, StereoFrame* dest, int32_t& length) = 0;
    virtual void NewTick() = 0;
    virtual void MIDITick() = 0;
    virtual void MsgIn(intptr_t message) = 0;
    virtual void MIDIIn(int32_t& message) = 0;
    virtual int32_t OutputVoice_ProcessEvent(intptr_t handle, intptr_t eventId, intptr_t eventValue,
                                             intptr_t flags) = 0;
    virtual void OutputVoice_Kill(intptr_t handle) = 0;
    // The last two slots (complete and deleting destructor). The host ends a plug-in through
    // DestroyObject; `delete` of a plug-in object only runs the destructor and frees nothing.
    virtual ~TFruityPlug() = default;
    static void operator delete(void*) noexcept {}

    // ---- Data fields the host reads ----------------------------------------------------------
    intptr_t hostTag = 0;         // the sender tag the host gave the plug-in
    void* info = nullptr;         // the plug-in's information record (filled at creation)
    void* editorHandle = nullptr; // the editor's window while shown
};

// ---- Messages -------------------------------------------------------------------------------
// Plug-in dispatcher messages.
enum FLPluginMessage : intptr_t {
    kPluginShowEditor = 0,
    kPluginProcessMode = 1,
    kPluginSetBlockSize = 3,
    kPluginSetSampleRate = 4,
    kPluginEditorSizeLimits = 5,
    kPluginApplyPreset = 9,
    kPluginSetEnabled = 11,
    kPluginSetPlaying = 12,
    kPluginSongPositionChanged = 13,
    kPluginSetSamplesPerTick = 20,
    kPluginParameterInfo = 26,
    kPluginEstimatedStateSize = 49,
    kPluginUseFineMIDIValues = 50,
};

// Host dispatcher messages.
enum FLHostMessage : intptr_t {
    kHostEditorResized = 2,
    kHostEnableMIDIOut = 4,
    kHostWantMIDIInput = 5,
    kHostSetNumPresets = 9,
    kHostDisableIdle = 13,
    kHostSetLatency = 30,
    kHostGetMixingTime = 36,
};
// The index of the mixing-time message: the song position in ticks, a 32-bit value that the
// host sign-extends.
constexpr intptr_t kHostMixingTimeInTicks = intptr_t(int32_t(0x80000004u));

// ProcessParam flags.
constexpr int32_t kParamUpdate = 0x01;
constexpr int32_t kParamRead = 0x02;
constexpr int32_t kParamFromMIDI = 0x20;

// ProcessEvent ids.
constexpr int32_t kEventTempo = 0;

// GetName sections.
constexpr int32_t kNameParameter = 0;
constexpr int32_t kNameParameterValue = 1;
constexpr int32_t kNamePreset = 6;

} // namespace mivra
