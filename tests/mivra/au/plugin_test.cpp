// The test plug-in built as a library of its own and loaded as a DAW loads one.

#include <string>

#include "aufixture.h"
#include "platform/standin/corefoundation.h"

namespace mivra::testing {
namespace {

TEST_F(AUTest, APluginLibraryLoadsAndRunsThroughItsEntryPointsAlone) {
    host::PluginEntryPoints plugin;
    std::string error;
    ASSERT_TRUE(host::loadPluginLibrary(TEST_PLUGIN_PATH, plugin, error)) << error;
    CFIndex live = StandinCFLiveObjectCount();
    for (host::EntryPath path : {host::EntryPath::audioComponent, host::EntryPath::componentManager}) {
        host::AudioUnitInstance unit(plugin, path);
        CFArrayRef presets = nullptr;
        ASSERT_EQ(unit.get(kAudioUnitProperty_FactoryPresets, kAudioUnitScope_Global, 0, presets), 0);
        EXPECT_EQ(CFArrayGetCount(presets), 3) << "the library's objects are the host's objects";
        CFRelease(presets);
        ASSERT_EQ(unit.setParameter(kGain, 0.75f), 0);
        std::vector<float> left(64), right(64);
        BufferList out(2);
        out.set(0, left.data(), 64);
        out.set(1, right.data(), 64);
        AudioTimeStamp ts = sampleTime(0);
        AudioUnitRenderActionFlags flags = 0;
        ASSERT_EQ(unit.render(&flags, &ts, 0, 64, out.list()), 0);
    }
    EXPECT_EQ(StandinCFLiveObjectCount(), live);
}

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
} // namespace mivra::testing
