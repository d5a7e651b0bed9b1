// The conditional switch and knob: disabled looks, and clicks refused while disabled.
#include <gtest/gtest.h>

#include "tests/mivra/pbrwidgets/widgetbench.h"
#include "velmor/gui/condknob.h"
#include "velmor/gui/condswitch.h"

namespace velmor {
namespace {

using mivra::box2i;
using mivra::RGBA;
using mivra::testutil::WidgetBench;
namespace tu = mivra::testutil;

// A 68-pixel conditional knob at (100, 100) on kPitch, enabled while kEnabled is on.
struct CondKnob : ::testing::Test {
    WidgetBench bench;
    UICondKnob* knob = bench.add<UICondKnob>(box2i(100, 100, 168, 168), bench.param(tu::kPitch));
    void SetUp() override {
        knob->addCondition(bench.param(tu::kEnabled), 1);
        knob->numLEDs = 0;
        knob->knobRadius = 0.5f; // the body clear of the trail
        bench.param(tu::kPitch)->setFromHost(0.5);
    }
    void draw() {
        bench.clearLayers(300, 300);
        bench.draw(knob);
    }
    RGBA body() { return bench.diffuse.pixel(133, 133); }
    RGBA litTrail() { return bench.diffuse.pixel(103, 133); } // left of the centre, lit at value 0.5
};

TEST_F(CondKnob, TheLegacyDisabledLookDarkensTheBodyAndGreysTheTrail) {
    knob->knobDiffuse = RGBA{200, 100, 50, 0};
    knob->litTrailDiffuse = RGBA{255, 255, 255, 192};
    bench.client().boolParam(tu::kEnabled).assignFromGUI(false);
    ASSERT_FALSE(knob->isEnabled());
    draw();
    // The single-precision 0.9 in float: 200 gives 180 (double would give 179).
    EXPECT_EQ(body(), (RGBA{180, 90, 45, 0}));
    // Grey (r + g + b + 1) / 4 = 766 / 4 = 191, alpha kept.
    EXPECT_EQ(litTrail(), (RGBA{191, 191, 191, 192}));
    EXPECT_EQ(knob->knobDiffuse, (RGBA{200, 100, 50, 0})) << "the properties are never written";

    bench.param(tu::kEnabled)->setFromHost(1);
    ASSERT_TRUE(knob->isEnabled());
    draw();
    EXPECT_EQ(body(), (RGBA{200, 100, 50, 0}));
    EXPECT_EQ(litTrail(), (RGBA{255, 255, 255, 192}));
}

TEST_F(CondKnob, WithoutLegacyTheDisabledPropertiesAreDrawn) {
    knob->legacy = false;
    knob->knobDiffuseDisabled = RGBA{1, 2, 3, 4};
    knob->litTrailDiffuseDisabled = RGBA{5, 6, 7, 255};
    bench.client().boolParam(tu::kEnabled).assignFromGUI(false);
    draw();
    EXPECT_EQ(body(), (RGBA{1, 2, 3, 0})) << "the emission still takes the alpha";
    EXPECT_EQ(litTrail(), (RGBA{5, 6, 7, 255}));
}

TEST_F(CondKnob, BlockedClicksAreRefusedOnlyWhileDisabled) {
    knob->blockClicksUnlessEnabled();
    bench.client().boolParam(tu::kEnabled).assignFromGUI(false);
    EXPECT_FALSE(bench.press(134, 134));
    bench.client().boolParam(tu::kEnabled).assignFromGUI(true);
    EXPECT_TRUE(bench.press(134, 134));
    bench.release();
}

// A 40 × 20 conditional switch on kEnabled, enabled while kQuality is 2.
struct CondSwitch : ::testing::Test {
    WidgetBench bench;
    UICondSwitch* sw = bench.add<UICondSwitch>(box2i(200, 100, 240, 120), bench.param(tu::kEnabled));
    void SetUp() override {
        sw->addCondition(bench.param(tu::kQuality), 2);
        sw->diffuseDisabledOff = RGBA{10, 10, 10, 0};
        sw->diffuseDisabledOn = RGBA{110, 110, 110, 100};
    }
    RGBA face() {
        bench.clearLayers(300, 200);
        bench.draw(sw);
        return bench.diffuse.pixel(220, 110);
    }
};

TEST_F(CondSwitch, DisabledItBlendsTheDisabledColoursByItsOwnState) {
    ASSERT_FALSE(sw->isEnabled());
    EXPECT_EQ(face(), sw->diffuseDisabledOff) << "not animated yet: off";
    sw->onAnimate(10, 0); // the switch's parameter is on; one long step reaches it exactly
    EXPECT_EQ(face(), sw->diffuseDisabledOn);
    bench.pullDirty();
    bench.param(tu::kQuality)->setFromHost(1); // 2 of 0..2: the section is enabled
    EXPECT_TRUE(sw->isEnabled());
    EXPECT_TRUE(bench.pullDirty()) << "a host change of the condition redraws";
    EXPECT_EQ(face(), sw->diffuseOn);
}

TEST_F(CondSwitch, BlockedClicksAreRefusedOnlyWhileDisabled) {
    sw->blockClicksUnlessEnabled();
    EXPECT_FALSE(bench.press(220, 110));
    bench.param(tu::kQuality)->setFromHost(1);
    EXPECT_TRUE(bench.press(220, 110));
    bench.release();
}

// One LED at the centre of a 69-pixel knob (the centre falls on pixel (34, 34)), so its colour and
// material show whole there: lit or unlit by the press animation, then greyed or replaced.
TEST_F(CondKnob, DisabledLEDsTakeTheDisabledColoursAndMaterial) {
    auto* k = bench.add<UICondKnob>(box2i(200, 100, 269, 169), bench.param(tu::kPitch));
    k->addCondition(bench.param(tu::kEnabled), 1);
    k->hasTrail = false;
    k->numLEDs = 1;
    k->LEDRadiusMax = 0.3f;
    k->LEDDistanceFromCenter = k->LEDDistanceFromCenterDragged = 0;
    k->LEDDiffuseLit = RGBA{40, 80, 120, 200};  // grey (241 / 4) = 60
    k->LEDDiffuseUnlit = RGBA{255, 140, 220, 40}; // grey (616 / 4) = 154
    k->LEDMaterial = RGBA{128, 128, 255, 255};    // grey (512 / 4) = 128
    k->LEDDiffuseDisabled = RGBA{1, 2, 3, 4};
    bench.client().boolParam(tu::kEnabled).assignFromGUI(false);
    ASSERT_FALSE(k->isEnabled());
    const struct {
        bool legacy, pressed;
        RGBA diffuse, material;
    } cases[] = {
        {true, false, {154, 154, 154, 40}, {128, 128, 128, 255}},
        {true, true, {60, 60, 60, 200}, {128, 128, 128, 255}},
        {false, false, {1, 2, 3, 4}, {128, 128, 255, 255}},
        {false, true, {1, 2, 3, 4}, {128, 128, 255, 255}},
    };
    for (const auto& c : cases) {
        k->legacy = c.legacy;
        if (c.pressed) {
            ASSERT_TRUE(bench.press(234, 134));
        }
        k->onAnimate(10, 0); // one long step reaches the press state exactly
        bench.clearLayers(300, 300);
        bench.draw(k);
        EXPECT_EQ(bench.diffuse.pixel(234, 134), c.diffuse) << "legacy " << c.legacy << ", pressed " << c.pressed;
        EXPECT_EQ(bench.material.pixel(234, 134), c.material) << "legacy " << c.legacy << ", pressed " << c.pressed;
        bench.release();
        k->onAnimate(10, 0);
    }
}

} // namespace
} // namespace velmor
