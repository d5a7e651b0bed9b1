// Programs: the factory presets are listed, switched among at random (with numbers outside the
// bank mixed in), and the first one is returned to; the current preset is always reported as the
// one chosen, and every preset holds the same values each time it comes back.

#include <map>
#include <set>

#include "platform/standin/corefoundation.h"
#include "tests/validation/validation.h"

namespace validation {
namespace {

std::string stateName(Instance& unit) {
    CFHolder state = unit.saveState();
    CFHolder key(CFStringCreateWithCString(nullptr, "name", kCFStringEncodingUTF8));
    return textOf(static_cast<CFStringRef>(CFDictionaryGetValue(static_cast<CFDictionaryRef>(state.get()), key.get())));
}

TEST(Programs, RandomSwitchesReportTheCurrentPresetAndReturnToTheFirst) {
    runRounds([](Rng& rng) {
        Instance unit;
        ASSERT_EQ(unit.setFormat(2, 44100), 0);
        ASSERT_EQ(unit->initialize(), 0);
        const std::vector<Instance::Preset> presets = unit.factoryPresets();
        ASSERT_FALSE(presets.empty());
        std::set<std::string> names;
        for (size_t i = 0; i < presets.size(); ++i) {
            EXPECT_EQ(presets[i].number, int(i));
            EXPECT_FALSE(presets[i].name.empty());
            EXPECT_TRUE(names.insert(presets[i].name).second) << presets[i].name << " is listed twice";
        }
        const int n = int(presets.size());
        std::map<int, std::vector<float>> valuesOf; // each preset's values, as first seen
        int current = unit.presentPreset().number;
        ASSERT_EQ(current, 0);
        valuesOf[0] = unit.parameterValues();

        auto expectCurrent = [&](int number) {
            Instance::Preset reported = unit.presentPreset();
            EXPECT_EQ(reported.number, number);
            EXPECT_EQ(reported.name, presets[size_t(number)].name);
            AUPreset viaCurrent{-1, nullptr};
            ASSERT_EQ(unit->get(kAudioUnitProperty_CurrentPreset, kAudioUnitScope_Global, 0, viaCurrent), 0);
            CFHolder owned(viaCurrent.presetName);
            EXPECT_EQ(viaCurrent.presetNumber, number);
            EXPECT_EQ(stateName(unit), presets[size_t(number)].name);
            std::vector<float> values = unit.parameterValues();
            auto first = valuesOf.emplace(number, values);
            EXPECT_EQ(values, first.first->second) << "preset " << number << " came back with other values";
        };

        const int switches = isLongRun() ? 300 : 60;
        for (int i = 0; i < switches; ++i) {
            const int number = rng.below(n + 4) - 2; // now and then a number outside the bank
            SCOPED_TRACE("switch " + std::to_string(i) + " to " + std::to_string(number));
            AUPreset chosen{number, nullptr};
            AudioUnitPropertyID property = rng.chance(0.5) ? kAudioUnitProperty_PresentPreset
                                                           : kAudioUnitProperty_CurrentPreset;
            ASSERT_EQ(unit->set(property, kAudioUnitScope_Global, 0, chosen), 0);
            if (number >= 0 && number < n) current = number;
            expectCurrent(current);
            if (rng.chance(0.25)) {
                Signal out = unit.process(noise(rng, 2, 512), 256);
                ASSERT_TRUE(isClean(out));
            }
            if (::testing::Test::HasFailure()) return;
        }
        AUPreset first{0, nullptr};
        ASSERT_EQ(unit->set(kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0, first), 0);
        expectCurrent(0);
    });
}

} // namespace
} // namespace validation
