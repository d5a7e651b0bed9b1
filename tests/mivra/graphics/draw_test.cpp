// The drawing primitives: the documented pixel cases, clipping, the exact blends of the vector
// runs, and refusal of non-finite input.

#include "mivra/graphics/draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "mivra/graphics/blend.h"
#include "tests/mivra/graphics/guarded_image.h"

namespace mivra {
namespace {

using testutil::GuardedImage;

// The blends written as plain divisions.
uint8_t expected8(int colour, int old, int a8) { return uint8_t((colour * a8 + old * (255 - a8)) / 255); }
// The 16-bit blend, with the products widened to 64 bits and divided with truncation like
// expected8. The slope and disc tests pass their weights through it as well.
uint16_t expected16(uint32_t colour, uint32_t old, uint32_t a16) {
    return uint16_t((uint64_t(colour) * a16 + uint64_t(old) * (65535 - a16)) / 65535);
}

// Background, colour and guard values all differ, so a missed write or a write into the guard
// shows up.
constexpr L16 kDepthBackground{1000};
constexpr L16 kDepthColour{50000};
constexpr L16 kGuard16{7};
constexpr RGBA kBackground{10, 20, 30, 40};
constexpr RGBA kColour{200, 100, 250, 255};
constexpr RGBA kGuard8{1, 2, 3, 4};

TEST(DrawRect, WholePixelCornersStoreExactlyTheirPixels) {
    GuardedImage<L16> img(12, 12, kDepthBackground, kGuard16);
    // Whole-pixel corners (2, 3) to (6, 7) cover x 2 to 5 and y 3 to 6. The right and bottom edges
    // are exclusive.
    aaFillRectFloat(img.ref(), 2, 3, 6, 7, kDepthColour, 1.0f);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            bool inside = x >= 2 && x <= 5 && y >= 3 && y <= 6;
            EXPECT_EQ(img.at(x, y).l, inside ? kDepthColour.l : kDepthBackground.l) << x << "," << y;
        }
}

TEST(DrawRect, HalfPixelEdgesBlendAtHalf) {
    GuardedImage<L16> depth(12, 12, kDepthBackground, kGuard16);
    aaFillRectFloat(depth.ref(), 2.5f, 3, 6.5f, 7, kDepthColour, 1.0f);
    GuardedImage<RGBA> colour(12, 12, kBackground, kGuard8);
    aaFillRectFloat(colour.ref(), 2.5f, 3, 6.5f, 7, kColour, 1.0f);
    // The edge pixels at x 2 and 6 are half covered, so they take weight 32768 of 65535 in depth
    // and 128 of 255 in colour.
    const uint16_t half16 = expected16(kDepthColour.l, kDepthBackground.l, 32768);
    const uint8_t halfR = expected8(kColour.r, kBackground.r, 128);
    for (int y = 3; y < 7; ++y) {
        for (int x : {2, 6}) {
            EXPECT_EQ(depth.at(x, y).l, half16);
            EXPECT_EQ(colour.at(x, y).r, halfR);
        }
        for (int x = 3; x < 6; ++x) EXPECT_EQ(depth.at(x, y).l, kDepthColour.l);
    }
}

TEST(DrawRect, ThinRectangleInsideOneColumnFillsItsInnerRowsWhole) {
    GuardedImage<RGBA> img(16, 24, kBackground, kGuard8);
    // The rectangle is 0.3 pixel wide and lies inside column 10. Rows 1 to 19 must still hold the
    // full colour, and columns 9 and 11 must stay untouched.
    aaFillRectFloat(img.ref(), 10.2f, 0, 10.5f, 20, kColour, 1.0f);
    for (int y = 1; y <= 19; ++y) EXPECT_EQ(img.at(10, y), kColour) << y;
    EXPECT_EQ(img.at(9, 5), kBackground);
    EXPECT_EQ(img.at(11, 5), kBackground);
}

TEST(DrawRect, SwappedCornersDrawTheSamePixels) {
    struct Case {
        const char* what;
        float x1, y1, x2, y2;
    };
    const Case cases[] = {{"fractional", 1.3f, 2.7f, 9.6f, 7.2f},
                          {"thin column", 4.1f, 0.5f, 4.8f, 9.5f},
                          {"thin row", 0.5f, 4.1f, 9.5f, 4.8f},
                          {"beyond the image", -3.5f, -2.25f, 14.5f, 13.75f}};
    for (const Case& c : cases) {
        // Draws with all four rectangle primitives, including an aaFillRect shifted by 0.3 and a
        // fillRectFloat on int-truncated corners. It returns both images' whole storage.
        auto draw = [&](float x1, float y1, float x2, float y2) {
            GuardedImage<RGBA> a(12, 12, kBackground, kGuard8);
            GuardedImage<L16> b(12, 12, kDepthBackground, kGuard16);
            aaFillRectFloat(a.ref(), x1, y1, x2, y2, kColour, 0.7f);
            aaFillRect(a.ref(), x1 + 0.3f, y1, x2 + 0.3f, y2, RGBA{9, 99, 199, 128});
            aaFillRectFloat(b.ref(), x1, y1, x2, y2, kDepthColour, 0.6f);
            fillRectFloat(b.ref(), int(x1), int(y1), int(x2), int(y2), L16{3}, 0.5f);
            return std::make_pair(a.storage, b.storage);
        };
        auto reference = draw(c.x1, c.y1, c.x2, c.y2);
        // Swapping x, swapping y, and swapping both must each reproduce the reference.
        EXPECT_EQ(draw(c.x2, c.y1, c.x1, c.y2), reference) << c.what;
        EXPECT_EQ(draw(c.x1, c.y2, c.x2, c.y1), reference) << c.what;
        EXPECT_EQ(draw(c.x2, c.y2, c.x1, c.y1), reference) << c.what;
    }
}

TEST(DrawRect, FixedPointRectangleEdgesAndCorners) {
    GuardedImage<RGBA> img(10, 10, RGBA{0, 0, 0, 0}, kGuard8);
    const RGBA white{255, 255, 255, 255};
    // Left edge at 2.25 (fraction 64), right at 6.5 (128), top at 3 (0), bottom at 7.75 (192).
    aaFillRect(img.ref(), 2.25f, 3, 6.5f, 7.75f, white);
    // A partly covered left edge weighs 255 − 64 = 191.
    EXPECT_EQ(img.at(2, 5).r, expected8(255, 0, 255 - 64));
    EXPECT_EQ(img.at(6, 5).r, expected8(255, 0, 128));
    EXPECT_EQ(img.at(4, 3).r, 255);                                  // top edge at fraction 0: stored
    EXPECT_EQ(img.at(4, 7).r, expected8(255, 0, 192));               // bottom edge
    EXPECT_EQ(img.at(4, 5), white);                                  // interior
    // A corner multiplies the two edge weights, where a top fraction of 0 counts as 255, then
    // scales by 254 in aaPutPixel: (191 × 255) >> 8 = 190, and (190 × 254) >> 8 = 188.
    EXPECT_EQ(img.at(2, 3).r, expected8(255, 0, ((191 * 255) >> 8) * 254 >> 8)); // corner through aaPutPixel
    // (128 × 192) >> 8 = 96, and (96 × 254) >> 8 = 95.
    EXPECT_EQ(img.at(6, 7).r, expected8(255, 0, ((128 * 192) >> 8) * 254 >> 8));
    // Column 7 lies right of the 6.5 edge and stays black.
    EXPECT_EQ(img.at(7, 5).r, 0);
}

// Four different fractions, so that each corner's alpha takes the two it should: L 2.25 (64),
// R 6.75 (192), T 3.5 (128), B 7.125 (32). White over black shows the alpha in each channel.
TEST(DrawRect, FixedPointCornersTakeTheirOwnTwoFractions) {
    GuardedImage<RGBA> img(10, 10, RGBA{0, 0, 0, 0}, kGuard8);
    aaFillRect(img.ref(), 2.25f, 3.5f, 6.75f, 7.125f, RGBA{255, 255, 255, 255});
    struct Pixel {
        int x, y;
        uint8_t alpha;
        const char* why;
    };
    const Pixel pixels[] = {
        {2, 3, 93, "top-left: (191 x 127) >> 8 = 94, then (94 x 254) >> 8"},
        {6, 3, 94, "top-right: (127 x 192) >> 8 = 95, then (95 x 254) >> 8"},
        {2, 7, 22, "bottom-left: (191 x 32) >> 8 = 23, then (23 x 254) >> 8"},
        {6, 7, 23, "bottom-right: (192 x 32) >> 8 = 24, then (24 x 254) >> 8"},
        {2, 5, 191, "left edge: 255 - 64"},
        {6, 5, 192, "right edge"},
        {4, 3, 127, "top edge: 255 - 128"},
        {4, 7, 32, "bottom edge"},
        {4, 5, 255, "interior"},
    };
    // White over transparent black makes every channel equal the alpha, so the whole pixel is
    // compared.
    for (const Pixel& p : pixels) EXPECT_EQ(img.at(p.x, p.y), (RGBA{p.alpha, p.alpha, p.alpha, p.alpha})) << p.why;
    // Column 7 lies beyond 6.75 and row 8 beyond 7.125.
    EXPECT_EQ(img.at(7, 5).r, 0);
    EXPECT_EQ(img.at(4, 8).r, 0);
}

// A partial alpha over every part of a fractional rectangle: x 2.25 to 6.75, y 3.75 to 7.25, alpha
// 0.45. Each part's coverage goes to 8 bits as int(c x 255 + 0.5): corners 0.75 x 0.25 x 0.45 ->
// 22, the top and bottom edges 0.25 x 0.45 -> 29, the left and right edges 0.75 x 0.45 -> 86, and
// the interior 0.45 -> 115 (not 114: the interior rounds as the edges do).
TEST(DrawRect, APartialAlphaReachesTheInteriorRoundedAsTheEdges) {
    GuardedImage<RGBA> img(10, 10, kBackground, kGuard8);
    aaFillRectFloat(img.ref(), 2.25f, 3.75f, 6.75f, 7.25f, kColour, 0.45f);
    // kColour blended over kBackground at a8, channel by channel.
    const auto blended = [](int a8) {
        return RGBA{expected8(kColour.r, kBackground.r, a8), expected8(kColour.g, kBackground.g, a8),
                    expected8(kColour.b, kBackground.b, a8), expected8(kColour.a, kBackground.a, a8)};
    };
    struct Pixel {
        int x, y, a8;
    };
    const Pixel pixels[] = {{2, 3, 22}, {6, 3, 22}, {2, 7, 22}, {6, 7, 22}, {4, 3, 29},
                            {4, 7, 29}, {2, 5, 86}, {6, 5, 86}, {3, 4, 115}, {5, 6, 115}};
    for (const Pixel& p : pixels) EXPECT_EQ(img.at(p.x, p.y), blended(p.a8)) << p.x << ", " << p.y;
    EXPECT_EQ(img.at(4, 5), (RGBA{95, 56, 129, 136})) << "115 of 255: (200 x 115 + 10 x 140) / 255 = 95.7, ...";
    EXPECT_EQ(img.at(7, 5), kBackground);
}

TEST(DrawPixel, PutPixelPeaksAt253AndClips) {
    GuardedImage<RGBA> img(4, 4, RGBA{0, 0, 0, 0}, kGuard8);
    aaPutPixel(img.ref(), 1, 1, RGBA{255, 255, 255, 255}, 255);
    // (255 × 254) >> 8 = 253, so a full alpha stores 253 of white over black.
    EXPECT_EQ(img.at(1, 1), (RGBA{253, 253, 253, 253}));
    // One step outside each edge, and nothing may be written.
    for (auto [x, y] : {std::pair{-1, 0}, {4, 0}, {0, -1}, {0, 4}}) aaPutPixel(img.ref(), x, y, kColour, 255);
    EXPECT_TRUE(img.guardIntact());
}

TEST(DrawDisc, SoftDiscFallsOffWithTheSquaredDistance) {
    GuardedImage<L16> img(24, 24, kDepthBackground, kGuard16);
    // The template argument 10 gives the linear falloff between radius 2 and radius 4.
    aaSoftDisc<10>(img.ref(), 10, 10, 2, 4, kDepthColour, 1.0f);
    // At the centre, d2 = 0 is below inner² = 4, so the pixel is full.
    EXPECT_EQ(img.at(10, 10).l, kDepthColour.l);
    // d2 = 9: t = 5/12, coverage 7/12, weight round(7/12 × 65535) = 38229.
    EXPECT_EQ(img.at(13, 10).l, expected16(kDepthColour.l, kDepthBackground.l, 38229));
    // Here d2 = 16 is not below outer² = 16, so the pixel is untouched.
    EXPECT_EQ(img.at(14, 10).l, kDepthBackground.l);
}

// Full colour over 0 stores the weight itself, so each pixel shows a16 = int((1 - t) × 65535 +
// 0.5) with t = (d2 - inner²) / (outer² - inner²) divided in single precision.
TEST(DrawDisc, SoftDiscRampDividesBySpan) {
    // A fixed seed keeps the 200 random discs the same on every run.
    std::mt19937 rng(122);
    std::uniform_real_distribution<float> centre(6, 26), inner(0, 5), width(0.5f, 7);
    int differsFromReciprocal = 0;
    for (int disc = 0; disc < 200; ++disc) {
        const float x = centre(rng), y = centre(rng), r0 = inner(rng), r1 = r0 + width(rng);
        GuardedImage<L16> img(32, 32, L16{0}, kGuard16);
        // Full colour over 0 makes the stored value equal the weight itself.
        aaSoftDisc<10>(img.ref(), x, y, r0, r1, L16{65535}, 1.0f);
        const float inner2 = r0 * r0, outer2 = r1 * r1;
        for (int i = 0; i < 32; ++i)
            for (int j = 0; j < 32; ++j) {
                // Pixel centres sit on integer coordinates, with i as the row and j as the column.
                const float dx = x - float(j), dy = y - float(i), d2 = dx * dx + dy * dy;
                uint16_t want = 0;
                if (d2 < inner2) {
                    want = 65535;
                } else if (d2 < outer2) {
                    const float t = (d2 - inner2) / (outer2 - inner2);
                    want = uint16_t(int((1 - t) * 65535.0f + 0.5f));
                    // The reciprocal form is computed only to count where it would round
                    // differently.
                    const float reciprocal = 1.0f / (outer2 - inner2);
                    if (int((1 - (d2 - inner2) * reciprocal) * 65535.0f + 0.5f) != want) ++differsFromReciprocal;
                }
                ASSERT_EQ(img.at(j, i).l, want) << "disc " << disc << " at " << j << "," << i;
            }
    }
    // If no pixel differed, these discs could not tell the two formulas apart.
    EXPECT_GT(differsFromReciprocal, 0) << "the discs must tell a division from a reciprocal";
}

TEST(DrawDisc, CurvatureOnePointTwoBendsTheFalloff) {
    GuardedImage<L16> img(24, 24, kDepthBackground, kGuard16);
    // Argument 12 pairs with the exponent 1.2 used below.
    aaSoftDisc<12>(img.ref(), 10, 10, 2, 4, kDepthColour, 1.0f);
    const double t = 5.0 / 12.0;
    const uint32_t weight = uint32_t((1 - std::pow(t, 1.2)) * 65535 + 0.5);
    // A tolerance of 1 allows for the expectation's double-precision pow.
    EXPECT_NEAR(img.at(13, 10).l, expected16(kDepthColour.l, kDepthBackground.l, weight), 1);
    EXPECT_EQ(img.at(10, 10).l, kDepthColour.l);
}

TEST(DrawSector, StopBelowStartTakesTheShortArcThroughPi) {
    GuardedImage<RGBA> img(40, 40, RGBA{0, 0, 0, 0}, kGuard8);
    // Stop −3 lies below start 3 and becomes −3 + 2π ≈ 3.283, a narrow arc of about 0.28 rad
    // through π.
    aaFillSector(img.ref(), 20, 20, 5, 15, 3.0f, -3.0f, RGBA{255, 255, 255, 255});
    EXPECT_EQ(img.at(10, 20).a, 255); // angle pi, left of the centre
    EXPECT_EQ(img.at(30, 20).a, 0);   // angle 0
    EXPECT_EQ(img.at(20, 10).a, 0);   // angle -pi/2
    EXPECT_EQ(img.at(20, 30).a, 0);   // angle pi/2
}

// The sector as documented, pixel by pixel with atan2 everywhere: the drawn one must match it
// bit for bit, however it finds the angles.
void referenceSector(const ImageRef<RGBA>& image, float x, float y, float innerRadius, float outerRadius, float start,
                     float stop, RGBA colour) {
    constexpr float pi = 3.14159265358979f, twoPi = 6.28318530717959f;
    // E.g. start 3, stop −3 gives stop ≈ 3.283.
    if (stop < start) stop += twoPi;
    // Both ends shift together. For −7 to −6.5 that gives about −0.717 to −0.217.
    if (start < -pi || stop < -pi) {
        start += twoPi;
        stop += twoPi;
    }
    for (int row = 0; row < image.h; ++row)
        for (int column = 0; column < image.w; ++column) {
            const float dx = float(column) - x, dy = float(row) - y;
            const float dist = std::sqrt(dx * dx + dy * dy);
            // The inner radius is inclusive and the outer exclusive.
            if (dist < innerRadius || dist >= outerRadius) continue;
            // Coverage ramps within one pixel of either radius. At dist 14.6 with outer radius 15
            // it is 0.4.
            float coverage = outerRadius < dist + 1   ? outerRadius - dist
                             : dist < innerRadius + 1 ? dist - innerRadius
                                                      : 1;
            // w is the angle spanning about one pixel of arc at this distance.
            const float w = 1 / dist;
            float a = std::atan2(dy, dx);
            // atan2 returns −π to π, so arcs past π are tested again at a + 2π. For example, −3.1
            // becomes 3.183, which lies inside 3 to 3.283.
            if (!(start <= a && a <= stop)) a += twoPi;
            if (!(start <= a && a <= stop)) continue;
            // Within w of either end, coverage scales linearly with the angle.
            if (a < start + w)
                coverage *= (a - start) / w;
            else if (stop < a + w)
                coverage *= (stop - a) / w;
            RGBA& p = image.scanline(row)[column];
            // Coverage is clamped to 0 to 255 before the blend.
            p = blendRGBA(colour, p, uint32_t(std::clamp(coverageTo8(coverage), 0, 255)));
        }
}

TEST(DrawSector, EveryPixelEqualsTheFormulaWithTheExactAngle) {
    struct Case {
        float x, y, inner, outer, start, stop;
    };
    constexpr float pi = 3.14159265358979f;
    const Case cases[] = {
        {60, 60, 0, 55, -pi, pi}, // a whole turn: the seam at -pi
        {60.5f, 59.25f, 0, 55, pi - 0.3f, 0.3f - pi}, // the narrow sector across the seam
        {61.3f, 60.7f, 30, 50, -2.4f, 2.4f}, // a knob's travel
        {60, 60, 30, 50, -2.4f, 0.2f}, // its lit part
        {59.9f, 60.1f, 5, 36, 0.9f, 1.06f}, // a pointer
        {60, 60, 10, 58, 3.0f, -3.0f}, // stop below start
        {60, 60, 2, 40, -7.0f, -6.5f}, // both ends below -pi
        {60, 60, 0, 40, 0.5f, 0.5001f}, // thinner than a pixel
        {0.4f, 119.6f, 0, 80, -1.0f, 0.25f}, // clipped by the image
        {60, 60, 0.3f, 12, -0.01f, 6.2f}, // close round the centre
        {60, 60, 4, 50, -50.0f, 40.0f}, // many turns
        {60, 60, 4, 50, -100.0f, 100.0f},
        {-9.7f, 50.6f, 40, 44.5f, -pi, pi}, // a thin ring whose hole the image's edge cuts
        {118.2f, 61.1f, 52.5f, 54, -2.4f, 2.4f}, // and one across the other edge
    };
    for (const Case& c : cases) {
        // Both images start from the same background, so the difference count compares only what
        // was drawn.
        GuardedImage<RGBA> drawn(120, 120, kBackground, kGuard8), expected(120, 120, kBackground, kGuard8);
        aaFillSector(drawn.ref(), c.x, c.y, c.inner, c.outer, c.start, c.stop, kColour);
        referenceSector(expected.ref(), c.x, c.y, c.inner, c.outer, c.start, c.stop, kColour);
        int differing = 0;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 120; ++x) differing += drawn.at(x, y) == expected.at(x, y) ? 0 : 1;
        EXPECT_EQ(differing, 0) << c.start << " to " << c.stop << " radii " << c.inner << ", " << c.outer;
        // Cases that are clipped by the image or cross its edges must also leave the guard alone.
        EXPECT_TRUE(drawn.guardIntact());
    }
}

TEST(DrawSlope, RampMeasuredOnTheUnclippedRectangle) {
    GuardedImage<L16> img(4, 8, kDepthBackground, kGuard16);
    const L16 top{0}, bottom{65535};
    // The box spans 16 rows from −8 to 8. The ramp is measured over all 16, so the image's row 0
    // sits halfway down.
    verticalSlope(img.ref(), box2i(0, -8, 4, 8), top, bottom); // 16 rows, the first 8 above the image
    for (int y = 0; y < 8; ++y) {
        // m = (y + 8) / 16 × 65535, rounded. For y = 0 this is 32767.5 + 0.5, giving 32768.
        uint32_t m = uint32_t(int(float(y + 8) * (1.0f / 16.0f) * 65535.0f + 0.5f));
        EXPECT_EQ(img.at(0, y).l, expected16(bottom.l, top.l, m)) << y;
        EXPECT_EQ(img.at(3, y).l, img.at(0, y).l);
    }
    EXPECT_EQ(img.at(0, 0).l, 32768);
    // Four columns from 100 to 500. Column 2 has weight 32768: (500 × 32768 + 100 × 32767) / 65535
    // = 300.
    horizontalSlope(img.ref(), box2i(0, 0, 4, 8), L16{100}, L16{500});
    EXPECT_EQ(img.at(0, 3).l, 100);
    EXPECT_EQ(img.at(2, 3).l, 300);
    EXPECT_TRUE(img.guardIntact());
}

TEST(DrawClip, ShapesBeyondEveryEdgeWriteNothingOutside) {
    // Positions cover every side and corner of the 10 × 10 image, and its middle.
    const float positions[][2] = {{-3, -3}, {5, -3}, {13, -3}, {-3, 5}, {13, 5}, {-3, 13}, {5, 13}, {13, 13}, {5, 5}};
    for (auto [x, y] : positions) {
        GuardedImage<RGBA> colour(10, 10, kBackground, kGuard8, 24);
        GuardedImage<L16> depth(10, 10, kDepthBackground, kGuard16, 24);
        // The shapes reach about 6 pixels around each position, so most of them cross an edge.
        aaFillRectFloat(colour.ref(), x - 6.3f, y - 5.7f, x + 6.6f, y + 5.2f, kColour, 0.8f);
        aaFillRect(colour.ref(), x - 6.3f, y - 5.7f, x + 6.6f, y + 5.2f, kColour);
        aaFillSector(colour.ref(), x, y, 2, 9, -2.0f, 2.5f, kColour);
        aaFillRectFloat(depth.ref(), x - 6.3f, y - 5.7f, x + 6.6f, y + 5.2f, kDepthColour, 0.8f);
        fillRectFloat(depth.ref(), int(x) - 7, int(y) - 7, int(x) + 8, int(y) + 9, kDepthColour, 0.4f);
        aaSoftDisc<12>(depth.ref(), x, y, 3, 9, kDepthColour, 1.0f);
        verticalSlope(depth.ref(), box2i(int(x) - 9, int(y) - 9, int(x) + 9, int(y) + 9), L16{0}, L16{9});
        horizontalSlope(depth.ref(), box2i(int(x) - 9, int(y) - 9, int(x) + 9, int(y) + 9), L16{0}, L16{9});
        EXPECT_TRUE(colour.guardIntact()) << x << "," << y;
        EXPECT_TRUE(depth.guardIntact()) << x << "," << y;
    }
}

TEST(DrawClip, NonFiniteOrHugeInputDrawsNothingOrStaysDefined) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    GuardedImage<RGBA> colour(8, 8, kBackground, kGuard8);
    GuardedImage<L16> depth(8, 8, kDepthBackground, kGuard16);
    auto before = colour.storage;
    auto beforeDepth = depth.storage;
    // Each non-finite value is tried once as a coordinate, an alpha, an angle and a radius.
    for (float bad : {nan, inf, -inf}) {
        aaFillRectFloat(colour.ref(), bad, 0, 4, 4, kColour, 1);
        aaFillRectFloat(colour.ref(), 0, 0, 4, 4, kColour, bad);
        aaFillRect(colour.ref(), 0, bad, 4, 4, kColour);
        aaFillSector(colour.ref(), 4, 4, 1, 3, bad, 1, kColour);
        aaFillSector(colour.ref(), 4, 4, bad, 3, 0, 1, kColour);
        aaSoftDisc(depth.ref(), 4, bad, 1, 3, kDepthColour, 1);
        aaSoftDisc(depth.ref(), 4, 4, 1, bad, kDepthColour, 1);
        fillRectFloat(depth.ref(), 0, 0, 4, 4, kDepthColour, bad);
    }
    // Not one stored value may change, the guard included.
    EXPECT_EQ(colour.storage, before);
    EXPECT_EQ(depth.storage, beforeDepth);
    // Huge but finite: defined (UBSan checks the conversions) and clipped.
    aaFillRectFloat(colour.ref(), -1e30f, -1e30f, 1e30f, 1e30f, kColour, 1);
    aaFillRect(colour.ref(), -1e30f, -1e30f, 1e30f, 1e30f, kColour);
    aaFillSector(colour.ref(), 4, 4, 0, 1e30f, -1e30f, 1e30f, kColour);
    aaSoftDisc(depth.ref(), 1e30f, -1e30f, 0, 1e30f, kDepthColour, 1);
    fillRectFloat(depth.ref(), std::numeric_limits<int>::min(), std::numeric_limits<int>::min(),
                  std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), kDepthColour, 1);
    verticalSlope(depth.ref(), box2i(std::numeric_limits<int>::min(), std::numeric_limits<int>::min(),
                                     std::numeric_limits<int>::max(), std::numeric_limits<int>::max()),
                  L16{0}, L16{1});
    // The huge rectangles cover the whole image, so (3, 3) ends with the full colour.
    EXPECT_EQ(colour.at(3, 3), kColour);
    EXPECT_TRUE(colour.guardIntact());
    EXPECT_TRUE(depth.guardIntact());
}

TEST(DrawClip, AlphaAboveOneIsFull) {
    GuardedImage<RGBA> a(6, 6, kBackground, kGuard8);
    GuardedImage<RGBA> b(6, 6, kBackground, kGuard8);
    // An alpha of 7 must draw exactly as an alpha of 1.
    aaFillRectFloat(a.ref(), 0.5f, 0.5f, 5.5f, 5.5f, kColour, 7.0f);
    aaFillRectFloat(b.ref(), 0.5f, 0.5f, 5.5f, 5.5f, kColour, 1.0f);
    EXPECT_EQ(a.storage, b.storage);
}

TEST(DrawRuns, VectorRunsEqualThePlainFormulas) {
    std::mt19937 rng(18);
    for (int round = 0; round < 400; ++round) {
        // Counts run from 0 to 40, so empty runs are included.
        const int count = int(rng() % 41);
        // The first three rounds fix a16 at 0, 32767 and 65534. The rest are random.
        const uint32_t a8 = rng() % 256, a16 = round < 3 ? uint32_t(round) * 32767 : rng() % 65536;
        const RGBA colour{uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), uint8_t(rng())};
        const L16 depth{uint16_t(rng())};
        // One extra pixel on each side catches writes past the run.
        std::vector<RGBA> row(size_t(count) + 2);
        std::vector<L16> rowDepth(size_t(count) + 2);
        for (RGBA& p : row) p = RGBA{uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), uint8_t(rng())};
        for (L16& p : rowDepth) p = L16{uint16_t(rng())};
        auto original = row;
        auto originalDepth = rowDepth;
        // Runs start at index 1, leaving both end pixels outside.
        blendRun(row.data() + 1, count, colour, a8);
        blendRun(rowDepth.data() + 1, count, depth, a16);
        for (int i = 0; i < count + 2; ++i) {
            const RGBA o = original[size_t(i)];
            const bool in = i >= 1 && i <= count;
            const RGBA want = in ? RGBA{expected8(colour.r, o.r, int(a8)), expected8(colour.g, o.g, int(a8)),
                                        expected8(colour.b, o.b, int(a8)), expected8(colour.a, o.a, int(a8))}
                                 : o;
            ASSERT_EQ(row[size_t(i)], want) << "count " << count << " a8 " << a8 << " at " << i;
            const uint16_t wantDepth = in ? expected16(depth.l, originalDepth[size_t(i)].l, a16) : originalDepth[size_t(i)].l;
            ASSERT_EQ(rowDepth[size_t(i)].l, wantDepth) << "count " << count << " a16 " << a16 << " at " << i;
        }
    }
}

} // namespace
} // namespace mivra
