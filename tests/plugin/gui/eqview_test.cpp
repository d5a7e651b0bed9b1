// The equaliser view's model and mouse: axes, handle positions, the hit test, hovering, and the
// drag with its bound locks and precisions.

#include "plugin/gui/eqview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/plugin/gui/widgetfixture.h"

namespace plugin {
namespace {

using mivra::box2i;
using mivra::Click;
using mivra::MouseButton;
using mivra::MouseState;

// Note numbers of 20 Hz and 20 kHz.
constexpr double kMinNote = 15.486821, kMaxNote = 135.076233;

class EQView : public ::testing::Test {
protected:
    // 256 wide, so the reach is 40 pixels; 360 high, so 10 pixels per dB.
    static constexpr int kW = 256, kH = 360;

    EQView() {
        view = bench.addEQView(box2i(0, 0, kW, kH));
        bench.pullRaw();
        bench.host.clear();
    }

    // x of `hz` by the note axis, computed here independently of the view.
    static double expectedX(double hz) {
        const double n = std::clamp(69 + 12 * std::log2(hz / 440), kMinNote, kMaxNote);
        return (n - kMinNote) * kW / (kMaxNote - kMinNote);
    }
    void set(int index, double plain) { bench.floatParam(index)->assignFromGUI(plain); }
    double value(int index) { return bench.floatParam(index)->value(); }
    Click click(int x, int y, MouseState state = {}, bool doubleClick = false) {
        return view->onMouseClick(x, y, MouseButton::left, doubleClick, state);
    }

    testutil::EditorBench bench;
    UIEQView* view = nullptr;
    // The hovers the view reports on its parameters.
    testutil::HoverLog hovers{{bench.floatParam(param::eqLow), bench.floatParam(param::eqMid),
                               bench.floatParam(param::eqHigh), bench.floatParam(param::eqCross1),
                               bench.floatParam(param::eqCross2)}};
};

TEST_F(EQView, NoteAxisFrom20HzTo20kHzAndGainAxisFromMinus24To12dB) {
    EXPECT_NEAR(view->minNote(), kMinNote, 1e-5);
    EXPECT_NEAR(view->maxNote(), kMaxNote, 1e-5);
    EXPECT_EQ(view->xOfFrequency(20), 0);
    EXPECT_FLOAT_EQ(view->xOfFrequency(20000), kW);
    EXPECT_EQ(view->xOfFrequency(5), 0) << "held at the left edge";
    EXPECT_EQ(view->xOfFrequency(0), 0) << "no logarithm of zero";
    EXPECT_FLOAT_EQ(view->xOfFrequency(96000), kW) << "held at the right edge";
    EXPECT_NEAR(view->xOfFrequency(440), expectedX(440), 1e-3);
    EXPECT_FLOAT_EQ(view->yOfGain(-24), kH);
    EXPECT_FLOAT_EQ(view->yOfGain(12), 0);
    EXPECT_FLOAT_EQ(view->yOfGain(0), 120);
    EXPECT_FLOAT_EQ(view->yOfGain(24), -120) << "not clamped";
}

TEST_F(EQView, GainHandlesSitAtTheGeometricCentresOfTheirBands) {
    const auto h = view->computePointPositions({200, 2000}, {-6, 0, 6});
    const double centres[] = {std::sqrt(20.0 * 200), std::sqrt(200.0 * 2000), std::sqrt(2000.0 * 20000)};
    const double ys[] = {180, 120, 60};
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(h[size_t(k)].x, expectedX(centres[k]), 1e-3) << "handle " << k + 1;
        EXPECT_FLOAT_EQ(h[size_t(k)].y, float(ys[k])) << "handle " << k + 1;
    }
    EXPECT_NEAR(h[3].x, expectedX(200), 1e-3);
    EXPECT_NEAR(h[4].x, expectedX(2000), 1e-3);
    EXPECT_FLOAT_EQ(h[3].y, kH / 2);
    EXPECT_FLOAT_EQ(h[4].y, kH / 2);

    const auto swapped = view->computePointPositions({2000, 200}, {-6, 0, 6});
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(swapped[k].x, h[k].x) << "handle " << k + 1;
        EXPECT_EQ(swapped[k].y, h[k].y) << "handle " << k + 1;
    }
    EXPECT_EQ(swapped[3].x, h[4].x);
    EXPECT_EQ(swapped[4].x, h[3].x);
    EXPECT_GT(swapped[3].x, swapped[4].x) << "handle 4 right of handle 5";
}

TEST_F(EQView, AClickExactlyAtTheReachSelectsNothing) {
    // Cross1 at 20 Hz puts handle 4 at (0, 180); handles 1 and 2 are far above.
    set(param::eqCross1, 20);
    set(param::eqLow, 12);
    set(param::eqMid, 12);
    bench.host.clear();
    EXPECT_EQ(click(0, 220), Click::unhandled);
    EXPECT_TRUE(bench.host.lines.empty());
    EXPECT_EQ(view->draggedPoint(), UIEQView::kNoHandle);
    EXPECT_EQ(click(0, 219), Click::handledStartDrag);
    EXPECT_EQ(view->draggedPoint(), UIEQView::kCross1);
    EXPECT_EQ(bench.host.lines, std::vector<std::string>{"begin 16"});
}

TEST_F(EQView, OfTwoHandlesAtTheSameDistanceTheLowerNumberWins) {
    // Equal crossovers at 1 kHz put handles 2, 4 and 5 on one column: handle 2 at y 160 (-4 dB),
    // 4 and 5 at y 180; y 170 is 10 pixels from each.
    set(param::eqCross1, 1000);
    set(param::eqCross2, 1000);
    set(param::eqMid, -4);
    bench.host.clear();
    const int x = int(std::lround(expectedX(1000)));
    EXPECT_EQ(click(x, 170), Click::handledStartDrag);
    EXPECT_EQ(view->draggedPoint(), UIEQView::kMidGain);
    EXPECT_EQ(bench.host.lines, std::vector<std::string>{"begin 14"});
    view->onBeginDrag();
    view->onStopDrag();
    EXPECT_EQ(click(x, 175), Click::handledStartDrag) << "nearer to 4 and 5: the lower wins";
    EXPECT_EQ(view->draggedPoint(), UIEQView::kCross1);
}

struct Move {
    const char* what;
    int y, dy;
    bool shift, ctrl;
    double expectedDb;
    bool dirtied;
};

TEST_F(EQView, DraggingAGainHandlePastAnEndWaitsThereForTheMouse) {
    // "EQ Low" at 0 dB: handle 1 at y 120. A view height of movement is the whole range, 36 dB.
    const int x = int(std::lround(expectedX(std::sqrt(20.0 * 200))));
    ASSERT_EQ(click(x, 120), Click::handledStartDrag);
    view->onBeginDrag();
    bench.pullRaw();
    const std::vector<Move> table = {
        {"down 200 px", 320, 200, false, false, -20, true},
        {"down past the bottom: held at -24", 400, 80, false, false, -24, true},
        {"further down: nothing", 450, 50, false, false, -24, false},
        {"back up, still below where -24 was reached", 420, -30, false, false, -24, false},
        {"up past it: the whole move applies from the bound", 390, -30, false, false, -21, true},
        {"Shift: ten times finer", 354, -36, true, false, -20.64, true},
        {"Ctrl: no effect", 318, -36, false, true, -17.04, true},
        {"up past the top: held at 12", 18, -300, false, false, 12, true},
        {"further up: nothing", 0, -18, false, false, 12, false},
        {"back down, still above where 12 was reached", 10, 10, false, false, 12, false},
        {"down past it: the whole move applies from the bound", 28, 18, false, false, 10.2, true},
    };
    for (const Move& m : table) {
        SCOPED_TRACE(m.what);
        MouseState state;
        state.leftButtonDown = true;
        state.shiftPressed = m.shift;
        state.ctrlPressed = m.ctrl;
        view->onMouseDrag(x, m.y, 0, m.dy, state);
        EXPECT_NEAR(value(param::eqLow), m.expectedDb, 1e-4);
        EXPECT_EQ(bench.pullRaw().length() > 0, m.dirtied);
    }
    view->onStopDrag();
    EXPECT_EQ(bench.host.lines.front(), "begin 13");
    EXPECT_EQ(bench.host.lines.back(), "end 13");
    EXPECT_EQ(view->draggedPoint(), UIEQView::kNoHandle);
}

// A move that ends exactly on the row where a bound was reached is not beyond it: its whole
// movement applies from the bound ("at or above it").
TEST_F(EQView, AMoveEndingWhereTheBoundWasReachedAppliesItsWholeMovement) {
    struct Row {
        const char* name;
        int reach, beyond; // rows: where the bound is reached, then further past it
        double bound, back; // dB: the bound, and the value after the move back to `reach`
    };
    // "EQ Low" at 0 dB, handle 1 at y 120, 10 rows per dB.
    const Row rows[] = {
        // 260 rows down ask -26 dB: -24 is reached at y 380; from 420 back up to 380 is 40 rows: +4 dB.
        {"bottom", 380, 420, -24, -20},
        // 130 rows up ask 13 dB: 12 is reached at y -10; from -40 back down to -10 is 30 rows: -3 dB.
        {"top", -10, -40, 12, 9},
    };
    const int x = int(std::lround(expectedX(std::sqrt(20.0 * 200))));
    MouseState state;
    state.leftButtonDown = true;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        set(param::eqLow, 0);
        ASSERT_EQ(click(x, 120), Click::handledStartDrag);
        view->onBeginDrag();
        view->onMouseDrag(x, r.reach, 0, r.reach - 120, state);
        ASSERT_NEAR(value(param::eqLow), r.bound, 1e-4);
        view->onMouseDrag(x, r.beyond, 0, r.beyond - r.reach, state);
        ASSERT_NEAR(value(param::eqLow), r.bound, 1e-4);
        view->onMouseDrag(x, r.reach, 0, r.reach - r.beyond, state);
        EXPECT_NEAR(value(param::eqLow), r.back, 1e-4);
        view->onStopDrag();
    }
}

TEST_F(EQView, DraggingACrossoverRightRaisesIt) {
    // 200 Hz is a third of the logarithmic range; 32 of 256 pixels add an eighth.
    const int x = int(std::lround(expectedX(200)));
    ASSERT_EQ(click(x, 180), Click::handledStartDrag);
    view->onBeginDrag();
    view->onMouseDrag(x + 32, 180, 32, 0, {});
    EXPECT_NEAR(value(param::eqCross1), 20 * std::pow(1000.0, 1.0 / 3 + 0.125), 1e-3);
    view->onMouseDrag(x, 180, -32, 0, {});
    EXPECT_NEAR(value(param::eqCross1), 200, 1e-3);
    view->onStopDrag();
}

TEST_F(EQView, AnAltDragKeepsSettingTheDefault) {
    set(param::eqHigh, -10);
    const int x = int(std::lround(expectedX(std::sqrt(2000.0 * 20000))));
    MouseState alt;
    alt.altPressed = true;
    ASSERT_EQ(click(x, 220, alt), Click::handledStartDrag); // -10 dB: y 220
    EXPECT_EQ(value(param::eqHigh), 0);
    view->onBeginDrag();
    view->onMouseDrag(x, 180, 0, -40, {});
    EXPECT_NEAR(value(param::eqHigh), 4, 1e-4);
    view->onMouseDrag(x, 80, 0, -100, alt);
    EXPECT_EQ(value(param::eqHigh), 0);
    view->onStopDrag();
}

TEST_F(EQView, HoverBeginsAndEndsAsTheMouseMovesAndLeaves) {
    const int x1 = int(std::lround(expectedX(std::sqrt(20.0 * 200))));
    const int x2 = int(std::lround(expectedX(std::sqrt(200.0 * 2000))));
    const int x4 = int(std::lround(expectedX(200)));
    view->onMouseMove(x1, 120, 0, 0, {});
    EXPECT_EQ(view->hoveredPoint(), UIEQView::kLowGain);
    EXPECT_GT(bench.pullRaw().length(), 0u);
    view->onMouseMove(x1 + 1, 121, 1, 1, {});
    EXPECT_EQ(bench.pullRaw().length(), 0u) << "same handle: no redraw";
    view->onMouseMove(x2, 120, 0, 0, {});
    view->onMouseMove(x2, 300, 0, 0, {}); // nowhere near a handle
    view->onMouseMove(x4, 180, 0, 0, {});
    view->onMouseExit();
    EXPECT_EQ(view->hoveredPoint(), UIEQView::kNoHandle);
    EXPECT_EQ(hovers.lines,
              (std::vector<std::string>{"hover 13", "unhover 13", "hover 14", "unhover 14", "hover 16", "unhover 16"}));
}

TEST_F(EQView, NothingIsHoveredWhileSpectrumIsOff) {
    bench.boolParam(param::spectrum)->assignFromGUI(false);
    bench.pullRaw();
    const int x1 = int(std::lround(expectedX(std::sqrt(20.0 * 200))));
    view->onMouseMove(x1, 120, 0, 0, {});
    EXPECT_EQ(view->hoveredPoint(), UIEQView::kNoHandle);
    view->onMouseExit();
    EXPECT_TRUE(hovers.lines.empty());
    EXPECT_GT(bench.pullRaw().length(), 0u) << "leaving redraws, taking the veil away";
}

TEST_F(EQView, ListensToItsSixParameters) {
    for (int i : {param::spectrum, param::eqLow, param::eqMid, param::eqHigh, param::eqCross1, param::eqCross2}) {
        bench.client->param(i)->beginParamEdit();
        EXPECT_EQ(bench.pullRaw().length(), 1u) << "begin " << i;
        bench.client->param(i)->endParamEdit();
        EXPECT_EQ(bench.pullRaw().length(), 1u) << "end " << i;
    }
    set(param::eqMid, 3);
    EXPECT_EQ(bench.pullRaw().length(), 1u);
    bench.boolParam(param::spectrum)->assignFromGUI(false);
    EXPECT_EQ(bench.pullRaw().length(), 1u);
    set(param::time, 300);
    EXPECT_EQ(bench.pullRaw().length(), 0u);
}

} // namespace
} // namespace plugin
