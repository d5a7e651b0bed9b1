// The picture knob's BADAMA16 drawing, pixel for pixel: every layer must equal a plain rendition
// of the drawing rules (the inverse rotation, the sampled bounds, the mipmap's own samplers and
// the three blends in their order) over a patterned background, for several sizes, angles,
// oversampling factors, interpolations, layer switches and dirty areas, with every batch width of
// the bicubic sampler that the machine has.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "mivra/core/nogc.h"
#include "mivra/graphics/texelbatch.h"
#include "mivra/pbrwidgets/imageknob.h"
#include "tests/mivra/pbrwidgets/knobstrips.h"
#include "tests/mivra/pbrwidgets/widgetbench.h"

namespace mivra {
namespace {

using testutil::WidgetBench;

constexpr int kSide = 32;

using testutil::KnobImagePtr;

// A strip that is transparent but for a few texels near the frames' edges, one per frame, at
// different distances from the centre: pixels next to the picture's outermost texels must
// still be drawn.
std::vector<uint8_t> sparseStrip() {
    std::vector<uint16_t> s(size_t(3 * kSide) * kSide * 4, 0);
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
        uint16_t* p = &s[(size_t(t.y) * 3 * kSide + size_t(t.frame * kSide + t.x)) * 4];
        p[0] = t.r, p[1] = t.g, p[2] = t.b, p[3] = t.a;
    }
    return testutil::rgba16Png(s, 3 * kSide, kSide);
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

uint8_t to8(float v) {
    const float f = v / 257.0f + 0.5f;
    return uint8_t(f >= 255 ? 255 : int(f));
}

// The drawing rules, one pixel at a time, over `area` (UI coordinates) of the layers.
void drawByTheRules(const UIImageKnob& knob, WidgetBench& bench, box2i area, uint8_t emission) {
    const float theta = float((long double)knob.getValueAngle() + std::numbers::pi_v<long double> / 2.0L);
    const float c = std::cos(theta), s = std::sin(theta);
    const UIKnob::Geometry g = knob.geometry();
    const box2i p = knob.position();
    const Mipmap<RGBA16>& strip = knob.resizedStrip();
    const float wt = float(knob.resizedWidth()), ht = float(knob.resizedHeight());
    const float scale = knob.oversampleTexture;
    const box2i rect = area.intersection(p);
    for (int y = rect.minY; y < rect.maxY; ++y) {
        for (int x = rect.minX; x < rect.maxX; ++x) {
            const float dx = float(x - p.minX) - g.centerX, dy = float(y - p.minY) - g.centerY;
            const float sx = (c * dx + s * dy) * scale + wt * 0.5f;
            const float sy = (c * dy - s * dx) * scale + ht * 0.5f;
            if (!(0.5f <= sx && sx < wt - 0.5f && 0.5f <= sy && sy < ht - 0.5f)) continue;
            const auto sample = [&](int interpolation, int frame) {
                const float fx = sx + float(frame) * wt;
                return interpolation == 0 ? strip.linearSample(0, fx, sy) : strip.cubicSample(0, fx, sy);
            };
            RGBA& diffuse = bench.diffuse.pixel(x, y);
            RGBA& material = bench.material.pixel(x, y);
            L16& depth = bench.depth.pixel(x, y);
            const auto over = [](float sample, uint8_t old, uint32_t a) {
                return uint8_t(std::min<uint32_t>(255, to8(sample) + old * (255 - a) / 255));
            };
            if (knob.drawToDiffuse) {
                const vec4f v = sample(knob.diffuseInterpolation, 0);
                if (v.w > 0) {
                    const uint32_t a = to8(v.w);
                    diffuse = RGBA{over(v.x, diffuse.r, a), over(v.y, diffuse.g, a), over(v.z, diffuse.b, a),
                                   uint8_t(a * emission / 255 + diffuse.a * (255 - a) / 255)};
                }
            }
            if (knob.drawToMaterial) {
                const vec4f v = sample(knob.materialInterpolation, 2);
                if (v.w > 0) {
                    const uint32_t a = to8(v.w);
                    material = RGBA{over(v.x, material.r, a), over(v.y, material.g, a), over(v.z, material.b, a),
                                    uint8_t(material.a * (255 - a) / 255)};
                }
            }
            if (knob.drawToDepth) {
                const vec4f v = sample(knob.depthInterpolation, 1);
                if (v.w > 0) {
                    const float f = std::min(65535.0f, float(depth.l) * (1 - v.w * 1.525902e-5f) + v.y) + 0.5f;
                    depth.l = uint16_t(f >= 0 ? f : 0);
                }
            }
        }
    }
}

TEST(ImageKnobPixels, EveryLayerMatchesTheDrawingRules) {
    const KnobImagePtr knobStrip(loadKnobImage(testutil::badamaQoix(kSide)));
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
    } cases[] = {
        {"frame-sized, upright", knobStrip.get(), 32, 32, 0.5, 1, 0, 0, 0, true, true, true, all},
        {"resized, turned", knobStrip.get(), 41, 41, 0.3, 1, 0, 0, 0, true, true, true, all},
        {"bicubic", knobStrip.get(), 41, 41, 0.77, 1, 1, 1, 1, true, true, true, all},
        {"mixed interpolations", knobStrip.get(), 57, 57, 0.11, 1, 0, 1, 0, true, true, true, all},
        {"oversampled, wide", knobStrip.get(), 70, 50, 0.62, 1.5f, 1, 0, 1, true, true, true, all},
        {"undersampled, tall", knobStrip.get(), 45, 66, 0.93, 0.75f, 0, 0, 0, true, true, true, all},
        {"layer switches", knobStrip.get(), 41, 41, 0.4, 1, 0, 1, 0, false, true, false, all},
        {"part of the widget", knobStrip.get(), 57, 57, 0.21, 1, 1, 0, 0, true, true, true, box2i(20, 30, 51, 47)},
        {"outermost texels, bilinear", sparse.get(), 32, 32, 0.37, 1, 0, 0, 0, true, true, true, all},
        {"outermost texels, bicubic", sparse.get(), 32, 32, 0.37, 1, 1, 1, 1, true, true, true, all},
        {"outermost texels, resized", sparse.get(), 47, 47, 0.71, 1.25f, 0, 1, 0, true, true, true, all},
    };
    constexpr int kX = 13, kY = 9;
    constexpr uint8_t kEmission = 17;
    struct Uncap {
        ~Uncap() { texel::limitCubicBatch(0); }
    } uncap;
    for (const int batch : {1, 2, 4}) {
        if (batch > 1 && !texel::canSampleCubicBatch(batch)) continue;
        texel::limitCubicBatch(batch);
        ASSERT_EQ(texel::cubicBatchPixels(), batch);
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << batch << " pixel(s) per bicubic batch");
            WidgetBench bench, expected, background;
            auto* knob = bench.add<UIImageKnob>(box2i(kX, kY, kX + c.width, kY + c.height), c.strip,
                                                bench.param(testutil::kPitch));
            knob->hasTrail = false;
            knob->emissive = kEmission;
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
            drawByTheRules(*knob, expected, area, kEmission);

            int drawn = 0;
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    ASSERT_EQ(bench.diffuse.pixel(x, y), expected.diffuse.pixel(x, y)) << x << "," << y;
                    ASSERT_EQ(bench.material.pixel(x, y), expected.material.pixel(x, y)) << x << "," << y;
                    ASSERT_EQ(bench.depth.pixel(x, y), expected.depth.pixel(x, y)) << x << "," << y;
                    drawn += bench.diffuse.pixel(x, y) != background.diffuse.pixel(x, y) ||
                             bench.material.pixel(x, y) != background.material.pixel(x, y) ||
                             bench.depth.pixel(x, y) != background.depth.pixel(x, y);
                }
            }
            EXPECT_GT(drawn, 0) << "the case draws something";
        }
    }
}

} // namespace
} // namespace mivra
