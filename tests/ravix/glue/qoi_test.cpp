// QOI fixtures come from the reference encoder; QOIX and SQZ ones from our encoders, here
// loaded through Image::loadFromMemory.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "ravix/image.h"
#include "tools/assets/picture_files.h"
#include "tools/assets/qoix_encode.h"
#include "tools/assets/sqz_encode.h"
#include "tools/assets/synth_picture.h"

namespace ravix {
namespace {

// Wraps assets::encodeQoi so that each case below can build its file inline.
std::vector<uint8_t> qoiFile(const std::vector<uint8_t>& pixels, int w, int h, int channels) {
    return assets::encodeQoi(pixels.data(), w, h, channels);
}

// Despite its name, it loads any format that loadFromMemory recognises; the QOIX and SQZ tests use
// it too.
Image loadQoi(const std::vector<uint8_t>& bytes, int flags = 0) {
    Image image;
    image.loadFromMemory(bytes.data(), bytes.size(), flags);
    return image;
}

TEST(QoiLoading, ChannelsAndFlags) {
    const auto rgba = assets::synthPicture(37, 23, 4, 1);
    const auto rgb = assets::synthPicture(37, 23, 3, 1);
    struct Case { const char* why; std::vector<uint8_t> file; int flags; PixelType type; int pitch; };
    // The pitch follows the output channels at one byte each: grey with alpha, for instance, takes
    // 37 * 2 bytes per row.
    const Case cases[] = {
        {"RGBA as stored", qoiFile(rgba, 37, 23, 4), 0, Rgba8, 37 * 4},
        {"RGB as stored", qoiFile(rgb, 37, 23, 3), 0, Rgb8, 37 * 3},
        {"RGBA dropping alpha", qoiFile(rgba, 37, 23, 4), LoadAsRgb | LoadDropAlpha, Rgb8, 37 * 3},
        {"RGB adding alpha", qoiFile(rgb, 37, 23, 3), LoadAsRgb | LoadAddAlpha, Rgba8, 37 * 4},
        {"RGBA as grey", qoiFile(rgba, 37, 23, 4), LoadAsGrey, GreyAlpha8, 37 * 2},
    };
    for (const Case& c : cases) {
        const Image image = loadQoi(c.file, c.flags);
        ASSERT_EQ(image.error, nullptr) << c.why;
        EXPECT_EQ(image.type, c.type) << c.why;
        EXPECT_EQ(image.pitch, c.pitch) << c.why;
        // QOI carries no resolution, so both fields stay at -1, the unknown value.
        EXPECT_EQ(image.dpi, -1.0f);
        EXPECT_EQ(image.pixelAspectRatio, -1.0f);
    }
    const Image exact = loadQoi(qoiFile(rgba, 37, 23, 4));
    EXPECT_EQ(0, std::memcmp(exact.data, rgba.data(), rgba.size()));
}

TEST(QoiLoading, Failures) {
    const auto rgb = assets::synthPicture(8, 8, 3, 1);
    auto file = qoiFile(rgb, 8, 8, 3);
    EXPECT_STREQ(loadQoi(file, LoadAddAlpha | LoadDropAlpha).error, kErrorInvalidFlags);
    // 16 bytes leave the 14-byte QOI header and only 2 bytes of pixel data, so decoding runs out
    // of input.
    file.resize(16);
    EXPECT_STREQ(loadQoi(file).error, kErrorDecoding);
}

TEST(QoixLoading, HeaderResolutionAndFlags) {
    const auto rgba = assets::synthPicture(9, 13, 4, 2);
    assets::QoixOptions o;
    o.lz4 = true, o.pixelAspectRatio = 2.0f, o.dpi = 300.0f;
    const auto file = assets::encodeQoix(rgba.data(), 9, 13, 4, o);
    // Grey without alpha at 16 bits, gapless: 9 pixels of 2 bytes each give a pitch of 18.
    const Image image = loadQoi(file, LoadAsGrey | LoadDropAlpha | Load16Bit | LayoutGapless | LayoutNotFlipped);
    ASSERT_EQ(image.error, nullptr);
    EXPECT_EQ(image.type, Grey16);
    EXPECT_EQ(image.dpi, 300.0f);
    EXPECT_EQ(image.pixelAspectRatio, 2.0f);
    EXPECT_EQ(image.pitch, 18);
    EXPECT_STREQ(loadQoi(file, LoadPremultiplied | LoadStraightAlpha).error, kErrorInvalidFlags);
    auto broken = file;
    broken[16] = 2;
    EXPECT_STREQ(loadQoi(broken).error, kErrorDecoding);
}

TEST(SqzLoading, PlanesBecomeGreyOrRgbAndFlagsAreCheckedAtConversion) {
    const auto grey = assets::synthPicture(37, 23, 1, 3);
    assets::SqzOptions o;
    o.colourMode = 0;
    // colourMode 0 stores a single plane, which loads as Grey8 and reproduces the input exactly.
    const Image g = loadQoi(assets::encodeSqz(grey.data(), 37, 23, 1, o));
    ASSERT_EQ(g.error, nullptr);
    EXPECT_EQ(g.type, Grey8);
    EXPECT_EQ(0, std::memcmp(g.data, grey.data(), grey.size()));

    const auto rgb = assets::synthPicture(37, 23, 3, 3);
    o.colourMode = 2;
    const auto file = assets::encodeSqz(rgb.data(), 37, 23, 3, o);
    // colourMode 2 stores three planes; asking to add alpha turns them into Rgba8.
    const Image c = loadQoi(file, LoadAsRgb | LoadAddAlpha);
    ASSERT_EQ(c.error, nullptr);
    EXPECT_EQ(c.type, Rgba8);
    EXPECT_EQ(c.dpi, -1.0f);

    // The planes decode first and the flags are checked only when converting them. A conflicting
    // request therefore reports an unsupported conversion rather than invalid flags, and it leaves
    // no pixel type.
    const Image conflicting = loadQoi(file, LoadAsGrey | LoadAsRgb);
    EXPECT_STREQ(conflicting.error, kErrorUnsupportedConversion);
    EXPECT_EQ(conflicting.type, NoPixelType);

    // Bytes 1–2 and 3–4 hold width - 1 and height - 1 big-endian, so this header asks for 7 x 8.
    // The codec's refusal surfaces as an I/O error, not a decoding one.
    std::vector<uint8_t> badHeader = {0xA5, 0, 6, 0, 7, 0, 0};
    EXPECT_STREQ(loadQoi(badHeader).error, kErrorIO) << "width 7 is refused by the codec";
}

} // namespace
} // namespace ravix
