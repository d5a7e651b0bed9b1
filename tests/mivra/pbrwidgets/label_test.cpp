/*
 * Tests UILabel inside a FakeRoot. The label sits at (10, 20)-(110, 50) with the text colour alpha
 * at 230. The tests cover how hover and press raise that alpha, whether a draw depends on how the
 * dirty area is split, how clicks pass through or open the link, and whether each setter dirties
 * the whole label. LabelBench swaps the browser launcher for the recorder and puts the old one
 * back when it goes.
 */
#include "mivra/pbrwidgets/label.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mivra/graphics/image.h"
#include "tests/mivra/gui/guifixture.h"
#include "tests/mivra/pbrwidgets/browserrecorder.h"
#include "tools/assets/editorfont.h"

namespace mivra {
namespace {

using testutil::FakeRoot;

using testutil::gOpened;
using testutil::recordBrowser;

struct LabelBench {
    LabelBench() {
        // The label's box is 100 × 30, the same size as the diffuse buffer the drawing test
        // builds.
        label = mallocNew<UILabel>(&root.context, font, "Corvane");
        root.root->attachChild(label);
        label->setPosition(box2i(10, 20, 110, 50));
        label->setTextColor(RGBA{200, 100, 50, 230});
        // setBrowserLauncher hands back the launcher it replaces. The destructor uses `previous`
        // to restore it, and gOpened is cleared so that opens from earlier tests are not counted.
        previous = setBrowserLauncher(recordBrowser);
        gOpened.clear();
    }
    ~LabelBench() { setBrowserLauncher(previous); }

    // Members are built in declaration order, so `font` and `root` both exist before the
    // constructor body uses them.
    Font font{plugin::editorFont()};
    FakeRoot root;
    UILabel* label;
    BrowserLauncher previous;
};

TEST(Label, TheHighlightIsAddedToTheAlphaAndClamped) {
    struct Case {
        bool clickable, hovered, dragged;
        int alpha;
    };
    // The base alpha is 230. Hover adds 40, giving 270, and a drag alone adds 80, giving 310; both
    // clamp to 255. A label that is not clickable gets no highlight even when it is hovered and
    // dragged.
    const Case cases[] = {
        {true, false, false, 230}, {true, true, false, 255},  // 270 clamped
        {true, false, true, 255},  {true, true, true, 255},   // hover wins, still clamped
        {false, true, true, 230},
    };
    LabelBench b;
    for (const Case& c : cases) {
        b.label->clickable = c.clickable;
        b.root.context.hovered = c.hovered ? b.label : nullptr;
        b.root.context.dragged = c.dragged ? b.label : nullptr;
        // The three flags are streamed so that a failure names its case.
        EXPECT_EQ(b.label->drawnColor(), (RGBA{200, 100, 50, uint8_t(c.alpha)}))
            << c.clickable << c.hovered << c.dragged;
    }
    // Below the clamp the two highlights differ: hover + 40 wins over press + 80.
    b.label->setTextColor(RGBA{0, 0, 0, 100});
    b.label->clickable = true;
    b.root.context.hovered = b.label;
    b.root.context.dragged = b.label;
    // With both set, hover wins: 100 + 40 = 140.
    EXPECT_EQ(b.label->drawnColor().a, 140);
    b.root.context.hovered = nullptr;
    // With only the drag left, the press highlight applies: 100 + 80 = 180.
    EXPECT_EQ(b.label->drawnColor().a, 180);
    b.root.context.dragged = nullptr;
}

// A clickable, hovered label is drawn, so its alpha is 230 + 40, clamped to 255. That is why every
// changed pixel must read 255.
TEST(Label, DrawsCentredAndTheSameWhateverTheDirtyRectangles) {
    LabelBench b;
    b.label->clickable = true;
    b.root.context.hovered = b.label;
    // Each call refills the buffer with the marker {1, 2, 3, 4}, so a pixel the label did not
    // write is recognisable. Depth and material are passed empty, so only diffuse is compared.
    auto draw = [&](std::span<const box2i> rects) {
        OwnedImage<RGBA> diffuse;
        diffuse.size(100, 30);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 100; ++x) diffuse.pixel(x, y) = RGBA{1, 2, 3, 4};
        b.label->onDrawPBR(diffuse.toRef(), ImageRef<L16>{}, ImageRef<RGBA>{}, rects);
        std::vector<RGBA> out;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 100; ++x) out.push_back(diffuse.pixel(x, y));
        return out;
    };
    const box2i whole[] = {box2i(0, 0, 100, 30)};
    // The three boxes tile the same 100 × 30 area without overlap, so an equal result means
    // clipped drawing matches one whole draw.
    const box2i pieces[] = {box2i(0, 0, 37, 30), box2i(37, 0, 100, 13), box2i(37, 13, 100, 30)};
    const std::vector<RGBA> one = draw(whole);
    EXPECT_EQ(draw(pieces), one);
    b.root.context.hovered = nullptr;

    // The text's box sits in the middle, written with the highlighted alpha.
    int minX = 100, maxX = -1, minY = 30, maxY = -1;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 100; ++x) {
            const RGBA p = one[size_t(y * 100 + x)];
            if (p == RGBA{1, 2, 3, 4}) continue;
            EXPECT_EQ(p.a, 255);
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
    ASSERT_GE(maxX, 0) << "nothing drawn";
    // The centre of the inked box must lie within 2 pixels of the buffer's centre, (50, 15).
    EXPECT_NEAR((minX + maxX) / 2.0, 50, 2);
    EXPECT_NEAR((minY + maxY) / 2.0, 15, 2);
    EXPECT_GT(maxX - minX, 40); // seven letters at 16 pixels
}

TEST(Label, APlainLabelLetsClicksThroughAndALinkOpensOncePerClick) {
    LabelBench b;
    // `below` covers the label. The label's z order of 1 puts it first for hit testing.
    auto* below = b.root.add("below", box2i(0, 0, 200, 200));
    below->clickAnswer = Click::handledKeepFocus;
    b.label->setZOrder(1);
    b.label->link = "https://corvane.example/";

    // A plain label does not take the click, so it reaches `below`, which logs it. The point (20,
    // 30) lies inside both widgets.
    EXPECT_TRUE(b.root.root->mouseClick(20, 30, MouseButton::left, false, MouseState{}));
    EXPECT_TRUE(b.root.log.has("below:click 20,30"));
    EXPECT_TRUE(gOpened.empty());
    // Hovering a plain label dirties nothing.
    b.root.pullDirty();
    b.label->onMouseEnter();
    Vec<box2i> pbr;
    // The pullDirty just before drains older rectangles, so this call sees only what onMouseEnter
    // added.
    b.root.pullDirty(&pbr);
    EXPECT_EQ(pbr.size(), 0u);

    b.label->clickable = true;
    b.root.log.clear();
    EXPECT_TRUE(b.root.root->mouseClick(20, 30, MouseButton::left, false, MouseState{}));
    // The second click sets the fourth argument. Both clicks open the link, and neither reaches
    // `below`.
    EXPECT_TRUE(b.root.root->mouseClick(20, 30, MouseButton::left, true, MouseState{}));
    EXPECT_FALSE(b.root.log.has("below:click 20,30"));
    EXPECT_EQ(gOpened, (std::vector<std::string>{"https://corvane.example/", "https://corvane.example/"}));
    EXPECT_EQ(b.label->cursorWhenMouseOver(), MouseCursor::pointingHand);

    b.label->onMouseEnter();
    b.root.pullDirty(&pbr);
    ASSERT_EQ(pbr.size(), 1u);
    // The dirty rectangle is the label's whole position in root coordinates.
    EXPECT_EQ(pbr[0], box2i(10, 20, 110, 50));
    // The context is reset to no dragged, hovered or focused widget before the bench is destroyed.
    b.root.context.dragged = nullptr;
    b.root.context.hovered = nullptr;
    b.root.context.focused = nullptr;
}

TEST(Label, EverySetterDirtiesTheWholeLabel) {
    LabelBench b;
    Font other{plugin::editorFont()};
    const std::function<void()> setters[] = {
        [&] { b.label->setFont(other); },          [&] { b.label->setText("x"); },
        [&] { b.label->setTextSize(20); },         [&] { b.label->setLetterSpacing(1); },
        [&] { b.label->setTextColor(RGBA{1, 1, 1, 1}); },
    };
    // Each setter starts from an empty dirty list and must add exactly one rectangle: the whole
    // label.
    for (const auto& set : setters) {
        b.root.pullDirty();
        set();
        Vec<box2i> pbr;
        b.root.pullDirty(&pbr);
        ASSERT_EQ(pbr.size(), 1u);
        EXPECT_EQ(pbr[0], box2i(10, 20, 110, 50));
    }
    // The check is by address, so the label refers to `other` itself.
    EXPECT_EQ(&b.label->font(), &other);
    EXPECT_EQ(b.label->text(), "x");
    EXPECT_EQ(b.label->textSize(), 20);
    EXPECT_EQ(b.label->letterSpacing(), 1);
    EXPECT_EQ(b.label->textColor(), (RGBA{1, 1, 1, 1}));
}

} // namespace
} // namespace mivra
