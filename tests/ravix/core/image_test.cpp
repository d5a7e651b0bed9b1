/*
 * Tests format identification, the plugin table, Image's early load failures and default state,
 * allocatePixelStorage's sizing and refusals, ad hoc layout constraints, and the load-flag rules.
 * Signatures are built with bytesOf and run through identify, which probes a memory stream and
 * checks the cursor ends where it began. Storage tests call allocatePixelStorage directly and free
 * each returned block themselves. The Image tests set allocation and data by hand to reach the
 * freeing, release and constraint paths.
 */
#include "ravix/image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ravix/formats.h"

namespace ravix {
namespace {

// Each int keeps only its low byte, so signature bytes such as 0xFF or 0x89 can be listed as plain
// integers.
std::vector<uint8_t> bytesOf(std::initializer_list<int> values) {
    std::vector<uint8_t> out;
    for (int v : values) out.push_back(uint8_t(v));
    return out;
}
// The text's bytes without a terminating zero.
std::vector<uint8_t> bytesOf(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

ImageFormat identify(const std::vector<uint8_t>& bytes) {
    MemoryStreamState state = memoryStreamOver(bytes.data(), bytes.size());
    IOStream io = kMemoryStream;
    const ImageFormat format = identifyFormatFromStream(io, &state);
    EXPECT_EQ(state.cursor, 0) << "identification leaves the position where it was";
    return format;
}

TEST(FormatIdentification, SignaturesInProbeOrder) {
    // A BMP signature is "BM", a 14-byte file header, then the info-header size at offset 14; 40
    // is accepted and 41 is not.
    std::vector<uint8_t> bmp = bytesOf("BM");
    bmp.resize(14, 0);
    bmp.insert(bmp.end(), {40, 0, 0, 0});
    std::vector<uint8_t> shortBmp = bytesOf("BM");
    shortBmp.resize(13, 0); // fewer than 12 bytes after "BM" and the size
    std::vector<uint8_t> bmpOddHeader = bmp;
    bmpOddHeader[14] = 41;
    struct Case { const char* why; std::vector<uint8_t> bytes; ImageFormat expected; };
    const Case cases[] = {
        {"empty", {}, FormatUnidentified},
        {"JPEG", bytesOf({0xFF, 0xD8, 0xFF}), FormatJPEG},
        {"PNG", bytesOf({0x89, 'P', 'N', 'G', 13, 10, 26, 10}), FormatPNG},
        {"PNG cut short", bytesOf({0x89, 'P', 'N', 'G', 13, 10, 26}), FormatUnidentified},
        {"QOI", bytesOf("qoif...."), FormatQOI},
        {"QOIX", bytesOf("qoix...."), FormatQOIX},
        {"DDS", bytesOf("DDS |"), FormatDDS},
        {"GIF87a", bytesOf("GIF87a"), FormatGIF},
        {"GIF89a", bytesOf("GIF89a"), FormatGIF},
        {"BMP", bmp, FormatBMP},
        {"BMP with an odd header size", bmpOddHeader, FormatUnidentified},
        {"BM and too few bytes", shortBmp, FormatUnidentified},
        {"JPEG XL", bytesOf({0xFF, 0x0A}), FormatJPEGXL},
        {"SQZ", bytesOf({0xA5}), FormatSQZ},
        {"text", bytesOf("hello"), FormatUnidentified},
    };
    // Each case gets a fresh stream, so one probe's reads can't affect the next.
    for (const Case& c : cases) EXPECT_EQ(identify(c.bytes), c.expected) << c.why;
}

TEST(FormatTable, RowsInOrder) {
    const char* names[] = {"JPEG", "PNG", "QOI", "QOIX", "DDS", "TGA", "GIF", "BMP", "JPEG XL", "SQZ"};
    // Rows are indexed by ImageFormat value, so names must follow the enum order.
    for (int i = 0; i < kImageFormatCount; ++i) {
        EXPECT_STREQ(g_plugins[i].name, names[i]);
        EXPECT_NE(g_plugins[i].detect, nullptr);
        // Loaders exist for the formats up to QOIX (JPEG, PNG, QOI, QOIX) and for SQZ; only PNG
        // has a saver.
        const bool decodes = i <= FormatQOIX || i == FormatSQZ;
        EXPECT_EQ(g_plugins[i].load != nullptr, decodes) << names[i];
        EXPECT_EQ(g_plugins[i].save != nullptr, i == FormatPNG) << names[i];
    }
    EXPECT_STREQ(g_plugins[FormatJPEG].extensions, "jpg,jpeg,jif,jfif");
    EXPECT_STREQ(g_plugins[FormatDDS].mimeType, "image/vnd.ms-dds");
}

TEST(LoadFromMemory, FailuresBeforeDecoding) {
    std::vector<uint8_t> bmp = bytesOf("BM");
    bmp.resize(14, 0);
    // Header size 124 passes detection, so this BMP reaches the missing-loader path instead of
    // being unidentified.
    bmp.insert(bmp.end(), {124, 0, 0, 0});
    struct Case { const char* why; std::vector<uint8_t> bytes; const char* error; };
    // Unknown bytes give kErrorUnidentified, formats found but without a loader give
    // kErrorNotInThisBuild, and "qoix" alone reaches its loader and fails while decoding.
    const Case cases[] = {
        {"no bytes", {}, kErrorUnidentified},
        {"unknown", bytesOf("not a picture"), kErrorUnidentified},
        {"GIF", bytesOf("GIF89a......"), kErrorNotInThisBuild},
        {"BMP", bmp, kErrorNotInThisBuild},
        {"DDS", bytesOf("DDS ......"), kErrorNotInThisBuild},
        {"JPEG XL", bytesOf({0xFF, 0x0A, 0, 0}), kErrorNotInThisBuild},
        {"QOIX cut short", bytesOf("qoix"), kErrorDecoding},
    };
    for (const Case& c : cases) {
        Image image;
        EXPECT_FALSE(image.loadFromMemory(c.bytes.data(), c.bytes.size(), 0)) << c.why;
        EXPECT_STREQ(image.error, c.error) << c.why;
        // Every failure, wherever it happens, leaves the image typeless and without pixels.
        EXPECT_EQ(image.type, NoPixelType) << c.why;
        EXPECT_FALSE(image.hasData()) << c.why;
    }
}

TEST(LoadFromMemory, StartsWithUninitializedAndReloadingFreesTheOldPixels) {
    Image image;
    EXPECT_STREQ(image.error, kErrorUninitialized);
    EXPECT_EQ(image.type, NoPixelType);
    // -1 marks the aspect ratio and dpi as unknown until a loader sets them.
    EXPECT_EQ(image.pixelAspectRatio, -1.0f);
    EXPECT_EQ(image.dpi, -1.0f);
    image.allocation = std::malloc(64); // as if decoded before; the leak checker sees it otherwise
    image.data = static_cast<uint8_t*>(image.allocation);
    const auto junk = bytesOf("junk");
    // The junk fails at identification, yet the earlier block is freed and both pointers cleared.
    EXPECT_FALSE(image.loadFromMemory(junk.data(), junk.size(), 0));
    EXPECT_EQ(image.allocation, nullptr);
    EXPECT_EQ(image.data, nullptr);
}

TEST(ImageOwnership, ReleaseHandsTheAllocationOver) {
    Image image;
    image.type = Rgba8;
    image.width = image.height = image.layers = 1;
    image.pitch = 4;
    image.allocation = std::malloc(4);
    image.data = static_cast<uint8_t*>(image.allocation);
    image.error = nullptr;
    // releaseAllocation gives the block back and resets the image to typeless with kErrorNoType,
    // so freeing it falls to the caller.
    void* block = image.releaseAllocation();
    EXPECT_NE(block, nullptr);
    EXPECT_EQ(image.data, nullptr);
    EXPECT_EQ(image.allocation, nullptr);
    EXPECT_EQ(image.type, NoPixelType);
    EXPECT_STREQ(image.error, kErrorNoType);
    std::free(block);
}

// ---- allocatePixelStorage ----

TEST(AllocatePixelStorage, RowExtrasAlignmentAndBorder) {
    struct Case {
        const char* why;
        PixelType type;
        int w, h;
        LayoutConstraints layout;
        int pitch;
        int dataOffset; // from the allocation, -1: only alignment checked
        int alignment;
    };
    const Case cases[] = {
        // M = 2, T = 1, A = 4: e = max(6 - 5, 1) = 1, pitch = roundUp(24, 4).
        {"Rgba8 5 x 2, layout 0x25", Rgba8, 5, 2, 0x25, 24, -1, 4},
        // border 1: e = 1, pitch 6, data = allocation + 1 row + 1 pixel.
        {"Grey8 4 x 4, border 1", Grey8, 4, 4, 0x80, 6, 7, 1},
        {"Rgb16 3 x 3, align 128", Rgb16, 3, 3, 0x70, 128, -1, 128},
        {"plain", Rgb8, 7, 3, 0, 21, 0, 1},
    };
    for (const Case& c : cases) {
        const PixelStorage s = allocatePixelStorage(nullptr, c.type, c.w, c.h, 1, c.layout, 0, true);
        ASSERT_FALSE(s.error) << c.why;
        EXPECT_EQ(s.pitch, c.pitch) << c.why;
        EXPECT_EQ(uintptr_t(s.data) % uintptr_t(c.alignment), 0u) << c.why;
        if (c.dataOffset >= 0) {
            EXPECT_EQ(s.data - static_cast<uint8_t*>(s.allocation), c.dataOffset) << c.why;
        }
        // With one layer there is no step between layers.
        EXPECT_EQ(s.layerOffset, 0) << c.why;
        std::free(s.allocation);
    }
}

TEST(AllocatePixelStorage, BonusBytesFlippingAndLayers) {
    // Flipped rows: pitch is -4 and data is the last row, after the 16 leading bytes, at 16 + (3 -
    // 1) x 4 = 24.
    PixelStorage s = allocatePixelStorage(nullptr, Grey8, 4, 3, 1, LayoutFlipped, 16, false);
    ASSERT_FALSE(s.error);
    EXPECT_EQ(s.pitch, -4);
    EXPECT_EQ(s.data, static_cast<uint8_t*>(s.allocation) + 16 + 2 * 4) << "first pixel of the last row";
    std::free(s.allocation);

    // Four layers of 2 x 3 Rgba8: each layer is 3 rows of 8 bytes, so layers lie 24 bytes apart.
    s = allocatePixelStorage(nullptr, Rgba8, 2, 3, 4, 0, 0, false);
    ASSERT_FALSE(s.error);
    EXPECT_EQ(s.layerOffset, 3 * 8);
    std::free(s.allocation);
}

TEST(AllocatePixelStorage, RefusalsLeaveTheExistingBlockToTheCaller) {
    struct Case { const char* why; PixelType type; int w, h, layers; };
    // Refused sizes: -1 dimensions, width 2^24 + 1, 0x400000 layers, an RgbaF32 total of 2^24 x
    // 512 x 16 bytes, and two layers of exactly 2^31 bytes each.
    const Case cases[] = {
        {"negative width", Grey8, -1, 1, 1},
        {"negative layers", Grey8, 1, 1, -1},
        {"width above 2^24", Grey8, 0x1000001, 1, 1},
        {"too many layers", Grey8, 1, 1, 0x400000},
        {"32 GiB or more", RgbaF32, 0x1000000, 0x200, 1},
        {"layer of 2 GiB with two layers", Rgba8, 0x8000, 0x4000, 2},
    };
    for (const Case& c : cases) {
        // A block passed in is not taken on refusal: the result holds no allocation and the test
        // still frees the original.
        void* existing = std::malloc(32);
        const PixelStorage s = allocatePixelStorage(existing, c.type, c.w, c.h, c.layers, 0, 0, false);
        EXPECT_TRUE(s.error) << c.why;
        EXPECT_EQ(s.allocation, nullptr) << c.why;
        std::free(existing); // still the caller's
    }
}

TEST(AdHocLayout, ConstraintsTheBufferAlreadyMeets) {
    Image image;
    image.type = Rgba8;
    image.width = 6;
    image.height = 2;
    image.layers = 1;
    image.pitch = 32; // 8 pixels: a gap of 2
    // The buffer is aligned to 64 and the pitch is 32, so every row starts on a 32-byte boundary.
    alignas(64) static uint8_t buffer[64];
    image.data = buffer;
    const LayoutConstraints c = image.getAdHocLayoutConstraints();
    EXPECT_EQ(layoutRowMultiple(c), 2);
    EXPECT_EQ(layoutTrailing(c), 1);
    EXPECT_EQ(layoutAlignment(c), 32);
    EXPECT_TRUE(c & LayoutNotFlipped);
    EXPECT_FALSE(c & LayoutFlipped);
    EXPECT_TRUE(c & LayoutGapless);
    // A negative pitch with data on the second row describes the same buffer bottom-up, which
    // turns on the flipped bit and turns off the not-flipped and gapless bits.
    image.pitch = -32;
    image.data = buffer + 32;
    const LayoutConstraints flipped = image.getAdHocLayoutConstraints();
    EXPECT_TRUE(flipped & LayoutFlipped);
    EXPECT_FALSE(flipped & (LayoutNotFlipped | LayoutGapless));
    image.data = nullptr; // not ours to free
}

// ---- load flags ----

TEST(LoadFlags, ContradictionsAreInvalid) {
    struct Case { int flags; bool valid; };
    // Invalid sets name two choices for one property: alpha form, colour model, alpha presence or
    // sample depth.
    const Case cases[] = {
        {0, true},
        {LoadAsGrey | LoadDropAlpha | Load8Bit | LoadStraightAlpha, true},
        {LoadPremultiplied | LoadStraightAlpha, false},
        {LoadAsGrey | LoadAsRgb, false},
        {LoadAddAlpha | LoadDropAlpha, false},
        {Load8Bit | Load16Bit, false},
        {Load16Bit | LoadFloat, false},
        {Load8Bit | LoadFloat, false},
    };
    for (const Case& c : cases) EXPECT_EQ(loadFlagsAreValid(c.flags), c.valid) << std::hex << c.flags;
}

TEST(LoadFlags, TypeMapping) {
    struct Case { PixelType from; int flags; PixelType expected; };
    const Case cases[] = {
        {Rgb8, 0x21A0C00, Rgba8},              // RGB, add alpha, 8-bit, straight
        {Rgba16, 0x2150C00, Grey8},            // grey, drop alpha, 8-bit, straight
        {Grey16, LoadAsRgb | LoadAddAlpha | Load8Bit, Rgba8},
        {RgbaPremulF32, LoadDropAlpha, RgbF32},
        {GreyAlphaPremul16, LoadDropAlpha, Grey16},
        {GreyAlpha8, LoadAsRgb, Rgba8},
        {GreyAlphaPremul8, LoadAsRgb | LoadFloat, RgbaPremulF32},
        {Rgba8, LoadPremultiplied | Load16Bit, RgbaPremul16},
        {RgbaPremul8, LoadStraightAlpha, Rgba8},
        {Grey8, LoadAddAlpha | LoadPremultiplied, GreyAlphaPremul8},
        {Rgb8, LoadAsGrey, Grey8},
        {Rgb8, LoadAsRgb | LoadAsGrey, NoPixelType},
        {NoPixelType, 0, NoPixelType},
    };
    for (const Case& c : cases) EXPECT_EQ(applyLoadFlags(c.from, c.flags), c.expected) << c.from << " " << std::hex << c.flags;
}

} // namespace
} // namespace ravix
