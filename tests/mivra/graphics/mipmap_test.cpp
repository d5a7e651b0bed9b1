/*
 * Tests Mipmap, a chain of images that halve in size level by level. It checks the level count and
 * sizes, the spare levels kept when the chain shrinks, and which next-level rectangle a changed
 * area reaches. Each SSE generator is compared pixel by pixel with a scalar reference formula, and
 * so is full-chain generation, which builds each level from the one above. It also covers
 * bilinear, cubic and between-level sampling with their clamping, and handing a picture over as
 * level 0. Pixels come from a seeded linear congruential generator, so every run sees the same
 * data.
 */
#include "mivra/graphics/mipmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "mivra/core/nogc.h"

namespace mivra {
namespace {

// The generator's state advances once per byte, and its top byte is written. The fill goes byte by
// byte through the pixel's address, so every byte of T is set whatever its channel layout. The
// same seed always gives the same image.
template <typename T>
void fillNoise(OwnedImage<T>& image, uint32_t seed) {
    uint32_t s = seed;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            auto* samples = reinterpret_cast<uint8_t*>(&image.pixel(x, y));
            for (size_t b = 0; b < sizeof(T); ++b) {
                s = s * 1664525u + 1013904223u;
                samples[b] = uint8_t(s >> 24);
            }
        }
}

// The first argument to size() is the highest level index wanted. The chain stops earlier if
// halving would give a zero side. 100 × 30 goes down to 6 × 1 at level 4, because level 5 would be
// 3 × 0. 1024 × 768 reaches all six levels, 0 to 5, and -1 gives none.
TEST(MipmapSize, LevelCountsAndSizes) {
    Mipmap<RGBA> m;
    m.size(5, 100, 30);
    ASSERT_EQ(m.numLevels(), 5);
    const int sizes[5][2] = {{100, 30}, {50, 15}, {25, 7}, {12, 3}, {6, 1}};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(m.level(k).width(), sizes[k][0]);
        EXPECT_EQ(m.level(k).height(), sizes[k][1]);
        EXPECT_EQ(m.level(k).pitch(), sizes[k][0] * 4);
        EXPECT_EQ(m.level(k).border(), 0);
    }
    m.size(5, 1024, 768);
    EXPECT_EQ(m.numLevels(), 6);
    m.size(-1, 1024, 768);
    EXPECT_EQ(m.numLevels(), 0);
}

// A chain asked for fewer levels than it has keeps the surplus aside instead of stopping the
// program: a widget shrunk to nothing, or a smaller editor, simply has fewer levels.
TEST(MipmapSize, ShrinkingKeepsTheSurplusLevelsAndGrowsBack) {
    Mipmap<L16> m;
    m.size(4, 64, 64);
    ASSERT_EQ(m.numLevels(), 5);
    OwnedImage<L16>* deepest = &m.level(4);
    m.size(4, 8, 8);
    EXPECT_EQ(m.numLevels(), 4);
    EXPECT_EQ(m.level(3).width(), 1);
    m.size(4, 0, 10);
    EXPECT_EQ(m.numLevels(), 0);
    EXPECT_EQ(m.linearSample(2, 5, 5), vec4f()) << "an empty chain samples as 0";
    EXPECT_EQ(m.cubicSample(0, 5, 5), vec4f());
    EXPECT_EQ(m.linearMipmapSample(1.5f, 5, 5), vec4f());
    m.generateMipmaps(Mipmap<L16>::box); // nothing to do
    m.size(4, 64, 64);
    EXPECT_EQ(m.numLevels(), 5);
    EXPECT_EQ(&m.level(4), deepest) << "the kept level object is reused";
    EXPECT_EQ(m.level(4).width(), 4);
}

// Each case gives a changed area on a level of w × h and the rectangle on the next level that must
// be regenerated. For a box filter the 2 × 2 blocks map directly: (5, 5, 6, 6) becomes (5 / 2, 5 /
// 2, 7 / 2, 7 / 2) = (2, 2, 3, 3).
TEST(MipmapImpact, NextLevelRectangles) {
    using M = Mipmap<RGBA>;
    struct Case { M::Quality q; box2i area; int w, h; box2i expected; const char* why; };
    const Case cases[] = {
        {M::cubic, {0, 0, 3, 3}, 8, 8, {0, 0, 2, 2}, "cubic reaches one pixel further on each side"},
        {M::box, {5, 5, 6, 6}, 8, 8, {2, 2, 3, 3}, "box: the 2 by 2 block's pixel"},
        {M::boxAlphaCovIntoPremul, {5, 5, 6, 6}, 8, 8, {2, 2, 3, 3}, "coverage reduction as box"},
        {M::cubic, {6, 6, 8, 8}, 8, 8, {2, 2, 4, 4}, "clipped to the next level"},
        {M::cubic, {1, 1, 2, 2}, 8, 8, {0, 0, 2, 2}, "truncation toward zero at the left edge"},
        {M::box, {4, 4, 4, 6}, 8, 8, {2, 2, 2, 3}, "empty stays empty, unclipped"},
        {M::cubic, {0, 0, 1, 1}, 1, 5, {0, 0, 0, 2}, "a one-pixel-wide level"},
        {M::cubic, {0, 0, 5, 5}, 5, 5, {0, 0, 2, 2}, "odd sizes lose their last column"},
    };
    for (const Case& c : cases) EXPECT_EQ(M::impactOnNextLevel(c.q, c.area, c.w, c.h), c.expected) << c.why;
}

// Scalar statements of the level formulas, for checking the SSE generators exactly.
template <typename T, int Channels, typename Sample>
T boxReference(const OwnedImage<T>& src, int x, int y) {
    T out;
    for (int c = 0; c < Channels; ++c) {
        auto s = [&](int i, int j) { return int(reinterpret_cast<const Sample*>(&src.pixel(i, j))[c]); };
        reinterpret_cast<Sample*>(&out)[c] = Sample((s(2 * x, 2 * y) + s(2 * x + 1, 2 * y) + s(2 * x, 2 * y + 1) + s(2 * x + 1, 2 * y + 1) + 2) >> 2);
    }
    return out;
}

template <typename T, int Channels, typename Sample>
T cubicReference(const OwnedImage<T>& src, int x, int y) {
    const int W = src.width(), H = src.height(), weight[4] = {1, 3, 3, 1};
    const int cols[4] = {std::max(2 * x - 1, 0), 2 * x, 2 * x + 1, std::min(2 * x + 2, W - 1)};
    const int rows[4] = {std::max(2 * y - 1, 0), 2 * y, 2 * y + 1, std::min(2 * y + 2, H - 1)};
    T out;
    for (int c = 0; c < Channels; ++c) {
        int sum = 0;
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i)
                sum += weight[i] * weight[j] * reinterpret_cast<const Sample*>(&src.pixel(cols[i], rows[j]))[c];
        reinterpret_cast<Sample*>(&out)[c] = Sample((sum + 32) >> 6);
    }
    return out;
}

// k is about 1/255. Each colour channel sums (v/255)² × (a/255) over the block, while alpha sums
// a/255. Each sum is quartered, scaled to 255 and rounded with +0.5. The order of the float
// products is written out because results are compared exactly.
RGBA coverageReference(const OwnedImage<RGBA>& src, int x, int y) {
    const float k = 0.003921569f;
    const RGBA block[4] = {src.pixel(2 * x, 2 * y), src.pixel(2 * x + 1, 2 * y), src.pixel(2 * x, 2 * y + 1),
                           src.pixel(2 * x + 1, 2 * y + 1)};
    auto channel = [&](int c) {
        float sum = 0;
        for (const RGBA& p : block) {
            float v = float(reinterpret_cast<const uint8_t*>(&p)[c]), a = float(p.a);
            sum += c == 3 ? a * k : (((v * k) * v) * k) * (a * k);
        }
        return uint8_t(int(sum * 0.25f * 255.0f + 0.5f));
    };
    return RGBA{channel(0), channel(1), channel(2), channel(3)};
}

// The destination is filled with noise and copied to before. After generation, each pixel inside
// the rectangle clipped to the destination must equal the reference, and every other pixel must be
// unchanged. This shows that the generator writes nowhere outside the rectangle.
template <typename T, typename Generate, typename Reference>
void expectGeneratorMatches(Generate generate, Reference reference, int W, int H, box2i rect, const char* name) {
    OwnedImage<T> src, dst;
    src.size(W, H);
    fillNoise(src, uint32_t(W * 131 + H));
    dst.size(W / 2, H / 2);
    fillNoise(dst, 99);
    OwnedImage<T> before;
    before.size(W / 2, H / 2);
    for (int y = 0; y < H / 2; ++y)
        for (int x = 0; x < W / 2; ++x) before.pixel(x, y) = dst.pixel(x, y);
    generate(dst, src, rect);
    box2i clipped = box2i(0, 0, W / 2, H / 2).intersection(rect);
    for (int y = 0; y < H / 2; ++y)
        for (int x = 0; x < W / 2; ++x) {
            T expected = clipped.contains(x, y) ? reference(src, x, y) : before.pixel(x, y);
            ASSERT_TRUE(dst.pixel(x, y) == expected) << name << " " << W << "x" << H << " at " << x << "," << y;
        }
}

TEST(MipmapGenerators, EqualTheScalarFormulasInsideTheRectangleOnly) {
    // The rectangles include one larger than the level, a single column, a two-row strip and one
    // with a negative origin. The sizes include odd widths such as 19 and 41 and the smallest
    // level, 2 × 2.
    const box2i rects[] = {{0, 0, 100, 100}, {1, 2, 7, 5}, {0, 3, 1, 4}, {3, 0, 100, 2}, {-5, -5, 2, 2}};
    for (auto [W, H] : {std::pair{19, 11}, std::pair{16, 16}, std::pair{2, 2}, std::pair{41, 6}})
        for (box2i r : rects) {
            expectGeneratorMatches<RGBA>(generateLevelBoxRGBA, boxReference<RGBA, 4, uint8_t>, W, H, r, "box RGBA");
            expectGeneratorMatches<RGBA>(generateLevelCubicRGBA, cubicReference<RGBA, 4, uint8_t>, W, H, r, "cubic RGBA");
            expectGeneratorMatches<RGBA>(generateLevelBoxAlphaCovIntoPremulRGBA, coverageReference, W, H, r, "coverage");
            expectGeneratorMatches<L16>(generateLevelCubicL16, cubicReference<L16, 1, uint16_t>, W, H, r, "cubic L16");
        }
}

// Expected results: red (1 + 0 + 0 + 1) / 4 × 255 + 0.5 = 128. Green 1.252 / 4 × 255 ≈ 79.8, which
// rounds to 80. Blue 63.75 rounds to 64, and alpha 191.25 truncates to 191.
TEST(MipmapGenerators, CoverageReductionPremultipliesSquaredColour) {
    OwnedImage<RGBA> src, dst;
    src.size(2, 2);
    dst.size(1, 1);
    src.pixel(0, 0) = {255, 128, 0, 255};
    src.pixel(1, 0) = {255, 128, 0, 0};
    src.pixel(0, 1) = {0, 0, 0, 255};
    src.pixel(1, 1) = {255, 255, 255, 255};
    generateLevelBoxAlphaCovIntoPremulRGBA(dst, src, box2i(0, 0, 1, 1));
    // red: (1 + 0 + 0 + 1) / 4 = 0.5; green: (0.252 + 0 + 0 + 1) / 4; blue: 1 / 4; alpha 3 / 4.
    EXPECT_EQ(dst.pixel(0, 0), (RGBA{128, 80, 64, 191}));
}

// generateMipmaps with box builds levels 1 and 2 with the box filter and every deeper level with
// the cubic filter, each from the level just above.
TEST(MipmapGenerate, BoxForTwoLevelsThenCubic) {
    Mipmap<RGBA> m;
    m.size(5, 64, 48);
    ASSERT_EQ(m.numLevels(), 6);
    fillNoise(m.level(0), 5);
    m.generateMipmaps(Mipmap<RGBA>::box);
    for (int k = 1; k < 6; ++k) {
        const OwnedImage<RGBA>& above = m.level(k - 1);
        for (int y = 0; y < m.level(k).height(); ++y)
            for (int x = 0; x < m.level(k).width(); ++x) {
                RGBA expected = k <= 2 ? boxReference<RGBA, 4, uint8_t>(above, x, y) : cubicReference<RGBA, 4, uint8_t>(above, x, y);
                ASSERT_EQ(m.level(k).pixel(x, y), expected) << "level " << k << " at " << x << "," << y;
            }
    }
}

TEST(MipmapGenerate, SixteenBitLevels) {
    Mipmap<L16> depth;
    depth.size(3, 20, 12);
    fillNoise(depth.level(0), 8);
    // generateLevel(k, quality, rect) writes level k from level k - 1 within rect, given in level
    // k's coordinates.
    depth.generateLevel(1, Mipmap<L16>::box, box2i(0, 0, 10, 6));
    depth.generateLevel(2, Mipmap<L16>::cubic, box2i(0, 0, 5, 3));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x) ASSERT_EQ(depth.level(1).pixel(x, y), (boxReference<L16, 1, uint16_t>(depth.level(0), x, y)));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) ASSERT_EQ(depth.level(2).pixel(x, y), (cubicReference<L16, 1, uint16_t>(depth.level(1), x, y)));

    Mipmap<RGBA16> knob;
    knob.size(2, 12, 10);
    fillNoise(knob.level(0), 9);
    knob.generateMipmaps(Mipmap<RGBA16>::cubic);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) ASSERT_EQ(knob.level(1).pixel(x, y), (cubicReference<RGBA16, 4, uint16_t>(knob.level(0), x, y)));
}

// The coverage reduction exists only for RGBA, so asking for it on L16 is fatal. Quality 7 is
// outside the enumeration, and level 0 has no level above to read from.
TEST(MipmapGenerateDeathTest, QualitiesOutsideTheListAreFatal) {
    Mipmap<L16> depth;
    depth.size(2, 8, 8);
    EXPECT_DEATH(depth.generateLevel(1, Mipmap<L16>::boxAlphaCovIntoPremul, box2i(0, 0, 4, 4)), "quality");
    EXPECT_DEATH(Mipmap<RGBA>::impactOnNextLevel(Mipmap<RGBA>::Quality(7), box2i(0, 0, 4, 4), 8, 8), "quality");
    EXPECT_DEATH(depth.generateLevel(0, Mipmap<L16>::box, box2i(0, 0, 4, 4)), "no such level");
}

// Pixel centres lie at half-integers, and a coordinate maps to level k by × 2^-k then - 0.5. So
// (2.0, 0.5) on level 0 falls halfway between pixels (1, 0) and (2, 0). Level 9 clamps to level 1,
// the last one. A fractional level of 0.25 blends 75 % of level 0 with 25 % of level 1.
TEST(MipmapSample, BilinearGoldens) {
    Mipmap<RGBA> m;
    m.size(1, 4, 4);
    fillNoise(m.level(0), 3);
    m.generateMipmaps(Mipmap<RGBA>::box);
    const RGBA p = m.level(0).pixel(0, 0);
    EXPECT_EQ(m.linearSample(0, 0, 0), vec4f(p.r, p.g, p.b, p.a)) << "clamped below at pixel (0, 0)";
    const RGBA q = m.level(1).pixel(0, 0);
    EXPECT_EQ(m.linearSample(1, 1.0f, 1.0f), vec4f(q.r, q.g, q.b, q.a)) << "level 1: 1.0 × 0.5 - 0.5 = 0";
    // Halfway between pixel centres (1, 0) and (2, 0) of level 0.
    const RGBA a = m.level(0).pixel(1, 0), b = m.level(0).pixel(2, 0);
    vec4f mid = m.linearSample(0, 2.0f, 0.5f);
    EXPECT_FLOAT_EQ(mid.x, 0.5f * a.r + 0.5f * b.r);
    EXPECT_FLOAT_EQ(mid.w, 0.5f * a.a + 0.5f * b.a);
    EXPECT_EQ(m.linearSample(9, 1.0f, 1.0f), m.linearSample(1, 1.0f, 1.0f)) << "level clamped to the chain";
    EXPECT_EQ(m.linearMipmapSample(0.0f, 2.0f, 0.5f), mid);
    vec4f blend = m.linearMipmapSample(0.25f, 2.0f, 0.5f), second = m.linearSample(1, 2.0f, 0.5f);
    EXPECT_FLOAT_EQ(blend.x, second.x * 0.25f + mid.x * 0.75f);
    EXPECT_EQ(m.linearMipmapSample(-0.5f, 2.0f, 0.5f), mid) << "below level 0 is level 0, not an extrapolation";
}

TEST(MipmapSample, CubicClampsToThe16BitRangeOnly) {
    Mipmap<RGBA> m;
    m.size(0, 8, 1);
    for (int x = 0; x < 8; ++x) m.level(0).pixel(x, 0) = x < 4 ? RGBA{0, 0, 0, 0} : RGBA{255, 255, 255, 255};
    // Catmull-Rom overshoots on both sides of a hard edge: below 0 is clamped, above 255 is kept.
    float low = m.cubicSample(0, 3.3f, 0.5f).x, high = m.cubicSample(0, 4.7f, 0.5f).x;
    EXPECT_EQ(low, 0);
    EXPECT_GT(high, 255);
    EXPECT_LT(high, 300);
    EXPECT_FLOAT_EQ(m.cubicSample(0, 5.5f, 0.5f).x, 255) << "interpolating at a pixel centre";
}

// A single-channel level puts its value in x and leaves the other components 0. Halfway between
// 1000 and 3000 gives 2000. RGBA16 keeps values up to 65535 unchanged.
TEST(MipmapSample, OneAndSixteenBitChannels) {
    Mipmap<L16> depth;
    depth.size(0, 2, 1);
    depth.level(0).pixel(0, 0).l = 1000;
    depth.level(0).pixel(1, 0).l = 3000;
    EXPECT_EQ(depth.linearSample(0, 1.0f, 0.5f), vec4f(2000, 0, 0, 0));
    EXPECT_EQ(depth.cubicSample(0, 0.5f, 0.5f), vec4f(1000, 0, 0, 0));
    Mipmap<RGBA16> knob;
    knob.size(0, 1, 1);
    knob.level(0).pixel(0, 0) = {65535, 1, 2, 40000};
    EXPECT_EQ(knob.linearSample(0, 0.5f, 0.5f), vec4f(65535, 1, 2, 40000));
    EXPECT_EQ(knob.cubicSample(0, 0.5f, 0.5f), vec4f(65535, 1, 2, 40000));
}

// Non-finite or huge coordinates and level indices outside the chain must return without faulting.
// A coordinate of 1e30 clamps to the last pixel, (15, 7).
TEST(MipmapSample, AnyCoordinateIsSafe) {
    Mipmap<RGBA> m;
    m.size(3, 16, 8);
    fillNoise(m.level(0), 4);
    m.generateMipmaps(Mipmap<RGBA>::cubic);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const RGBA last = m.level(0).pixel(15, 7);
    for (float c : {nan, inf, -inf, 1e30f, -1e30f, 3.0e9f}) {
        for (int level : {-3, 0, 2, 40}) {
            m.linearSample(level, c, c);
            m.cubicSample(level, c, 4);
            m.linearMipmapSample(float(level) + 0.5f, 4, c);
        }
        m.linearMipmapSample(c, 4, 4);
    }
    EXPECT_EQ(m.linearSample(0, 1e30f, 1e30f), vec4f(last.r, last.g, last.b, last.a));
    EXPECT_EQ(m.cubicSample(0, 1e30f, 1e30f), vec4f(last.r, last.g, last.b, last.a));
}

// replaceLevel0 installs the given heap image itself as level 0, at the same address. Asking for
// 12 levels at 32 × 16 gives five (32 × 16 down to 2 × 1), because the next would be 1 × 0.
TEST(Mipmap, ReplaceLevel0TakesOwnership) {
    Mipmap<RGBA> sky;
    auto* picture = mallocNew<OwnedImage<RGBA>>();
    picture->size(32, 16);
    fillNoise(*picture, 6);
    sky.size(12, 32, 16);
    sky.replaceLevel0(picture);
    EXPECT_EQ(&sky.level(0), picture);
    sky.generateMipmaps(Mipmap<RGBA>::box);
    EXPECT_EQ(sky.numLevels(), 5);
}

} // namespace
} // namespace mivra
