// Rendering through the adapter as a host does, compared with driving the client directly.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "aufixture.h"
#include "renderharness.h"

namespace mivra::testutil {
namespace {

// The same signal through a new test client driven directly.
std::vector<std::vector<float>> renderTestClient(const HostFeed& feed, int channels, size_t frames, UInt32 block,
                                                 double rate, float gain) {
    // Uses the fixture's options and the host-facing setter, so it starts where the adapter's
    // client does; it is destroyed after one run so nothing carries into the next combination.
    ProcessingClient* client = createClient<ProcessingClient>(processingOptions());
    client->setParameterFromHost(kGain, gain);
    auto result = renderDirectly(*client, feed, channels, frames, block, rate);
    destroyClient(client);
    return result;
}

// 2 entry paths, 1 and 2 channels, 3 rates, 5 block sizes and 3 buffer arrangements: 180 runs,
// each on a fresh instance and client.
TEST_F(AUTest, RenderIsBitIdenticalToDrivingTheClientDirectly) {
    // No block size above 1 divides 2600, so the last host block is short: 60 frames with 127, 552
    // with 1024.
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
                        // Enums are printed as integers so a failure names its combination.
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
                        // Both runs read feed.input; only the adapter run uses feed.position and
                        // feed.output.
                        auto viaAdapter = renderThroughAdapter(*unit, feed, channels, frames, block);
                        auto expected = renderTestClient(feed, channels, frames, block, rate, gain);
                        ProcessingClient& client = clientOf(*unit);
                        // Setting the formats, initializing, setting the gain and rendering must
                        // together reset the client exactly once, at the rate narrowed to float as
                        // resetFromHost takes it.
                        EXPECT_EQ(client.hostResets.load(), 1);
                        EXPECT_EQ(client.lastHostReset.sampleRate, float(rate));
                        // At most 128 frames reach the client per call even for host blocks of 300
                        // or 1024, while the direct run takes each block whole, so equality shows
                        // that slicing leaves the output unchanged.
                        EXPECT_LE(client.largestSlice, 128);
                        // memcmp over frames * 4 bytes compares the floats bit for bit; ASSERT
                        // stops at the first differing channel.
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

// A buffer's byte size is the host's word for how much it holds: one shorter than the block, on
// either side, is refused rather than overrun.
TEST_F(AUTest, RenderRefusesBuffersShorterThanTheBlock) {
    constexpr UInt32 frames = 64;
    struct Case {
        const char* what;
        UInt32 outputBytes;     // of the second output buffer
        UInt32 sourceBytes;     // of the buffer the input source hands back (0: it fills ours)
        OSStatus expected;
    };
    const Case cases[] = {
        {"whole buffers", frames * 4, 0, 0},
        {"a longer output buffer", frames * 4 + 64, 0, 0},
        {"an output buffer one sample short", frames * 4 - 4, 0, kAudio_ParamError},
        {"an output buffer that says it holds nothing", 0, 0, kAudio_ParamError},
        {"a source buffer one sample short", frames * 4, frames * 4 - 4, kAudio_ParamError},
        {"a whole source buffer", frames * 4, frames * 4, 0},
    };
    struct Source {
        std::vector<float> own;
        UInt32 bytes;
    };
    // Capture-free, so it converts to the plain callback pointer. With bytes 0 it zero-fills the
    // unit's buffers; otherwise it swaps in its own 64 floats and reports the case's byte size, as
    // a host handing back its own buffer would.
    auto handOwn = [](void* refCon, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32, UInt32 n,
                      AudioBufferList* list) -> OSStatus {
        auto* source = static_cast<Source*>(refCon);
        for (UInt32 c = 0; c < list->mNumberBuffers; ++c) {
            if (source->bytes == 0) {
                std::memset(list->mBuffers[c].mData, 0, n * 4);
            } else {
                list->mBuffers[c].mData = source->own.data();
                list->mBuffers[c].mDataByteSize = source->bytes;
            }
        }
        return 0;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto unit = openInstance();
        setFormats(*unit, 2, 2, 44100);
        ASSERT_EQ(unit->initialize(), 0);
        Source source{std::vector<float>(frames, 0.5f), c.sourceBytes};
        AURenderCallbackStruct callback{handOwn, &source};
        ASSERT_EQ(unit->set(kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, callback), 0);
        // Each output exactly as long as it says, so an overrun is caught where it happens.
        std::vector<float> left(frames), right(std::max<size_t>(1, c.outputBytes / 4));
        BufferList out(2);
        out.set(0, left.data(), frames);
        out[1] = {1, c.outputBytes, right.data()};
        AudioTimeStamp ts = sampleTime(0);
        AudioUnitRenderActionFlags flags = 0;
        EXPECT_EQ(unit->render(&flags, &ts, 0, frames, out.list()), c.expected);
        // A refused render must not reach the client; an accepted one must.
        EXPECT_EQ(clientOf(*unit).processCalls.load() > 0, c.expected == 0);
    }
}

} // namespace
} // namespace mivra::testutil
