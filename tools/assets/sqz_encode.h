#pragma once
// Encoder of SQZ pictures in the four colour modes and scan orders. Grey and YCoCg-R are
// lossless; Oklab and the fixed matrix quantise colour to the integers the decoder turns back
// into the nearest pixel. Any prefix of the result (from 7 bytes on) is a valid, coarser picture.

#include <cstdint>
#include <vector>

namespace ravix::assets {

struct SqzOptions {
    int colourMode = 1; // 0 grey (1-channel input), 1 YCoCg-R, 2 Oklab, 3 fixed matrix (RGB input)
    int levels = 0;     // 0: as many as the size allows (at most 8)
    int scanOrder = 0;  // 0 raster, 1 snake, 2 Morton, 3 Hilbert
    bool chromaDelay = false;
};

// `pixels`: width × height pixels of `channels` bytes (1 for grey, 3 otherwise), no padding.
// Empty when the decoder would refuse the parameters.
std::vector<uint8_t> encodeSqz(const uint8_t* pixels, int width, int height, int channels, const SqzOptions& options);

// The most wavelet levels the decoder accepts for this size (0 when it accepts none).
int sqzMaxLevels(int width, int height);

} // namespace ravix::assets
