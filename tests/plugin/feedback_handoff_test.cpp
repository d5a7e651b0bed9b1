// Feedback from the engine to an editor: the records arrive about 40 times a second, whatever the
// host's block size, carry the stream's facts, and are dropped (never waited for) while the editor
// flag is held elsewhere.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "clientharness.h"
#include "plugin/parameters.h"
#include "testeditor.h"

namespace plugin {
namespace {

using testutil::ClientWithEditor;
using testutil::FeedbackEditor;

struct EditorClient {
    ClientWithEditor* client = mivra::createClient<ClientWithEditor>();
    FeedbackEditor* editor = nullptr;
    EditorClient() {
        client->getOrCreateGraphics();
        editor = client->editor();
    }
    ~EditorClient() { mivra::destroyClient(client); }
};

std::vector<FeedbackData> drain(FeedbackEditor& editor) {
    std::vector<FeedbackData> records(FeedbackEditor::kQueueLength);
    int n = editor.queue.readOldestDataAndDropSome(records.data(), records.size(), 0.0, FeedbackEditor::kQueueLength);
    records.resize(size_t(n));
    return records;
}

TEST(FeedbackHandOff, FortyRecordsASecondWhateverTheBlockSize) {
    for (int block : {16, 128, 1024}) {
        EditorClient e;
        const testutil::Channels in = {testutil::noise(44100, 0.3f, 3)};
        testutil::render(*e.client, in, 44100, 1024, testutil::fixedBlocks(block));
        // The first point waits for the first analysis frame, about 50 ms in.
        EXPECT_GE(e.editor->received.load(), 38) << block;
        EXPECT_LE(e.editor->received.load(), 41) << block;
    }
}

TEST(FeedbackHandOff, RecordsCarryTheStreamAndTheSpectrum) {
    EditorClient e;
    testutil::setValue(*e.client, param::spectrum, 0);
    const testutil::Channels in = {testutil::noise(24000, 0.3f, 4), testutil::noise(24000, 0.3f, 5)};
    testutil::render(*e.client, in, 48000, 512, testutil::fixedBlocks(512));
    std::vector<FeedbackData> records = drain(*e.editor);
    ASSERT_EQ(records.size(), size_t(FeedbackEditor::kQueueLength));
    int64_t sequence = records.front().sequence;
    for (const FeedbackData& r : records) {
        EXPECT_EQ(r.sampleRate, 48000.0f);
        EXPECT_EQ(r.numChannels, 2);
        EXPECT_FALSE(r.spectrumOn);
        EXPECT_EQ(r.flag, 0);
        EXPECT_EQ(r.sequence, sequence++);
        EXPECT_GE(r.confidence, 0.0f);
        EXPECT_LE(r.confidence, 1.0f);
        for (float level : r.levelsDb) {
            ASSERT_TRUE(std::isfinite(level));
            ASSERT_LT(level, 40.0f);
            ASSERT_GE(level, -140.0f);
        }
    }
}

TEST(FeedbackHandOff, SkippedSilenceSendsTheFloor) {
    EditorClient e;
    const testutil::Channels in = {std::vector<float>(44100, 0.0f)};
    testutil::render(*e.client, in, 44100, 128, testutil::fixedBlocks(128));
    std::vector<FeedbackData> records = drain(*e.editor);
    ASSERT_FALSE(records.empty());
    const FeedbackData& last = records.back();
    EXPECT_EQ(last.confidence, 0.0f);
    for (float level : last.levelsDb) ASSERT_EQ(level, -140.0f);
}

// With the flag taken elsewhere the audio thread neither waits nor sends; once it is given back,
// records flow again.
TEST(FeedbackHandOff, AHeldEditorFlagDropsRecordsWithoutWaiting) {
    EditorClient e;
    const testutil::Channels in = {testutil::noise(22050, 0.3f, 6)};
    ASSERT_NE(e.client->tryAcquireGraphics(), nullptr);
    testutil::render(*e.client, in, 44100, 128, testutil::fixedBlocks(128));
    EXPECT_EQ(e.editor->received.load(), 0);
    e.client->releaseGraphics();
    testutil::render(*e.client, in, 44100, 128, testutil::fixedBlocks(128), false);
    EXPECT_GE(e.editor->received.load(), 19);
}

} // namespace
} // namespace plugin
