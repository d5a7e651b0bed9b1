// The audio thread hands feedback to an editor that the main thread publishes while audio runs
// and reads from concurrently; a host thread automates parameters meanwhile. The stages last for
// counted blocks, which the audio thread renders however it is scheduled. Whether a read meets a
// record while both run is up to the scheduler (each side only tries the ring's lock), so what the
// reader gets is checked once the other threads are done.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "clientharness.h"
#include "plugin/parameters.h"
#include "testeditor.h"

namespace plugin {
namespace {

TEST(FeedbackThreads, EditorPublishedAndReadWhileAudioRuns) {
    constexpr int kFrames = 128;
    auto* client = mivra::createClient<testutil::ClientWithEditor>();
    client->resetFromHost(44100, kFrames, 2, 2);
    const std::vector<float> left = testutil::noise(kFrames * 200, 0.3f, 1), right = testutil::noise(kFrames * 200, 0.3f, 2);
    std::vector<float> outL(kFrames), outR(kFrames);
    auto render = [&](int block) {
        const size_t at = size_t(block % 200) * kFrames;
        float* ins[2] = {const_cast<float*>(left.data() + at), const_cast<float*>(right.data() + at)};
        float* outs[2] = {outL.data(), outR.data()};
        client->processAudioFromHost(ins, 2, outs, 2, kFrames, {}, false);
    };
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};

    std::thread audio([&] {
        for (int block = 0; !stop.load(); ++block) {
            render(block);
            blocks.fetch_add(1);
        }
    });
    std::thread host([&] {
        for (int i = 0; !stop.load(); ++i) {
            client->setParameterFromHost(param::pitch, float(i % 10) / 10.0f);
            client->setParameterFromHost(param::spectrum, float(i % 2));
            std::this_thread::yield();
        }
    });

    while (blocks.load() < 20) std::this_thread::yield();
    client->getOrCreateGraphics();
    testutil::FeedbackEditor* editor = client->editor();
    // 80 blocks after the editor is there: 10,240 samples, over nine periods of the feedback clock
    // (40 points a second), and each point is handed over (only a shutdown contends for the editor).
    const int published = blocks.load();
    FeedbackData records[testutil::FeedbackEditor::kQueueLength];
    while (blocks.load() < published + 80) {
        editor->queue.readOldestDataAndDropSome(records, std::size(records), 1.0 / 60, 2);
        std::this_thread::yield();
    }
    stop = true;
    audio.join();
    host.join();
    const int64_t received = editor->received.load();
    EXPECT_GE(received, 1) << "no feedback reached the editor while the audio ran";

    // Two points' worth of blocks more, on this thread: the newest record reaches the reader.
    for (int block = 0; block < 20; ++block) render(block);
    ASSERT_GT(editor->received.load(), received);
    const int n = editor->queue.readOldestDataAndDropSome(records, std::size(records), 1.0 / 60, 2);
    ASSERT_GE(n, 1);
    EXPECT_EQ(records[n - 1].sequence, editor->received.load() - 1);
    mivra::destroyClient(client);
}

} // namespace
} // namespace plugin
