// A host block larger than the maximum the host declared is refused with the platform's error
// (too many frames), pulls no input, writes no output and changes nothing: an instance that was
// sent such blocks goes on exactly as a twin that never was.

#include "tests/validation/validation.h"

namespace validation {
namespace {

constexpr float kUntouched = 12345.0f;

TEST(OversizedBlock, IsRefusedWithoutACrashOrAChangeOfState) {
    runRounds([](Rng& rng) {
        const int channels = rng.below(2) + 1;
        const double rate = rng.pick(kSampleRates);
        const UInt32 maximum = rng.pick(std::vector<UInt32>{1, 31, 64, 128, 256, 512, 1024, 4096});
        SCOPED_TRACE(std::to_string(int(rate)) + " Hz, " + std::to_string(channels) + " channels, maximum " +
                     std::to_string(maximum));
        Instance sent, twin;
        for (Instance* unit : {&sent, &twin}) {
            ASSERT_EQ(unit->setFormat(channels, rate), 0);
            ASSERT_EQ(unit->setMaxFrames(maximum), 0);
            ASSERT_EQ((*unit)->initialize(), 0);
        }
        AUPreset preset{rng.below(int(sent.factoryPresets().size())), nullptr};
        for (Instance* unit : {&sent, &twin})
            ASSERT_EQ((*unit)->set(kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0, preset), 0);

        const size_t frames = size_t(rate * (isLongRun() ? 0.5 : 0.1));
        const Signal in = noise(rng, channels, frames);
        Signal outSent = makeSignal(channels, frames), outTwin = makeSignal(channels, frames);
        for (size_t at = 0; at < frames;) {
            if (rng.chance(0.2)) {
                // Too many frames: one more than allowed, twice as many, or far more.
                const UInt32 over = rng.pick(std::vector<UInt32>{maximum + 1, 2 * maximum, maximum + 4096});
                Signal huge = makeSignal(channels, over, kUntouched);
                const int pulls = sent.pulls();
                ASSERT_EQ(sent.renderBlock(huge, huge, 0, over), kAudioUnitErr_TooManyFramesToProcess) << over;
                EXPECT_EQ(sent.pulls(), pulls) << "a refused block pulled its input";
                for (const auto& channel : huge)
                    for (float x : channel) ASSERT_EQ(x, kUntouched) << "a refused block wrote its output";
            }
            const UInt32 block = UInt32(std::min<size_t>(1 + size_t(rng.below(int(maximum))), frames - at));
            ASSERT_EQ(sent.renderBlock(in, outSent, at, block), 0);
            ASSERT_EQ(twin.renderBlock(in, outTwin, at, block), 0);
            at += block;
        }
        EXPECT_TRUE(outSent == outTwin) << "refused blocks changed what came out afterwards";
        EXPECT_EQ(sent.pulls(), twin.pulls());
        EXPECT_EQ(chunkOf(sent.saveState()), chunkOf(twin.saveState()));
        ASSERT_TRUE(isClean(outSent));
    });
}

} // namespace
} // namespace validation
