// The knob's drawing rules, checked at pixels whose values the rules fix.
#include <gtest/gtest.h>

#include <cmath>

#include "mivra/pbrwidgets/knob.h"
#include "tests/mivra/pbrwidgets/widgetbench.h"

namespace mivra {
namespace {

using testutil::WidgetBench;

// A 68-pixel knob at (100, 100): centre (133.5, 133.5), half side 34, body radius 25.5.
struct KnobDraw : ::testing::Test {
    WidgetBench bench;
    UIKnob* knob = bench.add<UIKnob>(box2i(100, 100, 168, 168), bench.param(testutil::kPitch));
    RGBA diffuseAt(int x, int y) { return bench.diffuse.pixel(100 + x, 100 + y); }
    RGBA materialAt(int x, int y) { return bench.material.pixel(100 + x, 100 + y); }
    uint16_t depthAt(int x, int y) { return bench.depth.pixel(100 + x, 100 + y).l; }
    void draw() {
        bench.clearLayers();
        bench.draw(knob);
    }
};

TEST_F(KnobDraw, TrailIsLitFromTheBaseToTheValueAndUnlitElsewhere) {
    knob->numLEDs = 0;
    knob->knobRadius = 0.5f; // keep the body away from the trail
    bench.param(testutil::kPitch)->setFromHost(0.5); // value straight up
    draw();
    // The ring between 0.85 and 0.97 of the half side (28.9 to 33.0): at the left (angle pi,
    // between the base at the lower left and the value at the top) lit, at the right unlit.
    EXPECT_EQ(diffuseAt(3, 33), knob->litTrailDiffuse);
    EXPECT_EQ(diffuseAt(64, 33), knob->unlitTrailDiffuse);
    // Straight below the centre lies outside the 270-degree arc.
    EXPECT_EQ(diffuseAt(33, 65), WidgetBench::kBackgroundDiffuse);
}

TEST_F(KnobDraw, WhileDraggedTheLitAlphaDoubles) {
    knob->numLEDs = 0;
    knob->knobRadius = 0.5f;
    bench.param(testutil::kPitch)->setFromHost(0.5);
    bench.press(133, 133);
    draw();
    RGBA expected = knob->litTrailDiffuse;
    expected.a = 255; // min(2 × 192, 255)
    EXPECT_EQ(diffuseAt(3, 33), expected);
    bench.release();
}

TEST_F(KnobDraw, TheAlternateColourLightsValuesBeforeTheBase) {
    knob->numLEDs = 0;
    knob->knobRadius = 0.5f;
    knob->hasAlternateTrail = true;
    knob->trailBaseAngle = 0; // the base at the top
    const struct {
        double value;
        int x, y; // a ring pixel between the base and the value
        RGBA RGBA::*unused;
        bool alternate;
    } cases[] = {{0.1, 3, 33, nullptr, true}, {0.9, 64, 33, nullptr, false}};
    for (const auto& c : cases) {
        bench.param(testutil::kPitch)->setFromHost(c.value);
        draw();
        EXPECT_EQ(diffuseAt(c.x, c.y), c.alternate ? knob->litTrailDiffuseAlt : knob->litTrailDiffuse) << c.value;
    }
}

TEST_F(KnobDraw, BodyColourCarriesTheEmissionOfTheState) {
    knob->hasTrail = false;
    knob->numLEDs = 0;
    knob->emissive = 5;
    knob->emissiveHovered = 30;
    knob->emissiveDragged = 77;
    const RGBA d = knob->knobDiffuse;
    draw();
    EXPECT_EQ(diffuseAt(33, 33), (RGBA{d.r, d.g, d.b, 5}));
    bench.moveTo(133, 133); // over the disc
    draw();
    EXPECT_EQ(diffuseAt(33, 33), (RGBA{d.r, d.g, d.b, 30}));
    bench.press(133, 133);
    draw();
    EXPECT_EQ(diffuseAt(33, 33), (RGBA{d.r, d.g, d.b, 77}));
    bench.release();
    // The material is whole inside R - 5.
    EXPECT_EQ(materialAt(33, 33), knob->knobMaterial);
    // Outside R nothing is written.
    EXPECT_EQ(diffuseAt(33, 4), WidgetBench::kBackgroundDiffuse);
    EXPECT_EQ(materialAt(33, 4), WidgetBench::kBackgroundMaterial);
}

TEST_F(KnobDraw, BodyEdgesAreRampsOfEightBitWeights) {
    knob->hasTrail = false;
    knob->numLEDs = 0;
    knob->knobDiffuse = RGBA{200, 100, 50, 0};
    draw();
    // Pixel (33, 9): d² = 0.25 + 24.5² = 600.5 between (R - 1)² = 600.25 and R² = 650.25:
    // a = trunc((1 - 0.25 / 50) × 255 + 0.5) = 254, blended over the background (10, 20, 30, 40).
    const auto mix = [](int c, int old, int a) { return uint8_t((c * a + old * (255 - a)) / 255); };
    EXPECT_EQ(diffuseAt(33, 9), (RGBA{mix(200, 10, 254), mix(100, 20, 254), mix(50, 30, 254), mix(0, 40, 254)}));
    // Material between (R - 5)² = 420.25 and R²: a = trunc((1 - 180.25 / 230) × 255 + 0.5) = 55.
    const RGBA m = knob->knobMaterial;
    EXPECT_EQ(materialAt(33, 9), (RGBA{mix(m.r, 50, 55), mix(m.g, 60, 55), mix(m.b, 70, 55), mix(m.a, 80, 55)}));
}

TEST_F(KnobDraw, BodyDepthFollowsTheStyle) {
    knob->hasTrail = false;
    knob->numLEDs = 0;
    const struct {
        int style;
        uint16_t centre; // at pixel (33, 33), d² = 0.5
        bool exact;
    } cases[] = {
        {1, 65535, true},                   // flat top inside R - 5
        {2, uint16_t(1000 + 64484), false}, // cone: weight (1 - 0.5 / R²), near full
        {3, 65535, true},                   // dome: full inside radius 2
        {0, 38400, false},                  // the dish sinks the centre toward 38400
        {4, 1000, true},                    // no body depth
    };
    for (const auto& c : cases) {
        knob->style = c.style;
        draw();
        if (c.exact) {
            EXPECT_EQ(depthAt(33, 33), c.centre) << "style " << c.style;
        } else {
            EXPECT_NEAR(depthAt(33, 33), c.centre, 80) << "style " << c.style;
        }
        if (c.style == 4) {
            EXPECT_EQ(diffuseAt(33, 33).r, knob->knobDiffuse.r) << "colour is still drawn";
        }
    }
}

TEST_F(KnobDraw, APressedBodySinksTowardItsPressedDepth) {
    knob->hasTrail = false;
    knob->numLEDs = 0;
    knob->style = 1;
    bench.press(133, 133);
    for (int i = 0; i < 60; ++i) knob->onAnimate(1.0 / 60, 0);
    draw();
    const float a = knob->dragAnimation();
    EXPECT_GT(a, 0.99f);
    EXPECT_EQ(depthAt(33, 33), uint16_t((1 - a) * 65535.0f + a * 45000.0f + 0.5f));
    bench.release();
}

// Counts the pixels of the depth layer raised above the background, left and right of x = 33.
std::pair<int, int> raisedPixels(WidgetBench& bench) {
    int left = 0, right = 0;
    for (int y = 100; y < 168; ++y)
        for (int x = 100; x < 168; ++x)
            if (bench.depth.pixel(x, y).l > WidgetBench::kBackgroundDepth.l) (x < 133 ? left : right) += 1;
    return {left, right};
}

TEST_F(KnobDraw, LEDsTurnWithTheValueAndTheOppositeOneIsLargestWhenMinExceedsMax) {
    knob->hasTrail = false;
    knob->style = 4;
    knob->numLEDs = 2;
    knob->LEDRadiusMin = 0.3f;
    knob->LEDRadiusMax = 0.1f;
    // Value angle pi (left): the first LED at the left, radius 0.1 R; the opposite one at the
    // right, radius (2 × 0.3 - 0.1) R = 0.5 R.
    bench.param(testutil::kPitch)->setFromHost(1.0 / 6);
    draw();
    const auto [left, right] = raisedPixels(bench);
    EXPECT_GT(left, 0);
    EXPECT_GT(right, 15 * left); // areas in the ratio 25
}

TEST_F(KnobDraw, NoLEDsForACountOfZeroOrANegativeRadius) {
    knob->hasTrail = false;
    knob->style = 4;
    for (int n : {0, -3}) {
        knob->numLEDs = n;
        draw();
        EXPECT_EQ(raisedPixels(bench), (std::pair<int, int>{0, 0})) << n;
    }
    knob->numLEDs = 7;
    knob->LEDRadiusMin = knob->LEDRadiusMax = -0.2f;
    draw();
    EXPECT_EQ(raisedPixels(bench), (std::pair<int, int>{0, 0}));
}

TEST_F(KnobDraw, APartialRedrawEqualsTheSameAreaOfAWholeRedraw) {
    bench.param(testutil::kPitch)->setFromHost(0.3);
    draw();
    OwnedImage<RGBA> whole;
    whole.size(68, 68);
    for (int y = 0; y < 68; ++y)
        for (int x = 0; x < 68; ++x) whole.pixel(x, y) = diffuseAt(x, y);
    bench.clearLayers();
    for (const box2i& area : {box2i(100, 100, 130, 168), box2i(130, 100, 168, 130), box2i(130, 130, 168, 168)})
        bench.draw(knob, area);
    int differing = 0;
    for (int y = 0; y < 68; ++y)
        for (int x = 0; x < 68; ++x) differing += diffuseAt(x, y) == whole.pixel(x, y) ? 0 : 1;
    EXPECT_EQ(differing, 0);
}

TEST_F(KnobDraw, AKnobPastTheTopLeftEdgeDrawsItsOwnPixels) {
    bench.param(testutil::kPitch)->setFromHost(0.3);
    draw();
    const RGBA inside = diffuseAt(40, 40), ring = diffuseAt(3, 33);
    knob->setPosition(box2i(-30, -30, 38, 38));
    bench.clearLayers();
    bench.draw(knob);
    EXPECT_EQ(bench.diffuse.pixel(10, 10), inside);
    knob->setPosition(box2i(0, -20, 68, 48));
    bench.clearLayers();
    bench.draw(knob);
    EXPECT_EQ(bench.diffuse.pixel(3, 13), ring);
}

// The pointer over the knob's rectangle but outside its inscribed circle does not light the body:
// only the disc counts as hovered.
TEST_F(KnobDraw, OnlyThePointerOverTheDiscLightsTheBody) {
    knob->hasTrail = false;
    knob->numLEDs = 0;
    knob->emissive = 5;
    knob->emissiveHovered = 30;
    const struct {
        int x, y; // local
        uint8_t emission;
        const char* why;
    } moves[] = {
        {2, 2, 5, "corner: 44.5 from the centre, outside the half side 34"},
        {33, 33, 30, "centre"},
        {66, 1, 5, "another corner"},
        {33, 1, 30, "32.5 above the centre: inside the circle, outside the body"},
    };
    for (const auto& m : moves) {
        bench.moveTo(100 + m.x, 100 + m.y);
        ASSERT_EQ(bench.context().hovered, knob) << m.why;
        draw();
        EXPECT_EQ(diffuseAt(33, 33).a, m.emission) << m.why;
    }
}

} // namespace
} // namespace mivra
