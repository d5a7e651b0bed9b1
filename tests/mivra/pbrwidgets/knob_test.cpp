#include "mivra/pbrwidgets/knob.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tests/mivra/pbrwidgets/widgetbench.h"

namespace mivra {
namespace {

using testutil::WidgetBench;
constexpr double kPi = std::numbers::pi;

struct GeometryCase {
    int w, h;
    int side;
    float cx, cy, radius; // default knobRadius 0.75
};

TEST(KnobGeometry, TheLargestCentredSquareWithItsCentreInFloats) {
    const GeometryCase cases[] = {
        {68, 68, 68, 33.5f, 33.5f, 25.5f},   // square
        {100, 60, 60, 49.5f, 29.5f, 22.5f},  // wider: square at x (100 - 60) / 2 = 20
        {60, 100, 60, 29.5f, 49.5f, 22.5f},  // taller: square at y 20
        {101, 50, 50, 49.5f, 24.5f, 18.75f}, // odd difference: (101 - 50) / 2 = 25 by integer division
        {31, 31, 31, 15.0f, 15.0f, 11.625f}, // odd side: the centre falls on a pixel
    };
    WidgetBench bench;
    for (const GeometryCase& c : cases) {
        auto* knob = bench.add<UIKnob>(box2i::rectangle(0, 0, c.w, c.h), bench.param(testutil::kPitch));
        const UIKnob::Geometry g = knob->geometry();
        EXPECT_EQ(g.side, c.side) << c.w << "x" << c.h;
        EXPECT_EQ(g.centerX, c.cx) << c.w << "x" << c.h;
        EXPECT_EQ(g.centerY, c.cy) << c.w << "x" << c.h;
        EXPECT_EQ(g.halfSide, float(c.side) / 2) << c.w << "x" << c.h;
        EXPECT_EQ(g.radius, c.radius) << c.w << "x" << c.h;
    }
}

TEST(KnobAngles, PropertyAnglesTurnIntoDrawingAnglesThroughTheTop) {
    WidgetBench bench;
    auto* knob = bench.add<UIKnob>(box2i(0, 0, 68, 68), bench.param(testutil::kPitch));
    // Defaults: minimum lower left (3 pi / 4), maximum lower right (9 pi / 4).
    EXPECT_NEAR(knob->getMinAngle(), 3 * kPi / 4, 1e-6);
    EXPECT_NEAR(knob->getMaxAngle(), 9 * kPi / 4, 1e-6);
    EXPECT_NEAR(knob->getBaseAngle(), 3 * kPi / 4, 1e-6);
    const struct {
        double normalized, angle;
    } values[] = {{0, 3 * kPi / 4}, {0.5, 3 * kPi / 2}, {1, 9 * kPi / 4}, {1.0 / 3, 5 * kPi / 4}};
    for (const auto& v : values) {
        bench.param(testutil::kPitch)->setFromHost(v.normalized);
        EXPECT_NEAR(knob->getValueAngle(), v.angle, 2e-6) << v.normalized;
    }
}

TEST(KnobClick, TheInscribedCircleTakesClicksNotTheCorners) {
    // The knob is 68 square: centre (33.5, 33.5), half side 34, body radius 25.5.
    const struct {
        int x, y;
        bool taken;
        const char* why;
    } cases[] = {
        {33, 33, true, "centre"},
        {2, 33, true, "inside the circle, outside the body radius"},
        {0, 33, true, "33.504 from the centre"},
        {66, 33, true, "right edge, 32.5 from the centre"},
        {3, 3, false, "corner"},
        {64, 64, false, "corner"},
        {9, 9, false, "34.65 from the centre"},
    };
    for (const auto& c : cases) {
        WidgetBench bench;
        auto* knob = bench.add<UIKnob>(box2i(0, 0, 68, 68), bench.param(testutil::kPitch));
        EXPECT_EQ(bench.press(c.x, c.y), c.taken) << c.why;
        EXPECT_EQ(bench.context().dragged == knob, c.taken) << c.why;
        bench.release();
    }
}

// Vertical drags: each row starts at a normalised value, drags by whole moves of `dy` pixels on a
// knob 68 high, and ends at an expected value.
struct DragCase {
    const char* name;
    int param;
    double start;
    std::vector<int> moves; // successive pointer rows, starting from row 34
    MouseState state; // held during the moves
    double expected;
};

void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

class KnobDrag : public ::testing::TestWithParam<DragCase> {};

TEST_P(KnobDrag, EndsWhereTheSensitivityAndTheModifiersSay) {
    const DragCase& c = GetParam();
    WidgetBench bench;
    Parameter* p = bench.param(c.param);
    p->setFromHost(c.start);
    bench.add<UIKnob>(box2i(0, 0, 68, 68), p);
    ASSERT_TRUE(bench.press(34, 34));
    for (int row : c.moves) bench.moveTo(34, row, c.state);
    bench.release();
    EXPECT_NEAR(p->getNormalized(), c.expected, 1e-6);
}

MouseState fine(bool ctrl) { return ctrl ? testutil::withCtrl() : testutil::withShift(); }

INSTANTIATE_TEST_SUITE_P(
    Table, KnobDrag,
    ::testing::Values(
        // 0.25 per widget height: four heights up go from 0 to 1.
        DragCase{"FourHeightsUpGoFromZeroToOne", testutil::kPitch, 0, {-34, -102, -170, -238}, {}, 1.0},
        DragCase{"OneHeightUpIsAQuarter", testutil::kPitch, 0, {-34}, {}, 0.25},
        DragCase{"DownwardsLowers", testutil::kPitch, 0.5, {68}, {}, 0.375},
        // Ctrl or Shift: a tenth as much (the single-precision 0.1).
        DragCase{"CtrlIsATenth", testutil::kPitch, 0, {-34, -102, -170, -238}, fine(true), 0.1},
        DragCase{"ShiftIsATenth", testutil::kPitch, 0, {-34, -102, -170, -238}, fine(false), 0.1},
        // Alt snaps to the default whatever the travel.
        DragCase{"AltSnapsToTheDefault", testutil::kPitch, 0.9, {20, 60}, testutil::withAlt(), 0.5},
        // Past 0 and back: the value stays at 0 until the pointer is back above the row where 0
        // was reached (row 34 + 13.6: 0.05 / 0.25 heights), then follows from there.
        DragCase{"PastZeroAndBackStaysAtZero", testutil::kPitch, 0.05, {48, 80, 50, 48}, {}, 0.0},
        DragCase{"AboveTheRowItMovesAgain", testutil::kPitch, 0.05, {48, 80, 50, 48, 41}, {}, 0.25 * 7 / 68.0},
        DragCase{"PastOneAndBackStaysAtOne", testutil::kPitch, 0.95, {20, -10, 15, 20}, {}, 1.0},
        // Integer parameters (2 to 6, four steps): half a height up from 2 is half a step,
        // rounded away from zero.
        DragCase{"IntegerHalfAStepRoundsUp", testutil::kTimeDiv, 0, {0}, {}, 0.25},
        DragCase{"IntegerFourHeightsToTheMaximum", testutil::kTimeDiv, 0, {-34, -102, -170, -238}, {}, 1.0}),
    [](const ::testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

TEST(KnobDragHook, RoundParamValueQuantisesDraggedValuesButNotResets) {
    struct HalfKnob : UIKnob {
        using UIKnob::UIKnob;
        double roundParamValue(double v, MouseState) override { return std::round(v * 2) / 2; }
    };
    WidgetBench bench;
    Parameter* p = bench.param(testutil::kPitch);
    p->setFromHost(0);
    bench.add<HalfKnob>(box2i(0, 0, 68, 68), p);
    bench.press(34, 34);
    bench.moveTo(34, 34 - 50); // 0.18: rounds to 0, no change
    EXPECT_EQ(p->getNormalized(), 0.0);
    bench.moveTo(34, 34 - 100); // 0.37: rounds to 0.5
    EXPECT_EQ(p->getNormalized(), 0.5);
    bench.release();
}

TEST(KnobAnimation, PressEasesInAndStopsRedrawingBelowTheStep) {
    WidgetBench bench;
    auto* knob = bench.add<UIKnob>(box2i(0, 0, 68, 68), bench.param(testutil::kPitch));
    bench.pullDirty();
    knob->onAnimate(1.0 / 60, 0);
    EXPECT_FALSE(bench.pullDirty()) << "at rest nothing moves";
    bench.press(34, 34);
    knob->onAnimate(1.0 / 60, 0);
    const double e = std::exp(-40.0 / 60);
    EXPECT_NEAR(knob->dragAnimation(), 1 - e, 1e-7);
    for (int i = 0; i < 100; ++i) knob->onAnimate(1.0 / 60, 0);
    EXPECT_GT(knob->dragAnimation(), 0.99);
    bench.release();
    int redraws = 0;
    for (int i = 0; i < 100; ++i) {
        bench.pullDirty();
        knob->onAnimate(1.0 / 60, 0);
        redraws += bench.pullDirty() ? 1 : 0;
    }
    // It settles within 0.001 / (1 - e) of 0 and then stays put.
    EXPECT_LE(knob->dragAnimation(), 0.001 / (1 - e));
    EXPECT_GT(knob->dragAnimation(), 0.0f);
    EXPECT_LT(redraws, 20);
    bench.pullDirty();
    knob->onAnimate(1.0 / 60, 0);
    EXPECT_FALSE(bench.pullDirty());
}

TEST(KnobBinding, ChangesDirtyTheWholeKnobAndHoverIsReported) {
    WidgetBench bench;
    auto* knob = bench.add<UIKnob>(box2i(10, 20, 78, 88), bench.param(testutil::kPitch));
    bench.pullDirty();
    bench.param(testutil::kPitch)->setFromHost(0.3);
    Vec<box2i> pbr;
    bench.context().dirtyListPBR.pullAllRectangles(pbr);
    ASSERT_EQ(pbr.length(), 1u);
    EXPECT_EQ(pbr[0], knob->position());
    EXPECT_EQ(knob->cursorWhenDragged(), MouseCursor::hidden);
    EXPECT_EQ(knob->cursorWhenMouseOver(), MouseCursor::openHand);
}

// A second drag must not inherit the end row of the first: the row where 0 was reached (48) is
// above the second drag's start, so with it still set every upward move would be ignored.
TEST(KnobDrag, TheEndRowIsForgottenWhenTheDragStops) {
    WidgetBench bench;
    Parameter* p = bench.param(testutil::kPitch);
    p->setFromHost(0.05);
    bench.add<UIKnob>(box2i(0, 0, 68, 68), p);
    ASSERT_TRUE(bench.press(34, 34));
    bench.moveTo(34, 48); // 0.05 - 0.25 x 14 / 68 < 0: 0 reached on row 48
    bench.moveTo(34, 80);
    bench.release();
    ASSERT_EQ(p->getNormalized(), 0.0);

    ASSERT_TRUE(bench.press(34, 60)); // inside the disc, below row 48
    bench.moveTo(34, 53);             // 7 rows up: a quarter of 7 / 68
    EXPECT_NEAR(p->getNormalized(), 0.25 * 7 / 68, 1e-6);
    bench.release();
}

} // namespace
} // namespace mivra
