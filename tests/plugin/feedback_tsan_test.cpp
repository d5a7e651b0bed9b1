// The audio thread hands feedback to an editor that the main thread publishes while audio runs
// and reads from concurrently; a host thread automates parameters meanwhile.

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
    auto* client = mivra::createClient<testutil::ClientWithEditor>();
    client->resetFromHost(44100, 128, 2, 2);
    const std::vector<float> left = testutil::noise(128 * 200, 0.3f, 1), right = testutil::noise(128 * 200, 0.3f, 2);
    std::atomic<bool> audioDone{false};
    std::atomic<int> blocks{0};

    std::thread audio([&] {
        std::vector<float> outL(128), outR(128);
        for (size_t done = 0; done + 128 <= left.size(); done += 128) {
            float* ins[2] = {const_cast<float*>(left.data() + done), const_cast<float*>(right.data() + done)};
            float* outs[2] = {outL.data(), outR.data()};
            client->processAudioFromHost(ins, 2, outs, 2, 128, {}, false);
            blocks.fetch_add(1);
        }
        audioDone = true;
    });
    std::thread host([&] {
        for (int i = 0; !audioDone; ++i) {
            client->setParameterFromHost(param::pitch, float(i % 10) / 10.0f);
            client->setParameterFromHost(param::spectrum, float(i % 2));
            std::this_thread::yield();
        }
    });

    while (blocks.load() < 20) std::this_thread::yield();
    client->getOrCreateGraphics();
    testutil::FeedbackEditor* editor = client->editor();
    FeedbackData records[testutil::FeedbackEditor::kQueueLength];
    int read = 0;
    while (!audioDone) {
        read += editor->queue.readOldestDataAndDropSome(records, std::size(records), 1.0 / 60, 2);
        std::this_thread::yield();
    }
    audio.join();
    host.join();
    EXPECT_GT(editor->received.load(), 0);
    EXPECT_GT(read, 0);
    mivra::destroyClient(client);
}

} // namespace
} // namespace plugin
