// Saving and restoring an instance through the class-info dictionary.

#include <functional>
#include <string>

#include "aufixture.h"
#include "mivra/client/preset.h"
#include "platform/standin/corefoundation.h"

namespace mivra::testutil {
namespace {

// The instance hands back a new dictionary; it is cast to mutable so tests can edit entries, and
// each caller releases it, which the live-object count in the first test checks.
CFMutableDictionaryRef saveState(host::AudioUnitInstance& unit) {
    CFTypeRef state = nullptr;
    EXPECT_EQ(unit.get(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, state), 0);
    return static_cast<CFMutableDictionaryRef>(const_cast<void*>(state));
}

// The value comes from a Get call and is not released; only the key created here is.
std::vector<uint8_t> chunkOf(CFDictionaryRef state) {
    CFStringRef key = CFStringCreateWithCString(nullptr, "data", kCFStringEncodingUTF8);
    auto data = static_cast<CFDataRef>(CFDictionaryGetValue(state, key));
    CFRelease(key);
    return std::vector<uint8_t>(CFDataGetBytePtr(data), CFDataGetBytePtr(data) + CFDataGetLength(data));
}

// Reads every parameter by ID from 0 up to kNumProcessingParams - 1 into a zero-filled vector,
// ignoring each status.
std::vector<float> valuesOf(host::AudioUnitInstance& unit) {
    std::vector<float> values(kNumProcessingParams);
    for (int i = 0; i < kNumProcessingParams; ++i) unit.getParameter(UInt32(i), &values[size_t(i)]);
    return values;
}

// A null value removes the key. Otherwise the caller's reference is released after the set, so a
// case can pass a freshly created object and leak nothing.
void setEntry(CFMutableDictionaryRef dict, const char* key, CFTypeRef value) {
    CFStringRef k = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
    if (value) CFDictionarySetValue(dict, k, value);
    else CFDictionaryRemoveValue(dict, k);
    CFRelease(k);
    if (value) CFRelease(value);
}

// Reads the entry as a 32-bit signed integer, starting from 0.
int32_t numberOf(CFDictionaryRef dict, const char* key) {
    CFStringRef k = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
    int32_t value = 0;
    CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(dict, k)), kCFNumberSInt32Type, &value);
    CFRelease(k);
    return value;
}

TEST_F(AUTest, ClassInfoRestoresIdenticalValuesAndChunkBytesIntoAFreshInstance) {
    CFIndex live = StandinCFLiveObjectCount();
    {
        auto a = openInstance();
        AUPreset loud{2, nullptr};
        ASSERT_EQ(a->set(kAudioUnitProperty_CurrentPreset, kAudioUnitScope_Global, 0, loud), 0);
        // Changed after the preset is chosen, so the state must carry both the preset number and
        // the edited values.
        ASSERT_EQ(a->setParameter(kSteps, 1.0f), 0);
        ASSERT_EQ(a->setParameter(kGain, 0.3f), 0);
        CFMutableDictionaryRef state = saveState(*a);
        EXPECT_EQ(numberOf(state, "type"), 0x61756678) << "'aufx'";
        EXPECT_EQ(numberOf(state, "subtype"), 0x54707263) << "'Tprc', first character high";
        EXPECT_EQ(numberOf(state, "manufacturer"), 0x4D767471) << "'Mvtq'";
        EXPECT_EQ(numberOf(state, "version"), 0x00020304);

        // Opened through the other entry path, so the restore must work across paths.
        auto b = openInstance(host::EntryPath::componentManager);
        ASSERT_EQ(b->set(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, state), 0);
        EXPECT_EQ(valuesOf(*b), valuesOf(*a));
        AUPreset current{};
        ASSERT_EQ(b->get(kAudioUnitProperty_CurrentPreset, kAudioUnitScope_Global, 0, current), 0);
        EXPECT_EQ(current.presetNumber, 2);
        // The returned name is owned by the caller.
        CFRelease(current.presetName);
        CFMutableDictionaryRef again = saveState(*b);
        // Saving the restored instance must reproduce the chunk byte for byte and the whole
        // dictionary.
        EXPECT_EQ(chunkOf(again), chunkOf(state));
        EXPECT_TRUE(CFEqual(again, state));
        CFRelease(again);
        CFRelease(state);
    }
    EXPECT_EQ(StandinCFLiveObjectCount(), live);
}

// Each UTF-16 unit of the text needs at most 3 UTF-8 bytes, plus 1 for the terminator; an empty
// reason yields a 1-byte buffer and so an empty string.
std::string stateRefusal(host::AudioUnitInstance& unit) {
    CFStringRef text = nullptr;
    EXPECT_EQ(unit.get(kStateRefusalProperty, kAudioUnitScope_Global, 0, text), 0);
    std::vector<char> buffer(size_t(CFStringGetLength(text)) * 3 + 1);
    EXPECT_TRUE(CFStringGetCString(text, buffer.data(), CFIndex(buffer.size()), kCFStringEncodingUTF8));
    CFRelease(text);
    return buffer.data();
}

// A malformed or foreign state is refused whole: nothing of it is applied, and the unit tells why.
TEST_F(AUTest, AMalformedStateIsRefusedAndChangesNothing) {
    // Source gain 1.0 against each target's 0.1, so any applied part of a refused state would show
    // in the values.
    auto source = openInstance();
    ASSERT_EQ(source->setParameter(kGain, 1.0f), 0);
    int32_t other = int32_t(fourCharCode("Othr"));
    // The test plug-in's own code beyond 32 bits, and as a fraction: neither is its code.
    int64_t wideCode = int64_t(fourCharCode("Tprc")) + (int64_t(1) << 32);
    double fractionalCode = double(fourCharCode("Tprc")) + 0.7;
    double fractionalVersion = 131844.5;
    float half = 0.5f;
    const UInt8 junk[] = {1, 2, 3};
    struct Case {
        const char* why;
        const char* key;
        // Called once per case, after a fresh good state is saved, and handed to setEntry, which
        // releases what it returns.
        std::function<CFTypeRef()> value; // null: remove the key
        const char* reason;
    };
    // Each case changes one entry of a good state; reason is a substring expected in the refusal
    // text.
    const Case cases[] = {
        {"another manufacturer", "manufacturer", [&] { return CFNumberCreate(nullptr, kCFNumberSInt32Type, &other); },
         "another manufacturer's"},
        {"another plug-in", "subtype", [&] { return CFNumberCreate(nullptr, kCFNumberSInt32Type, &other); },
         "another plug-in's"},
        {"another kind of unit", "type", [&] { return CFNumberCreate(nullptr, kCFNumberSInt32Type, &other); },
         "another kind of unit"},
        {"the code plus 2^32", "subtype", [&] { return CFNumberCreate(nullptr, kCFNumberSInt64Type, &wideCode); },
         "no \"subtype\""},
        {"the code plus 0.7", "subtype", [&] { return CFNumberCreate(nullptr, kCFNumberFloat64Type, &fractionalCode); },
         "no \"subtype\""},
        {"a fractional version", "version",
         [&] { return CFNumberCreate(nullptr, kCFNumberFloat64Type, &fractionalVersion); }, "no \"version\""},
        {"the type as a string", "type", [] { return CFStringCreateWithCString(nullptr, "aufx", kCFStringEncodingUTF8); },
         "no \"type\""},
        {"a fractional code", "subtype", [&] { return CFNumberCreate(nullptr, kCFNumberFloat32Type, &half); },
         "no \"subtype\""},
        {"no version", "version", nullptr, "no \"version\""},
        {"no name", "name", nullptr, "no \"name\""},
        {"the name as a number", "name", [&] { return CFNumberCreate(nullptr, kCFNumberSInt32Type, &other); },
         "no \"name\""},
        {"no data", "data", nullptr, "no \"data\""},
        {"the data as a string", "data", [] { return CFStringCreateWithCString(nullptr, "0B20BA92", kCFStringEncodingUTF8); },
         "no \"data\""},
        {"a corrupt chunk", "data", [&] { return CFDataCreate(nullptr, junk, sizeof junk); }, "shorter than its header"},
    };
    for (const Case& c : cases) {
        // A fresh target per case, with its gain of 0.1 recorded in before.
        auto target = openInstance();
        ASSERT_EQ(target->setParameter(kGain, 0.1f), 0);
        std::vector<float> before = valuesOf(*target);
        // Saved anew each time, since setEntry edits it in place.
        CFMutableDictionaryRef state = saveState(*source);
        setEntry(state, c.key, c.value ? c.value() : nullptr);
        // Refusal must be all or nothing: the status, then unchanged values, then the reason.
        EXPECT_EQ(target->set(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, state),
                  kAudioUnitErr_InvalidPropertyValue)
            << c.why;
        EXPECT_EQ(valuesOf(*target), before) << c.why;
        EXPECT_NE(stateRefusal(*target).find(c.reason), std::string::npos) << c.why << ": " << stateRefusal(*target);
        // A good state afterwards is applied, and the reason is cleared.
        CFMutableDictionaryRef good = saveState(*source);
        EXPECT_EQ(target->set(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, good), 0) << c.why;
        EXPECT_EQ(stateRefusal(*target), "") << c.why;
        CFRelease(good);
        CFRelease(state);
    }
    auto target = openInstance();
    // A non-dictionary object gets its own reason.
    CFStringRef notADictionary = CFStringCreateWithCString(nullptr, "state", kCFStringEncodingUTF8);
    EXPECT_EQ(target->set(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, notADictionary),
              kAudioUnitErr_InvalidPropertyValue);
    EXPECT_EQ(stateRefusal(*target), "the saved state is not a dictionary");
    CFRelease(notADictionary);
    // A null state is refused too; no reason text is checked for it.
    CFTypeRef null = nullptr;
    EXPECT_EQ(target->set(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, null),
              kAudioUnitErr_InvalidPropertyValue);
}

// The unit of each parameter, which the platform's parameter information leaves generic.
TEST_F(AUTest, TheUnitOfAParameterIsReadByItsID) {
    auto unit = openInstance();
    struct Row { UInt32 id; const char* unit; };
    // kGain reports dB and kMode an empty string rather than failing.
    for (Row r : {Row{kGain, "dB"}, Row{kMode, ""}}) {
        CFStringRef text = nullptr;
        ASSERT_EQ(unit->get(kParameterUnitProperty, kAudioUnitScope_Global, r.id, text), 0);
        // 16 zeroed bytes hold either unit with its terminator.
        char buffer[16] = {};
        EXPECT_TRUE(CFStringGetCString(text, buffer, sizeof buffer, kCFStringEncodingUTF8));
        EXPECT_STREQ(buffer, r.unit) << r.id;
        CFRelease(text);
    }
    CFStringRef text = nullptr;
    // An ID one past the last parameter is an invalid element, and a valid ID in the input scope
    // is an invalid scope.
    EXPECT_EQ(unit->get(kParameterUnitProperty, kAudioUnitScope_Global, UInt32(kNumProcessingParams), text),
              kAudioUnitErr_InvalidElement);
    EXPECT_EQ(unit->get(kParameterUnitProperty, kAudioUnitScope_Input, kGain, text), kAudioUnitErr_InvalidScope);
}

} // namespace
} // namespace mivra::testutil
