// The editor root without a platform window: sizing, the drawing pipeline and the input routing,
// driven through the operations the window calls.

#include "mivra/gui/graphics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string_view>
#include <vector>

#include "tests/mivra/gui/pixelbytes.h"
#include "tests/mivra/gui/rootfixture.h"

namespace mivra {
namespace {

using testutil::bytesOf;
using testutil::FlatElement;
using testutil::pixelWord;
using testutil::TestRoot;

constexpr WindowPixelFormat kARGB = WindowPixelFormat::ARGB8;

// Folds every box into one bounding box, starting from a default box2i. An empty list therefore
// yields that default box, which is what the raw rows of RootDirtyAreas expect for their composite
// areas. Tests compare area lists through this union, so however the root splits an area, only its
// overall extent is checked.
box2i unionOf(const Vec<box2i>& list) {
    box2i u;
    for (const box2i& b : list) u = u.expand(b);
    return u;
}

// ---- Sizing -----------------------------------------------------------------------------------------

TEST(RootSizing, ALargerWindowCentresTheUIWithOpaqueBlackAround) {
    TestRoot root;
    // The default UI is 576 x 414. The centring offset is (800 - 576) / 2 = 112 and (600 - 414) /
    // 2 = 93, which gives the area below.
    root.doResize(800, 600);
    EXPECT_EQ(root.uiArea(), box2i(112, 93, 688, 507));
    root.frame();
    const ImageRef<RGBA> buffer = root.windowBuffer();
    constexpr uint32_t kOpaqueBlackARGB = 0x000000FF; // bytes FF 00 00 00
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) {
            // A window pixel counts as inside the UI when its 1 x 1 box lies in uiArea. Inside
            // pixels must equal the final picture shifted back by the UI origin, and every other
            // pixel must be the black margin.
            if (root.uiArea().contains(box2i(x, y, x + 1, y + 1))) {
                ASSERT_EQ(pixelWord(buffer, x, y), pixelWord(root.finalPicture().toRef(), x - 112, y - 93));
            } else {
                ASSERT_EQ(pixelWord(buffer, x, y), kOpaqueBlackARGB) << x << "," << y;
            }
        }
    }
}

TEST(RootSizing, AWindowSmallerThanEverySizeCutsTheUIFromTheTopLeft) {
    TestRoot root;
    // 300 x 200 is below the default size, so the UI keeps 576 x 414. Only the visible part is
    // clipped to the window, while the root's own position stays the full UI.
    root.doResize(300, 200);
    EXPECT_EQ(root.uiSize(), vec2i(576, 414));
    EXPECT_EQ(root.uiArea(), box2i(0, 0, 300, 200));
    EXPECT_EQ(root.position(), box2i(0, 0, 576, 414));
    root.frame();
    // The UI starts at the window's top-left, so the last visible window pixel maps to the same
    // coordinates in the final picture, with no offset.
    EXPECT_EQ(pixelWord(root.windowBuffer(), 299, 199), pixelWord(root.finalPicture().toRef(), 299, 199));
}

TEST(RootSizing, TheFirstResizeRedrawsEverythingEvenAtTheDefaultSize) {
    TestRoot root;
    // The window already has the default size, yet the first resize must still mark the whole UI
    // dirty. Otherwise nothing would ever be composited.
    root.doResize(576, 414);
    EXPECT_EQ(root.getDirtyRectangle(), box2i(0, 0, 576, 414));
    EXPECT_EQ(unionOf(root.compositeAreas()), box2i(0, 0, 576, 414));
    root.frame();
    // A drawn frame consumes the dirty state.
    EXPECT_TRUE(root.getDirtyRectangle().empty());
}

TEST(RootSizing, AWindowOnlyResizeKeepsThePicturesAndShowsThemAgain) {
    TestRoot root;
    root.add("a", box2i(10, 10, 100, 60), UIElement::drawsPBR | UIElement::drawsRaw);
    root.doResize(800, 600);
    root.frame();
    // Keeps the buffer address so the next resize can be checked for reallocation.
    const RGBA* composited = root.compositedPicture().data();
    const std::vector<uint8_t> ui = bytesOf(root.windowBuffer().crop(root.uiArea()));

    // The new offsets are (801 - 576) / 2 = 112 (integer division) and (640 - 414) / 2 = 113. The
    // dirty rectangle covers the whole new window, because the margins must be painted anew.
    root.doResize(801, 640); // the UI stays 576 x 414
    EXPECT_EQ(root.compositedPicture().data(), composited) << "UI buffers are not reallocated";
    EXPECT_EQ(root.uiArea(), box2i(112, 113, 688, 527));
    EXPECT_EQ(root.getDirtyRectangle(), box2i(0, 0, 801, 640));
    // Fills the window with junk so the next frame has to rewrite both the UI copy and the black
    // margin.
    std::memset(static_cast<void*>(root.windowBuffer().pixels), 0x5A, size_t(801) * 640 * 4); // what a new block may hold
    root.frame();
    EXPECT_EQ(bytesOf(root.windowBuffer().crop(root.uiArea())), ui);
    // The bottom-right corner lies in the margin and must be opaque black again.
    EXPECT_EQ(pixelWord(root.windowBuffer(), 800, 639), 0x000000FFu);
}

TEST(RootSizing, ANewUISizeRedrawsTheWholeUIAndLaysTheTreeOut) {
    // The list allows 100 x 50 and 200 x 100. A 250 x 120 window fits the larger one, centred at
    // ((250 - 200) / 2, (120 - 100) / 2) = (25, 10).
    TestRoot root(SizeConstraints::makeScaleList(100, 50, {1.0f, 2.0f}));
    root.doResize(100, 50);
    root.frame();
    root.doResize(250, 120);
    EXPECT_EQ(root.uiSize(), vec2i(200, 100));
    EXPECT_EQ(root.position(), box2i(0, 0, 200, 100));
    EXPECT_EQ(unionOf(root.compositeAreas()), box2i(0, 0, 200, 100));
    EXPECT_EQ(root.uiArea(), box2i(25, 10, 225, 110));
}

TEST(RootSizing, SizeQuestionsFollowTheConstraints) {
    struct Row {
        SizeConstraints constraints;
        bool resizeable, horizontally, vertically, aspect;
    } rows[] = {
        {SizeConstraints::makeScaleRange(100, 50, 0.5f, 2.0f), true, true, true, true},
        {SizeConstraints::makeScaleList(100, 50, {1.0f}), false, true, true, false},
        {SizeConstraints::makeScaleList(100, 50, {1.0f, 2.0f}), true, true, true, true},
        {SizeConstraints::makeSizeRange(100, 50, 100, 20, 100, 80), true, false, true, false},
        {SizeConstraints::makeSeparateScaleLists(100, 50, {1.0f, 2.0f}, {1.0f}), true, true, false, false},
    };
    for (const Row& r : rows) {
        TestRoot root(r.constraints);
        EXPECT_EQ(root.isResizeable(), r.resizeable);
        EXPECT_EQ(root.isResizeableHorizontally(), r.horizontally);
        EXPECT_EQ(root.isResizeableVertically(), r.vertically);
        EXPECT_EQ(root.isAspectRatioPreserved(), r.aspect);
        // Each row reports the default size as its aspect ratio, even the rows that do not
        // preserve it.
        EXPECT_EQ(root.getPreservedAspectRatio(), (std::array<int, 2>{100, 50}));
        int w = 0, h = 0;
        root.getGUISize(&w, &h);
        EXPECT_EQ(w, 100);
        root.getDesiredGUISize(&w, &h);
        EXPECT_EQ(h, 50);
    }
}

TEST(RootSizing, ResizeRequestsWithoutAWindowAskNothing) {
    TestRoot root;
    // Without a window, a native resize succeeds only for the size the UI already has. UI resize
    // requests are refused, and the desired size stays as it was.
    EXPECT_TRUE(root.nativeWindowResize(576, 414)) << "the size it has";
    EXPECT_FALSE(root.nativeWindowResize(600, 414));
    EXPECT_FALSE(root.requestUIResize(600, 414));
    EXPECT_FALSE(root.uiContext().requestUIResize(576, 414));
    int w = 0, h = 0;
    root.getDesiredGUISize(&w, &h);
    EXPECT_EQ(w, 576) << "the desired size is untouched";
}

// ---- The pipeline -----------------------------------------------------------------------------------

struct DirtyRow {
    // Compared through std::string_view, since comparing the const char* directly would compare
    // pointers.
    const char* layer; // "pbr" or "raw"
    box2i change;
    box2i shown;
};

class RootDirtyAreas : public ::testing::TestWithParam<DirtyRow> {};

// A PBR change is recomposited and shown with the margin; a raw change is only shown again,
// copied row by row from the composited picture (what reached past the UI's edges would be read
// beyond the picture's rows). Both are clipped to the UI.
TEST_P(RootDirtyAreas, ChangesAreShownClippedToTheUIAndPBROnesCompositedWithTheMargin) {
    // The parameter decides which dirty list gets the change. A PBR change must also be
    // composited, while a raw change only needs to be shown again.
    const bool raw = GetParam().layer == std::string_view("raw");
    TestRoot root;
    root.doResize(576, 414);
    root.frame();
    (raw ? root.uiContext().dirtyListRaw : root.uiContext().dirtyListPBR).addRect(GetParam().change);
    // Computes the composite and display areas from the dirty lists without drawing, so the rows
    // can inspect them.
    root.recomputeDirtyAreas();
    // A raw change adds no composite area, so the union of the empty list is the default box.
    EXPECT_EQ(unionOf(root.compositeAreas()), raw ? box2i() : GetParam().shown);
    EXPECT_EQ(unionOf(root.displayAreas()), GetParam().shown);
    EXPECT_EQ(root.getDirtyRectangle(), GetParam().shown);
}

// PBR rows grow by a 20-pixel margin, so (100, 100, 110, 110) becomes (80, 80, 130, 130), then
// clip to 0..576 x 0..414, so (570, 400, 600, 500) becomes (550, 380, 576, 414). Raw rows are only
// clipped: (-30, -8, 20, 10) becomes (0, 0, 20, 10).
INSTANTIATE_TEST_SUITE_P(Rows, RootDirtyAreas,
                         ::testing::Values(DirtyRow{"pbr", box2i(100, 100, 110, 110), box2i(80, 80, 130, 130)},
                                           DirtyRow{"pbr", box2i(0, 0, 5, 5), box2i(0, 0, 25, 25)},
                                           DirtyRow{"pbr", box2i(570, 400, 600, 500), box2i(550, 380, 576, 414)},
                                           DirtyRow{"raw", box2i(100, 100, 110, 110), box2i(100, 100, 110, 110)},
                                           DirtyRow{"raw", box2i(500, 100, 760, 120), box2i(500, 100, 576, 120)},
                                           DirtyRow{"raw", box2i(-30, -8, 20, 10), box2i(0, 0, 20, 10)},
                                           DirtyRow{"raw", box2i(540, 380, 700, 500), box2i(540, 380, 576, 414)}));

TEST(RootPipeline, ARawWidgetPastTheRightAndBottomEdgesIsDrawnWithinTheUI) {
    TestRoot root;
    // The element reaches (800, 520), well past the 576 x 414 UI on the right and bottom.
    FlatElement* e = root.add("e", box2i(400, 300, 800, 520), UIElement::drawsRaw);
    e->rawColour = RGBA{0, 255, 0, 255};
    e->rawAlpha = 1.0f;
    root.doResize(600, 450); // black around the UI
    root.frame();
    // The raw dirty area now covers the whole element, beyond the UI's edges. It must be clipped
    // before rows are copied into the window.
    e->setDirtyWhole(UILayer::raw);
    root.frame();
    constexpr uint32_t kOpaqueGreenARGB = 0x00FF00FF, kOpaqueBlackARGB = 0x000000FF; // bytes FF 00 FF 00, FF 00 00 00
    const ImageRef<RGBA> window = root.windowBuffer();
    // maxX and maxY are exclusive, so right - 1 and bottom - 1 are the last UI column and row, and
    // right and bottom are already margin.
    const int right = root.uiArea().maxX, bottom = root.uiArea().maxY;
    EXPECT_EQ(pixelWord(window, right - 1, bottom - 1), kOpaqueGreenARGB);
    EXPECT_EQ(pixelWord(window, right, bottom - 1), kOpaqueBlackARGB);
    EXPECT_EQ(pixelWord(window, right - 1, bottom), kOpaqueBlackARGB);
}

TEST(RootPipeline, ARawOnlyChangeRecompositesNothing) {
    TestRoot root;
    // Draws both layers, so the test can tell the PBR path from the raw path.
    FlatElement* e = root.add("e", box2i(50, 50, 150, 120), UIElement::drawsPBR | UIElement::drawsRaw);
    root.doResize(576, 414);
    root.frame();
    // Snapshots the composited picture and both mipmaps, which a raw-only change must leave
    // unchanged.
    const std::vector<uint8_t> composited = bytesOf(root.compositedPicture().toRef());
    const std::vector<uint8_t> diffuse = bytesOf(root.diffuseMipmap()), depth = bytesOf(root.depthMipmap());
    const int pbrDraws = e->pbrDraws;
    e->rawColour = RGBA{0, 255, 0, 255};
    e->setDirtyWhole(UILayer::raw);
    root.frame();
    // No tile of PBR work is scheduled, and the element's PBR draw count stays the same.
    EXPECT_TRUE(root.tiles().empty());
    EXPECT_EQ(e->pbrDraws, pbrDraws);
    EXPECT_EQ(bytesOf(root.compositedPicture().toRef()), composited);
    EXPECT_EQ(bytesOf(root.diffuseMipmap()), diffuse);
    EXPECT_EQ(bytesOf(root.depthMipmap()), depth);
    // The raw layer was laid once on the restored composited picture, as a fresh editor lays it.
    TestRoot fresh;
    FlatElement* f = fresh.add("e", box2i(50, 50, 150, 120), UIElement::drawsPBR | UIElement::drawsRaw);
    f->rawColour = RGBA{0, 255, 0, 255};
    fresh.doResize(576, 414);
    fresh.frame();
    // The raw colour must be laid over the restored composition exactly once; a second blend would
    // change the bytes.
    EXPECT_EQ(bytesOf(root.windowBuffer()), bytesOf(fresh.windowBuffer()));
}

TEST(RootPipeline, AnIdleFrameTouchesNothing) {
    TestRoot root;
    root.add("e", box2i(50, 50, 150, 120));
    root.doResize(600, 450);
    root.frame();
    // Marker bytes in both the window and the final picture reveal any write by an idle frame.
    std::memset(static_cast<void*>(root.windowBuffer().pixels), 0xA5, size_t(600) * 450 * 4);
    // pitch times 414 rows covers every row of the final picture, padding included.
    std::memset(static_cast<void*>(root.finalPicture().data()), 0x3C, size_t(root.finalPicture().pitch()) * 414);
    root.frame();
    // Nothing is dirty, so no tiles are made and neither buffer is written.
    EXPECT_TRUE(root.tiles().empty());
    for (uint8_t b : bytesOf(root.windowBuffer())) ASSERT_EQ(b, 0xA5);
    for (uint8_t b : bytesOf(root.finalPicture().toRef())) ASSERT_EQ(b, 0x3C);
}

TEST(RootPipeline, AScreenshotRequestIsHonouredOnce) {
    TestRoot root;
    root.doResize(576, 414);
    root.uiContext().requestUIScreenshot();
    // The screenshot receives the pixel format of the frame that honours it.
    root.frame(WindowPixelFormat::BGRA8);
    EXPECT_EQ(root.screenshots, 1);
    EXPECT_EQ(root.screenshotFormat, WindowPixelFormat::BGRA8);
    root.frame();
    EXPECT_EQ(root.screenshots, 1);
    // Two requests before one frame still yield a single screenshot.
    root.uiContext().requestUIScreenshot();
    root.uiContext().requestUIScreenshot();
    root.frame();
    EXPECT_EQ(root.screenshots, 2);
}

TEST(RootPipeline, HigherZOrdersAreDrawnLaterAndEqualOnesInTreeOrder) {
    TestRoot root;
    auto* low = root.add("low", box2i(10, 10, 40, 40), UIElement::drawsRaw);
    auto* high = root.add("high", box2i(20, 20, 50, 50), UIElement::drawsRaw);
    auto* middle = root.add("middle", box2i(15, 15, 45, 45), UIElement::drawsRaw);
    // All three use opaque raw colours with alpha 1, so each pixel shows only the topmost element.
    for (auto [e, colour] : {std::pair{low, RGBA{255, 0, 0, 255}}, std::pair{high, RGBA{0, 255, 0, 255}},
                             std::pair{middle, RGBA{0, 0, 255, 255}}}) {
        e->rawColour = colour;
        e->rawAlpha = 1.0f;
    }
    // Point (30, 30) lies in all three elements and shows high (z 2, green). Point (17, 17) lies
    // in low and middle and shows middle (z 1, blue). Point (12, 12) lies only in low and stays
    // red.
    high->setZOrder(2);
    middle->setZOrder(1);
    root.doResize(576, 414);
    // RGBA8 leaves the window in the RGBA layout, so pixels compare directly as RGBA values.
    root.frame(WindowPixelFormat::RGBA8);
    EXPECT_EQ(root.windowBuffer().pixel(30, 30), (RGBA{0, 255, 0, 255}));
    EXPECT_EQ(root.windowBuffer().pixel(17, 17), (RGBA{0, 0, 255, 255}));
    EXPECT_EQ(root.windowBuffer().pixel(12, 12), (RGBA{255, 0, 0, 255}));
}

TEST(RootPipeline, EachWindowByteOrderIsOpaque) {
    struct Row {
        WindowPixelFormat format;
        uint8_t bytes[4];
    } rows[] = {
        {WindowPixelFormat::BGRA8, {30, 20, 10, 255}},
        {WindowPixelFormat::ARGB8, {255, 10, 20, 30}},
        {WindowPixelFormat::RGBA8, {10, 20, 30, 255}},
    };
    for (const Row& r : rows) {
        TestRoot root;
        auto* e = root.add("e", box2i(0, 0, 576, 414), UIElement::drawsRaw);
        // The raw alpha 40 must not reach the window; each layout carries 255 in its alpha byte.
        e->rawColour = RGBA{10, 20, 30, 40};
        e->rawAlpha = 1.0f;
        root.doResize(576, 414);
        root.frame(r.format);
        // Any pixel inside the full-UI element will do. memcmp checks the byte order rather than a
        // packed word.
        EXPECT_EQ(std::memcmp(&root.windowBuffer().pixel(7, 3), r.bytes, 4), 0) << int(r.format);
    }
}

TEST(ShuffleToARGB, EveryPixelOfEveryRowWidth) {
    // Widths include zero and values just below, at and above four and eight.
    for (int width : {0, 1, 3, 4, 5, 9}) {
        // Two rows plus one trailing sentinel pixel, which must stay untouched.
        std::vector<RGBA> pixels(size_t(width) * 2 + 1);
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = RGBA{uint8_t(i), uint8_t(i + 1), uint8_t(i + 2), 7};
        const RGBA after = pixels.back();
        // The pitch is width * 4 bytes, so the rows are packed. Pixel {0, 1, 2, 7} must become
        // {255, 0, 1, 2}: alpha is forced to 255 and moved first.
        shuffleComponentsRGBA8ToARGB8AndForceAlphaTo255(ImageRef<RGBA>{width, 2, ptrdiff_t(width) * 4, pixels.data()});
        // The loop stops before the sentinel, which is checked separately.
        for (size_t i = 0; i + 1 < pixels.size(); ++i)
            EXPECT_EQ(pixels[i], (RGBA{255, uint8_t(i), uint8_t(i + 1), uint8_t(i + 2)})) << width << " " << i;
        EXPECT_EQ(pixels.back(), after) << "nothing past the image";
    }
}

TEST(RootPipelineDeath, AnUnknownPixelFormatStops) {
    // The threadsafe style runs the death statement in a freshly started process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TestRoot root;
    root.doResize(576, 414);
    // 3 names none of the three window layouts, so drawing must abort with a message mentioning
    // the pixel format.
    EXPECT_DEATH(root.frame(WindowPixelFormat(3)), "pixel format");
}

// ---- Batches ----------------------------------------------------------------------------------------

TEST(DrawBatches, NeighboursShareABatchAndOverlapsSplitIt) {
    testutil::FakeRoot fake;
    // Splits the list into consecutive batches. drawBatchEnd returns the end of the batch that
    // begins at start, and the lambda records each batch's size.
    auto batches = [&](std::vector<std::pair<box2i, uint32_t>> elements) {
        std::vector<UIElement*> list;
        for (auto [box, flags] : elements) list.push_back(fake.add("x", box, UIElement::drawsPBR | flags));
        std::vector<size_t> sizes;
        for (size_t start = 0; start < list.size();) {
            // Elements carrying aloneInPBRBatch get a batch of their own.
            const size_t end = drawBatchEnd(std::span<UIElement* const>(list), start, UIElement::aloneInPBRBatch);
            sizes.push_back(end - start);
            start = end;
        }
        return sizes;
    };
    const uint32_t alone = UIElement::aloneInPBRBatch;
    // Boxes are half-open, so rectangles that share an edge do not overlap and can be drawn
    // together.
    EXPECT_EQ(batches({{box2i(0, 0, 10, 10), 0}, {box2i(10, 0, 20, 10), 0}, {box2i(0, 10, 10, 20), 0}}),
              (std::vector<size_t>{3})) << "touching rectangles";
    // Both boxes cover pixel (9, 9), so the second element starts a new batch.
    EXPECT_EQ(batches({{box2i(0, 0, 10, 10), 0}, {box2i(9, 9, 20, 20), 0}}), (std::vector<size_t>{1, 1}))
        << "one pixel of overlap";
    // The flagged middle element ends the first batch and stands alone, which leaves the third on
    // its own as well.
    EXPECT_EQ(batches({{box2i(0, 0, 10, 10), 0}, {box2i(50, 0, 60, 10), alone}, {box2i(100, 0, 110, 10), 0}}),
              (std::vector<size_t>{1, 1, 1}));
    // (5, 5, 5, 5) covers no pixel, so it joins. (25, 5, 35, 15) overlaps (20, 0, 30, 10), which
    // gives batches of 3 and 1.
    EXPECT_EQ(batches({{box2i(0, 0, 10, 10), 0}, {box2i(5, 5, 5, 5), 0}, {box2i(20, 0, 30, 10), 0},
                       {box2i(25, 5, 35, 15), 0}}),
              (std::vector<size_t>{3, 1})) << "an empty rectangle never conflicts; a conflict ends the batch";
}

// ---- Input ------------------------------------------------------------------------------------------

class RootInput : public ::testing::Test {
protected:
    void SetUp() override {
        root.doResize(800, 600); // the UI at (112, 93)
        a = root.add("a", box2i(10, 10, 60, 60));
        b = root.add("b", box2i(100, 10, 150, 60));
        // Drops the log lines produced while the elements were added, so each test sees only its
        // own events.
        root.log.clear();
    }
    IWindowListener& window() { return root.windowListener(); }
    // Window coordinates of a UI point.
    int wx(int x) { return x + 112; }
    int wy(int y) { return y + 93; }

    TestRoot root;
    FlatElement* a = nullptr;
    FlatElement* b = nullptr;
};

TEST_F(RootInput, ClicksArriveInLocalCoordinatesOfTheUIArea) {
    a->clickAnswer = Click::handledKeepFocus;
    // Window x 127 is UI x 15, which is local x 5 in a, whose box starts at (10, 10).
    EXPECT_TRUE(window().onMouseClick(wx(15), wy(20), MouseButton::left, false, {}));
    EXPECT_TRUE(root.log.has("a:click 5,10"));
}

TEST_F(RootInput, AClickOnNothingRemovesTheFocus) {
    a->clickAnswer = Click::handledTakeFocus;
    window().onMouseClick(wx(15), wy(20), MouseButton::left, false, {});
    EXPECT_EQ(root.uiContext().focused, a);
    root.log.clear();
    // A click on no element reports unhandled and takes the focus away. The old focus gets only a
    // focus-exit.
    EXPECT_FALSE(window().onMouseClick(wx(300), wy(300), MouseButton::left, false, {}));
    EXPECT_EQ(root.uiContext().focused, nullptr);
    EXPECT_EQ(root.log.lines, (std::vector<std::string>{"a:focusExit"}));
}

TEST_F(RootInput, TheWheelGoesToTheDraggedElementFirstWhereverThePointerIs) {
    a->clickAnswer = Click::handledStartDrag;
    a->wheelAnswer = true;
    b->wheelAnswer = true;
    window().onMouseClick(wx(15), wy(20), MouseButton::left, false, {});
    root.log.clear();
    // The pointer at UI (120, 30) is over b, yet the dragged a is asked first, at local (110, 20).
    EXPECT_TRUE(window().onMouseWheel(wx(120), wy(30), 0, 1, {}));
    EXPECT_EQ(root.log.lines, (std::vector<std::string>{"a:wheel 110,20"}));
    a->wheelAnswer = false;
    root.log.clear();
    // When a declines, the wheel falls through to the element under the pointer: b at (120 - 100,
    // 30 - 10) = (20, 20).
    EXPECT_TRUE(window().onMouseWheel(wx(120), wy(30), 0, 1, {}));
    EXPECT_EQ(root.log.lines, (std::vector<std::string>{"a:wheel 110,20", "b:wheel 20,20"}));
}

TEST_F(RootInput, AReleaseEndsTheDragAndFindsTheHover) {
    // A release with no drag still reports handled and logs nothing.
    EXPECT_TRUE(window().onMouseRelease(wx(15), wy(20), MouseButton::left, {})) << "nothing dragged";
    EXPECT_TRUE(root.log.lines.empty());
    a->clickAnswer = Click::handledStartDrag;
    window().onMouseClick(wx(15), wy(20), MouseButton::left, false, {});
    root.log.clear();
    EXPECT_TRUE(window().onMouseRelease(wx(120), wy(20), MouseButton::left, {}));
    // Ending the drag also re-resolves the hover under the release point. a is left, and b is
    // entered and gets a move at local (20, 10).
    EXPECT_EQ(root.log.lines, (std::vector<std::string>{"a:stopDrag", "a:exit", "b:enter", "b:move 20,10"}));
    EXPECT_EQ(root.uiContext().hovered, b);
    root.log.clear();
    window().onMouseClick(wx(15), wy(20), MouseButton::left, false, {});
    window().onMouseRelease(wx(500), wy(500), MouseButton::left, {});
    EXPECT_EQ(root.uiContext().hovered, nullptr) << "released over nothing";
}

TEST_F(RootInput, TheDraggedElementChoosesTheCursor) {
    a->setCursorWhenDragged(MouseCursor::resizeUpDown);
    b->setCursorWhenMouseOver(MouseCursor::pointingHand);
    // With nothing hovered, the cursor is the arrow.
    EXPECT_EQ(window().getMouseCursor(), MouseCursor::arrow);
    window().onMouseMove(wx(120), wy(20), 0, 0, {});
    EXPECT_EQ(window().getMouseCursor(), MouseCursor::pointingHand);
    // Setting dragged directly shows that the dragged element's cursor wins over the hovered b's.
    root.uiContext().dragged = a;
    EXPECT_EQ(window().getMouseCursor(), MouseCursor::resizeUpDown);
    root.uiContext().dragged = nullptr;
}

TEST_F(RootInput, LosingTheMouseEndsTheDrag) {
    a->clickAnswer = Click::handledStartDrag;
    window().onMouseClick(wx(15), wy(20), MouseButton::left, false, {});
    root.log.clear();
    window().onMouseExitedWindow();
    // Leaving the window does not stop a drag; only a cancelled capture does.
    EXPECT_TRUE(root.log.lines.empty()) << "a drag goes on outside the window";
    window().onMouseCaptureCancelled();
    EXPECT_EQ(root.log.lines, (std::vector<std::string>{"a:stopDrag"}));
    EXPECT_EQ(root.uiContext().dragged, nullptr);
    // With no drag left, leaving the window clears the hover.
    window().onMouseExitedWindow();
    EXPECT_EQ(root.uiContext().hovered, nullptr);
}

TEST_F(RootInput, KeysGoToTheFocusFirstThenTheTree) {
    a->clickAnswer = Click::handledTakeFocus;
    window().onMouseClick(wx(15), wy(20), MouseButton::left, false, {});
    root.log.clear();
    EXPECT_FALSE(window().onKeyDown(Key::a)) << "nobody handles it: the host gets it";
    // The focused a is asked first and then again during the tree walk, which is why a appears
    // twice.
    EXPECT_EQ(root.log.lines, (std::vector<std::string>{"a:keyDown", "a:keyDown", "b:keyDown"}));
    b->keyAnswer = true;
    root.log.clear();
    // Once b handles the key, the host is told it was handled. The order of asking is unchanged.
    EXPECT_TRUE(window().onKeyUp(Key::a));
    EXPECT_EQ(root.log.lines, (std::vector<std::string>{"a:keyUp", "a:keyUp", "b:keyUp"}));
}

TEST_F(RootInput, AnimationReachesTheAnimatedElements) {
    auto* c = root.add("c", box2i(0, 0, 1, 1), UIElement::drawsPBR | UIElement::animated);
    // Only c carries the animated flag, so a and b receive nothing.
    window().onAnimate(0.016, 1.5);
    EXPECT_EQ(root.log.lines, (std::vector<std::string>{"c:animate"}));
    (void)c;
}

// ---- Teardown ---------------------------------------------------------------------------------------

TEST(RootTeardown, WidgetsGoWhileTheContextTheyDirtyStillLives) {
    // Made with mallocNew so destroyFree can run the root's teardown inside the test.
    auto* root = mallocNew<TestRoot>();
    int dirtied = 0;
    FlatElement* e = root->add("e", box2i(0, 0, 10, 10));
    e->onDestroy = [&](FlatElement& self) {
        self.setDirtyWhole(UILayer::pbrAndRaw); // as a parameter listener on a host thread may
        ++dirtied;
    };
    destroyFree(root);
    // The callback ran once during teardown and could dirty the context without failing, which
    // shows the context outlived the widget.
    EXPECT_EQ(dirtied, 1);
}

// After a change in a small area the mipmaps are rebuilt only under the change's reach on each
// level, and must equal those of an editor that drew the changed picture whole: a cubic level
// (diffuse from level 2, depth from level 3) reaches one pixel further than a box level.
TEST(RootPipeline, APartialMipmapUpdateEqualsAWholeRebuild) {
    // One odd, unaligned place; one aligned to tens; one at the UI's corner, where the reach of
    // each level clips at zero.
    for (const box2i place : {box2i(101, 97, 109, 104), box2i(100, 100, 110, 110), box2i(0, 0, 3, 5)}) {
        TestRoot root;
        FlatElement* e = root.add("e", place, UIElement::drawsPBR, RGBA{200, 40, 40, 200});
        root.doResize(576, 414);
        root.frame();
        e->colour = RGBA{20, 220, 90, 120};
        e->depth = 50000;
        // byFlags dirties the layers the element's flags name; here that is PBR only.
        e->setDirtyWhole(UILayer::byFlags);
        root.frame();

        TestRoot fresh;
        FlatElement* f = fresh.add("e", place, UIElement::drawsPBR, RGBA{20, 220, 90, 120});
        f->depth = 50000;
        fresh.doResize(576, 414);
        fresh.frame();
        // Every level of both mipmaps must match the fresh editor's byte for byte, not just the
        // base level.
        for (int i = 0; i < root.diffuseMipmap().numLevels(); ++i)
            EXPECT_TRUE(bytesOf(root.diffuseMipmap().level(i).toRef()) == bytesOf(fresh.diffuseMipmap().level(i).toRef()))
                << "diffuse level " << i << " under " << place.minX << "," << place.minY;
        for (int i = 0; i < root.depthMipmap().numLevels(); ++i)
            EXPECT_TRUE(bytesOf(root.depthMipmap().level(i).toRef()) == bytesOf(fresh.depthMipmap().level(i).toRef()))
                << "depth level " << i << " under " << place.minX << "," << place.minY;
    }
}

} // namespace
} // namespace mivra
