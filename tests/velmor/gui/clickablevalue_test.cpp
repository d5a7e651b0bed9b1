// The clickable value spot: one gesture per click with the value clamped to the range, and its
// disc or square in the diffuse map (at rest, under the mouse, or only under the mouse).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mivra/wren/scriptexport.h"
#include "tests/mivra/pbrwidgets/widgetbench.h"
#include "velmor/gui/clickablevalue.h"

namespace velmor {
namespace {

using mivra::box2i;
using mivra::RGBA;
using mivra::testutil::WidgetBench;
namespace tu = mivra::testutil;

// A 13 × 13 spot at (20, 20): its centre is the pixel (26, 26).
constexpr box2i kSpot(20, 20, 33, 33);
constexpr int kC = 26;

// The float passed in is the value a click writes to the pitch parameter, before clamping to its
// range.
UIClickableValue* spotOnPitch(WidgetBench& b, float value) {
    return b.add<UIClickableValue>(kSpot, &b.client().floatParam(tu::kPitch), value);
}

RGBA at(WidgetBench& b, int x, int y) { return b.diffuse.pixel(x, y); }

TEST(ClickableValue, EveryClickIsOneGestureSettingTheValue) {
    const struct {
        const char* name;
        mivra::MouseButton button;
        mivra::MouseState state;
        bool doubleClick;
    } clicks[] = {
        {"left", mivra::MouseButton::left, {}, false},
        {"right", mivra::MouseButton::right, {}, false},
        {"alt", mivra::MouseButton::left, tu::withAlt(), false},
        {"ctrl double", mivra::MouseButton::left, tu::withCtrl(), true},
    };
    for (const auto& c : clicks) {
        // A fresh bench for each case keeps the host logs from running together.
        WidgetBench b;
        spotOnPitch(b, 12);
        // The corner of the rectangle, outside the drawn disc, takes the click too.
        EXPECT_TRUE(b.press(kSpot.minX, kSpot.minY, c.state, c.doubleClick, c.button)) << c.name;
        b.release();
        // The value is written exactly, whichever button or modifier made the click.
        EXPECT_EQ(b.client().floatParam(tu::kPitch).value(), 12.0) << c.name;
        // -24..24: 12 is three quarters.
        EXPECT_EQ(b.hostLog(), (std::vector<std::string>{"begin 1", "automate 1 0.75", "end 1"})) << c.name;
    }
}

TEST(ClickableValue, ValuesOutsideTheRangeSetItsEnds) {
    const struct {
        float value;
        double expected;
    } cases[] = {{30, 24}, {-100, -24}, {24, 24}};
    for (const auto& c : cases) {
        WidgetBench b;
        spotOnPitch(b, c.value);
        b.press(kC, kC);
        b.release();
        EXPECT_EQ(b.client().floatParam(tu::kPitch).value(), c.expected) << c.value;
    }
}

// The default radius is 3: pixels with squared distance up to 4 get full weight, those at 9 or
// more get none, and the weight falls linearly in d² between.
TEST(ClickableValue, DiscOfRadiusThreeIsFullToTwoAndGoneAtThree) {
    WidgetBench b;
    b.draw(spotOnPitch(b, 0));
    // The default diffuseOff colour, which replaces the background at full weight including its
    // alpha.
    const RGBA off{80, 80, 80, 0};
    const RGBA bg = WidgetBench::kBackgroundDiffuse;
    EXPECT_EQ(at(b, kC, kC), off);
    EXPECT_EQ(at(b, kC + 2, kC), off);
    EXPECT_EQ(at(b, kC, kC - 2), off);
    EXPECT_EQ(at(b, kC + 3, kC), bg);
    EXPECT_EQ(at(b, kC, kC - 3), bg);
    // d² = 8: weight trunc((1 - (8 - 4) / (9 - 4)) × 255 + 0.5) = 51 over the background
    // (10, 20, 30, 40): (80 × 51 + old × 204) / 255 and (0 × 51 + 40 × 204) / 255.
    EXPECT_EQ(at(b, kC + 2, kC + 2), (RGBA{24, 32, 40, 32}));
}

TEST(ClickableValue, HalfOpacityHalvesTheWeights) {
    WidgetBench b;
    auto* spot = spotOnPitch(b, 0);
    // alpha scales the coverage weight before blending, so a half-opaque centre gets 128 of 255.
    spot->alpha = 0.5f;
    spot->diffuseOff = RGBA{210, 120, 30, 240};
    b.draw(spot);
    // Weight trunc(0.5 × 255 + 0.5) = 128: (210 × 128 + 10 × 127) / 255 = 110, (120 × 128 + 20 × 127)
    // / 255 = 70, (30 × 128 + 30 × 127) / 255 = 30, (240 × 128 + 40 × 127) / 255 = 140.
    EXPECT_EQ(at(b, kC, kC), (RGBA{110, 70, 30, 140}));
}

TEST(ClickableValue, HoverPicksTheColourAndCanBeTheOnlyTimeItShows) {
    WidgetBench b;
    auto* spot = spotOnPitch(b, 5);
    spot->visibleOnlyWhenMouseOver = true;
    b.draw(spot);
    // While the mouse is elsewhere, a hover-only spot leaves the background untouched.
    EXPECT_EQ(at(b, kC, kC), WidgetBench::kBackgroundDiffuse);
    b.moveTo(kC, kC);
    ASSERT_EQ(b.context().hovered, spot);
    // Entering the spot marks it for a redraw, so the hover colour appears without any other
    // change.
    EXPECT_TRUE(b.pullDirty());
    b.draw(spot);
    // The default diffuseOver colour, drawn in place of diffuseOff while hovered.
    EXPECT_EQ(at(b, kC, kC), (RGBA{80, 255, 80, 100}));
    // Leaving dirties it too.
    spot->onMouseExit();
    EXPECT_TRUE(b.pullDirty());
    // Invisible, it still takes clicks.
    b.press(kSpot.maxX - 1, kSpot.maxY - 1);
    // The click lands on the last pixel inside, because the box's max edges are exclusive.
    b.release();
    EXPECT_EQ(b.client().floatParam(tu::kPitch).value(), 5.0);
}

TEST(ClickableValue, SquareStyleAndUnknownStyles) {
    WidgetBench b;
    auto* spot = spotOnPitch(b, 0);
    spot->style = UIClickableValue::square;
    b.draw(spot);
    const RGBA off{80, 80, 80, 0};
    const RGBA bg = WidgetBench::kBackgroundDiffuse;
    // From (C - 3, C - 3) to (C + 3, C + 3): six whole pixels a side.
    EXPECT_EQ(at(b, kC - 3, kC - 3), off);
    EXPECT_EQ(at(b, kC + 2, kC + 2), off);
    EXPECT_EQ(at(b, kC + 3, kC + 3), bg);
    EXPECT_EQ(at(b, kC - 4, kC), bg);

    // A style a script got wrong, or a radius at most 0, draws nothing and does not stop.
    for (int32_t style : {2, -1}) {
        b.clearLayers();
        // Style values outside the known ones are skipped without drawing and without an error.
        spot->style = style;
        b.draw(spot);
        EXPECT_EQ(at(b, kC, kC), bg) << style;
    }
    spot->style = UIClickableValue::disc;
    // A non-positive radius draws nothing even with a valid style.
    spot->pointRadius = -3;
    b.clearLayers();
    b.draw(spot);
    EXPECT_EQ(at(b, kC, kC), bg);
}

TEST(ClickableValue, DrawingInPiecesEqualsDrawingWhole) {
    WidgetBench whole, pieces;
    UIClickableValue* w = spotOnPitch(whole, 0);
    UIClickableValue* p = spotOnPitch(pieces, 0);
    // Both benches get the same 64 × 64 layers, so every pixel can be compared, including those
    // outside the spot.
    for (WidgetBench* b : {&whole, &pieces}) b->clearLayers(64, 64);
    // A fractional radius gives partly covered edge pixels, some of which fall on the borders
    // between the pieces.
    w->pointRadius = p->pointRadius = 4.5f;
    whole.draw(w);
    // The three rectangles tile the spot box exactly: two halves of the top rows, split at x = 27,
    // and the whole of the rows below y = 25.
    for (const box2i& r : {box2i(20, 20, 27, 25), box2i(27, 20, 33, 25), box2i(20, 25, 33, 33)}) pieces.draw(p, r);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) ASSERT_EQ(whole.diffuse.pixel(x, y), pieces.diffuse.pixel(x, y)) << x << "," << y;
}

TEST(ClickableValue, ScriptExportTable) {
    mivra::ScriptExportRegistry registry;
    registry.registerClass<UIClickableValue>();
    ASSERT_EQ(registry.size(), 1u);
    EXPECT_EQ(registry[0].fullClassName(), "velmor.gui.clickablevalue.UIClickableValue");
    std::vector<std::string> names;
    for (const mivra::ScriptPropertyDesc& d : registry[0].properties()) names.emplace_back(d.name);
    // The order is part of the table, since the kind checks below pick style and alpha by index 5
    // and 3.
    EXPECT_EQ(names, (std::vector<std::string>{"diffuseOff", "diffuseOver", "pointRadius", "alpha",
                                               "visibleOnlyWhenMouseOver", "style"}));
    EXPECT_EQ(registry[0].properties()[5].kind, mivra::ScriptPropertyKind::int32);
    EXPECT_EQ(registry[0].properties()[3].kind, mivra::ScriptPropertyKind::float32);
}

} // namespace
} // namespace velmor
