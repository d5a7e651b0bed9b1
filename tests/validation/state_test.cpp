// State: save, randomise every parameter, restore: every value comes back, and a second save is
// byte for byte the first, in the same instance and in a new one. What a damaged or foreign
// project hands the plug-in (a cut chunk, another plug-in's state, values no writer stores) is
// refused, and the instance stays exactly as it was.

#include <cstring>
#include <limits>

#include "platform/standin/corefoundation.h"
#include "tests/validation/validation.h"

namespace validation {
namespace {

// Half the time a factory preset is chosen first (a number below the bank's size), then every
// parameter is set to a uniform draw, so the preset is only what the instance reports as present
// and the values are random either way.
void randomise(Instance& unit, Rng& rng) {
    if (rng.chance(0.5)) {
        AUPreset preset{rng.below(int(unit.factoryPresets().size())), nullptr};
        ASSERT_EQ(unit->set(kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0, preset), 0);
    }
    for (int id = 0; id < unit.numParameters(); ++id) unit.setParameter(UInt32(id), float(rng.uniform()));
}

// Both the raw chunk bytes and the whole dictionary are compared, so a difference in any other
// entry (name, type, maker) fails too; the null checks stop the round before comparing a state
// that was never produced.
void expectSameState(const CFHolder& first, const CFHolder& second) {
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(chunkOf(first), chunkOf(second)) << "the state chunks differ";
    EXPECT_TRUE(CFEqual(first.get(), second.get())) << "the saved dictionaries differ";
}

TEST(State, RestoreBringsEveryValueBackAndSavesTheSameBytes) {
    runRounds([](Rng& rng) {
        const int rounds = isLongRun() ? 20 : 4;
        for (int r = 0; r < rounds; ++r) {
            SCOPED_TRACE("save " + std::to_string(r));
            Instance unit;
            ASSERT_EQ(unit.setFormat(2, rng.pick(kSampleRates)), 0);
            ASSERT_EQ(unit->initialize(), 0);
            randomise(unit, rng); // a state worth saving
            // Audio runs between randomising and saving, so the saved state is one taken after
            // processing, not straight after the parameters were set.
            unit.process(noise(rng, 2, 1024), 256);
            const std::vector<float> saved = unit.parameterValues();
            const Instance::Preset preset = unit.presentPreset();
            CFHolder state = unit.saveState();
            ASSERT_FALSE(chunkOf(state).empty());

            randomise(unit, rng);
            unit.process(noise(rng, 2, 1024), 256);
            // The instance was randomised and processed again since the save, so a restore that
            // left anything behind shows in the values, the preset number or the second save.
            ASSERT_EQ(unit.restoreState(state), 0);
            EXPECT_EQ(unit.parameterValues(), saved);
            EXPECT_EQ(unit.presentPreset().number, preset.number);
            expectSameState(state, unit.saveState());

            // A project opened in another instance, through the other entry point.
            Instance other(host::EntryPath::componentManager);
            randomise(other, rng);
            ASSERT_EQ(other.restoreState(state), 0);
            EXPECT_EQ(other.parameterValues(), saved);
            expectSameState(state, other.saveState());
            // The first failing round ends the test, rather than repeating the same failure in
            // every later round.
            if (::testing::Test::HasFailure()) return;
        }
    });
}

// A copy of the saved dictionary `state` with `key` set to `value` (removed when null); takes
// ownership of `value`.
CFHolder withEntry(const CFHolder& state, const char* key, CFTypeRef value) {
    // The copy gets every entry of `state` through the CF type callbacks, so it retains them and
    // the saved original stays intact for the other cases.
    auto dict = static_cast<CFDictionaryRef>(state.get());
    CFMutableDictionaryRef copy =
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    const CFIndex n = CFDictionaryGetCount(dict);
    std::vector<const void*> keys(static_cast<size_t>(n)), values(static_cast<size_t>(n));
    CFDictionaryGetKeysAndValues(dict, keys.data(), values.data());
    for (CFIndex i = 0; i < n; ++i) CFDictionarySetValue(copy, keys[size_t(i)], values[size_t(i)]);
    CFHolder name(CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8));
    if (value != nullptr) {
        CFDictionarySetValue(copy, name.get(), value);
        // The dictionary has retained `value`, so releasing it here hands over the caller's
        // reference; callers pass freshly created objects.
        CFRelease(value);
    } else {
        CFDictionaryRemoveValue(copy, name.get());
    }
    return CFHolder(copy);
}

CFTypeRef dataOf(const std::vector<uint8_t>& bytes) { return CFDataCreate(nullptr, bytes.data(), CFIndex(bytes.size())); }

CFTypeRef numberOf(int32_t value) { return CFNumberCreate(nullptr, kCFNumberSInt32Type, &value); }

// The chunk with normalised value `index` replaced.
std::vector<uint8_t> withValue(std::vector<uint8_t> chunk, size_t index, float value) {
    // Values start after a 24-byte header, 4 bytes each: index 3 occupies bytes 36 to 39.
    std::memcpy(chunk.data() + 24 + 4 * index, &value, 4); // little-endian, as the chunk is
    return chunk;
}

// Overwrites the 4-byte word at byte `offset`; the cases below use offsets 0, 4 and 16.
std::vector<uint8_t> withWord(std::vector<uint8_t> chunk, size_t offset, int32_t value) {
    std::memcpy(chunk.data() + offset, &value, 4);
    return chunk;
}

TEST(State, DamagedAndForeignStatesAreRefusedAndChangeNothing) {
    runRounds([](Rng& rng) {
        Instance unit;
        ASSERT_EQ(unit.setFormat(2, 44100), 0);
        ASSERT_EQ(unit->initialize(), 0);
        CFHolder good = unit.saveState();
        const std::vector<uint8_t> chunk = chunkOf(good);
        // More than 28 bytes means the header plus at least one whole value, which the cuts and
        // the value cases rely on.
        ASSERT_GT(chunk.size(), 28u);
        // Randomising after `good` was saved makes the instance differ from `good`, so the final
        // restore shows `good` still applies.
        randomise(unit, rng); // the instance's own state, which nothing below may change
        const std::vector<float> values = unit.parameterValues();
        const std::vector<uint8_t> before = chunkOf(unit.saveState());

        const size_t n = size_t(unit.numParameters());
        const size_t someValue = size_t(rng.below(int(n)));
        const float kNaN = std::numeric_limits<float>::quiet_NaN();
        struct Case {
            std::string what;
            CFHolder state;
        };
        std::vector<Case> cases;
        // Cuts cover empty, mid-header, one byte short of the header, the middle of a value (n =
        // 10, someValue = 3 gives 38, inside bytes 36 to 39), just after the last value, one byte
        // short of the whole chunk, and a random length.
        for (size_t cut : {size_t(0), size_t(3), size_t(12), size_t(23), size_t(24 + 4 * someValue + 2),
                           24 + 4 * n, chunk.size() - 1, size_t(rng.below(int(chunk.size())))})
            cases.push_back({"chunk cut to " + std::to_string(cut) + " bytes",
                             withEntry(good, "data", dataOf(std::vector<uint8_t>(chunk.begin(), chunk.begin() + long(cut))))});
        cases.push_back({"wrong magic", withEntry(good, "data", dataOf(withWord(chunk, 0, 0x12345678)))});
        cases.push_back({"newer chunk version", withEntry(good, "data", dataOf(withWord(chunk, 4, 2)))});
        cases.push_back({"preset index past the bank", withEntry(good, "data", dataOf(withWord(chunk, 16, 999)))});
        cases.push_back({"negative preset index", withEntry(good, "data", dataOf(withWord(chunk, 16, -1)))});
        cases.push_back({"another plug-in's subtype", withEntry(good, "subtype", numberOf(0x41424344))});
        cases.push_back({"another maker", withEntry(good, "manufacturer", numberOf(0x41424344))});
        cases.push_back({"another kind of unit", withEntry(good, "type", numberOf(0x61756d75))});
        cases.push_back({"no chunk", withEntry(good, "data", nullptr)});
        cases.push_back({"a number for the chunk", withEntry(good, "data", numberOf(7))});
        cases.push_back({"no name", withEntry(good, "name", nullptr)});
        // Not-a-number, infinity and values outside 0 to 1, each placed where parameter
        // `someValue` is stored.
        for (float bad : {kNaN, std::numeric_limits<float>::infinity(), 1.5f, -0.5f, 1e30f})
            cases.push_back({"value " + std::to_string(bad) + " for parameter " + std::to_string(someValue),
                             withEntry(good, "data", dataOf(withValue(chunk, someValue, bad)))});
        CFHolder text(CFStringCreateWithCString(nullptr, "state", kCFStringEncodingUTF8));
        cases.push_back({"not a dictionary", std::move(text)});

        // Each case must be refused, and the values and saved chunk are checked after every case,
        // so one that is applied in part before failing shows at once.
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            EXPECT_NE(unit.restoreState(c.state), 0) << "accepted";
            EXPECT_EQ(unit.parameterValues(), values);
            EXPECT_EQ(chunkOf(unit.saveState()), before);
        }
        // The good state still applies afterwards.
        ASSERT_EQ(unit.restoreState(good), 0);
        // After restoring `good`, a new save must match the chunk saved at the start, byte for
        // byte.
        EXPECT_EQ(chunkOf(unit.saveState()), chunk);
    });
}

} // namespace
} // namespace validation
