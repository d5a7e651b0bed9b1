// Glow and screen effects: the kernel, the blur passes, the per-pixel effects, and the incremental
// renderer checked against a console that renders the same screen at once.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <vector>

#include "consolix/console.h"
#include "consolix/effects.h"
#include "consolix/effectsrow.h"
#include "consolix/glow.h"
#include "consolix/markup.h"
#include "tests/consolix/testutil.h"

namespace consolix {
namespace {

using testutil::Output;

TEST(GaussianKernel, Size41Sigma5IsNormalisedAndHalfAPixelOffCentre) {
    float k[41];
    makeGaussianKernel(41, 5.0, 0.0, k);
    double sum = 0;
    for (float v : k) sum += v;
    EXPECT_NEAR(sum, 1.0, 1e-6);
    EXPECT_EQ(k[19], k[20]);
    EXPECT_NEAR(k[19], 0.07926, 5e-6);
    for (int i = 0; i < 40; ++i) EXPECT_FLOAT_EQ(k[i], k[39 - i]) << i;
    EXPECT_EQ(*std::min_element(k, k + 41), k[40]);
    EXPECT_EQ(*std::max_element(k, k + 41), k[19]);
}

TEST(GaussianKernel, SizesBelowThreeAreTheSingleTapOne) {
    float k[1] = {0};
    makeGaussianKernel(1, 0.0, 0.0, k);
    EXPECT_EQ(k[0], 1.0f);
}

TEST(GlowBlur, HorizontalSumsAbove65535AreClampedNotWrapped) {
    const int w = 5, h = 1;
    std::vector<mivra::RGBA16> emissive(w * h, {64770, 1000, 0, 64770}), temp(w * h);
    std::vector<mivra::RGBAf> result(w * h), line(2 * w);
    const GlowBuffers b{w, h, emissive.data(), temp.data(), result.data(), line.data()};
    const float kernel[3] = {1.0f, 1.0f, 1.0f};
    blurHorizontal(b, {0, 0, w, h}, kernel, 3);
    EXPECT_EQ(temp[2 * h].r, 65535);      // 3 x 64770 saturates
    EXPECT_EQ(temp[2 * h].g, 3000);
    EXPECT_EQ(temp[0].r, 65535);          // two taps at the edge: 129540, still clamped
    EXPECT_EQ(temp[0].g, 2000);           // the tap outside the picture is skipped
}

TEST(GlowBlur, VerticalPassTakesTheSquareRootAndAppliesTheNoise) {
    const int w = 1, h = 3;
    std::vector<mivra::RGBA16> emissive(w * h), temp(w * h, {400, 100, 0, 0});
    std::vector<mivra::RGBAf> result(w * h), line(2 * h);
    const GlowBuffers b{w, h, emissive.data(), temp.data(), result.data(), line.data()};
    const float kernel[1] = {1.0f};
    blurVertical(b, {0, 0, 1, 3}, kernel, 1, false, 1.0f);
    EXPECT_EQ(result[1].r, 20.0f);
    EXPECT_EQ(result[1].g, 10.0f);
    blurVertical(b, {0, 0, 1, 3}, kernel, 1, true, 1.0f);
    // Noise entry (0, 1) is 194: 20 x (1 + 66.5 x 0.0006).
    EXPECT_NEAR(result[1].r, 20.0 * (1 + 66.5 * 0.0006), 1e-4);
}

TEST(ScreenEffects, TonemapSpillsTheExcessIntoAllChannels) {
    float c[4] = {300, 200, 100, 255};
    tonemap(c, 0.3f);
    EXPECT_EQ(toByte(c[0]), 255);
    EXPECT_EQ(toByte(c[1]), 204);
    EXPECT_EQ(toByte(c[2]), 104);
    EXPECT_EQ(c[3], 255);
}

TEST(ScreenEffects, ColorDifferenceOfGreyHasNeutralChroma) {
    EXPECT_EQ(toColorDifference({0, 0, 0, 7}), (mivra::RGBA{16, 128, 128, 7}));
    EXPECT_EQ(toColorDifference({255, 255, 255, 255}), (mivra::RGBA{235, 128, 128, 255}));
    // Negative sums shift towards minus infinity: pure red has Cb = (-9690 >> 8) + 128 = 90.
    EXPECT_EQ(toColorDifference({255, 0, 0, 255}), (mivra::RGBA{81, 90, 254, 255}));
}

// Y = (66 R + 129 G + 25 B + 4096) >> 8: green and blue each weigh their own share.
TEST(ScreenEffects, LumaWeighsGreenAndBlueByTheirOwnWeights) {
    const struct {
        mivra::RGBA in, out;
    } rows[] = {
        {{0, 255, 0, 255}, {144, 54, 22, 255}},   // Y 36991 >> 8; Cb (-18870 >> 8) + 128; Cr (-27030 >> 8) + 128
        {{0, 0, 255, 255}, {40, 239, 107, 255}},  // Y 10471 >> 8; Cb (28560 >> 8) + 128; Cr (-5355 >> 8) + 128
        {{10, 200, 30, 9}, {122, 81, 47, 9}},     // Y 31306 >> 8; Cb (-11820 >> 8) + 128; Cr (-20560 >> 8) + 128
    };
    std::vector<mivra::RGBA> post, out(40);
    for (const auto& r : rows) {
        EXPECT_EQ(toColorDifference(r.in), r.out);
        post.assign(40, r.in); // a row long enough for the wide form too
        colorDifferenceRow(post.data(), out.data(), 40);
        for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], r.out) << i;
    }
}

TEST(ScreenEffects, ChromaIsSharedWithinEachTwoByTwoBlock) {
    // A red column beside a blue one: both pixels of a block get the averaged chroma.
    const int w = 2, h = 2;
    std::vector<mivra::RGBA> diff(size_t(w) * (h + 1));
    for (int y = 0; y < h + 1; ++y) {
        diff[size_t(y) * w] = toColorDifference({255, 0, 0, 255});
        diff[size_t(y) * w + 1] = toColorDifference({0, 0, 255, 255});
    }
    const mivra::RGBA red = reconstructCrt(diff.data(), w, 0, 0, 1, 1);
    const mivra::RGBA blue = reconstructCrt(diff.data(), w, 1, 0, 1, 1);
    EXPECT_GT(red.b, 60);   // blue bleeds into the red pixel
    EXPECT_LT(red.r, 230);
    EXPECT_GT(blue.r, 20);  // and red into the blue one
    EXPECT_EQ(red.a, 255);
}

TEST(ScreenEffects, TheLastColumnOfAnOddWidthTakesNoChromaFromTheNextRow) {
    const int w = 3, h = 2;
    std::vector<mivra::RGBA> diff(size_t(w) * (h + 1), toColorDifference({128, 128, 128, 255}));
    diff[size_t(1) * w] = toColorDifference({255, 0, 0, 255}); // first pixel of row 1
    EXPECT_EQ(reconstructCrt(diff.data(), w, 2, 0, 1, 1), (mivra::RGBA{128, 128, 128, 255}));
}

TEST(ScreenEffects, GreyKeepsItsGreyUnderTheTelevisionPictureButForTheStripes) {
    const int w = 6, h = 12;
    std::vector<mivra::RGBA> diff(size_t(w) * (h + 1), toColorDifference({128, 128, 128, 255}));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const mivra::RGBA c = reconstructCrt(diff.data(), w, x, y, 1, 1);
            const int stripe = y % 3 != 0 ? 8 : 0;
            const int boost[3] = {x % 3 == 0 ? stripe : 0, x % 3 == 1 ? stripe : 0, x % 3 == 2 ? stripe : 0};
            // Rows 0, 4, 8 are not dithered: exact; the others carry a slight chroma tint.
            const int tolerance = (y & 3) == 0 ? 0 : 15;
            EXPECT_NEAR(c.r, 128 + boost[0], tolerance) << x << "," << y;
            EXPECT_NEAR(c.g, 128 + boost[1], tolerance) << x << "," << y;
            EXPECT_NEAR(c.b, 128 + boost[2], tolerance) << x << "," << y;
        }
    }
}

// A console with every cell the same opaque colour, rendered with the given options.
std::vector<mivra::RGBA> renderUniform(CSX_Options o, int w, int h, mivra::RGBA colour) {
    CSX_Console c;
    testutil::makeGrid(c);
    c.options(o);
    c.setPaletteColor(0, colour);
    Output out(w, h);
    out.attach(c);
    c.render();
    return out.packed();
}

TEST(ScreenEffects, VignetteLeavesTheCentreAndDarkensTheCorners) {
    CSX_Options o = testutil::plainOptions();
    o.vignette = true;
    o.vignetteAmount = 0.35f;
    o.vignetteSize = 1.05f;
    o.vignetteColor = {0, 0, 20, 255};
    const int w = 301, h = 201; // odd: the centre is a pixel
    const mivra::RGBA grey{200, 200, 200, 100};
    const std::vector<mivra::RGBA> px = renderUniform(o, w, h, grey);
    EXPECT_EQ(px[100 * w + 150], grey);
    // Corner: distance (150, 100) over half the diagonal times 1.05, times the amount.
    const double t = std::sqrt(150.0 * 150 + 100.0 * 100) / (std::sqrt(301.0 * 301 + 201.0 * 201) * 1.05 * 0.5) * 0.35;
    EXPECT_NEAR(t, 0.333, 0.001); // about a third, short of the amount
    const mivra::RGBA corner = px[0];
    EXPECT_NEAR(corner.r, 200 * (1 - t), 1);
    EXPECT_NEAR(corner.b, 200 + t * (20 - 200), 1);
    EXPECT_NEAR(corner.a, 100 + t * (255 - 100), 1); // the edges become more opaque too
}

TEST(ScreenEffects, WithoutShinyCellsTheGlowAddsNothing) {
    CSX_Options o = testutil::plainOptions();
    o.blurNoise = true;
    const mivra::RGBA c{10, 20, 30, 255};
    for (const mivra::RGBA& p : renderUniform(o, 300, 200, c)) ASSERT_EQ(p, c);
}

TEST(ScreenEffects, AShinyGlyphGlowsAroundItself) {
    CSX_Console c;
    testutil::makeGrid(c);
    c.options(testutil::plainOptions());
    c.setPaletteColor(0, {0, 0, 0, 255});
    Output out(576, 414);
    out.attach(c);
    c.setCursor(10, 10);
    CCLInterpreter(c).interpret("<shiny><white>\u2588</white></shiny>");
    c.render();
    // Cell (10, 10) covers (192, 207)-(208, 223); the glow reaches about 20 pixels beyond.
    EXPECT_GT(out.at(188, 215).r, 0);
    EXPECT_GT(out.at(200, 228).g, 0);
    EXPECT_EQ(out.at(150, 215).r, 0);
    EXPECT_EQ(out.at(200, 215), (mivra::RGBA{255, 255, 255, 255}));
    EXPECT_EQ(out.at(100, 100), (mivra::RGBA{0, 0, 0, 255}));
}

// The incremental renderer must end where a console rendering the same screen at once ends.
TEST(IncrementalRender, MatchesAFreshRenderAfterEveryStep) {
    const std::vector<std::function<void(CSX_Console&)>> steps = {
        [](CSX_Console& c) { CCLInterpreter(c).interpret("<shiny><lgreen>GLOW</lgreen></shiny> plain <blink>b</blink>"); },
        [](CSX_Console& c) { c.setCursor(30, 18); CCLInterpreter(c).interpret("<shiny><on_red>edge!</on_red></shiny>"); },
        [](CSX_Console& c) { c.setPaletteColor(10, {250, 40, 40, 255}); },
        [](CSX_Console& c) { c.advanceTime(0.6); },
        [](CSX_Console& c) { c.setCursor(0, 0); c.print("    "); }, // a shiny word removed
        [](CSX_Console& c) { c.setPaletteColor(0, {0, 0, 40, 230}); },  // the border changes
        [](CSX_Console& c) { c.setCursor(12, 9); CCLInterpreter(c).interpret("<shiny><u>mid</u></shiny>"); },
        [](CSX_Console& c) { CSX_Options o = c.options(); o.blurAmount = 2.5f; c.options(o); },
        [](CSX_Console& c) { CSX_Options o = c.options(); o.alignX = 0; o.alignY = 2; c.options(o); },
        [](CSX_Console& c) { CSX_Options o = c.options(); o.borderShiny = true; c.options(o); },
        [](CSX_Console& c) { c.advanceTime(0.5); },
        [](CSX_Console& c) { CSX_Options o = c.options(); o.borderShiny = false; c.options(o); },
        [](CSX_Console& c) { CSX_Options o = c.options(); o.tonemapping = true; o.blurNoiseAmount = 3; c.options(o); },
        [](CSX_Console& c) { c.newline(); c.setCursor(0, 19); c.print(std::string(40, '#')); }, // scrolls
    };
    CSX_Console live;
    testutil::makeGrid(live);
    CSX_Options o = testutil::widgetOptions();
    live.options(o);
    Output liveOut(333, 222);
    liveOut.attach(live);
    live.render();

    for (size_t i = 0; i < steps.size(); ++i) {
        steps[i](live);
        live.getUpdateRect();
        live.render();

        CSX_Console fresh;
        testutil::makeGrid(fresh);
        fresh.options(o);
        for (size_t j = 0; j <= i; ++j) steps[j](fresh);
        Output freshOut(333, 222);
        freshOut.attach(fresh);
        fresh.render();

        const std::vector<mivra::RGBA> a = liveOut.packed(), b = freshOut.packed();
        size_t differing = 0;
        for (size_t p = 0; p < a.size(); ++p) differing += a[p] != b[p];
        EXPECT_EQ(differing, 0u) << "after step " << i;
    }
}

} // namespace
} // namespace consolix
