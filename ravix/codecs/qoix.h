#pragma once
// QOIX: the system's own lossless picture format. A 25-byte header (multi-byte fields big-endian):
//
//   0  magic "qoix"          13 channels 1..4
//   4  width, not 0          14 bit depth 8 or 10
//   8  height, not 0 and     15 colourspace 0, 1; 2 = premultiplied alpha (8-bit RGB/RGBA only)
//      < 400,000,000/width   16 compression 0 none, 1 LZ4
//  12  version 0 or 1        17 pixel aspect ratio (float32), 21 DPI (float32)
//
// then one codec stream: `qoi10b` for 10-bit samples, `qoiplane` for 8-bit grey (+alpha), `qoix`
// (qoi2avg.cpp) for 8-bit RGB(A). With compression 1, offset 25 holds the stream's size S
// (uint32 below 2^31) and offset 29 one LZ4 block that decompresses to exactly S bytes.
// Every codec predicts from the left and upper neighbours and writes width × height pixels,
// top row first, without padding; pixels that a short stream or an end op leaves undecoded are 0.

#include <cstdint>

#include "ravix/pixeltype.h"

namespace ravix {

struct qoi_desc {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t pitch = 0; // bytes per output row
    uint8_t channels = 0;
    uint8_t bitDepth = 0;
    uint8_t colourspace = 0;
    uint8_t compression = 0;
    float pixelAspectRatio = -1;
    float dpi = -1;
};

namespace qoix {
inline constexpr int kHeaderSize = 25;
inline constexpr int kLz4SizeField = 25; // uncompressed stream size, compression 1
inline constexpr int kLz4BlockStart = 29;
inline constexpr uint32_t kMaxPixels = 400000000;
inline constexpr uint8_t kColourspacePremultiplied = 2;
inline constexpr uint8_t kCompressionNone = 0;
inline constexpr uint8_t kCompressionLz4 = 1;

// Validates the common header fields plus the codec's accepted depth, channel and colourspace
// values and minimum size; fills desc (pitch from `bytesPerSample`) on success.
bool readHeader(const uint8_t* bytes, int size, qoi_desc* desc, int bitDepth, int minChannels, int maxChannels,
                int maxColourspace, int minSize, int bytesPerSample);

// Writes a header into out[0..24].
void writeHeader(uint8_t* out, uint32_t width, uint32_t height, int channels, int bitDepth, int colourspace,
                 int compression, float pixelAspectRatio, float dpi);
} // namespace qoix

// Validates the container, undoes the LZ4 layer and runs the codec. Returns a malloc'ed pixel
// buffer owned by the caller, or null; `type` is the result's pixel type (NoPixelType on failure).
uint8_t* qoix_lz4_decode(const uint8_t* bytes, int size, qoi_desc* desc, int flags, PixelType* type);

// The three codecs; `channels` is the output channel count, 0 = as stored.
uint8_t* qoi10b_decode(const uint8_t* bytes, int size, qoi_desc* desc, int channels);
uint8_t* qoiplane_decode(const uint8_t* bytes, int size, qoi_desc* desc, int channels);
uint8_t* qoix_decode(const uint8_t* bytes, int size, qoi_desc* desc, int channels);

} // namespace ravix
