#include "platform/carbon/audiounit.h"
#include "platform/carbon/corefoundation.h"
#include "platform/carbon/coreservices.h"
#include "platform/standin/corefoundation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Hosts may open instances from several threads at once: every caller must find the functions
// bound, and each framework must be opened once. This is the program's only test, so nothing is
// loaded before it starts.
TEST(FrameworkLoaderThreads, ConcurrentFirstAcquiresBindOnceAndCompletely) {
    int before = mivra::SharedLibLoader::librariesOpened();
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&ready] {
            ready.fetch_add(1);
            while (ready.load() < 8) std::this_thread::yield();
            platform::acquireCoreFoundationFunctions();
            platform::acquireCoreServicesFunctions();
            platform::acquireAudioUnitFunctions();
            platform::acquireAudioToolboxFunctions();
            // Usable at once: the last function of each list is bound.
            EXPECT_NE(platform::CFDictionaryGetTypeID, nullptr);
            EXPECT_EQ(platform::CFDictionaryGetTypeID(), CFDictionaryGetTypeID());
            EXPECT_NE(platform::GetComponentInfo, nullptr);
            EXPECT_NE(platform::AudioUnitRender, nullptr);
            EXPECT_NE(platform::AUEventListenerNotify, nullptr);
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(mivra::SharedLibLoader::librariesOpened() - before, 4);
}

} // namespace
