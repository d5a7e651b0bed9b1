// The colour type: exact 8/16-bit conversions, HSL goldens, hue rounding and refusals.

#include "colors/color.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace colors {
namespace {

// Requires a float RGBA tag before reading any channel, then allows 1e-6 per channel; `what`
// labels the failure.
void expectFloat(const Color& c, float r, float g, float b, float a, const char* what) {
    ASSERT_EQ(c.tag, Colorspace::rgbaFloat) << what;
    EXPECT_NEAR(c.channel<float>(0), r, 1e-6f) << what;
    EXPECT_NEAR(c.channel<float>(1), g, 1e-6f) << what;
    EXPECT_NEAR(c.channel<float>(2), b, 1e-6f) << what;
    EXPECT_NEAR(c.channel<float>(3), a, 1e-6f) << what;
}

TEST(Color, EightBitToSixteenBit) {
    const Color c = toColorSpace(Color::rgba8(255, 128, 0, 255), Colorspace::rgba16);
    ASSERT_EQ(c.tag, Colorspace::rgba16);
    EXPECT_EQ(c.channel<uint16_t>(0), 65535);
    // 128 widens to 128 × 257 = 32896, so 8-bit values map exactly onto the 16-bit range.
    EXPECT_EQ(c.channel<uint16_t>(1), 32896);
    EXPECT_EQ(c.channel<uint16_t>(2), 0);
    EXPECT_EQ(c.channel<uint16_t>(3), 65535);
    const Color back = toColorSpace(c, Colorspace::rgba8);
    // All 16 value bytes are compared, so the conversion back must also leave the bytes after the
    // channels as rgba8 sets them.
    EXPECT_EQ(std::memcmp(back.value, Color::rgba8(255, 128, 0, 255).value, 16), 0);
}

TEST(Color, SameSpaceComesBackUnchanged) {
    Color c = Color::rgba8(1, 2, 3, 4);
    c.value[9] = 77; // bytes beyond the channels survive: no float round trip
    const Color same = toColorSpace(c, Colorspace::rgba8);
    EXPECT_EQ(std::memcmp(same.value, c.value, 16), 0);
}

TEST(Color, HslGoldens) {
    struct Case {
        float h, s, l, a;
        float r, g, b;
    };
    // Hue 15 gives green 15/60 = 0.25; hue 359 gives blue (360 - 359)/60; saturation 0 gives grey
    // at the lightness; alpha passes through.
    const Case cases[] = {
        {0, 1, 0.5f, 1, 1, 0, 0},       {120, 1, 0.5f, 1, 0, 1, 0},      {240, 1, 0.5f, 0.5f, 0, 0, 1},
        {15, 1, 0.5f, 1, 1, 0.25f, 0},  {359, 1, 0.5f, 1, 1, 0, 1.0f / 60}, {77, 0, 0.3f, 1, 0.3f, 0.3f, 0.3f},
        {14.6f, 1, 0.5f, 1, 1, 0.25f, 0}, // rounds to 15
    };
    for (const Case& c : cases)
        expectFloat(toColorSpace(Color::hsl(c.h, c.s, c.l, c.a), Colorspace::rgbaFloat), c.r, c.g, c.b, c.a, "hsl");
}

TEST(Color, HuesOneTurnApartAgree) {
    // Each pair differs by whole turns. In the last pair, 10000030 - 360 × 27777 = 310, and floats
    // are exact at that size, so a huge hue must reduce like a small one.
    const float pairs[][2] = {{-30, 330}, {390, 30}, {-390, 330}, {-361, 359}, {-720.4f, 0}, {1e7f + 30, 1e7f + 30 - 360 * 27777}};
    for (auto [h1, h2] : pairs) {
        const Color a = toColorSpace(Color::hsl(h1, 0.8f, 0.4f, 1), Colorspace::rgba16);
        const Color b = toColorSpace(Color::hsl(h2, 0.8f, 0.4f, 1), Colorspace::rgba16);
        EXPECT_EQ(std::memcmp(a.value, b.value, 16), 0) << h1 << " vs " << h2;
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Color n = toColorSpace(Color::hsl(nan, 1, 0.5f, 1), Colorspace::rgbaFloat);
    // A NaN hue is taken as 0, which is pure red at these settings.
    expectFloat(n, 1, 0, 0, 1, "NaN hue is 0");
}

TEST(Color, FloatChannelsAreClampedOnTheWayToIntegers) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Channels clamp to [0, 1] before scaling: -0.5 gives 0, 7 gives 255 and NaN gives 0, while
    // 0.5 × 255 = 127.5 rounds to 128.
    const Color c = toColorSpace(Color::rgbaFloat(-0.5f, 7, nan, 0.5f), Colorspace::rgba8);
    EXPECT_EQ(c.channel<uint8_t>(0), 0);
    EXPECT_EQ(c.channel<uint8_t>(1), 255);
    EXPECT_EQ(c.channel<uint8_t>(2), 0);
    EXPECT_EQ(c.channel<uint8_t>(3), 128);
}

TEST(Color, UnconvertibleTargetsAndSourcesAreRefusedUnchanged) {
    const Color rgb = Color::rgba8(9, 8, 7, 6);
    // A target of hsl, unsupported or a value outside the enum is refused; the input comes back
    // with its tag and bytes unchanged.
    for (Colorspace target : {Colorspace::hsl, Colorspace::unsupported, Colorspace(99)}) {
        const Color out = toColorSpace(rgb, target);
        EXPECT_EQ(out.tag, Colorspace::rgba8);
        EXPECT_EQ(std::memcmp(out.value, rgb.value, 16), 0);
    }
    Color odd = rgb;
    // A source tagged unsupported also comes back unconverted from both entry points.
    odd.tag = Colorspace::unsupported;
    EXPECT_EQ(toColorSpace(odd, Colorspace::rgba8).tag, Colorspace::unsupported);
    EXPECT_EQ(convertToIntermediate(odd, Colorspace::rgbaFloat).tag, Colorspace::unsupported);
}

} // namespace
} // namespace colors
