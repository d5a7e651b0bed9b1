/*
 * Tests UIOnOffSwitch placed by WidgetBench as a 40 × 20 widget at (200, 100). A click toggles the
 * bound parameter inside a host gesture. An Alt-click stores the default, and integer parameters
 * go to 0 or 1 clamped to their range. The look eases toward the parameter, and a draw writes face
 * colour, emission, material and a sloped depth inside the border, with only the hole depth in the
 * border. The fixture reads the layers in the switch's own coordinates.
 */
#include "mivra/pbrwidgets/onoffswitch.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/mivra/pbrwidgets/widgetbench.h"

namespace mivra {
namespace {

using testutil::WidgetBench;

// A 40 × 20 switch at (200, 100): face from (4, 2) to (36, 18) with the default borders.
struct Switch : ::testing::Test {
    WidgetBench bench;
    // Each test adds one switch. kPitch appears only in the death test.
    UIOnOffSwitch* make(int param) { return bench.add<UIOnOffSwitch>(box2i(200, 100, 240, 120), bench.param(param)); }
    // The accessors subtract nothing: they add the switch's origin (200, 100) to local
    // coordinates.
    RGBA diffuseAt(int x, int y) { return bench.diffuse.pixel(200 + x, 100 + y); }
    RGBA materialAt(int x, int y) { return bench.material.pixel(200 + x, 100 + y); }
    uint16_t depthAt(int x, int y) { return bench.depth.pixel(200 + x, 100 + y).l; }
    // One long step reaches the target exactly (exp(-100) is lost in single precision).
    static void settle(UIOnOffSwitch* s) { s->onAnimate(10, 0); }
};

TEST_F(Switch, AClickTogglesAndItsGestureStaysOpenUntilTheRelease) {
    make(testutil::kEnabled); // default on
    auto& log = bench.hostLog();
    // (210, 110) is local (10, 10), inside the face. Since the default is on, the click sends
    // value 0 to parameter 0.
    ASSERT_TRUE(bench.press(210, 110));
    EXPECT_EQ(log, (std::vector<std::string>{"begin 0", "automate 0 0"}));
    // The log stays at two entries, showing the press changed nothing.
    EXPECT_FALSE(bench.press(211, 110)) << "a second click before the release is not handled";
    EXPECT_EQ(log.size(), 2u);
    bench.release();
    EXPECT_EQ(log.back(), "end 0");
    ASSERT_TRUE(bench.press(210, 110)) << "armed again after the release";
    bench.release();
    // The second click automates 1, turning the switch back on.
    EXPECT_EQ(log, (std::vector<std::string>{"begin 0", "automate 0 0", "end 0", "begin 0", "automate 0 1", "end 0"}));
}

TEST_F(Switch, AltClickStoresTheDefaultAndStillReportsIt) {
    make(testutil::kEnabled);
    // The parameter starts off and the log is cleared, so only the Alt-clicks are recorded.
    bench.client().boolParam(testutil::kEnabled).assignFromGUI(false);
    bench.hostLog().clear();
    // Default on: Alt-click on an off switch turns it on; again stores on once more.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(bench.press(210, 110, testutil::withAlt()));
        bench.release();
    }
    EXPECT_TRUE(bench.client().boolParam(testutil::kEnabled).value());
    // Both Alt-clicks automate 1, the default, instead of toggling.
    EXPECT_EQ(bench.hostLog(),
              (std::vector<std::string>{"begin 0", "automate 0 1", "end 0", "begin 0", "automate 0 1", "end 0"}));
}

TEST_F(Switch, IntegerParametersGoToZeroOrOneClampedToTheRange) {
    // kTimeDiv runs 2 to 6: from 3 a click gives 0 clamped (2), and from 2 again 2.
    make(testutil::kTimeDiv);
    IntegerParameter& p = bench.client().intParam(testutil::kTimeDiv);
    // It starts at 3. A toggle asks for 0, which the range clamps to 2.
    ASSERT_EQ(p.value(), 3);
    for (int expected : {2, 2}) {
        ASSERT_TRUE(bench.press(210, 110));
        bench.release();
        EXPECT_EQ(p.value(), expected);
    }
}

TEST_F(Switch, TheLookFollowsTheParameterThroughTheAnimation) {
    UIOnOffSwitch* s = make(testutil::kEnabled);
    bench.pullDirty();
    // One step of 0.05 s moves the value a fraction 1 - exp(-10 × 0.05) ≈ 0.393 of the way toward
    // 1.
    s->onAnimate(0.05, 0);
    const double e = std::exp(-10 * 0.05);
    EXPECT_NEAR(s->onAnimation(), 1 - e, 1e-7) << "the parameter starts on";
    EXPECT_TRUE(bench.pullDirty());
    settle(s);
    bench.pullDirty();
    s->onAnimate(0.05, 0);
    EXPECT_FALSE(bench.pullDirty()) << "settled: steps below 0.001 are dropped";
    // A host change dirties at once, before any animation step.
    bench.param(testutil::kEnabled)->setFromHost(0);
    EXPECT_TRUE(bench.pullDirty()) << "a host change dirties";
    settle(s);
    EXPECT_LT(s->onAnimation(), 0.01f);
}

TEST_F(Switch, TheFaceCarriesColourEmissionAndMaterialTheHoleSurroundsIt) {
    UIOnOffSwitch* s = make(testutil::kEnabled);
    settle(s); // fully on
    bench.clearLayers();
    bench.draw(s);
    // The face runs from local (4, 2) up to, but not including, (36, 18), so (35, 17) is its last
    // pixel and column 3 is border.
    EXPECT_EQ(diffuseAt(4, 2), s->diffuseOn);
    EXPECT_EQ(diffuseAt(35, 17), s->diffuseOn);
    EXPECT_EQ(materialAt(20, 10), s->material);
    EXPECT_EQ(diffuseAt(3, 10), WidgetBench::kBackgroundDiffuse) << "the border keeps its colour";
    EXPECT_EQ(depthAt(3, 10), s->holeDepth) << "but gets the hole";
    // On: low at the top, rising toward depthHigh at the bottom.
    EXPECT_EQ(depthAt(20, 2), s->depthLow);
    EXPECT_GT(depthAt(20, 17), depthAt(20, 10));

    // Hovered: the emission rises by 40.
    bench.moveTo(210, 110);
    bench.clearLayers();
    bench.draw(s);
    EXPECT_EQ(diffuseAt(20, 10).a, 240);
}

TEST_F(Switch, WithoutDiffuseOnlyTheEmissionIsWritten) {
    UIOnOffSwitch* s = make(testutil::kEnabled);
    s->drawDiffuse = false;
    settle(s);
    bench.clearLayers();
    bench.draw(s);
    const RGBA bg = WidgetBench::kBackgroundDiffuse;
    // With diffuse off, the background colour stays and only the alpha takes the on emission of
    // 200.
    EXPECT_EQ(diffuseAt(20, 10), (RGBA{bg.r, bg.g, bg.b, 200}));
    s->drawEmissive = false;
    bench.clearLayers();
    bench.draw(s);
    // With both off, the diffuse layer is left untouched.
    EXPECT_EQ(diffuseAt(20, 10), bg);
}

TEST_F(Switch, ADirtyRectangleInTheBorderGetsOnlyTheHole) {
    UIOnOffSwitch* s = make(testutil::kEnabled);
    // 777 tells the hole depth apart from any depth the face would write.
    s->holeDepth = 777;
    bench.clearLayers();
    // Rows 100 to 101 are local rows 0 and 1, inside the top border of 2.
    bench.draw(s, box2i(200, 100, 240, 102)); // the top border rows
    for (int x = 0; x < 40; ++x) {
        EXPECT_EQ(depthAt(x, 0), 777);
        EXPECT_EQ(diffuseAt(x, 1), WidgetBench::kBackgroundDiffuse);
        EXPECT_EQ(materialAt(x, 1), WidgetBench::kBackgroundMaterial);
    }
    EXPECT_EQ(depthAt(10, 2), WidgetBench::kBackgroundDepth.l) << "outside the dirty rectangle";
}

TEST_F(Switch, WithoutBordersTheFaceCoversTheWidgetAndTheSlopeTurnsWithTheOrientation) {
    UIOnOffSwitch* s = make(testutil::kEnabled);
    s->borderHorz = s->borderVert = 0;
    // Orientation 1 turns the slope from vertical to horizontal.
    s->orientation = 1;
    bench.clearLayers();
    // onAnimation is still 0, so the face looks off.
    bench.draw(s); // not animated yet: off, high at the left
    EXPECT_EQ(diffuseAt(0, 0), s->diffuseOff);
    EXPECT_EQ(depthAt(0, 10), s->depthHigh);
    EXPECT_LT(depthAt(39, 10), depthAt(20, 10));
    EXPECT_EQ(depthAt(20, 0), depthAt(20, 19)) << "left to right: every row alike";
}

TEST(SwitchBinding, TakesOnlyBoolAndIntegerParameters) {
    WidgetBench bench;
    // The switch rejects the float parameter with a fatal message naming UIOnOffSwitch.
    EXPECT_DEATH(bench.add<UIOnOffSwitch>(box2i(0, 0, 10, 10), bench.param(testutil::kPitch)), "UIOnOffSwitch");
}

// Hover and drag are separate in the context: the drag alone adds the 40 too.
TEST_F(Switch, WhileHeldTheEmissionRisesEvenWithoutTheHover) {
    UIOnOffSwitch* s = make(testutil::kEnabled);
    settle(s); // on: emission 200
    ASSERT_TRUE(bench.press(210, 110));
    // The press toggled it off, and settling brings the emission from 200 to 0.
    settle(s); // the click turned it off: emission 0
    // The hover is cleared so that only the drag can add the 40.
    bench.context().hovered = nullptr;
    ASSERT_EQ(bench.context().dragged, s);
    bench.clearLayers();
    bench.draw(s);
    EXPECT_EQ(diffuseAt(20, 10).a, 40);
    bench.release();
    bench.clearLayers();
    bench.draw(s);
    EXPECT_EQ(diffuseAt(20, 10).a, 0) << "neither held nor hovered";
}

} // namespace
} // namespace mivra
