// Running out of memory while the plug-in sets itself up for the host (Audio Unit Initialize):
// the host hears kAudio_MemFullError, what the set-up took is freed, and the instance works as a
// fresh one once memory is there again. A set-up on the audio thread, where no caller can hear
// an error, still stops the process.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mivra/au/entrypoints.h"
#include "tests/plugin/refusal.h"
#include "tools/host/auhost.h"
#include "tools/host/render.h"

namespace {

using testutil::bytesInUse;
using testutil::kToneBlock;
using testutil::kToneChannels;
using testutil::kToneRate;
using testutil::Refusing;

host::PluginEntryPoints linkedPlugin() { return {mivraAUComponentFactoryFunction, mivraAUEntryPoint}; }

void configure(host::AudioUnitInstance& unit) { ASSERT_EQ(testutil::configureForTone(unit), 0); }

std::vector<float> render(host::AudioUnitInstance& unit) {
    std::vector<float> out = testutil::renderTone(unit);
    EXPECT_FALSE(out.empty()) << "a call of the render failed";
    return out;
}

TEST(InitializeOutOfMemory, EveryAllocationOfTheSetUpMayFailAndIsReported) {
    // The set-up's allocations, and what a fresh instance renders.
    std::vector<float> expected;
    int setUpAllocations = 0;
    {
        host::AudioUnitInstance unit(linkedPlugin(), host::EntryPath::audioComponent);
        configure(unit);
        {
            Refusing counting(0);
            ASSERT_EQ(unit.initialize(), 0);
            setUpAllocations = Refusing::allocations();
        }
        expected = render(unit);
    }
    ASSERT_GT(setUpAllocations, 10) << "the engine's buffers are set up at Initialize";

    for (int which = 1; which <= setUpAllocations; ++which) {
        host::AudioUnitInstance unit(linkedPlugin(), which % 2 ? host::EntryPath::audioComponent
                                                               : host::EntryPath::componentManager);
        configure(unit);
        const size_t before = bytesInUse();
        {
            Refusing refusing(which);
            EXPECT_EQ(unit.initialize(), kAudio_MemFullError) << "allocation " << which << " refused";
        }
        EXPECT_EQ(bytesInUse(), before) << "allocation " << which << " refused: the set-up was not all freed";
        ASSERT_EQ(unit.initialize(), 0) << "allocation " << which << " refused, then memory again";
        EXPECT_EQ(render(unit), expected) << "allocation " << which << " refused";
    }
}

TEST(InitializeOutOfMemory, ARenderAfterAFailedSetUpSetsTheEngineUpAgain) {
    // A host that renders although Initialize failed, at the settings of an earlier set-up.
    host::AudioUnitInstance fresh(linkedPlugin(), host::EntryPath::audioComponent);
    configure(fresh);
    ASSERT_EQ(fresh.initialize(), 0);
    const std::vector<float> expected = render(fresh);

    host::AudioUnitInstance unit(linkedPlugin(), host::EntryPath::audioComponent);
    configure(unit);
    ASSERT_EQ(unit.initialize(), 0);
    ASSERT_EQ(unit.set(kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, 2 * kToneBlock), 0);
    {
        Refusing refusing(1);
        ASSERT_EQ(unit.initialize(), kAudio_MemFullError);
    }
    ASSERT_EQ(unit.set(kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, kToneBlock), 0);
    EXPECT_EQ(render(unit), expected);
}

TEST(InitializeOutOfMemory, CorvaneHostSaysWhatHappened) {
    host::AudioUnitInstance unit(linkedPlugin(), host::EntryPath::audioComponent);
    std::string error;
    Refusing refusing(1);
    EXPECT_FALSE(host::prepare(unit, int(kToneChannels), int(kToneRate), int(kToneBlock), error));
    EXPECT_EQ(error, "the plug-in ran out of memory setting itself up (status -108)");
}

TEST(InitializeOutOfMemoryDeathTest, ASetUpOnTheAudioThreadStillStops) {
    // Never initialized: the first render sets the engine up on the audio thread.
    host::AudioUnitInstance unit(linkedPlugin(), host::EntryPath::audioComponent);
    configure(unit);
    EXPECT_DEATH(
        {
            Refusing refusing(1);
            render(unit);
        },
        "fatal: out of memory");
}

// Initialize reports running out inside a scope of the host's thread, which closes with the call:
// a set-up the audio thread makes later (here the same thread, after a larger slice was asked
// for) has no caller to hear it and still stops.
TEST(InitializeOutOfMemoryDeathTest, ASetUpOnTheAudioThreadAfterAnInitializeStillStops) {
    host::AudioUnitInstance unit(linkedPlugin(), host::EntryPath::audioComponent);
    configure(unit);
    ASSERT_EQ(unit.initialize(), 0);
    ASSERT_EQ(unit.set(kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, 2 * kToneBlock), 0);
    EXPECT_DEATH(
        {
            Refusing refusing(1);
            render(unit);
        },
        "fatal: out of memory");
}

} // namespace
