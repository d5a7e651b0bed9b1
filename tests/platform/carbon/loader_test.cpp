#include "platform/carbon/audiounit.h"
#include "platform/carbon/corefoundation.h"
#include "platform/carbon/coreservices.h"
#include "platform/standin/audiotoolbox.h"
#include "platform/standin/audiounit.h"
#include "platform/standin/corefoundation.h"
#include "platform/standin/coreservices.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Acquires all four frameworks in a fixed order; the once-only test expects exactly four opens
// from two rounds of this, one for each framework.
void acquireAll() {
    platform::acquireCoreFoundationFunctions();
    platform::acquireCoreServicesFunctions();
    platform::acquireAudioUnitFunctions();
    platform::acquireAudioToolboxFunctions();
}

// Turns any function pointer into void*, so that EXPECT_EQ can compare a loader's bound pointer
// with a linked symbol whose declared type differs.
template <typename F>
void* address(F function) {
    return reinterpret_cast<void*>(function);
}

// The plug-in's loaders and a host that links the stand-ins must reach the same functions, so
// that both sides share one set of objects.
TEST(FrameworkLoaders, BindEveryListedFunctionToTheLibraryTheHostLinks) {
    acquireAll();
// The X-macro expands once for each listed function and uses only its name: the loader's
// platform:: pointer must equal the global symbol the host links, and the name is streamed so that
// a failure says which function differs.
#define EXPECT_SAME_FUNCTION(result, name, parameters) EXPECT_EQ(address(platform::name), address(&::name)) << #name;
    PLATFORM_CF_FUNCTIONS(EXPECT_SAME_FUNCTION)
    PLATFORM_CORESERVICES_FUNCTIONS(EXPECT_SAME_FUNCTION)
    PLATFORM_AUDIOUNIT_FUNCTIONS(EXPECT_SAME_FUNCTION)
    PLATFORM_AUDIOTOOLBOX_FUNCTIONS(EXPECT_SAME_FUNCTION)
#undef EXPECT_SAME_FUNCTION
}

TEST(FrameworkLoadersDeathTest, AcquiringTwiceOpensEachFrameworkOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // the child starts afresh, with nothing loaded
    // The second round must not rebind CFRetain, so the pointer taken after the first round is
    // compared. The child reports its verdict only through its exit code, which is all the parent
    // checks.
    EXPECT_EXIT(
        {
            int before = mivra::SharedLibLoader::librariesOpened();
            acquireAll();
            auto* bound = platform::CFRetain;
            acquireAll();
            platform::acquireCoreFoundationFunctions();
            bool once = mivra::SharedLibLoader::librariesOpened() - before == 4 && platform::CFRetain == bound;
            std::exit(once ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// The replacement library exports AudioUnitGetProperty but not AudioUnitRender, and stderr must
// carry the message naming the absent function.
TEST(FrameworkLoadersDeathTest, AMissingFunctionStopsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            platform::AudioUnitLoader loader(LACKING_AUDIOUNIT_PATH);
            loader.load();
        },
        "lacks the function AudioUnitRender");
}

// A path under /nonexistent cannot be opened, and the fatal message must repeat the exact path
// that was given.
TEST(FrameworkLoadersDeathTest, AMissingFrameworkStopsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            platform::CoreServicesLoader loader("/nonexistent/CoreServices.framework/CoreServices");
            loader.load();
        },
        "cannot open the framework /nonexistent/CoreServices.framework/CoreServices");
}

TEST(FrameworkLoaders, PathsAreTheFrameworksOwnUnderTheBuildRoot) {
    EXPECT_STREQ(platform::CoreFoundationLoader::kPath,
                 CORVANE_STANDIN_ROOT "/System/Library/Frameworks/CoreFoundation.framework/CoreFoundation");
    EXPECT_STREQ(platform::AudioToolboxLoader::kPath,
                 CORVANE_STANDIN_ROOT "/System/Library/Frameworks/AudioToolbox.framework/AudioToolbox");
}

// The rebuilt standard callbacks retain what goes into a collection and release it on removal.
TEST(FrameworkLoaders, StandardCallbackRecordsRetainOnInsertionAndReleaseOnRemoval) {
    platform::acquireCoreFoundationFunctions();
    // Snapshot of the live objects, so that the end of the test can demand that every object made
    // here was freed.
    CFIndex live = StandinCFLiveObjectCount();
    CFStringRef key = platform::CFStringCreateWithCString(nullptr, "name", kCFStringEncodingUTF8);
    CFStringRef value = platform::CFStringCreateWithCString(nullptr, "Choir", kCFStringEncodingUTF8);

    CFMutableDictionaryRef dict = platform::CFDictionaryCreateMutable(
        nullptr, 0, &platform::kCFTypeDictionaryKeyCallBacks, &platform::kCFTypeDictionaryValueCallBacks);
    platform::CFDictionarySetValue(dict, key, value);
    // One reference comes from creation and one is taken by the dictionary's retain callback, for
    // both key and value.
    EXPECT_EQ(CFGetRetainCount(key), 2);
    EXPECT_EQ(CFGetRetainCount(value), 2);
    CFMutableArrayRef array = platform::CFArrayCreateMutable(nullptr, 0, &platform::kCFTypeArrayCallBacks);
    platform::CFArrayAppendValue(array, value);
    // The value is now held by its creator, the dictionary and the array.
    EXPECT_EQ(CFGetRetainCount(value), 3);

    // Releasing the collections must run their release callbacks, which brings key and value back
    // to one reference each.
    platform::CFRelease(dict);
    platform::CFRelease(array);
    EXPECT_EQ(CFGetRetainCount(key), 1);
    EXPECT_EQ(CFGetRetainCount(value), 1);
    platform::CFRelease(key);
    platform::CFRelease(value);
    EXPECT_EQ(StandinCFLiveObjectCount(), live);

    // Version 0 and the CFHash and CFEqual slots show that the records are laid out as the
    // standard callbacks, filled with the loader's bound functions.
    EXPECT_EQ(platform::kCFTypeDictionaryKeyCallBacks.version, 0);
    EXPECT_EQ(address(platform::kCFTypeDictionaryKeyCallBacks.hash), address(platform::CFHash));
    EXPECT_EQ(address(platform::kCFTypeArrayCallBacks.equal), address(platform::CFEqual));
}

} // namespace
