// The push-button radio and the tab bar: which value a click selects and what the host hears,
// hover and its dirtying, the press animation, the emission and depth written over the buttons,
// and the tab bar's groups of widgets.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "mivra/wren/scriptexport.h"
#include "tests/mivra/pbrwidgets/widgetbench.h"
#include "velmor/gui/pushradio.h"
#include "velmor/gui/tabbar.h"

namespace velmor {
namespace {

using mivra::box2i;
using mivra::RGBA;
using mivra::testutil::WidgetBench;
namespace tu = mivra::testutil;

// A row of 14-pixel buttons one pixel apart at (100, 50), as the editor lays out "Time Div".
constexpr box2i kRow(100, 50, 175, 64);
const std::vector<box2i> kFive = {box2i(0, 0, 14, 14), box2i(15, 0, 29, 14), box2i(30, 0, 44, 14),
                                  box2i(45, 0, 59, 14), box2i(60, 0, 74, 14)};
const std::vector<box2i> kTwo = {kFive[0], kFive[1]};

// The centre of button k in UI coordinates.
int buttonX(int k) { return kRow.minX + 15 * k + 7; }
constexpr int kButtonY = kRow.minY + 7;

UIPushRadio* radio(WidgetBench& b, int param, const std::vector<box2i>& boxes, bool withEnabler = false) {
    auto* enabler = withEnabler ? &b.client().boolParam(tu::kEnabled) : nullptr;
    auto* r = b.add<UIPushRadio>(kRow, b.param(param), enabler);
    EXPECT_TRUE(r->setButtonsPositions(boxes));
    return r;
}

void click(WidgetBench& b, int x, int y = kButtonY, mivra::MouseState state = {}) {
    b.press(x, y, state);
    b.release();
}

// Settles the press animation (one-second ticks leave exp(-30) of the way).
void settle(UIPushRadio* r) {
    for (int i = 0; i < 3; ++i) r->onAnimate(1.0, 0.0);
}

using Log = std::vector<std::string>;

TEST(PushRadio, ClicksSelectValuesAsOneGestureEach) {
    const struct {
        const char* name;
        int param;
        const std::vector<box2i>* boxes;
        bool toggleIfTwoItems;
        int button;
        mivra::MouseState state;
        int expectedValue;
        Log expectedLog;
    } cases[] = {
        // "Time Div" is 2..6: button 2 is value 4, normalised 0.5.
        {"integer", tu::kTimeDiv, &kFive, true, 2, {}, 4, {"begin 4", "automate 4 0.5", "end 4"}},
        // Alt sets the default (3) whatever the button.
        {"alt", tu::kTimeDiv, &kFive, true, 4, tu::withAlt(), 3, {"begin 4", "automate 4 0.25", "end 4"}},
        // A bool parameter (on): its lit button 1 selects the other one.
        {"toggle", tu::kEnabled, &kTwo, true, 1, {}, 0, {"begin 0", "automate 0 0", "end 0"}},
        // Without the toggle the lit button sets the same value again: still one gesture.
        {"no toggle", tu::kEnabled, &kTwo, false, 1, {}, 1, {"begin 0", "automate 0 1", "end 0"}},
        {"bool off", tu::kEnabled, &kTwo, false, 0, {}, 0, {"begin 0", "automate 0 0", "end 0"}},
        // More buttons than values: the value is clamped to the range.
        {"beyond", tu::kQuality, &kFive, true, 4, {}, 2, {"begin 3", "automate 3 1", "end 3"}},
    };
    for (const auto& c : cases) {
        WidgetBench b;
        UIPushRadio* r = radio(b, c.param, *c.boxes);
        r->toggleIfTwoItems = c.toggleIfTwoItems;
        click(b, buttonX(c.button), kButtonY, c.state);
        EXPECT_EQ(mivra::readPlainParamValue(b.param(c.param)), c.expectedValue) << c.name;
        EXPECT_EQ(b.hostLog(), c.expectedLog) << c.name;
    }
}

TEST(PushRadio, AltStoresTheClickedItemUntilTheParameterIsReadAgain) {
    WidgetBench b;
    UIPushRadio* r = radio(b, tu::kTimeDiv, kFive);
    click(b, buttonX(4), kButtonY, tu::withAlt());
    EXPECT_EQ(r->selectedItem(), 4);
    EXPECT_EQ(r->currentValue(), 1); // the default 3, item 1
    EXPECT_EQ(r->selectedItem(), 1);
}

TEST(PushRadio, ClicksBetweenOrBeyondButtonsAreNotHandled) {
    WidgetBench b;
    UIPushRadio* r = radio(b, tu::kTimeDiv, kFive);
    r->toggleIfTwoItems = true;
    // The one-pixel gap after button 0, and the widget's last column (past button 4).
    for (int x : {kRow.minX + 14, kRow.maxX - 1}) {
        EXPECT_FALSE(b.press(x, kButtonY)) << x;
        b.release();
    }
    EXPECT_TRUE(b.hostLog().empty());
    EXPECT_EQ(b.client().intParam(tu::kTimeDiv).value(), 3);
}

TEST(PushRadio, WithoutButtonsNothingIsHitDrawnOrAnimated) {
    WidgetBench b;
    auto* r = b.add<UIPushRadio>(kRow, b.param(tu::kTimeDiv), nullptr);
    EXPECT_FALSE(b.press(buttonX(1), kButtonY));
    b.pullDirty();
    r->onAnimate(1.0, 0.0);
    EXPECT_FALSE(b.pullDirty());
    EXPECT_TRUE(r->pressAmounts().empty());
    b.draw(r);
    EXPECT_EQ(b.diffuse.pixel(buttonX(1), kButtonY), WidgetBench::kBackgroundDiffuse);
    EXPECT_EQ(b.depth.pixel(buttonX(1), kButtonY), WidgetBench::kBackgroundDepth);
}

TEST(PushRadio, ButtonPositions) {
    WidgetBench b;
    UIPushRadio* r = radio(b, tu::kTimeDiv, kFive);
    EXPECT_EQ(r->pressAmounts().size(), 5u);
    b.pullDirty();
    // Equal rectangles again: nothing is dirtied.
    EXPECT_TRUE(r->setButtonsPositions(kFive));
    EXPECT_FALSE(b.pullDirty());
    // Another count is refused and changes nothing.
    EXPECT_FALSE(r->setButtonsPositions(kTwo));
    EXPECT_FALSE(b.pullDirty());
    EXPECT_EQ(r->buttons().size(), 5u);
    // Moved buttons dirty the whole widget.
    std::vector<box2i> moved = kFive;
    moved[4] = box2i(60, 0, 90, 20);
    EXPECT_TRUE(r->setButtonsPositions(moved));
    EXPECT_TRUE(b.pullDirty());
    // The cut copies stop at the widget's size (75 × 14); the hit test keeps the whole button.
    EXPECT_EQ(r->clampedButtons()[4], box2i(60, 0, 75, 14));
    EXPECT_EQ(r->buttons()[4], box2i(60, 0, 90, 20));
    // A new position recuts them.
    r->setPosition(box2i(100, 50, 180, 70));
    EXPECT_EQ(r->clampedButtons()[4], box2i(60, 0, 80, 20));
}

TEST(PushRadio, HoverDirtiesTheNewButtonThenTheOld) {
    WidgetBench b;
    UIPushRadio* r = radio(b, tu::kTimeDiv, kFive);
    b.moveTo(buttonX(0), kButtonY);
    EXPECT_EQ(r->hoveredItem(), 0);
    b.pullDirty();
    b.moveTo(buttonX(3), kButtonY);
    EXPECT_EQ(r->hoveredItem(), 3);
    mivra::Vec<box2i> dirty;
    b.context().dirtyListPBR.pullAllRectangles(dirty);
    ASSERT_EQ(dirty.length(), 2u);
    EXPECT_EQ(dirty[0], kFive[3].translate(kRow.minX, kRow.minY));
    EXPECT_EQ(dirty[1], kFive[0].translate(kRow.minX, kRow.minY));
    // Moving within the same button dirties nothing.
    b.moveTo(buttonX(3) + 2, kButtonY);
    EXPECT_FALSE(b.pullDirty());
    // Leaving forgets the hovered button.
    r->onMouseExit();
    EXPECT_EQ(r->hoveredItem(), -1);
    EXPECT_TRUE(b.pullDirty());
}

TEST(PushRadio, AHostChangeMovesThePressAnimation) {
    WidgetBench b;
    UIPushRadio* r = radio(b, tu::kTimeDiv, kFive);
    settle(r);
    EXPECT_EQ(r->pressAmounts()[1], 1.0f); // the default 3
    b.pullDirty();
    b.param(tu::kTimeDiv)->setFromHost(0.75); // 5: item 3
    EXPECT_TRUE(b.pullDirty());
    // A tick of 1/60 s at 30/s keeps exp(-0.5) of the way.
    r->onAnimate(1.0 / 60, 0.0);
    EXPECT_FLOAT_EQ(r->pressAmounts()[3], 0.39346934f);
    EXPECT_FLOAT_EQ(r->pressAmounts()[1], 0.60653066f);
    EXPECT_EQ(r->pressAmounts()[0], 0.0f);
    mivra::Vec<box2i> dirty;
    b.context().dirtyListPBR.pullAllRectangles(dirty);
    ASSERT_EQ(dirty.length(), 2u); // the buttons that moved, in item order
    EXPECT_EQ(dirty[0], kFive[1].translate(kRow.minX, kRow.minY));
    EXPECT_EQ(dirty[1], kFive[3].translate(kRow.minX, kRow.minY));
    // The glow follows at the next drawing.
    b.draw(r);
    EXPECT_EQ(b.diffuse.pixel(buttonX(3), kButtonY).a, 60);
    EXPECT_EQ(b.diffuse.pixel(buttonX(1), kButtonY).a, WidgetBench::kBackgroundDiffuse.a);
    // Settled, a tick changes nothing and dirties nothing.
    settle(r);
    b.pullDirty();
    r->onAnimate(1.0 / 60, 0.0);
    EXPECT_FALSE(b.pullDirty());
}

TEST(PushRadio, PressedButtonsMoveTheDepthIn16BitsWrappingAround) {
    const struct {
        int32_t depthOffset;
        uint16_t expected; // over the background depth 1000
        const char* why;
    } cases[] = {
        {-500, 500, "dent"},
        {-40000, 26536, "1000 - 40000 + 65536: below 0 wraps to the top"},
        {65000, 464, "1000 + 65000 - 65536: above 65535 wraps to the bottom"},
        {-70000, 62072, "1000 - 70000 + 2 x 65536: the whole offset, not one cut to 16 bits"},
        {0, 1000, "no offset"},
    };
    for (const auto& c : cases) {
        WidgetBench b;
        UIPushRadio* r = radio(b, tu::kTimeDiv, kFive);
        r->depthOffset = c.depthOffset;
        settle(r);
        b.draw(r);
        EXPECT_EQ(b.depth.pixel(buttonX(1), kButtonY).l, c.expected) << c.why;
        // Only the selected button's own pixels move.
        EXPECT_EQ(b.depth.pixel(kRow.minX + 14, kButtonY), WidgetBench::kBackgroundDepth) << c.why;
        EXPECT_EQ(b.depth.pixel(buttonX(2), kButtonY), WidgetBench::kBackgroundDepth) << c.why;
    }
}

TEST(PushRadio, HalfPressedDepthIsTruncatedTowardZero) {
    WidgetBench b;
    UIPushRadio* r = radio(b, tu::kTimeDiv, kFive);
    r->depthOffset = -999;
    r->onAnimate(std::log(2.0) / 30, 0.0); // half the way: press 0.5
    ASSERT_FLOAT_EQ(r->pressAmounts()[1], 0.5f);
    b.draw(r);
    // -999 × 0.5 = -499.5, truncated to -499.
    EXPECT_EQ(b.depth.pixel(buttonX(1), kButtonY).l, 501);
}

TEST(PushRadio, EmissionOverTheButtons) {
    constexpr int kBg = WidgetBench::kBackgroundDiffuse.a;
    const struct {
        const char* name;
        bool enablerOn;
        bool enableSectionOnUse;
        uint8_t emissiveSelectedDisabled;
        int selected;  // expected alpha over the selected button (item 1)
        int hovered;   // over the hovered button (item 3)
    } cases[] = {
        {"enabled", true, false, 0, 60, 20},
        {"disabled", false, false, 0, kBg, kBg},
        {"disabled with its own emission", false, false, 80, 80, kBg},
        {"disabled, enabled on use", false, true, 0, kBg, 20},
    };
    for (const auto& c : cases) {
        WidgetBench b;
        UIPushRadio* r = radio(b, tu::kTimeDiv, kFive, true);
        b.client().boolParam(tu::kEnabled).assignFromGUI(c.enablerOn);
        r->enableSectionOnUse = c.enableSectionOnUse;
        r->emissiveSelectedDisabled = c.emissiveSelectedDisabled;
        b.moveTo(buttonX(3), kButtonY);
        b.draw(r);
        EXPECT_EQ(b.diffuse.pixel(buttonX(1), kButtonY).a, c.selected) << c.name;
        EXPECT_EQ(b.diffuse.pixel(buttonX(3), kButtonY).a, c.hovered) << c.name;
        EXPECT_EQ(b.diffuse.pixel(buttonX(0), kButtonY).a, kBg) << c.name;
        // Only the emission is written: colours and material stay the picture's.
        const RGBA p = b.diffuse.pixel(buttonX(1), kButtonY);
        EXPECT_EQ((RGBA{p.r, p.g, p.b, 40}), WidgetBench::kBackgroundDiffuse) << c.name;
        EXPECT_EQ(b.material.pixel(buttonX(1), kButtonY), WidgetBench::kBackgroundMaterial) << c.name;
    }
}

TEST(PushRadio, TheHoveredButtonGlowsOnlyWhileTheMouseIsOverTheWidget) {
    WidgetBench b;
    UIPushRadio* r = radio(b, tu::kTimeDiv, kFive);
    b.add<mivra::UIElement>(box2i(0, 0, 20, 20), 0u);
    b.moveTo(buttonX(3), kButtonY);
    b.moveTo(10, 10); // onto another element: the radio stops being the one under the mouse
    ASSERT_NE(b.context().hovered, r);
    b.draw(r);
    EXPECT_EQ(b.diffuse.pixel(buttonX(3), kButtonY).a, WidgetBench::kBackgroundDiffuse.a);
}

TEST(PushRadio, DrawingInPiecesEqualsDrawingWhole) {
    WidgetBench whole, pieces;
    UIPushRadio* w = radio(whole, tu::kTimeDiv, kFive);
    UIPushRadio* p = radio(pieces, tu::kTimeDiv, kFive);
    for (UIPushRadio* r : {w, p}) {
        r->depthOffset = -700;
        r->onAnimate(0.02, 0.0);
    }
    whole.draw(w);
    for (const box2i& a : {box2i(100, 50, 120, 57), box2i(120, 50, 175, 57), box2i(100, 57, 175, 64)}) pieces.draw(p, a);
    for (int y = kRow.minY; y < kRow.maxY; ++y)
        for (int x = kRow.minX; x < kRow.maxX; ++x) {
            ASSERT_EQ(whole.diffuse.pixel(x, y), pieces.diffuse.pixel(x, y)) << x << "," << y;
            ASSERT_EQ(whole.depth.pixel(x, y), pieces.depth.pixel(x, y)) << x << "," << y;
        }
}

TEST(PushRadio, SectionSwitchedOnFirstWhenEnabledOnUse) {
    const struct {
        const char* name;
        bool enableSectionOnUse;
        bool enablerAfter;
        Log expectedLog;
    } cases[] = {
        {"enable on use", true, true, {"begin 0", "automate 0 1", "end 0", "begin 4", "automate 4 0.5", "end 4"}},
        {"left off", false, false, {"begin 4", "automate 4 0.5", "end 4"}},
    };
    for (const auto& c : cases) {
        WidgetBench b;
        UIPushRadio* r = radio(b, tu::kTimeDiv, kFive, true);
        b.client().boolParam(tu::kEnabled).assignFromGUI(false);
        b.hostLog().clear();
        r->enableSectionOnUse = c.enableSectionOnUse;
        EXPECT_FALSE(r->isEnabled()) << c.name;
        click(b, buttonX(2));
        EXPECT_EQ(b.client().intParam(tu::kTimeDiv).value(), 4) << c.name;
        EXPECT_EQ(b.client().boolParam(tu::kEnabled).value(), c.enablerAfter) << c.name;
        EXPECT_EQ(b.hostLog(), c.expectedLog) << c.name;
    }
}

TEST(PushRadio, ConditionsDecideTheLookAndAreMetOnUse) {
    WidgetBench b;
    UIPushRadio* r = radio(b, tu::kTimeDiv, kFive);
    EXPECT_TRUE(r->isEnabled()); // no conditions
    r->addCondition(b.param(tu::kQuality), 2);
    EXPECT_FALSE(r->isEnabled());
    b.draw(r);
    EXPECT_EQ(b.diffuse.pixel(buttonX(1), kButtonY).a, WidgetBench::kBackgroundDiffuse.a);
    // A change of the condition's parameter (on any thread) recomputes and dirties.
    b.pullDirty();
    b.param(tu::kQuality)->setFromHost(1.0);
    EXPECT_TRUE(r->isEnabled());
    EXPECT_TRUE(b.pullDirty());
    b.param(tu::kQuality)->setFromHost(0.0);
    // A click with enableSectionOnUse sets the value, then meets the condition in its own gesture.
    r->enableSectionOnUse = true;
    click(b, buttonX(0));
    EXPECT_EQ(b.hostLog(), (Log{"begin 4", "automate 4 0", "end 4", "begin 3", "automate 3 1", "end 3"}));
    EXPECT_TRUE(r->isEnabled());
}

TEST(PushRadio, BoundOnlyToIntegerAndBoolParameters) {
    WidgetBench b;
    EXPECT_DEATH(b.add<UIPushRadio>(kRow, b.param(tu::kPitch), nullptr), "UIPushRadio");
}

TEST(TabBar, ShowsTheWidgetsOfTheSelectedTab) {
    WidgetBench b;
    auto* bar = b.add<UITabBar>(kRow, 3);
    bar->setButtonsPositions({kFive.data(), 3});
    auto page = [&](int x) { return b.add<mivra::UIElement>(box2i(x, 100, x + 20, 120), mivra::UIElement::drawsPBR); };
    mivra::UIElement* first = page(0);
    mivra::UIElement* second = page(30);
    mivra::UIElement* thirdA = page(60);
    mivra::UIElement* thirdB = page(90);
    bar->addWidget(first, 0);
    bar->addWidget(second, 1);
    bar->addWidget(thirdA, 2);
    bar->addWidget(thirdB, 2);
    auto shown = [&] {
        return std::vector<bool>{first->isEffectivelyVisible(), second->isEffectivelyVisible(),
                                 thirdA->isEffectivelyVisible(), thirdB->isEffectivelyVisible()};
    };
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, false, false}));
    b.pullDirty();
    EXPECT_TRUE(b.press(buttonX(2), kButtonY));
    b.release();
    EXPECT_EQ(bar->selectedItem(), 2);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, true, true}));
    EXPECT_TRUE(b.pullDirty()); // the pages that appeared and went
    // No parameter: the host hears nothing, and the bar keeps its own selection.
    EXPECT_TRUE(b.hostLog().empty());
    EXPECT_EQ(bar->currentValue(), 2);
    // The selected tab is pressed in.
    settle(bar);
    EXPECT_EQ(bar->pressAmounts()[2], 1.0f);
    EXPECT_EQ(bar->pressAmounts()[0], 0.0f);
}

TEST(PushRadio, ScriptExportTable) {
    mivra::ScriptExportRegistry registry;
    registry.registerClass<UIPushRadio>();
    ASSERT_EQ(registry.size(), 1u);
    EXPECT_EQ(registry[0].fullClassName(), "velmor.gui.pushradio.UIPushRadio");
    const struct {
        const char* name;
        mivra::ScriptPropertyKind kind;
    } expected[] = {
        {"emissiveMouseOver", mivra::ScriptPropertyKind::uint8},
        {"emissiveSelected", mivra::ScriptPropertyKind::uint8},
        {"emissiveSelectedDisabled", mivra::ScriptPropertyKind::uint8},
        {"depthOffset", mivra::ScriptPropertyKind::int32},
        {"animationTimeConstant", mivra::ScriptPropertyKind::float64},
        {"enableSectionOnUse", mivra::ScriptPropertyKind::boolean},
        {"toggleIfTwoItems", mivra::ScriptPropertyKind::boolean},
    };
    const auto props = registry[0].properties();
    ASSERT_EQ(props.size(), std::size(expected));
    for (size_t i = 0; i < props.size(); ++i) {
        EXPECT_EQ(props[i].name, expected[i].name) << i;
        EXPECT_EQ(props[i].kind, expected[i].kind) << expected[i].name;
    }
    // The defaults scripts start from.
    WidgetBench b;
    UIPushRadio* r = radio(b, tu::kTimeDiv, kFive);
    EXPECT_EQ(r->emissiveMouseOver, 20);
    EXPECT_EQ(r->emissiveSelected, 60);
    EXPECT_EQ(r->emissiveSelectedDisabled, 0);
    EXPECT_EQ(r->depthOffset, -40000);
    EXPECT_EQ(r->animationTimeConstant, 30.0);
    EXPECT_FALSE(r->enableSectionOnUse);
    EXPECT_TRUE(r->toggleIfTwoItems);
}

TEST(PushRadio, OnlyExactlyTwoItemsToggleOnTheLitButton) {
    mivra::IntegerParameter two{0, "Two", "", 0, 1, 0}; // outlives the widget
    const struct {
        const char* name;
        mivra::Parameter* (*param)(WidgetBench&, mivra::IntegerParameter&);
        int litButton;
        int expectedValue;
    } cases[] = {
        // "Quality" has three items (0 to 2, at 1): the lit button sets 1 again.
        {"three items", [](WidgetBench& b, mivra::IntegerParameter&) { return b.param(tu::kQuality); }, 1, 1},
        // An integer of two items (0 or 1, at 0): the lit button selects the other one.
        {"two integer items", [](WidgetBench&, mivra::IntegerParameter& p) -> mivra::Parameter* { return &p; }, 0, 1},
    };
    for (const auto& c : cases) {
        WidgetBench b;
        mivra::Parameter* p = c.param(b, two);
        auto* r = b.add<UIPushRadio>(kRow, p, nullptr);
        ASSERT_TRUE(r->setButtonsPositions(std::vector<box2i>(kFive.begin(), kFive.begin() + r->numItems())));
        ASSERT_TRUE(r->toggleIfTwoItems);
        click(b, buttonX(c.litButton));
        EXPECT_EQ(mivra::readPlainParamValue(p), c.expectedValue) << c.name;
    }
}

// The selected button under the mouse of a disabled radio that a click would enable: the
// disabled selection's own emission, or nothing when it is 0; never the hover glow, which is
// for the other buttons.
TEST(PushRadio, TheSelectedButtonHoveredWhileDisabledShowsOnlyItsDisabledEmission) {
    constexpr int kBg = WidgetBench::kBackgroundDiffuse.a;
    for (const uint8_t disabledEmission : {uint8_t(0), uint8_t(80)}) {
        WidgetBench b;
        UIPushRadio* r = radio(b, tu::kTimeDiv, kFive, true);
        b.client().boolParam(tu::kEnabled).assignFromGUI(false);
        r->enableSectionOnUse = true;
        r->emissiveSelectedDisabled = disabledEmission;
        ASSERT_EQ(r->currentValue(), 1); // "Time Div" at its default 3
        b.moveTo(buttonX(1), kButtonY);
        ASSERT_EQ(r->hoveredItem(), 1);
        b.draw(r);
        EXPECT_EQ(b.diffuse.pixel(buttonX(1), kButtonY).a, disabledEmission == 0 ? kBg : disabledEmission)
            << "emissiveSelectedDisabled " << int(disabledEmission);
    }
}

// The last button reaches past a widget 65 wide: a point beyond the widget's edge still hits it
// (the given rectangle), while its redraw stays within the widget (the cut rectangle).
TEST(PushRadio, HitsUseTheGivenRectanglesAndRedrawsTheCutOnes) {
    WidgetBench b;
    auto* r = b.add<UIPushRadio>(box2i(100, 50, 165, 64), b.param(tu::kTimeDiv), nullptr);
    ASSERT_TRUE(r->setButtonsPositions(kFive));
    ASSERT_EQ(r->clampedButtons()[4], box2i(60, 0, 65, 14));
    b.pullDirty();
    r->onMouseMove(70, 7, 0, 0, {});
    EXPECT_EQ(r->hoveredItem(), 4);
    mivra::Vec<box2i> dirty;
    b.context().dirtyListPBR.pullAllRectangles(dirty);
    ASSERT_EQ(dirty.length(), 1u);
    EXPECT_EQ(dirty[0], box2i(160, 50, 165, 64));
    EXPECT_EQ(r->onMouseClick(70, 7, mivra::MouseButton::left, false, {}), mivra::Click::handledStartDrag);
    EXPECT_EQ(b.client().intParam(tu::kTimeDiv).value(), 6);
}

} // namespace
} // namespace velmor
