/*
 * Tests the window resize handle: a bench places it in the bottom-right 40 × 40 corner of a 576 ×
 * 414 fake root whose allowed sizes come from a scale list, presses on it through the root and
 * feeds drag movements straight to it. The tests cover its defaults and script export, its hit
 * testing, resize requests that follow the total movement since the press, a refusal warning timed
 * by onAnimate, the order in which states pick the colour, and stripes that stay put when drawn in
 * pieces.
 */
#include "mivra/flatwidgets/windowresizer.h"

#include <gtest/gtest.h>

#include <vector>

#include "mivra/graphics/image.h"
#include "mivra/wren/scriptexport.h"
#include "tests/mivra/gui/guifixture.h"

namespace mivra {
namespace {

using testutil::FakeRoot;

// The colours a new resizer must carry: at rest, hovered, dragged, and the warning shown after the
// host refuses a size.
constexpr RGBA kRest{255, 255, 255, 96};
constexpr RGBA kHovered{255, 255, 255, 150};
constexpr RGBA kDragged{255, 255, 128, 200};
constexpr RGBA kRefused{255, 96, 96, 200};

// Each allowed size is 576 × 414 times one of `scales`; the handle covers box (536, 374)–(576,
// 414) and is raised to z order 1 so that a click at its centre reaches it before a full-window
// child that a test adds.
struct ResizerBench {
    explicit ResizerBench(std::initializer_list<float> scales = {0.75f, 1.0f, 1.25f, 1.5f, 2.0f})
        : root(SizeConstraints::makeScaleList(576, 414, scales)) {
        root.windowSize = {576, 414};
        resizer = mallocNew<UIWindowResizer>(&root.context);
        root.root->attachChild(resizer);
        resizer->setPosition(box2i(536, 374, 576, 414));
        resizer->setZOrder(1);
    }
    // Clears the context's pointers before the root and its children are destroyed, so none of
    // them still refers to an element being freed.
    ~ResizerBench() {
        root.context.dragged = nullptr;
        root.context.hovered = nullptr;
        root.context.focused = nullptr;
    }
    // Clicks the centre of the handle, which starts a drag; the ASSERT ends only this helper, and
    // the calling test goes on.
    void press() { ASSERT_TRUE(root.root->mouseClick(556, 394, MouseButton::left, false, MouseState{})); }
    // Only the movement arguments carry data; the resizer is expected to add them up since the
    // press, so the position arguments are left at zero.
    void drag(int dx, int dy) { resizer->onMouseDrag(0, 0, dx, dy, MouseState{}); }

    FakeRoot root;
    UIWindowResizer* resizer;
};

TEST(WindowResizer, DefaultsAndCursor) {
    ResizerBench b;
    EXPECT_EQ(b.resizer->color, kRest);
    EXPECT_EQ(b.resizer->colorHovered, kHovered);
    EXPECT_EQ(b.resizer->colorDragged, kDragged);
    EXPECT_EQ(b.resizer->colorCannotResize, kRefused);
    EXPECT_EQ(b.resizer->failureDisplayTime, 1.2f);
    EXPECT_EQ(b.resizer->cursorWhenMouseOver(), MouseCursor::crosshairAlt);
    EXPECT_EQ(b.resizer->cursorWhenDragged(), MouseCursor::crosshairAlt);
    EXPECT_EQ(b.resizer->flags(), UIElement::drawsRaw | UIElement::animated);
}

// Scripts see exactly five properties, in declaration order, with indices 0 to 4 matching that
// order.
TEST(WindowResizer, ScriptsSeeFiveProperties) {
    ScriptExportRegistry registry;
    registry.registerClass<UIWindowResizer>();
    ASSERT_EQ(registry.size(), 1u);
    EXPECT_EQ(registry[0].fullClassName(), "mivra.flatwidgets.windowresizer.UIWindowResizer");
    EXPECT_STREQ(registry[0].wrenClassNameZ(), "UIWindowResizer");
    const struct {
        const char* name;
        ScriptPropertyKind kind;
    } expected[] = {{"color", ScriptPropertyKind::rgba},
                    {"colorHovered", ScriptPropertyKind::rgba},
                    {"colorDragged", ScriptPropertyKind::rgba},
                    {"colorCannotResize", ScriptPropertyKind::rgba},
                    {"failureDisplayTime", ScriptPropertyKind::float32}};
    const auto properties = registry[0].properties();
    ASSERT_EQ(properties.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(properties[i].name, expected[i].name);
        EXPECT_EQ(properties[i].kind, expected[i].kind) << expected[i].name;
        EXPECT_EQ(properties[i].index, int32_t(i));
    }
}

// With a single allowed size there is nothing to resize to, so the handle claims no point: the
// click falls through to the child below and no drag begins.
TEST(WindowResizer, AnEditorOfOneSizeLetsClicksThrough) {
    ResizerBench b({1.0f});
    auto* below = b.root.add("below", box2i(0, 0, 576, 414));
    below->clickAnswer = Click::handledKeepFocus;
    EXPECT_FALSE(b.resizer->contains(5, 5));
    EXPECT_TRUE(b.root.root->mouseClick(556, 394, MouseButton::left, false, MouseState{}));
    EXPECT_TRUE(b.root.log.has("below:click 556,394"));
    EXPECT_EQ(b.root.context.dragged, nullptr);
}

// contains takes coordinates relative to the handle: 0 to 39 on each axis is inside, and 40 or −1
// is outside.
TEST(WindowResizer, ContainsItsOwnRectangleOnly) {
    ResizerBench b;
    EXPECT_TRUE(b.resizer->contains(0, 0));
    EXPECT_TRUE(b.resizer->contains(39, 39));
    EXPECT_FALSE(b.resizer->contains(40, 0));
    EXPECT_FALSE(b.resizer->contains(0, 40));
    EXPECT_FALSE(b.resizer->contains(-1, 3));
}

// The two moves add up to (144, 104), so the last request is 576 + 144 by 414 + 104 = 720 × 518,
// which is also 1.25 × 576 × 414 with 517.5 rounded up.
TEST(WindowResizer, TheDragFollowsTheTotalMovement) {
    ResizerBench b;
    b.press();
    EXPECT_EQ(b.root.context.dragged, b.resizer);
    b.drag(100, 50);
    b.drag(44, 54);
    ASSERT_FALSE(b.root.resizeRequests.empty());
    EXPECT_EQ(b.root.resizeRequests.back(), (vec2i{720, 518}));

    // A new drag of 20 pixels to the right asks for the current size again.
    b.root.resizeRequests.clear();
    // The window is still 576 × 414, so a new press measures from there; 596 × 414 is not an
    // allowed size, and the nearest scale, 1.0, gives the current size.
    b.press();
    b.drag(20, 0);
    EXPECT_EQ(b.root.resizeRequests, (std::vector<vec2i>{{576, 414}}));
    // An accepted request leaves no warning time running.
    EXPECT_EQ(b.resizer->failureTimeLeft(), 0);
}

// Each refusal restarts the 1.2 s warning: refusals at 0 s and 1.0 s keep it on at 2.1 s, and it
// ends at 2.3 s, 1.3 s after the last one.
TEST(WindowResizer, ARefusalShowsTheWarningUntilItsTimeAfterTheLastOne) {
    ResizerBench b;
    b.root.resizeAnswer = false;
    b.press();
    b.drag(200, 150);
    EXPECT_EQ(b.resizer->currentColor(), kRefused);
    b.resizer->onAnimate(1.0, 0);
    b.drag(1, 1); // refused again one second later
    b.resizer->onAnimate(1.1, 0);
    EXPECT_EQ(b.resizer->currentColor(), kRefused);
    // Drops the dirty areas gathered so far, so the next pull sees only what the expiring tick
    // marks.
    b.root.pullDirty();
    b.resizer->onAnimate(0.2, 0);
    EXPECT_EQ(b.resizer->failureTimeLeft(), 0);
    EXPECT_EQ(b.resizer->currentColor(), kDragged);
    // The tick that ends the warning redraws once more, the next ones do not.
    Vec<box2i> raw;
    b.root.pullDirty(nullptr, &raw);
    EXPECT_EQ(raw.size(), 1u);
    // Once the warning has gone, a tick has nothing to change, so it marks no redraw.
    b.resizer->onAnimate(0.1, 0);
    raw.clear();
    b.root.pullDirty(nullptr, &raw);
    EXPECT_EQ(raw.size(), 0u);

    // No display time, no warning.
    b.resizer->failureDisplayTime = 0;
    // With a display time of zero, a refusal leaves the colour at dragged.
    b.drag(50, 50);
    EXPECT_EQ(b.resizer->currentColor(), kDragged);
}

// Dragged wins over hovered, and hovered wins over rest; the dragged colour still holds when the
// pointer is over another element.
TEST(WindowResizer, ColourPriority) {
    ResizerBench b;
    auto* other = b.root.add("other", box2i(0, 0, 10, 10));
    EXPECT_EQ(b.resizer->currentColor(), kRest);
    b.root.context.hovered = b.resizer;
    EXPECT_EQ(b.resizer->currentColor(), kHovered);
    b.root.context.dragged = b.resizer;
    b.root.context.hovered = other; // the pointer left the handle during the drag
    EXPECT_EQ(b.resizer->currentColor(), kDragged);
}

TEST(WindowResizer, ThreeStripesInTheBottomRightHalf) {
    ResizerBench b;
    // Opaque white on an opaque black canvas makes a lit pixel read about 255 in red and an unlit
    // one stay exactly black.
    b.resizer->color = RGBA{255, 255, 255, 255};
    // Draws onto a fresh black 40 × 40 canvas, clipped to `rects`, and returns its pixels row by
    // row, so that two drawings can be compared index by index.
    auto draw = [&](std::span<const box2i> rects) {
        OwnedImage<RGBA> raw;
        raw.size(40, 40);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) raw.pixel(x, y) = RGBA{0, 0, 0, 255};
        b.resizer->onDrawRaw(raw.toRef(), rects);
        std::vector<RGBA> out;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) out.push_back(raw.pixel(x, y));
        return out;
    };
    const box2i whole[] = {box2i(0, 0, 40, 40)};
    const std::vector<RGBA> picture = draw(whole);
    struct Probe {
        int x, y;
        bool lit;
    };
    // Pixel centres: x + y + 1 in [40, 48] long stripe, [56, 64] middle, at least 72 corner.
    const Probe probes[] = {{10, 10, false}, {25, 20, true}, {26, 26, false}, {30, 30, true},
                            {34, 34, false}, {38, 38, true}, {39, 39, true},  {0, 30, false}};
    for (const Probe& p : probes) {
        const RGBA px = picture[size_t(p.y * 40 + p.x)];
        // Lit pixels inside a stripe may lose a code to the coverage's rounding.
        if (p.lit)
            EXPECT_GE(px.r, 250) << p.x << "," << p.y;
        else
            EXPECT_EQ(px, RGBA(0, 0, 0, 255)) << p.x << "," << p.y;
    }
    // These three boxes tile the square: a top band, then the bottom part cut at column 23, so
    // that the cuts at row 17 and column 23 cross the stripes.
    const box2i pieces[] = {box2i(0, 0, 40, 17), box2i(0, 17, 23, 40), box2i(23, 17, 40, 40)};
    const std::vector<RGBA> pieced = draw(pieces);
    // The canvas's coverage accumulates along each span, so a span cut at another column may
    // round a code or two differently; the shapes themselves must not move.
    for (int i = 0; i < 1600; ++i) {
        EXPECT_NEAR(pieced[size_t(i)].r, picture[size_t(i)].r, 2) << i % 40 << "," << i / 40;
        // The canvas starts opaque, and drawing over it keeps it opaque.
        EXPECT_EQ(pieced[size_t(i)].a, 255);
    }
}

} // namespace
} // namespace mivra
