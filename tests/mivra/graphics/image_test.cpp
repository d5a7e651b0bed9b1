/*
 * Tests OwnedImage geometry and ImageRef cropping. For OwnedImage it covers margins (a left, top
 * and bottom border plus a separate right border), rows padded to an alignment, keeping or freeing
 * the buffer on resize, adopting malloc'd pixels, and fatal errors. It also tests
 * replicateBordersTouching, which copies edge pixels into the margin ring. Several tests write
 * whole margin rows so that AddressSanitizer would report a buffer smaller than the geometry
 * claims. The DepthWithMargin fixture fills the ring with a marker so that any margin pixel a call
 * leaves alone can be seen.
 */
#include "mivra/graphics/image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace mivra {
namespace {

// Casts to a byte pointer so that pointer differences count bytes, not pixels.
uint8_t* bytes(void* p) { return static_cast<uint8_t*>(p); }

TEST(OwnedImage, StartsEmpty) {
    OwnedImage<RGBA> image;
    EXPECT_EQ(image.width(), 0);
    EXPECT_EQ(image.height(), 0);
    EXPECT_EQ(image.data(), nullptr);
    EXPECT_EQ(image.buffer(), nullptr);
    EXPECT_EQ(image.pitch(), 0);
    EXPECT_EQ(image.border(), 0);
    EXPECT_EQ(image.borderRight(), 0);
}

// An L16 pixel is 2 bytes. With border 1 and borderRight 2, a row holds 1 + 10 + 2 = 13 pixels, or
// 26 bytes. Pixel (0, 0) therefore starts one row plus one 2-byte pixel after the buffer.
TEST(OwnedImage, MarginsSetPitchRowsAndFirstPixel) {
    OwnedImage<L16> depth;
    depth.size(10, 7, 1, 2);
    EXPECT_EQ(depth.pitch(), 2 * (10 + 3));
    EXPECT_EQ(bytes(depth.data()) - bytes(depth.buffer()), depth.pitch() + 2) << "one row and one pixel in";
    // Every margin pixel is addressable: write the whole ring and the last byte of the buffer.
    for (int y = -1; y < 7 + 1; ++y)
        for (int x = -1; x < 10 + 2; ++x) depth.pixel(x, y).l = uint16_t(x + 100 * y);
    // Pixel (11, 7) is the last pixel of the bottom margin row. Its end lies exactly 9 rows (7
    // plus the top and bottom margins) into the buffer.
    EXPECT_EQ(bytes(&depth.pixel(11, 7)) + 2 - bytes(depth.buffer()), (7 + 2) * depth.pitch());
}

// The pitch is (border + width + borderRight) × 4 bytes, rounded up to the alignment. For example,
// (1 + 7 + 2) × 4 = 40 becomes 48. The scanline of row y is aligned, not the buffer start.
TEST(OwnedImage, RowAlignmentPadsThePitchAndAlignsEveryRow) {
    struct Case { int width, border, borderRight, alignment, pitch; const char* why; };
    const Case cases[] = {
        {5, 0, 0, 16, 32, "composited picture: rows padded to 16 bytes"},
        {5, 0, 3, 16, 32, "final picture: 3 spare pixels, (5 + 3) × 4 = 32"},
        {6, 0, 3, 16, 48, "final picture: (6 + 3) × 4 = 36, padded to 48"},
        {7, 1, 2, 16, 48, "a margin and an alignment together"},
        {7, 0, 0, 1, 28, "no alignment: packed rows"},
    };
    for (const Case& c : cases) {
        OwnedImage<RGBA> image;
        image.size(c.width, 4, c.border, c.borderRight, c.alignment);
        EXPECT_EQ(image.pitch(), c.pitch) << c.why;
        for (int y = 0; y < 4; ++y)
            EXPECT_EQ(reinterpret_cast<uintptr_t>(image.scanline(y)) % uintptr_t(c.alignment), 0u) << c.why;
        // The last addressable byte lies inside the buffer (ASan checks the write).
        std::memset(static_cast<void*>(&image.pixel(-c.border, -c.border)), 1, size_t(c.width + c.border + c.borderRight) * 4);
        std::memset(static_cast<void*>(&image.pixel(-c.border, 3 + c.border)), 1, size_t(c.width + c.border + c.borderRight) * 4);
    }
}

// Calling size() again with identical arguments keeps both the pointer and the pixels. Changing
// only the alignment still changes the pitch when the padding differs.
TEST(OwnedImage, TheSameGeometryKeepsTheBufferAndADifferentAlignmentIsHonoured) {
    OwnedImage<RGBA> image;
    image.size(16, 4, 1, 0, 16);
    image.pixel(3, 2) = RGBA{1, 2, 3, 4};
    RGBA* const data = image.data();
    image.size(16, 4, 1, 0, 16);
    EXPECT_EQ(image.data(), data);
    EXPECT_EQ(image.pixel(3, 2), (RGBA{1, 2, 3, 4}));
    // (16 + 1) × 4 = 68 bytes: padded to 80 at 16, to 128 at 64; the rows follow the alignment.
    image.size(16, 4, 1, 0, 64);
    EXPECT_EQ(image.pitch(), 128);
    for (int y = 0; y < 4; ++y) EXPECT_EQ(reinterpret_cast<uintptr_t>(image.scanline(y)) % 64u, 0u);
    // Without a margin, 16 × 4 = 64 bytes at both alignments: the pitch stays, the rows are
    // aligned all the same, and the last row lies inside the buffer (ASan checks the write).
    image.size(16, 4, 0, 0, 16);
    image.size(16, 4, 0, 0, 64);
    EXPECT_EQ(image.pitch(), 64);
    for (int y = 0; y < 4; ++y) EXPECT_EQ(reinterpret_cast<uintptr_t>(image.scanline(y)) % 64u, 0u);
    std::memset(static_cast<void*>(image.scanline(3)), 1, 64);
}

// A zero width releases the buffer and clears the data pointer. A ref taken afterwards is empty.
TEST(OwnedImage, ResizingToNothingFreesTheBuffer) {
    OwnedImage<RGBA> image;
    image.size(8, 8);
    EXPECT_NE(image.buffer(), nullptr);
    image.size(0, 8);
    EXPECT_EQ(image.buffer(), nullptr);
    EXPECT_EQ(image.data(), nullptr);
    EXPECT_EQ(image.width(), 0);
    EXPECT_EQ(image.toRef().w, 0);
}

// EXPECT_DEATH matches each message against stderr. 0x40000000 × 0x40000000 pixels cannot be
// addressed, and 3 is not a power of two.
TEST(OwnedImageDeathTest, ImpossibleSizesAreFatal) {
    OwnedImage<RGBA> image;
    EXPECT_DEATH(image.size(-1, 4), "negative size");
    EXPECT_DEATH(image.size(4, 4, 0, 0, 3), "power of two");
    EXPECT_DEATH(image.size(0x40000000, 0x40000000), "too large");
}

// adopt takes the width, height, first pixel, pitch in bytes and buffer pointer. With a pitch of
// 12 bytes (3 pixels), pixels[4] is pixel (1, 1). The 5 × 5 buffer allocated first must be
// released when the new one is adopted.
TEST(OwnedImage, AdoptsMallocPixels) {
    auto* pixels = static_cast<RGBA*>(std::malloc(3 * 2 * sizeof(RGBA)));
    pixels[4] = RGBA{1, 2, 3, 4};
    OwnedImage<RGBA> image;
    image.size(5, 5); // replaced buffer is freed (ASan's leak check)
    image.adopt(3, 2, pixels, 3 * 4, pixels);
    EXPECT_EQ(image.pixel(1, 1), (RGBA{1, 2, 3, 4}));
    EXPECT_EQ(image.buffer(), pixels);
    ImageRef<RGBA> ref = image.toRef();
    EXPECT_EQ(ref.w, 3);
    EXPECT_EQ(ref.h, 2);
    EXPECT_EQ(ref.pitch, 12);
    EXPECT_EQ(ref.pixels, pixels);
}

// Each pixel holds 10y + x, so its value shows its coordinates. A crop moves the pixel pointer to
// the box origin and keeps the parent pitch.
TEST(ImageRef, CropOffsetsTheOriginKeepsThePitchAndClips) {
    OwnedImage<L8> image;
    image.size(10, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x) image.pixel(x, y).l = uint8_t(10 * y + x);
    ImageRef<L8> ref = image.toRef();
    ImageRef<L8> inner = ref.crop(box2i(2, 1, 5, 4));
    EXPECT_EQ(inner.w, 3);
    EXPECT_EQ(inner.h, 3);
    EXPECT_EQ(inner.pitch, ref.pitch);
    EXPECT_EQ(inner.pixel(0, 0).l, 12);
    EXPECT_EQ(inner.pixel(2, 2).l, 34);
    // The box (-3, 4, 8, 20) is clipped to (0, 4, 8, 6): 8 wide, 2 high, and its first pixel is
    // (0, 4), which holds 40. A box wholly outside the image gives width 0.
    ImageRef<L8> clipped = ref.crop(box2i(-3, 4, 8, 20));
    EXPECT_EQ(clipped.w, 8);
    EXPECT_EQ(clipped.h, 2);
    EXPECT_EQ(clipped.pixel(0, 0).l, 40);
    EXPECT_EQ(ref.crop(box2i(20, 20, 30, 30)).w, 0);
}

// A depth map with the editor's margin (1 left, above and below, 2 right), margin filled with a
// marker so that untouched pixels show.
struct DepthWithMargin : ::testing::Test {
    static constexpr int W = 6, H = 5;
    static constexpr uint16_t kMarker = 0xFFFF;
    OwnedImage<L16> depth;
    void SetUp() override {
        depth.size(W, H, 1, 2);
        // Interior values stay at or below 100 × 4 + 5 = 405, so none of them can equal the 0xFFFF
        // marker.
        for (int y = -1; y <= H; ++y)
            for (int x = -1; x <= W + 1; ++x)
                depth.pixel(x, y).l = (x >= 0 && x < W && y >= 0 && y < H) ? uint16_t(100 * y + x) : kMarker;
    }
    uint16_t at(int x, int y) { return depth.pixel(x, y).l; }
    // Counts margin pixels that still hold the marker, from the top-left corner (-1, -1) to the
    // bottom-right corner (W + 1, H).
    int markedMarginPixels() {
        int n = 0;
        for (int y = -1; y <= H; ++y)
            for (int x = -1; x <= W + 1; ++x)
                if ((x < 0 || x >= W || y < 0 || y >= H) && at(x, y) == kMarker) ++n;
        return n;
    }
};

// When the whole image is touched, each margin pixel takes its nearest edge pixel. The corners
// take the corner pixels, and both right-margin columns copy column W - 1.
TEST_F(DepthWithMargin, WholeRectangleFillsTheRingCornersIncluded) {
    depth.replicateBordersTouching(box2i(0, 0, W, H));
    EXPECT_EQ(markedMarginPixels(), 0);
    EXPECT_EQ(at(-1, -1), at(0, 0));
    EXPECT_EQ(at(W, -1), at(W - 1, 0));
    EXPECT_EQ(at(W + 1, H), at(W - 1, H - 1));
    EXPECT_EQ(at(-1, H), at(0, H - 1));
    EXPECT_EQ(at(3, -1), at(3, 0));
    EXPECT_EQ(at(3, H), at(3, H - 1));
    EXPECT_EQ(at(-1, 2), at(0, 2));
    EXPECT_EQ(at(W + 1, 2), at(W - 1, 2));
}

TEST_F(DepthWithMargin, InnerRectangleWritesNothing) {
    depth.replicateBordersTouching(box2i(1, 1, W - 1, H - 1));
    // When nothing is refreshed, the top and bottom margin rows each hold W + 3 = 9 marked pixels,
    // and the left column plus the two right columns hold 3 × 5 more, for 33 in all.
    EXPECT_EQ(markedMarginPixels(), 2 * (W + 3) + 3 * H);
}

// The box touches only the top and left edges. The top margin is refreshed over the box's columns,
// the left margin over its rows, and the shared corner (-1, -1) as well.
TEST_F(DepthWithMargin, TopLeftRectangleRefreshesOnlyTheEdgesItTouches) {
    depth.replicateBordersTouching(box2i(0, 0, 2, 2));
    EXPECT_EQ(at(-1, -1), at(0, 0));
    EXPECT_EQ(at(0, -1), at(0, 0));
    EXPECT_EQ(at(1, -1), at(1, 0));
    EXPECT_EQ(at(2, -1), kMarker) << "beyond the rectangle's columns";
    EXPECT_EQ(at(-1, 1), at(0, 1));
    EXPECT_EQ(at(-1, 2), kMarker) << "beyond the rectangle's rows";
    EXPECT_EQ(at(W, 0), kMarker) << "the right edge is not touched";
}

// A box reaching past the right and bottom edges counts as touching both. The right margin is
// refreshed over rows 2 and down, the bottom margin from column 3 to the right corner, and column
// 2 keeps the marker.
TEST_F(DepthWithMargin, RectangleReachingPastTheEdgeTouchesIt) {
    depth.replicateBordersTouching(box2i(3, 2, W + 10, H + 10));
    EXPECT_EQ(at(W, 3), at(W - 1, 3));
    EXPECT_EQ(at(W + 1, H), at(W - 1, H - 1));
    EXPECT_EQ(at(4, H), at(4, H - 1));
    EXPECT_EQ(at(2, H), kMarker);
}

} // namespace
} // namespace mivra
