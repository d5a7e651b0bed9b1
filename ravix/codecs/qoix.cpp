#include "ravix/codecs/qoix.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <lz4.h>

#include "mivra/core/binrange.h"
#include "mivra/core/outofmemory.h"

namespace ravix {

namespace qoix {

namespace {
uint32_t readBE32(const uint8_t* p) { return mivra::loadUint32(p, mivra::Endian::big); }
void writeBE32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24), p[1] = uint8_t(v >> 16), p[2] = uint8_t(v >> 8), p[3] = uint8_t(v);
}
float readBEFloat(const uint8_t* p) {
    uint32_t bits = readBE32(p);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}
} // namespace

bool readHeader(const uint8_t* bytes, int size, qoi_desc* desc, int bitDepth, int minChannels, int maxChannels,
                int maxColourspace, int minSize, int bytesPerSample) {
    if (bytes == nullptr || size < minSize || size < kHeaderSize || std::memcmp(bytes, "qoix", 4) != 0) return false;
    const uint32_t width = readBE32(bytes + 4), height = readBE32(bytes + 8);
    const uint8_t version = bytes[12], channels = bytes[13], depth = bytes[14], colourspace = bytes[15];
    // Wider samples take fewer pixels: no decoded picture is larger than the largest 8-bit one
    // (a forged header would otherwise ask for 3.2 GB of 10-bit RGBA before any data is read).
    const uint32_t maxPixels = kMaxPixels / uint32_t(bytesPerSample);
    if (width == 0 || height == 0 || height >= maxPixels / width || version > 1) return false;
    if (depth != bitDepth || channels < minChannels || channels > maxChannels || colourspace > maxColourspace ||
        bytes[16] != kCompressionNone)
        return false;
    desc->width = width;
    desc->height = height;
    desc->channels = channels;
    desc->bitDepth = depth;
    desc->colourspace = colourspace;
    desc->compression = kCompressionNone;
    desc->pitch = width * channels * uint32_t(bytesPerSample);
    desc->pixelAspectRatio = readBEFloat(bytes + 17);
    desc->dpi = readBEFloat(bytes + 21);
    return true;
}

void writeHeader(uint8_t* out, uint32_t width, uint32_t height, int channels, int bitDepth, int colourspace,
                 int compression, float pixelAspectRatio, float dpi) {
    std::memcpy(out, "qoix", 4);
    writeBE32(out + 4, width);
    writeBE32(out + 8, height);
    out[12] = 1;
    out[13] = uint8_t(channels);
    out[14] = uint8_t(bitDepth);
    out[15] = uint8_t(colourspace);
    out[16] = uint8_t(compression);
    uint32_t bits;
    std::memcpy(&bits, &pixelAspectRatio, 4);
    writeBE32(out + 17, bits);
    std::memcpy(&bits, &dpi, 4);
    writeBE32(out + 21, bits);
}

namespace {

// The most stream bytes that any picture of this header can need: the costliest op of each codec
// for every pixel, one end-of-row op per row, an end op and padding. A larger size field is a
// lie, not a picture.
// Header sizes are outside input: (2^32 - 1)^2 pixels times 6 does not fit in 64 bits, so the
// bound saturates instead.
int64_t maxStreamSize(uint32_t width, uint32_t height, int bitDepth) {
    const uint64_t pixels = uint64_t(width) * height;
    constexpr int64_t kSlack = 64;
    const int64_t perPixel = bitDepth == 10 ? 6 : 5;                   // 48-bit RGBA op; 0xFE + RGBA
    const int64_t perRow = bitDepth == 10 ? 0 : int64_t(height);       // 0xFF per row
    if (pixels > uint64_t((INT64_MAX - perRow - kSlack) / perPixel)) return INT64_MAX;
    return int64_t(pixels) * perPixel + perRow + kSlack;
}

// LZ4 cannot expand one input byte into more than 255 output bytes.
int64_t maxLz4Output(int64_t inputBytes) { return inputBytes * 255 + 255; }

} // namespace
} // namespace qoix

uint8_t* qoix_lz4_decode(const uint8_t* bytes, int size, qoi_desc* desc, int flags, PixelType* type) {
    using namespace qoix;
    *type = NoPixelType;
    if (bytes == nullptr || size <= 24 || !loadFlagsAreValid(flags) || std::memcmp(bytes, "qoix", 4) != 0)
        return nullptr;
    const int channels = bytes[13], depth = bytes[14], colourspace = bytes[15], compression = bytes[16];
    const bool premultiplied = colourspace == kColourspacePremultiplied;
    PixelType result = NoPixelType;
    if (depth == 8 || depth == 10) {
        const SampleDepth d = depth == 8 ? SampleDepth::U8 : SampleDepth::U16;
        switch (channels) {
        case 1: result = makePixelType(ChannelModel::Grey, d); break;
        case 2: result = makePixelType(premultiplied ? ChannelModel::GreyAlphaPremul : ChannelModel::GreyAlpha, d); break;
        case 3: result = makePixelType(ChannelModel::Rgb, d); break;
        case 4: result = makePixelType(premultiplied ? ChannelModel::RgbaPremul : ChannelModel::Rgba, d); break;
        default: return nullptr;
        }
    } else {
        return nullptr;
    }

    const uint8_t* stream = bytes;
    int streamSize = size;
    uint8_t* temporary = nullptr;
    if (compression == kCompressionLz4) {
        if (size < kLz4BlockStart) return nullptr;
        const uint32_t declared = readBE32(bytes + kLz4SizeField);
        if (declared & 0x80000000u) return nullptr;
        // 25 + S in 64 bits, and no larger than this header's picture or this LZ4 block can give.
        const uint32_t width = readBE32(bytes + 4), height = readBE32(bytes + 8);
        if (declared > maxStreamSize(width, height, depth) || declared > maxLz4Output(size - kLz4BlockStart))
            return nullptr;
        const int64_t total = int64_t(kHeaderSize) + declared;
        if (total > INT32_MAX) return nullptr;
        temporary = static_cast<uint8_t*>(mivra::tryMalloc(size_t(total)));
        if (temporary == nullptr) return nullptr;
        std::memcpy(temporary, bytes, kHeaderSize);
        temporary[16] = kCompressionNone;
        const int produced = LZ4_decompress_safe(reinterpret_cast<const char*>(bytes + kLz4BlockStart),
                                                 reinterpret_cast<char*>(temporary + kHeaderSize),
                                                 size - kLz4BlockStart, int(declared));
        if (produced < 0 || uint32_t(produced) != declared) {
            std::free(temporary);
            return nullptr;
        }
        stream = temporary;
        streamSize = int(total);
    } else if (compression != kCompressionNone) {
        return nullptr;
    }

    uint8_t* pixels = nullptr;
    if (depth == 10)
        pixels = qoi10b_decode(stream, streamSize, desc, channels);
    else if (channels <= 2)
        pixels = qoiplane_decode(stream, streamSize, desc, channels);
    else
        pixels = qoix_decode(stream, streamSize, desc, channels);
    std::free(temporary);
    if (pixels != nullptr) *type = result;
    return pixels;
}

} // namespace ravix
