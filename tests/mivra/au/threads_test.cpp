// A host reconfiguring and automating an instance on its own thread while the audio thread
// renders: nothing may race, and every render processes (none waits for long nor drops its block).
// The two threads take turns by counters, not by timing: each host round waits until a block was
// rendered after its changes, and the audio thread renders until the host has made its rounds.

#include <atomic>
#include <chrono>
#include <thread>

#include "aufixture.h"
#include "platform/standin/corefoundation.h"

namespace mivra::testutil {
namespace {

OSStatus silentInput(void*, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32, UInt32 frames,
                     AudioBufferList* list) {
    for (UInt32 c = 0; c < list->mNumberBuffers; ++c)
        for (UInt32 i = 0; i < frames; ++i) static_cast<float*>(list->mBuffers[c].mData)[i] = 0.25f;
    return 0;
}

OSStatus countNotify(void* refCon, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32, UInt32,
                     AudioBufferList*) {
    static_cast<std::atomic<int>*>(refCon)->fetch_add(1, std::memory_order_relaxed);
    return 0;
}

void listener(void*, AudioUnit, AudioUnitPropertyID, AudioUnitScope, AudioUnitElement) {}

TEST_F(AUTest, HostCallsDuringRenderingDoNotRace) {
    processingOptions().receivesMIDI = true;
    auto unit = openInstance();
    AURenderCallbackStruct feed{silentInput, nullptr};
    ASSERT_EQ(unit->set(kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, feed), 0);
    constexpr int kHostRounds = 60;
    std::atomic<bool> hostDone{false};
    std::atomic<int> rendered{0}, processedBlocks{0};
    std::atomic<int> notified{0};

    std::thread audio([&] {
        std::vector<float> left(256), right(256);
        for (int block = 0; !hostDone.load() || block < 50; ++block) {
            BufferList out(2);
            out.set(0, left.data(), 256);
            out.set(1, right.data(), 256);
            AudioTimeStamp ts = sampleTime(256.0 * block);
            AudioUnitRenderActionFlags flags = 0;
            OSStatus status = unit->render(&flags, &ts, 0, 256, out.list());
            EXPECT_EQ(status, 0);
            // The input is 0.25 and the test client plays it at some gain, or bypassed as it is:
            // a block left silent was dropped.
            if (left[0] != 0.0f && left[255] != 0.0f) processedBlocks.fetch_add(1);
            rendered.fetch_add(1);
        }
    });

    int expectedResets = 1;
    for (int i = 0; i < kHostRounds; ++i) {
        unit->set(kAudioUnitProperty_SampleRate, kAudioUnitScope_Global, 0, i % 2 ? 48000.0 : 44100.0);
        unit->set(kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, UInt32(i % 3 ? 512 : 1024));
        unit->set(kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, UInt32(i % 5 == 0));
        unit->setParameter(kGain, float(i % 10 + 1) / 10.0f);
        unit->midiEvent(0x90, 60, 100, 0);
        unit->addRenderNotify(countNotify, &notified);
        unit->addPropertyListener(kAudioUnitProperty_SampleRate, listener, nullptr);
        CFTypeRef state = nullptr;
        if (unit->get(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, state) == 0) {
            unit->set(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, state);
            CFRelease(state);
        }
        unit->removeRenderNotify(countNotify, &notified);
        unit->removePropertyListener(kAudioUnitProperty_SampleRate, listener);
        // The rate changes every round: the next block sees it.
        const int before = rendered.load();
        while (rendered.load() < before + 2) std::this_thread::yield();
        if (i > 0) ++expectedResets;
    }
    hostDone = true;
    audio.join();
    EXPECT_EQ(processedBlocks.load(), rendered.load()) << "every block processed";
    EXPECT_GE(clientOf(*unit).hostResets.load(), expectedResets) << "every round's new rate was applied";
}

} // namespace
} // namespace mivra::testutil
