#include "ravix/codecs/qoix.h"
#include "ravix/codecs/qoix_ops.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/ravix/codecs/round_trip.h"
#include "tools/assets/qoix_encode.h"
#include "tools/assets/synth_picture.h"

namespace ravix {
namespace {

using assets::QoixOptions;

struct Decoded {
    std::unique_ptr<uint8_t, decltype(&std::free)> pixels{nullptr, &std::free};
    qoi_desc desc;
    PixelType type = NoPixelType;
};

Decoded decode(const std::vector<uint8_t>& bytes, int flags = 0) {
    Decoded d;
    d.pixels.reset(qoix_lz4_decode(bytes.data(), int(bytes.size()), &d.desc, flags, &d.type));
    return d;
}

// A header followed by `stream`, for hand-made codec streams.
std::vector<uint8_t> withHeader(uint32_t w, uint32_t h, int channels, int depth, int colourspace,
                                std::vector<uint8_t> stream, int compression = 0) {
    std::vector<uint8_t> bytes(qoix::kHeaderSize);
    qoix::writeHeader(bytes.data(), w, h, channels, depth, colourspace, compression, 1.0f, 72.0f);
    bytes.insert(bytes.end(), stream.begin(), stream.end());
    return bytes;
}

// MSB-first bit stream for hand-made qoi10b streams, padded to at least `minBytes`.
struct Bits {
    std::vector<uint8_t> bytes;
    int used = 8;
    Bits& put(uint32_t v, int n) {
        for (int i = n - 1; i >= 0; --i) {
            if (used == 8) bytes.push_back(0), used = 0;
            bytes.back() |= uint8_t(((v >> i) & 1) << (7 - used++));
        }
        return *this;
    }
    std::vector<uint8_t> done(size_t minBytes = 5) {
        auto out = bytes;
        if (out.size() < minBytes) out.resize(minBytes, 0);
        return out;
    }
};

// ---- round trips ----

TEST(QoixRoundTrip, EveryChannelCountDepthColourspaceAndCompression) {
    for (testutil::Size size : testutil::kSmallSizes)
        testutil::forEachQoixCombination([size](int depth, int channels, int colourspace, bool lz4) {
            testutil::checkQoixRoundTrip(size, depth, channels, colourspace, lz4);
        });
}

TEST(QoixRoundTrip, EditorSizedPictures) {
    // The full sweep at this size runs in the long suite.
    testutil::checkQoixRoundTrip(testutil::kEditorSize, 8, 4, 0, true);
    testutil::checkQoixRoundTrip(testutil::kEditorSize, 8, 1, 0, false);
    testutil::checkQoixRoundTrip(testutil::kEditorSize, 10, 3, 1, true);
}

TEST(QoixRoundTrip, LongRunsAndARunToTheEnd) {
    // Flat pictures exercise the longest run ops and qoiplane's run to the end of the image.
    for (int channels = 1; channels <= 4; ++channels)
        for (int depth : {8, 10}) {
            SCOPED_TRACE(channels * 100 + depth);
            const int w = 300, h = 7;
            std::vector<uint16_t> ten(size_t(w) * h * channels, 700);
            std::vector<uint8_t> eight(size_t(w) * h * channels, 200);
            for (int i = 0; i < channels; ++i) ten[size_t(5 * channels + i)] = 3, eight[size_t(5 * channels + i)] = 3;
            QoixOptions o;
            o.bitDepth = depth;
            const auto encoded = depth == 8 ? assets::encodeQoix(eight.data(), w, h, channels, o)
                                            : assets::encodeQoix(ten.data(), w, h, channels, o);
            const Decoded d = decode(encoded);
            ASSERT_NE(d.pixels, nullptr);
            for (size_t i = 0; i < eight.size(); ++i) {
                if (depth == 8) {
                    ASSERT_EQ(d.pixels.get()[i], eight[i]) << i;
                } else {
                    uint16_t v;
                    std::memcpy(&v, d.pixels.get() + 2 * i, 2);
                    ASSERT_EQ(v, qoix::widenTenBit(ten[i])) << i;
                }
            }
        }
}

TEST(QoixEncoder, RefusesWhatTheDecoderRefuses) {
    const std::vector<uint8_t> pixels(64 * 4, 0);
    QoixOptions premultipliedGrey;
    premultipliedGrey.colourspace = 2;
    EXPECT_TRUE(assets::encodeQoix(pixels.data(), 8, 8, 2, premultipliedGrey).empty());
    QoixOptions twelveBit;
    twelveBit.bitDepth = 12;
    EXPECT_TRUE(assets::encodeQoix(pixels.data(), 8, 8, 3, twelveBit).empty());
    EXPECT_TRUE(assets::encodeQoix(pixels.data(), 8, 8, 5, QoixOptions{}).empty());
}

// ---- container ----

TEST(QoixContainer, RefusesBadHeadersAndCompressionFields) {
    const auto rgb = assets::synthPicture(8, 8, 3, 1);
    const auto good = assets::encodeQoix(rgb.data(), 8, 8, 3, QoixOptions{});
    ASSERT_NE(decode(good).pixels, nullptr);
    struct Case { const char* why; int offset; uint8_t value; };
    const Case cases[] = {
        {"magic", 0, 'Q'},          {"width 0", 7, 0},       {"version 2", 12, 2},   {"channels 0", 13, 0},
        {"channels 5", 13, 5},      {"bit depth 9", 14, 9},  {"colourspace 3", 15, 3}, {"compression 2", 16, 2},
    };
    for (const Case& c : cases) {
        auto bytes = good;
        if (c.offset == 7) bytes[4] = bytes[5] = bytes[6] = 0;
        bytes[size_t(c.offset)] = c.value;
        EXPECT_EQ(decode(bytes).pixels, nullptr) << c.why;
    }
    EXPECT_EQ(decode(std::vector<uint8_t>(good.begin(), good.begin() + 24)).pixels, nullptr) << "24 bytes";
    EXPECT_EQ(decode(good, LoadAsGrey | LoadAsRgb).pixels, nullptr) << "invalid flags";
}

TEST(QoixContainer, HeightMustStayBelowTheLimitOverWidth) {
    // 20000 × 20000 = 400,000,000: refused; 20000 × 19999 passes the header check.
    auto bytes = withHeader(20000, 20000, 1, 8, 0, {0xFF, 0xFF, 0, 0});
    EXPECT_EQ(decode(bytes).pixels, nullptr);
}

TEST(QoixContainer, TenBitPicturesHoldHalfThePixels) {
    // Two bytes a sample: 20000 × 10000 (200,000,000 pixels, 1.6 GB as RGBA) is refused, one row
    // less passes; at 8 bits the same header passes.
    struct Case {
        uint32_t height;
        int depth, bytesPerSample;
        bool accepted;
    };
    for (const Case c : {Case{10000, 10, 2, false}, Case{9999, 10, 2, true}, Case{10000, 8, 1, true}}) {
        const auto bytes = withHeader(20000, c.height, 4, c.depth, 0, {0xFF, 0xFF, 0, 0});
        qoi_desc desc{};
        EXPECT_EQ(qoix::readHeader(bytes.data(), int(bytes.size()), &desc, c.depth, 1, 4, 1, 0, c.bytesPerSample),
                  c.accepted)
            << c.height << " rows at " << c.depth << " bits";
    }
}

TEST(QoixContainer, SizeFieldWithTopBitSetFails) {
    auto bytes = withHeader(8, 8, 3, 8, 0, {0x80, 0, 0, 0, 0x10, 0}, 1);
    EXPECT_EQ(decode(bytes).pixels, nullptr);
}

TEST(QoixContainer, SizeFieldLargerThanAnyPictureOfTheHeaderNeedsIsRefused) {
    // A 31-byte file announcing 2 GiB - 1 of stream for a 1 × 1 picture.
    auto bytes = withHeader(1, 1, 3, 8, 0, {0x7F, 0xFF, 0xFF, 0xFF, 0x00, 0x00}, 1);
    EXPECT_EQ(decode(bytes).pixels, nullptr);
    // Plausible for the picture but more than this LZ4 block can expand to.
    bytes = withHeader(4000, 4000, 3, 8, 0, {0x01, 0x00, 0x00, 0x00, 0x00, 0x00}, 1);
    EXPECT_EQ(decode(bytes).pixels, nullptr);    // The largest header sizes: the bound itself must not overflow (UBSan would stop here).
    for (int depth : {8, 10}) {
        bytes = withHeader(0xFFFFFFFFu, 0xFFFFFFFFu, 3, depth, 0, {0x00, 0x00, 0x10, 0x00, 0x00, 0x00}, 1);
        EXPECT_EQ(decode(bytes).pixels, nullptr) << depth;
    }
}

TEST(QoixContainer, BrokenLz4BlockFails) {
    const auto rgb = assets::synthPicture(37, 23, 4, 3);
    QoixOptions o;
    o.lz4 = true;
    auto bytes = assets::encodeQoix(rgb.data(), 37, 23, 4, o);
    ASSERT_NE(decode(bytes).pixels, nullptr);
    auto shortened = bytes;
    shortened.resize(shortened.size() - 3);
    EXPECT_EQ(decode(shortened).pixels, nullptr);
    auto wrongSize = bytes;
    wrongSize[28] ^= 1; // S one off: the block decompresses to another length
    EXPECT_EQ(decode(wrongSize).pixels, nullptr);
}

TEST(QoixContainer, ColourspaceTwoIsForEightBitColourOnly) {
    EXPECT_EQ(decode(withHeader(8, 8, 2, 8, 2, std::vector<uint8_t>(8, 0))).pixels, nullptr);
    EXPECT_EQ(decode(withHeader(8, 8, 4, 10, 2, std::vector<uint8_t>(8, 0xFF))).pixels, nullptr);
    Decoded d = decode(withHeader(8, 8, 3, 8, 2, {0xF8, 62, 0, 0, 0, 0}));
    ASSERT_NE(d.pixels, nullptr);
    EXPECT_EQ(d.type, Rgb8);
}

// ---- codec cases ----

TEST(Qoiplane, RunToTheEndRepeatsTheFirstPixelEverywhere) {
    // Op 15 with v = 255 before any pixel: luma 0, alpha 255 everywhere.
    Decoded d = decode(withHeader(9, 5, 2, 8, 0, {0xFF, 0xF0, 0, 0}));
    ASSERT_NE(d.pixels, nullptr);
    for (int i = 0; i < 45; ++i) {
        ASSERT_EQ(d.pixels.get()[2 * i], 0);
        ASSERT_EQ(d.pixels.get()[2 * i + 1], 255);
    }
}

TEST(Qoiplane, OpsDecodeAsTabled) {
    // 1 × 6 grey: t=5 (+1), 9 n=2 (+2), 10 0xAB, 11 n=0 Y=0x10 A=0x20 (grey drops A), 12 (repeat), 0 (-4).
    Decoded d = decode(withHeader(6, 1, 1, 8, 0, {0x59, 0x2A, 0xAB, 0xB0, 0x10, 0x20, 0xC0, 0, 0, 0}));
    ASSERT_NE(d.pixels, nullptr);
    const uint8_t expected[] = {1, 3, 0xAB, 0x10, 0x10, 0x0C};
    EXPECT_EQ(0, std::memcmp(d.pixels.get(), expected, 6));
}

TEST(Qoiplane, ShortStreamLeavesTheRestZero) {
    // Seven +3 ops, then a literal op whose byte is missing: the last pixel stays 0.
    // Row 1 predicts (previous + above + 1) / 2: (12 + 3 + 1) / 2 + 3 = 11, ...
    Decoded d = decode(withHeader(4, 2, 1, 8, 0, {0x77, 0x77, 0x77, 0x7A}));
    ASSERT_NE(d.pixels, nullptr);
    const uint8_t expected[] = {3, 6, 9, 12, 11, 12, 14, 0};
    EXPECT_EQ(0, std::memcmp(d.pixels.get(), expected, 8));
}

TEST(QoixCodec, SmallDiffOp0x5AAfterBlack) {
    // 0 101 10 10: dg = 1, bias 2: G = 1, R = 0 + 1 - 2 + 2 = 1, B = 1.
    Decoded d = decode(withHeader(1, 1, 3, 8, 0, {0x5A, 0, 0, 0, 0}));
    ASSERT_NE(d.pixels, nullptr);
    const uint8_t expected[] = {1, 1, 1};
    EXPECT_EQ(0, std::memcmp(d.pixels.get(), expected, 3));
}

TEST(QoixCodec, IndexOfAnEntryNeverWrittenIsTransparentBlack) {
    Decoded d = decode(withHeader(1, 1, 4, 8, 0, {0x80 | 17, 0, 0, 0, 0}));
    ASSERT_NE(d.pixels, nullptr);
    const uint8_t expected[] = {0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(d.pixels.get(), expected, 4));
}

TEST(QoixCodec, EndOfRowLeavesTheRestOfTheRowZero) {
    // Row 0: grey 50, then end of row. Row 1: first pixel predicts from above (50) with dg = 0.
    Decoded d = decode(withHeader(3, 2, 3, 8, 0, {0xFC, 50, 0xFF, 0x4A, 0xF1, 0, 0, 0, 0}));
    ASSERT_NE(d.pixels, nullptr);
    const uint8_t expected[] = {50, 50, 50, 0, 0, 0, 0, 0, 0, 50, 50, 50, 50, 50, 50, 50, 50, 50};
    EXPECT_EQ(0, std::memcmp(d.pixels.get(), expected, sizeof expected));
}

TEST(QoixCodec, PaddingIsNeverReadAsOps) {
    // 0xFC 7 then only padding: the remaining pixels repeat the first.
    Decoded d = decode(withHeader(4, 1, 3, 8, 0, {0xFC, 7, 0x5A, 0x5A, 0x5A, 0x5A}));
    ASSERT_NE(d.pixels, nullptr);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(d.pixels.get()[i], 7);
}

TEST(Qoi10b, TenBitValuesWidenToSixteen) {
    // Grey literal op 11111100 with 1023, then with 512, then the end op.
    const auto stream = Bits().put(0xFC, 8).put(1023, 10).put(0xFC, 8).put(512, 10).put(0xFF, 8).done();
    Decoded d = decode(withHeader(2, 1, 1, 10, 0, stream));
    ASSERT_NE(d.pixels, nullptr);
    uint16_t v[2];
    std::memcpy(v, d.pixels.get(), 4);
    EXPECT_EQ(v[0], 65535);
    EXPECT_EQ(v[1], 32800);
}

TEST(Qoi10b, ColourOpsDecodeAsTabled) {
    // 1 × 5 RGBA, top row (prediction = previous pixel, initially 0, 0, 0, alpha 1023):
    //   11111101 R G B = 100 200 300
    //   10 dg=-2 (s4) dr=1 db=-1 (s3)        -> 99, 198, 297
    //   11101 A += -3 (s5), then 0 dg=5 (s5) dr=-8 db=7 (s4) -> 96, 203, 309, alpha 1020
    //   11110 010: two more repeats
    const auto stream = Bits()
                            .put(0xFD, 8).put(100, 10).put(200, 10).put(300, 10)
                            .put(2, 2).put(0xE, 4).put(1, 3).put(7, 3)
                            .put(0x1D, 5).put(0x1D, 5).put(0, 1).put(5, 5).put(8, 4).put(7, 4)
                            .put(0xF2, 8)
                            .done();
    Decoded d = decode(withHeader(5, 1, 4, 10, 0, stream));
    ASSERT_NE(d.pixels, nullptr);
    const int expected[5][4] = {{100, 200, 300, 1023}, {99, 198, 297, 1023}, {96, 203, 309, 1020},
                                {96, 203, 309, 1020}, {96, 203, 309, 1020}};
    for (int x = 0; x < 5; ++x)
        for (int c = 0; c < 4; ++c) {
            uint16_t v;
            std::memcpy(&v, d.pixels.get() + (x * 4 + c) * 2, 2);
            EXPECT_EQ(v, qoix::widenTenBit(expected[x][c])) << x << "," << c;
        }
}

TEST(Qoi10b, EndOpLeavesTheCurrentRowAndLaterRowsZero) {
    // 2 × 2 grey: literals 100, 200 (row 0 complete), 300, then the end op.
    const auto stream =
        Bits().put(0xFC, 8).put(100, 10).put(0xFC, 8).put(200, 10).put(0xFC, 8).put(300, 10).put(0xFF, 8).done();
    Decoded d = decode(withHeader(2, 2, 1, 10, 0, stream));
    ASSERT_NE(d.pixels, nullptr);
    uint16_t v[4];
    std::memcpy(v, d.pixels.get(), 8);
    EXPECT_EQ(v[0], qoix::widenTenBit(100));
    EXPECT_EQ(v[1], qoix::widenTenBit(200));
    EXPECT_EQ(v[2], 0);
    EXPECT_EQ(v[3], 0);
}

TEST(QoixCodecs, EveryPrefixDecodesWithinTheInput) {
    // A cut stream decodes without reading past its end (ASan) into the whole picture's pixels up
    // to where the data ran out. After that, the 8-bit RGB(A) codec repeats the previous pixel, as
    // it does whenever fewer than 4 bytes remain; the grey and 10-bit codecs leave zeros. A stream
    // shorter than a codec's minimum is refused.
    for (int depth : {8, 10})
        for (int channels = 1; channels <= 4; ++channels) {
            SCOPED_TRACE(std::to_string(depth) + " bits, " + std::to_string(channels) + " channels");
            QoixOptions o;
            o.bitDepth = depth;
            const auto eight = assets::synthPicture(9, 13, channels, 5);
            const auto ten = assets::synthPicture16(9, 13, channels, 5, 1023);
            const auto full = depth == 8 ? assets::encodeQoix(eight.data(), 9, 13, channels, o)
                                         : assets::encodeQoix(ten.data(), 9, 13, channels, o);
            const Decoded whole = decode(full);
            ASSERT_NE(whole.pixels, nullptr);
            const size_t pixelBytes = size_t(channels) * (depth == 10 ? 2 : 1);
            const size_t pixels = 9 * 13;
            const bool repeatsLast = depth == 8 && channels >= 3;
            const size_t shortest = size_t(depth == 8 ? (channels >= 3 ? qoix::kQoixMinSize : qoix::kPlaneMinSize)
                                                      : qoix::kTenBitMinSize);
            size_t lastReached = 0;
            for (size_t n = qoix::kHeaderSize; n <= full.size(); ++n) {
                std::vector<uint8_t> prefix(full.begin(), full.begin() + long(n));
                Decoded d = decode(prefix); // a heap block of exactly n bytes
                if (n < shortest) {
                    EXPECT_EQ(d.pixels, nullptr) << n << " bytes";
                    continue;
                }
                ASSERT_NE(d.pixels, nullptr) << n << " of " << full.size() << " bytes";
                ASSERT_EQ(d.desc.pitch, whole.desc.pitch);
                auto pixel = [&](const Decoded& image, size_t i) { return image.pixels.get() + i * pixelBytes; };
                size_t reached = 0;
                while (reached < pixels && std::memcmp(pixel(d, reached), pixel(whole, reached), pixelBytes) == 0)
                    ++reached;
                // Where decoding stopped, one colour repeats to the end (an alpha op just before
                // the cut still applies to it), or zeros follow.
                const std::vector<uint8_t> zero(pixelBytes, 0);
                const uint8_t* fill = repeatsLast && reached < pixels ? pixel(d, reached) : zero.data();
                for (size_t i = reached; i < pixels; ++i)
                    ASSERT_EQ(std::memcmp(pixel(d, i), fill, pixelBytes), 0)
                        << "pixel " << i << " of a stream cut at " << n << " bytes";
                EXPECT_GE(reached, lastReached) << "a longer prefix decodes no less";
                lastReached = reached;
            }
            EXPECT_EQ(lastReached, pixels) << "the whole stream decodes whole";
        }
}

} // namespace
} // namespace ravix
