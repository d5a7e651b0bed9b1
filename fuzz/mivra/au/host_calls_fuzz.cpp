// Plays arbitrary bytes as a sequence of Audio Unit host calls through either entry point:
// property reads into records of any size, writes of values, formats and saved-state
// dictionaries whose entries have any type and content, parameters, MIDI, and renders of any
// frame count into host buffers of any count and size (or none). Every pointer handed over is a
// real one, as from a host; the bytes behind them are the fuzzer's. Nothing may crash, touch memory
// outside what the host handed over, or keep a CoreFoundation object the host did not get.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/hostcalls.h"
#include "mivra/au/entrypoints.h"
#include "mivra/au/privateproperties.h"
#include "platform/standin/corefoundation.h"
#include "tests/mivra/au/processingclient.h"
#include "tools/host/auhost.h"

namespace {

using corvane_fuzz::HostCallReader;

// What a read hands over that the host must release: nothing, the object itself, or the name
// inside a record.
enum class Owned { nothing, object, presetName, infoName, cocoaView };

// A readable property, paired with the pointer in its returned record that the fuzzer must release
// after a successful read.
struct Readable {
    AudioUnitPropertyID id;
    Owned owned;
};

// Picked by a byte modulo the table size; the last entry, 99, tests how the unit answers an
// unknown property.
constexpr Readable kReadable[] = {
    {kAudioUnitProperty_ClassInfo, Owned::object},
    {kAudioUnitProperty_MakeConnection, Owned::nothing},
    {kAudioUnitProperty_SampleRate, Owned::nothing},
    {kAudioUnitProperty_ParameterList, Owned::nothing},
    {kAudioUnitProperty_ParameterInfo, Owned::infoName},
    {kAudioUnitProperty_FastDispatch, Owned::nothing},
    {kAudioUnitProperty_StreamFormat, Owned::nothing},
    {kAudioUnitProperty_ElementCount, Owned::nothing},
    {kAudioUnitProperty_Latency, Owned::nothing},
    {kAudioUnitProperty_SupportedNumChannels, Owned::nothing},
    {kAudioUnitProperty_MaximumFramesPerSlice, Owned::nothing},
    {kAudioUnitProperty_ParameterValueStrings, Owned::object},
    {kAudioUnitProperty_TailTime, Owned::nothing},
    {kAudioUnitProperty_BypassEffect, Owned::nothing},
    {kAudioUnitProperty_LastRenderError, Owned::nothing},
    {kAudioUnitProperty_SetRenderCallback, Owned::nothing},
    {kAudioUnitProperty_FactoryPresets, Owned::object},
    {kAudioUnitProperty_HostCallbacks, Owned::nothing},
    {kAudioUnitProperty_CurrentPreset, Owned::presetName},
    {kAudioUnitProperty_PresentPreset, Owned::presetName},
    {kAudioUnitProperty_ElementName, Owned::object},
    {kAudioUnitProperty_CocoaUI, Owned::cocoaView},
    {kAudioUnitProperty_SupportedChannelLayoutTags, Owned::nothing},
    {kAudioUnitProperty_MIDIOutputCallbackInfo, Owned::object},
    {kAudioUnitProperty_MIDIOutputCallback, Owned::nothing},
    {mivra::kAdapterPointerProperty, Owned::nothing},
    {mivra::kStateRefusalProperty, Owned::object},
    {mivra::kParameterUnitProperty, Owned::object},
    {99, Owned::nothing}, // no such property
};

// Values that hold no pointer, written as bytes of any length.
constexpr AudioUnitPropertyID kPlainWritable[] = {
    kAudioUnitProperty_SampleRate,   kAudioUnitProperty_StreamFormat,  kAudioUnitProperty_MaximumFramesPerSlice,
    kAudioUnitProperty_BypassEffect, kAudioUnitProperty_OfflineRender, kAudioUnitProperty_ElementCount,
};

// Bytes below 240 give scopes 0-4 (7 gives 2); bytes 240-255 pass through unchanged as
// out-of-range scopes.
AudioUnitScope scopeFrom(HostCallReader& in) {
    const uint8_t b = in.take<uint8_t>();
    return b < 240 ? AudioUnitScope(b % 5) : AudioUnitScope(b);
}

// Bytes below 240 give elements 0-7; bytes 240-255 give huge elements, such as 0xFFFFFFF5 from
// 0xF5.
AudioUnitElement elementFrom(HostCallReader& in) {
    const uint8_t b = in.take<uint8_t>();
    return b < 240 ? AudioUnitElement(b % 8) : AudioUnitElement(0xFFFFFFF0u | b);
}

// Null for text that is no UTF-8, as CoreFoundation answers.
CFStringRef stringFrom(HostCallReader& in) {
    // text(40) yields 0-39 bytes; the caller owns the returned string, if there is one.
    const std::string text = in.text(40);
    return CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
}

// Consumes the caller's reference to value, releasing it after the set, and creates and releases
// its own key.
void setEntry(CFMutableDictionaryRef dict, const char* key, CFTypeRef value) {
    CFStringRef k = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
    CFDictionarySetValue(dict, k, value);
    CFRelease(k);
    CFRelease(value);
}

// A value of any of the kinds a saved state holds; `right` is what this unit saved under the key.
// Null for text that is no UTF-8.
CFTypeRef valueFrom(HostCallReader& in, CFTypeRef right) {
    // Six cases; 4 and 5 both fall to the default.
    switch (in.take<uint8_t>() % 6) {
    case 0: {
        const int32_t n = in.take<int32_t>();
        return CFNumberCreate(nullptr, kCFNumberSInt32Type, &n);
    }
    case 1: {
        const double d = in.take<double>();
        return CFNumberCreate(nullptr, kCFNumberFloat64Type, &d);
    }
    case 2:
        return stringFrom(in);
    case 3: { // the rest of the input as bytes
        // The data can be empty. Clearing in.size makes every later take return zero and ends the
        // main loop after this step.
        CFDataRef data = CFDataCreate(nullptr, in.data, CFIndex(in.size));
        in.size = 0;
        return data;
    }
    default:
        // Reuses the unit's own saved value, retained because the result is returned owned; when
        // no value was saved, it falls back to a string.
        return right ? CFRetain(right) : stringFrom(in);
    }
}

// The unit's own saved state with some entries replaced, removed or added.
CFMutableDictionaryRef stateFrom(HostCallReader& in, host::AudioUnitInstance& unit) {
    CFTypeRef saved = nullptr;
    // The saved state is read as an owned object; if that read fails, there is nothing to edit.
    if (unit.get(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, saved) != 0) return nullptr;
    auto dict = static_cast<CFMutableDictionaryRef>(const_cast<void*>(saved));
    static const char* const kKeys[] = {"version", "type", "subtype", "manufacturer", "name", "data", "extra"};
    // 0-3 edits, each on one of seven keys, including keys the unit may not have saved.
    for (int changes = in.take<uint8_t>() % 4; changes > 0; --changes) {
        const char* key = kKeys[in.take<uint8_t>() % 7];
        CFStringRef k = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
        // The current value is held with its own reference until the edit ends, so it stays valid
        // while the entry is replaced or removed.
        CFTypeRef right = CFDictionaryGetValue(dict, k);
        if (right) CFRetain(right);
        // When the byte is a multiple of 5 the key is removed; a null from valueFrom (text that is
        // no UTF-8) removes it too.
        CFTypeRef value = in.take<uint8_t>() % 5 == 0 ? nullptr : valueFrom(in, right);
        if (value) setEntry(dict, key, value);
        else CFDictionaryRemoveValue(dict, k);
        if (right) CFRelease(right);
        CFRelease(k);
    }
    // The caller owns the edited dictionary and must release it.
    return dict;
}

// The pointer is copied out with memcpy because the byte vector gives no pointer alignment; only
// non-null objects are released.
void releaseOwned(Owned owned, const std::vector<uint8_t>& record) {
    auto at = [&](size_t offset) {
        CFTypeRef object = nullptr;
        std::memcpy(&object, record.data() + offset, sizeof object);
        if (object) CFRelease(object);
    };
    switch (owned) {
    case Owned::nothing:
        break;
    case Owned::object:
        at(0);
        break;
    case Owned::presetName:
        at(offsetof(AUPreset, presetName));
        break;
    case Owned::infoName:
        at(offsetof(AudioUnitParameterInfo, cfNameString));
        break;
    case Owned::cocoaView:
        at(offsetof(AudioUnitCocoaViewInfo, mCocoaAUViewBundleLocation));
        at(offsetof(AudioUnitCocoaViewInfo, mCocoaAUViewClass));
        break;
    }
}

void readProperty(HostCallReader& in, host::AudioUnitInstance& unit) {
    const Readable& r = kReadable[in.take<uint8_t>() % std::size(kReadable)];
    const AudioUnitScope scope = scopeFrom(in);
    const AudioUnitElement element = elementFrom(in);
    UInt32 size = 0;
    Boolean writable = false;
    // The record size starts from what the unit reports, or 16 when the unit returns an error.
    if (unit.getPropertyInfo(r.id, scope, element, &size, &writable) != 0) size = 16;
    // Sometimes a record shorter or longer than the unit asked for; the bytes are the host's.
    const int8_t change = in.take<int8_t>();
    // Only when change is a multiple of 3 (negatives included) is the size shifted by change / 3,
    // up to ±42, and clamped at 0. For example, size 8 with change -30 gives 0, an empty record
    // passed as null; change 9 gives 11.
    size = change % 3 == 0 ? UInt32(std::max(0, int(size) + change / 3)) : size;
    std::vector<uint8_t> record(size);
    // The record's bytes come from the input, as from a host that never cleared them.
    for (uint8_t& b : record) b = in.take<uint8_t>();
    UInt32 ioSize = size;
    // Owned objects are released only after a successful read into a non-empty record.
    if (unit.getProperty(r.id, scope, element, record.empty() ? nullptr : record.data(), &ioSize) == 0 &&
        !record.empty())
        releaseOwned(r.owned, record);
}

// Parameter records carry pointers in and names out.
void readParameterText(HostCallReader& in, host::AudioUnitInstance& unit) {
    // A first byte below 200 picks parameter 0-7 from the next byte; otherwise the ID is any
    // 32-bit value.
    const AudioUnitParameterID param = in.take<uint8_t>() < 200 ? in.take<uint8_t>() % 8 : in.take<uint32_t>();
    const AudioUnitScope scope = in.take<uint8_t>() % 4 == 0 ? scopeFrom(in) : kAudioUnitScope_Global;
    switch (in.take<uint8_t>() % 4) {
    case 0: {
        const AudioUnitParameterValue value = in.take<float>();
        // The value pointer is null for even bytes; a returned string is the fuzzer's to release.
        AudioUnitParameterStringFromValue record{param, in.take<uint8_t>() % 2 ? &value : nullptr, nullptr};
        if (unit.get(kAudioUnitProperty_ParameterStringFromValue, scope, 0, record) == 0 && record.outString)
            CFRelease(record.outString);
        break;
    }
    case 1: {
        // The fuzzer owns the input string, which may be null, and releases it whatever the
        // result.
        AudioUnitParameterValueFromString record{param, stringFrom(in), 0.0f};
        unit.get(kAudioUnitProperty_ParameterValueFromString, scope, 0, record);
        if (record.inString) CFRelease(record.inString);
        break;
    }
    case 2: {
        // A signed length, so zero and negative lengths reach the unit.
        AudioUnitParameterIDName record{param, in.take<int8_t>(), nullptr};
        if (unit.get(kAudioUnitProperty_ParameterIDName, scope, 0, record) == 0 && record.outName)
            CFRelease(record.outName);
        break;
    }
    default: {
        AudioUnitParameterNameInfo record{param, in.take<int8_t>(), nullptr};
        if (unit.get(kAudioUnitProperty_ParameterClumpName, scope, 0, record) == 0 && record.outName)
            CFRelease(record.outName);
        break;
    }
    }
}

void writeProperty(HostCallReader& in, host::AudioUnitInstance& unit) {
    const AudioUnitScope scope = scopeFrom(in);
    const AudioUnitElement element = elementFrom(in);
    switch (in.take<uint8_t>() % 5) {
    case 0: { // a plain value of any length
        const AudioUnitPropertyID id = kPlainWritable[in.take<uint8_t>() % std::size(kPlainWritable)];
        // 0-47 bytes; an empty value is passed as null with size 0.
        std::vector<uint8_t> bytes(in.take<uint8_t>() % 48);
        for (uint8_t& b : bytes) b = in.take<uint8_t>();
        unit.setProperty(id, scope, element, bytes.empty() ? nullptr : bytes.data(), UInt32(bytes.size()));
        break;
    }
    case 1: { // a format the unit renders, with a channel count and rate of the fuzzer's
        // Rates run from 0 to 255000 Hz in steps of 1000, including 0, with channel counts 0-4.
        AudioStreamBasicDescription f = host::floatFormat(in.take<uint8_t>() % 5, in.take<uint8_t>() * 1000.0);
        unit.set(kAudioUnitProperty_StreamFormat, scope, element, f);
        break;
    }
    case 2: {
        CFMutableDictionaryRef state = stateFrom(in, unit);
        // The edited state is released after the write, so anything the unit keeps must carry its
        // own reference.
        if (state == nullptr) break;
        unit.set(kAudioUnitProperty_ClassInfo, scope, element, CFTypeRef(state));
        CFRelease(state);
        break;
    }
    case 3: {
        // A preset number of any int32, with a null name.
        AUPreset preset{in.take<int32_t>(), nullptr};
        unit.set(in.take<uint8_t>() % 2 ? kAudioUnitProperty_PresentPreset : kAudioUnitProperty_CurrentPreset, scope,
                 element, preset);
        break;
    }
    default: {
        // hostName is null when the text is no UTF-8; otherwise the fuzzer releases its own
        // reference after the write.
        AUHostVersionIdentifier identifier{stringFrom(in), in.take<UInt32>()};
        unit.set(kAudioUnitProperty_AUHostIdentifier, scope, element, identifier);
        if (identifier.hostName) CFRelease(identifier.hostName);
        break;
    }
    }
}

// The input callback: fills what it is asked for, hands its own buffer, or fails.
struct Source {
    // 4096 frames of 0.25, handed out in place of the host's buffers in mode 1.
    std::vector<float> own = std::vector<float>(4096, 0.25f);
    // Only mode % 4 matters: 1 hands out own, 3 fails with -50, and 0 and 2 zero-fill.
    uint8_t mode = 0;
};

OSStatus pullInput(void* refCon, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32, UInt32 frames,
                   AudioBufferList* data) {
    Source& source = *static_cast<Source*>(refCon);
    for (UInt32 i = 0; i < data->mNumberBuffers; ++i) {
        AudioBuffer& b = data->mBuffers[i];
        // own is handed out only when the frames fit in its 4096 floats; otherwise the host's
        // buffer, if there is one, is zeroed.
        if (source.mode % 4 == 1 && frames <= source.own.size()) {
            b.mData = source.own.data();
            b.mDataByteSize = frames * 4;
        } else if (b.mData) {
            std::memset(b.mData, 0, b.mDataByteSize);
        }
    }
    // In mode 3 the buffers are still filled before the error is returned.
    return source.mode % 4 == 3 ? -50 : 0;
}

void render(HostCallReader& in, host::AudioUnitInstance& unit, Source& source) {
    // A first byte below 240 gives an even count of 0-510; otherwise any 16-bit count up to 65535.
    const UInt32 frames = in.take<uint8_t>() < 240 ? in.take<uint8_t>() * 2u : in.take<uint16_t>();
    const UInt32 bus = in.take<uint8_t>() % 3;
    const int count = in.take<uint8_t>() % 4;
    source.mode = in.take<uint8_t>();
    // uint64_t elements give the list the alignment its buffer pointers need, and the vector
    // zero-initializes it.
    std::vector<uint64_t> storage(2 + 2 * size_t(count));
    auto* list = reinterpret_cast<AudioBufferList*>(storage.data());
    list->mNumberBuffers = UInt32(count);
    std::vector<std::unique_ptr<uint8_t[]>> buffers;
    for (int i = 0; i < count; ++i) {
        const uint8_t kind = in.take<uint8_t>();
        // Null (the unit supplies its own), the size the frames need, or any size.
        const UInt32 bytes = kind % 3 == 0 ? 0 : kind % 3 == 1 ? frames * 4 : in.take<uint16_t>();
        // kind % 3 == 0 leaves the pointer null. Otherwise a size of 0 still allocates one byte,
        // so the pointer is non-null. The bytes start zeroed.
        buffers.emplace_back(kind % 3 == 0 ? nullptr : new uint8_t[bytes == 0 ? 1 : bytes]());
        // Each buffer declares one channel, and its size can disagree with frames * 4.
        list->mBuffers[i] = {1, bytes, buffers.back().get()};
    }
    AudioTimeStamp ts{};
    // Any int32 sample time, negative values included.
    ts.mSampleTime = double(in.take<int32_t>());
    ts.mFlags = kAudioTimeStampSampleTimeValid;
    AudioUnitRenderActionFlags flags = 0;
    // The status is ignored; the buffers stay owned by the vector until this function returns.
    unit.render(&flags, &ts, bus, frames, list);
}

void other(HostCallReader& in, host::AudioUnitInstance& unit, Source& source) {
    switch (in.take<uint8_t>() % 8) {
    case 0:
        unit.initialize();
        break;
    case 1:
        unit.uninitialize();
        break;
    case 2:
        unit.reset();
        break;
    case 3:
        unit.setParameter(in.take<uint8_t>() < 200 ? in.take<uint8_t>() % 8 : in.take<uint32_t>(), in.take<float>());
        break;
    case 4: {
        AudioUnitParameterValue value = 0.0f;
        // Parameter IDs 0-9.
        unit.getParameter(in.take<uint32_t>() % 10, &value);
        break;
    }
    case 5: {
        // 0-3 events; none are passed as null with a count of 0.
        std::vector<AudioUnitParameterEvent> events(in.take<uint8_t>() % 4);
        for (auto& e : events) {
            e.scope = in.take<uint8_t>() % 2 ? kAudioUnitScope_Global : scopeFrom(in);
            e.element = in.take<uint8_t>();
            e.parameter = in.take<uint8_t>() % 8;
            e.eventType = in.take<uint8_t>() % 2 ? kParameterEvent_Immediate : kParameterEvent_Ramped;
            // eventValues is copied raw from the front of the input, then the two 8-byte takes
            // move past those bytes.
            std::memcpy(&e.eventValues, in.data, std::min(sizeof e.eventValues, in.size));
            in.take<uint64_t>();
            in.take<uint64_t>();
        }
        unit.scheduleParameters(events.empty() ? nullptr : events.data(), UInt32(events.size()));
        break;
    }
    case 6:
        unit.midiEvent(in.take<uint8_t>(), in.take<uint8_t>(), in.take<uint8_t>(), in.take<uint16_t>());
        break;
    default: {
        // A byte that is a multiple of 4 gives a null callback. The refCon is source, declared
        // before the unit in LLVMFuzzerTestOneInput, so it is destroyed after the unit.
        AURenderCallbackStruct callback{in.take<uint8_t>() % 4 ? pullInput : nullptr, &source};
        unit.set(kAudioUnitProperty_SetRenderCallback, scopeFrom(in), elementFrom(in), callback);
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HostCallReader in{data, size};
    // Setup bits: 1 picks the Component Manager entry path, 2 and 4 turn on MIDI in and out, and 8
    // sets a 4096-frame maximum instead of 128.
    const uint8_t setup = in.take<uint8_t>();
    mivra::testutil::ProcessingOptions& options = mivra::testutil::processingOptions();
    // The options are process-wide, so they are reset before this input's settings are applied.
    options = mivra::testutil::ProcessingOptions{};
    options.receivesMIDI = setup & 2;
    options.sendsMIDI = setup & 4;
    options.maxFrames = setup & 8 ? 4096 : 128;
    // Live CoreFoundation objects are counted before the unit exists, and again after the block
    // below has destroyed it.
    const CFIndex live = StandinCFLiveObjectCount();
    {
        Source source;
        host::AudioUnitInstance unit({mivraAUComponentFactoryFunction, mivraAUEntryPoint},
                                     setup & 1 ? host::EntryPath::componentManager : host::EntryPath::audioComponent);
        // At most 48 calls, stopping once the input is used up.
        for (int step = 0; step < 48 && in.size > 0; ++step) {
            switch (in.take<uint8_t>() % 5) {
            case 0:
                readProperty(in, unit);
                break;
            case 1:
                readParameterText(in, unit);
                break;
            case 2:
                writeProperty(in, unit);
                break;
            case 3:
                render(in, unit, source);
                break;
            default:
                other(in, unit, source);
                break;
            }
        }
    }
    if (StandinCFLiveObjectCount() != live) std::abort(); // the unit kept or lost an object
    return 0;
}
