// CoreGraphics bitmap contexts and images: pixel formats, blending, the flip between device
// space and memory rows, translation and clipping, scaling, and object lifetimes.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/standin/coregraphics.h"

namespace {

using Pixel = std::vector<int>;

// Owns a device RGB colour space and a premultiplied RGBA bitmap context with 8 bits per
// component. It passes no data and zero bytes per row, so the context supplies its own pixels and
// row length, which at() reads back. The destructor releases the context before the space.
struct Fixture {
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef context;
    explicit Fixture(size_t width = 4, size_t height = 4)
        : context(CGBitmapContextCreate(nullptr, width, height, 8, 0, space, kCGImageAlphaPremultipliedLast)) {}
    ~Fixture() {
        CGContextRelease(context);
        CGColorSpaceRelease(space);
    }

    // Draws `bytes` as an image of the given format at `rect`.
    void draw(std::vector<uint8_t> bytes, size_t width, size_t height, size_t bitsPerPixel, CGBitmapInfo info,
              CGRect rect) {
        // The row length is taken as an even share of the bytes, so `bytes` must hold exactly
        // `height` rows of equal length; for example, 8 bytes at height 2 give 4 bytes per row.
        size_t rowBytes = bytes.size() / height;
        // The provider points into `bytes` without a release callback, which holds only because
        // the image is drawn and released before this function returns.
        CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, bytes.data(), bytes.size(), nullptr);
        CGImageRef image = CGImageCreate(width, height, 8, bitsPerPixel, rowBytes, space, info, provider, nullptr, false,
                                         kCGRenderingIntentDefault);
        // The provider can be released as soon as the image exists, because the image keeps it
        // alive (see the lifetime test below).
        CGDataProviderRelease(provider);
        // A failed ASSERT returns from draw() only, so the test goes on with nothing drawn. A null
        // image then needs no release.
        ASSERT_NE(image, nullptr);
        CGContextDrawImage(context, rect, image);
        CGImageRelease(image);
    }

    // RGBA at device (x, y), y from the bottom.
    Pixel at(size_t x, size_t y) const {
        auto* data = static_cast<uint8_t*>(CGBitmapContextGetData(context));
        // Device y counts up from the bottom while memory row 0 is the top, so the row is height -
        // 1 - y; at height 4, y = 0 reads row 3. Each pixel is 4 bytes.
        uint8_t* p = data + (CGBitmapContextGetHeight(context) - 1 - y) * CGBitmapContextGetBytesPerRow(context) + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }
};

struct FormatCase {
    const char* name;
    std::vector<uint8_t> bytes;
    size_t bitsPerPixel;
    CGBitmapInfo info;
    Pixel expected; // premultiplied RGBA over a clear context
};

// Each case draws one pixel onto a clear 1x1 context. Skip formats read alpha as 255 whatever the
// skipped byte holds, as with 0x77. Little-endian order reverses the 32-bit word, so bytes 30, 20,
// 10 read as blue, green, red. Straight alpha is scaled by alpha/255, so 200 at alpha 128 becomes
// 100.
TEST(CGImageFormats, EachLayoutReadsAsTheSameColour) {
    const FormatCase cases[] = {
        {"skip first (the window's ARGB)", {0x00, 10, 20, 30}, 32, kCGImageAlphaNoneSkipFirst, {10, 20, 30, 255}},
        {"skip last", {10, 20, 30, 0x77}, 32, kCGImageAlphaNoneSkipLast, {10, 20, 30, 255}},
        {"skip first, little-endian (BGRX)", {30, 20, 10, 0}, 32, kCGImageAlphaNoneSkipFirst | kCGBitmapByteOrder32Little,
         {10, 20, 30, 255}},
        {"premultiplied last", {10, 20, 30, 128}, 32, kCGImageAlphaPremultipliedLast, {10, 20, 30, 128}},
        {"premultiplied first, little-endian (BGRA)", {30, 20, 10, 128}, 32,
         kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little, {10, 20, 30, 128}},
        {"straight alpha is premultiplied", {200, 100, 50, 128}, 32, kCGImageAlphaLast, {100, 50, 25, 128}},
        {"24-bit RGB", {10, 20, 30}, 24, kCGImageAlphaNone, {10, 20, 30, 255}},
    };
    for (const FormatCase& c : cases) {
        Fixture f(1, 1);
        f.draw(c.bytes, 1, 1, c.bitsPerPixel, c.info, {{0, 0}, {1, 1}});
        EXPECT_EQ(f.at(0, 0), c.expected) << c.name;
    }
}

TEST(CGImageFormats, UnsupportedOrInconsistentImagesAreRefused) {
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    // 64 bytes is enough for every case but the one that asks for 5 rows of 16 bytes, which needs
    // 80.
    std::vector<uint8_t> bytes(64);
    CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, bytes.data(), bytes.size(), nullptr);
    const CGFloat decode[8] = {};
    struct Case {
        const char* name;
        size_t width, height, bitsPerComponent, bitsPerPixel, bytesPerRow;
        CGBitmapInfo info;
        const CGFloat* decode;
    } cases[] = {
        {"16-bit components", 2, 2, 16, 64, 16, kCGImageAlphaPremultipliedLast, nullptr},
        {"32 bits without alpha", 2, 2, 8, 32, 8, kCGImageAlphaNone, nullptr},
        {"24 bits with alpha", 2, 2, 8, 24, 6, kCGImageAlphaLast, nullptr},
        {"16-bit byte order", 2, 2, 8, 32, 8, kCGImageAlphaNoneSkipFirst | (1u << 12), nullptr},
        {"rows shorter than the width", 4, 2, 8, 32, 8, kCGImageAlphaNoneSkipFirst, nullptr},
        {"more rows than the provider holds", 4, 5, 8, 32, 16, kCGImageAlphaNoneSkipFirst, nullptr},
        {"a decode array", 2, 2, 8, 32, 8, kCGImageAlphaNoneSkipFirst, decode},
        {"no pixels", 0, 2, 8, 32, 8, kCGImageAlphaNoneSkipFirst, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CGImageCreate(c.width, c.height, c.bitsPerComponent, c.bitsPerPixel, c.bytesPerRow, space, c.info,
                                provider, c.decode, false, kCGRenderingIntentDefault),
                  nullptr)
            << c.name;
    // A null colour space is refused even when every size agrees.
    EXPECT_EQ(CGImageCreate(4, 4, 8, 32, 16, nullptr, kCGImageAlphaNoneSkipFirst, provider, nullptr, false, 0), nullptr);
    // Eight bytes per row cannot hold four 4-byte pixels.
    EXPECT_EQ(CGBitmapContextCreate(nullptr, 4, 4, 8, 8, space, kCGImageAlphaPremultipliedLast), nullptr);
    // Straight alpha is refused for a context, although images accept it and are premultiplied
    // when drawn.
    EXPECT_EQ(CGBitmapContextCreate(nullptr, 4, 4, 8, 0, space, kCGImageAlphaLast), nullptr);
    // No image holds the provider, because every creation above returned null.
    CGDataProviderRelease(provider);
    CGColorSpaceRelease(space);
}

TEST(CGDrawing, TranslucentSourceBlendsOverTheDestination) {
    Fixture f(1, 1);
    f.draw({0, 0, 255, 255}, 1, 1, 32, kCGImageAlphaPremultipliedLast, {{0, 0}, {1, 1}});
    f.draw({128, 0, 0, 128}, 1, 1, 32, kCGImageAlphaPremultipliedLast, {{0, 0}, {1, 1}});
    // Source-over with premultiplied values gives src + dst * (1 - 128/255). Blue is 0 + 255 *
    // 127/255 = 127, red is 128, and alpha is 128 + 127 = 255.
    EXPECT_EQ(f.at(0, 0), (Pixel{128, 0, 127, 255}));
}

TEST(CGDrawing, TheImagesTopRowIsDrawnAtTheTopOfItsRectangle) {
    Fixture f(4, 4);
    // Two rows: red on top, green below, drawn at (1, 1).
    f.draw({0, 255, 0, 0, 0, 0, 255, 0}, 1, 2, 32, kCGImageAlphaNoneSkipFirst, {{1, 1}, {1, 2}});
    EXPECT_EQ(f.at(1, 2), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(f.at(1, 1), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(f.at(1, 0), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(f.at(1, 3), (Pixel{0, 0, 0, 0}));
    // Memory row 0 is the top of the bitmap.
    auto* data = static_cast<uint8_t*>(CGBitmapContextGetData(f.context));
    // Device y = 2 in a 4-row bitmap is memory row 1, and x = 1 is 4 bytes in, where byte 0 holds
    // red.
    EXPECT_EQ(data[1 * 16 + 1 * 4], 255);
}

TEST(CGDrawing, TranslationAndClipLimitWhatIsDrawnUntilRestored) {
    Fixture f(8, 8);
    std::vector<uint8_t> white(4 * 4 * 4, 255);
    CGContextSaveGState(f.context);
    CGContextTranslateCTM(f.context, 2, 3);
    // The clip is given in user space, so after the translation it covers only device pixel (2,
    // 3), and the bounding box is still reported in user units.
    CGContextClipToRect(f.context, {{0, 0}, {1, 1}});
    CGRect clip = CGContextGetClipBoundingBox(f.context);
    EXPECT_EQ(clip.origin.x, 0);
    EXPECT_EQ(clip.size.width, 1);
    f.draw(white, 4, 4, 32, kCGImageAlphaPremultipliedLast, {{0, 0}, {4, 4}});
    EXPECT_EQ(f.at(2, 3), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(f.at(3, 3), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(f.at(2, 4), (Pixel{0, 0, 0, 0}));
    // Restoring drops both the translation and the clip.
    CGContextRestoreGState(f.context);
    CGContextRestoreGState(f.context); // unmatched: no change
    f.draw(white, 4, 4, 32, kCGImageAlphaPremultipliedLast, {{6, 6}, {4, 4}}); // reaches past the bitmap
    EXPECT_EQ(f.at(7, 7), (Pixel{255, 255, 255, 255}));
    // The part beyond the 8x8 bitmap is dropped, while columns and rows 6 and 7 are still drawn;
    // (5, 7) lies left of the image.
    EXPECT_EQ(f.at(5, 7), (Pixel{0, 0, 0, 0}));
}

TEST(CGDrawing, AnOpaqueImageAtItsOwnSizeIsCopiedWithinTheClip) {
    Fixture f(6, 6);
    CGContextTranslateCTM(f.context, 1, 0);
    // The user-space clip (0, 1, 2, 5) becomes device columns 1 and 2 and rows 1 to 5. The image
    // at user (1, 1) lands at device columns 2 to 4, so only column 2 survives.
    CGContextClipToRect(f.context, {{0, 1}, {2, 5}}); // device columns 1 and 2
    // Three by two, red only: 10, 20, 30 on top, 40, 50, 60 below; drawn at device (2, 1).
    f.draw({0, 10, 0, 0, 0, 20, 0, 0, 0, 30, 0, 0, 0, 40, 0, 0, 0, 50, 0, 0, 0, 60, 0, 0}, 3, 2, 32,
           kCGImageAlphaNoneSkipFirst, {{1, 1}, {3, 2}});
    EXPECT_EQ(f.at(2, 2), (Pixel{10, 0, 0, 255}));
    EXPECT_EQ(f.at(2, 1), (Pixel{40, 0, 0, 255}));
    EXPECT_EQ(f.at(3, 2), (Pixel{0, 0, 0, 0})); // clipped
    EXPECT_EQ(f.at(1, 2), (Pixel{0, 0, 0, 0})); // left of the image
    EXPECT_EQ(f.at(2, 3), (Pixel{0, 0, 0, 0})); // above it
    // A row long enough to go four pixels at a time, and one left over.
    Fixture wide(9, 1);
    std::vector<uint8_t> row;
    // With the first byte skipped, pixel i reads as red i, green 10 + i, blue 20 + i.
    for (int i = 0; i < 9; ++i) row.insert(row.end(), {0, uint8_t(i), uint8_t(10 + i), uint8_t(20 + i)});
    wide.draw(row, 9, 1, 32, kCGImageAlphaNoneSkipFirst, {{0, 0}, {9, 1}});
    for (int i = 0; i < 9; ++i) EXPECT_EQ(wide.at(size_t(i), 0), (Pixel{i, 10 + i, 20 + i, 255})) << i;
}

TEST(CGDrawing, ADifferentSizeTakesTheNearestSourcePixel) {
    Fixture f(4, 1);
    // Two source pixels are stretched over four columns, so columns 0 and 1 take source pixel 0
    // and columns 2 and 3 take source pixel 1.
    f.draw({0, 10, 0, 0, 0, 20, 0, 0}, 2, 1, 32, kCGImageAlphaNoneSkipFirst, {{0, 0}, {4, 1}});
    EXPECT_EQ(f.at(0, 0)[0], 10);
    EXPECT_EQ(f.at(1, 0)[0], 10);
    EXPECT_EQ(f.at(2, 0)[0], 20);
    EXPECT_EQ(f.at(3, 0)[0], 20);
}

TEST(CGLifetimes, AProviderLivesAsLongAsItsImageAndThenCallsBack) {
    long live = StandinCGLiveObjectCount();
    // The counter is static so that the captureless lambda, which is converted to a plain function
    // pointer, can reach it.
    static int releases = 0;
    releases = 0;
    std::vector<uint8_t> bytes(16);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGDataProviderRef provider = CGDataProviderCreateWithData(
        &bytes, bytes.data(), bytes.size(), [](void* info, const void* data, size_t size) {
            auto* owner = static_cast<std::vector<uint8_t>*>(info);
            // The callback counts only when it gets back the exact data pointer and size given to
            // the provider.
            if (data == owner->data() && size == owner->size()) ++releases;
        });
    CGImageRef image = CGImageCreate(2, 2, 8, 32, 8, space, kCGImageAlphaNoneSkipFirst, provider, nullptr, true, 0);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(CGImageGetWidth(image), 2u);
    CGDataProviderRelease(provider);
    CGColorSpaceRelease(space);
    EXPECT_EQ(releases, 0);
    // After the caller's releases, the image still keeps the provider and the colour space alive,
    // so three objects remain above the starting count.
    EXPECT_EQ(StandinCGLiveObjectCount(), live + 3);
    // A retain followed by two releases takes the image from one reference to none, so the
    // provider's callback runs exactly once.
    CGImageRetain(image);
    CGImageRelease(image);
    CGImageRelease(image);
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(StandinCGLiveObjectCount(), live);
    // Releasing null is accepted without effect.
    CGImageRelease(nullptr);
    CGDataProviderRelease(nullptr);
}

TEST(CGLifetimesDeathTest, AForeignPointerStops) {
    // The threadsafe style re-runs the test binary in the child process rather than forking the
    // current one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Fixture f;
    // A context passed off as an image must stop the process with this message.
    EXPECT_DEATH(CGImageRelease(reinterpret_cast<CGImageRef>(f.context)), "is not a live object of its kind");
}

} // namespace
