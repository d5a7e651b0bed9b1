// The stand-ins are called from the host's threads and the audio thread at once.

#include "platform/standin/audiounit.h"
#include "platform/standin/corefoundation.h"
#include "platform/standin/coreservices.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Four threads each make 2000 balanced retain, copy and release rounds on one string. Racing count
// updates would leave a count other than 1, or copies still alive.
TEST(StandinThreads, RetainAndReleaseFromManyThreadsKeepTheCount) {
    CFIndex before = StandinCFLiveObjectCount();
    CFStringRef shared = CFStringCreateWithCString(nullptr, "shared", kCFStringEncodingUTF8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([shared] {
            for (int i = 0; i < 2000; ++i) {
                CFRetain(shared);
                CFStringRef mine = CFStringCreateCopy(nullptr, shared);
                CFRelease(mine);
                CFRelease(shared);
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(CFGetRetainCount(shared), 1);
    CFRelease(shared);
    // The baseline was taken before the string was created, so objects left by other tests do not
    // matter.
    EXPECT_EQ(StandinCFLiveObjectCount(), before);
}

// Has the property-getter shape; it reports zero bytes and success.
OSStatus answer(void*, AudioUnitPropertyID, AudioUnitScope, AudioUnitElement, void*, UInt32* size) {
    *size = 0;
    return 0;
}

TEST(StandinThreads, RegistriesServeConcurrentCallers) {
    // Each thread owns its own record while sharing the registries, so storage stored under one
    // unit must never be read back under another.
    std::vector<ComponentInstanceRecord> units(4);
    std::vector<std::thread> threads;
    for (auto& unit : units) {
        threads.emplace_back([&unit] {
            StandinAudioUnitRoute route{nullptr, answer, nullptr};
            for (int i = 0; i < 500; ++i) {
                StandinAudioUnitRegister(&unit, &route);
                // The unit's own address is stored as its storage, so a mix-up between threads
                // shows up as another unit's address.
                SetComponentInstanceStorage(&unit, reinterpret_cast<Handle>(&unit));
                UInt32 size = 8;
                EXPECT_EQ(AudioUnitGetProperty(&unit, 0, 0, 0, nullptr, &size), 0);
                EXPECT_EQ(GetComponentInstanceStorage(&unit), reinterpret_cast<Handle>(&unit));
                SetComponentInstanceStorage(&unit, nullptr);
                StandinAudioUnitUnregister(&unit);
            }
        });
    }
    for (auto& t : threads) t.join();
}

} // namespace
