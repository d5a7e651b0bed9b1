// Running out of memory while the plug-in sets itself up for the host (Audio Unit Initialize):
// the host hears kAudio_MemFullError, what the set-up took is freed, and the instance works as a
// fresh one once memory is there again. A set-up on the audio thread, where no caller can hear
// an error, still stops the process.

#include <gtest/gtest.h>
#include <malloc.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "mivra/au/entrypoints.h"
#include "mivra/core/outofmemory.h"
#include "tools/host/auhost.h"
#include "tools/host/render.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

constexpr UInt32 kChannels = 2;
constexpr double kRate = 48000.0;
constexpr UInt32 kBlock = 512;
constexpr int kBlocks = 8;

// Heap bytes in use by the whole process (the test makes no threads).
size_t bytesInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// The hooks: count the allocator's calls, or refuse the one numbered `refuseAt` (from 1).
int allocations = 0;
int refuseAt = 0;
bool countAndRefuse(size_t) { return ++allocations == refuseAt; }

class Refusing {
public:
    explicit Refusing(int which) {
        allocations = 0;
        refuseAt = which;
        mivra::setAllocationRefusal(countAndRefuse);
    }
    ~Refusing() { mivra::setAllocationRefusal(nullptr); }
};

host::PluginEntryPoints linkedPlugin() { return {mivraAUComponentFactoryFunction, mivraAUEntryPoint}; }

// Stereo at 48 kHz in blocks of 512, as corvane-host asks before Initialize.
void configure(host::AudioUnitInstance& unit) {
    const AudioStreamBasicDescription f = host::floatFormat(kChannels, kRate);
    ASSERT_EQ(unit.set(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, f), 0);
    ASSERT_EQ(unit.set(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, f), 0);
    ASSERT_EQ(unit.set(kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, kBlock), 0);
}

// A 440 Hz tone on both channels, pulled block by block.
OSStatus tone(void*, AudioUnitRenderActionFlags*, const AudioTimeStamp* time, UInt32, UInt32 frames,
              AudioBufferList* list) {
    for (UInt32 c = 0; c < list->mNumberBuffers; ++c) {
        auto* out = static_cast<float*>(list->mBuffers[c].mData);
        for (UInt32 i = 0; i < frames; ++i)
            out[i] = float(0.3 * std::sin(2.0 * M_PI * 440.0 * (time->mSampleTime + i) / kRate));
    }
    return 0;
}

// kBlocks blocks of output, both channels one after the other.
std::vector<float> render(host::AudioUnitInstance& unit) {
    AURenderCallbackStruct input{tone, nullptr};
    EXPECT_EQ(unit.set(kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, input), 0);
    std::vector<float> out(size_t(kBlocks) * kBlock * kChannels);
    std::vector<uint64_t> storage(1 + 2 * kChannels); // the count, then two words per buffer
    auto* list = reinterpret_cast<AudioBufferList*>(storage.data());
    list->mNumberBuffers = kChannels;
    for (int b = 0; b < kBlocks; ++b) {
        for (UInt32 c = 0; c < kChannels; ++c)
            list->mBuffers[c] = {1, kBlock * 4, out.data() + (size_t(b) * kChannels + c) * kBlock};
        AudioTimeStamp ts{};
        ts.mSampleTime = double(b) * kBlock;
        ts.mFlags = kAudioTimeStampSampleTimeValid;
        AudioUnitRenderActionFlags flags = 0;
        EXPECT_EQ(unit.render(&flags, &ts, 0, kBlock, list), 0) << "block " << b;
    }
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
            setUpAllocations = allocations;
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
    ASSERT_EQ(unit.set(kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, 2 * kBlock), 0);
    {
        Refusing refusing(1);
        ASSERT_EQ(unit.initialize(), kAudio_MemFullError);
    }
    ASSERT_EQ(unit.set(kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, kBlock), 0);
    EXPECT_EQ(render(unit), expected);
}

TEST(InitializeOutOfMemory, CorvaneHostSaysWhatHappened) {
    host::AudioUnitInstance unit(linkedPlugin(), host::EntryPath::audioComponent);
    std::string error;
    Refusing refusing(1);
    EXPECT_FALSE(host::prepare(unit, int(kChannels), int(kRate), int(kBlock), error));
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

} // namespace
