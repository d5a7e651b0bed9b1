// A host reconfiguring and automating an instance on its own thread while the audio thread
// renders: nothing may race, and the audio thread never waits.

#include <atomic>
#include <chrono>
#include <thread>

#include "aufixture.h"
#include "platform/standin/corefoundation.h"

namespace mivra::testing {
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
    std::atomic<bool> done{false};
    std::atomic<int> notified{0};

    std::thread audio([&] {
        std::vector<float> left(256), right(256);
        for (int block = 0; block < 1500; ++block) {
            BufferList out(2);
            out.set(0, left.data(), 256);
            out.set(1, right.data(), 256);
            AudioTimeStamp ts = sampleTime(256.0 * block);
            AudioUnitRenderActionFlags flags = 0;
            OSStatus status = unit->render(&flags, &ts, 0, 256, out.list());
            EXPECT_TRUE(status == 0 || status == kAudioUnitErr_TooManyFramesToProcess) << status;
        }
        done = true;
    });

    for (int i = 0; !done; ++i) {
        unit->set(kAudioUnitProperty_SampleRate, kAudioUnitScope_Global, 0, i % 2 ? 48000.0 : 44100.0);
        unit->set(kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, UInt32(i % 3 ? 512 : 1024));
        unit->set(kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, UInt32(i % 5 == 0));
        unit->setParameter(kGain, float(i % 10) / 10.0f);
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
        std::this_thread::sleep_for(std::chrono::microseconds(200)); // a host is busy, not frantic
    }
    audio.join();
    EXPECT_GT(clientOf(*unit).hostResets.load(), 1) << "renders went through and saw new settings";
}

} // namespace
} // namespace mivra::testing
