// The lit slider: geometry, the six drawing steps, dragging with locks, fine mode, Alt and the
// integer step remainder, the push animation. Expected values are worked by hand for a
// 40 × 100 slider (hh 25, hw 28, tw 8, rail columns [16, 24), rail rows [9, 91),
// Y(t) = int(79 (1 - t) + 10.5), handle top int(75 (1 - v) + 0.5)).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "mivra/pbrwidgets/slider.h"
#include "tests/mivra/pbrwidgets/lockcarry.h"
#include "tests/mivra/pbrwidgets/widgetbench.h"

namespace mivra {
namespace {

using testutil::WidgetBench;
namespace tu = testutil;

constexpr RGBA kLit{1, 2, 3, 4};
constexpr RGBA kLitAlt{5, 6, 7, 8};
constexpr RGBA kUnlit{9, 10, 11, 12};
constexpr RGBA kHandle{13, 14, 15, 16};
constexpr RGBA kHandleMaterial{17, 18, 19, 20};

struct Slider : ::testing::Test {
    WidgetBench bench;
    // At (100, 100) on kPitch (-24..24): element y = UI y - 100.
    UISlider* slider = bench.add<UISlider>(box2i(100, 100, 140, 200), bench.param(tu::kPitch));
    void SetUp() override {
        slider->litTrailDiffuse = kLit;
        slider->litTrailDiffuseAlt = kLitAlt;
        slider->unlitTrailDiffuse = kUnlit;
        slider->handleDiffuse = kHandle;
        slider->handleMaterial = kHandleMaterial;
        bench.param(tu::kPitch)->setFromHost(0.5);
    }
    void draw() {
        bench.clearLayers(300, 300);
        slider->setDirtyWhole(UILayer::byFlags);
        bench.draw(slider);
    }
    // Layers at element coordinates.
    RGBA diffuse(int x, int y) { return bench.diffuse.pixel(100 + x, 100 + y); }
    uint16_t depth(int x, int y) { return bench.depth.pixel(100 + x, 100 + y).l; }
    RGBA material(int x, int y) { return bench.material.pixel(100 + x, 100 + y); }
    double pitch() { return bench.param(tu::kPitch)->getNormalized(); }
};

TEST_F(Slider, GeometryOfTheRestingAndThePushedHandle) {
    const SliderGeometry g = SliderGeometry::compute(*slider, 40, 100, 0.5f, 0);
    EXPECT_EQ(g.handleHeight, 25);
    EXPECT_EQ(g.handleWidth, 28);
    EXPECT_EQ(g.railWidth, 8);
    EXPECT_EQ(g.railLeft, 16);
    EXPECT_EQ(g.railMargin, 9);
    EXPECT_EQ(g.handleX, 6);
    EXPECT_EQ(g.handleY, 38);
    EXPECT_EQ(g.trackRow(100, 1), 10);
    EXPECT_EQ(g.trackRow(100, 0), 89);
    EXPECT_EQ(g.trackRow(100, 0.5f), 50);
    // Fully pushed: 12 % lower (22.5 -> 22), 6 % narrower (26.82 -> 26); the rail margin keeps
    // the unpushed handle's height.
    const SliderGeometry p = SliderGeometry::compute(*slider, 40, 100, 0.5f, 1);
    EXPECT_EQ(p.handleHeight, 22);
    EXPECT_EQ(p.handleWidth, 26);
    EXPECT_EQ(p.railMargin, 9);
    EXPECT_EQ(p.handleY, 39);
}

struct LitCase {
    const char* why;
    double value;
    float base;
    int row; // on the rail's centre column, clear of the handle
    RGBA expected;
};

TEST_F(Slider, LitSectionRunsFromTheBaseToTheValueInBothDirections) {
    const LitCase cases[] = {
        {"value 0 base 0: nothing lit", 0, 0, 50, kUnlit},
        {"value 0 base 0: nothing lit near the bottom", 0, 0, 70, kUnlit},
        {"value 1: lit down to Y(0) = 89", 1, 0, 88, kLit},
        {"value 1: lit below the handle", 1, 0, 30, kLit},
        {"value 0.5: lit below the handle", 0.5, 0, 70, kLit},
        {"value 0.5: unlit above the handle", 0.5, 0, 20, kUnlit},
        {"below the base: Y(0.75) = 30 to Y(0.25) = 69 in the alternate colour", 0.25, 0.75, 40, kLitAlt},
        {"below the base: first lit row", 0.25, 0.75, 30, kLitAlt},
        {"below the base: above Y(base)", 0.25, 0.75, 29, kUnlit},
        {"below the base: under the handle's bottom (81) not lit", 0.25, 0.75, 85, kUnlit},
        {"at the base the main colour: an empty section", 0.75, 0.75, 60, kUnlit},
    };
    for (const LitCase& c : cases) {
        slider->trailBase = c.base;
        bench.param(tu::kPitch)->setFromHost(c.value);
        draw();
        EXPECT_EQ(diffuse(20, c.row), c.expected) << c.why;
    }
}

TEST_F(Slider, RailDepthAndOpacities) {
    draw();
    EXPECT_EQ(depth(20, 9), 30000) << "first rail row";
    EXPECT_EQ(depth(20, 90), 30000) << "last rail row";
    EXPECT_EQ(depth(20, 91), WidgetBench::kBackgroundDepth.l) << "below the rail nothing is opaque";
    EXPECT_EQ(depth(15, 80), WidgetBench::kBackgroundDepth.l) << "left of the rail";
    EXPECT_EQ(material(20, 80), WidgetBench::kBackgroundMaterial) << "the rail's material is the background's";
    EXPECT_EQ(diffuse(24, 80), WidgetBench::kBackgroundDiffuse) << "right of the rail";
}

struct StyleCase {
    int32_t style;
    int row;
    uint16_t expected;
};

TEST_F(Slider, HandleReliefByStyle) {
    // Value 0.5: handle rows [38, 63); q1 44, mid 50, q3 57; a column of the handle off the rail.
    const StyleCase cases[] = {
        {0, 38, 15000}, {0, 44, 65535}, {0, 50, 51400}, {0, 57, 65535},
        {1, 38, 20000}, {1, 50, 50000},
        {2, 38, 50000}, {2, 50, 20000},
        {3, 38, 50000}, {3, 62, 50000},
        // Outside 0 to 3: the buffer's cleared depth (15000), opaque under the handle.
        {4, 50, 15000}, {-1, 40, 15000}, {1000000, 60, 15000},
    };
    for (const StyleCase& c : cases) {
        slider->handleStyle = c.style;
        draw();
        EXPECT_EQ(depth(8, c.row), c.expected) << "style " << c.style << " row " << c.row;
        EXPECT_EQ(diffuse(8, c.row), kHandle) << "style " << c.style;
        EXPECT_EQ(material(8, c.row), kHandleMaterial) << "style " << c.style;
    }
    EXPECT_EQ(depth(8, 37), WidgetBench::kBackgroundDepth.l) << "above the handle";
    EXPECT_EQ(depth(8, 63), WidgetBench::kBackgroundDepth.l) << "below the handle";
}

// A handle 26 high (ratio 0.26) at value 0.5: rows [37, 63). With the rounding terms,
// q1 = (111 + 63 + 2) / 4 = 44 and q3 = (37 + 189 + 2) / 4 = 57, where plain quarters would
// give 43 and 56; mid = 50. Style 0 peaks at 65535 on the first row of [q1, mid) and of [q3, 63).
// Row 43 is the last of [37, 44): m = int(6 / 7 x 65535 + 0.5) = 56173, so
// (65535 m + 15000 (65535 - m)) / 65535; row 56 the last of [50, 57): the same m from 51400.
TEST_F(Slider, TheReliefsQuartersRoundUp) {
    slider->handleHeightRatio = 0.26f;
    slider->handleStyle = 0;
    draw();
    const SliderGeometry g = SliderGeometry::compute(*slider, 40, 100, 0.5f, 0);
    ASSERT_EQ(g.handleHeight, 26);
    ASSERT_EQ(g.handleY, 37);
    const auto last = [](uint64_t from, uint64_t to) {
        const uint64_t m = 56173;
        return uint16_t((to * m + from * (65535 - m)) / 65535);
    };
    EXPECT_EQ(depth(8, 43), last(15000, 65535));
    EXPECT_EQ(depth(8, 44), 65535);
    EXPECT_EQ(depth(8, 56), last(51400, 65535));
    EXPECT_EQ(depth(8, 57), 65535);
}

TEST_F(Slider, HoverBrightensTheHandleAndADragBrightensTheLitSection) {
    bench.moveTo(120, 150); // over the handle
    draw();
    EXPECT_EQ(diffuse(8, 50), (RGBA{13, 14, 15, 66})) << "emission 16 + 50";
    ASSERT_TRUE(bench.press(120, 150));
    draw();
    EXPECT_EQ(diffuse(8, 50), kHandle) << "not while dragged";
    EXPECT_EQ(diffuse(20, 70), (RGBA{1, 2, 3, 6})) << "lit alpha 4 * 3 / 2";
    bench.release();
}

struct TinyPixel {
    int x, y; // element coordinates
    RGBA diffuse;
    uint16_t depth;
    RGBA material;
};

struct TinyCase {
    const char* why;
    int width, height;
    double value;
    std::vector<TinyPixel> pixels;
};

// Below a handle of 5 pixels the track's rows reach past the element: they are drawn clipped to
// it, neither dropped nor written outside the buffers (the sanitizers see the latter).
TEST_F(Slider, TinySlidersDrawClippedToTheElement) {
    constexpr RGBA kBack = WidgetBench::kBackgroundDiffuse, kBackMaterial = WidgetBench::kBackgroundMaterial;
    constexpr uint16_t kBackDepth = WidgetBench::kBackgroundDepth.l;
    const TinyCase cases[] = {
        // hh 0, hw 28, tw 8, rail columns [16, 24) on row 0; Y(1) = int(-1.5) = -1, Y(0) = int(3.5) = 3:
        // track and lit section both cover rows [-1, 3), of which only row 0 is the element's.
        {"40 x 1 at 1",
         40,
         1,
         1.0,
         {{20, 0, kLit, 30000, kBackMaterial},
          {15, 0, kBack, kBackDepth, kBackMaterial},
          {24, 0, kBack, kBackDepth, kBackMaterial},
          {20, -1, kBack, kBackDepth, kBackMaterial},
          {20, 1, kBack, kBackDepth, kBackMaterial}}},
        // hh 2, hw 7, tw 2, rail [4, 6) x [0, 8); Y(t) = int(10 (1 - t) - 0.5): track [0, 9), lit
        // [Y(0.5) = 4, 9), both cut at row 8; handle columns [2, 9), rows [3, 5), style 0 with
        // q1 = mid = 4, q3 = 5: row 3 starts at 15000, row 4 at 51400.
        {"10 x 8 at 0.5",
         10,
         8,
         0.5,
         {{5, 1, kUnlit, 30000, kBackMaterial},
          {5, 7, kLit, 30000, kBackMaterial},
          {3, 3, kHandle, 15000, kHandleMaterial},
          {3, 4, kHandle, 51400, kHandleMaterial},
          {1, 3, kBack, kBackDepth, kBackMaterial},
          {5, 8, kBack, kBackDepth, kBackMaterial},
          {10, 4, kBack, kBackDepth, kBackMaterial}}},
    };
    for (const TinyCase& c : cases) {
        slider->setPosition(box2i(100, 100, 100 + c.width, 100 + c.height));
        bench.param(tu::kPitch)->setFromHost(c.value);
        draw();
        for (const TinyPixel& p : c.pixels) {
            EXPECT_EQ(diffuse(p.x, p.y), p.diffuse) << c.why << " at " << p.x << ", " << p.y;
            EXPECT_EQ(depth(p.x, p.y), p.depth) << c.why << " at " << p.x << ", " << p.y;
            EXPECT_EQ(material(p.x, p.y), p.material) << c.why << " at " << p.x << ", " << p.y;
        }
    }
}

TEST_F(Slider, DragMovesAgainstThePointerOneHeightForTheRange) {
    ASSERT_TRUE(bench.press(120, 150));
    bench.moveTo(120, 140);
    EXPECT_NEAR(pitch(), 0.6, 1e-6);
    bench.moveTo(120, 150, tu::withCtrl());
    EXPECT_NEAR(pitch(), 0.59, 1e-6) << "Control: ten times finer";
    bench.moveTo(120, 140, tu::withShift());
    EXPECT_NEAR(pitch(), 0.6, 1e-6) << "Shift: ten times finer";
    bench.moveTo(120, 130, tu::withAlt());
    EXPECT_NEAR(pitch(), 0.5, 1e-6) << "Alt: the default";
    bench.release();
}

TEST_F(Slider, AnEndHoldsWhileThePointerOvershoots) {
    ASSERT_TRUE(bench.press(120, 150));
    bench.moveTo(120, 210); // -0.1: 0 reached at element y 110
    EXPECT_EQ(pitch(), 0);
    bench.moveTo(120, 220);
    bench.moveTo(120, 215); // still below 110: ignored
    EXPECT_EQ(pitch(), 0);
    bench.moveTo(120, 205); // above it again: 0 + 0.1
    EXPECT_NEAR(pitch(), 0.1, 1e-6);
    bench.release();

    // The same at 1, upward.
    ASSERT_TRUE(bench.press(120, 150));
    bench.moveTo(120, 50); // 0.1 + 1: 1 reached at element y -50
    EXPECT_EQ(pitch(), 1);
    bench.moveTo(120, 40);
    bench.moveTo(120, 45);
    EXPECT_EQ(pitch(), 1);
    bench.moveTo(120, 60); // 15 pixels down from the last move
    EXPECT_NEAR(pitch(), 0.85, 1e-6);
    bench.release();
}

// The lock holds only beyond the row where the end was reached: a move that ends on that very row
// applies its whole movement from the end ("at or above it").
TEST_F(Slider, AMoveEndingOnTheRowWhereTheEndWasReachedAppliesItsWholeMovement) {
    struct Row {
        const char* name;
        int reach, beyond; // UI rows: where the end is reached, then further past it
        double end, back;  // the end, and the value after the move back to `reach`
    };
    const Row rows[] = {
        // 0.5 - 60 / 100: 0 at UI y 210; from 230 back up to 210 is 20 rows: 0 + 0.2.
        {"at 0", 210, 230, 0.0, 0.2},
        // 0.5 + 60 / 100: 1 at UI y 90; from 70 back down to 90 is 20 rows: 1 - 0.2.
        {"at 1", 90, 70, 1.0, 0.8},
    };
    for (const Row& r : rows) {
        bench.param(tu::kPitch)->setFromHost(0.5);
        ASSERT_TRUE(bench.press(120, 150)) << r.name;
        bench.moveTo(120, r.reach);
        ASSERT_EQ(pitch(), r.end) << r.name;
        bench.moveTo(120, r.beyond);
        ASSERT_EQ(pitch(), r.end) << r.name;
        bench.moveTo(120, r.reach);
        EXPECT_NEAR(pitch(), r.back, 1e-6) << r.name;
        bench.release();
    }
}

// A first drag reaches 0 at element y 70 and is released below it. While the value stays at 0 the
// lock holds the next drag too, until the pointer is back above y 70. Once the value has left 0
// (the host, an Alt-click reset to 0.5), the lock would hold a mid-range value: it is dropped.
TEST_F(Slider, ALockOutlivesItsDragOnlyWhileTheValueStaysAtItsEnd) {
    const tu::LockCarryCase cases[] = {
        {"still at 0", false, {}, false, {0, 0, 0.15}},
        {"host set 0.5", true, {}, false, {0.45, 0.6, 0.75}},
        {"Alt-click reset to 0.5", false, tu::withAlt(), false, {0.45, 0.6, 0.75}},
    };
    // 0.5 - 0.6: 0 at element y 70; the second drag moves to UI y 195, 180 and 165.
    tu::checkLockCarry(bench, bench.param(tu::kPitch), {120, 0.5, 110, 170, 0, 190, {195, 180, 165}}, cases);
}

TEST_F(Slider, IntegerParametersFollowSlowDragsThroughTheRemainder) {
    // kTimeDiv 2..6 at 3 (0.25): 5-pixel moves ask 0.05 more each time.
    UISlider* s = bench.add<UISlider>(box2i(200, 100, 240, 200), bench.param(tu::kTimeDiv));
    auto& timeDiv = bench.client().intParam(tu::kTimeDiv);
    ASSERT_TRUE(bench.press(220, 150));
    const int expected[] = {3, 3, 4, 4, 4, 4, 4, 5};
    int y = 150;
    for (int e : expected) {
        y -= 5;
        bench.moveTo(220, y);
        EXPECT_EQ(timeDiv.value(), e) << "at y " << y;
    }
    EXPECT_NE(s->stepRemainder(), 0);
    bench.release();
    EXPECT_EQ(s->stepRemainder(), 0) << "cleared at the drag's end";
}

TEST_F(Slider, PushAnimationEasesAndSettles) {
    ASSERT_TRUE(bench.press(120, 150));
    bench.pullDirty();
    slider->onAnimate(1.0 / 60, 0);
    EXPECT_NEAR(slider->pushAnimation(), 1 - std::exp(-0.5), 1e-6);
    EXPECT_TRUE(bench.pullDirty());
    for (int i = 0; i < 100; ++i) slider->onAnimate(1.0 / 60, 0);
    bench.pullDirty();
    slider->onAnimate(1.0 / 60, 0);
    EXPECT_FALSE(bench.pullDirty()) << "settled within 0.001: no more redraws";
    EXPECT_GT(slider->pushAnimation(), 0.99f);
    bench.release();
    slider->onAnimate(1.0 / 60, 0);
    EXPECT_LT(slider->pushAnimation(), 0.7f);
}

} // namespace
} // namespace mivra
