// What a change of the picture knob's look marks: the disc its picture and trail cover, in
// strips of rows, on the PBR list, and its whole rectangle on the relight list; the whole widget
// on the PBR list where that disc is not known or would not be smaller. Redrawing only the
// strips must leave the layers as redrawing the whole widget does.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "mivra/pbrwidgets/imageknob.h"
#include "tests/mivra/pbrwidgets/knobstrips.h"
#include "tests/mivra/pbrwidgets/widgetbench.h"

namespace mivra {
namespace {

using testutil::KnobImagePtr;
using testutil::WidgetBench;

constexpr int kSide = 32; // frames of the test strips
const box2i kPlace(40, 30, 190, 180); // 150 square: the picture covers a disc well inside

std::vector<box2i> pull(DirtyRectList& list) {
    Vec<box2i> out;
    list.pullAllRectangles(out);
    return std::vector<box2i>(out.begin(), out.end());
}

struct Marked {
    std::vector<box2i> pbr, relight;
};

Marked marked(WidgetBench& bench) {
    Marked m;
    m.pbr = pull(bench.context().dirtyListPBR);
    m.relight = pull(bench.context().dirtyListRelight);
    pull(bench.context().dirtyListRaw);
    return m;
}

bool covers(const std::vector<box2i>& rects, int x, int y) {
    for (const box2i& r : rects)
        if (r.contains(x, y)) return true;
    return false;
}

// How far from the knob square's centre a change may mark, for the test strip in kPlace. Its
// coverage is above 0 within 0.42 x 32 + 0.5 = 13.94 frame pixels of the frame's centre; the depth
// frame's resampling kernel (zero from 4.5 on) reaches 4.5 frame pixels further, a frame pixel is
// 150 / 32 = 4.6875 widget pixels, and the bicubic sampler's taps reach 2 pixels: a disc of 88.4.
// A strip of rows, as wide as the disc at its nearest row and at most a sixteenth of the disc's
// height (or 8 rows), reaches at most one strip height past it, plus a pixel of rounding at each
// side. That leaves the square's corner pixels, 74.5 x sqrt 2 = 105.4 away, unmarked.
constexpr float kDisc = (13.94f + 4.5f) * 4.6875f + 2;
constexpr float kMarkedAtMost = kDisc + 2 * kDisc / 16 + 2;
static_assert(kMarkedAtMost < 105.3f);

struct Layers {
    std::vector<RGBA> diffuse, material;
    std::vector<uint16_t> depth;
};

Layers drawnAt(WidgetBench& bench, UIImageKnob* knob, double value) {
    bench.param(testutil::kPitch)->setFromHost(value);
    bench.clearLayers(240, 220);
    bench.draw(knob);
    Layers l;
    for (int y = 0; y < 220; ++y)
        for (int x = 0; x < 240; ++x) {
            l.diffuse.push_back(bench.diffuse.pixel(x, y));
            l.material.push_back(bench.material.pixel(x, y));
            l.depth.push_back(bench.depth.pixel(x, y).l);
        }
    return l;
}

TEST(ImageKnobChanges, AValueChangeMarksWhatItRedrawsWithinTheDiscAndTheWidgetToRelight) {
    const KnobImagePtr strip(loadKnobImage(testutil::badamaQoix(kSide)));
    ASSERT_TRUE(strip);
    const struct {
        double from, to;
    } turns[] = {{0.0, 0.3}, {0.5, 0.52}, {0.9, 0.1}};
    for (const auto& t : turns) {
        WidgetBench bench;
        auto* knob = bench.add<UIImageKnob>(kPlace, strip.get(), bench.param(testutil::kPitch));
        knob->hasTrail = false;
        knob->diffuseInterpolation = knob->depthInterpolation = knob->materialInterpolation = 1;
        knob->reflow();
        const Layers before = drawnAt(bench, knob, t.from);
        marked(bench);
        bench.param(testutil::kPitch)->setFromHost(t.to);
        const Marked m = marked(bench);
        const Layers after = drawnAt(bench, knob, t.to);
        EXPECT_EQ(m.relight, std::vector<box2i>{kPlace}) << t.from << " to " << t.to;
        ASSERT_GT(m.pbr.size(), 1u) << t.from << " to " << t.to;
        int changed = 0;
        for (int y = 0; y < 220; ++y)
            for (int x = 0; x < 240; ++x) {
                const size_t i = size_t(y) * 240 + size_t(x);
                if (before.diffuse[i] == after.diffuse[i] && before.material[i] == after.material[i] &&
                    before.depth[i] == after.depth[i])
                    continue;
                ++changed;
                ASSERT_TRUE(covers(m.pbr, x, y)) << "changed but not marked: " << x << "," << y;
            }
        EXPECT_GT(changed, 0) << t.from << " to " << t.to;
        const float cx = kPlace.minX + 74.5f, cy = kPlace.minY + 74.5f; // the knob square's centre
        for (int y = kPlace.minY; y < kPlace.maxY; ++y)
            for (int x = kPlace.minX; x < kPlace.maxX; ++x)
                if (std::hypot(float(x) - cx, float(y) - cy) > kMarkedAtMost) {
                    ASSERT_FALSE(covers(m.pbr, x, y)) << "beyond the disc: " << x << "," << y;
                }
    }
}

TEST(ImageKnobChanges, KnobsWhoseLookMayFillTheWidgetMarkItWhole) {
    const KnobImagePtr badama(loadKnobImage(testutil::badamaQoix(kSide)));
    const KnobImagePtr legacy(loadKnobImage(testutil::legacyPng(kSide)));
    ASSERT_TRUE(badama && legacy);
    const struct {
        const char* why;
        KnobImage* strip;
        float trailRadiusMax;
    } cases[] = {
        {"a legacy strip fills its square", legacy.get(), 0.5f},
        {"a trail reaching past the corners", badama.get(), 1.5f},
    };
    for (const auto& c : cases) {
        WidgetBench bench;
        auto* knob = bench.add<UIImageKnob>(kPlace, c.strip, bench.param(testutil::kPitch));
        knob->trailRadiusMax = c.trailRadiusMax;
        knob->reflow();
        marked(bench);
        bench.param(testutil::kPitch)->setFromHost(0.7);
        const Marked m = marked(bench);
        EXPECT_EQ(m.pbr, std::vector<box2i>{kPlace}) << c.why;
        EXPECT_TRUE(m.relight.empty()) << c.why;
    }
}

// The layers after the change, drawn as the editor draws a PBR change: the background first,
// then the widget, over each area.
void redraw(WidgetBench& bench, UIImageKnob* knob, const std::vector<box2i>& areas) {
    for (const box2i& a : areas)
        for (int y = a.minY; y < a.maxY; ++y)
            for (int x = a.minX; x < a.maxX; ++x) {
                bench.diffuse.pixel(x, y) = WidgetBench::kBackgroundDiffuse;
                bench.depth.pixel(x, y) = WidgetBench::kBackgroundDepth;
                bench.material.pixel(x, y) = WidgetBench::kBackgroundMaterial;
            }
    knob->renderPBR(bench.diffuse.toRef(), bench.depth.toRef(), bench.material.toRef(),
                    std::span<const box2i>(areas.data(), areas.size()));
}

TEST(ImageKnobChanges, RedrawingTheMarkedStripsEqualsRedrawingTheWholeWidget) {
    const KnobImagePtr strip(loadKnobImage(testutil::badamaQoix(kSide)));
    ASSERT_TRUE(strip);
    const struct {
        const char* why;
        int interpolation;
        float oversample;
        bool trail;
        double from, to;
    } cases[] = {
        {"bilinear", 0, 1.0f, false, 0.1, 0.85},
        {"bicubic", 1, 1.0f, false, 0.5, 0.2},
        {"bicubic, oversampled as the pitch knob", 1, 1.5f, false, 0.33, 0.9},
        {"bilinear, frames smaller than the widget", 0, 0.4f, false, 0.0, 0.6},
        {"with its trail", 1, 1.0f, true, 0.2, 0.8},
    };
    for (const auto& c : cases) {
        WidgetBench turned, whole;
        UIImageKnob* knobs[2];
        WidgetBench* benches[2] = {&turned, &whole};
        for (int i = 0; i < 2; ++i) {
            knobs[i] = benches[i]->add<UIImageKnob>(kPlace, strip.get(), benches[i]->param(testutil::kPitch));
            knobs[i]->diffuseInterpolation = knobs[i]->depthInterpolation = knobs[i]->materialInterpolation =
                c.interpolation;
            knobs[i]->oversampleTexture = c.oversample;
            knobs[i]->hasTrail = c.trail;
            knobs[i]->trailRadiusMin = 1.1f; // a ring past the picture, short of the corners
            knobs[i]->trailRadiusMax = 1.3f;
            knobs[i]->reflow();
            benches[i]->clearLayers(240, 220);
        }
        turned.param(testutil::kPitch)->setFromHost(c.from);
        turned.draw(knobs[0]);
        marked(turned);
        turned.param(testutil::kPitch)->setFromHost(c.to);
        const Marked m = marked(turned);
        ASSERT_EQ(m.relight, std::vector<box2i>{kPlace}) << c.why;
        redraw(turned, knobs[0], m.pbr);

        whole.param(testutil::kPitch)->setFromHost(c.to);
        whole.draw(knobs[1]);
        for (int y = 0; y < 220; ++y)
            for (int x = 0; x < 240; ++x) {
                ASSERT_EQ(turned.diffuse.pixel(x, y), whole.diffuse.pixel(x, y)) << c.why << " at " << x << "," << y;
                ASSERT_EQ(turned.depth.pixel(x, y).l, whole.depth.pixel(x, y).l) << c.why << " at " << x << "," << y;
                ASSERT_EQ(turned.material.pixel(x, y), whole.material.pixel(x, y)) << c.why << " at " << x << "," << y;
            }
    }
}

} // namespace
} // namespace mivra
