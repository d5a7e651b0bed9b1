// Restores arbitrary saved states into the plug-in through its Audio Unit entry points: either
// corvane-host's state file text (read by its property-list reader, then handed over as the
// class-info dictionary) or the plug-in's own dictionary around data bytes of any content.
// - Text the reader takes is written back as a file that reads the same.
// - A refusal says why and leaves the instance exactly as it was.
// - An accepted state leaves every parameter between 0 and 1, is saved as a state file that a
//   fresh instance restores to the same bytes, and renders with every sample finite
//   (refused states leave a factory preset, which renders nothing new; the engine's set-up is
//   most of a run's time, so only accepted states render).
// - No CoreFoundation object is kept or lost.
//
// Input: a setup byte (bit 0: Component Manager entry, bit 1: state file text), the factory
// preset to start from, then the text or the data bytes.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "mivra/au/entrypoints.h"
#include "mivra/au/privateproperties.h"
#include "platform/standin/corefoundation.h"
#include "tools/host/auhost.h"
#include "tools/host/plist.h"

namespace {

constexpr int kParams = 27;
constexpr UInt32 kBlock = 512;

void check(bool condition) {
    if (!condition) std::abort();
}

CFStringRef key(const char* text) { return CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8); }

host::PluginEntryPoints linkedPlugin() { return {mivraAUComponentFactoryFunction, mivraAUEntryPoint}; }

// The class-info dictionary, owned by the caller.
CFMutableDictionaryRef stateOf(host::AudioUnitInstance& unit) {
    CFTypeRef state = nullptr;
    check(unit.get(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, state) == 0 && state != nullptr);
    return static_cast<CFMutableDictionaryRef>(const_cast<void*>(state));
}

// The state chunk inside the class info.
std::vector<uint8_t> dataOf(host::AudioUnitInstance& unit) {
    CFMutableDictionaryRef state = stateOf(unit);
    CFStringRef k = key("data");
    auto data = static_cast<CFDataRef>(CFDictionaryGetValue(state, k));
    check(data != nullptr);
    std::vector<uint8_t> bytes(CFDataGetBytePtr(data), CFDataGetBytePtr(data) + CFDataGetLength(data));
    CFRelease(k);
    CFRelease(state);
    return bytes;
}

std::vector<float> valuesOf(host::AudioUnitInstance& unit) {
    std::vector<float> values(kParams);
    for (int i = 0; i < kParams; ++i) check(unit.getParameter(AudioUnitParameterID(i), &values[size_t(i)]) == 0);
    return values;
}

std::string refusalOf(host::AudioUnitInstance& unit) {
    CFStringRef reason = nullptr;
    check(unit.get(mivra::kStateRefusalProperty, kAudioUnitScope_Global, 0, reason) == 0 && reason != nullptr);
    char text[512] = "";
    CFStringGetCString(reason, text, sizeof text, kCFStringEncodingUTF8);
    CFRelease(reason);
    return text;
}

// What corvane-host reads from a state file it writes again as a file that reads back the same.
void checkFileReadsBack(CFDictionaryRef state) {
    std::string text, again, error;
    check(host::writePropertyList(state, text, error));
    CFMutableDictionaryRef read = host::parsePropertyList(text, error);
    check(read != nullptr && CFEqual(read, state) && host::writePropertyList(read, again, error) && again == text);
    CFRelease(read);
}

// The state a host restores, owned by the caller; null when corvane-host's reader refuses the text.
CFMutableDictionaryRef stateFrom(host::AudioUnitInstance& unit, bool asText, const uint8_t* data, size_t size) {
    if (asText) {
        std::string why;
        CFMutableDictionaryRef state = host::parsePropertyList(std::string(reinterpret_cast<const char*>(data), size), why);
        check(state != nullptr || !why.empty());
        if (state != nullptr) checkFileReadsBack(state);
        return state;
    }
    CFMutableDictionaryRef state = stateOf(unit);
    CFStringRef k = key("data");
    CFDataRef bytes = CFDataCreate(nullptr, data, CFIndex(size));
    CFDictionarySetValue(state, k, bytes);
    CFRelease(bytes);
    CFRelease(k);
    return state;
}

// Saved as a state file and restored into a fresh instance, the state is the same bytes.
void checkReadsBack(host::AudioUnitInstance& unit) {
    CFMutableDictionaryRef state = stateOf(unit);
    std::string text, error;
    check(host::writePropertyList(state, text, error));
    CFRelease(state);
    CFMutableDictionaryRef read = host::parsePropertyList(text, error);
    check(read != nullptr);
    host::AudioUnitInstance other(linkedPlugin(), unit.path());
    check(other.set(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, CFTypeRef(read)) == 0);
    CFRelease(read);
    check(dataOf(other) == dataOf(unit));
}

OSStatus pullSine(void*, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32, UInt32 frames,
                  AudioBufferList* list) {
    for (UInt32 c = 0; c < list->mNumberBuffers; ++c) {
        auto* samples = static_cast<float*>(list->mBuffers[c].mData);
        for (UInt32 i = 0; i < frames && samples != nullptr; ++i) samples[i] = 0.5f * float(std::sin(0.05 * i * (c + 1)));
    }
    return 0;
}

// From the unit's first render at its default rate, until the shifted signal has come through the
// latency (about 800 frames at 44.1 kHz) for a while.
void checkRenders(host::AudioUnitInstance& unit) {
    AURenderCallbackStruct callback{pullSine, nullptr};
    check(unit.set(kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, callback) == 0);
    check(unit.initialize() == 0);
    std::vector<float> out[2] = {std::vector<float>(kBlock), std::vector<float>(kBlock)};
    std::vector<uint64_t> storage(2 + 2 * 2);
    auto* list = reinterpret_cast<AudioBufferList*>(storage.data());
    for (UInt32 done = 0; done < 3 * kBlock; done += kBlock) {
        list->mNumberBuffers = 2;
        for (int c = 0; c < 2; ++c) list->mBuffers[c] = {1, kBlock * 4, out[c].data()};
        AudioTimeStamp ts{};
        ts.mSampleTime = double(done);
        ts.mFlags = kAudioTimeStampSampleTimeValid;
        AudioUnitRenderActionFlags flags = 0;
        check(unit.render(&flags, &ts, 0, kBlock, list) == 0);
        for (const std::vector<float>& channel : out)
            for (float s : channel) check(std::isfinite(s));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint8_t setup = data[0];
    const AUPreset start{data[1] % 11, nullptr};
    data += 2;
    size -= 2;
    const CFIndex live = StandinCFLiveObjectCount();
    {
        host::AudioUnitInstance unit(linkedPlugin(),
                                     setup & 1 ? host::EntryPath::componentManager : host::EntryPath::audioComponent);
        check(unit.set(kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0, start) == 0);
        const std::vector<uint8_t> before = dataOf(unit);
        const std::vector<float> valuesBefore = valuesOf(unit);

        CFMutableDictionaryRef state = stateFrom(unit, setup & 2, data, size);
        if (state != nullptr) {
            const OSStatus s = unit.set(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, CFTypeRef(state));
            CFRelease(state);
            const std::string refusal = refusalOf(unit);
            if (s != 0) {
                check(!refusal.empty() && dataOf(unit) == before && valuesOf(unit) == valuesBefore);
            } else {
                check(refusal.empty());
                for (float v : valuesOf(unit)) check(v >= 0.0f && v <= 1.0f);
                checkReadsBack(unit);
                checkRenders(unit);
            }
        }
    }
    check(StandinCFLiveObjectCount() == live);
    return 0;
}
