/*
 * Checks the constant description that a new client reports, its channel layouts, block limit,
 * tail, latency and editor creation. Each test builds a client through the factory inside a
 * ClientHandle, so the client is destroyed at scope end. The editor tests pass a maker that
 * records which client asked and hands the fake graphics a destruction counter, which lets a test
 * see how many editors were made and freed for one instance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "clientharness.h"
#include "mivra/core/nogc.h"
#include "plugin/corvaneclient.h"
#include "plugin/description.h"
#include "tests/mivra/client/fakegraphics.h"

namespace plugin {
namespace {

TEST(Description, PluginInfoIsTheConstantDescription) {
    testutil::ClientHandle client(createCorvaneClient());
    const mivra::PluginInfo& info = client->pluginInfo();
    EXPECT_EQ(info.vendorName, "Velmor");
    EXPECT_EQ(std::memcmp(info.vendorCode.chars, "Kwox", 4), 0);
    EXPECT_EQ(info.pluginName, "Corvane 2");
    EXPECT_EQ(std::memcmp(info.pluginCode.chars, "@s62", 4), 0);
    // The packed version is compared with 2 << 16, which is 131072.
    EXPECT_EQ(info.packedVersion(), 2 << 16);
    EXPECT_TRUE(info.hasGUI);
    EXPECT_FALSE(info.isSynth || info.receivesMIDI || info.sendsMIDI);
    EXPECT_EQ(info.extraCode, 7);
    EXPECT_EQ(info.vstBundleId, "com.velmor.vst.Corvane--");
    EXPECT_EQ(info.auBundleId, "com.velmor.audiounit.Corvane--");
    EXPECT_EQ(info.aaxBundleId, "com.velmor.aax.Corvane--");
    EXPECT_EQ(info.genericBundleId, "com.velmor.Corvane--");
    EXPECT_EQ(info.factoryBundleId, "com.velmor.Corvane--.factory");
}

TEST(Description, ChannelConfigurationsSliceLimitAndTail) {
    testutil::ClientHandle client(createCorvaneClient());
    ASSERT_EQ(client->numLegalIOs(), 2);
    EXPECT_EQ(client->legalIOs()[0].numInputChannels, 1);
    EXPECT_EQ(client->legalIOs()[0].numOutputChannels, 1);
    EXPECT_EQ(client->legalIOs()[1].numInputChannels, 2);
    EXPECT_EQ(client->legalIOs()[1].numOutputChannels, 2);
    EXPECT_EQ(client->maxFramesInProcess(), 128);
    EXPECT_EQ(client->tailSizeInSeconds(), std::numeric_limits<float>::infinity());
    EXPECT_EQ(client->presetBank().currentPreset(), 0);
}

TEST(Description, LatencyIsComputedInSinglePrecision) {
    struct Row {
        double sampleRate;
        int latency;
    };
    // A NaN rate gives the same 785 samples as 44100, and both a negative rate and a huge one
    // still give finite whole-sample latencies.
    const Row rows[] = {
        {44100, 785}, {48000, 853}, {96000, 1689}, {192000, 3359}, {88200, 1553}, {22050, 403}, {8000, 157},
        // 0.0174 x rate is exactly n + 0.5 in single precision here, just below it in double: the
        // latency follows single precision, as the pitch path does.
        {12500, 237}, {52500, 933}, {102500, 1803}, {112500, 1977},
        // Out-of-range rates run the engine at a sane rate, and the latency follows it.
        {std::numeric_limits<double>::quiet_NaN(), 785}, {-5, 35}, {1e12, 13381},
    };
    testutil::ClientHandle client(createCorvaneClient());
    // One client is asked for every rate in turn, since latencySamples takes the rate as an
    // argument.
    for (const Row& r : rows) EXPECT_EQ(client->latencySamples(r.sampleRate), r.latency) << r.sampleRate;
}

// The client library is built without the editor: a client makes its editor with the maker it was
// created with, once, for itself.
mivra::Client* askedBy = nullptr;
// The fake editor receives this counter's address; the test expects it to read 1 once the client
// is gone.
int editorsDestroyed = 0;
// Recording the asking client lets the test check that the editor is built for that instance; the
// object comes from mallocNew and is left to the client to free.
mivra::IGraphics* makeFakeEditor(mivra::Client& client) {
    askedBy = &client;
    return mivra::mallocNew<mivra::testutil::FakeGraphics>(&editorsDestroyed);
}

TEST(Description, OneEditorPerInstanceReachableByTheAudioThread) {
    {
        testutil::ClientHandle client(createCorvaneClient(makeFakeEditor));
        EXPECT_EQ(client->tryAcquireGraphics(), nullptr) << "none before a host asks for a view";
        mivra::IGraphics* editor = client->getOrCreateGraphics();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(askedBy, client.client);
        // A second request returns the same pointer, so the instance keeps one editor.
        EXPECT_EQ(client->getOrCreateGraphics(), editor);
        // Once the editor exists, acquiring it hands back that same editor, and the acquire is
        // paired with releaseGraphics before the client goes out of scope.
        EXPECT_EQ(client->tryAcquireGraphics(), editor);
        client->releaseGraphics();
    }
    // The closing brace destroyed the client, and with it the editor, exactly once.
    EXPECT_EQ(editorsDestroyed, 1);
}

TEST(Description, WithoutAMakerTheClientHasNoEditor) {
    testutil::ClientHandle client(createCorvaneClient());
    // Without a maker both the create call and the acquire call yield null.
    EXPECT_EQ(client->getOrCreateGraphics(), nullptr);
    EXPECT_EQ(client->tryAcquireGraphics(), nullptr);
}

} // namespace
} // namespace plugin
