#pragma once
// Rendering a signal through an instance as a host does, and through a client driven directly
// in the same host blocks, for comparing the two bit for bit.

#include <algorithm>
#include <cstring>
#include <vector>

#include "aufixture.h"
#include "mivra/core/fpcontrol.h"

namespace mivra::testutil {

enum class Buffers { separate, nullOutputReplacedInput, inPlace };

// The host side of one rendering run: the input callback hands out the input signal.
struct HostFeed {
    std::vector<std::vector<float>> input;   // whole signal per channel
    std::vector<std::vector<float>> output;  // host output buffers (one block)
    Buffers mode = Buffers::separate;
    size_t position = 0;
    int pulls = 0;

    static OSStatus inputProc(void* refCon, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32, UInt32 frames,
                              AudioBufferList* list) {
        auto* feed = static_cast<HostFeed*>(refCon);
        ++feed->pulls;
        for (UInt32 c = 0; c < list->mNumberBuffers; ++c) {
            const float* source = feed->input[c].data() + feed->position;
            if (feed->mode == Buffers::nullOutputReplacedInput) {
                list->mBuffers[c].mData = const_cast<float*>(source); // the host's own buffer
            } else if (feed->mode == Buffers::inPlace) {
                std::memcpy(feed->output[c].data(), source, frames * 4);
                list->mBuffers[c].mData = feed->output[c].data();
            } else {
                std::memcpy(list->mBuffers[c].mData, source, frames * 4);
            }
        }
        return 0;
    }
};

// Renders `frames` frames in host blocks of `block` and returns the output per channel.
inline std::vector<std::vector<float>> renderThroughAdapter(host::AudioUnitInstance& unit, HostFeed& feed, int channels,
                                                     size_t frames, UInt32 block) {
    std::vector<std::vector<float>> result(size_t(channels), std::vector<float>(size_t{frames}));
    AURenderCallbackStruct callback{HostFeed::inputProc, &feed};
    EXPECT_EQ(unit.set(kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, callback), 0);
    feed.output.assign(size_t(channels), std::vector<float>(block));
    for (size_t at = 0; at < frames; at += block) {
        UInt32 n = UInt32(std::min<size_t>(block, frames - at));
        feed.position = at;
        BufferList out(channels);
        for (int c = 0; c < channels; ++c)
            out.set(c, feed.mode == Buffers::nullOutputReplacedInput ? nullptr : feed.output[size_t(c)].data(), n);
        AudioTimeStamp ts = sampleTime(double(at));
        AudioUnitRenderActionFlags flags = 0;
        EXPECT_EQ(unit.render(&flags, &ts, 0, n, out.list()), 0) << "at frame " << at;
        for (int c = 0; c < channels; ++c) {
            if (out[c].mData == nullptr) {
                ADD_FAILURE() << "no output buffer";
                return result;
            }
            std::memcpy(result[size_t(c)].data() + at, out[c].mData, n * 4);
        }
    }
    return result;
}

// The same signal through `client`, reset as the adapter resets it (frame limit 1024), inside
// the same floating-point scope.
inline std::vector<std::vector<float>> renderDirectly(Client& client, const HostFeed& feed, int channels, size_t frames,
                                                      UInt32 block, double rate) {
    std::vector<std::vector<float>> result(size_t(channels), std::vector<float>(size_t{frames}));
    FPStateGuard fpState;
    client.resetFromHost(float(rate), 1024, channels, channels);
    for (size_t at = 0; at < frames; at += block) {
        int n = int(std::min<size_t>(block, frames - at));
        float* in[2];
        float* out[2];
        for (int c = 0; c < channels; ++c) {
            in[c] = const_cast<float*>(feed.input[size_t(c)].data()) + at;
            out[c] = result[size_t(c)].data() + at;
        }
        client.processAudioFromHost(in, channels, out, channels, n, TimeInfo{}, false);
    }
    return result;
}

} // namespace mivra::testutil
