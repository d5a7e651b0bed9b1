// PNG fixtures are made here: 8-bit ones with stb_image_write, 16-bit ones with our own writer,
// and pHYs chunks spliced in after IHDR.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include <zlib.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include "ravix/formats.h"
#include "ravix/image.h"
#include "tools/assets/synth_picture.h"

namespace ravix {
namespace {

// Encodes tightly packed 8-bit pixels, w * channels bytes per row, with stb_image_write and copies
// them into a vector, so that stb's buffer can be freed with its own STBIW_FREE.
std::vector<uint8_t> stbPng(const std::vector<uint8_t>& pixels, int w, int h, int channels) {
    int length = 0;
    unsigned char* png = stbi_write_png_to_mem(pixels.data(), w * channels, w, h, channels, &length);
    std::vector<uint8_t> out(png, png + length);
    STBIW_FREE(png);
    return out;
}

// Our writer, through the format table's save function.
std::vector<uint8_t> savedPng(const Image& image, int flags = 0) {
    // saveToMemory returns a buffer that the caller frees with std::free; a failed save becomes a
    // test failure here without stopping the test.
    uint8_t* bytes = nullptr;
    size_t length = 0;
    EXPECT_TRUE(saveToMemory(image, FormatPNG, flags, &bytes, &length));
    std::vector<uint8_t> out(bytes, bytes + length);
    std::free(bytes);
    return out;
}

// Splices in a pHYs chunk: x and y are pixels per unit, and unit is 1 for metres or 0 for unknown,
// as the PNG standard defines.
std::vector<uint8_t> withPhys(std::vector<uint8_t> png, uint32_t x, uint32_t y, uint8_t unit) {
    // The chunk is a 4-byte length of 9, the type, x and y as big-endian 32-bit values, the unit
    // byte, then a 4-byte CRC: 21 bytes.
    uint8_t chunk[21] = {0, 0, 0, 9, 'p', 'H', 'Y', 's'};
    for (int i = 0; i < 4; ++i) chunk[8 + i] = uint8_t(x >> (24 - 8 * i)), chunk[12 + i] = uint8_t(y >> (24 - 8 * i));
    chunk[16] = unit;
    // The CRC covers the type and the data, 4 + 9 = 13 bytes, but not the length.
    const uint32_t crc = uint32_t(crc32(0, chunk + 4, 13));
    for (int i = 0; i < 4; ++i) chunk[17 + i] = uint8_t(crc >> (24 - 8 * i));
    // The 8 signature bytes plus IHDR's 25 (length, type, 13 data bytes, CRC) give offset 33:
    // right after IHDR and before any IDAT, which is where pHYs must go.
    constexpr size_t kAfterIhdr = 8 + 25;
    png.insert(png.begin() + kAfterIhdr, chunk, chunk + sizeof chunk);
    return png;
}

// The load's result is ignored: callers look at image.error and the other fields instead.
Image load(const std::vector<uint8_t>& bytes, int flags) {
    Image image;
    image.loadFromMemory(bytes.data(), bytes.size(), flags);
    return image;
}

TEST(PngLoading, EightBitTypesFollowTheStoredChannelsAndTheFlags) {
    struct Case { int channels; int flags; PixelType type; };
    const Case cases[] = {
        {1, 0, Grey8},          {2, 0, GreyAlpha8},
        {3, 0, Rgb8},           {4, 0, Rgba8},
        {4, LoadAsGrey | LoadDropAlpha, Grey8},   // decoder asked for 1 component
        {3, LoadAsGrey | LoadAddAlpha, GreyAlpha8},
        {1, LoadAsRgb | LoadAddAlpha, Rgba8},
        {2, LoadAsRgb | LoadDropAlpha, Rgb8},
        {3, Load16Bit, Rgb16},                    // decoded at 16 bits directly
        {3, LoadFloat | LoadAddAlpha, RgbaF32},   // converted afterwards
    };
    for (const Case& c : cases) {
        const auto pixels = assets::synthPicture(9, 13, c.channels, 1);
        const Image image = load(stbPng(pixels, 9, 13, c.channels), c.flags);
        ASSERT_EQ(image.error, nullptr) << c.channels << " " << std::hex << c.flags;
        EXPECT_EQ(image.type, c.type) << c.channels << " " << std::hex << c.flags;
        EXPECT_EQ(image.width, 9);
        EXPECT_EQ(image.height, 13);
        // Only unconverted loads can equal the source byte for byte; comparing through row(y)
        // leaves any padding at the end of a row out of the comparison.
        if (c.flags == 0) {
            for (int y = 0; y < 13; ++y)
                ASSERT_EQ(0, std::memcmp(image.row(y), pixels.data() + y * 9 * c.channels, size_t(9 * c.channels)));
        }
    }
}

TEST(PngLoading, SixteenBitPicturesStaySixteenBitUnlessEightAreAsked) {
    const auto samples = assets::synthPicture16(37, 23, 4, 2, 65535);
    Image source;
    // Built by hand because stb_image_write takes 8-bit samples only; each 16-bit sample is two
    // bytes, so a 4-channel row is 37 * 8 bytes.
    source.allocation = std::malloc(samples.size() * 2);
    std::memcpy(source.allocation, samples.data(), samples.size() * 2);
    source.data = static_cast<uint8_t*>(source.allocation);
    source.type = Rgba16, source.width = 37, source.height = 23, source.layers = 1, source.pitch = 37 * 8;
    source.error = nullptr;
    const auto png = savedPng(source);

    const Image wide = load(png, 0);
    ASSERT_EQ(wide.error, nullptr);
    EXPECT_EQ(wide.type, Rgba16);
    // Comparing the whole buffer at once relies on the decoded rows having no padding.
    EXPECT_EQ(0, std::memcmp(wide.data, samples.data(), samples.size() * 2)) << "our writer round-trips exactly";

    const Image narrow = load(png, Load8Bit);
    ASSERT_EQ(narrow.error, nullptr);
    EXPECT_EQ(narrow.type, Rgba8);
    EXPECT_EQ(narrow.pitch, 37 * 4);
    EXPECT_EQ(narrow.data[0], samples[0] >> 8) << "stb takes the high byte";

    const Image grey = load(png, LoadAsGrey | LoadDropAlpha);
    EXPECT_EQ(grey.type, Grey16);
}

TEST(PngSaving, EveryAcceptedTypeRoundTripsAndOthersAreRefused) {
    for (PixelType type : {Grey8, Grey16, GreyAlpha8, GreyAlpha16, Rgb8, Rgb16, Rgba8, Rgba16}) {
        const int bytes = bytesPerPixel(type);
        std::vector<uint8_t> pixels(size_t(8 * 5 * bytes));
        // A pattern wrapping modulo 256, so that neighbouring bytes differ and a swapped channel
        // would show.
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 37 + 11);
        Image image;
        image.allocation = std::malloc(pixels.size());
        std::memcpy(image.allocation, pixels.data(), pixels.size());
        image.data = static_cast<uint8_t*>(image.allocation);
        image.type = type, image.width = 8, image.height = 5, image.layers = 1, image.pitch = 8 * bytes;
        image.error = nullptr;
        // Whatever flags the writer gets, the decoded picture keeps its type and its bytes.
        for (int flags : {0, 0x10, 0x1, 0xF}) {
            const Image back = load(savedPng(image, flags), 0);
            ASSERT_EQ(back.error, nullptr) << type;
            EXPECT_EQ(back.type, type);
            EXPECT_EQ(0, std::memcmp(back.data, pixels.data(), pixels.size())) << type << " flags " << flags;
        }
    }
    // A 1 x 1 RgbaF32 picture of zeros: PNG saving refuses floating-point pixels, and there is no
    // JPEG encoder.
    Image floats;
    floats.allocation = std::calloc(1, 16);
    floats.data = static_cast<uint8_t*>(floats.allocation);
    floats.type = RgbaF32, floats.width = floats.height = floats.layers = 1, floats.pitch = 16;
    uint8_t* bytes = nullptr;
    size_t length = 0;
    EXPECT_FALSE(saveToMemory(floats, FormatPNG, 0, &bytes, &length));
    EXPECT_FALSE(saveToMemory(floats, FormatJPEG, 0, &bytes, &length)) << "no JPEG encoder";
}

TEST(PngResolution, FromThePhysChunk) {
    const auto pixels = assets::synthPicture(8, 8, 3, 4);
    const auto plain = stbPng(pixels, 8, 8, 3);
    struct Case { const char* why; std::vector<uint8_t> png; float dpi, aspect; };
    // dpi is the density divided by 39.37008 inches per metre, given only for unit 1 with non-zero
    // densities; with unequal densities the vertical one, 2000, is expected. The aspect ratio is x
    // over y: 2 / 1 = 2 and 1000 / 2000 = 0.5. -1 means unknown.
    const Case cases[] = {
        {"none", plain, -1, -1},
        {"2835 per metre", withPhys(plain, 2835, 2835, 1), 2835 / 39.37008f, 1},
        {"unit unknown: aspect only", withPhys(plain, 2, 1, 0), -1, 2},
        {"twice as tall per metre", withPhys(plain, 1000, 2000, 1), 2000 / 39.37008f, 0.5f},
        {"zero density is unknown", withPhys(plain, 0, 2835, 1), -1, -1},
    };
    for (const Case& c : cases) {
        const Image image = load(c.png, 0);
        ASSERT_EQ(image.error, nullptr) << c.why;
        EXPECT_FLOAT_EQ(image.dpi, c.dpi) << c.why;
        EXPECT_FLOAT_EQ(image.pixelAspectRatio, c.aspect) << c.why;
    }
    // 72 dpi is 2834.6 per metre, stored as 2835, which reads back as 72.009.
    EXPECT_NEAR(load(cases[1].png, 0).dpi, 72.009f, 0.001f);
}

TEST(PngLoading, Failures) {
    const auto pixels = assets::synthPicture(8, 8, 3, 4);
    auto png = stbPng(pixels, 8, 8, 3);
    EXPECT_STREQ(load(png, Load8Bit | Load16Bit).error, kErrorInvalidFlags);
    auto corrupt = png;
    // 40 bytes keep the 33 bytes of signature and IHDR and only 7 bytes of the next chunk, so the
    // pixel data is cut off.
    corrupt.resize(40);
    const Image cut = load(corrupt, 0);
    EXPECT_STREQ(cut.error, kErrorDecoding);
    EXPECT_EQ(cut.type, NoPixelType);
    EXPECT_FALSE(cut.hasData());
    // A chunk claiming 2 GiB in a small file fails before the decoder reserves room for it.
    auto lying = png;
    constexpr size_t kIdatLength = 8 + 25; // after the signature and IHDR
    // Setting the top three bytes of that chunk's big-endian length makes it at least 0x7FFFFF00,
    // far beyond the end of the file.
    lying[kIdatLength] = 0x7F, lying[kIdatLength + 1] = 0xFF, lying[kIdatLength + 2] = 0xFF;
    EXPECT_STREQ(load(lying, 0).error, kErrorDecoding);
}

} // namespace
} // namespace ravix
