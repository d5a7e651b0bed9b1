// The Corvane library loaded as a DAW loads it, against its client driven directly.

#include <chrono>
#include <string>

#include "platform/standin/corefoundation.h"
#include "plugin/corvaneclient.h"
#include "tests/mivra/au/renderharness.h"

namespace mivra::testutil {
namespace {

// On load failure the EXPECT prints the loader's error and the entry points come back unfilled.
// The first test asserts the factory before using it.
host::PluginEntryPoints corvane() {
    host::PluginEntryPoints plugin;
    std::string error;
    EXPECT_TRUE(host::loadPluginLibrary(CORVANE_PLUGIN_PATH, plugin, error)) << error;
    return plugin;
}

// Pitch +7 st, formant -3 st, delay on: most of the chain is at work.
const std::pair<int, float> kSettings[] = {{1, 0.6458333f}, {2, 0.4375f}, {18, 1.0f}, {23, 0.3f}};

// Renders the same settings and input twice, through the loaded library's Audio Unit adapter and
// through a freshly made client. It requires byte-identical channels for every channel count, rate
// and block size.
TEST(CorvaneAudioUnit, RenderIsBitIdenticalToDrivingTheClientDirectly) {
    host::PluginEntryPoints plugin = corvane();
    ASSERT_NE(plugin.factory, nullptr);
    const size_t frames = 2400;
    const host::EntryPath paths[] = {host::EntryPath::audioComponent, host::EntryPath::componentManager};
    const double rates[] = {44100, 48000, 96000};
    // Neither 127 nor 1024 divides the 2400 frames.
    const UInt32 blocks[] = {1, 127, 128, 300, 1024};
    const Buffers modes[] = {Buffers::separate, Buffers::nullOutputReplacedInput, Buffers::inPlace};
    int run = 0;
    for (int channels = 1; channels <= 2; ++channels) {
        for (double rate : rates) {
            for (UInt32 block : blocks) {
                // Every entry path and buffer mode, spread over the rate and block cases.
                host::EntryPath path = paths[run % 2];
                // Because 2 and 3 are coprime, run % 6 fixes the pair. The 30 runs (2 channel
                // counts × 3 rates × 5 blocks) therefore give each of the 6 path and buffer-mode
                // pairs 5 times.
                Buffers mode = modes[run % 3];
                ++run;
                SCOPED_TRACE(std::to_string(channels) + " channels, " + std::to_string(int(rate)) + " Hz, block " +
                             std::to_string(block) + ", path " + std::to_string(int(path)) + ", buffers " +
                             std::to_string(int(mode)));
                host::AudioUnitInstance unit(plugin, path);
                // Formats are set before initialize, and parameters only after it succeeds.
                setFormats(unit, channels, channels, rate);
                ASSERT_EQ(unit.initialize(), 0);
                for (auto [id, value] : kSettings) ASSERT_EQ(unit.setParameter(UInt32(id), value), 0);
                HostFeed feed;
                feed.mode = mode;
                for (int c = 0; c < channels; ++c) feed.input.push_back(testSignal(c, frames, 7));
                auto viaAdapter = renderThroughAdapter(unit, feed, channels, frames, block);

                // A new client per case keeps state from the previous render out of the expected
                // output. destroyClient frees it before the comparison.
                Client* client = plugin::createCorvaneClient();
                for (auto [id, value] : kSettings) client->setParameterFromHost(id, value);
                auto expected = renderDirectly(*client, feed, channels, frames, block, rate);
                destroyClient(client);
                for (int c = 0; c < channels; ++c) {
                    // frames * 4 is 9600 bytes of floats. memcmp compares bits, so a -0 against a
                    // +0 or differing NaN payloads count as differences.
                    bool same = std::memcmp(viaAdapter[size_t(c)].data(), expected[size_t(c)].data(), frames * 4) == 0;
                    ASSERT_TRUE(same) << "channel " << c;
                }
            }
        }
    }
}

TEST(CorvaneAudioUnit, ListsItsElevenFactoryPresetsAndAppliesTheChosenOne) {
    host::PluginEntryPoints plugin = corvane();
    host::AudioUnitInstance unit(plugin, host::EntryPath::audioComponent);
    CFArrayRef presets = nullptr;
    // The array is released at the end, so the test treats the returned reference as its own.
    ASSERT_EQ(unit.get(kAudioUnitProperty_FactoryPresets, kAudioUnitScope_Global, 0, presets), 0);
    const char* names[] = {"Default",      "Approaching",     "Octaver Support", "Quint Support",
                           "Quart Support", "Broken Radio",   "Lunar Attraction", "Chorusey",
                           "Upper Scale",  "Magical Effect",  "Endless Fall"};
    ASSERT_EQ(CFArrayGetCount(presets), 11);
    for (CFIndex i = 0; i < 11; ++i) {
        auto* preset = static_cast<const AUPreset*>(CFArrayGetValueAtIndex(presets, i));
        char name[64];
        ASSERT_TRUE(CFStringGetCString(preset->presetName, name, sizeof name, kCFStringEncodingUTF8));
        EXPECT_STREQ(name, names[i]);
        // Preset numbers run from 0 to 10, matching each preset's position in the list.
        EXPECT_EQ(preset->presetNumber, i);
    }
    CFRelease(presets);
    // Only the number selects the preset: 2 is "Octaver Support", and a null name is accepted.
    AUPreset octaver{2, nullptr};
    ASSERT_EQ(unit.set(kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0, octaver), 0);
    float pitch = 0;
    ASSERT_EQ(unit.getParameter(1, &pitch), 0);
    // The pitch values here and in kSettings fit a linear ±24 semitone map. (−12 + 24) / 48 =
    // 0.25, and (7 + 24) / 48 = 0.6458333.
    EXPECT_EQ(pitch, 0.25f) << "-12 semitones";
}

TEST(CorvaneAudioUnit, ClassInfoRoundTripsAndCloseReleasesEveryObject) {
    host::PluginEntryPoints plugin = corvane();
    // Both counts are taken before the instances exist. Everything made inside the block must be
    // freed once the block's instances are destroyed.
    CFIndex live = StandinCFLiveObjectCount();
    CFIndex blocks = StandinCFLiveBlockCount();
    {
        host::AudioUnitInstance a(plugin, host::EntryPath::audioComponent);
        AUPreset chorusey{7, nullptr};
        ASSERT_EQ(a.set(kAudioUnitProperty_CurrentPreset, kAudioUnitScope_Global, 0, chorusey), 0);
        // Changing parameter 8 after loading preset 7 makes the state differ from the preset
        // alone.
        ASSERT_EQ(a.setParameter(8, 0.6f), 0);
        CFTypeRef state = nullptr;
        ASSERT_EQ(a.get(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, state), 0);
        host::AudioUnitInstance b(plugin, host::EntryPath::componentManager);
        // The state saved through one entry path is restored through the other.
        ASSERT_EQ(b.set(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, state), 0);
        // Compares parameters 0 to 26, all 27 of them.
        for (UInt32 id = 0; id < 27; ++id) {
            float va = -1, vb = -2;
            ASSERT_EQ(a.getParameter(id, &va), 0);
            ASSERT_EQ(b.getParameter(id, &vb), 0);
            EXPECT_EQ(va, vb) << "parameter " << id;
        }
        CFTypeRef again = nullptr;
        ASSERT_EQ(b.get(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, again), 0);
        // Saving again from b must reproduce a's state exactly.
        EXPECT_TRUE(CFEqual(state, again)) << "identical chunk bytes, name and codes";
        CFRelease(again);
        CFRelease(state);
        std::vector<std::vector<float>> out;
        // A render on the restored unit also counts its rendering allocations in the check below.
        ASSERT_EQ(renderBus(b, 0, 2, 512, 0, out), 0);
    }
    EXPECT_EQ(StandinCFLiveObjectCount(), live);
    EXPECT_EQ(StandinCFLiveBlockCount(), blocks);
}

} // namespace
} // namespace mivra::testutil
