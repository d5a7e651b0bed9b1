#pragma once
// The plug-in model: `Client` is the one object that every host adapter drives.
//
// A plug-in derives `Client` and supplies its description, channel configurations, parameters,
// presets, processing and editor. Construction runs in two phases because a C++ base constructor
// cannot reach the subclass: `createClient<T>()` constructs, then `initialize()` asks the plug-in
// for its parts in a fixed order. Teardown is the reverse: `destroyClient()` runs `shutdown()`,
// which destroys the editor while the subclass is still whole, then deletes.
//
// Threads: the audio thread runs `resetFromHost` and `processAudioFromHost`; host threads set
// parameters, state and presets; the main thread creates the editor. The editor is published to
// the audio thread by the `graphicsAvailable` flag: the audio thread uses it only after taking the
// flag with a compare-exchange and gives it back afterwards; teardown takes it and keeps it.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "mivra/client/daw.h"
#include "mivra/client/graphics.h"
#include "mivra/client/midi.h"
#include "mivra/client/preset.h"
#include "mivra/core/nogc.h"
#include "mivra/core/sync.h"
#include "mivra/core/vec.h"

namespace mivra {

class Parameter;

// A four-character code in text order: "@s62" is '@', 's', '6', '2'.
struct FourCC {
    char chars[4];
    constexpr FourCC(const char (&text)[5]) : chars{text[0], text[1], text[2], text[3]} {}
    // The code as a big-endian integer (the platform's OSType).
    constexpr uint32_t value() const {
        return uint32_t(uint8_t(chars[0])) << 24 | uint32_t(uint8_t(chars[1])) << 16 |
               uint32_t(uint8_t(chars[2])) << 8 | uint32_t(uint8_t(chars[3]));
    }
};

// The static description of a plug-in. Strings are constant text.
struct PluginInfo {
    std::string_view vendorName;
    FourCC vendorCode{"\0\0\0\0"};
    std::string_view supportEmail; // not used at run time
    std::string_view pluginName;
    std::string_view homepage; // not used at run time
    FourCC pluginCode{"\0\0\0\0"};
    int32_t versionMajor = 0;
    int32_t versionMinor = 0;
    int32_t versionPatch = 0;
    bool hasGUI = false;
    bool isSynth = false;
    bool receivesMIDI = false;
    bool sendsMIDI = false;
    int32_t extraCode = 0; // carried along, read by nothing
    std::string_view vstBundleId;
    std::string_view auBundleId;
    std::string_view aaxBundleId;
    std::string_view genericBundleId;
    std::string_view factoryBundleId;

    // major << 16 | minor << 8 | patch, as saved in the state chunk.
    int32_t packedVersion() const { return versionMajor << 16 | versionMinor << 8 | versionPatch; }
};

// One accepted channel configuration.
struct LegalIO {
    int32_t numInputChannels;
    int32_t numOutputChannels;
};

// The transport of one block.
struct TimeInfo {
    double tempo = 120.0;       // beats per minute
    int64_t timeInSamples = 0;  // position of the block's first frame
    bool hostIsPlaying = false;
};

// What the client and its parameters ask of the host adapter.
class IHostCommand {
public:
    virtual ~IHostCommand() = default;
    virtual void beginParamEdit(int paramIndex) = 0;
    virtual void paramAutomate(int paramIndex, float normalizedValue) = 0;
    virtual void endParamEdit(int paramIndex) = 0;
    virtual bool requestResize(int width, int height) = 0;
    virtual bool notifyResized() = 0;
    virtual DAW getDAW() = 0;
    virtual PluginFormat getPluginFormat() = 0;
};

// The client as the editor sees it.
class IClient {
public:
    virtual ~IClient() = default;
    virtual bool requestResize(int width, int height) = 0;
    virtual bool notifyResized() = 0;
    virtual DAW getDAW() = 0;
    virtual PluginFormat getPluginFormat() = 0;
};

class Client : public IClient {
public:
    Client();
    ~Client() override;
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Second phase of construction: description, channel configurations, parameters, slice
    // limit, default extra state and presets, in this order. No preset is applied and no editor
    // is created. Called once, by createClient.
    void initialize();
    // First phase of teardown: destroys the editor once the audio thread has let go of it.
    // Called once, by destroyClient, before the destructor.
    void shutdown();

    // ---- Host side -------------------------------------------------------------------------
    // Out-of-range indices are ignored.
    virtual void setParameterFromHost(int index, float value);
    virtual void enqueueMIDIFromHost(MidiMessage message);
    // Processes one host block in slices no longer than the slice limit and than what `reset`
    // was given. The pointer arrays (`numInputs` and `numOutputs` channels) are advanced in place.
    virtual void processAudioFromHost(float** inputs, int numInputs, float** outputs, int numOutputs, int frames,
                                      TimeInfo info, bool doNotSplit);
    virtual void resetFromHost(double sampleRate, int maxFrames, int numInputs, int numOutputs);
    // After a reset that ran out of memory (inside a ReportOutOfMemory scope): frees what the
    // processing holds. Nothing is processed until the next reset.
    virtual void releaseFromHost();

    // ---- Plug-in side: what a plug-in supplies ----------------------------------------------
    virtual IGraphics* createGraphics() = 0;
    // A message due `offset` frames into the slice being processed.
    virtual void sendMIDIMessage(MidiMessage message);
    // Messages from the editor, sent at the next host block. Only when the plug-in sends MIDI.
    virtual void sendMIDIMessagesFromUI(const MidiMessage* messages, size_t count);
    virtual void reset(double sampleRate, int maxFrames, int numInputs, int numOutputs) = 0;
    // Frees every buffer that reset() sized, also after a reset left half done; the base has none.
    virtual void release();
    virtual int latencySamples(double sampleRate) = 0;
    virtual float tailSizeInSeconds() = 0;
    // 0 means no slicing.
    virtual int maxFramesInProcess() const = 0;
    virtual void processAudio(const float* const* inputs, float** outputs, int frames, TimeInfo info) = 0;
    // Appends plug-in specific state; the base appends nothing.
    virtual void saveState(Vec<uint8_t>& chunk);
    // Reads it back. Must change nothing when it returns false. The base accepts anything.
    virtual bool loadState(const uint8_t* chunk, size_t length);
    virtual Vec<Parameter*> buildParameters() = 0;
    virtual Vec<Preset*> buildPresets() = 0;
    virtual PluginInfo buildPluginInfo() = 0;
    virtual Vec<LegalIO> buildLegalIO() = 0;

    // ---- IClient ---------------------------------------------------------------------------
    bool requestResize(int width, int height) override;
    bool notifyResized() override;
    DAW getDAW() override;
    PluginFormat getPluginFormat() override;

    // A new preset "Default" of every parameter's default and the default extra state.
    Preset* makeDefaultPreset() const;

    // ---- Editor ----------------------------------------------------------------------------
    // Main thread: the editor, created and published at the first call. Null when the plug-in has
    // none, or when making it ran out of memory: what it took is freed and a later call tries
    // again.
    IGraphics* getOrCreateGraphics();
    // Main thread: the editor (made as above) opened in a window as a child of `parentInfo`, and
    // that window's view. Null without an editor, or when making or opening it ran out of memory:
    // an editor made by this call is destroyed again, the plug-in goes on without a window, and a
    // later call may succeed.
    void* openGraphics(void* parentInfo, GraphicsBackend backend);
    IGraphics* graphics() const { return graphics_; }
    // Audio thread: the editor if it is free to use now, else null (skip it this block). Every
    // non-null result must be given back with releaseGraphics().
    IGraphics* tryAcquireGraphics();
    void releaseGraphics();

    // ---- MIDI around a host block (adapter) -------------------------------------------------
    // Before processing: empties midiOutputForHost and moves the editor's messages into the
    // output queue.
    void collectMIDIFromUI();
    // After processing: the messages due in this host block, offsets relative to its start.
    const Vec<MidiMessage>& midiOutputForHost() const { return midiOutputForHost_; }

    // ---- Fixed after initialize(), read without locks -----------------------------------------
    IHostCommand* hostCommand() const { return hostCommand_; }
    void setHostCommand(IHostCommand* host) { hostCommand_ = host; }
    const PluginInfo& pluginInfo() const { return pluginInfo_; }
    int numParams() const { return int(params_.length()); }
    Parameter* param(int index) const { return params_[size_t(index)]; }
    Parameter* const* params() const { return params_.data(); }
    PresetBank& presetBank() { return *presetBank_; }
    const LegalIO* legalIOs() const { return legalIOs_.data(); }
    int numLegalIOs() const { return int(legalIOs_.length()); }
    // The first legal configuration with these channel counts; a negative count (not known yet)
    // matches any. Null when there is none.
    const LegalIO* findLegalIO(int inputs, int outputs) const;
    // The configuration that runs the channels a host mapped: the one with exactly these counts,
    // else the first that holds them all (the adapter fills in the rest; any configuration holds
    // a negative count). Null when none does.
    const LegalIO* legalIOHolding(int inputs, int outputs) const;
    int maxInputs() const { return maxInputs_; }
    int maxOutputs() const { return maxOutputs_; }
    int cachedMaxFrames() const { return cachedMaxFrames_; }

private:
    void drainMIDIOutput(int frames, uint32_t blockStart);
    // Takes the editor back from the audio thread for good, destroys it and forgets it.
    void destroyGraphics();

    IGraphics* graphics_ = nullptr;
    std::atomic<bool> graphicsAvailable_{false};
    IHostCommand* hostCommand_ = nullptr;
    PluginInfo pluginInfo_;
    Vec<Parameter*> params_;
    PresetBank* presetBank_ = nullptr;
    Vec<LegalIO> legalIOs_;
    int maxInputs_ = 0;
    int maxOutputs_ = 0;
    int cachedMaxFrames_ = 0;
    // What the last reset() was given; slices never exceed it. Audio thread only.
    int resetMaxFrames_ = 0;
    MidiQueue midiInputQueue_;
    MidiQueue midiOutputQueue_;
    UncheckedMutex midiFromUIMutex_;
    Vec<MidiMessage> midiFromUI_;
    Vec<MidiMessage> midiOutputForHost_;
    Vec<uint8_t> defaultState_;
    bool initialized_ = false;
    bool shutDown_ = false;
};

// Allocates a plug-in client and runs its initialization.
template <typename T, typename... Args>
T* createClient(Args&&... args) {
    T* client = mallocNew<T>(std::forward<Args>(args)...);
    client->initialize();
    return client;
}

// Shuts the client down and frees it; null is ignored.
void destroyClient(Client* client);

} // namespace mivra
