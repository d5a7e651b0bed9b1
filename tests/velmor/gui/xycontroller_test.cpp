// The XY pad: values under the pointer and their clamping, the gesture order, Shift steps,
// single-axis drags with their guide lines, the point, glow, preview and veil pixels worked by
// hand, a pad too small for its margin, and the export table.
#include "velmor/gui/xycontroller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mivra/wren/scriptexport.h"
#include "tests/velmor/gui/editorstyles.h"
#include "tests/velmor/gui/exporttable.h"
#include "tests/velmor/gui/rawbench.h"

namespace velmor {
namespace {

using mivra::box2i;
using mivra::RGBA;
using testutil::RawBench;
namespace tu = mivra::testutil;

// 41 × 41 at (100, 100) with the default margin 4: Wu = Hu = 32, the centre (20, 20) is 0.5, 0.5.
// Horizontal "Pitch" (index 1), vertical "Out Gain" (index 2), enabler "Enabled" (index 0).
constexpr int kPadX = 100, kPadY = 100;

UIXYController* pad(RawBench& b, int size = 41, bool withEnabler = true) {
    return b.add<UIXYController>(box2i(kPadX, kPadY, kPadX + size, kPadY + size), &b.client().floatParam(tu::kPitch),
                                 &b.client().floatParam(tu::kOutGain),
                                 withEnabler ? &b.client().boolParam(tu::kEnabled) : nullptr);
}

double valueX(RawBench& b) { return b.client().floatParam(tu::kPitch).getNormalized(); }
double valueY(RawBench& b) { return b.client().floatParam(tu::kOutGain).getNormalized(); }

using Log = std::vector<std::string>;

TEST(XYController, ClickAtTheInnerCornerAndInTheMargin) {
    for (auto [x, y] : {std::pair{4, 4}, {0, 0}, {2, 1}}) {
        RawBench b;
        pad(b);
        b.press(kPadX + x, kPadY + y);
        b.release();
        EXPECT_EQ(b.hostLog(), (Log{"begin 1", "begin 2", "automate 2 1", "automate 1 0", "end 1", "end 2"}))
            << x << "," << y;
    }
}

TEST(XYController, DragFollowsThePointerVerticalFirst) {
    RawBench b;
    pad(b);
    b.press(kPadX + 20, kPadY + 20);
    b.moveTo(kPadX + 36, kPadY + 12); // (16 + 16) / 32 = 1, 1 - 8 / 32 = 0.75
    b.release();
    EXPECT_EQ(b.hostLog(), (Log{"begin 1", "begin 2", "automate 2 0.5", "automate 1 0.5", "automate 2 0.75",
                                "automate 1 1", "end 1", "end 2"}));
}

TEST(XYController, EnablerIsSwitchedOnInItsOwnGestureFirst) {
    RawBench b;
    b.client().boolParam(tu::kEnabled).setFromHost(0);
    pad(b);
    b.press(kPadX + 4, kPadY + 36);
    b.release();
    EXPECT_EQ(b.hostLog(), (Log{"begin 0", "automate 0 1", "end 0", "begin 1", "begin 2", "automate 2 0",
                                "automate 1 0", "end 1", "end 2"}));
}

TEST(XYController, AltClickSetsTheDefaultsAndAltDragsChangeNothing) {
    RawBench b;
    pad(b);
    b.client().floatParam(tu::kPitch).setFromHost(0.9);
    b.client().floatParam(tu::kOutGain).setFromHost(0.1);
    b.press(kPadX + 30, kPadY + 30, tu::withAlt());
    b.moveTo(kPadX + 5, kPadY + 5, tu::withAlt());
    b.release();
    // Both defaults are 0 in ranges symmetric around it.
    EXPECT_EQ(b.hostLog(), (Log{"begin 1", "begin 2", "automate 2 0.5", "automate 1 0.5", "end 1", "end 2"}));
}

TEST(XYController, ShiftMovesATenthVerticallyAndAFifthHorizontally) {
    RawBench b;
    pad(b);
    b.press(kPadX + 20, kPadY + 20);
    b.moveTo(kPadX + 61, kPadY + 20, tu::withShift()); // the whole width to the right
    EXPECT_NEAR(valueX(b), 0.7, 1e-6);
    EXPECT_NEAR(valueY(b), 0.5, 1e-6);
    b.moveTo(kPadX + 61, kPadY - 21, tu::withShift()); // the whole height up
    EXPECT_NEAR(valueX(b), 0.7, 1e-6);
    EXPECT_NEAR(valueY(b), 0.6, 1e-6);
    b.release();
}

TEST(XYController, RightButtonDragsOneAxis) {
    const struct {
        const char* name;
        bool singleAxis;
        mivra::MouseState state;
        bool movesX, movesY;
    } cases[] = {
        {"right", true, {}, false, true},
        {"ctrl right", true, tu::withCtrl(), true, false},
        {"right without the option", false, {}, true, true},
    };
    for (const auto& c : cases) {
        RawBench b;
        pad(b)->singleAxisDrag = c.singleAxis;
        b.press(kPadX + 36, kPadY + 36, c.state, false, mivra::MouseButton::right);
        b.moveTo(kPadX + 12, kPadY + 12, c.state);
        b.release();
        // Where the pointer ended: 0.25 and 0.75; unmoved: the defaults (0.5).
        EXPECT_EQ(valueX(b), c.movesX ? 0.25 : 0.5) << c.name;
        EXPECT_EQ(valueY(b), c.movesY ? 0.75 : 0.5) << c.name;
        EXPECT_EQ(b.hostLog().front(), "begin 1") << c.name;
        EXPECT_EQ(b.hostLog().back(), "end 2") << c.name;
    }
}

// A red guide line 0.1 × 41 = 4.1 wide, 4.1 from the edges, through the point (20, 30).
TEST(XYController, GuideLineWhileASingleAxisDragRuns) {
    for (bool ctrl : {false, true}) {
        RawBench b;
        b.background = RGBA{0, 0, 0, 255};
        UIXYController* p = pad(b);
        p->singleAxisDrag = true;
        p->singleAxisLineColor = RGBA{255, 0, 0, 255};
        p->singleAxisLineWidth = 0.1f;
        p->pointAlpha = 0; // only the line and the veil (white weight 1) show
        b.client().floatParam(tu::kPitch).setFromHost(0.5);
        b.client().floatParam(tu::kOutGain).setFromHost(0.1875); // y 4 + 0.8125 × 32 = 30
        b.hostLog().clear();
        b.press(kPadX + 20, kPadY + 30, ctrl ? tu::withCtrl() : mivra::MouseState{}, false, mivra::MouseButton::right);
        b.drawRaw(p);
        const bool vertical = !ctrl;
        EXPECT_EQ(b.at(20, 6).r, vertical ? 255 : 1) << ctrl;
        EXPECT_EQ(b.at(20, 35).r, vertical ? 255 : 1) << ctrl;
        EXPECT_EQ(b.at(6, 30).r, vertical ? 1 : 255) << ctrl;
        EXPECT_EQ(b.at(35, 30).r, vertical ? 1 : 255) << ctrl;
        EXPECT_EQ(b.at(20, 2).r, 1) << ctrl; // the margins
        EXPECT_EQ(b.at(2, 30).r, 1) << ctrl;
        b.release();
        b.drawRaw(p);
        EXPECT_EQ(b.at(vertical ? 20 : 6, vertical ? 6 : 30).r, 1) << ctrl;
    }
}

// 61 × 61: value 0.5 is the point (30, 30). Colour (200, 100, 50, 255) at full opacity over black.
UIXYController* bigPad(RawBench& b, bool enabled) {
    b.background = RGBA{0, 0, 0, 255};
    b.client().boolParam(tu::kEnabled).setFromHost(enabled ? 1 : 0);
    UIXYController* p = pad(b, 61);
    p->pointColor = RGBA{200, 100, 50, 255};
    p->pointAlpha = 1;
    return p;
}

TEST(XYController, PointIsFullToThreeAndGoneAtFour) {
    RawBench b;
    b.drawRaw(bigPad(b, false)); // disabled, not hovered: neither glow nor veil
    const RGBA colour{200, 100, 50, 255}, black{0, 0, 0, 255};
    EXPECT_EQ(b.at(30, 30), colour);
    EXPECT_EQ(b.at(33, 30), colour); // d² = 9
    EXPECT_EQ(b.at(30, 27), colour);
    EXPECT_EQ(b.at(34, 30), black); // d² = 16
    // d² = 10: weight trunc((1 - 1/7) × 255 + 0.5) = 219.
    EXPECT_EQ(b.at(33, 31), (RGBA{171, 85, 42, 255}));
    EXPECT_EQ(b.at(3, 3), black);
}

// A centre between pixels, (30.5, 30.5): the ramp's pixels at distance 3.5 along the row and
// column through it, d² = 3.5² + 0.5² = 12.5, have weight trunc((1 - 3.5/7) × 255 + 0.5) = 128
// on every side: the pixels visited reach trunc(30.5 + 3 + 1 + 1) = 35, exclusive.
TEST(XYController, PointRampIsTheSameOnAllFourSidesOfAFractionalCentre) {
    RawBench b;
    UIXYController* p = bigPad(b, false);
    b.client().floatParam(tu::kPitch).setFromHost(26.5 / 52);
    b.client().floatParam(tu::kOutGain).setFromHost(1 - 26.5 / 52);
    b.drawRaw(p);
    const RGBA ramp{100, 50, 25, 255}; // (200, 100, 50) × 128 / 255, truncated
    const struct {
        int x, y;
        RGBA want;
    } pixels[] = {
        {27, 30, ramp}, {34, 30, ramp}, {30, 27, ramp}, {30, 34, ramp}, {27, 31, ramp}, {34, 31, ramp},
        {31, 27, ramp}, {31, 34, ramp}, {26, 30, RGBA{0, 0, 0, 255}}, {35, 30, RGBA{0, 0, 0, 255}},
        {30, 26, RGBA{0, 0, 0, 255}}, {30, 35, RGBA{0, 0, 0, 255}},
    };
    for (const auto& px : pixels) EXPECT_EQ(b.at(px.x, px.y), px.want) << px.x << "," << px.y;
}

TEST(XYController, GlowReachesFifteenOnlyWhenEnabled) {
    RawBench b;
    UIXYController* p = bigPad(b, true);
    b.drawRaw(p);
    // The enabled veil alone: weight trunc(0.005 × 255 + 0.5) = 1 of white.
    const RGBA veil{1, 1, 1, 255};
    EXPECT_EQ(b.at(2, 2), veil);
    EXPECT_EQ(b.at(45, 30), veil); // d = 15
    // d = 14: glow weight trunc(29/225 × 255 × 0.2 + 0.5) = 7, then the veil: red 5.
    EXPECT_EQ(b.at(44, 30).r, 5);
    p->showHighlight = false;
    b.drawRaw(p);
    EXPECT_EQ(b.at(44, 30), veil);

    RawBench d;
    d.drawRaw(bigPad(d, false));
    EXPECT_EQ(d.at(44, 30), (RGBA{0, 0, 0, 255}));
}

TEST(XYController, VeilOfADisabledPadOnlyWhenHovered) {
    const struct {
        bool enabled, hovered;
        uint8_t level; // trunc(opacity × 255 + 0.5) of white over black
    } cases[] = {{true, false, 1}, {true, true, 1}, {false, false, 0}, {false, true, 5}};
    for (const auto& c : cases) {
        RawBench b;
        UIXYController* p = bigPad(b, c.enabled);
        if (c.hovered) b.moveTo(kPadX + 2, kPadY + 2);
        b.drawRaw(p);
        EXPECT_EQ(b.at(58, 2), (RGBA{c.level, c.level, c.level, 255})) << c.enabled << c.hovered;
    }
}

TEST(XYController, PreviewPointUnderTheHoveringMouse) {
    RawBench b;
    UIXYController* p = bigPad(b, true);
    p->showHighlight = false;
    b.moveTo(kPadX + 10, kPadY + 50); // a preview point at (10, 50), values (6/52, 1 - 46/52)
    b.drawRaw(p);
    // Half opacity: weight 128, then the veil: (100, 50, 25).
    EXPECT_EQ(b.at(10, 50), (RGBA{100, 50, 25, 255}));
    EXPECT_EQ(b.at(30, 30), (RGBA{200, 100, 50, 255}));
    // Not while dragged.
    b.context().dragged = p;
    b.drawRaw(p);
    EXPECT_EQ(b.at(10, 50), (RGBA{1, 1, 1, 255}));
    b.context().dragged = nullptr;
}

// The editor's pad at scale 1 (82 px, margin 11, point radius 2.7), enabled, hovered with the
// mouse in its lower left: point, glows, preview point and veil.
void drawEditorPadHovered(RawBench& b) {
    UIXYController* p = pad(b, 82);
    testutil::editorPadStyle(p, 1);
    b.client().floatParam(tu::kPitch).setFromHost(0.7);
    b.client().floatParam(tu::kOutGain).setFromHost(0.6);
    b.moveTo(kPadX + 20, kPadY + 60);
    b.drawRaw(p);
}

TEST(XYController, ReferencePicture) {
    RawBench b;
    drawEditorPadHovered(b);
    EXPECT_TRUE(testutil::matchesPicture(b, "xycontroller_editor_hovered"));
}

// A few pixels of the reference picture worked by hand. The point P is (11 + 0.7 x 59, 11 + 0.4 x
// 59) = (52.3, 34.6), the preview point under the mouse (20, 60) itself; radius 2.7 (ramp to 3.7),
// glow radius 13.5; layers in order glow, point, preview glow and point, then the enabled veil
// (white at weight int(0.005 x 255 + 0.5) = 1), each blend (colour x a + old x (255 - a)) / 255
// over the bench's (20, 22, 30).
TEST(XYController, ReferencePicturePixelsByHand) {
    RawBench b;
    drawEditorPadHovered(b);
    const struct {
        int x, y;
        RGBA expected;
        const char* why;
    } pixels[] = {
        {52, 35, {221, 183, 191, 255}, "d2 0.25: the point's full weight 255 over its glow, then the veil"},
        {49, 34, {119, 101, 109, 255},
         "d2 11.25: glow int((1 - 11.25 / 182.25) x 51 + 0.5) = 48 gives (57, 52, 60), the point's ramp "
         "int((1 - 3.96 / 6.4) x 255 + 0.5) = 97 gives (119, 101, 109)"},
        {51, 37, {217, 179, 187, 255},
         "d2 7.45: glow int(48.9 + 0.5) = 49 gives (58, 52, 60), the ramp int(248.6 + 0.5) = 249 (217, 179, 187)"},
        {52, 38, {109, 93, 101, 255},
         "d2 11.65, the ramp's last row (34.6 + 3.7 + 1 = 39.3): glow int((1 - 11.65 / 182.25) x 51 + 0.5) = 48 "
         "gives (57, 52, 60), the ramp int((1 - 4.36 / 6.4) x 255 + 0.5) = 81 gives (109, 93, 101)"},
        {52, 45, {36, 35, 43, 255}, "d2 108.25: glow only, int((1 - 108.25 / 182.25) x 51 + 0.5) = 21"},
        {22, 60, {130, 110, 118, 255},
         "preview, d2 4: its glow at half strength int((1 - 4 / 182.25) x 25.5 + 0.5) = 25 gives (39, 37, 45), "
         "its point at half opacity 128 gives (130, 110, 118)"},
        {2, 2, {20, 22, 30, 255}, "the veil alone: weight 1 of white truncates back to the background"},
    };
    for (const auto& px : pixels) EXPECT_EQ(b.at(px.x, px.y), px.expected) << px.why;
}

TEST(XYController, OpacityAboveOneIsOpaque) {
    RawBench b;
    UIXYController* p = bigPad(b, false);
    p->pointAlpha = 3;
    b.drawRaw(p);
    EXPECT_EQ(b.at(30, 30), (RGBA{200, 100, 50, 255}));
}

// 8 pixels with a margin of 4 leaves no usable width or height.
TEST(XYController, APadSmallerThanItsMarginDrawsNoPointAndSetsNothing) {
    RawBench b;
    b.background = RGBA{0, 0, 0, 255};
    UIXYController* p = pad(b, 8);
    p->pointColor = RGBA{200, 100, 50, 255};
    b.press(kPadX + 2, kPadY + 2);
    b.moveTo(kPadX + 5, kPadY + 6);
    b.release();
    EXPECT_EQ(b.hostLog(), (Log{"begin 1", "begin 2", "end 1", "end 2"}));
    b.drawRaw(p);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(b.at(x, y), (RGBA{1, 1, 1, 255})) << x << "," << y;
}

class HoverLog : public mivra::ParameterListenerBase {
public:
    void onParameterChanged(mivra::Parameter*) override {}
    void onBeginParameterHover(mivra::Parameter* p) override { lines.push_back("hover " + std::to_string(p->index())); }
    void onEndParameterHover(mivra::Parameter* p) override { lines.push_back("leave " + std::to_string(p->index())); }
    std::vector<std::string> lines;
};

TEST(XYController, HoverIsShownOnTheHorizontalParameterOnly) {
    RawBench b;
    HoverLog log;
    b.param(tu::kPitch)->addListener(&log);
    b.param(tu::kOutGain)->addListener(&log);
    UIXYController* p = pad(b);
    b.moveTo(kPadX + 3, kPadY + 3);
    EXPECT_EQ(p->mousePosition(), (mivra::vec2i{3, 3}));
    p->onMouseExit();
    b.context().hovered = nullptr;
    EXPECT_EQ(log.lines, (Log{"hover 1", "leave 1"}));
    b.param(tu::kPitch)->removeListener(&log);
    b.param(tu::kOutGain)->removeListener(&log);
}

TEST(XYController, AnyParameterChangeMarksItDirty) {
    RawBench b;
    pad(b);
    for (int index : {tu::kPitch, tu::kOutGain, tu::kEnabled}) {
        b.pullRawDirty();
        b.param(index)->setFromHost(0.25);
        EXPECT_TRUE(b.pullRawDirty()) << index;
    }
}

TEST(XYController, ContainsPointIncludesBothEnds) {
    RawBench b;
    UIXYController* p = pad(b);
    EXPECT_TRUE(p->containsPoint(0, 0, 0));
    EXPECT_TRUE(p->containsPoint(41, 41, 7));
    EXPECT_FALSE(p->containsPoint(42, 0, 0));
    EXPECT_FALSE(p->containsPoint(0, -1, 0));
}

TEST(XYController, ScriptExportTable) {
    using K = mivra::ScriptPropertyKind;
    testutil::expectExportTable<UIXYController>("velmor.gui.xycontroller.UIXYController", {
        {"marginPx", K::float32},           {"pointColor", K::rgba},
        {"pointRadiusPx", K::float32},      {"pointAlpha", K::float32},
        {"showHighlight", K::boolean},      {"singleAxisDrag", K::boolean},
        {"singleAxisLineColor", K::rgba},   {"singleAxisLineAlpha", K::float32},
        {"singleAxisLineWidth", K::float32}, {"singleAxisLineMargin", K::float32},
    });
}

TEST(XYController, DefaultsAndFlags) {
    RawBench b;
    UIXYController* p = pad(b, 41, false);
    EXPECT_EQ(p->flags(), uint32_t(mivra::UIElement::drawsRaw));
    EXPECT_TRUE(p->isEnabled());
    EXPECT_EQ(p->marginPx, 4.0f);
    EXPECT_EQ(p->pointColor, (RGBA{220, 220, 255, 0}));
    EXPECT_EQ(p->pointAlpha, 0.75f);
    EXPECT_FALSE(p->singleAxisDrag);
    EXPECT_EQ(p->singleAxisLineWidth, 0.01f);
    EXPECT_EQ(p->mousePosition(), (mivra::vec2i{0, 0}));
}

} // namespace
} // namespace velmor
