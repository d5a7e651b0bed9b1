/*
 * Tests Image::convertTo between pixel types and row layouts on small hand-built images. rowImage
 * wraps given bytes in a one-row Image whose allocation and data point at one malloc'd block,
 * convertTo changes it in place, and pixelsOf copies the first row back out as samples of a chosen
 * width. The cases pin down the two grey-from-colour formulas, rounding and clamping on the float
 * path, and premultiplication in both directions. They also cover layouts that do or don't force a
 * new block, images with no pixels, and the failing and aborting paths.
 */
#include "ravix/convert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ravix/image.h"

namespace ravix {
namespace {

// An image of one row holding `bytes` as pixels of `type`, laid out without constraints.
Image rowImage(PixelType type, const void* bytes, int width) {
    // Pitch equals the row length and data starts at offset 0 of the block, so the row has no
    // padding and runs top to bottom; layout is left at the Image default.
    Image image;
    const size_t length = size_t(width) * bytesPerPixel(type);
    image.allocation = std::malloc(length);
    std::memcpy(image.allocation, bytes, length);
    image.data = static_cast<uint8_t*>(image.allocation);
    image.type = type;
    image.width = width;
    image.height = 1;
    image.layers = 1;
    image.pitch = int(length);
    image.error = nullptr;
    return image;
}

template <typename T>
std::vector<T> pixelsOf(const Image& image) {
    // Sample count is the row's byte length over sizeof(T); for example a 2-pixel Grey16 row gives
    // 2 x 2 / 2 = 2 uint16_t. Only the first row is read, which is all rowImage builds.
    std::vector<T> out(size_t(image.width) * bytesPerPixel(image.type) / sizeof(T));
    std::memcpy(out.data(), image.data, out.size() * sizeof(T));
    return out;
}

// Grey from colour: red alone on the 8-bit path (both types 8-bit grey or RGB), the average of
// the three channels on the float path, so the same pixel differs between Grey8 and Grey16.
struct GreyCase {
    PixelType from;
    uint8_t rgb[3];
    PixelType to;
    std::vector<uint16_t> expected; // samples of the converted pixel
    const char* why;
};

TEST(PixelConversion, GreyFromColourTakesRedOnTheEightBitPathAndTheAverageOnTheFloatPath) {
    // The float-path numbers scale by 65535/255 = 257: the mean of 10, 20 and 30 is 20, and 20 x
    // 257 = 5140, while 1/765 x 65535 = 85.67 rounds to 86.
    const GreyCase cases[] = {
        {Rgb8, {10, 20, 30}, Grey8, {10}, "8-bit path: red alone"},
        {Rgb8, {10, 20, 30}, GreyAlpha8, {10, 255}, "8-bit path with alpha added"},
        {Rgb8, {0, 255, 255}, Grey8, {0}, "green and blue are not looked at"},
        {Rgba8, {200, 0, 0}, Grey8, {200}, "RGBA source, still red alone"},
        {Rgb8, {255, 255, 255}, Grey16, {65535}, "float path: white"},
        {Rgb8, {0, 0, 1}, Grey16, {86}, "float path: trunc(1/765 x 65535 + 0.5)"},
        {Rgb8, {10, 20, 30}, Grey16, {5140}, "float path: the average, (60 x 65535) / (3 x 255)"},
    };
    for (const GreyCase& c : cases) {
        SCOPED_TRACE(c.why);
        // The fourth byte gives RGBA sources an opaque alpha; for Rgb8 sources rowImage copies
        // only the first three bytes.
        uint8_t pixel[4] = {c.rgb[0], c.rgb[1], c.rgb[2], 255};
        Image image = rowImage(c.from, pixel, 1);
        ASSERT_TRUE(image.convertTo(c.to, 0));
        // Grey16 results are compared as 16-bit samples; 8-bit results are widened to uint16_t so
        // one expected vector serves both.
        if (c.to == Grey16) {
            EXPECT_EQ(pixelsOf<uint16_t>(image), c.expected);
        } else {
            std::vector<uint16_t> got;
            for (uint8_t v : pixelsOf<uint8_t>(image)) got.push_back(v);
            EXPECT_EQ(got, c.expected);
        }
    }
}

TEST(PixelConversion, FloatPathValues) {
    const uint8_t rgb[] = {255, 255, 255, 0, 0, 1};
    Image image = rowImage(Rgb8, rgb, 2);
    ASSERT_TRUE(image.convertTo(Grey16, 0));
    EXPECT_EQ(pixelsOf<uint16_t>(image), (std::vector<uint16_t>{65535, 86})); // 1/765 × 65535 + 0.5

    // 64 with alpha 128 unpremultiplies to 64 x 255 / 128 = 127.5, which the test expects to come
    // out as 128.
    const uint8_t premultiplied[] = {64, 64, 64, 128};
    Image straight = rowImage(RgbaPremul8, premultiplied, 1);
    ASSERT_TRUE(straight.convertTo(Rgba8, 0));
    EXPECT_EQ(pixelsOf<uint8_t>(straight), (std::vector<uint8_t>{128, 128, 128, 128}));

    const uint8_t rgba[] = {255, 128, 0, 128};
    Image back = rowImage(Rgba8, rgba, 1);
    ASSERT_TRUE(back.convertTo(RgbaPremul16, 0));
    // 255/255 × 128/255 × 65535 + 0.5, and so on, in single precision.
    EXPECT_EQ(pixelsOf<uint16_t>(back), (std::vector<uint16_t>{32896, 16513, 0, 32896}));

    // RgbF32 has no alpha, so the colour is unpremultiplied on the way; with alpha 0 the expected
    // red is the stored 200 scaled to 200/255.
    const uint8_t greyAlpha[] = {200, 0};
    Image zeroAlpha = rowImage(GreyAlphaPremul8, greyAlpha, 1);
    ASSERT_TRUE(zeroAlpha.convertTo(RgbF32, 0));
    const auto f = pixelsOf<float>(zeroAlpha);
    EXPECT_FLOAT_EQ(f[0], 200.0f / 255.0f) << "alpha 0 leaves colour undivided";
}

TEST(PixelConversion, FloatSamplesOutsideTheRangeAreClamped) {
    // Two RGBA pixels: values above 1 clamp to 255, below 0 to 0, NaN gives 0, and 0.5 becomes 0.5
    // x 255 + 0.5 = 128.
    const float rgba[] = {2.0f, -1.0f, NAN, 0.5f, 1e30f, -1e30f, INFINITY, -INFINITY};
    Image image = rowImage(RgbaF32, rgba, 2);
    ASSERT_TRUE(image.convertTo(Rgba8, 0));
    EXPECT_EQ(pixelsOf<uint8_t>(image), (std::vector<uint8_t>{255, 0, 0, 128, 255, 0, 255, 0}));

    // Premultiplied colour above alpha divides to more than 1.
    const uint16_t premultiplied[] = {60000, 1000, 0, 30000};
    // Red 60000 over alpha 30000 divides to 2.0, which clamps to 65535; alpha itself is kept at
    // 30000.
    Image over = rowImage(RgbaPremul16, premultiplied, 1);
    ASSERT_TRUE(over.convertTo(Rgba16, 0));
    EXPECT_EQ(pixelsOf<uint16_t>(over)[0], 65535);
    EXPECT_EQ(pixelsOf<uint16_t>(over)[3], 30000);
}

TEST(PixelConversion, EveryTypeToEveryTypeKeepsOpaqueGreys) {
    // A grey ramp with full alpha survives any conversion and the way back to Rgba8.
    std::vector<uint8_t> ramp;
    // Greys 0, 17, ..., 255 give 16 opaque pixels. Equal channels make red alone and the
    // three-channel average agree, and alpha 255 leaves premultiplication unchanged.
    for (int v = 0; v < 256; v += 17) ramp.insert(ramp.end(), {uint8_t(v), uint8_t(v), uint8_t(v), 255});
    const int width = int(ramp.size() / 4);
    for (int from = 0; from < kPixelTypeCount; ++from)
        for (int to = 0; to < kPixelTypeCount; ++to) {
            Image image = rowImage(Rgba8, ramp.data(), width);
            ASSERT_TRUE(image.convertTo(PixelType(from), 0x30)) << from; // rows aligned to 8 bytes
            ASSERT_TRUE(image.convertTo(PixelType(to), 0)) << from << " -> " << to;
            ASSERT_TRUE(image.convertTo(Rgba8, 0));
            ASSERT_EQ(pixelsOf<uint8_t>(image), ramp) << from << " -> " << to;
        }
}

TEST(ConvertTo, LayoutOnlyChangesWhenAlreadyMet) {
    const uint8_t grey[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    Image image = rowImage(Grey8, grey, 8);
    uint8_t* before = image.data;
    // Per the message below, 0x3 asks for a row multiple of 8, which a pitch of 8 already meets,
    // so data stays put and only the recorded layout changes.
    ASSERT_TRUE(image.convertTo(Grey8, LayoutNotFlipped | 0x3));
    EXPECT_EQ(image.data, before) << "a width of 8 meets a row multiple of 8";
    EXPECT_EQ(image.layout, LayoutNotFlipped | 0x3);

    // A border and trailing pixels need room the tight 8-byte row lacks, so the pixels move to a
    // new block; the row's 8 bytes must come through unchanged.
    ASSERT_TRUE(image.convertTo(Grey8, 0x80 | 0x0C)); // border 1, 7 trailing pixels
    EXPECT_NE(image.data, before);
    EXPECT_GE(image.pitch, 1 + 8 + 7);
    EXPECT_EQ(std::memcmp(image.data, grey, 8), 0);
}

TEST(ConvertTo, FlippedLayoutStoresRowsBottomToTop) {
    const uint8_t rows[6] = {1, 1, 2, 2, 3, 3};
    // Three rows stored top to bottom: 1 1, then 2 2, then 3 3.
    Image image;
    image.allocation = std::malloc(6);
    std::memcpy(image.allocation, rows, 6);
    image.data = static_cast<uint8_t*>(image.allocation);
    image.type = Grey8, image.width = 2, image.height = 3, image.layers = 1, image.pitch = 2, image.error = nullptr;
    ASSERT_TRUE(image.convertTo(Grey8, LayoutFlipped));
    // Flipped storage shows as a negative pitch, yet row(y) still counts from the top, so the
    // first samples read back 1, 2, 3.
    EXPECT_LT(image.pitch, 0);
    for (int y = 0; y < 3; ++y) EXPECT_EQ(image.row(y)[0], y + 1);
}

TEST(ConvertTo, ImagesWithoutPixelsTakeTheType) {
    // A default Image has no pixels; convertTo only records the type and layout and reports
    // success.
    Image noData;
    EXPECT_TRUE(noData.convertTo(Rgb16, 0x10));
    EXPECT_EQ(noData.type, Rgb16);
    EXPECT_EQ(noData.layout, 0x10);

    // Pixels but a width of 0: nothing to convert, and the type is still the one asked for.
    const uint8_t grey[1] = {9};
    Image empty = rowImage(Grey8, grey, 1);
    // Width 0 with a live block: no samples to convert, but the type must still change.
    empty.width = 0;
    EXPECT_TRUE(empty.convertTo(RgbaF32, 0));
    EXPECT_EQ(empty.type, RgbaF32);
}

TEST(ConvertTo, Failures) {
    const uint8_t grey[1] = {9};
    Image image = rowImage(Grey8, grey, 1);
    // On failure the type becomes NoPixelType and error names the unsupported conversion, while
    // hasData stays true.
    EXPECT_FALSE(image.convertTo(NoPixelType, 0));
    EXPECT_STREQ(image.error, kErrorUnsupportedConversion);
    EXPECT_EQ(image.type, NoPixelType);
    EXPECT_TRUE(image.hasData()) << "the pixels stay with the image";

    Image noLayers = rowImage(Grey8, grey, 1);
    noLayers.layers = 0;
    // Zero layers with a layout the buffer doesn't meet is reported as an unsupported conversion
    // rather than as success.
    EXPECT_FALSE(noLayers.convertTo(Rgb8, 0x70)); // an alignment it does not meet
    EXPECT_STREQ(noLayers.error, kErrorUnsupportedConversion);
}

TEST(ConvertToDeathTest, TypeOutOfRangeIsAProgrammingError) {
    const uint8_t grey[1] = {9};
    Image image = rowImage(Grey8, grey, 1);
    // An out-of-range type ends the process with a message containing "pixel type" instead of
    // returning false.
    EXPECT_DEATH(image.convertTo(PixelType(18), 0), "pixel type");
}

} // namespace
} // namespace ravix
