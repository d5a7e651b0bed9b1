// The radio button set: rows, selection, glow, hover and the LEDs' drawing.
#include "velmor/gui/radiobutton.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/mivra/pbrwidgets/widgetbench.h"

namespace velmor {
namespace {

using mivra::box2i;
using mivra::RGBA;
using mivra::testutil::WidgetBench;

struct RadioSet : ::testing::Test {
    mivra::IntegerParameter range{0, "Range", "", 2, 5, 2}; // four items; outlives the widgets
    WidgetBench bench;
    // 20 × 85: rows of 21 pixels, a left-over strip at y 84.
    UIRadioButtonSet* set = bench.add<UIRadioButtonSet>(box2i(100, 100, 120, 185), &range);
    void draw() {
        bench.clearLayers(300, 300);
        bench.draw(set);
    }
    RGBA diffuse(int x, int y) { return bench.diffuse.pixel(100 + x, 100 + y); }
};

TEST_F(RadioSet, AClickInARowSelectsItsValue) {
    EXPECT_EQ(set->count(), 4);
    EXPECT_EQ(set->getHeightByItem(), 21);
    struct Row {
        int y;
        bool taken;
        int value;
    };
    const Row rows[] = {{50, true, 4}, {0, true, 2}, {83, true, 5}, {84, false, 5}, {42, true, 4}, {41, true, 3}};
    for (const Row& r : rows) {
        EXPECT_EQ(bench.press(105, 100 + r.y), r.taken) << "y " << r.y;
        bench.release();
        EXPECT_EQ(range.value(), r.value) << "y " << r.y;
    }
}

TEST_F(RadioSet, TheSelectedItemsGlowRisesAndTheOldOneFalls) {
    range.setFromHost(range.toNormalized(4));
    set->onAnimate(1.0 / 60, 0);
    const float a = float(1 - std::exp(-15.0 / 60));
    EXPECT_NEAR(set->glow(2), a, 1e-6);
    EXPECT_EQ(set->glow(0), 0);
    for (int i = 0; i < 200; ++i) set->onAnimate(1.0 / 60, 0);
    const float settled = set->glow(2);
    EXPECT_GT(settled, 0.99f);
    range.setFromHost(range.toNormalized(2)); // a host change moves the glow the same way
    set->onAnimate(1.0 / 60, 0);
    EXPECT_NEAR(set->glow(0), a, 1e-6);
    EXPECT_NEAR(set->glow(2), settled * (1 - a), 1e-6);
}

TEST_F(RadioSet, LEDsAndTheHoveredRowsGlow) {
    // Row 0's LED: centre (8.925, 10.5), radius 5; its lit centre (8.925, 9.5), radius 3.5.
    draw();
    EXPECT_EQ(diffuse(9, 14), (RGBA{120, 135, 148, 0})) << "body";
    EXPECT_EQ(diffuse(9, 10), (RGBA{200, 230, 255, 20})) << "lit centre, glow 0: emission 20";
    EXPECT_EQ(bench.material.pixel(109, 110), (RGBA{0, 40, 40, 255}));
    EXPECT_EQ(diffuse(18, 10).a, 0) << "row emission 0 away from the mouse";

    bench.moveTo(115, 100 + 30); // row 1, not selected (value 2 is row 0)
    draw();
    EXPECT_EQ(diffuse(18, 30).a, 30);
    EXPECT_EQ(diffuse(18, 10).a, 0);
    bench.moveTo(115, 100 + 5); // the selected row
    draw();
    EXPECT_EQ(diffuse(18, 5).a, 0) << "hovering the selected row adds no glow";
    bench.moveTo(115, 100 + 30);
    bench.leave();
    draw();
    EXPECT_EQ(diffuse(18, 30).a, 0);
}

TEST_F(RadioSet, RowsOfZeroHeightAreNeverHitNorDrawn) {
    auto* flat = bench.add<UIRadioButtonSet>(box2i(200, 100, 220, 103), &range);
    EXPECT_EQ(flat->getHeightByItem(), 0);
    EXPECT_FALSE(bench.press(205, 101));
    bench.moveTo(205, 102);
    bench.clearLayers(300, 300);
    bench.draw(flat);
    EXPECT_EQ(bench.diffuse.pixel(205, 101), WidgetBench::kBackgroundDiffuse);
}

// Five rows of 40 on a 60 x 200 set: the LED of row 1 is centred on the pixel (17, 60)
// (0.85 x 20 across, 40 + 20 down), radius 5, its lit centre of radius 3.5 one pixel higher, at
// (17, 59), in `LEDDiffuseLit` with the emission 20 of an item that does not glow.
TEST(RadioSetLED, TheLitCentreSitsAPixelHighAndTheDomeIsHalfStrength) {
    mivra::IntegerParameter five{0, "Five", "", 0, 4, 0}; // outlives the set
    WidgetBench bench;
    auto* set = bench.add<UIRadioButtonSet>(box2i(100, 100, 160, 300), &five);
    ASSERT_EQ(set->getHeightByItem(), 40);
    bench.clearLayers(300, 300);
    bench.draw(set);
    const auto diffuse = [&](int x, int y) { return bench.diffuse.pixel(100 + x, 100 + y); };
    const RGBA lit{200, 230, 255, 20};
    EXPECT_EQ(diffuse(17, 59), lit);
    EXPECT_EQ(diffuse(17, 57), lit) << "2 above the lit centre, inside its 2.5";
    // 3 below the lit centre: its edge, c = int((1 - (9 - 6.25) / 6) x 255 + 0.5) = 138 over the
    // body (120, 135, 148, 0): (lit 138 + body 117) / 255.
    EXPECT_EQ(diffuse(17, 62), (RGBA{163, 186, 205, 10}));
    // The dome: 40000 at half strength over the background depth 1000 at its centre:
    // (40000 x 32768 + 1000 x 32767) / 65535.
    EXPECT_EQ(bench.depth.pixel(117, 160).l, 20500);
}

} // namespace
} // namespace velmor
