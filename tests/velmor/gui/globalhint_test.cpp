// The global hint: which changes and hovers it shows and for how long, the texts it makes (one
// parameter or a pair, separators, cuts), the timed error message, where the text is drawn, and
// that the listener path allocates nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mivra/core/nogc.h"
#include "mivra/pbrwidgets/parambinding.h"
#include "mivra/wren/scriptexport.h"
#include "tests/mivra/pbrwidgets/widgetbench.h"
#include "tests/support/allocationcounter.h"
#include "tools/assets/editorfont.h"
#include "velmor/gui/globalhint.h"

namespace velmor {
namespace {

using mivra::box2i;
using mivra::RGBA;
using mivra::testutil::WidgetBench;
namespace tu = mivra::testutil;

// The area's centre is (250, 315), the anchor the drawing tests measure from: x is (100 + 400) / 2
// and y is (300 + 330) / 2.
constexpr box2i kArea(100, 300, 400, 330);
// One 60 Hz frame. 240 of these make the hint's default 4 s hold.
constexpr double kTick = 1.0 / 60;

struct HintBench {
    // The font is declared before the bench, so it is destroyed after the bench and the hint the
    // bench holds.
    mivra::Font font{plugin::editorFont()};
    WidgetBench b;
    // The hint follows every test parameter, in index order.
    UIGlobalHint* hint =
        b.add<UIGlobalHint>(kArea, std::span<Parameter* const>(b.client().params(), tu::kNumTestParams), font);

    // What the hint shows after the next tick ("" when nothing).
    std::string shown() {
        // Each reading first advances one tick, so changes made since the last call are picked up
        // before the text is copied.
        hint->onAnimate(kTick, 0);
        char text[UIGlobalHint::kTextBytes];
        bool error;
        // copyShownText returns the byte count it wrote. The error flag is not checked here.
        return std::string(text, hint->copyShownText(text, &error));
    }
    // A drag of `param` to the normalised values, as one gesture.
    void drag(int param, std::vector<double> values) {
        Parameter* p = b.param(param);
        // begin, set, end make one GUI gesture. The values are normalised, so for Pitch 0.75 reads
        // 12.00st, as in the cases below.
        p->beginParamEdit();
        for (double v : values) mivra::setParamFromGUINormalized(p, v);
        p->endParamEdit();
    }
};

TEST(GlobalHint, HostAutomationAloneNeverShows) {
    HintBench h;
    h.b.param(tu::kPitch)->setFromHost(0.75);
    h.b.param(tu::kOutGain)->setFromHost(0.25);
    // These changes come from the host, outside any GUI gesture, so nothing shows.
    EXPECT_EQ(h.shown(), "");
    EXPECT_FALSE(h.hint->isTextVisible());
}

TEST(GlobalHint, ADragShowsNameValueAndUnit) {
    const struct {
        int param;
        double normalized;
        bool spaceSeparator;
        const char* expected;
    } cases[] = {
        {tu::kPitch, 0.75, false, "Pitch = 12.00st"},
        {tu::kPitch, 0.75, true, "Pitch = 12.00 st"},
        {tu::kOutGain, 0.25, false, "Out Gain = -9.0dB"},
        // No unit: no space even when asked for one.
        {tu::kTimeDiv, 0.5, true, "Time Div = 4"},
        {tu::kQuality, 1.0, false, "Quality = MAX"},
    };
    // A fresh bench per case keeps each case's text apart from the last one's hold.
    for (const auto& c : cases) {
        HintBench h;
        h.hint->spaceSeparator = c.spaceSeparator;
        h.drag(c.param, {c.normalized});
        EXPECT_EQ(h.shown(), c.expected);
        EXPECT_TRUE(h.hint->isTextVisible()) << c.expected;
    }
}

TEST(GlobalHint, ChangesOutsideGesturesOrWithShowDraggedOffAreNotShown) {
    HintBench h;
    h.hint->showDragged = false;
    h.drag(tu::kPitch, {0.75});
    // With showDragged off, even the user's own drag shows nothing.
    EXPECT_EQ(h.shown(), "");
    // A host change during the user's gesture of another parameter is not shown either.
    h.hint->showDragged = true;
    h.b.param(tu::kPitch)->beginParamEdit();
    // A host change to Out Gain while only Pitch is in a gesture stays hidden. The hint follows
    // the gesture's own parameters only.
    h.b.param(tu::kOutGain)->setFromHost(0.5);
    EXPECT_EQ(h.shown(), "");
    h.b.param(tu::kPitch)->endParamEdit();
}

TEST(GlobalHint, TwoParametersOfOneGestureShowAsAPairLastChangedFirst) {
    HintBench h;
    Parameter* x = h.b.param(tu::kPitch);
    Parameter* y = h.b.param(tu::kOutGain);
    x->beginParamEdit();
    y->beginParamEdit();
    mivra::setParamFromGUINormalized(y, 0.5);
    mivra::setParamFromGUINormalized(x, 0.75);
    // Pitch changed last, so it comes first. Three spaces separate the two halves.
    EXPECT_EQ(h.shown(), "Pitch = 12.00st   Out Gain = 0.0dB");
    mivra::setParamFromGUINormalized(y, 0.75);
    EXPECT_EQ(h.shown(), "Out Gain = 9.0dB   Pitch = 12.00st");
    // Only the same one changes again: it stays first.
    mivra::setParamFromGUINormalized(y, 1.0);
    EXPECT_EQ(h.shown(), "Out Gain = 18.0dB   Pitch = 12.00st");
    // Once the other's gesture ended, it shows alone.
    x->endParamEdit();
    // After x's gesture ended, y shows alone. In the last three lines Out Gain reads 0.0, 9.0 and
    // 18.0 dB at 0.5, 0.75 and 1.0.
    mivra::setParamFromGUINormalized(y, 0.5);
    EXPECT_EQ(h.shown(), "Out Gain = 0.0dB");
    y->endParamEdit();
}

TEST(GlobalHint, BothHalvesOfAPairTakeTheFirstOnesSeparator) {
    const struct {
        int first, second;
        const char* expected;
    } cases[] = {
        {tu::kTimeDiv, tu::kPitch, "Time Div = 4   Pitch = 12.00st"},
        {tu::kPitch, tu::kTimeDiv, "Pitch = 12.00 st   Time Div = 4 "},
    };
    for (const auto& c : cases) {
        HintBench h;
        h.hint->spaceSeparator = true;
        Parameter* first = h.b.param(c.first);
        Parameter* second = h.b.param(c.second);
        first->beginParamEdit();
        second->beginParamEdit();
        mivra::setParamFromGUINormalized(h.b.param(tu::kTimeDiv), 0.5);
        mivra::setParamFromGUINormalized(h.b.param(tu::kPitch), 0.75);
        // When Time Div is meant to lead, it is changed again so it becomes the last changed. Its
        // separator then holds for both halves: Time Div has no unit, so no space appears before
        // "st". In the other order Pitch's space is used, which leaves a trailing space after "4".
        if (c.first == tu::kTimeDiv) mivra::setParamFromGUINormalized(first, 0.5);
        EXPECT_EQ(h.shown(), c.expected);
        first->endParamEdit();
        second->endParamEdit();
    }
}

TEST(GlobalHint, HiddenHoldDurationAfterTheLastChangeEvenDuringTheDrag) {
    HintBench h;
    Parameter* p = h.b.param(tu::kPitch);
    p->beginParamEdit();
    mivra::setParamFromGUINormalized(p, 0.75);
    // Ticks of 0.5 s: the ninth starts 4 s after the change.
    for (int tick = 1; tick <= 8; ++tick) {
        // Eight ticks of 0.5 s add up to exactly the 4 s hold, and the text still shows.
        h.hint->onAnimate(0.5, 0);
        EXPECT_TRUE(h.hint->isTextVisible()) << tick;
    }
    // The dirty list is emptied first, so the one rectangle found after the ninth tick comes from
    // hiding the text: the whole hint area.
    h.b.pullDirty();
    h.hint->onAnimate(0.5, 0);
    EXPECT_FALSE(h.hint->isTextVisible());
    mivra::Vec<box2i> raw;
    h.b.context().dirtyListRaw.pullAllRectangles(raw);
    ASSERT_EQ(raw.length(), 1u);
    EXPECT_EQ(raw[0], kArea);
    // A new change restarts the time.
    mivra::setParamFromGUINormalized(p, 0.5);
    // A change in the same open gesture shows again at once.
    EXPECT_EQ(h.shown(), "Pitch = 0.00st");
    p->endParamEdit();
}

TEST(GlobalHint, HoverShowsForTheHoldDurationAndLeavingDoesNotHide) {
    HintBench h;
    Parameter* p = h.b.param(tu::kOutGain);
    p->beginParamHover();
    // showHovered is off by default, so this hover is ignored. The hover is started again once it
    // is turned on.
    EXPECT_EQ(h.shown(), ""); // off by default
    h.hint->showHovered = true;
    p->beginParamHover();
    EXPECT_EQ(h.shown(), "Out Gain = 0.0dB");
    p->endParamHover();
    EXPECT_EQ(h.shown(), "Out Gain = 0.0dB");
    // The two shown() calls ticked twice. Adding 238 more makes 240 ticks, about 4 s, and the text
    // still shows; four more ticks pass the hold.
    for (int i = 0; i < 238; ++i) h.hint->onAnimate(kTick, 0);
    EXPECT_TRUE(h.hint->isTextVisible());
    for (int i = 0; i < 4; ++i) h.hint->onAnimate(kTick, 0);
    EXPECT_FALSE(h.hint->isTextVisible());
}

// A parameter of no client, outliving the bench (declared before it).
struct LoneParameter {
    // A range of 0 to 1 with default 0, unit "x" and two decimals, which the cut test below prints
    // as " = 0.00x".
    explicit LoneParameter(const char* name)
        : p(mivra::mallocNew<mivra::LinearFloatParameter>(0, name, "x", 0.0, 1.0, 0.0, 2)) {}
    ~LoneParameter() { mivra::destroyFree(p); }
    mivra::LinearFloatParameter* p;
};

TEST(GlobalHint, ParametersThatAreNotAutomatableAreNeverShown) {
    LoneParameter lone("Hidden");
    mivra::Font font{plugin::editorFont()};
    WidgetBench b;
    // nonAutomatable returns the parameter to put in the hint's list in place of lone.p.
    Parameter* hidden = lone.p->nonAutomatable();
    Parameter* params[] = {b.param(tu::kPitch), hidden};
    auto* hint = b.add<UIGlobalHint>(kArea, std::span<Parameter* const>(params), font);
    hint->showHovered = true;
    hidden->beginParamHover();
    hidden->beginParamEdit();
    lone.p->setFromGUINormalized(0.5);
    hidden->endParamEdit();
    hint->onAnimate(kTick, 0);
    EXPECT_FALSE(hint->isTextVisible());
    // The parameter keeps its place in the list at index 1, yet neither its hover nor its gesture
    // changed the text.
    EXPECT_EQ(hint->positionOf(hidden), 1); // in the list, but not followed
}

TEST(GlobalHint, ErrorMessages) {
    HintBench h;
    // 0 ms stores the text without showing it.
    h.hint->displayErrorMessage("Cannot load", 0);
    EXPECT_EQ(h.shown(), "");
    EXPECT_FALSE(h.hint->isErrorShown());
    // It takes the place of the parameter text for its time, then the parameter text returns.
    h.drag(tu::kPitch, {0.75});
    // 500 ms is two 0.25 s ticks.
    h.hint->displayErrorMessage("Cannot load", 500);
    EXPECT_TRUE(h.hint->isErrorShown());
    char text[UIGlobalHint::kTextBytes];
    bool error;
    EXPECT_EQ(std::string(text, h.hint->copyShownText(text, &error)), "Cannot load");
    EXPECT_TRUE(error);
    h.hint->onAnimate(0.25, 0);
    EXPECT_TRUE(h.hint->isErrorShown());
    // The dirty list is emptied, so the single rectangle checked below comes from the error
    // ending.
    h.b.pullDirty();
    // Running out exactly at a tick ends it, and redraws.
    h.hint->onAnimate(0.25, 0);
    EXPECT_FALSE(h.hint->isErrorShown());
    mivra::Vec<box2i> raw;
    h.b.context().dirtyListRaw.pullAllRectangles(raw);
    EXPECT_EQ(raw.length(), 1u);
    // The Pitch drag's text returns, even though its hold began before the error.
    EXPECT_EQ(h.shown(), "Pitch = 12.00st");
}

TEST(GlobalHint, LongTextsAreCutOnACharacterBoundary) {
    const std::string e = "\xc3\xa9"; // two bytes
    const struct {
        std::string message;
        std::string expected;
    } cases[] = {
        {std::string(254, 'a') + e, std::string(254, 'a') + e},        // 256 bytes: fits whole
        {std::string(255, 'a') + e, std::string(255, 'a')},            // the cut would split the é
        {std::string(300, 'a'), std::string(256, 'a')},
    };
    for (const auto& c : cases) {
        HintBench h;
        h.hint->displayErrorMessage(c.message, 1000);
        char text[UIGlobalHint::kTextBytes];
        bool error;
        EXPECT_EQ(std::string(text, h.hint->copyShownText(text, &error)), c.expected) << c.message.size();
    }

    // The parameter text holds 255 bytes.
    for (const auto& [name, expected] : {std::pair{std::string(240, 'n') + e, std::string(240, 'n') + e + " = 0.00x"},
                                         std::pair{std::string(253, 'n') + e, std::string(253, 'n') + e},
                                         std::pair{std::string(254, 'n') + e, std::string(254, 'n')}}) {
        // Declared before the bench, so the parameter outlives the hint that lists it.
        LoneParameter lone(name.c_str());
        mivra::Font font{plugin::editorFont()};
        WidgetBench b;
        Parameter* p = lone.p;
        Parameter* params[] = {p};
        auto* hint = b.add<UIGlobalHint>(kArea, std::span<Parameter* const>(params), font);
        hint->showHovered = true;
        p->beginParamHover();
        hint->onAnimate(kTick, 0);
        char text[UIGlobalHint::kTextBytes];
        bool error;
        EXPECT_EQ(std::string(text, hint->copyShownText(text, &error)), expected) << name.size();
    }
}

// The hint drawn over `areas` into a cleared raw map of the UI's size.
struct DrawnHint {
    DrawnHint(UIGlobalHint* hint, std::vector<box2i> areas = {kArea}) {
        // The map is cleared to all-zero RGBA, so any non-zero pixel was written by the hint.
        map.size(576, 414);
        for (int y = 0; y < 414; ++y)
            for (int x = 0; x < 576; ++x) map.pixel(x, y) = RGBA{};
        // Each area is drawn in its own call, as separate dirty rectangles would be.
        for (const box2i& a : areas) hint->renderRaw(map.toRef(), std::span<const box2i>(&a, 1));
    }
    RGBA pixel(int x, int y) const { return map.pixel(x, y); }
    mivra::OwnedImage<RGBA> map;
};

// The rows and columns where the raw map was written.
box2i writtenArea(const DrawnHint& d) {
    // The box starts inverted (min at the far corner, max at 0), so the first written pixel sets
    // it. If nothing is written, minX stays above maxX.
    box2i area(576, 414, 0, 0);
    for (int y = 0; y < 414; ++y)
        for (int x = 0; x < 576; ++x)
            if (d.pixel(x, y) != RGBA{}) {
                area.minX = std::min(area.minX, x);
                area.minY = std::min(area.minY, y);
                area.maxX = std::max(area.maxX, x + 1);
                area.maxY = std::max(area.maxY, y + 1);
            }
    return area;
}

TEST(GlobalHint, TextSitsOnTheAnchorInItsColour) {
    HintBench h;
    // With no change yet, the hint draws nothing at its anchor.
    EXPECT_TRUE(DrawnHint(h.hint).pixel(250, 315) == RGBA{}); // hidden: nothing drawn
    h.b.param(tu::kTimeDiv)->beginParamEdit(); // "Time Div = 4": no descender
    mivra::setParamFromGUINormalized(h.b.param(tu::kTimeDiv), 0.5);
    h.hint->onAnimate(kTick, 0);

    // Centred on (250, 315) + offset, the baseline on the anchor's row.
    h.hint->textOffsetY = 5;
    const box2i centred = writtenArea(DrawnHint(h.hint));
    EXPECT_NEAR((centred.minX + centred.maxX) / 2.0, 250, 2);
    EXPECT_NEAR(centred.maxY, 320, 1);
    EXPECT_LT(centred.minY, 320 - 8);
    // Left-aligned, it starts at the anchor.
    h.hint->leftAlign = true;
    // An offset of -100 moves the anchor to x 150, where left-aligned text starts. Its width
    // matches the centred drawing.
    h.hint->textOffsetX = -100;
    const box2i left = writtenArea(DrawnHint(h.hint));
    EXPECT_NEAR(left.minX, 150, 2);
    EXPECT_EQ(left.width(), centred.width());
    // The colour's alpha goes into the raw map; an error takes its own colour.
    const DrawnHint normal(h.hint);
    bool sawTextAlpha = false;
    // The default textColor has alpha 200. The row just above the baseline is searched for that
    // alpha.
    for (int x = left.minX; x < left.maxX; ++x) sawTextAlpha = sawTextAlpha || normal.pixel(x, left.maxY - 2).a == 200;
    EXPECT_TRUE(sawTextAlpha);
    h.hint->textColorError = RGBA{250, 10, 10, 77};
    h.hint->displayErrorMessage("Error", 1000);
    const DrawnHint error(h.hint);
    bool sawErrorAlpha = false;
    // The error text is drawn in textColorError, whose alpha 77 is searched over the whole written
    // box.
    const box2i e = writtenArea(error);
    for (int y = e.minY; y < e.maxY; ++y)
        for (int x = e.minX; x < e.maxX; ++x) sawErrorAlpha = sawErrorAlpha || error.pixel(x, y).a == 77;
    EXPECT_TRUE(sawErrorAlpha);
    h.b.param(tu::kTimeDiv)->endParamEdit();
}

TEST(GlobalHint, DrawingInPiecesEqualsDrawingWhole) {
    HintBench h;
    h.drag(tu::kPitch, {0.75});
    h.hint->onAnimate(kTick, 0);
    const DrawnHint whole(h.hint);
    // The three pieces split kArea at x 243 and y 316 and cover it exactly once. Equal pixels show
    // that clipping to a rectangle does not change what is drawn.
    const DrawnHint pieces(h.hint, {box2i(100, 300, 243, 316), box2i(243, 300, 400, 316), box2i(100, 316, 400, 330)});
    for (int y = kArea.minY; y < kArea.maxY; ++y)
        for (int x = kArea.minX; x < kArea.maxX; ++x) ASSERT_EQ(whole.pixel(x, y), pieces.pixel(x, y)) << x << "," << y;
}

TEST(GlobalHint, TheListenerPathAllocatesNothing) {
    HintBench h;
    Parameter* x = h.b.param(tu::kPitch);
    Parameter* y = h.b.param(tu::kFeedback);
    // Both gestures are opened by calling the listener directly, without going through the
    // parameters.
    h.hint->onBeginParameterEdit(x);
    h.hint->onBeginParameterEdit(y);
    // This first change happens outside the counted block.
    h.hint->onParameterChanged(x); // the first change may set up what printing needs
    const size_t allocations = testsupport::allocationsOf([&] {
        for (int i = 0; i < 50; ++i) {
            // The changes alternate between x and y, so the pair's order flips on every change and
            // the text is rebuilt each time.
            h.hint->onParameterChanged(i % 2 ? x : y);
            h.hint->onAnimate(kTick, 0);
        }
    });
    EXPECT_EQ(allocations, 0u);
    h.hint->onEndParameterEdit(x);
    h.hint->onEndParameterEdit(y);
}

TEST(GlobalHint, ScriptExportTable) {
    mivra::ScriptExportRegistry registry;
    registry.registerClass<UIGlobalHint>();
    ASSERT_EQ(registry.size(), 1u);
    // The script class name and the property order below are checked exactly.
    EXPECT_EQ(registry[0].fullClassName(), "velmor.gui.globalhint.UIGlobalHint");
    using K = mivra::ScriptPropertyKind;
    const struct {
        const char* name;
        K kind;
    } expected[] = {
        {"holdDuration", K::float64}, {"textSizePx", K::float32},  {"textOffsetX", K::float32},
        {"textOffsetY", K::float32},  {"letterSpacingPx", K::float32}, {"textColor", K::rgba},
        {"textColorError", K::rgba},  {"showDragged", K::boolean}, {"showHovered", K::boolean},
        {"leftAlign", K::boolean},    {"spaceSeparator", K::boolean},
    };
    const auto props = registry[0].properties();
    ASSERT_EQ(props.size(), std::size(expected));
    for (size_t i = 0; i < props.size(); ++i) {
        EXPECT_EQ(props[i].name, expected[i].name) << i;
        EXPECT_EQ(props[i].kind, expected[i].kind) << expected[i].name;
    }
    HintBench h;
    // The defaults: a 4 s hold, 15 px text, and showDragged the only flag on.
    EXPECT_EQ(h.hint->holdDuration, 4.0);
    EXPECT_EQ(h.hint->textSizePx, 15.0f);
    EXPECT_EQ(h.hint->textColor, (RGBA{200, 200, 210, 200}));
    EXPECT_EQ(h.hint->textColorError, (RGBA{200, 100, 100, 200}));
    EXPECT_TRUE(h.hint->showDragged);
    EXPECT_FALSE(h.hint->showHovered || h.hint->leftAlign || h.hint->spaceSeparator);
}

} // namespace
} // namespace velmor
