// ThreadSanitizer: the plug-in with its editor open as a DAW runs it. The audio thread renders a
// sine and hands feedback to the editor, a host thread automates every parameter and loads
// presets, and the main thread ticks and draws the editor, resizes its window and closes and
// reopens it.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "mivra/au/client.h"
#include "mivra/au/entrypoints.h"
#include "mivra/client/params.h"
#include "plugin/parameters.h"
#include "tools/host/auhost.h"
#include "tools/host/editorsession.h"

namespace {

using namespace mivra;

TEST(EditorThreads, AudioFeedbackHostAutomationAndWindowsAtOnce) {
    host::AudioUnitInstance unit({mivraAUComponentFactoryFunction, mivraAUEntryPoint}, host::EntryPath::audioComponent);
    ASSERT_EQ(unit.initialize(), 0);
    AUClient* adapter = nullptr;
    unit.get(kAdapterPointerProperty, kAudioUnitScope_Global, 0, adapter);
    Client& client = adapter->client();
    constexpr int kFrames = 256;
    client.resetFromHost(48000, kFrames, 2, 2);

    auto session = std::make_unique<host::EditorSession>(unit);
    std::string error;
    ASSERT_TRUE(session->open(1.0, error)) << error;

    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0}, changes{0};
    std::thread audio([&] {
        std::vector<float> left(kFrames), right(kFrames), outLeft(kFrames), outRight(kFrames);
        int64_t at = 0;
        while (!stop.load()) {
            for (int i = 0; i < kFrames; ++i)
                left[size_t(i)] = right[size_t(i)] = float(0.5 * std::sin(6.283185307179586 * 1000.0 * double(at + i) / 48000));
            TimeInfo info;
            info.timeInSamples = at;
            float* inputs[] = {left.data(), right.data()}; // advanced in place by the call
            float* outputs[] = {outLeft.data(), outRight.data()};
            client.processAudioFromHost(inputs, 2, outputs, 2, kFrames, info, false);
            at += kFrames;
            blocks.fetch_add(1);
        }
    });
    std::thread automation([&] {
        for (unsigned i = 0; !stop.load(); ++i) {
            client.param(int(i % plugin::param::count))->setFromHost(double(i % 9) / 8.0);
            if (i % 64 == 0) client.presetBank().loadPresetFromHost(int(i / 64) % 4);
            changes.fetch_add(1);
        }
    });
    // Each stage of the window's life lasts until the other two threads have both done some work
    // in it, however the machine schedules them.
    auto stage = [&](int frames) {
        const int blocksBefore = blocks.load(), changesBefore = changes.load();
        for (int frame = 0; frame < frames || blocks.load() < blocksBefore + 4 || changes.load() < changesBefore + 20;
             ++frame) {
            session->move(20 + frame % 500, 30 + frame % 300);
            session->tick(1);
        }
    };
    stage(10);
    session->resize(720, 518);
    stage(10);
    session->close();
    const bool reopened = session->open(1.0, error);
    if (reopened) stage(10);
    stop.store(true);
    audio.join();
    automation.join();
    EXPECT_TRUE(reopened) << error;
    session->tick(1);
    session.reset();
}

} // namespace
