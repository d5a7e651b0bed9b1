/*
 * Tests the loaders that decode embedded pictures into heap OwnedImages. One turns a picture into
 * a 16-bit depth map. Another joins a colour picture with a second picture reduced to alpha, and a
 * third gives the colour picture a constant alpha. The inputs are PNGs written during the test by
 * the ravix encoder, plus one QOIX from the asset encoder, so each expected pixel follows from the
 * bytes the test wrote. Every loaded image is released with destroyFree, and broken inputs must
 * end the process with a specific message.
 */
#include "mivra/graphics/image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "mivra/core/nogc.h"
#include "ravix/glue/png_write.h"
#include "ravix/image.h"
#include "tools/assets/qoix_encode.h"

namespace mivra {
namespace {

// A PNG of our own: `fill` writes row y of a picture of the given type.
std::vector<uint8_t> png(ravix::PixelType type, int w, int h, const std::function<void(uint8_t*, int)>& fill) {
    // The storage is allocated unflipped and gapless, so row(y) is the y-th packed row that fill
    // writes. The Image fields are then set one by one from that storage.
    ravix::Image image;
    ravix::PixelStorage storage =
        ravix::allocatePixelStorage(nullptr, type, w, h, 1, ravix::LayoutNotFlipped | ravix::LayoutGapless, 0, true);
    EXPECT_FALSE(storage.error);
    image.type = type;
    image.data = storage.data;
    image.allocation = storage.allocation;
    image.pitch = storage.pitch;
    image.width = w;
    image.height = h;
    image.layers = 1;
    image.error = nullptr;
    for (int y = 0; y < h; ++y) fill(image.row(y), y);
    std::vector<uint8_t> bytes;
    // The write callback appends each chunk to the vector and returns true, so encoding continues
    // to the end.
    EXPECT_TRUE(ravix::writePng(image, 0, [&](const uint8_t* p, size_t n) {
        bytes.insert(bytes.end(), p, p + n);
        return true;
    }));
    return bytes;
}


// Each depth value is the RGB sum × 257 / 3, with the division last. (10 + 20 + 30) × 257 / 3 =
// 5140, and (1 + 0 + 0) × 257 / 3 = 85. Averaging before scaling would give 0 for the latter. The
// pitch of 6 bytes is 3 two-byte pixels with no margin.
TEST(LoadDepth, EightBitRGBIsTheAverageTimes257) {
    auto bytes = png(ravix::Rgb8, 3, 2, [](uint8_t* row, int y) {
        const uint8_t pixels[2][9] = {{10, 20, 30, 255, 255, 255, 0, 0, 0}, {7, 7, 7, 1, 0, 0, 0, 1, 1}};
        std::memcpy(row, pixels[y], 9);
    });
    OwnedImage<L16>* depth = loadOwnedImageDepth(bytes);
    ASSERT_EQ(depth->width(), 3);
    ASSERT_EQ(depth->height(), 2);
    EXPECT_EQ(depth->pitch(), 6);
    const uint16_t expected[2][3] = {{5140, 65535, 0}, {7 * 257, 257 / 3, 2 * 257 / 3}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(depth->pixel(x, y).l, expected[y][x]) << x << "," << y;
    destroyFree(depth);
}

TEST(LoadDepth, SixteenBitGreyIsKept) {
    // 12345 × x reaches 37036 + 1000 × y + 1, so the test values fill both bytes of each sample.
    auto bytes = png(ravix::Grey16, 4, 3, [](uint8_t* row, int y) {
        for (int x = 0; x < 4; ++x) {
            uint16_t v = uint16_t(1000 * y + 12345 * x + 1);
            std::memcpy(row + 2 * x, &v, 2);
        }
    });
    OwnedImage<L16>* depth = loadOwnedImageDepth(bytes);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(depth->pixel(x, y).l, uint16_t(1000 * y + 12345 * x + 1));
    destroyFree(depth);
}

TEST(LoadDepth, EightBitGreyIsScaledBy257) {
    // 200 × 257 = 51400, so 8-bit grey spreads over the full 16-bit range.
    auto bytes = png(ravix::Grey8, 2, 1, [](uint8_t* row, int) { row[0] = 0, row[1] = 200; });
    OwnedImage<L16>* depth = loadOwnedImageDepth(bytes);
    EXPECT_EQ(depth->pixel(0, 0).l, 0);
    EXPECT_EQ(depth->pixel(1, 0).l, 200 * 257);
    destroyFree(depth);
}

// An RGB alpha picture is reduced to 8-bit grey first, and that grey becomes alpha. A QOIX
// picture is decoded as RGB and converted on the 8-bit path, which takes red alone; a PNG is
// reduced by its decoder, asked for one component, with the decoder's weights
// (77 R + 150 G + 29 B) >> 8.
TEST(LoadColour, AlphaFromASecondPictureReducedToGrey) {
    // Row y of the colour picture holds 40y + 10i in byte i. Red of pixel x is therefore 40y +
    // 30x, and blue is 20 more.
    auto colour = png(ravix::Rgb8, 2, 2, [](uint8_t* row, int y) {
        for (int i = 0; i < 6; ++i) row[i] = uint8_t(40 * y + 10 * i);
    });
    const uint8_t alphaPixels[] = {30, 60, 90, 255, 0, 0, 0, 200, 200, 100, 100, 100};
    struct Row {
        const char* format;
        std::vector<uint8_t> bytes;
        uint8_t expected[4];
    };
    // For the PNG alpha picture, pixel (30, 60, 90) gives (77 × 30 + 150 × 60 + 29 × 90) >> 8 =
    // 13920 >> 8 = 54. Grey (100, 100, 100) stays 100 on both paths.
    const Row rows[] = {
        {"QOIX", ravix::assets::encodeQoix(alphaPixels, 2, 2, 3, {}), {30, 255, 0, 100}},
        {"PNG",
         png(ravix::Rgb8, 2, 2, [&](uint8_t* row, int y) { std::memcpy(row, alphaPixels + 6 * y, 6); }),
         {54, 76, 139, 100}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.format);
        OwnedImage<RGBA>* image = loadImageSeparateAlpha(colour, r.bytes);
        ASSERT_EQ(image->width(), 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) {
                RGBA p = image->pixel(x, y);
                EXPECT_EQ(p.r, uint8_t(40 * y + 30 * x));
                EXPECT_EQ(p.b, uint8_t(40 * y + 30 * x + 20));
                EXPECT_EQ(p.a, r.expected[2 * y + x]) << x << "," << y;
            }
        destroyFree(image);
    }
}

TEST(LoadColour, FilledAlpha) {
    // Byte i is 20i, so red of pixel x is 80x. The source alpha bytes (60, 140, 220) must all be
    // replaced by 77.
    auto colour = png(ravix::Rgba8, 3, 1, [](uint8_t* row, int) {
        for (int i = 0; i < 12; ++i) row[i] = uint8_t(i * 20);
    });
    OwnedImage<RGBA>* image = loadImageWithFilledAlpha(colour, 77);
    for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(image->pixel(x, 0).r, uint8_t(x * 80));
        EXPECT_EQ(image->pixel(x, 0).a, 77);
    }
    EXPECT_EQ(image->border(), 0);
    destroyFree(image);
}

// The three inputs are a 3 × 2 alpha picture for a 2 × 2 colour picture, eight bytes of no known
// format, and a valid PNG cut in half. Each must stop the process with its own message.
TEST(LoadDeathTest, BrokenEmbeddedPicturesStop) {
    auto colour = png(ravix::Rgb8, 2, 2, [](uint8_t* row, int) { std::memset(row, 9, 6); });
    auto alpha = png(ravix::Grey8, 3, 2, [](uint8_t* row, int) { std::memset(row, 9, 3); });
    EXPECT_DEATH(loadImageSeparateAlpha(colour, alpha), "differ in size");
    const uint8_t garbage[] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_DEATH(loadImageWithFilledAlpha(garbage, 255), "Unidentified image format");
    std::vector<uint8_t> cut(colour.begin(), colour.begin() + long(colour.size() / 2));
    EXPECT_DEATH(loadOwnedImageDepth(cut), "Image decoding failed");
}

} // namespace
} // namespace mivra
