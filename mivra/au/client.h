#pragma once
// `AUClient`: the Audio Unit (version 2) adapter of one plug-in instance.
//
// The adapter owns the plug-in's `Client` and translates the host's calls into client
// operations; it decides nothing about parameters, state or sound itself. Both ways a host may
// open the unit (the AudioComponent factory and the older Component Manager entry) end in the
// same adapter methods.
//
// Threads. Host threads make property calls, Initialize and Uninitialize under `globalMutex`
// (recursive, so a property handler may set another property). The audio thread runs `render`,
// which takes `globalMutex` for the input pull and buffer mapping only, and the mutex of the
// render notifications for each round of them; it waits for a host call in progress rather than
// drop the block, so host calls hold `globalMutex` only for what touches the adapter's own state:
// parameter texts, presets and saved state (which have locks of their own) are served outside it.
// Initialize sets the engine up on the host's thread, so that rendering allocates nothing; when
// that runs out of memory, Initialize frees what the set-up took and returns kAudio_MemFullError
// (a reset on the audio thread, where no caller hears an error, stops the process instead).
//
// What the audio thread must learn from the host side travels two ways. The settings (sample
// rate, frame limit, bypass) are one word, `pendingSettings_`, that every setter republishes
// whole: the newest settings always win, a setter never waits, and a render that returns early
// loses nothing, since the next one reads the word again. MIDI events go through
// `messageQueue` (256 entries); a host that sends more while nothing renders is refused.
// The audio thread compares what it applied last (`audio...` fields) with what it reads and
// resets the client when the rate, the frame limit or the channel layout changed.

#include <atomic>
#include <cstdint>

#include "mivra/au/privateproperties.h"
#include "mivra/client/client.h"
#include "mivra/client/midi.h"
#include "mivra/core/lockedqueue.h"
#include "mivra/core/sync.h"
#include "mivra/core/vec.h"
#include "platform/carbon/audiounitapi.h"

namespace mivra {

// The platform's status for a format the unit cannot take.
constexpr OSStatus kAudioUnitErr_FormatNotSupported = -10868;

class AUClient : public IHostCommand {
public:
    static constexpr int kMessageQueueCapacity = 256;
    // The largest frame limit a host may set: scratch buffers are sized to it on the audio thread.
    static constexpr uint32_t kMaxFramesLimit = 1u << 20;
    // Room of the input pull list.
    static constexpr int kMaxPullBuffers = 128;

    // One stereo bus of a direction.
    struct BusChannels {
        bool active = false;          // input: something feeds it; output: rendered once
        int32_t numHostChannels = -1; // set by the host's stream format; -1 while unset
        int32_t numMaxChannels = 0;   // 1 or 2
        int32_t plugChannelStart = 0; // plug-in channel of the bus's first channel
        char label[16] = {};          // "input #0", "output #1", ...
        uint32_t currentLayoutTag = 0;

        // The channel count the bus reports and uses.
        int32_t channels() const { return numHostChannels >= 0 ? numHostChannels : numMaxChannels; }
    };

    // What feeds one input bus; all zero means nothing.
    struct InputBusConnection {
        void* sourceStorage = nullptr;
        AudioUnitRenderProc sourceRenderProc = nullptr;
        AudioUnit sourceUnit = nullptr;
        uint32_t sourceOutput = 0;
        AURenderCallback inputProc = nullptr;
        void* inputProcRefCon = nullptr;
    };

    struct PropertyListener {
        AudioUnitPropertyID propertyID;
        AudioUnitPropertyListenerProc proc;
        void* userData;
    };

    struct RenderNotify {
        AURenderCallback proc;
        void* refCon;
    };

    // Takes ownership of `client` (initialized) and installs itself as its host command.
    // Exactly one of the two handles is set: the Component Manager instance or the
    // AudioComponent instance.
    AUClient(Client* client, ComponentInstance instanceHandle, AudioComponentInstance componentInstance);
    ~AUClient() override;
    AUClient(const AUClient&) = delete;
    AUClient& operator=(const AUClient&) = delete;

    // Whether `adapter` is an adapter of this library that is open now.
    static bool isLive(const void* adapter);

    Client& client() { return *client_; }
    // The unit every notification names: the Component Manager instance when there is one.
    AudioUnit unit() const { return instanceHandle_ ? instanceHandle_ : componentInstance_; }
    bool openedThroughComponentManager() const { return instanceHandle_ != nullptr; }

    // ---- Lifecycle and listeners (host threads) ------------------------------------------------
    OSStatus DoInitialize();
    OSStatus DoUninitialize();
    OSStatus DoAddPropertyListener(AudioUnitPropertyID propertyID, AudioUnitPropertyListenerProc proc, void* userData);
    OSStatus DoRemovePropertyListener(AudioUnitPropertyID propertyID, AudioUnitPropertyListenerProc proc);
    OSStatus DoRemovePropertyListenerWithUserData(AudioUnitPropertyID propertyID, AudioUnitPropertyListenerProc proc,
                                                  void* userData);
    OSStatus addRenderNotify(AURenderCallback proc, void* refCon);
    OSStatus removeRenderNotify(AURenderCallback proc, void* refCon);

    // The Component Manager's selectors other than Open, Close and Render.
    OSStatus dispatcher(int selector, const ComponentParameters* params);

    // ---- Properties (properties.cpp) -------------------------------------------------------------
    // Size and writability always; the value too when `data` is set. Writes nothing on failure.
    OSStatus getProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, UInt32* dataSize,
                         Boolean* writable, void* data);
    // GetProperty as a host calls it: `*ioDataSize` is the room at `data`; a property larger than
    // that is refused, and on success `*ioDataSize` is its size.
    OSStatus getPropertyChecked(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* data,
                                UInt32* ioDataSize);
    // GetPropertyInfo as a host calls it; either pointer may be null.
    OSStatus getPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                             UInt32* outDataSize, Boolean* outWritable);
    // `dataSize` is the size of the record at `data`; a record smaller than the property's is refused.
    OSStatus setProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, const void* data,
                         UInt32 dataSize);
    // The saved-state dictionary; the caller owns it.
    OSStatus readState(CFMutableDictionaryRef* out);
    // Applies a saved-state dictionary; -10851 and no change when it is malformed or another
    // plug-in's (kStateRefusalProperty then tells why).
    OSStatus writeState(CFTypeRef dict);
    // 0 when `numChannels` on bus `element` of `scope` fits a legal configuration.
    int checkLegalIO(AudioUnitScope scope, int element, int numChannels);

    // ---- Parameters, MIDI, Reset (no adapter lock) ------------------------------------------------
    OSStatus getParameter(AudioUnitParameterID id, AudioUnitParameterValue* outValue);
    OSStatus setParameter(AudioUnitParameterID id, AudioUnitParameterValue value);
    OSStatus scheduleParameters(const AudioUnitParameterEvent* events, UInt32 count);
    OSStatus reset();
    OSStatus midiEvent(UInt32 status, UInt32 data1, UInt32 data2, UInt32 offsetSampleFrame);
    OSStatus sysEx(const UInt8* data, UInt32 length);
    OSStatus prepareInstrument(MusicDeviceInstrumentID instrument);
    OSStatus releaseInstrument(MusicDeviceInstrumentID instrument);
    OSStatus startNote(MusicDeviceInstrumentID instrument, MusicDeviceGroupID group, NoteInstanceID* outNoteInstanceID,
                       UInt32 offsetSampleFrame, const MusicDeviceNoteParams* params);
    OSStatus stopNote(MusicDeviceGroupID group, NoteInstanceID noteInstanceID, UInt32 offsetSampleFrame);

    // ---- Audio thread (render.cpp) -------------------------------------------------------------------
    OSStatus render(const AudioTimeStamp* timestamp, UInt32 outputBusNumber, UInt32 numFrames, AudioBufferList* ioData);
    void resizeScratchBuffers(int maxFrames);

    // Fast dispatch (property 5): the first argument is the adapter.
    static OSStatus getParamProc(void* adapter, AudioUnitParameterID id, AudioUnitScope, AudioUnitElement,
                                 AudioUnitParameterValue* outValue);
    static OSStatus setParamProc(void* adapter, AudioUnitParameterID id, AudioUnitScope, AudioUnitElement,
                                 AudioUnitParameterValue value, UInt32 bufferOffset);
    static OSStatus renderProc(void* adapter, AudioUnitRenderActionFlags* flags, const AudioTimeStamp* timestamp,
                               UInt32 outputBusNumber, UInt32 numFrames, AudioBufferList* ioData);

    // ---- IHostCommand --------------------------------------------------------------------------
    void beginParamEdit(int paramIndex) override;
    void paramAutomate(int paramIndex, float normalizedValue) override;
    void endParamEdit(int paramIndex) override;
    bool requestResize(int width, int height) override;
    bool notifyResized() override;
    DAW getDAW() override;
    PluginFormat getPluginFormat() override;

    // Set by the editor view factory once it opened a window for this instance.
    std::atomic<bool> uiOpened{false};

private:
    // Settings the audio thread applies, packed in one word: rate bits, frame limit, bypass.
    struct Settings {
        float sampleRate;
        int32_t maxFrames;
        bool bypassed;
    };
    static uint64_t packSettings(const Settings& s);
    static Settings unpackSettings(uint64_t word);

    // Republishes the host-side settings for the audio thread (host threads, under globalMutex).
    void publishSettings();
    OSStatus pushMIDI(MidiMessage message);
    void sendParameterEvent(AudioUnitEventType type, int paramIndex);
    void notifyListeners(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element);
    void applyBusActivity();
    BusChannels* findBus(AudioUnitScope scope, AudioUnitElement element);
    int channelTotal(const BusChannels* buses, int count, int excluded) const;
    OSStatus setStreamFormat(AudioUnitScope scope, AudioUnitElement element, const AudioStreamBasicDescription& format);
    const char* applyState(CFTypeRef state);
    OSStatus makeConnection(AudioUnitScope scope, const AudioUnitConnection& connection);
    OSStatus setRenderCallback(AudioUnitScope scope, AudioUnitElement element, const AURenderCallbackStruct& callback);
    // The set after its listeners were told; under globalMutex when the property needs it.
    OSStatus applyProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, const void* data,
                           UInt32 dataSize);
    OSStatus setSampleRate(double rate, bool notifyLatencyAlways);
    OSStatus getParameterProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                  UInt32* dataSize, void* data);
    OSStatus factoryPresets(void* data);

    // Render steps.
    bool pullInputs(const AudioTimeStamp* timestamp, UInt32 numFrames, OSStatus* status);
    void mapOutputs(UInt32 outputBusNumber, UInt32 numFrames, AudioBufferList* ioData);
    int processingBus() const;
    void callRenderNotifies(AudioUnitRenderActionFlags flags, const AudioTimeStamp* timestamp, UInt32 outputBusNumber,
                            UInt32 numFrames, AudioBufferList* ioData);
    OSStatus processBlock(const AudioTimeStamp* timestamp, UInt32 numFrames, int frameLimit, float rate,
                          const HostCallbackInfo& callbacks, const AUMIDIOutputCallbackStruct& midiOut);
    static TimeInfo readTransport(const HostCallbackInfo& callbacks);
    void sendMIDIToHost(const AudioTimeStamp* timestamp, const AUMIDIOutputCallbackStruct& midiOut);
    bool chooseLayout(int hostInputs, int hostOutputs, int& procInputs, int& procOutputs) const;
    void applyAudioSettings(int frameLimit, float rate, int procInputs, int procOutputs);
    OSStatus prepareAudio();
    void releaseAudio();

    ComponentInstance instanceHandle_;
    AudioComponentInstance componentInstance_;
    Client* client_;
    HostCallbackInfo hostCallbacks_{};
    UncheckedMutex globalMutex_;
    UncheckedMutex renderMutex_; // held by render for its whole call
    LockedQueue<MidiMessage> messageQueue_{kMessageQueueCapacity};
    int32_t numInputs_;
    int32_t numOutputs_;

    // Host side, under globalMutex.
    float sampleRate_ = 44100.0f;
    int32_t maxFrames_ = 1024;
    bool bypassed_ = false;
    bool initialized_ = false;
    std::atomic<uint64_t> pendingSettings_{0};

    // Audio side: what the audio thread applied last.
    bool audioBypassed_ = false;
    int32_t audioMaxFrames_ = 0;
    float audioSampleRate_ = 0.0f;
    int32_t audioInputs_ = 0;
    int32_t audioOutputs_ = 0;
    double lastRenderSampleTime_;

    Vec<float>* inputScratch_ = nullptr;
    Vec<float>* outputScratch_ = nullptr;
    float** inputPointers_ = nullptr;
    float** outputPointers_ = nullptr;
    float** inputPointersNoGap_ = nullptr;
    float** outputPointersNoGap_ = nullptr;
    int* inputChannelOf_ = nullptr; // the plug-in channel of each packed input
    int hostInputs_ = 0;
    int hostOutputs_ = 0;

    AUMIDIOutputCallbackStruct midiOutCallback_{};
    Vec<PropertyListener> propertyListeners_;
    int numInputBuses_;
    int numOutputBuses_;
    BusChannels* inputBuses_ = nullptr;
    BusChannels* outputBuses_ = nullptr;
    InputBusConnection* inputConnections_ = nullptr;
    UncheckedMutex renderNotifyMutex_;
    Vec<RenderNotify> renderNotifies_;
    std::atomic<DAW> daw_{DAW::unknown};
    std::atomic<const char*> stateRefusal_{""};
};

// The Component Manager entry: `storage` is the instance's adapter (null before Open).
OSStatus audioUnitEntryPoint(void* storage, ComponentParameters* params);

} // namespace mivra
