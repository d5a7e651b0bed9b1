// State: save, randomise every parameter, restore: every value comes back, and a second save is
// byte for byte the first, in the same instance and in a new one.

#include "platform/standin/corefoundation.h"
#include "tests/validation/validation.h"

namespace validation {
namespace {

void randomise(Instance& unit, Rng& rng) {
    if (rng.chance(0.5)) {
        AUPreset preset{rng.below(int(unit.factoryPresets().size())), nullptr};
        ASSERT_EQ(unit->set(kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0, preset), 0);
    }
    for (int id = 0; id < unit.numParameters(); ++id) unit.setParameter(UInt32(id), float(rng.uniform()));
}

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
            unit.process(noise(rng, 2, 1024), 256);
            const std::vector<float> saved = unit.parameterValues();
            const Instance::Preset preset = unit.presentPreset();
            CFHolder state = unit.saveState();
            ASSERT_FALSE(chunkOf(state).empty());

            randomise(unit, rng);
            unit.process(noise(rng, 2, 1024), 256);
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
            if (::testing::Test::HasFailure()) return;
        }
    });
}

} // namespace
} // namespace validation
