/*
 * Shared round-trip checks for the QOIX and SQZ codecs, used by both the quick and the long
 * suites. Each check makes a picture from a seed, encodes it with the asset tool's encoder,
 * decodes it with the runtime decoder, and compares the descriptor fields and every pixel byte.
 * forEachQoixCombination lists the parameter sets the format holds and passes each one to a
 * callback, normally checkQoixRoundTrip. checkSqzLosslessRoundTrip uses the decoder's two-call
 * protocol: it first asks for the size with a null output, then decodes into a buffer of exactly
 * that size.
 */
#pragma once
// Round trips through the encoders and decoders, shared by the quick and the long suites.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ravix/codecs/qoix.h"
#include "ravix/codecs/qoix_ops.h"
#include "ravix/codecs/sqz.h"
#include "tools/assets/qoix_encode.h"
#include "tools/assets/sqz_encode.h"
#include "tools/assets/synth_picture.h"

namespace ravix::testutil {

struct Size { int w, h; };
// Odd sizes sit beside 8 × 8, so widths and heights that are not multiples of 8 are covered too.
inline constexpr Size kSmallSizes[] = {{8, 8}, {9, 13}, {37, 23}};
inline constexpr Size kEditorSize = {1152, 828};
// Indexed by scan order 0 to 3, and used only in trace messages.
inline const char* const kScanNames[] = {"raster", "snake", "morton", "hilbert"};

// Precondition: channels is 1 to 4. Colourspace 2 changes the type only for four channels; with
// three channels it falls through to Rgb8.
inline PixelType expectedQoixType(int channels, int depth, int colourspace) {
    static const PixelType eight[] = {Grey8, GreyAlpha8, Rgb8, Rgba8};
    static const PixelType ten[] = {Grey16, GreyAlpha16, Rgb16, Rgba16};
    if (colourspace == 2 && channels == 4) return RgbaPremul8;
    return (depth == 8 ? eight : ten)[channels - 1];
}

// Every (depth, channels, colourspace, lz4) the format holds.
template <typename F>
void forEachQoixCombination(F f) {
    // Colourspace 2 is kept only for 8 bits with 3 or 4 channels. Of the 2 × 4 × 3 × 2 = 48 loop
    // passes, 6 depth/channel pairs × 2 compressions = 12 are skipped, so f runs 36 times.
    for (int depth : {8, 10})
        for (int channels = 1; channels <= 4; ++channels)
            for (int colourspace = 0; colourspace <= 2; ++colourspace)
                for (bool lz4 : {false, true})
                    if (colourspace != 2 || (depth == 8 && channels >= 3)) f(depth, channels, colourspace, lz4);
}

inline void checkQoixRoundTrip(Size size, int depth, int channels, int colourspace, bool lz4) {
    SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h) + " depth " + std::to_string(depth) +
                 " channels " + std::to_string(channels) + " colourspace " + std::to_string(colourspace) +
                 (lz4 ? " lz4" : ""));
    assets::QoixOptions o;
    o.bitDepth = depth, o.colourspace = colourspace, o.lz4 = lz4;
    // Values other than the defaults show that the aspect ratio and dpi header fields survive the
    // round trip.
    o.pixelAspectRatio = 1.5f, o.dpi = 144.0f;
    // The seed differs for each width, channel count and depth. For example, 9 wide, 3 channels
    // and 10 bits give 279 + 21 + 10 = 310.
    const uint32_t seed = uint32_t(size.w * 31 + channels * 7 + depth);
    std::vector<uint8_t> expected, encoded;
    if (depth == 8) {
        expected = assets::synthPicture(size.w, size.h, channels, seed);
        encoded = assets::encodeQoix(expected.data(), size.w, size.h, channels, o);
    } else {
        const auto tenBit = assets::synthPicture16(size.w, size.h, channels, seed, 1023);
        encoded = assets::encodeQoix(tenBit.data(), size.w, size.h, channels, o);
        // The decoder returns 10-bit samples widened to 16 bits. So the expected bytes are the
        // widened values, two per sample in host byte order, laid out the same way the decoded
        // buffer is compared.
        expected.resize(tenBit.size() * 2);
        for (size_t i = 0; i < tenBit.size(); ++i) {
            const uint16_t wide = qoix::widenTenBit(tenBit[i]);
            std::memcpy(&expected[2 * i], &wide, 2);
        }
    }
    ASSERT_FALSE(encoded.empty());
    qoi_desc desc;
    PixelType type = NoPixelType;
    uint8_t* pixels = qoix_lz4_decode(encoded.data(), int(encoded.size()), &desc, 0, &type);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(type, expectedQoixType(channels, depth, colourspace));
    EXPECT_EQ(desc.width, uint32_t(size.w));
    EXPECT_EQ(desc.height, uint32_t(size.h));
    // Rows have no padding. A 37-wide 10-bit RGBA picture has a pitch of 37 × 4 × 2 = 296.
    EXPECT_EQ(desc.pitch, uint32_t(size.w * channels * (depth == 8 ? 1 : 2)));
    EXPECT_EQ(desc.pixelAspectRatio, 1.5f);
    EXPECT_EQ(desc.dpi, 144.0f);
    EXPECT_EQ(0, std::memcmp(pixels, expected.data(), expected.size()));
    // EXPECT failures do not return, so a buffer the decoder handed back is always freed here.
    std::free(pixels);
}

inline void checkSqzLosslessRoundTrip(Size size, int mode, int scan, bool delay) {
    SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h) + " mode " + std::to_string(mode) + " " +
                 kScanNames[scan] + (delay ? " delayed chroma" : ""));
    // Mode 0 is grey with one plane, and mode 1 is three-channel colour.
    const int channels = mode == 0 ? 1 : 3;
    const auto picture = assets::synthPicture(size.w, size.h, channels, uint32_t(size.w + scan));
    assets::SqzOptions o;
    o.colourMode = mode, o.scanOrder = scan, o.chromaDelay = delay;
    const auto encoded = assets::encodeSqz(picture.data(), size.w, size.h, channels, o);
    ASSERT_FALSE(encoded.empty());
    size_t needed = 0;
    SQZ_image_descriptor_t desc;
    // The first call has no output buffer. It only fills needed and desc, and it reports
    // SQZ_BUFFER_TOO_SMALL.
    ASSERT_EQ(SQZ_decode(encoded.data(), nullptr, encoded.size(), &needed, &desc), SQZ_BUFFER_TOO_SMALL);
    EXPECT_EQ(desc.width, uint64_t(size.w));
    EXPECT_EQ(desc.height, uint64_t(size.h));
    EXPECT_EQ(desc.numPlanes, uint64_t(channels));
    // Levels is left at its default, and the descriptor is expected to report the deepest level
    // count the size allows.
    EXPECT_EQ(desc.levels, uint64_t(assets::sqzMaxLevels(size.w, size.h)));
    std::vector<uint8_t> pixels(needed);
    ASSERT_EQ(SQZ_decode(encoded.data(), pixels.data(), encoded.size(), &needed, &desc), SQZ_OK);
    EXPECT_TRUE(pixels == picture);
}

} // namespace ravix::testutil
