// Rendering through the adapter as a host does, compared with driving the client directly.

#include <cstring>
#include <string>

#include "aufixture.h"
#include "renderharness.h"

namespace mivra::testutil {
namespace {

// The same signal through a new test client driven directly.
std::vector<std::vector<float>> renderTestClient(const HostFeed& feed, int channels, size_t frames, UInt32 block,
                                                 double rate, float gain) {
    ProcessingClient* client = createClient<ProcessingClient>(processingOptions());
    client->setParameterFromHost(kGain, gain);
    auto result = renderDirectly(*client, feed, channels, frames, block, rate);
    destroyClient(client);
    return result;
}

TEST_F(AUTest, RenderIsBitIdenticalToDrivingTheClientDirectly) {
    const size_t frames = 2600;
    const float gain = 0.625f; // +6 dB
    const host::EntryPath paths[] = {host::EntryPath::audioComponent, host::EntryPath::componentManager};
    const double rates[] = {44100, 48000, 96000};
    const UInt32 blocks[] = {1, 127, 128, 300, 1024};
    const Buffers modes[] = {Buffers::separate, Buffers::nullOutputReplacedInput, Buffers::inPlace};
    for (host::EntryPath path : paths) {
        for (int channels = 1; channels <= 2; ++channels) {
            for (double rate : rates) {
                for (UInt32 block : blocks) {
                    for (Buffers mode : modes) {
                        SCOPED_TRACE("path " + std::to_string(int(path)) + ", " + std::to_string(channels) +
                                     " channels, " + std::to_string(int(rate)) + " Hz, block " +
                                     std::to_string(block) + ", buffers " + std::to_string(int(mode)));
                        auto unit = openInstance(path);
                        setFormats(*unit, channels, channels, rate);
                        ASSERT_EQ(unit->initialize(), 0);
                        ASSERT_EQ(unit->setParameter(kGain, gain), 0);
                        HostFeed feed;
                        feed.mode = mode;
                        for (int c = 0; c < channels; ++c) feed.input.push_back(testSignal(c, frames));
                        auto viaAdapter = renderThroughAdapter(*unit, feed, channels, frames, block);
                        auto expected = renderTestClient(feed, channels, frames, block, rate, gain);
                        ProcessingClient& client = clientOf(*unit);
                        EXPECT_EQ(client.hostResets.load(), 1);
                        EXPECT_EQ(client.lastHostReset.sampleRate, float(rate));
                        EXPECT_LE(client.largestSlice, 128);
                        for (int c = 0; c < channels; ++c)
                            ASSERT_EQ(std::memcmp(viaAdapter[size_t(c)].data(), expected[size_t(c)].data(), frames * 4),
                                      0)
                                << "channel " << c;
                    }
                }
            }
        }
    }
}

} // namespace
} // namespace mivra::testutil
