/*
 * Exercises the client base through TestClient. Each test builds a client with
 * createClient<TestClient> and frees it with destroyClient. TestClient records what the base asks
 * of it: buildOrder during construction, processCalls and resetCalls during audio, and
 * midiOutputForHost for MIDI. The MIDI tests call collectMIDIFromUI before each
 * processAudioFromHost, since that call starts the block's output. The editor test holds the
 * graphics slot with tryAcquireGraphics and gives it back with releaseGraphics before shutdown,
 * which destroys the editor.
 */
#include "mivra/client/client.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "testclient.h"

namespace mivra {
namespace {

using testutil::ProcessCall;
using testutil::TestClient;
using testutil::TestClientOptions;

TEST(ClientConstruction, AsksThePlugInForItsPartsInOrder) {
    // The two bytes of extraState become the default preset's state data, which is why its length
    // is checked as 2.
    TestClient* client = createClient<TestClient>(TestClientOptions{.extraState = {7, 8}});
    const std::vector<std::string> order(client->buildOrder.begin(), client->buildOrder.end());
    EXPECT_EQ(order, (std::vector<std::string>{"buildPluginInfo", "buildLegalIO", "buildParameters",
                                               "maxFramesInProcess", "saveState", "buildPresets"}));
    EXPECT_EQ(client->maxInputs(), 2);
    EXPECT_EQ(client->maxOutputs(), 2);
    EXPECT_EQ(client->cachedMaxFrames(), 128);
    // Every parameter built during construction points back at the client that owns it.
    for (int i = 0; i < client->numParams(); ++i) EXPECT_EQ(client->param(i)->client(), client);
    EXPECT_EQ(client->presetBank().numPresets(), 3);
    EXPECT_EQ(client->presetBank().currentPreset(), 0);
    // The default preset carries the default extra state; no preset was applied.
    EXPECT_EQ(client->presetBank().preset(0)->stateData().length(), 2u);
    // The default preset exists, but its state was never loaded into the plug-in during
    // construction.
    EXPECT_TRUE(client->loadedState.empty());
    EXPECT_EQ(client->graphics(), nullptr);
    destroyClient(client);
}

// Until setHostCommand gives the client a host, resize requests return false and the DAW is
// unknown; once the RecordingHost is attached, the answers come from it.
TEST(ClientConstruction, WithoutHostTheEditorQueriesAnswerSafely) {
    TestClient* client = createClient<TestClient>();
    EXPECT_FALSE(client->requestResize(100, 100));
    EXPECT_FALSE(client->notifyResized());
    EXPECT_EQ(client->getDAW(), DAW::unknown);
    std::vector<std::string> log;
    testutil::RecordingHost host(&log);
    client->setHostCommand(&host);
    EXPECT_TRUE(client->requestResize(100, 100));
    EXPECT_EQ(client->getDAW(), DAW::reaper);
    EXPECT_EQ(client->getPluginFormat(), PluginFormat::audioUnit);
    destroyClient(client);
}

// ---- Slicing -------------------------------------------------------------------------------------

// A stereo block whose buffers the test can locate.
struct Block {
    // Each direction has one vector: channel 0 is frames [0, frames) and channel 1 is [frames, 2 *
    // frames), not interleaved.
    explicit Block(int frames) : in(2 * size_t(frames)), out(2 * size_t(frames)) {
        inputs[0] = in.data();
        inputs[1] = in.data() + frames;
        outputs[0] = out.data();
        outputs[1] = out.data() + frames;
    }
    std::vector<float> in, out;
    float* inputs[2];
    float* outputs[2];
};

// slices lists the frame count of each process call, in order; an empty list means process was
// never called.
struct SliceRow {
    const char* why;
    int maxFramesInProcess;
    int resetMaxFrames; // 0: no reset
    int blockFrames;
    bool doNotSplit;
    std::vector<int> slices;
};

// The test client accepts 1 in 1 out and 2 in 2 out, in that order.
TEST(ClientLegalIO, ExactAndHoldingConfigurations) {
    // exact is what findLegalIO returns and holding is what legalIOHolding returns, each given as
    // the input channel count of the configuration found.
    struct Row { int inputs, outputs, exact, holding; const char* why; };
    // -1: no configuration; otherwise the number of channels of the one found (both sides).
    const Row rows[] = {
        {1, 1, 1, 1, "an exact configuration"},
        {2, 2, 2, 2, "the other exact one"},
        {-1, 2, 2, 2, "a count not known yet matches any"},
        {-1, -1, 1, 1, "nothing known: the first"},
        {1, 2, -1, 2, "mono in, stereo out: only the stereo one holds it"},
        {0, 1, -1, 1, "an unconnected input: the first that holds it"},
        {2, 1, -1, 2, "stereo in, mono out"},
        {3, 2, -1, -1, "more channels than any configuration"},
    };
    TestClient* client = createClient<TestClient>();
    // A null result maps to -1, so the rows can write "no configuration" as a number.
    auto channels = [](const LegalIO* io) { return io == nullptr ? -1 : io->numInputChannels; };
    for (const Row& r : rows) {
        EXPECT_EQ(channels(client->findLegalIO(r.inputs, r.outputs)), r.exact) << r.why;
        EXPECT_EQ(channels(client->legalIOHolding(r.inputs, r.outputs)), r.holding) << r.why;
    }
    destroyClient(client);
}

TEST(ClientSlicing, BlocksAreCutIntoSlices) {
    const SliceRow rows[] = {
        {"300 frames with a limit of 128", 128, 1024, 300, false, {128, 128, 44}},
        {"exactly the limit", 128, 1024, 256, false, {128, 128}},
        {"an empty block is not processed", 128, 1024, 0, false, {}},
        {"an empty block whole is processed once", 128, 1024, 0, true, {0}},
        {"no limit: whole", 0, 1024, 300, false, {300}},
        {"doNotSplit within what reset gave: whole", 128, 1024, 100, true, {100}},
        {"doNotSplit beyond what reset gave is still cut", 128, 1024, 300, true, {128, 128, 44}},
        {"no limit beyond what reset gave is still cut", 0, 256, 600, false, {256, 256, 88}},
        {"host block limit below the plug-in's", 128, 64, 100, false, {64, 36}},
    };
    for (const SliceRow& r : rows) {
        // A fresh client for each row, so processCalls holds only this row's block.
        TestClient* client = createClient<TestClient>(TestClientOptions{.maxFrames = r.maxFramesInProcess});
        // The host's maximum also caps the slices. With no plug-in limit and 256 from reset, 600
        // frames become 256, 256 and 88.
        if (r.resetMaxFrames) client->resetFromHost(44100, r.resetMaxFrames, 2, 2);
        Block block(r.blockFrames);
        // The fields are tempo 140, time 1000 samples and playing, as the checks below read them.
        TimeInfo info{140.0, 1000, true};
        client->processAudioFromHost(block.inputs, 2, block.outputs, 2, r.blockFrames, info, r.doNotSplit);

        std::vector<int> frames;
        // Each slice's time is the block's time plus the frames before it: 1000, 1128, 1256 for
        // slices of 128, 128 and 44.
        int64_t expectedTime = 1000;
        int offset = 0;
        for (const ProcessCall& c : client->processCalls) {
            frames.push_back(c.frames);
            EXPECT_EQ(c.info.timeInSamples, expectedTime) << r.why;
            EXPECT_EQ(c.info.tempo, 140.0) << r.why;
            EXPECT_TRUE(c.info.hostIsPlaying) << r.why;
            // The slices point into the host's own buffers at the running offset, so no copy sits
            // between the host and process.
            EXPECT_EQ(c.input0, block.in.data() + offset) << r.why;
            EXPECT_EQ(c.output0, block.out.data() + offset) << r.why;
            expectedTime += c.frames;
            offset += c.frames;
        }
        EXPECT_EQ(frames, r.slices) << r.why;
        // Only a block cut into several slices is checked. Channel 1 starts at blockFrames and
        // ends advanced by the whole block, e.g. 300 + 300 = 600.
        if (!r.slices.empty() && r.slices.size() > 1) {
            // The caller's pointer arrays were advanced in place, both channels.
            EXPECT_EQ(block.inputs[1], block.in.data() + r.blockFrames + r.blockFrames);
            EXPECT_EQ(block.outputs[1], block.out.data() + r.blockFrames + r.blockFrames);
        }
        destroyClient(client);
    }
}

// Reset receives the smaller of the two limits, and a plug-in limit of 0 passes the host's on:
// 128/1024 gives 128, 128/64 gives 64, 0/1024 gives 1024.
TEST(ClientSlicing, ResetIsGivenAtMostTheSliceLimit) {
    struct Row { int pluginLimit; int hostMax; int expected; };
    const Row rows[] = {{128, 1024, 128}, {128, 64, 64}, {0, 1024, 1024}, {128, 128, 128}};
    for (const Row& r : rows) {
        TestClient* client = createClient<TestClient>(TestClientOptions{.maxFrames = r.pluginLimit});
        client->resetFromHost(48000, r.hostMax, 1, 1);
        ASSERT_EQ(client->resetCalls.size(), 1u);
        EXPECT_EQ(client->resetCalls[0].maxFrames, r.expected);
        EXPECT_EQ(client->resetCalls[0].sampleRate, 48000);
        EXPECT_EQ(client->resetCalls[0].numInputs, 1);
        destroyClient(client);
    }
}

// ---- MIDI ----------------------------------------------------------------------------------------

TEST(ClientMidi, MessagesSentDuringSlicesReachTheHostAtBlockOffsets) {
    TestClient* client = createClient<TestClient>(TestClientOptions{.sendsMIDI = true});
    client->resetFromHost(44100, 512, 2, 2);
    int slice = 0;
    // onProcess runs once per slice, so slice counts the slices of this block.
    client->onProcess = [&](TestClient& c, int) {
        // The 300-frame block is cut after 128 frames, so offset 10 in the second slice is 138 in
        // the block.
        if (slice == 1) c.sendMIDIMessage(MidiMessage{10, 0x90, 60, 100}); // second slice, offset 10
        if (slice == 0) c.sendMIDIMessage(MidiMessage{200, 0x80, 61, 0});  // beyond the first slice
        ++slice;
    };
    Block block(300);
    // collectMIDIFromUI comes before each block because it starts the block's MIDI output.
    client->collectMIDIFromUI();
    client->processAudioFromHost(block.inputs, 2, block.outputs, 2, 300, TimeInfo{}, false);
    ASSERT_EQ(client->midiOutputForHost().length(), 2u);
    EXPECT_EQ(client->midiOutputForHost()[0].offset, 138);
    EXPECT_EQ(client->midiOutputForHost()[0].data1, 60);
    EXPECT_EQ(client->midiOutputForHost()[1].offset, 200); // stayed queued until its slice
    EXPECT_EQ(client->midiOutputForHost()[1].data1, 61);

    // A message due after the block waits for the next block, at an offset relative to it.
    slice = 5;
    client->onProcess = [&](TestClient& c, int) {
        if (slice++ == 5) c.sendMIDIMessage(MidiMessage{150, 0x90, 62, 1});
    };
    Block second(100);
    client->collectMIDIFromUI();
    client->processAudioFromHost(second.inputs, 2, second.outputs, 2, 100, TimeInfo{}, false);
    EXPECT_EQ(client->midiOutputForHost().length(), 0u);
    // The third block sends nothing new; only the message left queued from the second comes out.
    client->onProcess = nullptr;
    Block third(100);
    client->collectMIDIFromUI();
    client->processAudioFromHost(third.inputs, 2, third.outputs, 2, 100, TimeInfo{}, false);
    ASSERT_EQ(client->midiOutputForHost().length(), 1u);
    EXPECT_EQ(client->midiOutputForHost()[0].offset, 50);
    destroyClient(client);
}

// Messages from the editor go out in the next block with their own offsets and bytes. The
// following collectMIDIFromUI empties the output list again.
TEST(ClientMidi, EditorMessagesGoOutAtTheNextBlock) {
    TestClient* client = createClient<TestClient>(TestClientOptions{.sendsMIDI = true});
    client->resetFromHost(44100, 512, 2, 2);
    const MidiMessage fromUI[] = {{0, 0xB0, 7, 100}, {3, 0xB0, 7, 90}};
    client->sendMIDIMessagesFromUI(fromUI, 2);
    Block block(64);
    client->collectMIDIFromUI();
    client->processAudioFromHost(block.inputs, 2, block.outputs, 2, 64, TimeInfo{}, false);
    ASSERT_EQ(client->midiOutputForHost().length(), 2u);
    EXPECT_EQ(client->midiOutputForHost()[0].data2, 100);
    EXPECT_EQ(client->midiOutputForHost()[1].offset, 3);
    Block next(64);
    client->collectMIDIFromUI();
    EXPECT_EQ(client->midiOutputForHost().length(), 0u);
    destroyClient(client);
}

// A plug-in built without sendsMIDI aborts on editor MIDI, with a message containing "sends no
// MIDI".
TEST(ClientMidiDeath, EditorMessagesNeedAPlugInThatSendsMidi) {
    TestClient* client = createClient<TestClient>();
    MidiMessage m{};
    EXPECT_DEATH(client->sendMIDIMessagesFromUI(&m, 1), "sends no MIDI");
    destroyClient(client);
}

// ---- Host parameter calls and the editor -----------------------------------------------------------

TEST(ClientHost, ParameterIndicesOutsideTheListAreIgnored) {
    TestClient* client = createClient<TestClient>();
    // Both -1 and numParams are one step outside the valid indices and change nothing; only the
    // kPitch call takes effect.
    client->setParameterFromHost(-1, 0.0f);
    client->setParameterFromHost(client->numParams(), 0.0f);
    client->setParameterFromHost(testutil::kPitch, 1.0f);
    // Normalized 1.0 for pitch reads back as 24.0.
    EXPECT_EQ(client->floatParam(testutil::kPitch).value(), 24.0);
    destroyClient(client);
}

TEST(ClientEditor, IsPublishedToTheAudioThreadAndDestroyedAtShutdown) {
    TestClient* client = createClient<TestClient>();
    // No editor exists yet, so there is nothing to acquire.
    EXPECT_EQ(client->tryAcquireGraphics(), nullptr); // none yet
    IGraphics* editor = client->getOrCreateGraphics();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(client->getOrCreateGraphics(), editor); // once per instance
    EXPECT_EQ(client->tryAcquireGraphics(), editor);
    // While the editor is held, a second acquire returns null instead of waiting, and the audio
    // thread skips it for that block.
    EXPECT_EQ(client->tryAcquireGraphics(), nullptr); // held: skipped this block
    client->releaseGraphics();
    // The counter lives in the client, so it is read after shutdown but before destroyClient frees
    // it.
    int* destroyed = &client->graphicsDestroyed;
    client->shutdown();
    EXPECT_EQ(*destroyed, 1);
    EXPECT_EQ(client->graphics(), nullptr);
    destroyClient(client);
}

} // namespace
} // namespace mivra
