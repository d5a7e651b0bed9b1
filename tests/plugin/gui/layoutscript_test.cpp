// The layout script through the scripting bridge, on the bridge's stand-in editor (the real
// widget classes' names, property names and kinds): what `createUI` stores and where `reflow`
// places each widget.

#include <gtest/gtest.h>

#include "plugin/gui/layoutscript.h"
#include "tests/mivra/wren/bridgefixture.h"
#include "tests/plugin/gui/scriptreadback.h"
#include "tools/assets/editordesign.h"

#include <cmath>

namespace {

using mivra::box2i;
using mivra::vec2i;

class LayoutScript : public ::testing::Test {
protected:
    // Registers the layout script as the "plugin" module before any test runs a method, so that
    // runPluginMethod can find createUI and reflow.
    LayoutScript() { bridge.wren.addModuleSource("plugin", plugin::layoutScript()); }

    // Returns what the script printed while the method ran, so an empty string means the method
    // printed nothing.
    std::string run(const char* method) {
        return mivra::testutil::printedBy([&] { bridge.wren.runPluginMethod(method); });
    }
    // The size is set first because reflow places widgets from the editor's current size. Every
    // reflow is also checked to print nothing.
    void resizeAndReflow(int width, int height) {
        bridge.editor.size = vec2i(width, height);
        EXPECT_EQ(run("reflow"), "");
    }
    // The box a widget holds after the last reflow, looked up in the editor's element tree by its
    // id.
    box2i at(const char* id) { return bridge.editor.root->getElementById(id)->position(); }
    template <typename T>
    T* widget(const char* id) {
        return bridge.editor.widget<T>(id);
    }

    mivra::testutil::Bridge bridge;
};

// expectLayoutScriptSettings compares what the script exported with the settings stored on the
// root's widgets.
TEST_F(LayoutScript, CreateUIPrintsNothingAndStoresEverySetting) {
    EXPECT_EQ(run("createUI"), "");
    plugin::testutil::expectLayoutScriptSettings(bridge.wren.exports(), *bridge.editor.root);
}

// What the editor sets before its script runs stays.
TEST_F(LayoutScript, WidgetsTheScriptDoesNotStyleKeepTheirSettings) {
    using namespace mivra::testutil::stubs;
    // createUI runs first, so that the checks below see the widgets after the script has run, not
    // only before it.
    EXPECT_EQ(run("createUI"), "");
    for (const char* id : {"_pushOverlap", "_pushDetails"}) {
        EXPECT_EQ(widget<UIPushRadio>(id)->emissiveSelected, 185) << id;
        EXPECT_EQ(widget<UIPushRadio>(id)->depthOffset, -20000) << id;
    }
    EXPECT_EQ(widget<UIVelmorConsole>("_console")->predefinedPalette, 6);
    EXPECT_EQ(widget<UIRawLayer>("_rawLayer")->saturation, 1.0f);
}

// Design rectangles with fractional edges: each edge is rounded on its own, halves away from 0.
struct Placement {
    int width, height;
    const char* id;
    box2i expected;
};

// The scale is the width over 576, and the heights follow 414 times that scale, rounded. For
// example, 414 x 1.25 = 517.5 gives 518, 414 x 0.75 = 310.5 gives 311, and 414 x 3.5 = 1449.
const Placement kPlacements[] = {
    {576, 414, "_resizer", box2i(536, 374, 576, 414)},
    {576, 414, "_knobPitch", box2i(67, 71, 231, 235)},
    {576, 414, "_knobFormant", box2i(406, 168, 474, 236)},
    {576, 414, "_knobTransient", box2i(351, 70, 419, 138)},
    {576, 414, "_knobStereoLink", box2i(461, 70, 529, 138)},
    {576, 414, "_knobLRShift", box2i(26, 230, 56, 260)},
    {576, 414, "_sliderDryWet", box2i(481, 323, 509, 381)},
    {576, 414, "_sliderOutGain", box2i(513, 323, 541, 381)},
    {576, 414, "_switchEnabled", box2i(8, 15, 12, 283)},
    {576, 414, "_switchEnabled2", box2i(563, 14, 565, 284)},
    {576, 414, "_switchRate", box2i(326, 163, 364, 182)},
    {576, 414, "_switchGame", box2i(326, 181, 364, 200)},
    {576, 414, "_switchTube", box2i(326, 199, 364, 218)},
    {576, 414, "_switchRobot", box2i(416, 29, 458, 48)},
    {576, 414, "_revSelector", box2i(281, 44, 295, 58)},
    {576, 414, "_switchDelay", box2i(17, 301, 33, 317)},
    {576, 414, "_switchDisplay", box2i(100, 301, 116, 317)},
    {576, 414, "_switchOutput", box2i(463, 301, 479, 317)},
    {576, 414, "_pingpongControl", box2i(81, 302, 103, 317)},
    {576, 414, "_knobRotate", box2i(68, 305, 84, 320)},
    {576, 414, "_knobDiffusion", box2i(80, 384, 96, 399)},
    {576, 414, "_tapTempo", box2i(36, 383, 60, 394)},
    {576, 414, "_globalHint", box2i(223, 233, 383, 293)},
    {576, 414, "_formant0", box2i(430, 137, 450, 157)},
    {576, 414, "_link0", box2i(448, 116, 468, 136)},
    {576, 414, "_link100", box2i(538, 116, 558, 136)},
    {576, 414, "_logo", box2i(21, 23, 63, 59)},
    {576, 414, "_birdMouth", box2i(289, 203, 301, 215)},
    {576, 414, "_xyController", box2i(25, 308, 107, 390)},
    {576, 414, "_consoleHint", box2i(0, 0, 14, 14)},
    {576, 414, "_eqView", box2i(120, 318, 459, 380)},
    // S = 1.25: 325.5 and 363.5 times S are 406.875 and 454.375, 47 pixels and not 38 x 1.25.
    {720, 518, "_switchRate", box2i(407, 204, 454, 228)},
    {720, 518, "_resizer", box2i(680, 478, 720, 518)},
    // S = 0.75; the resizer keeps 40 by 40 pixels.
    {432, 311, "_knobPitch", box2i(50, 53, 173, 176)},
    {432, 311, "_resizer", box2i(392, 271, 432, 311)},
    {2016, 1449, "_resizer", box2i(1976, 1409, 2016, 1449)},
    {2016, 1449, "_knobPitch", box2i(235, 249, 809, 823)},
};

// createUI runs once and the rows are then reflowed in table order, so each row also checks that a
// box depends only on the current size and not on earlier reflows.
TEST_F(LayoutScript, ReflowPlacesEachWidgetByTheWidthWithEdgesRoundedOnTheirOwn) {
    EXPECT_EQ(run("createUI"), "");
    for (const Placement& p : kPlacements) {
        resizeAndReflow(p.width, p.height);
        EXPECT_EQ(at(p.id), p.expected) << p.id << " at " << p.width << " x " << p.height;
    }
}

// No createUI here: reflow alone must place the widgets where the design sheet's fractional
// rectangles, rounded, put them.
TEST_F(LayoutScript, AtTheDesignSizeTheScriptPlacesWhatTheDesignSheetDrawsAround) {
    resizeAndReflow(576, 414);
    int compared = 0;
    for (const plugin::design::Widget& w : plugin::design::kWidgets) {
        const std::string id(w.id);
        // Placed by the editor itself after the script.
        if (id.starts_with("_pitch") || id.starts_with("_push")) continue;
        // std::lround rounds halves away from zero, the same per-edge rule the script is held to.
        const box2i want(int(std::lround(w.rect.x0)), int(std::lround(w.rect.y0)), int(std::lround(w.rect.x1)),
                         int(std::lround(w.rect.y1)));
        EXPECT_EQ(at(id.c_str()), want) << id;
        ++compared;
    }
    // Guards against the skips leaving too few widgets for the comparison to mean anything.
    EXPECT_GE(compared, 30);
}

TEST_F(LayoutScript, SizesInPixelsFollowTheScale) {
    using namespace mivra::testutil::stubs;
    resizeAndReflow(720, 518);
    EXPECT_FLOAT_EQ(widget<UIGlobalHint>("_globalHint")->letterSpacingPx, -0.25f);
    EXPECT_FLOAT_EQ(widget<UIGlobalHint>("_globalHint")->textSizePx, 15.0f);
    EXPECT_FLOAT_EQ(widget<UIXYController>("_xyController")->pointRadiusPx, 3.375f);
    EXPECT_FLOAT_EQ(widget<UIXYController>("_xyController")->marginPx, 13.75f);
    EXPECT_TRUE(widget<UIRawLayer>("_rawLayer")->visibility());
}

// 1051 / 576 is not a round scale, so this checks that the rounded boxes come out the same on a
// repeat reflow.
TEST_F(LayoutScript, ASecondReflowAtTheSameSizeDirtiesNothing) {
    EXPECT_EQ(run("createUI"), "");
    resizeAndReflow(1051, 755);
    // Drains what createUI and the first reflow marked, so that only the second reflow is counted.
    bridge.editor.pullDirty();
    resizeAndReflow(1051, 755);
    EXPECT_EQ(bridge.editor.pullDirty(), 0u);
}

} // namespace
