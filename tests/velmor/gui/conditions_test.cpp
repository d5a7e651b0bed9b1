// Enabling conditions: the typed comparisons of CondLogic, forcing them true, and the two-slot
// equality conditions, on the test client's parameters (plain values: kPitch -24..24, kTimeDiv
// 2..6, kQuality 0..2, kEnabled a bool).
#include "velmor/gui/condlogic.h"

#include <gtest/gtest.h>

#include <cmath>

#include "mivra/pbrwidgets/parambinding.h"
#include "tests/mivra/gui/guifixture.h"
#include "tests/mivra/pbrwidgets/widgetbench.h"
#include "velmor/gui/condlistening.h"
#include "velmor/gui/twoslotconditions.h"

namespace velmor {
namespace {

using mivra::testutil::WidgetBench;
namespace tu = mivra::testutil;

// A NaN used as "no enable value" for a condition, and as the compared value in the NaN rows.
constexpr double kNone = __builtin_nan("");

// Sets a parameter to a plain value as the editor would (the log is cleared afterwards).
void setPlain(WidgetBench& bench, int index, double value) {
    // Enabled is a bool that turns on for any positive value, pitch is the float, and other
    // integer values are truncated.
    if (index == tu::kEnabled)
        bench.client().boolParam(index).assignFromGUI(value > 0);
    else if (index == tu::kPitch)
        bench.client().floatParam(index).assignFromGUI(value);
    else
        bench.client().intParam(index).assignFromGUI(int(value));
    // Clearing the log after setup leaves only the gestures a test itself causes.
    bench.hostLog().clear();
}

// Two slots with the listener a carrying widget would be: changes of a condition parameter
// reach the slots.
struct SlotHolder : mivra::ParameterListenerBase {
    // The slots are given the owner and this holder as their listener, and each parameter change
    // is passed straight to them.
    explicit SlotHolder(mivra::UIElement* owner) : slots(owner, this) {}
    void onParameterChanged(mivra::Parameter* p) override { slots.onParameterChanged(p); }
    TwoSlotConditions slots;
};

struct EvalCase {
    const char* why;
    int param;
    double plain; // the parameter's value
    ConditionType type;
    double x;
    bool holds;
};

TEST(Condition, ComparesThePlainValueByType) {
    // Comparisons use plain values. For an integer parameter, x is truncated first, so 2.7
    // compares as 2. lessOrEqual is computed as !(v > x), so it holds against NaN, while less
    // fails.
    const EvalCase cases[] = {
        {"float: plain, not normalised", tu::kPitch, 0.5, ConditionType::equal, 0.5, true},
        {"float 0.5 is not 1", tu::kPitch, 0.5, ConditionType::equal, 1, false},
        {"float compared as a double", tu::kPitch, 0.5, ConditionType::less, 0.75, true},
        {"integer: 2.7 compares as 2", tu::kTimeDiv, 2, ConditionType::equal, 2.7, true},
        {"integer: 2.7 is not above 2", tu::kTimeDiv, 2, ConditionType::greater, 2.7, false},
        {"bool equal 1 when on", tu::kEnabled, 1, ConditionType::equal, 1, true},
        {"bool equal 1 when off", tu::kEnabled, 0, ConditionType::equal, 1, false},
        {"notEqual", tu::kQuality, 1, ConditionType::notEqual, 2, true},
        {"lessOrEqual at equality", tu::kQuality, 2, ConditionType::lessOrEqual, 2, true},
        {"greaterOrEqual at equality", tu::kQuality, 2, ConditionType::greaterOrEqual, 2, true},
        {"greaterOrEqual below", tu::kQuality, 1, ConditionType::greaterOrEqual, 2, false},
        {"NaN: lessOrEqual is not (v > x)", tu::kPitch, 3, ConditionType::lessOrEqual, kNone, true},
        {"NaN: less fails", tu::kPitch, 3, ConditionType::less, kNone, false},
    };
    for (const EvalCase& c : cases) {
        WidgetBench bench;
        setPlain(bench, c.param, c.plain);
        EXPECT_EQ((Condition{c.type, bench.param(c.param), c.x, kNone}.eval()), c.holds) << c.why;
    }
    // The constant types never read their parameter, so null is accepted for them.
    EXPECT_TRUE((Condition{ConditionType::alwaysTrue, nullptr, 0, kNone}.eval()));
    EXPECT_FALSE((Condition{ConditionType::alwaysFalse, nullptr, 0, kNone}.eval()));
}

struct ForceCase {
    const char* why;
    int param;
    double start;
    ConditionType type;
    double x;
    double enableValue;
    bool returns;
    double after;  // plain value afterwards
    bool gesture;  // one begin/end pair reached the host
};

TEST(Condition, ForceEnableSetsTheTargetAsOneGesture) {
    // The forced value per type is x for equal, the maximum (or 1 - x for a bool) for notEqual,
    // the minimum for less and lessOrEqual, and the maximum for greater and greaterOrEqual. An
    // enable value replaces this, truncated for integers and clamped to the range. When the target
    // would leave the condition false, as with less than the minimum, nothing is written and false
    // is returned.
    const ForceCase cases[] = {
        {"holds already: nothing", tu::kTimeDiv, 4, ConditionType::equal, 4, kNone, true, 4, false},
        {"equal: x", tu::kTimeDiv, 4, ConditionType::equal, 5, kNone, true, 5, true},
        {"notEqual, integer: the maximum", tu::kTimeDiv, 3, ConditionType::notEqual, 3, kNone, true, 6, true},
        {"notEqual x = max: set anyway, still fails", tu::kTimeDiv, 6, ConditionType::notEqual, 6, kNone, true, 6, true},
        {"notEqual, bool: 1 - x", tu::kEnabled, 1, ConditionType::notEqual, 1, kNone, true, 0, true},
        {"less: the minimum", tu::kTimeDiv, 5, ConditionType::less, 4, kNone, true, 2, true},
        {"less than the minimum cannot be forced", tu::kTimeDiv, 5, ConditionType::less, 2, kNone, false, 5, false},
        {"greater than the maximum cannot be forced", tu::kPitch, -3, ConditionType::greater, 24, kNone, false, -3, false},
        {"greater, bool: 1", tu::kEnabled, 0, ConditionType::greater, 0, kNone, true, 1, true},
        {"lessOrEqual: the minimum", tu::kPitch, 3, ConditionType::lessOrEqual, 1, kNone, true, -24, true},
        {"greaterOrEqual: the maximum", tu::kQuality, 0, ConditionType::greaterOrEqual, 1, kNone, true, 2, true},
        {"the enable value wins", tu::kTimeDiv, 2, ConditionType::greater, 3, 4.9, true, 4, true},
        {"an enable value is clamped", tu::kPitch, 0, ConditionType::greater, 3, 99, true, 24, true},
        {"alwaysFalse cannot be forced", tu::kTimeDiv, 3, ConditionType::alwaysFalse, 0, kNone, false, 3, false},
    };
    for (const ForceCase& c : cases) {
        WidgetBench bench;
        setPlain(bench, c.param, c.start);
        const Condition condition{c.type, bench.param(c.param), c.x, c.enableValue};
        EXPECT_EQ(condition.forceEnable(), c.returns) << c.why;
        // Reads back the plain value, so this checks the clamping and truncation of the enable
        // value.
        EXPECT_EQ(mivra::readPlainParamValue(bench.param(c.param)), c.after) << c.why;
        const std::vector<std::string>& log = bench.hostLog();
        if (c.gesture) {
            // A gesture is the three log entries begin, automate and end, for the condition's
            // parameter.
            ASSERT_EQ(log.size(), 3u) << c.why;
            EXPECT_EQ(log.front(), "begin " + std::to_string(c.param)) << c.why;
            EXPECT_EQ(log.back(), "end " + std::to_string(c.param)) << c.why;
        } else {
            EXPECT_TRUE(log.empty()) << c.why;
        }
    }
}

TEST(CondLogic, WithoutConditionsTheResultFollowsTheOperatorOnceComputed) {
    CondLogic logic(nullptr);
    // -1 means not yet computed.
    EXPECT_EQ(logic.result(), -1);
    EXPECT_FALSE(logic.isTrue()) << "not yet computed counts as false";
    EXPECT_TRUE(logic.isFalse());
    logic.combine(SubconditionOp::anyOf);
    // With no conditions, anyOf gives 0 and allOf gives 1, like an empty any and an empty all.
    EXPECT_EQ(logic.result(), 0);
    logic.combine(SubconditionOp::allOf);
    EXPECT_EQ(logic.result(), 1);
}

TEST(CondLogic, AllOfStopsAtTheFirstFailureAnyOfAtTheFirstSuccess) {
    WidgetBench bench;
    CondLogic logic(nullptr);
    setPlain(bench, tu::kTimeDiv, 3);
    setPlain(bench, tu::kEnabled, 0);
    logic.add({ConditionType::equal, bench.param(tu::kTimeDiv), 3, kNone});
    // Each add recomputes the result; allOf is in force before any combine.
    EXPECT_TRUE(logic.isTrue());
    logic.add({ConditionType::equal, bench.param(tu::kEnabled), 1, kNone});
    EXPECT_FALSE(logic.isTrue());
    logic.combine(SubconditionOp::anyOf);
    EXPECT_TRUE(logic.isTrue());
    // A change of a condition parameter, from the host, recomputes.
    logic.combine(SubconditionOp::allOf);
    bench.param(tu::kEnabled)->setFromHost(1);
    EXPECT_TRUE(logic.isTrue());
    // setFromHost takes a normalised value, so 1 is the top of kTimeDiv's 2..6 range.
    bench.param(tu::kTimeDiv)->setFromHost(1); // 6
    EXPECT_FALSE(logic.isTrue());
}

TEST(CondLogic, ForcingABoolConditionTurnsItOnAndRedrawsTheOwner) {
    WidgetBench bench;
    tu::CallLog calls;
    auto* owner = bench.add<tu::RecordingElement>(mivra::box2i(5, 5, 25, 25), &calls, "owner");
    setPlain(bench, tu::kEnabled, 0);
    CondLogic logic(owner);
    logic.add({ConditionType::equal, bench.param(tu::kEnabled), 1, kNone});
    EXPECT_FALSE(logic.isTrue());
    // Clears earlier dirt so the later check sees only the redraw that forceEnable causes.
    bench.pullDirty();
    logic.forceEnable();
    EXPECT_TRUE(logic.isTrue());
    EXPECT_EQ(bench.hostLog(), (std::vector<std::string>{"begin 0", "automate 0 1", "end 0"}));
    EXPECT_TRUE(bench.pullDirty()) << "the owner is redrawn";
}

TEST(CondLogic, AThirteenthConditionAndOtherParameterKindsStop) {
    WidgetBench bench;
    CondLogic logic(nullptr);
    // Fills all 12 places with conditions that need no parameter.
    for (int i = 0; i < CondLogic::kMaxConditions; ++i) logic.add({ConditionType::alwaysTrue, nullptr, 0, kNone});
    EXPECT_DEATH(logic.add({ConditionType::alwaysTrue, nullptr, 0, kNone}), "more than 12");
    CondLogic other(nullptr);
    // A comparison condition on a parameter that is none of the accepted kinds, here null, also
    // dies.
    EXPECT_DEATH(other.add({ConditionType::equal, nullptr, 0, kNone}), "another kind");
}

// Two slots carried by a recording element.
struct TwoSlots : ::testing::Test {
    // The members are initialised in order: owner needs the bench, the holder needs owner, and
    // slots refers into holder.
    WidgetBench bench;
    tu::CallLog calls;
    tu::RecordingElement* owner = bench.add<tu::RecordingElement>(mivra::box2i(5, 5, 25, 25), &calls, "owner");
    SlotHolder holder{owner};
    TwoSlotConditions& slots = holder.slots;
};

TEST_F(TwoSlots, EveryUsedSlotMustMatchAndFreeSlotsDoNotCount) {
    setPlain(bench, tu::kQuality, 1);
    setPlain(bench, tu::kEnabled, 1);
    // -1 until a slot is added and a result computed.
    EXPECT_EQ(slots.state(), -1);
    slots.add(bench.param(tu::kQuality), 1);
    EXPECT_TRUE(slots.isEnabled()) << "one slot used, and it matches";
    slots.add(bench.param(tu::kEnabled), 0);
    EXPECT_FALSE(slots.isEnabled());
    EXPECT_DEATH(slots.add(bench.param(tu::kTimeDiv), 3), "third");
    // A fresh holder is used so this death comes from the parameter kind, not from a third slot.
    EXPECT_DEATH(SlotHolder(owner).slots.add(bench.param(tu::kPitch), 0), "not an integer or a bool");
    bench.param(tu::kEnabled)->setFromHost(0);
    // Switching kEnabled off makes its slot, which wants 0, match as well.
    EXPECT_TRUE(slots.isEnabled()) << "a host change recomputes";
}

TEST_F(TwoSlots, TwoSlotsOnOneParameterWithTwoValuesNeverHoldAndEnableSetsBoth) {
    setPlain(bench, tu::kTimeDiv, 3);
    slots.add(bench.param(tu::kTimeDiv), 4);
    slots.add(bench.param(tu::kTimeDiv), 5);
    EXPECT_FALSE(slots.isEnabled());
    slots.enableAll();
    // First to 4 (normalised 0.5), then to 5 (0.75), each a gesture of its own.
    EXPECT_EQ(bench.hostLog(),
              (std::vector<std::string>{"begin 4", "automate 4 0.5", "end 4", "begin 4", "automate 4 0.75", "end 4"}));
    // Slots are enabled in the order they were added, so the later one decides the final value.
    EXPECT_EQ(bench.client().intParam(tu::kTimeDiv).value(), 5);
}

TEST_F(TwoSlots, EnablingLeavesSatisfiedSlotsAlone) {
    setPlain(bench, tu::kQuality, 1);
    setPlain(bench, tu::kEnabled, 0);
    slots.add(bench.param(tu::kQuality), 1);
    slots.add(bench.param(tu::kEnabled), 1);
    slots.enableAll();
    // The quality slot already holds, so only the kEnabled slot gets a gesture.
    EXPECT_EQ(bench.hostLog(), (std::vector<std::string>{"begin 0", "automate 0 1", "end 0"}));
}

// A host switches "Enabled" on at the moment a holder starts listening to it, after the
// condition is stored and before the registration: the holder's result must show the switch (a
// result computed before registering would keep the old value until the next change).
mivra::Parameter* switchedOnWhileListening = nullptr;

// Installed as beforeConditionListening; it switches on only the parameter the hook names and
// ignores all others.
void switchOnFromHost(mivra::Parameter* p) {
    if (p == switchedOnWhileListening) p->setFromHost(1);
}

struct SwitchOnWhileListening {
    explicit SwitchOnWhileListening(mivra::Parameter* p) {
        switchedOnWhileListening = p;
        beforeConditionListening = switchOnFromHost;
    }
    // Clears the hook and the global pointer so later holders and tests run without it.
    ~SwitchOnWhileListening() {
        beforeConditionListening = nullptr;
        switchedOnWhileListening = nullptr;
    }
};

TEST(ConditionListening, AHostChangeAsAHolderStartsListeningIsNotLost) {
    for (const char* holder : {"CondLogic", "two slots"}) {
        WidgetBench bench;
        tu::CallLog calls;
        auto* owner = bench.add<tu::RecordingElement>(mivra::box2i(5, 5, 25, 25), &calls, "owner");
        setPlain(bench, tu::kEnabled, 0);
        mivra::Parameter* enabled = bench.param(tu::kEnabled);
        CondLogic logic(owner);
        SlotHolder slots(owner);
        // The first letter of the label selects the holder under test.
        auto holds = [&] { return holder[0] == 'C' ? logic.isTrue() : slots.slots.isEnabled(); };
        {
            // The inner scope removes the hook before the checks, so later host changes go through
            // normal listening only.
            SwitchOnWhileListening hook(enabled);
            if (holder[0] == 'C')
                logic.add({ConditionType::equal, enabled, 1, kNone});
            else
                slots.slots.add(enabled, 1);
        }
        EXPECT_TRUE(bench.client().boolParam(tu::kEnabled).value()) << holder;
        EXPECT_TRUE(holds()) << holder;
        // A change after the add must still reach the holder, which shows the registration took
        // place.
        enabled->setFromHost(0); // and it listens from then on
        EXPECT_FALSE(holds()) << holder;
    }
}

} // namespace
} // namespace velmor
