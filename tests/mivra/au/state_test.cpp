// Saving and restoring an instance through the class-info dictionary.

#include <functional>
#include <string>

#include "aufixture.h"
#include "mivra/client/preset.h"
#include "platform/standin/corefoundation.h"

namespace mivra::testutil {
namespace {

CFMutableDictionaryRef saveState(host::AudioUnitInstance& unit) {
    CFTypeRef state = nullptr;
    EXPECT_EQ(unit.get(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, state), 0);
    return static_cast<CFMutableDictionaryRef>(const_cast<void*>(state));
}

std::vector<uint8_t> chunkOf(CFDictionaryRef state) {
    CFStringRef key = CFStringCreateWithCString(nullptr, "data", kCFStringEncodingUTF8);
    auto data = static_cast<CFDataRef>(CFDictionaryGetValue(state, key));
    CFRelease(key);
    return std::vector<uint8_t>(CFDataGetBytePtr(data), CFDataGetBytePtr(data) + CFDataGetLength(data));
}

std::vector<float> valuesOf(host::AudioUnitInstance& unit) {
    std::vector<float> values(kNumProcessingParams);
    for (int i = 0; i < kNumProcessingParams; ++i) unit.getParameter(UInt32(i), &values[size_t(i)]);
    return values;
}

void setEntry(CFMutableDictionaryRef dict, const char* key, CFTypeRef value) {
    CFStringRef k = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
    if (value) CFDictionarySetValue(dict, k, value);
    else CFDictionaryRemoveValue(dict, k);
    CFRelease(k);
    if (value) CFRelease(value);
}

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
        ASSERT_EQ(a->setParameter(kSteps, 1.0f), 0);
        ASSERT_EQ(a->setParameter(kGain, 0.3f), 0);
        CFMutableDictionaryRef state = saveState(*a);
        EXPECT_EQ(numberOf(state, "type"), 0x61756678) << "'aufx'";
        EXPECT_EQ(numberOf(state, "subtype"), 0x40733632) << "'@s62', first character high";
        EXPECT_EQ(numberOf(state, "manufacturer"), int32_t(fourCharCode("Kwox")));
        EXPECT_EQ(numberOf(state, "version"), 0x00020304);

        auto b = openInstance(host::EntryPath::componentManager);
        ASSERT_EQ(b->set(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, state), 0);
        EXPECT_EQ(valuesOf(*b), valuesOf(*a));
        AUPreset current{};
        ASSERT_EQ(b->get(kAudioUnitProperty_CurrentPreset, kAudioUnitScope_Global, 0, current), 0);
        EXPECT_EQ(current.presetNumber, 2);
        CFRelease(current.presetName);
        CFMutableDictionaryRef again = saveState(*b);
        EXPECT_EQ(chunkOf(again), chunkOf(state));
        EXPECT_TRUE(CFEqual(again, state));
        CFRelease(again);
        CFRelease(state);
    }
    EXPECT_EQ(StandinCFLiveObjectCount(), live);
}

// A malformed or foreign state is refused whole: nothing of it is applied.
TEST_F(AUTest, AMalformedStateIsRefusedAndChangesNothing) {
    auto source = openInstance();
    ASSERT_EQ(source->setParameter(kGain, 1.0f), 0);
    int32_t other = int32_t(fourCharCode("Othr"));
    float half = 0.5f;
    const UInt8 junk[] = {1, 2, 3};
    struct Case {
        const char* why;
        const char* key;
        std::function<CFTypeRef()> value; // null: remove the key
    };
    const Case cases[] = {
        {"another manufacturer", "manufacturer", [&] { return CFNumberCreate(nullptr, kCFNumberSInt32Type, &other); }},
        {"another plug-in", "subtype", [&] { return CFNumberCreate(nullptr, kCFNumberSInt32Type, &other); }},
        {"the type as a string", "type", [] { return CFStringCreateWithCString(nullptr, "aufx", kCFStringEncodingUTF8); }},
        {"a fractional code", "subtype", [&] { return CFNumberCreate(nullptr, kCFNumberFloat32Type, &half); }},
        {"no version", "version", nullptr},
        {"no name", "name", nullptr},
        {"the name as a number", "name", [&] { return CFNumberCreate(nullptr, kCFNumberSInt32Type, &other); }},
        {"no data", "data", nullptr},
        {"the data as a string", "data", [] { return CFStringCreateWithCString(nullptr, "0B20BA92", kCFStringEncodingUTF8); }},
        {"a corrupt chunk", "data", [&] { return CFDataCreate(nullptr, junk, sizeof junk); }},
    };
    for (const Case& c : cases) {
        auto target = openInstance();
        ASSERT_EQ(target->setParameter(kGain, 0.1f), 0);
        std::vector<float> before = valuesOf(*target);
        CFMutableDictionaryRef state = saveState(*source);
        setEntry(state, c.key, c.value ? c.value() : nullptr);
        EXPECT_EQ(target->set(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, state),
                  kAudioUnitErr_InvalidPropertyValue)
            << c.why;
        EXPECT_EQ(valuesOf(*target), before) << c.why;
        CFRelease(state);
    }
    auto target = openInstance();
    CFStringRef notADictionary = CFStringCreateWithCString(nullptr, "state", kCFStringEncodingUTF8);
    EXPECT_EQ(target->set(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, notADictionary),
              kAudioUnitErr_InvalidPropertyValue);
    CFRelease(notADictionary);
    CFTypeRef null = nullptr;
    EXPECT_EQ(target->set(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, null),
              kAudioUnitErr_InvalidPropertyValue);
}

} // namespace
} // namespace mivra::testutil
