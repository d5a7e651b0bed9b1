// The properties a host reads and writes: the unit's description, formats and channel checks,
// parameter information and texts, presets and the saved-state dictionary.
//
// Locking. The audio thread waits for `globalMutex` in every render, so a property call holds it
// only for what reads or writes the adapter's own changing state (rate, frame limit, bypass,
// buses, connections, callbacks, listeners). Parameters and the preset bank have locks of their
// own: their texts, arrays and dictionaries are built without `globalMutex`. Setting a property
// still tells its listeners under `globalMutex`, before anything else.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "mivra/au/client.h"
#include "mivra/au/cocoaviewfactory.h"
#include "mivra/au/dfxutil.h"
#include "mivra/au/presetarray.h"
#include "mivra/client/params.h"
#include "mivra/core/outofmemory.h"
#include "platform/carbon/corefoundation.h"
#include "platform/cocoa/cocoa.h"

namespace mivra {
namespace {

// Every parameter is reported readable, writable and high-resolution, with a CFString name that
// the host releases; getParameterProperty adds NonRealTime for a parameter that is not
// automatable.
constexpr AudioUnitParameterOptions kParameterFlags =
    kAudioUnitParameterFlag_IsWritable | kAudioUnitParameterFlag_IsReadable |
    kAudioUnitParameterFlag_HasCFNameString | kAudioUnitParameterFlag_IsHighResolution |
    kAudioUnitParameterFlag_CFNameRelease;

// The highest sample rate the unit accepts (rates are also refused when not finite or not above 0).
constexpr double kMaxSampleRate = 1536000.0;

// isfinite rules out NaN and infinities before the range test. For example, 0 and -44100 fail,
// 48000 passes, and 1536000 is the last rate that passes.
bool isAcceptableSampleRate(double rate) {
    return std::isfinite(rate) && rate > 0.0 && rate <= kMaxSampleRate;
}

// The number of leading bytes of `text` that is at most `limit` and ends on a character boundary.
size_t cutUTF8(const char* text, size_t limit) {
    size_t length = std::strlen(text);
    // Otherwise the cut backs off continuation bytes (10xxxxxx). Example: "aé" is bytes 61 C3 A9;
    // with limit 2, text[2] is A9, a continuation byte, so limit drops to 1 and only "a" is kept.
    if (length <= limit) return length;
    while (limit > 0 && (static_cast<unsigned char>(text[limit]) & 0xC0) == 0x80) --limit;
    return limit;
}

// makeCFString reads up to a terminator, not a length, so at most 255 bytes are copied into a
// zero-terminated buffer before conversion.
CFStringRef makeCFStringN(const char* text, size_t length) {
    char buffer[256];
    if (length >= sizeof buffer) length = sizeof buffer - 1;
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
    return makeCFString(buffer);
}

// The smallest record each settable property reads.
UInt32 setRecordSize(AudioUnitPropertyID id) {
    // Zero means the property cannot be set at all; applyProperty refuses it before it looks at
    // the data or its size.
    switch (id) {
    case kAudioUnitProperty_ClassInfo:
    case kAudioUnitProperty_SampleRate:
    case kAudioUnitProperty_HostCallbacks: // older hosts pass a shorter record; the rest stays null
        // ClassInfo loads one reference and SampleRate one double, both 8 bytes.
        return 8;
    case kAudioUnitProperty_MakeConnection:
    case kAudioUnitProperty_SetRenderCallback:
    case kAudioUnitProperty_CurrentPreset:
    case kAudioUnitProperty_PresentPreset:
    case kAudioUnitProperty_AUHostIdentifier:
    case kAudioUnitProperty_MIDIOutputCallback:
        return 16;
    case kAudioUnitProperty_StreamFormat:
        return sizeof(AudioStreamBasicDescription);
    case kAudioUnitProperty_MaximumFramesPerSlice:
    case kAudioUnitProperty_BypassEffect:
    case kAudioUnitProperty_OfflineRender:
        // These three load a single UInt32: the frame limit, the bypass flag and the offline flag.
        return 4;
    default:
        return 0;
    }
}

// Only 32-bit native-endian float, one buffer per channel, is rendered.
bool isRenderableFormat(const AudioStreamBasicDescription& f) {
    // Packing is not tested here; setStreamFormat checks the float-or-packed bits first. Example:
    // interleaved stereo float, with 8 bytes per frame and no NonInterleaved flag, fails.
    return (f.mFormatFlags & kAudioFormatFlagIsFloat) && (f.mFormatFlags & kAudioFormatFlagIsNonInterleaved) &&
           !(f.mFormatFlags & kAudioFormatFlagIsBigEndian) && f.mBitsPerChannel == 32 && f.mBytesPerFrame == 4 &&
           f.mBytesPerPacket == 4 && f.mFramesPerPacket == 1;
}

// Whether a get or set reads or writes the adapter's changing state, and so needs `globalMutex`.
bool needsAdapterLock(AudioUnitPropertyID id) {
    // Parameters, presets and saved state are left out: they lock themselves, so building their
    // answers does not hold up render, which waits for the same mutex.
    switch (id) {
    case kAudioUnitProperty_SampleRate:
    case kAudioUnitProperty_StreamFormat:
    case kAudioUnitProperty_Latency:
    case kAudioUnitProperty_MaximumFramesPerSlice:
    case kAudioUnitProperty_BypassEffect:
    case kAudioUnitProperty_SupportedChannelLayoutTags:
    case kAudioUnitProperty_MakeConnection:
    case kAudioUnitProperty_SetRenderCallback:
    case kAudioUnitProperty_HostCallbacks:
    case kAudioUnitProperty_MIDIOutputCallback:
        return true;
    default:
        return false;
    }
}

// Holds a mutex for one scope, or nothing.
class LockedIf {
public:
    // With hold false the pointer stays null and neither the constructor nor the destructor
    // touches the mutex, so one declaration covers both cases.
    LockedIf(UncheckedMutex& mutex, bool hold) : mutex_(hold ? &mutex : nullptr) {
        if (mutex_) mutex_->lock();
    }
    LockedIf(const LockedIf&) = delete;
    LockedIf& operator=(const LockedIf&) = delete;
    ~LockedIf() {
        if (mutex_) mutex_->unlock();
    }

private:
    UncheckedMutex* mutex_;
};

// The component type written into saved state.
int32_t componentType(const PluginInfo& info) {
    // The checks run in this order, so a synth that also receives MIDI is still saved as a music
    // device.
    if (info.isSynth) return int32_t(kAudioUnitType_MusicDevice);
    if (info.receivesMIDI) return int32_t(kAudioUnitType_MusicEffect);
    return int32_t(kAudioUnitType_Effect);
}

} // namespace

// ---- Buses and channel checks ----------------------------------------------------------------------

AUClient::BusChannels* AUClient::findBus(AudioUnitScope scope, AudioUnitElement element) {
    // Global scope uses the output buses, so global element 0 is the first output bus; an element
    // past the count answers null.
    if (scope == kAudioUnitScope_Input) return element < UInt32(numInputBuses_) ? &inputBuses_[element] : nullptr;
    if (scope == kAudioUnitScope_Output || scope == kAudioUnitScope_Global)
        return element < UInt32(numOutputBuses_) ? &outputBuses_[element] : nullptr;
    return nullptr;
}

// The sum of the set channel counts of a direction (leaving out bus `excluded`), or -1 when no
// bus counted is set.
int AUClient::channelTotal(const BusChannels* buses, int count, int excluded) const {
    // Example: counts {2, -1, 1} with excluded 2 give 2. All unset give -1, which callers tell
    // apart from a real total of 0.
    int total = -1;
    for (int i = 0; i < count; ++i) {
        if (i == excluded || buses[i].numHostChannels < 0) continue;
        total = (total < 0 ? 0 : total) + buses[i].numHostChannels;
    }
    return total;
}

// Returns 0 when the proposed count fits a legal configuration, else 1; any scope other than input
// or output answers 1. Example: output bus 0 proposed at 2 with no other outputs set gives
// proposed 2. After Initialize with inputs summing to 1, findLegalIO(1, 2) is tried, and if that
// fails the mono rule tries findLegalIO(2, 2).
int AUClient::checkLegalIO(AudioUnitScope scope, int element, int numChannels) {
    if (scope != kAudioUnitScope_Input && scope != kAudioUnitScope_Output) return 1;
    const bool input = scope == kAudioUnitScope_Input;
    int others = input ? channelTotal(inputBuses_, numInputBuses_, element)
                       : channelTotal(outputBuses_, numOutputBuses_, element);
    // Buses of the same direction that are still unset add nothing to the proposal.
    int proposed = numChannels + (others < 0 ? 0 : others);
    // Before Initialize each direction is set on its own; afterwards they must fit together.
    int otherTotal = initialized_ ? (input ? channelTotal(outputBuses_, numOutputBuses_, -1)
                                           : channelTotal(inputBuses_, numInputBuses_, -1))
                                  : -1;
    // Arguments are always given as (inputs, outputs); before Initialize the opposite direction is
    // passed as -1.
    if (client_->findLegalIO(input ? proposed : otherTotal, input ? otherTotal : proposed) != nullptr) return 0;
    // A mono input goes to any symmetric configuration.
    if (!input && proposed >= 0 && channelTotal(inputBuses_, numInputBuses_, -1) == 1 &&
        client_->findLegalIO(proposed, proposed) != nullptr)
        return 0;
    return 1;
}

// ---- GetProperty and GetPropertyInfo -----------------------------------------------------------------

OSStatus AUClient::getPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                   UInt32* outDataSize, Boolean* outWritable) {
    // Writable starts false because getProperty only ever raises it to true.
    if (outWritable) *outWritable = false;
    return getProperty(id, scope, element, outDataSize, outWritable, nullptr);
}

// Two passes: the first only sizes the answer, and a null data pointer stops there with the size.
// Data is filled only when the caller's buffer holds that size, and on success *ioDataSize becomes
// the exact size written.
OSStatus AUClient::getPropertyChecked(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                      void* data, UInt32* ioDataSize) {
    if (ioDataSize == nullptr) return kAudio_ParamError;
    UInt32 size = 0;
    OSStatus status = getProperty(id, scope, element, &size, nullptr, nullptr);
    if (status != 0 || data == nullptr) {
        if (status == 0) *ioDataSize = size;
        return status;
    }
    if (*ioDataSize < size) return kAudio_ParamError;
    status = getProperty(id, scope, element, &size, nullptr, data);
    if (status == 0) *ioDataSize = size;
    return status;
}

OSStatus AUClient::getProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                               UInt32* dataSize, Boolean* writable, void* data) {
    // Null size or writable pointers are pointed at locals, so each case can write them without
    // checking.
    UInt32 localSize = 0;
    Boolean localWritable = false;
    if (dataSize == nullptr) dataSize = &localSize;
    if (writable == nullptr) writable = &localWritable;
    auto answer = [&](UInt32 size, bool isWritable) {
        *dataSize = size;
        if (isWritable) *writable = true;
    };
    // store copies the raw bytes of a value into data, which must hold sizeof value;
    // getPropertyChecked makes sure of this by sizing the answer first.
    auto store = [&](const auto& value) { std::memcpy(data, &value, sizeof value); };
    const PluginInfo& info = client_->pluginInfo();
    const int numParams = client_->numParams();
    // Taken before the switch and held until return, only for the properties needsAdapterLock
    // lists.
    LockedIf locked(globalMutex_, needsAdapterLock(id));

    switch (id) {
    case kAudioUnitProperty_ClassInfo:
        answer(8, true);
        if (data) {
            CFMutableDictionaryRef dict = nullptr;
            // A new dictionary is made on every read and passed to the caller, with no release
            // here.
            OSStatus status = readState(&dict);
            if (status != 0) return status;
            store(dict);
        }
        return 0;

    case kAudioUnitProperty_MakeConnection:
        if (scope != kAudioUnitScope_Global && scope != kAudioUnitScope_Input) return kAudioUnitErr_InvalidScope;
        answer(sizeof(AudioUnitConnection), true);
        return 0;

    case kAudioUnitProperty_SampleRate:
        answer(8, true);
        if (data) store(double(sampleRate_));
        return 0;

    case kAudioUnitProperty_ParameterList:
        // IDs are just the indexes 0 to numParams-1; a scope other than global has an empty list.
        // Example: 3 parameters give 12 bytes holding 0, 1, 2.
        answer(scope == kAudioUnitScope_Global ? UInt32(4 * numParams) : 0, false);
        if (data && scope == kAudioUnitScope_Global)
            for (int i = 0; i < numParams; ++i) static_cast<UInt32*>(data)[i] = UInt32(i);
        return 0;

    case kAudioUnitProperty_ParameterInfo:
    case kAudioUnitProperty_ParameterValueStrings:
    case kAudioUnitProperty_ParameterStringFromValue:
    case kAudioUnitProperty_ParameterIDName:
    case kAudioUnitProperty_ParameterClumpName:
    case kAudioUnitProperty_ParameterValueFromString:
        return getParameterProperty(id, scope, element, dataSize, data);

    case kAudioUnitProperty_FastDispatch:
        // The fast-dispatch functions are offered only to an instance opened through the Component
        // Manager, and only for render, set-parameter and get-parameter.
        if (!openedThroughComponentManager()) return kAudioUnitErr_InvalidElement;
        if (element != UInt32(kAudioUnitRenderSelect) && element != UInt32(kAudioUnitSetParameterSelect) &&
            element != UInt32(kAudioUnitGetParameterSelect))
            return kAudioUnitErr_InvalidElement;
        answer(8, false);
        if (data) {
            if (element == UInt32(kAudioUnitRenderSelect)) store(&AUClient::renderProc);
            else if (element == UInt32(kAudioUnitSetParameterSelect)) store(&AUClient::setParamProc);
            else store(&AUClient::getParamProc);
        }
        return 0;

    case kAudioUnitProperty_StreamFormat: {
        // With no output buses the global scope has no bus to describe.
        if (scope == kAudioUnitScope_Global && numOutputBuses_ == 0) return kAudioUnitErr_InvalidElement;
        const BusChannels* bus = findBus(scope, element);
        if (bus == nullptr) return kAudioUnitErr_InvalidElement;
        answer(sizeof(AudioStreamBasicDescription), true);
        if (data) {
            AudioStreamBasicDescription f{};
            f.mSampleRate = sampleRate_;
            f.mFormatID = kAudioFormatLinearPCM;
            // Every bus reports 32-bit float, non-interleaved, at the current rate; only the
            // channel count differs from bus to bus.
            f.mFormatFlags = kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked | kAudioFormatFlagIsNonInterleaved;
            f.mBytesPerPacket = 4;
            f.mFramesPerPacket = 1;
            f.mBytesPerFrame = 4;
            f.mChannelsPerFrame = UInt32(bus->channels());
            f.mBitsPerChannel = 32;
            store(f);
        }
        return 0;
    }

    case kAudioUnitProperty_ElementCount:
        answer(4, false);
        if (data) {
            // Global scope always counts one element; an unknown scope counts none.
            UInt32 count = scope == kAudioUnitScope_Global ? 1
                           : scope == kAudioUnitScope_Input ? UInt32(numInputBuses_)
                           : scope == kAudioUnitScope_Output ? UInt32(numOutputBuses_)
                                                             : 0;
            store(count);
        }
        return 0;

    case kAudioUnitProperty_Latency:
        if (scope != kAudioUnitScope_Global) return kAudioUnitErr_InvalidScope;
        answer(8, false);
        // Latency is reported in seconds: 512 samples at 48000 Hz give about 0.0107.
        if (data) store(double(client_->latencySamples(sampleRate_)) / double(sampleRate_));
        return 0;

    case kAudioUnitProperty_SupportedNumChannels:
        if (scope != kAudioUnitScope_Global) return kAudioUnitErr_InvalidScope;
        // Each legal configuration becomes one 4-byte AUChannelInfo holding two SInt16 counts, in
        // the client's order.
        answer(UInt32(4 * client_->numLegalIOs()), false);
        if (data) {
            for (int i = 0; i < client_->numLegalIOs(); ++i) {
                const LegalIO& io = client_->legalIOs()[i];
                static_cast<AUChannelInfo*>(data)[i] = {SInt16(io.numInputChannels), SInt16(io.numOutputChannels)};
            }
        }
        return 0;

    case kAudioUnitProperty_MaximumFramesPerSlice:
        if (scope != kAudioUnitScope_Global) return kAudioUnitErr_InvalidScope;
        answer(4, true);
        if (data) store(UInt32(maxFrames_));
        return 0;

    case kAudioUnitProperty_TailTime:
        if (scope != kAudioUnitScope_Global) return kAudioUnitErr_InvalidScope;
        answer(8, false);
        if (data) store(double(client_->tailSizeInSeconds()));
        return 0;

    case kAudioUnitProperty_BypassEffect:
        if (scope != kAudioUnitScope_Global) return kAudioUnitErr_InvalidScope;
        answer(4, true);
        if (data) store(UInt32(bypassed_ ? 1 : 0));
        return 0;

    case kAudioUnitProperty_LastRenderError:
        if (scope != kAudioUnitScope_Global) return kAudioUnitErr_InvalidScope;
        answer(4, false);
        if (data) store(UInt32(0));
        return 0;

    case kAudioUnitProperty_SetRenderCallback:
        if (scope != kAudioUnitScope_Global && scope != kAudioUnitScope_Input) return kAudioUnitErr_InvalidScope;
        if (element >= UInt32(numInputBuses_)) return kAudioUnitErr_InvalidElement;
        answer(sizeof(AURenderCallbackStruct), true);
        return 0;

    case kAudioUnitProperty_FactoryPresets:
        answer(8, false);
        if (data) {
            // A new array is built on every read, and the caller owns it; a failure to make it
            // reports a CoreFoundation error.
            CFArrayRef presets = makeFactoryPresetArray(client_->presetBank());
            if (presets == nullptr) return coreFoundationUnknownErr;
            store(presets);
        }
        return 0;

    case kAudioUnitProperty_HostCallbacks:
        if (scope != kAudioUnitScope_Global) return kAudioUnitErr_InvalidScope;
        answer(sizeof(HostCallbackInfo), true);
        return 0;

    case kAudioUnitProperty_CurrentPreset:
    case kAudioUnitProperty_PresentPreset:
        answer(sizeof(AUPreset), true);
        if (data) {
            PresetBank& bank = client_->presetBank();
            int current = bank.currentPreset();
            // The current preset's name goes out as a new CFString, with no release here.
            AUPreset preset{current, makeCFString(bank.preset(current)->name())};
            store(preset);
        }
        return 0;

    case kAudioUnitProperty_ElementName: {
        if (scope != kAudioUnitScope_Input && scope != kAudioUnitScope_Output) return kAudioUnitErr_InvalidScope;
        const BusChannels* bus = findBus(scope, element);
        if (bus == nullptr) return kAudioUnitErr_InvalidElement;
        answer(8, false);
        if (data) store(makeCFString(bus->label));
        return 0;
    }

    case kAudioUnitProperty_SupportedChannelLayoutTags: {
        // Input and output scopes are refused as an invalid scope; any other scope that is not
        // global is refused as an invalid element.
        if (scope == kAudioUnitScope_Input || scope == kAudioUnitScope_Output) return kAudioUnitErr_InvalidScope;
        if (scope != kAudioUnitScope_Global) return kAudioUnitErr_InvalidElement;
        BusChannels* bus = findBus(kAudioUnitScope_Output, element);
        if (bus == nullptr) return kAudioUnitErr_InvalidElement;
        answer(4, true);
        if (data) {
            // Example: a bus of at most 2 channels answers Stereo, 1 answers Mono, and 6 answers
            // the Unknown tag with 6 in its low bits.
            AudioChannelLayoutTag tag = bus->numMaxChannels == 2   ? kAudioChannelLayoutTag_Stereo
                                        : bus->numMaxChannels == 1 ? kAudioChannelLayoutTag_Mono
                                                                   : kAudioChannelLayoutTag_Unknown |
                                                                         UInt32(bus->numMaxChannels);
            // The tag answered is also recorded as the bus's current layout.
            bus->currentLayoutTag = tag;
            store(tag);
        }
        return 0;
    }

    case kAudioUnitProperty_MIDIOutputCallbackInfo:
        if (!info.sendsMIDI) return kAudioUnitErr_InvalidProperty;
        answer(8, false);
        if (data) {
            // A one-name array for the single MIDI output, owned by the caller; the name is
            // released once the array holds it.
            CFMutableArrayRef names = platform::CFArrayCreateMutable(nullptr, 1, &platform::kCFTypeArrayCallBacks);
            if (names == nullptr) return coreFoundationUnknownErr;
            CFStringRef name = makeCFString("MIDI Out");
            platform::CFArrayAppendValue(names, name);
            platform::CFRelease(name);
            store(names);
        }
        return 0;

    case kAudioUnitProperty_MIDIOutputCallback:
        if (!info.sendsMIDI) return kAudioUnitErr_InvalidProperty;
        // The callback can only be set: a read with data is refused, while the size query still
        // succeeds and reports it writable.
        if (data) return kAudioUnitErr_InvalidProperty;
        answer(sizeof(AUMIDIOutputCallbackStruct), true);
        return 0;

    case kMusicDeviceProperty_InstrumentCount:
        if (scope != kAudioUnitScope_Global) return kAudioUnitErr_InvalidScope;
        if (!info.isSynth) return kAudioUnitErr_InvalidProperty;
        answer(4, false);
        if (data) store(UInt32(0));
        return 0;

    case kAdapterPointerProperty:
        answer(8, false);
        // The adapter's own address; the view factory checks it with AUClient::isLive before using
        // it.
        if (data) store(this);
        return 0;

    case kStateRefusalProperty:
        if (scope != kAudioUnitScope_Global) return kAudioUnitErr_InvalidScope;
        answer(8, false);
        // A new string the caller releases; it holds the empty text after a state that was
        // applied.
        if (data) store(makeCFString(stateRefusal_.load()));
        return 0;

    case kParameterUnitProperty:
        if (scope != kAudioUnitScope_Global) return kAudioUnitErr_InvalidScope;
        // The element is taken as a parameter index; the cast to int32_t makes an element above
        // INT32_MAX negative, so it is refused.
        if (int32_t(element) < 0 || int32_t(element) >= numParams) return kAudioUnitErr_InvalidElement;
        answer(8, false);
        if (data) store(makeCFString(client_->param(int(element))->label()));
        return 0;

    case kAudioUnitProperty_CocoaUI:
        if (!info.hasGUI) return kAudioUnitErr_InvalidProperty;
        answer(sizeof(AudioUnitCocoaViewInfo), false);
        if (data) {
            try { // the frameworks' binding is the only memory of ours the answer takes
                ReportOutOfMemory reported;
                platform::acquireCocoaFunctions();
            } catch (const std::bad_alloc&) {
                return kAudio_MemFullError; // no view this time; the host may ask again
            }
            // The order matters: Cocoa is bound, the application is loaded, then the class is
            // registered, so the class name read below is already filled in.
            platform::NSApplicationLoad();
            MivraCocoaViewFactory::registerSubclass();
            // The host finds the class by name in this process; the bundle is the process's own.
            AudioUnitCocoaViewInfo view{platform::CFBundleCopyBundleURL(platform::CFBundleGetMainBundle()),
                                        {makeCFString(MivraCocoaViewFactory::customClassName())}};
            store(view);
        }
        return 0;

    default:
        return kAudioUnitErr_InvalidProperty;
    }
}

// Parameter information and the four text conversions.
OSStatus AUClient::getParameterProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                        UInt32* dataSize, void* data) {
    const int numParams = client_->numParams();
    // IDs are cast to int32_t so that a huge unsigned ID fails as a negative one.
    auto validParam = [&](AudioUnitParameterID p) { return int32_t(p) >= 0 && int32_t(p) < numParams; };

    switch (id) {
    case kAudioUnitProperty_ParameterInfo: {
        if (scope != kAudioUnitScope_Global) return kAudioUnitErr_InvalidScope;
        if (!validParam(element)) return kAudioUnitErr_InvalidElement;
        *dataSize = sizeof(AudioUnitParameterInfo);
        if (data == nullptr) return 0;
        Parameter* p = client_->param(int(element));
        AudioUnitParameterInfo pi{};
        // The fixed name field keeps one byte for the terminator, which the zeroed record already
        // holds, and is cut on a character boundary; the full name goes into cfNameString.
        size_t n = cutUTF8(p->name(), sizeof pi.name - 1);
        std::memcpy(pi.name, p->name(), n);
        pi.cfNameString = makeCFString(p->name());
        // Values always travel normalized from 0 to 1; readable texts come from the string
        // properties.
        pi.unit = kAudioUnitParameterUnit_Generic;
        pi.minValue = 0.0f;
        pi.maxValue = 1.0f;
        pi.defaultValue = float(p->getNormalizedDefault());
        pi.flags = kParameterFlags | (p->isAutomatable() ? 0 : kAudioUnitParameterFlag_NonRealTime);
        std::memcpy(data, &pi, sizeof pi);
        return 0;
    }

    case kAudioUnitProperty_ParameterValueStrings: {
        if (scope != kAudioUnitScope_Global) return kAudioUnitErr_InvalidScope;
        if (!validParam(element)) return kAudioUnitErr_InvalidElement;
        // Only integer parameters list their values; any other parameter answers size 0 and an
        // error.
        auto* p = dynamic_cast<IntegerParameter*>(client_->param(int(element)));
        if (p == nullptr) {
            *dataSize = 0;
            return kAudioUnitErr_InvalidProperty;
        }
        *dataSize = 8;
        if (data == nullptr) return 0;
        CFMutableArrayRef strings = platform::CFArrayCreateMutable(nullptr, 0, &platform::kCFTypeArrayCallBacks);
        if (strings == nullptr) return coreFoundationUnknownErr;
        auto* e = dynamic_cast<EnumParameter*>(p);
        for (int i = 0; i < p->numValues(); ++i) {
            char text[16];
            // A plain integer parameter lists its numbers, so min 3 with 4 values gives "3", "4",
            // "5", "6"; an enum lists its own names.
            if (e == nullptr) std::snprintf(text, sizeof text, "%d", p->min() + i);
            CFStringRef s = makeCFString(e ? e->possibleValue(i) : text);
            // A text that makes no string is skipped, so the array can be shorter than numValues.
            if (s == nullptr) continue;
            platform::CFArrayAppendValue(strings, s);
            platform::CFRelease(s);
        }
        std::memcpy(data, &strings, sizeof strings);
        return 0;
    }

    case kAudioUnitProperty_ParameterStringFromValue: {
        *dataSize = sizeof(AudioUnitParameterStringFromValue);
        // A size query or a scope other than global succeeds without touching the record.
        if (data == nullptr || scope != kAudioUnitScope_Global) return 0;
        auto* record = static_cast<AudioUnitParameterStringFromValue*>(data);
        if (!validParam(record->inParamID)) return kAudioUnitErr_InvalidParameter;
        Parameter* p = client_->param(int(record->inParamID));
        // A null value pointer asks for the current value.
        double normalized = record->inValue ? double(*record->inValue) : p->getNormalized();
        char text[Parameter::kMaxTextLength];
        p->stringFromNormalizedValue(normalized, text, sizeof text);
        record->outString = makeCFString(text);
        return 0;
    }

    case kAudioUnitProperty_ParameterIDName: {
        *dataSize = sizeof(AudioUnitParameterIDName);
        if (data == nullptr || scope != kAudioUnitScope_Global) return 0;
        auto* record = static_cast<AudioUnitParameterIDName*>(data);
        if (!validParam(record->inID)) return kAudioUnitErr_InvalidParameter;
        const char* name = client_->param(int(record->inID))->name();
        size_t length = std::strlen(name);
        // A negative desired length asks for the whole name; any other length cuts it on a
        // character boundary. Example: "Cutoff" with 3 gives "Cut".
        if (record->inDesiredLength >= 0) length = cutUTF8(name, size_t(record->inDesiredLength));
        record->outName = makeCFStringN(name, length);
        return 0;
    }

    case kAudioUnitProperty_ParameterClumpName: {
        *dataSize = sizeof(AudioUnitParameterNameInfo);
        if (data == nullptr || scope != kAudioUnitScope_Global) return 0;
        auto* record = static_cast<AudioUnitParameterNameInfo*>(data);
        // Only positive clump IDs get a name, and every one gets the same text.
        if (int32_t(record->inID) <= 0) return kAudioUnitErr_PropertyNotInUse;
        record->outName = makeCFString("All params");
        return 0;
    }

    case kAudioUnitProperty_ParameterValueFromString: {
        *dataSize = sizeof(AudioUnitParameterValueFromString);
        if (data == nullptr || scope != kAudioUnitScope_Global) return 0;
        auto* record = static_cast<AudioUnitParameterValueFromString*>(data);
        if (!validParam(record->inParamID)) return kAudioUnitErr_InvalidParameter;
        Vec<char> text;
        if (!copyCFStringUTF8(record->inString, text)) return kAudioUnitErr_InvalidProperty;
        double normalized = 0.0;
        // The length passed leaves out the terminator that copyCFStringUTF8 counts in its length.
        if (!client_->param(int(record->inParamID))->normalizedValueFromString(text.data(), text.length() - 1,
                                                                             normalized))
            return kAudioUnitErr_InvalidProperty;
        record->outValue = float(normalized);
        return 0;
    }
    }
    return kAudioUnitErr_InvalidProperty;
}

// ---- SetProperty -------------------------------------------------------------------------------------------

OSStatus AUClient::setProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                               const void* data, UInt32 dataSize) {
    globalMutex_.lock();
    // Listeners hear of every set, before it is looked at, even one that then fails.
    notifyListeners(id, scope, 0);
    // The mutex stays held through applyProperty only for properties that change adapter state;
    // every other property is released first, so its own locks are taken without globalMutex.
    if (!needsAdapterLock(id)) globalMutex_.unlock();
    const OSStatus status = applyProperty(id, scope, element, data, dataSize);
    if (needsAdapterLock(id)) globalMutex_.unlock();
    return status;
}

OSStatus AUClient::applyProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                 const void* data, UInt32 dataSize) {
    UInt32 needed = setRecordSize(id);
    // A property that cannot be set fails before the data is checked; then a null or short record
    // fails with ParamError. Example: a 4-byte SampleRate set needs 8 and is refused.
    if (needed == 0) return kAudioUnitErr_InvalidProperty;
    if (data == nullptr || dataSize < needed) return kAudio_ParamError;
    // load copies exactly sizeof the target from data.
    auto load = [&](auto& value) { std::memcpy(&value, data, sizeof value); };

    switch (id) {
    case kAudioUnitProperty_ClassInfo: {
        CFTypeRef dict;
        load(dict);
        return writeState(dict);
    }
    case kAudioUnitProperty_MakeConnection: {
        AudioUnitConnection connection;
        load(connection);
        return makeConnection(scope, connection);
    }
    case kAudioUnitProperty_SampleRate: {
        double rate;
        load(rate);
        // A direct rate set always tells latency listeners, even when the rate did not change.
        return setSampleRate(rate, /*notifyLatencyAlways=*/true);
    }
    case kAudioUnitProperty_StreamFormat: {
        AudioStreamBasicDescription format;
        load(format);
        return setStreamFormat(scope, element, format);
    }
    case kAudioUnitProperty_MaximumFramesPerSlice: {
        UInt32 frames;
        load(frames);
        // Zero frames and counts over kMaxFramesLimit are refused; the new limit goes out through
        // publishSettings like the bypass flag.
        if (frames == 0 || frames > kMaxFramesLimit) return kAudioUnitErr_InvalidPropertyValue;
        maxFrames_ = int32_t(frames);
        publishSettings();
        return 0;
    }
    case kAudioUnitProperty_BypassEffect: {
        UInt32 value;
        load(value);
        bypassed_ = value != 0;
        publishSettings();
        return 0;
    }
    case kAudioUnitProperty_SetRenderCallback: {
        AURenderCallbackStruct callback;
        load(callback);
        return setRenderCallback(scope, element, callback);
    }
    case kAudioUnitProperty_HostCallbacks:
        // Only global scope copies, but every scope succeeds. The record is cleared first, so a
        // short record leaves the later fields null, and no more than its size is copied.
        if (scope == kAudioUnitScope_Global) {
            hostCallbacks_ = HostCallbackInfo{};
            std::memcpy(&hostCallbacks_, data, dataSize < sizeof hostCallbacks_ ? dataSize : sizeof hostCallbacks_);
        }
        return 0;
    case kAudioUnitProperty_CurrentPreset:
    case kAudioUnitProperty_PresentPreset: {
        AUPreset preset;
        load(preset);
        client_->presetBank().loadPresetFromHost(preset.presetNumber); // refuses numbers outside the bank
        return 0;
    }
    case kAudioUnitProperty_OfflineRender:
        // Accepted and ignored.
        return 0;
    case kAudioUnitProperty_AUHostIdentifier: {
        AUHostVersionIdentifier identifier;
        load(identifier);
        Vec<char> name;
        if (!copyCFStringUTF8(identifier.hostName, name)) return kAudioUnitErr_InvalidPropertyValue;
        // Only ASCII capitals are lowered before identifyDAW; all other bytes, UTF-8 included,
        // pass through unchanged.
        for (char& c : name)
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        daw_.store(identifyDAW(name.data()), std::memory_order_relaxed);
        return 0;
    }
    case kAudioUnitProperty_MIDIOutputCallback:
        load(midiOutCallback_);
        return 0;
    }
    return kAudioUnitErr_InvalidProperty;
}

OSStatus AUClient::setSampleRate(double rate, bool notifyLatencyAlways) {
    if (!isAcceptableSampleRate(rate)) return kAudioUnitErr_InvalidPropertyValue;
    float narrowed = float(rate);
    // The rate is kept as float and compared after narrowing, so 44100.0000001 against a stored
    // 44100 counts as unchanged.
    bool changed = narrowed != sampleRate_;
    sampleRate_ = narrowed;
    publishSettings();
    // The latency in seconds follows the rate.
    if (changed || notifyLatencyAlways) notifyListeners(kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0);
    return 0;
}

OSStatus AUClient::setStreamFormat(AudioUnitScope scope, AudioUnitElement element,
                                   const AudioStreamBasicDescription& format) {
    // Checks run from the cheapest: the bus exists, linear PCM, a legal count within the bus
    // maximum, float or packed, then the exact renderable layout and the rate. Any failure leaves
    // the bus unchanged.
    if (scope == kAudioUnitScope_Global && numOutputBuses_ == 0) return kAudioUnitErr_InvalidElement;
    BusChannels* bus = findBus(scope, element);
    if (bus == nullptr) return kAudioUnitErr_InvalidElement;
    if (format.mFormatID != kAudioFormatLinearPCM) return kAudioUnitErr_InvalidProperty;
    int ch = int(format.mChannelsPerFrame);
    if (checkLegalIO(scope, int(element), ch) != 0 || ch <= 0 || ch > bus->numMaxChannels ||
        !(format.mFormatFlags & (kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked)))
        return kAudioUnitErr_InvalidProperty;
    if (!isRenderableFormat(format)) return kAudioUnitErr_FormatNotSupported;
    // A rate of zero or less in the format keeps the current rate; a positive one must be
    // acceptable.
    if (format.mSampleRate > 0.0 && !isAcceptableSampleRate(format.mSampleRate))
        return kAudioUnitErr_FormatNotSupported;
    // The count is stored before the rate is applied; here setSampleRate tells latency listeners
    // only when the narrowed rate really changed.
    bus->numHostChannels = ch;
    if (format.mSampleRate > 0.0) setSampleRate(format.mSampleRate, /*notifyLatencyAlways=*/false);
    return 0;
}

// ---- Saved state -------------------------------------------------------------------------------------------

OSStatus AUClient::readState(CFMutableDictionaryRef* out) {
    const PluginInfo& info = client_->pluginInfo();
    CFMutableDictionaryRef dict = platform::CFDictionaryCreateMutable(
        nullptr, 0, &platform::kCFTypeDictionaryKeyCallBacks, &platform::kCFTypeDictionaryValueCallBacks);
    if (dict == nullptr) return coreFoundationUnknownErr;
    // These four numbers identify the unit; applyState checks type, subtype and manufacturer back
    // against the same sources.
    const int32_t version = info.packedVersion();
    const int32_t type = componentType(info);
    const int32_t subtype = int32_t(info.pluginCode.value());
    const int32_t manufacturer = int32_t(info.vendorCode.value());
    putNumberInDict(dict, "version", &version, kCFNumberSInt32Type);
    putNumberInDict(dict, "type", &type, kCFNumberSInt32Type);
    putNumberInDict(dict, "subtype", &subtype, kCFNumberSInt32Type);
    putNumberInDict(dict, "manufacturer", &manufacturer, kCFNumberSInt32Type);
    PresetBank& bank = client_->presetBank();
    // The current preset's name; applyState requires it to be present but does not compare it.
    putStrInDict(dict, "name", bank.preset(bank.currentPreset())->name());
    Vec<uint8_t> chunk;
    // The bank writes its own byte chunk, stored under "data" and handed back to loadStateChunk
    // when the state is restored.
    bank.writeStateChunk(chunk);
    putDataInDict(dict, "data", chunk.data(), chunk.length());
    *out = dict;
    return 0;
}

// Every entry is checked for presence and type before the chunk is applied, all or nothing.
OSStatus AUClient::writeState(CFTypeRef state) {
    // The refusal text is kept for kStateRefusalProperty; a state that was applied stores the
    // empty text.
    const char* refusal = applyState(state);
    stateRefusal_.store(refusal ? refusal : "");
    return refusal ? kAudioUnitErr_InvalidPropertyValue : 0;
}

// Null when the state was applied, else why it was refused.
const char* AUClient::applyState(CFTypeRef state) {
    // Null or non-dictionary state is refused before any key is read.
    if (state == nullptr || platform::CFGetTypeID(state) != platform::CFDictionaryGetTypeID())
        return "the saved state is not a dictionary";
    auto dict = static_cast<CFDictionaryRef>(state);
    const PluginInfo& info = client_->pluginInfo();
    // A number that does not convert exactly (a fraction, or beyond 32 bits) is refused, so that
    // no foreign code can pass for this plug-in's.
    int32_t version = 0, type = 0, subtype = 0, manufacturer = 0;
    const struct {
        const char* key;
        int32_t* value;
        const char* refusal;
    } numbers[] = {
        {"version", &version, "the saved state has no \"version\" (a 32-bit whole number)"},
        {"type", &type, "the saved state has no \"type\" (a 32-bit whole number)"},
        {"subtype", &subtype, "the saved state has no \"subtype\" (a 32-bit whole number)"},
        {"manufacturer", &manufacturer, "the saved state has no \"manufacturer\" (a 32-bit whole number)"},
    };
    // Keys are checked in this order, so a state missing several gets the refusal of the first.
    for (const auto& n : numbers)
        if (!getNumberFromDict(dict, n.key, n.value, kCFNumberSInt32Type)) return n.refusal;
    Vec<char> name;
    if (!getStrFromDict(dict, "name", name)) return "the saved state has no \"name\" text";
    // The version is read and type-checked but not compared.
    if (type != componentType(info)) return "the saved state is of another kind of unit";
    if (subtype != int32_t(info.pluginCode.value())) return "the saved state is another plug-in's";
    if (manufacturer != int32_t(info.vendorCode.value())) return "the saved state is another manufacturer's";
    Vec<uint8_t> chunk;
    if (!getDataFromDict(dict, "data", chunk)) return "the saved state has no \"data\" bytes";
    bool err = false;
    PresetBank& bank = client_->presetBank();
    // The chunk reaches the bank only after every check has passed; when the bank sets err, its
    // lastError becomes the refusal.
    bank.loadStateChunk(chunk.data(), chunk.length(), &err);
    return err ? bank.lastError() : nullptr;
}

} // namespace mivra
