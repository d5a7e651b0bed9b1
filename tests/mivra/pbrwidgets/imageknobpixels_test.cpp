// The picture knob's BADAMA16 drawing, pixel for pixel: every layer must equal a plain rendition
// of the drawing rules (the inverse rotation, the sampled bounds, the mipmap's own samplers and
// the three blends in their order) over a patterned background, for several sizes, angles,
// oversampling factors, interpolations, layer switches, emissions and dirty areas, with every
// register width of the pixel loop and every batch width of the bicubic sampler that the machine
// has.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "mivra/core/nogc.h"
#include "mivra/graphics/texelbatch.h"
#include "mivra/pbrwidgets/imageknob.h"
#include "mivra/pbrwidgets/imageknobdraw.h"
#include "tests/mivra/pbrwidgets/knobstrips.h"
#include "tests/mivra/pbrwidgets/widgetbench.h"

namespace mivra {
namespace {

using testutil::WidgetBench;

constexpr int kFrameSide = 32;

using testutil::KnobImagePtr;

// A strip that is transparent but for a few texels near the frames' edges, one per frame, at
// different distances from the centre: pixels next to the picture's outermost texels must
// still be drawn.
std::vector<uint8_t> sparseStrip() {
    std::vector<uint16_t> s(size_t(3 * kFrameSide) * kFrameSide * 4, 0);
    const struct {
        int frame, x, y;
        uint16_t r, g, b, a;
    } texels[] = {
        {0, 30, 16, 60000, 30000, 9000, 65535},
        {1, 3, 2, 0, 50000, 0, 40000},
        {2, 16, 0, 20000, 4000, 61000, 20000},
        {2, 27, 29, 1000, 2000, 3000, 65535},
    };
    for (const auto& t : texels) {
        uint16_t* p = &s[(size_t(t.y) * 3 * kFrameSide + size_t(t.frame * kFrameSide + t.x)) * 4];
        p[0] = t.r, p[1] = t.g, p[2] = t.b, p[3] = t.a;
    }
    return testutil::rgba16Png(s, 3 * kFrameSide, kFrameSide);
}

// A background that differs from pixel to pixel, so that every blend shows.
void fillPattern(WidgetBench& bench, int width, int height) {
    bench.clearLayers(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            bench.diffuse.pixel(x, y) =
                RGBA{uint8_t(x * 7 + y * 3), uint8_t(x * 5), uint8_t(y * 11), uint8_t((x + y) * 13)};
            bench.material.pixel(x, y) = RGBA{uint8_t(y * 9), uint8_t(x * 3 + y), uint8_t(x * y), uint8_t(x * 17)};
            bench.depth.pixel(x, y).l = uint16_t(x * 977 + y * 131);
        }
    }
}

uint8_t floatTo8(float v) {
    const float f = v / 257.0f + 0.5f;
    return uint8_t(f >= 255 ? 255 : int(f));
}

// What the drawing rules make of one pixel whose frame position is (sx, sy), frames sampled from
// `strip` (wt wide each) with interpolation[k] for frame k (0 colour, 1 depth, 2 material).
struct Rules {
    const Mipmap<RGBA16>& strip;
    float wt;
    int interpolation[3];
    bool toDiffuse, toDepth, toMaterial;
    uint8_t emission;

    void compose(float sx, float sy, RGBA& diffuse, L16& depth, RGBA& material) const {
        const auto sample = [&](int frame) {
            const float fx = sx + float(frame) * wt;
            return interpolation[frame] == 0 ? strip.linearSample(0, fx, sy) : strip.cubicSample(0, fx, sy);
        };
        const auto over = [](float sample, uint8_t old, uint32_t a) {
            return uint8_t(std::min<uint32_t>(255, floatTo8(sample) + old * (255 - a) / 255));
        };
        if (toDiffuse) {
            const vec4f v = sample(0);
            if (v.w > 0) {
                const uint32_t a = floatTo8(v.w);
                diffuse = RGBA{over(v.x, diffuse.r, a), over(v.y, diffuse.g, a), over(v.z, diffuse.b, a),
                               uint8_t(a * emission / 255 + diffuse.a * (255 - a) / 255)};
            }
        }
        if (toMaterial) {
            const vec4f v = sample(2);
            if (v.w > 0) {
                const uint32_t a = floatTo8(v.w);
                material = RGBA{over(v.x, material.r, a), over(v.y, material.g, a), over(v.z, material.b, a),
                                uint8_t(material.a * (255 - a) / 255)};
            }
        }
        if (toDepth) {
            const vec4f v = sample(1);
            if (v.w > 0) {
                const float f = std::min(65535.0f, float(depth.l) * (1 - v.w * 1.525902e-5f) + v.y) + 0.5f;
                depth.l = uint16_t(f >= 0 ? f : 0);
            }
        }
    }
};

// The drawing rules, one pixel at a time, over `area` (UI coordinates) of the layers.
void drawByTheRules(const UIImageKnob& knob, WidgetBench& bench, box2i area, uint8_t emission) {
    const float theta = float((long double)knob.getValueAngle() + std::numbers::pi_v<long double> / 2.0L);
    const float c = std::cos(theta), s = std::sin(theta);
    const UIKnob::Geometry g = knob.geometry();
    const box2i p = knob.position();
    const float wt = float(knob.resizedWidth()), ht = float(knob.resizedHeight());
    const float scale = knob.oversampleTexture;
    const Rules rules{knob.resizedStrip(),
                      wt,
                      {knob.diffuseInterpolation, knob.depthInterpolation, knob.materialInterpolation},
                      knob.drawToDiffuse,
                      knob.drawToDepth,
                      knob.drawToMaterial,
                      emission};
    const box2i rect = area.intersection(p);
    for (int y = rect.minY; y < rect.maxY; ++y) {
        for (int x = rect.minX; x < rect.maxX; ++x) {
            const float dx = float(x - p.minX) - g.centerX, dy = float(y - p.minY) - g.centerY;
            const float sx = (c * dx + s * dy) * scale + wt * 0.5f;
            const float sy = (c * dy - s * dx) * scale + ht * 0.5f;
            if (!(0.5f <= sx && sx < wt - 0.5f && 0.5f <= sy && sy < ht - 0.5f)) continue;
            rules.compose(sx, sy, bench.diffuse.pixel(x, y), bench.depth.pixel(x, y), bench.material.pixel(x, y));
        }
    }
}

// Every pixel of the three layers of `a` equals `b`'s; how many differ from `background`'s.
int expectSameLayers(const WidgetBench& a, const WidgetBench& b, const WidgetBench& background) {
    int drawn = 0;
    for (int y = 0; y < a.diffuse.height(); ++y) {
        for (int x = 0; x < a.diffuse.width(); ++x) {
            EXPECT_EQ(a.diffuse.pixel(x, y), b.diffuse.pixel(x, y)) << x << "," << y;
            EXPECT_EQ(a.material.pixel(x, y), b.material.pixel(x, y)) << x << "," << y;
            EXPECT_EQ(a.depth.pixel(x, y), b.depth.pixel(x, y)) << x << "," << y;
            if (testing::Test::HasFailure()) return drawn;
            drawn += a.diffuse.pixel(x, y) != background.diffuse.pixel(x, y) ||
                     a.material.pixel(x, y) != background.material.pixel(x, y) ||
                     a.depth.pixel(x, y) != background.depth.pixel(x, y);
        }
    }
    return drawn;
}

// Every combination of the pixel loop's register width (1, 8, 16) and the bicubic sampler's
// batch (1, 2, 4) that the machine has; the caps are lifted again at the end.
struct Widths {
    int pixels, cubic;
};
std::vector<Widths> everyWidth() {
    std::vector<Widths> widths;
    for (const int pixels : {1, 8, 16})
        for (const int cubic : {1, 2, 4})
            if ((pixels == 1 || knobdraw::canDrawPixelBatch(pixels)) && (cubic == 1 || texel::canSampleCubicBatch(cubic)))
                widths.push_back({pixels, cubic});
    return widths;
}
struct Uncap {
    ~Uncap() {
        texel::limitCubicBatch(0);
        knobdraw::limitPixelBatch(0);
    }
};

TEST(ImageKnobPixels, EveryLayerMatchesTheDrawingRules) {
    const KnobImagePtr knobStrip(loadKnobImage(testutil::badamaQoix(kFrameSide)));
    const KnobImagePtr sparse(loadKnobImage(sparseStrip()));
    ASSERT_TRUE(knobStrip && sparse);
    const box2i all;
    const struct {
        const char* what;
        KnobImage* strip;
        int width, height;
        double value;
        float oversample;
        int diffuse, depth, material; // interpolations
        bool toDiffuse, toDepth, toMaterial;
        box2i area; // UI coordinates; empty: the whole widget
        uint8_t emission;
    } cases[] = {
        {"frame-sized, upright", knobStrip.get(), 32, 32, 0.5, 1, 0, 0, 0, true, true, true, all, 255},
        {"resized, turned", knobStrip.get(), 41, 41, 0.3, 1, 0, 0, 0, true, true, true, all, 17},
        {"bicubic", knobStrip.get(), 41, 41, 0.77, 1, 1, 1, 1, true, true, true, all, 0},
        {"mixed interpolations", knobStrip.get(), 57, 57, 0.11, 1, 0, 1, 0, true, true, true, all, 17},
        {"oversampled, wide", knobStrip.get(), 70, 50, 0.62, 1.5f, 1, 0, 1, true, true, true, all, 17},
        {"undersampled, tall", knobStrip.get(), 45, 66, 0.93, 0.75f, 0, 0, 0, true, true, true, all, 17},
        {"layer switches", knobStrip.get(), 41, 41, 0.4, 1, 0, 1, 0, false, true, false, all, 17},
        {"part of the widget", knobStrip.get(), 57, 57, 0.21, 1, 1, 0, 0, true, true, true, box2i(20, 30, 51, 47), 17},
        {"outermost texels, bilinear", sparse.get(), 32, 32, 0.37, 1, 0, 0, 0, true, true, true, all, 17},
        {"outermost texels, bicubic", sparse.get(), 32, 32, 0.37, 1, 1, 1, 1, true, true, true, all, 17},
        {"outermost texels, resized", sparse.get(), 47, 47, 0.71, 1.25f, 0, 1, 0, true, true, true, all, 17},
        // Areas narrower than a register, or starting and ending inside one.
        {"a narrow column", knobStrip.get(), 57, 57, 0.33, 1, 0, 0, 0, true, true, true, box2i(40, 9, 45, 66), 200},
        {"a ragged area", knobStrip.get(), 61, 61, 0.58, 1, 1, 0, 1, true, true, true, box2i(14, 20, 51, 63), 90},
        {"one pixel", knobStrip.get(), 41, 41, 0.3, 1, 0, 0, 0, true, true, true, box2i(33, 29, 34, 30), 17},
    };
    constexpr int kX = 13, kY = 9;
    Uncap uncap;
    for (const Widths widths : everyWidth()) {
        knobdraw::limitPixelBatch(widths.pixels);
        texel::limitCubicBatch(widths.cubic);
        ASSERT_EQ(knobdraw::pixelBatch(), widths.pixels);
        ASSERT_EQ(texel::cubicBatchPixels(), widths.cubic);
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << widths.pixels << " pixel(s) per register, "
                                            << widths.cubic << " per bicubic batch");
            WidgetBench bench, expected, background;
            auto* knob = bench.add<UIImageKnob>(box2i(kX, kY, kX + c.width, kY + c.height), c.strip,
                                                bench.param(testutil::kPitch));
            knob->hasTrail = false;
            knob->emissive = c.emission;
            knob->oversampleTexture = c.oversample;
            knob->diffuseInterpolation = c.diffuse;
            knob->depthInterpolation = c.depth;
            knob->materialInterpolation = c.material;
            knob->drawToDiffuse = c.toDiffuse;
            knob->drawToDepth = c.toDepth;
            knob->drawToMaterial = c.toMaterial;
            knob->reflow();
            bench.param(testutil::kPitch)->setFromHost(c.value);
            const box2i area = c.area.empty() ? knob->position() : c.area;
            const int w = kX + c.width + 7, h = kY + c.height + 5;
            fillPattern(bench, w, h);
            fillPattern(expected, w, h);
            fillPattern(background, w, h);
            bench.draw(knob, area);
            drawByTheRules(*knob, expected, area, c.emission);
            EXPECT_GT(expectSameLayers(bench, expected, background), 0) << "the case draws something";
            if (HasFailure()) return;
        }
    }
}

// The wide rows straight, with rotations made to land on the strip's edges: positions a quarter
// step below the right end of the last frame, whose column sum rounds up onto the strip's last
// texel (the bilinear taps then clamp), positions just inside and just outside 0.5, and
// row spans starting and ending within a register.
TEST(ImageKnobPixels, WideRowsAtTheStripsEdges) {
    if (!knobdraw::canDrawPixelBatch(8)) GTEST_SKIP() << "no wide rows here";
    // Frames 32 wide: covered, partly covered and transparent texels, differing in every channel.
    Mipmap<RGBA16> strip;
    strip.size(0, 3 * kFrameSide, kFrameSide);
    for (int y = 0; y < kFrameSide; ++y) {
        for (int x = 0; x < 3 * kFrameSide; ++x) {
            const uint16_t a = uint16_t((x + y) % 5 == 0 ? 0 : (x * 977 + y * 1531) % 65536);
            strip.level(0).pixel(x, y) = RGBA16{uint16_t(uint32_t(x * 613 + y * 37) * a / 65535),
                                                uint16_t(uint32_t(y * 2011) % 65536 * a / 65535),
                                                uint16_t(uint32_t(x * y * 97) % 65536 * a / 65535), a};
        }
    }
    const OwnedImage<RGBA16>& level = strip.level(0);
    ASSERT_TRUE(knobdraw::canDrawRows(level));
    const float wt = float(kFrameSide), below = 0.5f - 0x1p-19f; // 31.5 - 2^-19 + 64 rounds to 95.5
    ASSERT_EQ(float(kFrameSide - 1) + below + 2 * wt, 95.5f) << "the last frame's column rounds onto the last texel";
    const struct {
        const char* what;
        float cosTheta, sinTheta, originX, originY;
        int interpolation[3];
        uint8_t emission;
    } cases[] = {
        {"onto the right edge", 1, 0, below, 0.75f, {0, 0, 0}, 17},
        {"onto the right edge, bicubic colour", 1, 0, below, below, {1, 0, 0}, 255},
        {"a half turn, onto the left and top edges", -1, 0, kFrameSide - below, kFrameSide - 0.25f, {0, 0, 0}, 0},
        {"a slight turn", 0.999f, 0.0447f, below, 0.5f, {0, 0, 1}, 128},
    };
    constexpr int kWidth = 45, kHeight = 37;
    Uncap uncap;
    for (const Widths widths : everyWidth()) {
        if (widths.pixels == 1 || widths.cubic == 1) continue;
        for (const auto& c : cases) {
            for (const box2i area : {box2i(0, 0, kWidth, kHeight), box2i(3, 2, 36, 35), box2i(17, 5, 26, 30)}) {
                SCOPED_TRACE(testing::Message() << c.what << ", " << widths.pixels << " pixels per register, area "
                                                << area.minX << "," << area.minY << " to " << area.maxX << ","
                                                << area.maxY);
                WidgetBench drawn, expected, background;
                for (WidgetBench* b : {&drawn, &expected, &background}) fillPattern(*b, kWidth, kHeight);
                const knobdraw::Rotation rotation{0,           0,        c.cosTheta,    c.sinTheta, 1.0f,
                                                  c.originX, c.originY, wt - 0.5f, wt - 0.5f};
                const knobdraw::PictureDrawing drawing{
                    true, true, true, {c.interpolation[0], c.interpolation[1], c.interpolation[2]}, c.emission};
                const PBRLayers layers{drawn.diffuse.toRef(), drawn.depth.toRef(), drawn.material.toRef()};
                knobdraw::drawRows(widths.pixels, widths.cubic, layers.crop(area), rotation, level, wt, drawing);

                const Rules rules{strip, wt, {c.interpolation[0], c.interpolation[1], c.interpolation[2]},
                                  true,  true, true, c.emission};
                for (int y = area.minY; y < area.maxY; ++y) {
                    for (int x = area.minX; x < area.maxX; ++x) {
                        const float dx = float(x), dy = float(y);
                        const float sx = (c.cosTheta * dx + c.sinTheta * dy) * 1.0f + c.originX;
                        const float sy = (c.cosTheta * dy - c.sinTheta * dx) * 1.0f + c.originY;
                        if (!(0.5f <= sx && sx < wt - 0.5f && 0.5f <= sy && sy < wt - 0.5f)) continue;
                        rules.compose(sx, sy, expected.diffuse.pixel(x, y), expected.depth.pixel(x, y),
                                      expected.material.pixel(x, y));
                    }
                }
                EXPECT_GT(expectSameLayers(drawn, expected, background), 0) << "the case draws something";
                if (HasFailure()) return;
            }
        }
    }
}

} // namespace
} // namespace mivra
