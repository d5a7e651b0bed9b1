// Host block sizes: the same input cut into different host blocks gives the same output, bit for
// bit, for every parameter but those whose processing is updated once per slice of the engine. The
// check pins that list, so that a change either way shows:
// - "Rate": the sample-and-hold copy takes its jitter once per slice;
// - the diffusion of the delay's send reads its modulated taps once per slice, which shows as soon
//   as a diffused echo comes back ("Delay" on with "Diffusion" above 0);
// - the factory presets that turn one of those on (by number).
// "Delay" alone (the time glides per sample) and "Game" (the codec's slices run on across host
// blocks) do not depend on them.

#include <set>
#include <string>

#include "tests/validation/validation.h"

namespace validation {
namespace {

const std::set<std::string> kSliceDependentParameters = {"Rate"};
const std::set<int> kSliceDependentPresets = {5, 6, 7, 10};

// Host blocks of 512 frames, and a fixed mixture of sizes that cut the engine's slices elsewhere.
const std::vector<UInt32> kMixedBlocks = {1, 31, 100, 333, 64, 1000, 7, 129};

// Whether `setUp`'s settings render `input` differently in the two partitions.
bool dependsOnHostBlocks(const std::function<void(Instance&)>& setUp, const Signal& input) {
    Signal outputs[2];
    for (int run = 0; run < 2; ++run) {
        Instance unit;
        EXPECT_EQ(unit.setFormat(2, 44100), 0);
        EXPECT_EQ(unit->initialize(), 0);
        setUp(unit);
        if (run == 0) {
            outputs[run] = unit.process(input, 512);
            continue;
        }
        const size_t frames = input[0].size();
        outputs[run] = makeSignal(2, frames);
        for (size_t at = 0, b = 0; at < frames; ++b) {
            const UInt32 n = UInt32(std::min<size_t>(kMixedBlocks[b % kMixedBlocks.size()], frames - at));
            EXPECT_EQ(unit.renderBlock(input, outputs[run], at, n), 0);
            at += n;
        }
    }
    return outputs[0] != outputs[1];
}

TEST(BlockSizes, OnlySliceUpdatedProcessingDependsOnTheHostsBlocks) {
    runRounds([](Rng& rng) {
        Instance probe;
        const int n = probe.numParameters();
        // Each parameter away from its default, to the other end for a switch or a list.
        const Signal shortInput = noise(rng, 2, 4410);
        std::set<std::string> dependent;
        for (UInt32 id = 0; id < UInt32(n); ++id) {
            AudioUnitParameterInfo info{};
            ASSERT_EQ(probe->get(kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, id, info), 0);
            CFHolder name(info.cfNameString);
            const float value = info.defaultValue < 0.5f ? 0.9f : 0.1f;
            if (dependsOnHostBlocks([&](Instance& unit) { unit.setParameter(id, value); }, shortInput))
                dependent.insert(info.name);
        }
        EXPECT_EQ(dependent, kSliceDependentParameters);

        // Long enough for the first echo of the shortest delay in the presets to come back.
        const Signal input = noise(rng, 2, 13230);
        const UInt32 delay = probe.parameterNamed("Delay"), time = probe.parameterNamed("Time"),
                     diffusion = probe.parameterNamed("Diffusion");
        EXPECT_TRUE(dependsOnHostBlocks(
            [&](Instance& unit) {
                unit.setParameter(delay, 1.0f);
                unit.setParameter(time, 0.2f);
                unit.setParameter(diffusion, 0.5f);
            },
            input))
            << "diffused echoes";

        std::set<int> dependentPresets;
        for (const Instance::Preset& preset : probe.factoryPresets()) {
            AUPreset p{preset.number, nullptr};
            auto choose = [&](Instance& unit) {
                EXPECT_EQ(unit->set(kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0, p), 0);
            };
            if (dependsOnHostBlocks(choose, input)) dependentPresets.insert(preset.number);
        }
        EXPECT_EQ(dependentPresets, kSliceDependentPresets);
    });
}

} // namespace
} // namespace validation
