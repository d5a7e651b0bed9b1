// What the host hears from each bound widget for each mouse action: begin, automate and end
// calls, in order, as a recording IHostCommand logs them ("begin 1", "automate 1 0.625", "end 1").
#include <gtest/gtest.h>

#include <functional>

#include "mivra/pbrwidgets/knob.h"
#include "mivra/pbrwidgets/onoffswitch.h"
#include "tests/mivra/pbrwidgets/widgetbench.h"
#include "tests/velmor/gui/gesturetable.h"
#include "velmor/gui/condknob.h"
#include "velmor/gui/condswitch.h"

namespace velmor {
namespace {

using mivra::box2i;
using mivra::testutil::WidgetBench;
namespace tu = mivra::testutil;
using testutil::GestureCase;

// Test client indices: kEnabled 0 (bool, on), kPitch 1 (float, normalised 0.5), kQuality 3
// (0..2, at 1). Knobs are 68 square at (0, 0): a move of 34 rows is a quarter of the range.
// Switches are 40 × 20 at (100, 0).

void knobOnPitch(WidgetBench& b) { b.add<mivra::UIKnob>(box2i(0, 0, 68, 68), b.param(tu::kPitch)); }
// The switch's box runs from x 100 to 140 and y 0 to 20, so the presses at (110, 10) and (111, 10)
// in the rows below land inside it, well away from the knob at (0, 0).
void switchOnEnabled(WidgetBench& b) { b.add<mivra::UIOnOffSwitch>(box2i(100, 0, 140, 20), b.param(tu::kEnabled)); }

// A conditional switch on kEnabled, enabled while kQuality is 2, that enables its section on use.
void condSwitchEnablingQuality(WidgetBench& b) {
    // Same box and parameter as switchOnEnabled, but the bench starts kQuality at 1, so the
    // condition of 2 is unmet and toggling the switch must also move kQuality. Value 2 on the 0..2
    // range normalises to 1, which is why the expected log holds "automate 3 1".
    auto* s = b.add<UICondSwitch>(box2i(100, 0, 140, 20), b.param(tu::kEnabled));
    s->addCondition(b.param(tu::kQuality), 2);
    s->enableSectionOnUse = true;
}

// A conditional knob on kPitch, enabled while kEnabled is on (turned off here), forcing on use.
void condKnobForcingEnabled(WidgetBench& b) {
    auto* k = b.add<UICondKnob>(box2i(0, 0, 68, 68), b.param(tu::kPitch));
    k->addCondition(b.param(tu::kEnabled), 1);
    k->enableSectionOnUse = true;
    // This runs during build, and expectHostHears clears the log after build, so this change is
    // never heard. It leaves the knob's condition unmet for the action.
    b.client().boolParam(tu::kEnabled).assignFromGUI(false);
}

// A knob with a disabled, click-blocking conditional switch over its centre.
void blockedSwitchOverKnob(WidgetBench& b) {
    knobOnPitch(b);
    // The 20 × 20 switch at (24, 24) covers the knob's centre (34, 34), so a press there reaches
    // the switch first. Its kQuality condition of 2 is unmet at the bench's start.
    auto* s = b.add<UICondSwitch>(box2i(24, 24, 44, 44), b.param(tu::kEnabled));
    s->addCondition(b.param(tu::kQuality), 2);
    s->blockClicksUnlessEnabled();
}

// Each row of the table becomes one test, named by the lambda at the end of the instantiation.
class Gestures : public ::testing::TestWithParam<GestureCase> {};

// expectHostHears builds the widgets, clears the log, runs the action, and compares the log line
// for line.
TEST_P(Gestures, TheHostHearsExactlyThis) { testutil::expectHostHears(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Table, Gestures,
    ::testing::Values(
        GestureCase{"KnobDragIsOneGesture", knobOnPitch,
                    [](WidgetBench& b) {
                        // Each 34-row move up adds 0.125 to the normalised value in this log: 0.5
                        // becomes 0.625, then 0.75.
                        b.press(34, 34);
                        b.moveTo(34, 0);
                        b.moveTo(34, -34);
                        b.release();
                    },
                    {"begin 1", "automate 1 0.625", "automate 1 0.75", "end 1"}},
        GestureCase{"KnobAltClickResetsThenDrags", knobOnPitch,
                    [](WidgetBench& b) {
                        // A host-side set outside any gesture is not logged. It only moves the
                        // start away from the default, so the reset below is a real change.
                        b.param(tu::kPitch)->setFromHost(0.9);
                        // The Alt-click reset is a whole gesture of its own, ending before the
                        // drag's gesture. The drag then starts from 0.5, so 34 rows up gives
                        // 0.625, not 0.9 plus a step.
                        b.press(34, 34, tu::withAlt());
                        b.moveTo(34, 0);
                        b.release();
                    },
                    {"begin 1", "automate 1 0.5", "end 1", "begin 1", "automate 1 0.625", "end 1"}},
        GestureCase{"KnobDoubleClickResetsThenDrags", knobOnPitch,
                    [](WidgetBench& b) {
                        b.param(tu::kPitch)->setFromHost(0.9);
                        // A double-click resets to 0.5 in its own gesture, and the press still
                        // opens a drag gesture. With no move before the release, that second
                        // gesture has no automate line.
                        b.press(34, 34, {}, true);
                        b.release();
                    },
                    {"begin 1", "automate 1 0.5", "end 1", "begin 1", "end 1"}},
        GestureCase{"KnobAltDuringADragSnapsToTheDefault", knobOnPitch,
                    [](WidgetBench& b) {
                        b.press(34, 34);
                        b.moveTo(34, 0);
                        // Holding Alt mid-drag gives the default, 0.5, instead of the value the
                        // move to row -10 would reach. The gesture stays open until the release.
                        b.moveTo(34, -10, tu::withAlt());
                        b.release();
                    },
                    {"begin 1", "automate 1 0.625", "automate 1 0.5", "end 1"}},
        GestureCase{"KnobClickOutsideItsCircleIsNotAGesture", knobOnPitch,
                    [](WidgetBench& b) {
                        // (2, 2) is inside the 68 × 68 box but about 45 pixels from the centre
                        // (34, 34), beyond the 34-pixel radius of the circle. Nothing is logged.
                        b.press(2, 2);
                        b.release();
                    },
                    {}},
        GestureCase{"SwitchGestureStaysOpenUntilTheRelease", switchOnEnabled,
                    [](WidgetBench& b) {
                        b.press(110, 10);
                        b.press(111, 10); // not handled
                        // The marker shows that "end 0" comes only with the release, after the
                        // switch already changed on the press.
                        b.hostLog().push_back("release");
                        b.release();
                    },
                    {"begin 0", "automate 0 0", "release", "end 0"}},
        GestureCase{"CondSwitchEnablingItsSectionMakesTwoGestures", condSwitchEnablingQuality,
                    [](WidgetBench& b) {
                        // The section's gesture on kQuality (index 3) opens and closes inside the
                        // switch's own gesture, which still ends at the release.
                        b.press(110, 10);
                        b.hostLog().push_back("release");
                        b.release();
                    },
                    {"begin 0", "automate 0 0", "begin 3", "automate 3 1", "end 3", "release", "end 0"}},
        GestureCase{"CondKnobForcesItsConditionAfterItsClick", condKnobForcingEnabled,
                    [](WidgetBench& b) {
                        // The forced kEnabled change is a complete gesture before the knob's own
                        // drag begins.
                        b.press(34, 34);
                        b.moveTo(34, 0);
                        b.release();
                    },
                    {"begin 0", "automate 0 1", "end 0", "begin 1", "automate 1 0.625", "end 1"}},
        GestureCase{"BlockedClicksPassToTheElementBelow", blockedSwitchOverKnob,
                    [](WidgetBench& b) {
                        // The blocking switch is disabled, so the press goes to the knob below.
                        // The knob opens a gesture with no change, so the log holds begin and end
                        // only.
                        b.press(34, 34);
                        b.release();
                    },
                    {"begin 1", "end 1"}},
        GestureCase{"OnceEnabledTheSwitchTakesTheClick", blockedSwitchOverKnob,
                    [](WidgetBench& b) {
                        // setFromHost takes a normalised value, so 1 puts kQuality at 2 and meets
                        // the switch's condition. The switch then takes the press and turns
                        // kEnabled from on to off, logged as 0.
                        b.param(tu::kQuality)->setFromHost(1);
                        b.press(34, 34);
                        b.release();
                    },
                    {"begin 0", "automate 0 0", "end 0"}}),
    [](const ::testing::TestParamInfo<GestureCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace velmor
