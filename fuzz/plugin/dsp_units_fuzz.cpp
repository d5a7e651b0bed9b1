// Feeds arbitrary sample bit patterns (NaN, infinities, huge values) and host block layouts to the
// codec, the diffusion network and the pitch detector. The units must never read out of bounds or
// hit undefined arithmetic, whatever the signal.
//
// Input: one byte of setup (bit 0: stereo), then blocks of one control byte (frames = low 6 bits
// + 1, bit 6: codec on, bit 7: diffusion amount 0.5 instead of 1.38) followed by the block's
// samples, 4 bytes each, channel after channel.

#include <cstdint>
#include <cstring>
#include <vector>

#include "pdet/roughpitch.h"
#include "plugin/early.h"
#include "plugin/qoa.h"

namespace {
constexpr int kMaxFrames = 64;
constexpr float kRate = 44100.0f;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int channels = (data[0] & 1) ? 2 : 1;
    data += 1;
    size -= 1;

    plugin::QOAEncodeDecode codec;
    codec.initialize(channels, kMaxFrames);
    plugin::DorrimEarlyReflections diffusion;
    diffusion.initialize(kRate, 2.0f, kMaxFrames, channels);
    pdet::RoughPitch detector;
    detector.initialize(kRate, kMaxFrames);

    std::vector<float> buffers[2] = {std::vector<float>(kMaxFrames), std::vector<float>(kMaxFrames)};
    float hz[kMaxFrames], confidence[kMaxFrames], latency[kMaxFrames];
    while (size > 0) {
        uint8_t control = data[0];
        data += 1;
        size -= 1;
        int frames = (control & 63) + 1;
        for (int c = 0; c < channels; ++c) {
            for (int i = 0; i < frames; ++i) {
                uint32_t bits = 0;
                size_t n = size < 4 ? size : 4;
                std::memcpy(&bits, data, n);
                data += n;
                size -= n;
                std::memcpy(&buffers[c][size_t(i)], &bits, 4);
            }
        }
        float* ptrs[2] = {buffers[0].data(), buffers[1].data()};
        detector.nextBuffer(ptrs[0], hz, confidence, latency, frames, pdet::PitchDetectionEngine::adaptive);
        codec.nextBuffer(ptrs, frames, 20, (control & 64) != 0);
        diffusion.nextBuffer(ptrs, frames, 1.37f, (control & 128) ? 0.5f : 1.38f);
    }
    return 0;
}
