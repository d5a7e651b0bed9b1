// Audio processing: noise through every sample rate and host block size a DAW uses, mono and
// stereo, and sample-rate changes with and without uninitialising in between. No output buffer
// may hold a not-a-number, an infinity or a subnormal.

#include <algorithm>

#include "tests/validation/validation.h"

namespace validation {
namespace {

// Long enough for the wet path to sound (its first analysis frame completes after about 50 ms)
// and to leave several blocks.
size_t framesFor(Instance& unit, UInt32 block, Rng& rng) {
    double seconds = isLongRun() ? 0.08 + 0.5 * rng.uniform() : 0.08;
    size_t frames = size_t(unit.latencySamples()) + size_t(seconds * unit.sampleRate());
    return std::max<size_t>(frames, 3 * size_t(block));
}

void choosePresetAtRandom(Instance& unit, Rng& rng) {
    std::vector<Instance::Preset> presets = unit.factoryPresets();
    ASSERT_FALSE(presets.empty());
    AUPreset chosen{rng.pick(presets).number, nullptr};
    ASSERT_EQ(unit->set(kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0, chosen), 0);
}

// One instance at `rate` and `channels`: once the wet path sounds, a stretch of noise in each of
// `blocks` (host block sizes, in that order), as a host whose block size varies plays it.
void playBlockSizes(double rate, int channels, const std::vector<UInt32>& blocks, Rng& rng) {
    SCOPED_TRACE(std::to_string(int(rate)) + " Hz, " + std::to_string(channels) + " channels");
    Instance unit;
    ASSERT_EQ(unit.setFormat(channels, rate), 0);
    // The host's maximum holds every block; a DAW often declares more than it sends.
    const UInt32 largest = *std::max_element(blocks.begin(), blocks.end());
    const UInt32 maximum = isLongRun() ? std::max<UInt32>(largest, UInt32(64) << rng.below(7)) : 4096;
    ASSERT_EQ(unit.setMaxFrames(maximum), 0);
    ASSERT_EQ(unit->initialize(), 0);
    choosePresetAtRandom(unit, rng);
    const UInt32 warmUpBlock = std::min<UInt32>(512, maximum);
    const Signal warmUp = unit.process(noise(rng, channels, framesFor(unit, warmUpBlock, rng)), warmUpBlock);
    ASSERT_TRUE(isClean(warmUp));
    for (UInt32 block : blocks) {
        SCOPED_TRACE("block " + std::to_string(block));
        const double seconds = isLongRun() ? 0.1 * rng.uniform() : 0.01;
        const size_t frames = block == 1 ? 256 : std::max(2 * size_t(block), size_t(seconds * rate));
        const Signal out = unit.process(noise(rng, channels, frames), block);
        ASSERT_TRUE(isClean(out));
        EXPECT_GT(peakOf(out), 0.0f) << "the noise came through";
    }
}

TEST(AudioProcessing, NoiseThroughEveryRateAndBlockSizeStaysClean) {
    runRounds([](Rng& rng) {
        auto shuffled = [&](std::vector<UInt32> blocks) {
            for (size_t i = blocks.size(); i > 1; --i) std::swap(blocks[i - 1], blocks[size_t(rng.below(int(i)))]);
            return blocks;
        };
        // Short: every rate, mono and stereo, each with every block size in a random order. Long:
        // a few formats drawn at random, each with a random run of block sizes.
        if (!isLongRun()) {
            for (double rate : kSampleRates)
                for (int channels : {1, 2}) ASSERT_NO_FATAL_FAILURE(playBlockSizes(rate, channels, shuffled(kHostBlocks), rng));
            return;
        }
        for (int i = 0; i < 3; ++i) {
            std::vector<UInt32> blocks;
            for (int n = 1 + rng.below(6); n > 0; --n) blocks.push_back(rng.pick(kHostBlocks));
            ASSERT_NO_FATAL_FAILURE(playBlockSizes(rng.pick(kSampleRates), rng.below(2) + 1, blocks, rng));
        }
    });
}

TEST(AudioProcessing, SampleRateChangesWithAndWithoutUninitialising) {
    runRounds([](Rng& rng) {
        const int channels = rng.below(2) + 1;
        Instance unit;
        ASSERT_EQ(unit.setFormat(channels, 44100), 0);
        ASSERT_EQ(unit->initialize(), 0);
        // Short: every rate once, in a random order; long: any sequence.
        std::vector<double> order = kSampleRates;
        for (size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[size_t(rng.below(int(i)))]);
        const int changes = isLongRun() ? 12 : int(order.size());
        for (int i = 0; i < changes; ++i) {
            const double rate = isLongRun() ? rng.pick(kSampleRates) : order[size_t(i)];
            const bool uninitialise = rng.chance(0.5);
            SCOPED_TRACE("change " + std::to_string(i) + " to " + std::to_string(int(rate)) + " Hz" +
                         (uninitialise ? ", uninitialised" : ", while initialised"));
            if (uninitialise) {
                ASSERT_EQ(unit->uninitialize(), 0);
            }
            ASSERT_EQ(unit.setFormat(channels, rate), 0);
            if (uninitialise) {
                ASSERT_EQ(unit->initialize(), 0);
            }

            // The engine runs at the new rate: its dry path lags by the latency reported for it.
            EXPECT_EQ(unit.measureDryDelay(), unit.latencySamples());
            UInt32 block = rng.pick(std::vector<UInt32>{64, 128, 256, 512, 1023});
            Signal out = unit.process(noise(rng, channels, framesFor(unit, block, rng)), block);
            ASSERT_TRUE(isClean(out));
        }
    });
}

} // namespace
} // namespace validation
