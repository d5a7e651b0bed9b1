// The value label: its text and unit options, colours that follow the parameter's hover and edit
// notices from other widgets, and the draggable label's gestures.
#include "velmor/gui/valuelabel.h"

#include <gtest/gtest.h>

#include <string>

#include "mivra/pbrwidgets/knob.h"
#include "tests/mivra/pbrwidgets/widgetbench.h"
#include "tools/assets/editorfont.h"

namespace velmor {
namespace {

using mivra::box2i;
using mivra::RGBA;
using mivra::testutil::WidgetBench;
namespace tu = mivra::testutil;

// Each state has its own alpha, so a pixel's alpha alone tells which colour the text was drawn in.
constexpr RGBA kRest{10, 10, 10, 100};
constexpr RGBA kHovered{20, 20, 20, 150};
constexpr RGBA kEditing{30, 30, 30, 200};

struct ValueLabel : ::testing::Test {
    mivra::Font font{plugin::editorFont()};
    WidgetBench bench;
    UIValueLabel* label = bench.add<UIValueLabel>(box2i(100, 100, 200, 130), bench.param(tu::kPitch), &font, kRest,
                                                  kHovered, kEditing);
};

TEST_F(ValueLabel, UnitAndSpacingOptions) {
    struct Row {
        int param;
        bool showUnit, space;
        const char* expected;
    };
    const Row rows[] = {
        {tu::kPitch, true, true, "12.00 st"},
        {tu::kPitch, true, false, "12.00st"},
        {tu::kPitch, false, true, "12.00"},
        {tu::kTimeDiv, true, true, "5"},   // no unit: the value alone, no space
        {tu::kQuality, true, true, "MAX"},
    };
    for (const Row& r : rows) {
        // The options are set before the value changes, so the text rebuilt on that change uses
        // them; 0.75 of kPitch reads 12.00 and of kTimeDiv reads 5.
        UIValueLabel* l = bench.add<UIValueLabel>(box2i(0, 0, 50, 20), bench.param(r.param), &font);
        l->showUnit = r.showUnit;
        l->spaceBeforeUnit = r.space;
        bench.param(r.param)->setFromHost(0.75);
        EXPECT_EQ(l->text(), r.expected);
    }
    // The fixture's label shows kPitch too, so the first row's change reached it with its default
    // options.
    EXPECT_EQ(label->text(), "12.00 st") << "the first text is built at once, then follows changes";
}

TEST_F(ValueLabel, ALongUnitIsCut) {
    // A 400-character unit: the text is cut to 255 characters and still starts with the value 0.50
    // of the range 0 to 1.
    const std::string unit(400, 'u');
    mivra::LinearFloatParameter p(0, "Long", unit.c_str(), 0, 1, 0.5);
    UIValueLabel l(&bench.context(), &p, &font);
    EXPECT_EQ(l.text().size(), 255u);
    EXPECT_EQ(l.text().substr(0, 6), "0.50 u");
}

TEST_F(ValueLabel, ColoursFollowAnotherWidgetsHoverAndGesture) {
    // The knob is on the label's parameter; its hover and edit notices reach the label through
    // that parameter, which is why the label changes colour.
    auto* knob = bench.add<mivra::UIKnob>(box2i(300, 100, 368, 168), bench.param(tu::kPitch));
    (void)knob;
    EXPECT_EQ(label->currentColor(), kRest);
    bench.moveTo(334, 134);
    EXPECT_EQ(label->currentColor(), kHovered);
    ASSERT_TRUE(bench.press(334, 134));
    bench.moveTo(334, 120);
    EXPECT_EQ(label->currentColor(), kEditing) << "editing wins over hovered";
    // The pointer is still over the knob, so the label drops back to hovered, not to rest.
    bench.release();
    EXPECT_EQ(label->currentColor(), kHovered);
    bench.leave();
    EXPECT_EQ(label->currentColor(), kRest);
}

TEST_F(ValueLabel, DrawsCentredTextInItsColour) {
    bench.clearLayers(300, 300);
    bench.draw(label);
    int glyphs = 0;
    for (int y = 100; y < 130; ++y)
        for (int x = 100; x < 200; ++x) glyphs += bench.diffuse.pixel(x, y).a == kRest.a;
    EXPECT_GT(glyphs, 20);
    // A corner pixel and the depth at the centre stay background: no box or depth is drawn.
    EXPECT_EQ(bench.diffuse.pixel(101, 101), WidgetBench::kBackgroundDiffuse) << "only the text is drawn";
    EXPECT_EQ(bench.depth.pixel(150, 115), WidgetBench::kBackgroundDepth);
}

TEST_F(ValueLabel, OnlyADraggableLabelTakesTheMouse) {
    bench.hostLog().clear();
    // A label that is not draggable refuses the press, so nothing is logged.
    EXPECT_FALSE(bench.press(150, 115)) << "clicks reach the elements below";
    bench.release();
    EXPECT_TRUE(bench.hostLog().empty());
}

// The label shows any parameter, but its slider logic resets and drags float parameters only.
TEST_F(ValueLabel, ADraggableLabelResetsAndDragsOnlyAFloat) {
    auto* integer = bench.add<UIValueLabel>(box2i(100, 140, 200, 170), bench.param(tu::kTimeDiv), &font, kRest,
                                            kHovered, kEditing);
    integer->draggable = true;
    // Death tests run in a child process, so these aborts leave this process's parameter as it
    // was.
    EXPECT_DEATH(
        {
            bench.press(150, 155, tu::withAlt());
            bench.release();
        },
        "SliderLogic: a reset");
    ASSERT_TRUE(bench.press(150, 155));
    EXPECT_DEATH(bench.moveTo(150, 145), "SliderLogic: a drag");
    bench.release();
    // Neither the reset nor the drag survived, so kTimeDiv keeps its value 3.
    EXPECT_EQ(bench.client().intParam(tu::kTimeDiv).value(), 3);
}

} // namespace
} // namespace velmor
