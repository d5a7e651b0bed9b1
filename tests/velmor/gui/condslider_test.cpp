// The conditional slider: disabled looks drawn from local colours, and a click that enables.
#include <gtest/gtest.h>

#include "tests/mivra/pbrwidgets/widgetbench.h"
#include "velmor/gui/condslider.h"

namespace velmor {
namespace {

using mivra::box2i;
using mivra::RGBA;
using mivra::testutil::WidgetBench;
namespace tu = mivra::testutil;

// A 40 × 100 slider at (100, 100) on kPitch at 0.5, enabled while kEnabled is on: the handle
// covers rows [38, 63), columns [6, 34); the rail columns [16, 24).
struct CondSlider : ::testing::Test {
    WidgetBench bench;
    // Declared after bench, which it needs to be created.
    UICondSlider* slider = bench.add<UICondSlider>(box2i(100, 100, 140, 200), bench.param(tu::kPitch));
    void SetUp() override {
        // The enable value 1 is what a click writes to kEnabled to enable the slider.
        slider->condLogic().add(Condition{ConditionType::equal, bench.param(tu::kEnabled), 1, 1});
        slider->unlitTrailDiffuse = RGBA{9, 10, 11, 12};
        slider->litTrailDiffuse = RGBA{100, 200, 40, 130};
        slider->handleDiffuse = RGBA{13, 14, 15, 16};
        bench.param(tu::kPitch)->setFromHost(0.5);
        // kEnabled starts off, so the slider starts disabled; the log is then cleared for the
        // tests.
        bench.client().boolParam(tu::kEnabled).assignFromGUI(false);
        bench.hostLog().clear();
    }
    void draw() {
        bench.clearLayers(300, 300);
        // Marks the whole slider dirty so each draw repaints it fully on freshly cleared layers.
        slider->setDirtyWhole(mivra::UILayer::byFlags);
        bench.draw(slider);
    }
    // Probe points relative to the slider: the rail 20 rows down, above the handle; the rail 70
    // rows down, below it; and column 8 inside the handle.
    RGBA unlit() { return bench.diffuse.pixel(120, 120); }
    RGBA lit() { return bench.diffuse.pixel(120, 170); }
    RGBA handle() { return bench.diffuse.pixel(108, 150); }
};

TEST_F(CondSlider, LegacyDisabledLookGreysTheSlidersOwnColours) {
    ASSERT_FALSE(slider->isEnabled());
    draw();
    EXPECT_EQ(unlit(), (RGBA{7, 7, 7, 12})) << "(9 + 10 + 11 + 1) / 4, alpha kept";
    EXPECT_EQ(lit(), (RGBA{85, 85, 85, 130})) << "341 / 4";
    // The handle grey is (13 + 14 + 15 + 1) / 4 = 10, with its alpha of 16 kept.
    EXPECT_EQ(handle(), (RGBA{10, 10, 10, 16}));
    EXPECT_EQ(slider->unlitTrailDiffuse, (RGBA{9, 10, 11, 12})) << "the fields are never written";
    bench.param(tu::kEnabled)->setFromHost(1);
    draw();
    EXPECT_EQ(unlit(), (RGBA{9, 10, 11, 12}));
    EXPECT_EQ(handle(), (RGBA{13, 14, 15, 16}));
}

TEST_F(CondSlider, WithoutLegacyTheDefaultDisabledColoursAreAFlatGrey) {
    slider->legacy = false;
    draw();
    const RGBA grey{128, 128, 128, 0};
    // Without legacy, all three parts use one grey and ignore the colours set in the fixture.
    EXPECT_EQ(unlit(), grey);
    EXPECT_EQ(lit(), grey);
    EXPECT_EQ(handle(), grey);
}

TEST_F(CondSlider, OneClickEnablesAndStillStartsTheDrag) {
    // The press both writes kEnabled on as its own gesture and begins the drag on pitch.
    ASSERT_TRUE(bench.press(120, 150));
    EXPECT_TRUE(slider->isEnabled());
    // Moving 10 pixels up raises pitch from 0.5 to 0.6 normalised, which the log prints at float
    // precision.
    bench.moveTo(120, 140);
    bench.release();
    EXPECT_EQ(bench.hostLog(), (std::vector<std::string>{"begin 0", "automate 0 1", "end 0", "begin 1",
                                                         "automate 1 0.600000024", "end 1"}));
}

TEST_F(CondSlider, AltClickResetsThenEnables) {
    bench.param(tu::kPitch)->setFromHost(0.9);
    ASSERT_TRUE(bench.press(120, 150, tu::withAlt()));
    // The reset to 0.5 is logged first, then the enable gesture, then the drag gesture, which has
    // no automate entry because the mouse never moves.
    bench.release();
    EXPECT_EQ(bench.hostLog(), (std::vector<std::string>{"begin 1", "automate 1 0.5", "end 1", "begin 0",
                                                         "automate 0 1", "end 0", "begin 1", "end 1"}));
}

} // namespace
} // namespace velmor
