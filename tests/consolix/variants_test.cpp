// The renderer's wider forms against plain ones: each must give the same bits, on any processor
// the test runs on (forms the processor lacks are skipped).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "consolix/effects.h"
#include "consolix/effectsrow.h"
#include "consolix/glow.h"
#include "consolix/noise.h"
#include "mivra/core/cpufeatures.h"

namespace consolix {
namespace {

// Each vector form of convolveLine (widths 4, 8 and 16) must equal a plain loop bit for bit.
// ASSERT_EQ compares floats exactly, which holds only if the form adds the taps in the same order
// as the loop below.
TEST(ConvolutionForms, EachSumAddsItsTapsInKernelOrder) {
    struct Case {
        int length, from, to, size;
    };
    // Each case gives the line length, the half-open span [from, to) of positions to compute, and
    // the kernel size.
    const Case cases[] = {
        {300, 0, 300, 41}, // edges and a long inside run
        {300, 5, 37, 63}, // a window near the left edge
        {300, 250, 300, 63}, {50, 0, 50, 63}, // a line shorter than the kernel: every position is an edge
        {17, 3, 9, 3},       {300, 100, 101, 41}, // one position
    };
    // A fixed seed makes every run use the same line, so a failure reproduces.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> value(0, 65535);
    for (const Case& c : cases) {
        std::vector<mivra::RGBAf> line(size_t(c.length));
        for (auto& p : line)
            p = {float(value(random)), float(value(random)), float(value(random)), float(value(random))};
        std::vector<float> kernel(size_t(c.size));
        // The spread grows with the kernel: size 41 gives (41 - 1) * 0.125 = 5.
        makeGaussianKernel(c.size, (c.size - 1) * 0.125, 0.0, kernel.data());
        // Tap k of position p reads q = p - radius + k. With size 41 the radius is 20, so the taps
        // run from p - 20 to p + 20.
        const int radius = c.size / 2;
        for (int width : {4, 8, 16}) {
            // Widths this processor cannot run are skipped, so the test passes on any machine.
            if (!canConvolveWith(width)) continue;
            std::vector<mivra::RGBAf> sums(line.size());
            convolveLine(line.data(), c.length, c.from, c.to, kernel.data(), c.size, sums.data(), width);
            for (int p = c.from; p < c.to; ++p) {
                for (int ch = 0; ch < 4; ++ch) {
                    float expected = 0;
                    for (int k = 0; k < c.size; ++k) {
                        const int q = p - radius + k;
                        // Taps that fall outside the line are skipped, not clamped or mirrored.
                        // (&line[q].r)[ch] reads the four channels as consecutive floats starting
                        // at r.
                        if (q >= 0 && q < c.length) expected = expected + kernel[size_t(k)] * (&line[size_t(q)].r)[ch];
                    }
                    // ASSERT stops at the first wrong sum and reports the form, case and position,
                    // instead of listing every later one.
                    ASSERT_EQ((&sums[size_t(p)].r)[ch], expected)
                        << "width " << width << ", length " << c.length << ", size " << c.size << ", position " << p;
                }
            }
        }
    }
}

// Both passes of the glow over random emissive pictures against plain sums: the temporary is
// each horizontal sum truncated and clamped, each glow pixel the square root of its vertical sum
// (taps in kernel order, those outside the picture skipped) times its noise factor.
TEST(GlowPassForms, EachPixelSumsItsTapsInKernelOrder) {
    struct Case {
        rect_t area; // the glow rectangle, grown by the radius and clipped as the console does
        int size;
        bool noise;
    };
    // 53 is not a multiple of 16, so the last strip of columns is 5 wide.
    const int w = 53, h = 90;
    const Case cases[] = {
        {{0, 0, w, h}, 63, true}, // every edge, strips of 16 and a narrower last one
        {{20, 40, 21, 41}, 41, false}, // one pixel: a strip of one column
        {{3, 2, 30, 10}, 63, true}, // near the top: taps cut above
        {{33, 70, 53, 90}, 21, true}, // the bottom right corner
        {{10, 10, 40, 60}, 3, false},
    };
    std::mt19937 random(11);
    std::uniform_int_distribution<int> value(0, 65535);
    // One random picture serves every case. The values cover the whole 16-bit range in each
    // channel, alpha included.
    std::vector<mivra::RGBA16> emissive(size_t(w) * h);
    for (auto& e : emissive)
        e = {uint16_t(value(random)), uint16_t(value(random)), uint16_t(value(random)), uint16_t(value(random))};
    for (const Case& c : cases) {
        std::vector<float> kernel(size_t(c.size));
        makeGaussianKernel(c.size, (c.size - 1) * 0.125, 0.0, kernel.data());
        const int radius = c.size / 2;
        // The horizontal pass covers the area widened by the radius to the left and right only.
        // The one-pixel case {20, 40, 21, 41} with size 41 (radius 20) gives columns 0 to 40 of
        // row 40.
        const rect_t rows =
            rect_t{c.area.left - radius, c.area.top, c.area.right + radius, c.area.bottom}.clipped(w, h);
        const rect_t glow = c.area.grown(radius).clipped(w, h);
        // The taps of `kernel` around position p of a line of n values.
        const auto plainSum = [&](int p, int n, auto&& at) {
            float s = 0;
            for (int k = 0; k < c.size; ++k) {
                const int q = p - radius + k;
                if (q >= 0 && q < n) s = s + kernel[size_t(k)] * at(q);
            }
            return s;
        };
        for (int width : {4, 8, 16}) {
            if (!canConvolveWith(width)) continue;
            std::vector<mivra::RGBA16> temp(emissive.size());
            // The scratch buffer is sized by glowScratchPixels for this picture. blurHorizontal
            // takes no width argument; only blurVertical runs at the form's width.
            std::vector<mivra::RGBAf> result(emissive.size()), scratch(glowScratchPixels(w, h));
            const GlowBuffers b{w, h, emissive.data(), temp.data(), result.data(), scratch.data()};
            blurHorizontal(b, rows, kernel.data(), c.size);
            // The noise strength 0.8 passed here is the same 0.8 used in the expected factor
            // below.
            blurVertical(b, glow, kernel.data(), c.size, c.noise, 0.8f, width);
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    for (int ch = 0; ch < 4; ++ch) {
                        const auto channel = [ch](const auto& p) { return float((&p.r)[ch]); };
                        const size_t i = size_t(y) * w + x;
                        const float sum = plainSum(x, w, [&](int q) { return channel(emissive[size_t(y) * w + q]); });
                        // The sum is clamped before the cast, since converting a float above 65535
                        // to uint16_t is undefined; the cast then truncates. Pixels outside the
                        // rows rectangle must stay 0.
                        const uint16_t expectedTemp = rows.contains(x, y) ? uint16_t(std::min(sum, 65535.0f)) : 0;
                        ASSERT_EQ((&temp[i].r)[ch], expectedTemp)
                            << "width " << width << ", size " << c.size << " at " << x << "," << y;
                    }
                }
            }
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    // The noise entry for (x, y) sits at (x & 15) * 16 + (y & 15). With strength
                    // 0.8, each step away from 127.5 moves the factor by 0.00048, so entry 0 gives
                    // 0.9388 and entry 254 gives 1.06072.
                    const float factor =
                        1.0f + (float(NOISE_16x16[(x & 15) * 16 + (y & 15)]) - 127.5f) * 0.8f * 0.0006f;
                    for (int ch = 0; ch < 4; ++ch) {
                        float expected = 0;
                        // Pixels outside the glow rectangle must stay 0. Inside it, the vertical
                        // sum reads the temporary written by the horizontal pass, and the noise
                        // factor multiplies after the square root.
                        if (glow.contains(x, y)) {
                            expected = std::sqrt(
                                plainSum(y, h, [&](int q) { return float((&temp[size_t(q) * w + x].r)[ch]); }));
                            if (c.noise) expected = expected * factor;
                        }
                        ASSERT_EQ((&result[size_t(y) * w + x].r)[ch], expected)
                            << "width " << width << ", size " << c.size << " at " << x << "," << y << " channel " << ch;
                    }
                }
            }
        }
    }
}

// A few rows of random pixels and every combination of the stages.
class EffectsRowForms : public ::testing::TestWithParam<int> {};

TEST_P(EffectsRowForms, WideMatchesPixelByPixel) {
    // Runs only where the 512-bit wide form is allowed; effectsRowPixels is the reference it must
    // match.
    if (!mivra::cpu::allows(mivra::cpu::kWide512)) GTEST_SKIP() << "no AVX-512 here, or the run is held narrower";
    const int width = GetParam(), height = 4;
    // Seeded by the width, so each instantiation gets its own reproducible data.
    std::mt19937 random{unsigned(width)};
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_real_distribution<float> glowValue(0.0f, 400.0f);
    std::vector<mivra::RGBA> post(size_t(width) * height), colorDiff(size_t(width) * (height + 1));
    std::vector<mivra::RGBAf> glow(post.size());
    std::vector<uint32_t> dither(static_cast<size_t>(width)), stripe(static_cast<size_t>(width));
    std::vector<float> distance2(static_cast<size_t>(width));
    for (auto& p : post)
        p = {uint8_t(byte(random)), uint8_t(byte(random)), uint8_t(byte(random)), uint8_t(byte(random))};
    for (auto& p : colorDiff)
        p = {uint8_t(byte(random)), uint8_t(byte(random)), uint8_t(byte(random)), uint8_t(byte(random))};
    for (auto& g : glow) g = {glowValue(random), glowValue(random), glowValue(random), glowValue(random)};
    glow[3].g = std::numeric_limits<float>::quiet_NaN();
    glow[5].b = std::numeric_limits<float>::infinity();
    for (int x = 0; x < width; ++x) {
        // Each column's dither holds two 3-bit values, in bits 8 to 10 and bits 16 to 18.
        dither[size_t(x)] = uint32_t(byte(random) & 7) << 8 | uint32_t(byte(random) & 7) << 16;
        // The value 8 is placed in byte 0, 1 or 2 by column: x = 0 gives 8, x = 1 gives 0x800, x =
        // 2 gives 0x80000, and then the cycle repeats.
        stripe[size_t(x)] = 8u << (8 * (x % 3));
        // Squared horizontal distance from the middle column: for width 37 the middle is 18, so x
        // = 0 gives 324.
        distance2[size_t(x)] = float((x - width / 2) * (x - width / 2));
    }
    // The whole row, the row without its outer columns, one interior pixel, and the last pixel
    // alone.
    const struct { int from, to; } spans[] = {{0, width}, {1, width - 2}, {3, 4}, {width - 1, width}};
    // Each of the six bits switches one stage: 1 colour difference with column dither and stripes,
    // 2 glow, 4 vignette, 8 tonemapping, 16 row dither, 32 row stripes. All 64 combinations run.
    for (int stages = 0; stages < 64; ++stages) {
        for (int y : {1, 2}) {
            // A fresh row each time, so stages left off keep the row's default members.
            EffectsRow row;
            row.width = width;
            row.y = y;
            row.post = post.data() + size_t(y) * width;
            if (stages & 1) {
                row.colorDiff = colorDiff.data();
                row.columnDither = dither.data();
                row.columnStripe = stripe.data();
            }
            if (stages & 2) row.glow = glow.data() + size_t(y) * width;
            if (stages & 4) {
                row.columnDistance2 = distance2.data();
                row.dy2 = 100;
                row.vignetteRadius = float(width) * 0.4f;
                row.vignetteAmount = 0.35f;
                row.vignetteColor = {0, 0, 20, 255};
            }
            row.tonemapping = stages & 8;
            row.tonemappingRatio = 0.3f;
            row.ditherRow = stages & 16;
            row.stripeRow = stages & 32;
            row.blurAmount = 1.5f;
            for (const auto& span : spans) {
                // Both outputs start from the same fill and every column is compared, so a write
                // outside the span by only one form also fails.
                std::vector<mivra::RGBA> narrow(static_cast<size_t>(width), {1, 2, 3, 4}), wide = narrow;
                row.effects = narrow.data();
                effectsRowPixels(row, span.from, span.to);
                row.effects = wide.data();
                effectsRowWide(row, span.from, span.to);
                for (int x = 0; x < width; ++x)
                    ASSERT_EQ(wide[size_t(x)], narrow[size_t(x)]) << "stages " << stages << ", row " << y << ", span "
                                                                  << span.from << "-" << span.to << ", x " << x;
            }
        }
    }
}

// 64 is a whole number of 16-pixel steps, while 37 and 100 leave tails of 5 and 4.
INSTANTIATE_TEST_SUITE_P(EvenAndOddWidths, EffectsRowForms, ::testing::Values(37, 64, 100));

TEST(ColorDifferenceForms, WideMatchesPixelByPixel) {
    if (!mivra::cpu::allows(mivra::cpu::kWide512)) GTEST_SKIP() << "no AVX-512 here, or the run is held narrower";
    std::vector<mivra::RGBA> post;
    // Red in steps of 5, green in steps of 3 and blue in steps of 7 give 52 * 86 * 37 = 165464
    // pixels, each with alpha r ^ b.
    for (int r = 0; r < 256; r += 5)
        for (int g = 0; g < 256; g += 3)
            for (int b = 0; b < 256; b += 7) post.push_back({uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(r ^ b)});
    // One extra pixel holds 9s to catch a write past the last pixel.
    std::vector<mivra::RGBA> wide(post.size() + 1, {9, 9, 9, 9});
    colorDifferenceRowWide(post.data(), wide.data(), int(post.size()));
    for (size_t i = 0; i < post.size(); ++i) ASSERT_EQ(wide[i], toColorDifference(post[i])) << i;
    EXPECT_EQ(wide.back(), (mivra::RGBA{9, 9, 9, 9})); // nothing past the end
}

} // namespace
} // namespace consolix
