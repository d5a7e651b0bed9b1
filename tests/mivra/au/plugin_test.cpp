// The test plug-in built as a library of its own and loaded as a DAW loads one.

#include <string>

#include "aufixture.h"
#include "mivra/core/frameworkroot.h"
#include "platform/standin/corefoundation.h"

namespace mivra::testutil {
namespace {

TEST_F(AUTest, APluginLibraryLoadsAndRunsThroughItsEntryPointsAlone) {
    host::PluginEntryPoints plugin;
    std::string error;
    ASSERT_TRUE(host::loadPluginLibrary(TEST_PLUGIN_PATH, plugin, error)) << error;
    // Taken after loading, so objects the library makes at load time are not counted against the
    // instances.
    CFIndex live = StandinCFLiveObjectCount();
    for (host::EntryPath path : {host::EntryPath::audioComponent, host::EntryPath::componentManager}) {
        host::AudioUnitInstance unit(plugin, path);
        CFArrayRef presets = nullptr;
        ASSERT_EQ(unit.get(kAudioUnitProperty_FactoryPresets, kAudioUnitScope_Global, 0, presets), 0);
        EXPECT_EQ(CFArrayGetCount(presets), 3) << "the library's objects are the host's objects";
        CFRelease(presets);
        ASSERT_EQ(unit.setParameter(kGain, 0.75f), 0);
        std::vector<std::vector<float>> out;
        ASSERT_EQ(renderBus(unit, 0, 2, 64, 0, out), 0);
    }
    EXPECT_EQ(StandinCFLiveObjectCount(), live);
}

// Both a missing file and a library that exists but lacks the plug-in entry points are refused,
// and the error text names the cause.
TEST(PluginLibrary, ALibraryWithoutTheEntryPointsIsRefusedWithAReason) {
    host::PluginEntryPoints plugin;
    std::string error;
    EXPECT_FALSE(host::loadPluginLibrary("/nonexistent/Plugin.so", plugin, error));
    EXPECT_NE(error.find("/nonexistent/Plugin.so"), std::string::npos) << error;
    EXPECT_FALSE(host::loadPluginLibrary(CORVANE_STANDIN_ROOT "/System/Library/Frameworks/AudioUnit.framework/AudioUnit",
                                         plugin, error));
    EXPECT_NE(error.find("entry points"), std::string::npos) << error;
}

} // namespace
} // namespace mivra::testutil
