// JPEG fixtures are made with libjpeg-turbo's encoder; EXIF blocks are built here byte by byte.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ravix/image.h"
#include "tools/assets/picture_files.h"
#include "tools/assets/synth_picture.h"

namespace ravix {
namespace {

using assets::JpegOptions;

std::vector<uint8_t> makeJpeg(const std::vector<uint8_t>& pixels, int w, int h, const JpegOptions& o) {
    return assets::encodeJpeg(pixels.data(), w, h, o);
}

// A TIFF block: header, then one IFD per element of `directories` (tag, value) with rationals
// stored after them. Tags 282/283 take numerator/denominator pairs, 296 a short.
struct Tag { uint16_t tag; uint32_t numerator, denominator; };
// put16 and put32 grow out as needed and write in the chosen byte order. Each directory holds a
// count, 12-byte entries and a 4-byte next offset, with rationals after it. For three tags at 8,
// entries end at 46 and rationals start at 50.
std::vector<uint8_t> tiff(bool bigEndian, const std::vector<std::vector<Tag>>& directories, uint32_t firstOffset = 8,
                          bool loopBack = false) {
    std::vector<uint8_t> out;
    auto put16 = [&](size_t at, uint32_t v) {
        if (out.size() < at + 2) out.resize(at + 2);
        out[at] = uint8_t(bigEndian ? v >> 8 : v), out[at + 1] = uint8_t(bigEndian ? v : v >> 8);
    };
    auto put32 = [&](size_t at, uint32_t v) {
        if (out.size() < at + 4) out.resize(at + 4);
        for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(v >> (bigEndian ? 24 - 8 * i : 8 * i));
    };
    // "II" marks little-endian and "MM" big-endian, followed by 42 and the offset of the first
    // directory.
    out = {uint8_t(bigEndian ? 'M' : 'I'), uint8_t(bigEndian ? 'M' : 'I')};
    put16(2, 42);
    put32(4, firstOffset);
    size_t at = 8;
    for (size_t d = 0; d < directories.size(); ++d) {
        const auto& tags = directories[d];
        const size_t ifd = at;
        put16(ifd, uint32_t(tags.size()));
        size_t values = ifd + 2 + tags.size() * 12 + 4;
        for (size_t i = 0; i < tags.size(); ++i) {
            const size_t entry = ifd + 2 + i * 12;
            put16(entry, tags[i].tag);
            // Field type 3 is a TIFF SHORT and 5 a RATIONAL.
            put16(entry + 2, tags[i].tag == 296 ? 3 : 5);
            put32(entry + 4, 1);
            if (tags[i].tag == 296) {
                // A short fits in the value field itself: clear the field, then write the short in
                // its first two bytes.
                put32(entry + 8, 0);
                put16(entry + 8, tags[i].numerator);
            } else {
                put32(entry + 8, uint32_t(values));
                put32(values, tags[i].numerator);
                put32(values + 4, tags[i].denominator);
                values += 8;
            }
        }
        const bool last = d + 1 == directories.size();
        // The last directory ends the chain with 0, or points back to offset 8 when loopBack;
        // otherwise the next directory starts after this one's rationals.
        put32(ifd + 2 + tags.size() * 12, last ? (loopBack ? 8 : 0) : uint32_t(values));
        at = values;
    }
    return out;
}

Image loadJpeg(const std::vector<uint8_t>& bytes, int flags = 0) {
    Image image;
    // The returned flag is ignored; callers read error, type and size from the image.
    image.loadFromMemory(bytes.data(), bytes.size(), flags);
    return image;
}

double meanDifference(const uint8_t* a, const uint8_t* b, size_t n) {
    double sum = 0;
    // a[i] - b[i] is computed as int and can be negative, hence abs.
    for (size_t i = 0; i < n; ++i) sum += std::abs(a[i] - b[i]);
    return sum / double(n);
}

TEST(JpegLoading, BaselineProgressiveAndGrey) {
    struct Case { const char* why; int components; bool progressive; int flags; PixelType type; int channels; };
    const Case cases[] = {
        {"baseline colour", 3, false, 0, Rgb8, 3},
        {"progressive colour", 3, true, 0, Rgb8, 3},
        {"grey", 1, false, 0, Grey8, 1},
        {"progressive grey", 1, true, 0, Grey8, 1},
        {"colour asked as RGBA", 3, false, LoadAsRgb | LoadAddAlpha, Rgba8, 4},
        {"grey asked as RGB", 1, true, LoadAsRgb | LoadDropAlpha, Rgb8, 3},
        {"colour at 16 bits", 3, false, Load16Bit, Rgb16, 3},
    };
    for (const Case& c : cases) {
        const auto pixels = assets::synthPicture(37, 23, c.components, 7);
        JpegOptions o;
        o.components = c.components, o.progressive = c.progressive;
        const Image image = loadJpeg(makeJpeg(pixels, 37, 23, o), c.flags);
        ASSERT_EQ(image.error, nullptr) << c.why;
        EXPECT_EQ(image.type, c.type) << c.why;
        EXPECT_EQ(image.width, 37);
        EXPECT_EQ(image.height, 23);
        // Only compared when the output keeps 8-bit samples and the source's channel count, so the
        // bytes line up one to one.
        if (sampleDepth(image.type) == SampleDepth::U8 && c.channels == c.components) {
            // Lossy, with subsampled chroma: close on average, not sample by sample.
            EXPECT_LE(meanDifference(image.data, pixels.data(), pixels.size()), 6.0) << c.why;
        }
    }
}

TEST(JpegLoading, GreyFromColourUsesTheWeightedFormula) {
    const auto pixels = assets::synthPicture(16, 16, 3, 8);
    const auto jpeg = makeJpeg(pixels, 16, 16, JpegOptions{});
    const Image rgb = loadJpeg(jpeg);
    const Image grey = loadJpeg(jpeg, LoadAsGrey | LoadDropAlpha);
    ASSERT_EQ(grey.error, nullptr);
    ASSERT_EQ(grey.type, Grey8);
    for (int i = 0; i < 256; ++i) {
        const uint8_t* p = rgb.data + 3 * i;
        // The fixed-point weights 19595, 38470 and 7471 sum to 65536, and adding 32768 rounds the
        // shift by 16.
        ASSERT_EQ(grey.data[i], (19595 * p[0] + 38470 * p[1] + 7471 * p[2] + 32768) >> 16) << i;
    }
    // Asked for grey without dropping alpha: decoded as stored, then converted on the 8-bit path,
    // which takes red alone.
    const Image converted = loadJpeg(jpeg, LoadAsGrey);
    ASSERT_EQ(converted.type, Grey8);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(converted.data[i], rgb.data[3 * i]) << i;
}

TEST(JpegLoading, CmykComesOutAsOpaqueRgba) {
    std::vector<uint8_t> cmyk(8 * 8 * 4, 255);
    JpegOptions o;
    o.components = 4, o.jfif = false;
    const Image image = loadJpeg(makeJpeg(cmyk, 8, 8, o));
    ASSERT_EQ(image.error, nullptr);
    EXPECT_EQ(image.type, Rgba8);
    // Only the opaque alpha of the first pixel is checked, not its colour.
    EXPECT_EQ(image.data[3], 255);
}

TEST(JpegResolution, JfifAndExif) {
    const auto pixels = assets::synthPicture(8, 8, 3, 1);
    auto jpeg = [&](JpegOptions o) { return makeJpeg(pixels, 8, 8, o); };
    JpegOptions none;
    none.jfif = false;
    JpegOptions perInch;
    perInch.densityUnit = 1, perInch.xDensity = 300, perInch.yDensity = 300;
    JpegOptions perCm;
    perCm.densityUnit = 2, perCm.xDensity = 118, perCm.yDensity = 118;
    JpegOptions aspectOnly;
    // Unit 0 carries only a ratio: the aspect comes out as 2 and dpi stays unknown.
    aspectOnly.densityUnit = 0, aspectOnly.xDensity = 2, aspectOnly.yDensity = 1;
    JpegOptions zeroDensity;
    zeroDensity.densityUnit = 1, zeroDensity.xDensity = 0, zeroDensity.yDensity = 300;
    JpegOptions exifBig = none;
    // EXIF unit 2 is per inch: X 300 and Y 150 give dpi 150 and aspect 300 / 150 = 2.
    exifBig.exif = tiff(true, {{{282, 300, 1}, {283, 150, 1}, {296, 2, 0}}});
    JpegOptions exifLittleCm = none;
    // 236/2 = 118 per centimetre under unit 3, the same density as perCm.
    exifLittleCm.exif = tiff(false, {{{282, 236, 2}, {283, 236, 2}, {296, 3, 0}}});
    JpegOptions exifNoIfd = none;
    // First offset 0 means no directory; the expected result is 72 dpi and aspect 1.
    exifNoIfd.exif = tiff(false, {}, 0);
    JpegOptions exifChain = none; // the second directory (a thumbnail's) overrides Y
    // X 300 with the later Y 100 gives dpi 100 and aspect 300 / 100 = 3.
    exifChain.exif = tiff(true, {{{282, 300, 1}, {283, 300, 1}}, {{283, 100, 1}}});
    JpegOptions exifCycle = none; // the last directory points back to the first
    // Following the chain back to offset 8 must stop rather than loop, keeping 96 x 96.
    exifCycle.exif = tiff(false, {{{282, 96, 1}, {283, 96, 1}}}, 8, true);
    JpegOptions exifZero = none;
    exifZero.exif = tiff(false, {{{282, 300, 0}, {283, 300, 1}}});
    JpegOptions exifOtherUnit = none;
    // Unit 1 names no absolute unit, so dpi and aspect stay unknown.
    exifOtherUnit.exif = tiff(false, {{{282, 300, 1}, {283, 150, 1}, {296, 1, 0}}});
    JpegOptions jfifThenExif = perInch; // the later segment wins
    jfifThenExif.exif = tiff(true, {{{282, 300, 1}, {283, 150, 1}}});

    struct Case { const char* why; std::vector<uint8_t> bytes; float dpi, aspect; };
    const Case cases[] = {
        {"no JFIF, no EXIF", jpeg(none), -1, -1},
        {"JFIF 300 x 300 per inch", jpeg(perInch), 300, 1},
        {"JFIF 118 x 118 per centimetre", jpeg(perCm), 118 * 100 / 39.37008f, 1},
        {"JFIF unit 0", jpeg(aspectOnly), -1, 2},
        {"JFIF zero density is unknown", jpeg(zeroDensity), -1, -1},
        {"EXIF MM 300/150 per inch", jpeg(exifBig), 150, 2},
        {"EXIF II per centimetre", jpeg(exifLittleCm), 118 * 100 / 39.37008f, 1},
        {"EXIF without directories", jpeg(exifNoIfd), 72, 1},
        {"EXIF chain of directories", jpeg(exifChain), 100, 3},
        {"EXIF directory cycle ends", jpeg(exifCycle), 96, 1},
        {"EXIF zero denominator is unknown", jpeg(exifZero), -1, -1},
        {"EXIF unit 1 leaves them", jpeg(exifOtherUnit), -1, -1},
        {"JFIF then EXIF", jpeg(jfifThenExif), 150, 2},
    };
    for (const Case& c : cases) {
        const Image image = loadJpeg(c.bytes);
        ASSERT_EQ(image.error, nullptr) << c.why;
        EXPECT_FLOAT_EQ(image.dpi, c.dpi) << c.why;
        EXPECT_FLOAT_EQ(image.pixelAspectRatio, c.aspect) << c.why;
    }
    // 118 per centimetre is 118 x 100 / 39.37008 = 299.72 per inch.
    EXPECT_NEAR(loadJpeg(jpeg(perCm)).dpi, 299.72f, 0.01f);
}

TEST(JpegLoading, FailuresNeverEndTheProcess) {
    const auto pixels = assets::synthPicture(8, 8, 3, 1);
    const auto good = makeJpeg(pixels, 8, 8, JpegOptions{});
    JpegOptions badTiff;
    badTiff.jfif = false;
    badTiff.exif = tiff(false, {{{282, 1, 1}}});
    // In little-endian order byte 2 is the low byte of 42; 43 breaks the magic.
    badTiff.exif[2] = 43; // magic
    JpegOptions wildOffset = badTiff;
    // Offset 5000 lies far outside the 8-byte block.
    wildOffset.exif = tiff(true, {}, 5000);

    struct Case { const char* why; std::vector<uint8_t> bytes; int flags; const char* error; };
    const Case cases[] = {
        {"conflicting flags", good, LoadAsGrey | LoadAsRgb, kErrorInvalidFlags},
        {"only the signature", {0xFF, 0xD8}, 0, kErrorDecoding},
        {"garbage after the signature", {0xFF, 0xD8, 0x12, 0x34, 0x56, 0x78, 0x9A}, 0, kErrorDecoding},
        {"TIFF magic not 42", makeJpeg(pixels, 8, 8, badTiff), 0, kErrorDecoding},
        {"first directory outside the block", makeJpeg(pixels, 8, 8, wildOffset), 0, kErrorDecoding},
    };
    for (const Case& c : cases) {
        const Image image = loadJpeg(c.bytes, c.flags);
        EXPECT_STREQ(image.error, c.error) << c.why;
        EXPECT_EQ(image.type, NoPixelType) << c.why;
    }
    // A file cut inside its image data still gives a picture: libjpeg fills what is missing.
    const auto big = makeJpeg(assets::synthPicture(128, 128, 3, 2), 128, 128, JpegOptions{});
    // Two thirds of the bytes keep the headers and tables but cut into the scan data.
    const Image cut = loadJpeg(std::vector<uint8_t>(big.begin(), big.begin() + long(big.size() * 2 / 3)));
    EXPECT_EQ(cut.error, nullptr);
    EXPECT_EQ(cut.width, 128);
    // Cut inside its tables, it fails.
    EXPECT_STREQ(loadJpeg(std::vector<uint8_t>(big.begin(), big.begin() + 100)).error, kErrorDecoding);
}

} // namespace
} // namespace ravix
