// Module "ui" as scripts use it: sizes, rectangles and colours, positions, z-order and
// visibility, exported properties through the generated classes, and the errors of the
// underscore methods called with what the module never passes.
#include <gtest/gtest.h>

#include <string>

#include "mivra/wren/uimodule.h"
#include "tests/mivra/wren/bridgefixture.h"

namespace mivra {
namespace {

using namespace testutil;
using namespace testutil::stubs;

// Each test gets a fresh Bridge, so editor widgets, dirty counts and the VM never carry over from
// one test to the next.
class UIModule : public ::testing::Test {
protected:
    // Imports before each test, so the scripts below can name UI, Rectangle, RGBA and the widget
    // classes without import lines of their own.
    void SetUp() override { bridge.importAll(); }

    // Runs `code`, expecting it to succeed, and returns its output.
    std::string ok(const std::string& code) {
        WrenInterpretResult result;
        std::string out = bridge.run(code, &result);
        EXPECT_EQ(result, WREN_RESULT_SUCCESS) << code << "\n" << out;
        return out;
    }
    // Runs `code`, expecting a runtime error, and returns the error's message.
    std::string error(const std::string& code) {
        WrenInterpretResult result;
        std::string out = bridge.run(code, &result);
        EXPECT_EQ(result, WREN_RESULT_RUNTIME_ERROR) << code << "\n" << out;
        // The crash line holds the message after this prefix. If the prefix is missing, the whole
        // output is returned so that a failed comparison shows what was printed.
        const std::string prefix = "wren crash: ";
        const size_t at = out.find(prefix);
        if (at == std::string::npos) return out;
        // The length is counted from the prefix's end to the next newline. With no newline, find
        // gives npos, the length is huge, and substr stops at the end of the output.
        return out.substr(at + prefix.size(), out.find('\n', at) - at - prefix.size());
    }

    Bridge bridge;
};

// Width and height follow the editor's size, but the defaults stay 576 by 414. Each text a script
// writes becomes its own line, so print's text and its newline give "...\n" followed by "\n\n".
TEST_F(UIModule, SizesComeFromTheEditor) {
    bridge.editor.size = vec2i(720, 518);
    EXPECT_EQ(ok("System.print([UI.width, UI.height, UI.defaultWidth, UI.defaultHeight])"),
              "[720, 518, 576, 414]\n\n\n");
}

// Edges are scaled, not sizes. For the first rectangle, x 10*1.25=12.5 rounds to 13 and the right
// edge 40*1.25=50 gives width 50-13=37. For the second, 325.5*1.25=406.875 rounds to 407 and
// 363.5*1.25=454.375 rounds to 454, giving width 47. For the third, -12.5 rounds away from zero to
// -13.
TEST_F(UIModule, RectanglesScaleEdgeByEdgeWithHalvesAwayFromZero) {
    EXPECT_EQ(ok("var r = Rectangle.new(10, 20, 30, 40).scaleByFactor(1.25)\n"
                 "System.print([r.origin.x, r.origin.y, r.size.width, r.size.height])\n"
                 "r = Rectangle.new(325.5, 163, 38, 19).scaleByFactor(1.25)\n"
                 "System.print([r.origin.x, r.size.width])\n"
                 "r = Rectangle.new(-10, 0, 0, 0).scaleByFactor(1.25)\n"
                 "System.print(r.origin.x)"),
              "[13, 25, 37, 50]\n\n\n[407, 47]\n\n\n-13\n\n\n");
}

// whiten(0.5) moves each channel halfway to 255 and leaves alpha alone: 100 becomes 177.5.
// blacken(0.4) keeps 60%: 171 becomes 102.6. Channels stay fractional in the script. grey(9) with
// no alpha gets 255, and p.x(5) evaluates to 5 while storing it.
TEST_F(UIModule, ColoursStayNumbersUntilWrittenToAWidget) {
    EXPECT_EQ(ok("var c = RGBA.new(100, 150, 200, 80).whiten(0.5)\n"
                 "System.print([c.r, c.g, c.b, c.a])\n"
                 "c = RGBA.new(171, 75, 95, 255).blacken(0.4).withAlpha(7)\n"
                 "System.print([c.r, c.g, c.b, c.a])\n"
                 "c = RGBA.grey(60, 0)\n"
                 "System.print([c.r, c.a, RGBA.grey(9).a])\n"
                 "($\"_resizer\").color = RGBA.new(100, 150, 200, 80).whiten(0.5)\n"
                 "var p = Point.new(1, 2)\n"
                 "System.print([p.x(5), p.x, Size.new(3, 4).height(8)])"),
              "[177.5, 202.5, 227.5, 80]\n\n\n[102.6, 45, 57, 7]\n\n\n[60, 0, 255]\n\n\n[5, 5, 8]\n\n\n");
    // Stored on the widget, the fractional channels are truncated: 177.5, 202.5 and 227.5 become
    // 177, 202 and 227.
    EXPECT_EQ(bridge.editor.widget<UIWindowResizer>("_resizer")->color, (RGBA{177, 202, 227, 80}));
}

// setPosition_ takes x, y, width and height and truncates each toward zero, so -0.5 becomes 0. The
// box holds the two corners, so 10, 20, 30, 40 is stored as (10, 20, 40, 60). Non-numbers, NaN,
// values past int, negative sizes and a far edge past int are all ignored. The last row's far edge
// is -2147483648 + 2147483647 = -1, which fits.
TEST_F(UIModule, PositionsAreTruncatedAndOnlyAChangeDirtiesAndReflows) {
    auto* knob = bridge.editor.widget<UIKnob>("_knobLRShift");
    struct Row {
        const char* call;
        box2i expected;
        bool moves;
    };
    const Row rows[] = {
        {"setPosition_(10.9, 20.2, 30.7, 40.5)", box2i(10, 20, 40, 60), true},
        {"setPosition_(10, 20, 30, 40)", box2i(10, 20, 40, 60), false},
        {"setPosition_(-0.5, 20, 30, 40)", box2i(0, 20, 30, 60), true},
        {"setPosition_(true, 1, 2, 3)", box2i(0, 20, 30, 60), false},
        {"setPosition_(0/0, 1, 2, 3)", box2i(0, 20, 30, 60), false},
        {"setPosition_(1e300, 1, 2, 3)", box2i(0, 20, 30, 60), false},
        {"setPosition_(1, 1, -2, 3)", box2i(0, 20, 30, 60), false},
        {"setPosition_(2147483000, 1, 1000, 3)", box2i(0, 20, 30, 60), false}, // past the int range
        {"setPosition_(-2147483648, 1, 2147483647, 3)", box2i(-2147483648, 1, -1, 4), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.call);
        // Clearing the dirty count first means the count read after the call covers that call
        // alone.
        bridge.editor.pullDirty();
        ok(std::string("($\"_knobLRShift\").e.") + row.call);
        EXPECT_EQ(knob->position(), row.expected);
        // Repeating the position already held is not a change, so it marks nothing dirty.
        EXPECT_EQ(bridge.editor.pullDirty() > 0, row.moves);
    }
    // The width read back is the last row's 2147483647 and the height is 3, even though the far
    // edge is at -1.
    EXPECT_EQ(ok("System.print([($\"_knobLRShift\").width, ($\"_knobLRShift\").height])"),
              "[2147483647, 3]\n\n\n");
}

// Moving the root reflows it once. Setting the same truncated box again leaves the count at 1,
// because an unchanged position does not reflow.
TEST_F(UIModule, ARootMoveReflowsOnce) {
    ok("UI.root.position = Rectangle.new(10.9, 20.2, 30.7, 40.5)");
    EXPECT_EQ(bridge.editor.root->position(), box2i(10, 20, 40, 60));
    EXPECT_EQ(bridge.editor.root->reflows, 1);
    ok("UI.root.position = Rectangle.new(10, 20, 30, 40)");
    EXPECT_EQ(bridge.editor.root->reflows, 1);
}

// zOrder is truncated toward zero, so -3.7 becomes -3. An equal value, 2^31, NaN and a string are
// all ignored and mark nothing dirty, while both ends of the int range are taken.
TEST_F(UIModule, ZOrderTakesOnlyNumbersOfTheIntRange) {
    UIElement* logo = bridge.editor.widget<UILogo>("_logo");
    ASSERT_NE(logo, nullptr);
    logo->setPosition(box2i(1, 1, 5, 5));
    struct Row {
        const char* value;
        int expected;
        bool dirties;
    };
    const Row rows[] = {
        {"-3.7", -3, true},  {"-3", -3, false},          {"2147483648", -3, false}, {"0/0", -3, false},
        {"\"1\"", -3, false}, {"2147483647", 2147483647, true}, {"-2147483648", -2147483647 - 1, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        bridge.editor.pullDirty();
        ok(std::string("($\"_logo\").zOrder = ") + row.value);
        EXPECT_EQ(logo->zOrder(), row.expected);
        EXPECT_EQ(bridge.editor.pullDirty() > 0, row.dirties);
    }
}

TEST_F(UIModule, VisibilityTakesOnlyBooleans) {
    UIElement* hint = bridge.editor.widget<UIGlobalHint>("_globalHint");
    hint->setPosition(box2i(0, 0, 10, 10));
    bridge.editor.pullDirty();
    // A number is not a boolean, so the hint stays visible and nothing is marked dirty.
    ok("($\"_globalHint\").visibility = 1");
    EXPECT_TRUE(hint->visibility());
    EXPECT_EQ(bridge.editor.pullDirty(), 0u);
    // The chaining setters return the element, so visibility(false) can be followed by zOrder(3)
    // in one expression.
    ok("($\"_globalHint\").visibility(false).zOrder(3)");
    EXPECT_FALSE(hint->visibility());
    EXPECT_FALSE(hint->isEffectivelyVisible());
    EXPECT_EQ(hint->zOrder(), 3);
    EXPECT_GT(bridge.editor.pullDirty(), 0u);
    // Hiding the root makes a widget under it effectively invisible, without any change to that
    // widget's own flag.
    ok("UI.root.visibility = false");
    EXPECT_FALSE(bridge.editor.widget<UILogo>("_logo")->isEffectivelyVisible());
}

TEST_F(UIModule, PropertyKindsThroughTheGeneratedClasses) {
    auto* knob = bridge.editor.widget<UIKnob>("_knobLRShift");
    auto* radio = bridge.editor.widget<UIPushRadio>("_pushOverlap");
    auto* hint = bridge.editor.widget<UIGlobalHint>("_globalHint");
    knob->setPosition(box2i(0, 0, 8, 8));
    radio->setPosition(box2i(0, 0, 8, 8));
    hint->setPosition(box2i(0, 0, 8, 8));
    // The rows' statements use these names, so top-level variables last from one run to the next.
    ok("var knob = $\"_knobLRShift\"\nvar radio = $\"_pushOverlap\"\nvar hint = $\"_globalHint\"");
    struct Row {
        const char* statement;
        const char* readBack; // printed by the read that follows
        bool dirties;
    };
    const Row rows[] = {
        {"knob.emissive = 300", "knob.emissive", true},                // ubyte keeps the low byte: 44
        {"knob.emissive = -1", "knob.emissive", true},                 // 255
        {"knob.emissive = 255", "knob.emissive", false},               // the held value
        {"knob.numLEDs = 2.7", "knob.numLEDs", true},                  // int: 2
        {"knob.numLEDs = -2.7", "knob.numLEDs", true},                 // -2
        {"knob.numLEDs = 0/0", "knob.numLEDs", false},                 // ignored
        {"knob.numLEDs = 1e300", "knob.numLEDs", false},               // ignored
        {"knob.numLEDs = true", "knob.numLEDs", false},                // a boolean for a number
        {"knob.numLEDs = \"3\"", "knob.numLEDs", false},               // a string
        {"knob.hasTrail = 1", "knob.hasTrail", false},                 // a number for a bool
        {"knob.hasTrail = false", "knob.hasTrail", true},
        {"knob.LEDDepth = -1", "knob.LEDDepth", true},                 // ushort: 65535
        {"knob.knobRadius = 0/0", "knob.knobRadius.isNan", true},      // float: always a change
        {"knob.knobRadius = 0/0", "knob.knobRadius.isNan", true},
        {"knob.knobRadius = 0.5", "knob.knobRadius", true},
        {"knob.knobRadius = 0.5", "knob.knobRadius", false},
        {"radio.animationTimeConstant = 0.1", "radio.animationTimeConstant", true}, // double
        {"radio.depthOffset = -20000", "radio.depthOffset", false},
        {"hint.holdDuration = null", "hint.holdDuration", false},
        {"knob.litTrailDiffuse = RGBA.new(241.5, 300, -5, 128)", "knob.litTrailDiffuse.r", true},
        {"knob.litTrailDiffuse = RGBA.new(1, 2, \"3\", 4)", "knob.litTrailDiffuse.g", false},
        {"knob.litTrailDiffuse = RGBA.new(241, 255, 0, 128)", "knob.litTrailDiffuse.a", false},
    };
    std::string printed;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.statement);
        bridge.editor.pullDirty();
        ok(row.statement);
        EXPECT_EQ(bridge.editor.pullDirty() > 0, row.dirties);
        // Each write is a line of its own, which is why every value in printed is followed by "\n
        // \n".
        printed += ok(std::string("System.write(") + row.readBack + ")\nSystem.write(\" \")");
    }
    EXPECT_EQ(printed, "44\n \n255\n \n255\n \n2\n \n-2\n \n-2\n \n-2\n \n-2\n \n-2\n \ntrue\n \nfalse\n \n"
                       "65535\n \ntrue\n \ntrue\n \n0.5\n \n0.5\n \n0.1\n \n-20000\n \n4\n \n"
                       "241\n \n255\n \n128\n \n");
    EXPECT_EQ(knob->litTrailDiffuse, (RGBA{241, 255, 0, 128}));
    EXPECT_EQ(radio->animationTimeConstant, 0.1);
}

TEST_F(UIModule, ChainingSettersReturnTheObject) {
    // A setter called with an argument returns the element itself, and the stored int is
    // truncated: 6.9 becomes 6.
    EXPECT_EQ(ok("var console = $\"_console\"\nSystem.print(console.predefinedPalette(6.9) == console)"),
              "true\n\n\n");
    EXPECT_EQ(bridge.editor.widget<UIVelmorConsole>("_console")->predefinedPalette, 6);
}

// The generated classes always pass valid indices and kinds. These rows call the underscore
// methods directly and read the runtime error each one raises. Class 0 is UIWindowResizer and
// class 1 is UIKnob.
TEST_F(UIModule, UnderscoreMethodsRefuseWhatTheModuleNeverPasses) {
    struct Row {
        const char* code;
        const char* message;
    };
    const Row rows[] = {
        {"Element.new(\"nobody\").width", "Element is bound to no widget."},
        {"UIElement.new(\"nobody\").zOrder = 3", "Element is bound to no widget."},
        {"Element.new(3)", "Element id must be a string."},
        {"UI.root.e.getProp_(21, 0)", "Class index 21 is out of range."},
        {"UI.root.e.getProp_(-1, 0)", "Class index -1 is out of range."},
        {"UI.root.e.getProp_(\"0\", 0)", "Class index must be a number."},
        {"($\"_resizer\").e.getProp_(0, 5)", "Property index 5 is out of range."},
        {"UI.root.e.setProp_(1, 0, 1e9)", "Widget '' is not a UIKnob."},
        {"($\"_resizer\").e.setProp_(1, 0, 1)", "Widget '_resizer' is not a UIKnob."},
        {"($\"_resizer\").e.setProp_(0, 0, 1)",
         "Property color of UIWindowResizer is of kind RGBA: use setPropRGBA_ and getPropRGBA_."},
        {"($\"_resizer\").e.getPropRGBA_(0, 4, 0)",
         "Property failureDisplayTime of UIWindowResizer is of kind float: use setProp_ and getProp_."},
        {"($\"_resizer\").e.getPropRGBA_(0, 0, 4)", "Colour channel 4 is out of range."},
    };
    for (const Row& row : rows) EXPECT_EQ(error(row.code), row.message) << row.code;
    // A widget of a subclass is one of its base's class: the knob's accessors apply to it.
    ok("($\"_knobRotate\").e.setProp_(1, 0, 0.25)");
    EXPECT_EQ(bridge.editor.widget<UICondKnob>("_knobRotate")->knobRadius, 0.25f);
    // Arguments of the wrong type are not errors.
    ok("($\"_resizer\").e.setPropRGBA_(0, 0, 1, 2, 3, null)");
}

// Queries wrenUIBindForeignMethod directly, without a VM. The fourteen bound methods are UI's four
// statics and Element's ten. The static flag is only checked for UI, so Element's static height
// binds too.
TEST(UIModuleBinding, BindsTheFourteenSignaturesOnly) {
    struct Row {
        const char* className;
        bool isStatic;
        const char* signature;
        bool bound;
    };
    const Row rows[] = {
        {"UI", true, "width", true},
        {"UI", true, "height", true},
        {"UI", true, "defaultWidth", true},
        {"UI", true, "defaultHeight", true},
        {"UI", false, "width", false},
        {"Element", false, "width", true},
        {"Element", true, "height", true}, // the static flag is not looked at
        {"Element", false, "setPosition_(_,_,_,_)", true},
        {"Element", false, "setVisibility_(_)", true},
        {"Element", false, "setZOrder_(_)", true},
        {"Element", false, "findIdAndBecomeThat_(_)", true},
        {"Element", false, "setProp_(_,_,_)", true},
        {"Element", false, "setPropRGBA_(_,_,_,_,_,_)", true},
        {"Element", false, "getProp_(_,_)", true},
        {"Element", false, "getPropRGBA_(_,_,_)", true},
        {"Element", false, "getProp_(_)", false},
        {"UIElement", false, "width", false},
        {"RGBA", false, "r", false},
    };
    // A null function pointer means the signature gets no foreign implementation.
    for (const Row& row : rows)
        EXPECT_EQ(wrenUIBindForeignMethod(row.className, row.isStatic, row.signature) != nullptr, row.bound)
            << row.className << " " << row.signature;
}

} // namespace
} // namespace mivra
