#pragma once
// Encoder of QOIX pictures: every channel count, bit depth and colourspace the decoder accepts,
// with or without the LZ4 wrapper. Used to make the editor's pictures and by the codec tests.

#include <cstdint>
#include <vector>

namespace ravix::assets {

struct QoixOptions {
    int bitDepth = 8;    // 8 or 10
    int colourspace = 0; // 0, 1; 2 = premultiplied (8-bit, 3 or 4 channels)
    bool lz4 = false;
    float pixelAspectRatio = -1;
    float dpi = -1;
};

// `pixels`: width × height pixels of `channels` interleaved samples, rows top first, no padding;
// bytes at 8 bits, uint16 values 0..1023 at 10 bits. Empty on parameters the format cannot hold.
std::vector<uint8_t> encodeQoix(const void* pixels, int width, int height, int channels, const QoixOptions& options);

} // namespace ravix::assets
