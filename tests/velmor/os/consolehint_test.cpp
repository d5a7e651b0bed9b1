// The hint button: it moves the focus to the console and back, and draws the prompt or the cross
// with the hover colours. Also the two classes' script exports.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "mivra/core/nogc.h"
#include "mivra/graphics/image.h"
#include "mivra/wren/scriptexport.h"
#include "tests/mivra/gui/guifixture.h"
#include "tests/velmor/os/consoleclient.h"
#include "velmor/os/console.h"
#include "velmor/os/consolehint.h"

namespace velmor {
namespace {

using mivra::box2i;
using mivra::RGBA;

// The canvas's compositing may round full coverage one step below the colour.
::testing::AssertionResult near(RGBA a, RGBA b) {
    const int d[4] = {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a};
    for (int v : d)
        if (v < -1 || v > 1)
            return ::testing::AssertionFailure() << int(a.r) << "," << int(a.g) << "," << int(a.b) << "," << int(a.a)
                                                 << " is not " << int(b.r) << "," << int(b.g) << "," << int(b.b) << ","
                                                 << int(b.a);
    return ::testing::AssertionSuccess();
}

class HintEditor {
public:
    HintEditor() : client(mivra::createClient<testutil::ConsoleClient>(testutil::numberedPresets(11))) {
        root.root->setPosition(box2i(0, 0, 576, 414));
        console = mivra::mallocNew<UIVelmorConsole>(&root.context, *client);
        hint = mivra::mallocNew<UIVelmorConsoleHint>(&root.context);
        root.root->attachChild(console);
        root.root->attachChild(hint);
        hint->setPosition(box2i(0, 0, 24, 24));
        hint->setConsole(console);
        hint->colorBackground = {10, 20, 30, 255};
        console->repositionSelf(1.0f);
        image.size(24, 24);
    }
    // Draws the hint over a black picture (a new image's pixels are undefined, and the edge
    // pixels blend with what lies below) and reads one pixel.
    RGBA pixel(int x, int y) {
        for (int row = 0; row < 24; ++row) std::fill_n(image.scanline(row), 24, kBlack);
        const box2i whole(0, 0, 24, 24);
        hint->onDrawRaw(image.toRef(), std::span<const box2i>(&whole, 1));
        return image.scanline(y)[x];
    }
    void click() { EXPECT_EQ(hint->onMouseClick(5, 5, mivra::MouseButton::left, false, {}), mivra::Click::handledKeepFocus); }

    mivra::testutil::FakeRoot root;
    testutil::ClientPtr client;
    UIVelmorConsole* console;
    UIVelmorConsoleHint* hint;
    static constexpr RGBA kBlack{0, 0, 0, 0};
    mivra::OwnedImage<RGBA> image;
};

TEST(ConsoleHint, ClickOpensAndClosesTheConsole) {
    HintEditor e;
    auto* other = e.root.add("other", box2i(100, 100, 120, 120));
    e.root.context.focused = other;
    e.click();
    EXPECT_EQ(e.root.context.focused, e.console);
    EXPECT_TRUE(e.root.log.has("other:focusExit"));
    EXPECT_TRUE(e.console->isOpen());
    EXPECT_TRUE(e.console->visibility());
    e.click();
    EXPECT_EQ(e.root.context.focused, nullptr);
    EXPECT_FALSE(e.console->isOpen());
    EXPECT_FALSE(e.console->visibility());
}

// A fully covered pixel in a group holding an edge's cells is blended over what lies below with
// weight 65277/65536: an opaque channel c drawn over 0 gives c * 65277 >> 16, 180 -> 179, 255 -> 253.
TEST(ConsoleHint, DrawsThePromptWhileClosedAndTheCrossWhileOpen) {
    HintEditor e;
    const RGBA glyph = e.hint->color, inside = e.hint->colorBackground;
    ASSERT_EQ(e.hint->colorBorder, (RGBA{180, 180, 180, 255}));
    EXPECT_EQ(e.pixel(0, 0), (RGBA{179, 179, 179, 253})); // the frame's corner, on the left edge
    EXPECT_EQ(e.pixel(5, 0), (RGBA{180, 180, 180, 255})); // inside the top row, away from the edges
    EXPECT_TRUE(near(e.pixel(3, 20), inside));
    EXPECT_TRUE(near(e.pixel(10, 12), glyph)); // the prompt's arrow, at 2/3 of the grid
    EXPECT_TRUE(near(e.pixel(15, 16), glyph)); // its cursor bar
    EXPECT_TRUE(near(e.pixel(12, 6), inside));
    e.click();
    EXPECT_TRUE(near(e.pixel(11, 11), glyph)); // the cross's centre
    EXPECT_TRUE(near(e.pixel(18, 18), inside));
}

TEST(ConsoleHint, HoverDrawsFrameAndGlyphInTheHighlight) {
    HintEditor e;
    e.hint->onMouseEnter();
    ASSERT_EQ(e.hint->colorHighlight, (RGBA{255, 255, 255, 255}));
    EXPECT_EQ(e.pixel(0, 0), (RGBA{253, 253, 253, 253}));
    EXPECT_EQ(e.pixel(5, 0), e.hint->colorHighlight);
    EXPECT_TRUE(near(e.pixel(10, 12), e.hint->colorHighlight));
    EXPECT_TRUE(near(e.pixel(3, 20), e.hint->colorBackground));
    e.hint->onMouseExit();
    EXPECT_EQ(e.pixel(0, 0), (RGBA{179, 179, 179, 253}));
}

TEST(ConsoleExports, TablesListTheScriptVisibleFields) {
    mivra::ScriptExportRegistry registry;
    registry.registerClass<UIVelmorConsole>();
    registry.registerClass<UIVelmorConsoleHint>();
    ASSERT_EQ(registry.size(), 2u);
    EXPECT_EQ(registry[0].fullClassName(), "velmor.os.console.UIVelmorConsole");
    EXPECT_STREQ(registry[0].wrenClassNameZ(), "UIVelmorConsole");
    ASSERT_EQ(registry[0].properties().size(), 1u);
    EXPECT_EQ(registry[0].properties()[0].name, "predefinedPalette");
    EXPECT_EQ(registry[0].properties()[0].kind, mivra::ScriptPropertyKind::int32);

    const char* hintNames[] = {"color", "colorBorder", "colorBackground", "colorHighlight"};
    ASSERT_EQ(registry[1].properties().size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(registry[1].properties()[size_t(i)].name, hintNames[i]);
        EXPECT_EQ(registry[1].properties()[size_t(i)].kind, mivra::ScriptPropertyKind::rgba);
    }
}

} // namespace
} // namespace velmor
