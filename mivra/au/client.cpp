/*
 * The `AUClient` adapter's lifecycle, its listener lists, its Component Manager dispatch, its
 * parameter and MIDI entry points, and the callbacks the plug-in makes to the host. The
 * constructor sizes per-channel arrays from the client's channel counts, builds two-channel buses,
 * publishes default settings and adds the adapter to a process-wide list of live adapters; the
 * destructor takes it off that list first and then frees everything. Listener and lifecycle calls
 * lock `globalMutex_`, and render notifications lock their own mutex. Parameter and MIDI calls
 * take no adapter lock and go straight to the client or to the bounded message queue. Settings
 * reach the audio thread only as one packed 64-bit word.
 */
#include "mivra/au/client.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

#include "mivra/au/componentparams.h"
#include "mivra/client/params.h"
#include "mivra/core/fatal.h"
#include "mivra/core/fpcontrol.h"
#include "mivra/core/nogc.h"
#include "platform/carbon/audiounit.h"

namespace mivra {
namespace {

// Arrays of non-trivial elements from the C allocator, as every allocation of the runtime.
template <typename T, typename... Args>
T* newArray(size_t count, const Args&... args) {
    // A zero count gives null, and `deleteArray` accepts null, so a plug-in with no inputs has
    // null input arrays. Each element is built from the same arguments.
    if (count == 0) return nullptr;
    auto* array = static_cast<T*>(std::malloc(count * sizeof(T)));
    if (array == nullptr) fatalStop("out of memory");
    for (size_t i = 0; i < count; ++i) new (array + i) T(args...);
    return array;
}

template <typename T>
void deleteArray(T* array, size_t count) {
    // `count` must be the one the array was made with: it decides how many destructors run.
    if (array == nullptr) return;
    for (size_t i = 0; i < count; ++i) array[i].~T();
    std::free(array);
}

// The adapters open now, so that a pointer handed back through the private property can be
// checked before it is used. Made at the first open rather than when the library loads.
struct LiveAdapters {
    UncheckedMutex mutex;
    Vec<const void*> adapters;
};

// The function-local static is built once, on first use, and C++ makes that construction
// thread-safe. The mutex's own lazy set-up is repeated on every call.
LiveAdapters& live() {
    static LiveAdapters list;
    list.mutex.lazyThreadSafeInitialization();
    return list;
}

void buildBuses(AUClient::BusChannels* buses, int numBuses, int numChannels, const char* labelFormat) {
    for (int i = 0; i < numBuses; ++i) {
        AUClient::BusChannels& bus = buses[i];
        // Every bus covers at most two plug-in channels. For 3 channels there are 2 buses: bus 0
        // takes 2 channels from channel 0, and bus 1 takes 3 - 2 = 1 channel from channel 2.
        bus.numMaxChannels = numChannels - 2 * i < 2 ? numChannels - 2 * i : 2;
        bus.plugChannelStart = 2 * i;
        char text[32]; // the label keeps what fits in its 16 characters
        std::snprintf(text, sizeof text, labelFormat, i);
        // `snprintf` keeps at most 31 characters and `strnlen` caps that at 15, so the label
        // always ends with its terminator within 16 bytes.
        size_t n = strnlen(text, sizeof bus.label - 1);
        std::memcpy(bus.label, text, n);
        bus.label[n] = '\0';
    }
}

} // namespace

// ---- Construction and destruction ------------------------------------------------------------------

AUClient::AUClient(Client* client, ComponentInstance instanceHandle, AudioComponentInstance componentInstance)
    : instanceHandle_(instanceHandle), componentInstance_(componentInstance), client_(client),
      numInputs_(client->maxInputs()), numOutputs_(client->maxOutputs()),
      lastRenderSampleTime_(std::numeric_limits<double>::quiet_NaN()),
      numInputBuses_((client->maxInputs() + 1) / 2), numOutputBuses_((client->maxOutputs() + 1) / 2) {
    // One scratch vector and one pointer slot per plug-in channel. Per the class notes, the audio
    // thread later sizes the scratch vectors to the frame limit.
    inputScratch_ = newArray<Vec<float>>(size_t(numInputs_), size_t(64));
    outputScratch_ = newArray<Vec<float>>(size_t(numOutputs_), size_t(64));
    inputPointers_ = newArray<float*>(size_t(numInputs_), nullptr);
    inputPointersNoGap_ = newArray<float*>(size_t(numInputs_), nullptr);
    inputChannelOf_ = newArray<int>(size_t(numInputs_), 0);
    outputPointers_ = newArray<float*>(size_t(numOutputs_), nullptr);
    outputPointersNoGap_ = newArray<float*>(size_t(numOutputs_), nullptr);

    // There is one bus per pair of channels, rounded up: 5 inputs give (5 + 1) / 2 = 3 buses, the
    // last with one channel.
    inputBuses_ = newArray<BusChannels>(size_t(numInputBuses_));
    outputBuses_ = newArray<BusChannels>(size_t(numOutputBuses_));
    buildBuses(inputBuses_, numInputBuses_, numInputs_, "input #%d");
    buildBuses(outputBuses_, numOutputBuses_, numOutputs_, "output #%d");
    inputConnections_ = newArray<InputBusConnection>(size_t(numInputBuses_));
    applyBusActivity();

    // A word of 0 would unpack as rate 0 and frame limit 0, so the defaults (44100 Hz, 1024
    // frames) are published before any render can read the word.
    publishSettings();
    // From here on the client's edit, automate and resize calls reach this adapter.
    client_->setHostCommand(this);
    globalMutex_.lazyThreadSafeInitialization();
    renderMutex_.lazyThreadSafeInitialization();
    renderNotifyMutex_.lazyThreadSafeInitialization();

    // Registration is the last step, so `isLive` never reports an adapter that is still being
    // built.
    LiveAdapters& list = live();
    MutexLocker locked(list.mutex);
    list.adapters.pushBack(this);
}

AUClient::~AUClient() {
    {
        // Leaving the live list first makes `isLive` refuse this pointer before anything is torn
        // down. `find` gives a negative index when the adapter is absent.
        LiveAdapters& list = live();
        MutexLocker locked(list.mutex);
        ptrdiff_t at = list.adapters.find(this);
        if (at >= 0) list.adapters.removeSwapLast(size_t(at));
    }
    // The client is destroyed while the adapter's arrays still exist. Each array is then freed
    // with the count it was made with.
    destroyClient(client_);
    client_ = nullptr;
    messageQueue_.clear();
    deleteArray(inputScratch_, size_t(numInputs_));
    deleteArray(outputScratch_, size_t(numOutputs_));
    deleteArray(inputPointers_, size_t(numInputs_));
    deleteArray(inputPointersNoGap_, size_t(numInputs_));
    deleteArray(inputChannelOf_, size_t(numInputs_));
    deleteArray(outputPointers_, size_t(numOutputs_));
    deleteArray(outputPointersNoGap_, size_t(numOutputs_));
    deleteArray(inputBuses_, size_t(numInputBuses_));
    deleteArray(inputConnections_, size_t(numInputBuses_));
    deleteArray(outputBuses_, size_t(numOutputBuses_));
}

bool AUClient::isLive(const void* adapter) {
    // Null is answered without taking the lock; otherwise only the address is compared with the
    // list.
    if (adapter == nullptr) return false;
    LiveAdapters& list = live();
    MutexLocker locked(list.mutex);
    return list.adapters.find(adapter) >= 0;
}

// ---- Settings for the audio thread -------------------------------------------------------------------

uint64_t AUClient::packSettings(const Settings& s) {
    // The layout is the float's bits in bits 0 to 31, the frame limit in bits 32 to 62 and bypass
    // in bit 63; `memcpy` copies the float's bits without breaking aliasing rules. For 512 frames,
    // the limit field holds 512 << 32. A limit of -1 would come back as 2147483647.
    uint32_t rateBits;
    std::memcpy(&rateBits, &s.sampleRate, sizeof rateBits);
    return uint64_t(rateBits) | uint64_t(uint32_t(s.maxFrames) & 0x7FFFFFFFu) << 32 | uint64_t(s.bypassed) << 63;
}

AUClient::Settings AUClient::unpackSettings(uint64_t word) {
    Settings s;
    uint32_t rateBits = uint32_t(word);
    std::memcpy(&s.sampleRate, &rateBits, sizeof rateBits);
    // The mask drops the bypass bit, so the frame limit unpacks as a non-negative value.
    s.maxFrames = int32_t((word >> 32) & 0x7FFFFFFFu);
    s.bypassed = (word >> 63) != 0;
    return s;
}

void AUClient::publishSettings() {
    static_assert(kMaxFramesLimit <= 0x7FFFFFFFu, "the frame limit must fit its 31 bits");
    // The whole word is replaced in one store, so a reader never sees a rate from one update and a
    // frame limit from another. The newest store wins.
    pendingSettings_.store(packSettings({sampleRate_, maxFrames_, bypassed_}), std::memory_order_release);
}

// ---- Initialize, listeners, render notifications -----------------------------------------------------

OSStatus AUClient::DoInitialize() {
    MutexLocker locked(globalMutex_);
    initialized_ = true;
    // The channels of every bus in each direction are totalled. When the client finds no legal
    // configuration for those totals, Initialize fails before any audio set-up.
    int inputs = channelTotal(inputBuses_, numInputBuses_, -1);
    int outputs = channelTotal(outputBuses_, numOutputBuses_, -1);
    if (client_->findLegalIO(inputs, outputs) == nullptr) return kAudioUnitErr_FailedInitialization;
    // The engine is set up here, on the host's thread, so that rendering allocates nothing.
    return prepareAudio();
}

OSStatus AUClient::DoUninitialize() {
    MutexLocker locked(globalMutex_);
    initialized_ = false;
    return 0;
}

OSStatus AUClient::DoAddPropertyListener(AudioUnitPropertyID propertyID, AudioUnitPropertyListenerProc proc,
                                         void* userData) {
    MutexLocker locked(globalMutex_);
    // A listener with the same property and procedure is ignored even when its user data differs;
    // the first user data is kept.
    for (const PropertyListener& l : propertyListeners_)
        if (l.propertyID == propertyID && l.proc == proc) return 0;
    propertyListeners_.pushBack({propertyID, proc, userData});
    return 0;
}

OSStatus AUClient::DoRemovePropertyListener(AudioUnitPropertyID propertyID, AudioUnitPropertyListenerProc proc) {
    MutexLocker locked(globalMutex_);
    // Only the first match goes. `removeSwapLast` moves the last entry into slot `i`, so the loop
    // must stop there rather than go on.
    for (size_t i = 0; i < propertyListeners_.length(); ++i) {
        if (propertyListeners_[i].propertyID == propertyID && propertyListeners_[i].proc == proc) {
            propertyListeners_.removeSwapLast(i);
            break;
        }
    }
    return 0;
}

OSStatus AUClient::DoRemovePropertyListenerWithUserData(AudioUnitPropertyID propertyID,
                                                        AudioUnitPropertyListenerProc proc, void* userData) {
    MutexLocker locked(globalMutex_);
    for (size_t i = 0; i < propertyListeners_.length(); ++i) {
        const PropertyListener& l = propertyListeners_[i];
        // All three values must match, so a listener added with other user data stays.
        if (l.propertyID == propertyID && l.proc == proc && l.userData == userData) {
            propertyListeners_.removeSwapLast(i);
            break;
        }
    }
    return 0;
}

void AUClient::notifyListeners(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element) {
    // Each entry is copied before its call, and the length is read again on every pass. A listener
    // that removes entries during its call therefore does not make the loop read past the end.
    for (size_t i = 0; i < propertyListeners_.length(); ++i) {
        PropertyListener l = propertyListeners_[i];
        if (l.propertyID == id) l.proc(l.userData, unit(), id, scope, element);
    }
}

OSStatus AUClient::addRenderNotify(AURenderCallback proc, void* refCon) {
    MutexLocker locked(renderNotifyMutex_);
    // Unlike property listeners there is no duplicate check: a pair added twice is called twice,
    // and each remove takes out one copy.
    renderNotifies_.pushBack({proc, refCon});
    return 0;
}

OSStatus AUClient::removeRenderNotify(AURenderCallback proc, void* refCon) {
    MutexLocker locked(renderNotifyMutex_);
    for (size_t i = 0; i < renderNotifies_.length(); ++i) {
        if (renderNotifies_[i].proc == proc && renderNotifies_[i].refCon == refCon) {
            renderNotifies_.removeSwapLast(i);
            break;
        }
    }
    return 0;
}

// ---- The Component Manager's selectors ---------------------------------------------------------------

OSStatus AUClient::dispatcher(int selector, const ComponentParameters* params) {
    // `ComponentWords` reads the call's arguments by word index. For parameters, word 1 is the id
    // and word 4 the value; words 2 and 3, scope and element, are skipped.
    ComponentWords w{params};
    switch (selector) {
    case kComponentCanDoSelect: {
        long asked = w.at(0);
        // A fixed list of selector numbers is answered yes; other selectors are answered by the
        // next two checks.
        if ((asked >= -4 && asked <= -1) || (asked >= 1 && asked <= 7) || (asked >= 9 && asked <= 11) ||
            (asked >= 14 && asked <= 18))
            return 1;
        // The music device selectors, from MIDI event through stop note, count only for a plug-in
        // that receives MIDI.
        if (asked >= kMusicDeviceMIDIEventSelect && asked <= kMusicDeviceStopNoteSelect)
            return client_->pluginInfo().receivesMIDI ? 1 : 0;
        return 0;
    }
    case kComponentVersionSelect:
        return client_->pluginInfo().packedVersion();
    case kAudioUnitInitializeSelect:
        return DoInitialize();
    case kAudioUnitUninitializeSelect:
        return DoUninitialize();
    case kAudioUnitGetPropertyInfoSelect:
        return getPropertyInfo(w.u32(1), w.u32(2), w.u32(3), w.pointer<UInt32*>(4), w.pointer<Boolean*>(5));
    case kAudioUnitGetPropertySelect:
        return getPropertyChecked(w.u32(1), w.u32(2), w.u32(3), w.pointer<void*>(4), w.pointer<UInt32*>(5));
    case kAudioUnitSetPropertySelect:
        return setProperty(w.u32(1), w.u32(2), w.u32(3), w.pointer<const void*>(4), w.u32(5));
    case kAudioUnitGetParameterSelect:
        return getParameter(w.u32(1), w.pointer<AudioUnitParameterValue*>(4));
    case kAudioUnitSetParameterSelect:
        return setParameter(w.u32(1), w.f32(4));
    case kAudioUnitResetSelect:
        return reset();
    case kAudioUnitAddPropertyListenerSelect:
        return DoAddPropertyListener(w.u32(1), w.pointer<AudioUnitPropertyListenerProc>(2), w.pointer<void*>(3));
    case kAudioUnitRemovePropertyListenerSelect:
        return DoRemovePropertyListener(w.u32(1), w.pointer<AudioUnitPropertyListenerProc>(2));
    case kAudioUnitRemovePropertyListenerWithUserDataSelect:
        return DoRemovePropertyListenerWithUserData(w.u32(1), w.pointer<AudioUnitPropertyListenerProc>(2),
                                                    w.pointer<void*>(3));
    case kAudioUnitAddRenderNotifySelect:
        return addRenderNotify(w.pointer<AURenderCallback>(1), w.pointer<void*>(2));
    case kAudioUnitRemoveRenderNotifySelect:
        return removeRenderNotify(w.pointer<AURenderCallback>(1), w.pointer<void*>(2));
    case kAudioUnitScheduleParametersSelect:
        return scheduleParameters(w.pointer<const AudioUnitParameterEvent*>(1), w.u32(2));
    case kMusicDeviceMIDIEventSelect:
        return midiEvent(w.u32(1), w.u32(2), w.u32(3), w.u32(4));
    case kMusicDeviceSysExSelect:
        return sysEx(w.pointer<const UInt8*>(1), w.u32(2));
    case kMusicDevicePrepareInstrumentSelect:
        return prepareInstrument(w.u32(1));
    case kMusicDeviceReleaseInstrumentSelect:
        return releaseInstrument(w.u32(1));
    case kMusicDeviceStartNoteSelect:
        return startNote(w.u32(1), w.u32(2), w.pointer<NoteInstanceID*>(3), w.u32(4),
                         w.pointer<const MusicDeviceNoteParams*>(5));
    case kMusicDeviceStopNoteSelect:
        return stopNote(w.u32(1), w.u32(2), w.u32(3));
    default:
        return badComponentSelector;
    }
}

// ---- Parameters, Reset and MIDI -------------------------------------------------------------------------

OSStatus AUClient::getParameter(AudioUnitParameterID id, AudioUnitParameterValue* outValue) {
    // The id is read as signed, so ids of 2^31 and above become negative and are refused; for
    // example 0xFFFFFFFF becomes -1. A bad id is reported before a null output pointer.
    if (int32_t(id) < 0 || int32_t(id) >= client_->numParams()) return kAudioUnitErr_InvalidParameter;
    if (outValue == nullptr) return kAudio_ParamError;
    *outValue = float(client_->param(int(id))->getForHost());
    return 0;
}

OSStatus AUClient::setParameter(AudioUnitParameterID id, AudioUnitParameterValue value) {
    // Only the id is checked here; the value goes to the client as given.
    if (int32_t(id) < 0 || int32_t(id) >= client_->numParams()) return kAudioUnitErr_InvalidParameter;
    client_->setParameterFromHost(int(id), value);
    return 0;
}

// Only immediate events apply, at once: scheduling is not sample-accurate.
OSStatus AUClient::scheduleParameters(const AudioUnitParameterEvent* events, UInt32 count) {
    // A null list with a zero count is accepted and does nothing.
    if (events == nullptr && count > 0) return kAudio_ParamError;
    for (UInt32 i = 0; i < count; ++i) {
        const AudioUnitParameterEvent& e = events[i];
        if (e.eventType != kParameterEvent_Immediate) continue;
        // A bad id stops the loop with an error, and the events before it have already been
        // applied.
        if (int32_t(e.parameter) < 0 || int32_t(e.parameter) >= client_->numParams())
            return kAudioUnitErr_InvalidParameter;
        client_->setParameterFromHost(int(e.parameter), e.eventValues.immediate.value);
    }
    return 0;
}

// The audio thread always applies the newest settings, so a reset has nothing to send; with
// unchanged settings the processing state stays as it is.
OSStatus AUClient::reset() {
    return 0;
}

OSStatus AUClient::pushMIDI(MidiMessage message) {
    // Nothing renders while the queue stays full: refuse rather than wait for the audio thread.
    return messageQueue_.tryPushBack(message) ? 0 : kAudioUnitErr_InvalidProperty;
}

// Status and data keep only their low 8 bits, so a status of 0x190 is queued as 0x90.
OSStatus AUClient::midiEvent(UInt32 status, UInt32 data1, UInt32 data2, UInt32 offsetSampleFrame) {
    if (!client_->pluginInfo().receivesMIDI) return kAudioUnitErr_InvalidProperty;
    return pushMIDI({int32_t(offsetSampleFrame), uint8_t(status), uint8_t(data1), uint8_t(data2)});
}

// When the plug-in receives MIDI the data is accepted and dropped; the instrument calls below do
// the same.
OSStatus AUClient::sysEx(const UInt8*, UInt32) {
    return client_->pluginInfo().receivesMIDI ? 0 : kAudioUnitErr_InvalidProperty;
}

OSStatus AUClient::prepareInstrument(MusicDeviceInstrumentID) {
    return client_->pluginInfo().receivesMIDI ? 0 : kAudioUnitErr_InvalidProperty;
}

OSStatus AUClient::releaseInstrument(MusicDeviceInstrumentID) {
    return client_->pluginInfo().receivesMIDI ? 0 : kAudioUnitErr_InvalidProperty;
}

namespace {

// A note parameter truncated toward zero and clamped to a MIDI data byte.
uint8_t noteByte(float value) {
    // Truncation and clamping: 63.9 gives 63, 200 gives 127, and -1 or NaN gives 0.
    if (!(value > 0.0f)) return 0; // negative or not-a-number
    return value >= 127.0f ? 127 : uint8_t(value);
}

} // namespace

OSStatus AUClient::startNote(MusicDeviceInstrumentID, MusicDeviceGroupID, NoteInstanceID* outNoteInstanceID,
                             UInt32 offsetSampleFrame, const MusicDeviceNoteParams* params) {
    if (!client_->pluginInfo().receivesMIDI) return kAudioUnitErr_InvalidProperty;
    if (params == nullptr) return kAudio_ParamError;
    uint8_t note = noteByte(params->mPitch);
    uint8_t velocity = noteByte(params->mVelocity);
    // The note instance id is the note number, so `stopNote` can rebuild the key from it; two held
    // notes of the same pitch share one id.
    if (outNoteInstanceID) *outNoteInstanceID = note;
    // A note-on with channel bits zero: instrument and group do not choose the channel.
    return pushMIDI({int32_t(offsetSampleFrame), 0x90, note, velocity});
}

OSStatus AUClient::stopNote(MusicDeviceGroupID, NoteInstanceID noteInstanceID, UInt32 offsetSampleFrame) {
    if (!client_->pluginInfo().receivesMIDI) return kAudioUnitErr_InvalidProperty;
    // A note-off with velocity 0 for the key in the id's low 8 bits.
    return pushMIDI({int32_t(offsetSampleFrame), 0x80, uint8_t(noteInstanceID), 0});
}

// ---- IHostCommand ----------------------------------------------------------------------------------------

void AUClient::sendParameterEvent(AudioUnitEventType type, int paramIndex) {
    // The event names the parameter by its index, in global scope, element 0, on the unit `unit()`
    // returns.
    AudioUnitEvent event{};
    event.mEventType = type;
    event.mArgument.mParameter.mAudioUnit = unit();
    event.mArgument.mParameter.mParameterID = AudioUnitParameterID(paramIndex);
    event.mArgument.mParameter.mScope = kAudioUnitScope_Global;
    event.mArgument.mParameter.mElement = 0;
    platform::AUEventListenerNotify(nullptr, nullptr, &event);
}

void AUClient::beginParamEdit(int paramIndex) {
    sendParameterEvent(kAudioUnitEvent_BeginParameterChangeGesture, paramIndex);
}

// The value is not sent: the host reads it back through GetParameter.
void AUClient::paramAutomate(int paramIndex, float) {
    sendParameterEvent(kAudioUnitEvent_ParameterValueChange, paramIndex);
}

void AUClient::endParamEdit(int paramIndex) {
    sendParameterEvent(kAudioUnitEvent_EndParameterChangeGesture, paramIndex);
}

// Any size is agreed to without involving the host; width and height are not used.
bool AUClient::requestResize(int, int) {
    return true;
}

bool AUClient::notifyResized() {
    return false;
}

DAW AUClient::getDAW() {
    // A relaxed load: only the value itself is shared, and nothing else is ordered by it.
    return daw_.load(std::memory_order_relaxed);
}

PluginFormat AUClient::getPluginFormat() {
    return PluginFormat::audioUnit;
}

} // namespace mivra
