// Allocations: once a format is initialised, rendering at 44.1, 48 and 96 kHz with host blocks of
// 64 to 1024 frames allocates nothing, from the first render on, whatever the host changes between
// the renders. The engine is set up by Initialize, on the host's thread. Only what each render
// call allocates counts, not what the host's own calls do.

#include "tests/support/allocationcounter.h"
#include "tests/validation/validation.h"

namespace validation {
namespace {

using testsupport::allocationsOf;

// Between two renders, as a host and its user do: automation, a preset now and then.
void changeSomething(Instance& unit, Rng& rng, int numPresets) {
    if (rng.chance(0.1)) {
        AUPreset preset{rng.below(numPresets), nullptr};
        ASSERT_EQ(unit->set(kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0, preset), 0);
    }
    for (int i = rng.below(4); i > 0; --i) unit.setParameter(UInt32(rng.below(unit.numParameters())), float(rng.uniform()));
}

TEST(Allocations, RenderingAllocatesNothingOnceAFormatIsInitialised) {
    runRounds([](Rng& rng) {
        const std::vector<UInt32> blocks = {64, 100, 128, 256, 333, 512, 777, 1000, 1024};
        const int rendersPerFormat = isLongRun() ? 120 : 40;
        Instance unit;
        ASSERT_EQ(unit.setMaxFrames(1024), 0);
        const int numPresets = int(unit.factoryPresets().size());
        bool initialized = false;
        for (double rate : {44100.0, 48000.0, 96000.0}) {
            for (int channels : {1, 2}) {
                SCOPED_TRACE(std::to_string(int(rate)) + " Hz, " + std::to_string(channels) + " channels");
                if (initialized) {
                    ASSERT_EQ(unit->uninitialize(), 0); // the channel count may change
                }
                ASSERT_EQ(unit.setFormat(channels, rate), 0);
                // The engine is sized here: the counter sees into the plug-in.
                EXPECT_GT(allocationsOf([&] { ASSERT_EQ(unit->initialize(), 0); }), 0u);
                initialized = true;
                Signal in = noise(rng, channels, 1024);
                Signal out = makeSignal(channels, 1024);
                size_t first = 0;
                ASSERT_EQ(unit.renderBlock(in, out, 0, 512, &first), 0);
                EXPECT_EQ(first, 0u) << "the first render allocated";

                for (int r = 0; r < rendersPerFormat; ++r) {
                    changeSomething(unit, rng, numPresets);
                    if (::testing::Test::HasFailure()) return;
                    const UInt32 block = rng.pick(blocks);
                    in = noise(rng, channels, block);
                    size_t allocations = 0;
                    ASSERT_EQ(unit.renderBlock(in, out, 0, block, &allocations), 0);
                    ASSERT_EQ(allocations, 0u) << "render " << r << " of " << block << " frames allocated";
                }
            }
        }
    });
}

} // namespace
} // namespace validation
