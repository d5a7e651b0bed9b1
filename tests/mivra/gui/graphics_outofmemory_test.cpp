// The editor root running out of memory in the window's calls, through the allocator hook: a frame
// whose buffers cannot be remade is skipped, and an element left half made by an event that ran
// out is laid out again before the next frame draws.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "mivra/gui/graphics.h"
#include "tests/mivra/gui/pixelbytes.h"
#include "tests/mivra/gui/rootfixture.h"
#include "tests/support/refusal.h"

namespace mivra {
namespace {

using testsupport::NoWorkers;
using testsupport::Refusing;
using testutil::bytesOf;
using testutil::FlatElement;
using testutil::TestRoot;

// A root that counts the frames it draws.
class CountingRoot : public TestRoot {
public:
    using TestRoot::TestRoot;
    int draws = 0;
    void doDraw(WindowPixelFormat pixelFormat) override {
        ++draws;
        TestRoot::doDraw(pixelFormat);
    }
};

const SizeConstraints kTwoSizes = SizeConstraints::makeScaleList(160, 120, {1.0f, 2.0f});
constexpr RGBA kBefore{200, 40, 40, 0}, kAfter{20, 220, 90, 0};
const box2i kPlace(30, 20, 90, 70);

// A resize to the larger size that runs out at its last allocation takes the memory with it: the
// UI buffers were already made for the larger size, and remaking them for the size kept is refused
// too. While that lasts each frame is skipped (nothing is drawn on buffers of two sizes, the window
// keeps its picture); once memory is back the next frame draws everything whole.
TEST(RootOutOfMemory, AFrameIsSkippedWhileTheBuffersCannotBeRemade) {
    NoWorkers noWorkers;
    int resizeAllocations = 0;
    {
        TestRoot twin(kTwoSizes);
        twin.add("e", kPlace, UIElement::drawsPBR, kBefore);
        twin.windowListener().onResized(160, 120);
        twin.frame();
        Refusing counting(0);
        twin.windowListener().onResized(320, 240);
        resizeAllocations = Refusing::allocations();
    }
    ASSERT_GT(resizeAllocations, 1);

    CountingRoot root(kTwoSizes);
    FlatElement* e = root.add("e", kPlace, UIElement::drawsPBR, kBefore);
    root.windowListener().onResized(160, 120);
    root.frame();
    const std::vector<uint8_t> shown = bytesOf(root.windowBuffer());
    e->colour = kAfter; // a change a drawn frame would show
    e->setDirtyWhole(UILayer::byFlags);
    {
        Refusing refusing([resizeAllocations](int number, size_t) { return number >= resizeAllocations; });
        const ImageRef<RGBA> kept = root.windowListener().onResized(320, 240);
        ASSERT_EQ(kept.w, 160);
        ASSERT_EQ(kept.h, 120);
        root.frame();
        root.frame();
    }
    EXPECT_EQ(root.draws, 1) << "frames drawn while the buffers could not be remade";
    EXPECT_TRUE(bytesOf(root.windowBuffer()) == shown) << "the window keeps its picture";

    root.frame();
    EXPECT_EQ(root.draws, 2);
    TestRoot fresh(kTwoSizes);
    fresh.add("e", kPlace, UIElement::drawsPBR, kAfter);
    fresh.windowListener().onResized(160, 120);
    fresh.frame();
    EXPECT_TRUE(bytesOf(root.windowBuffer()) == bytesOf(fresh.windowBuffer())) << "drawn whole once memory is back";
}

// An element that makes two pictures for its size when laid out (a colour and a depth, as a picture
// widget resamples its frames) and draws only once both are made. A click or a key makes it grow to
// `grown`.
class GrowingPicture : public UIElement {
public:
    GrowingPicture(UIContext* context, box2i grown) : UIElement(context, drawsPBR), grown_(grown) {}

    bool made() const { return made_; }

    void reflow() override {
        made_ = false; // until both pictures are whole again
        const int w = position().width(), h = position().height();
        colour_.size(w, h);
        depth_.size(w, h);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                colour_.pixel(x, y) = RGBA{uint8_t(4 * x), uint8_t(6 * y), 120, 0};
                depth_.pixel(x, y).l = uint16_t(20000 + 300 * (x + y));
            }
        }
        made_ = true;
    }
    Click onMouseClick(int, int, MouseButton, bool, MouseState) override {
        setPosition(grown_);
        return Click::handledKeepFocus;
    }
    bool onKeyDown(Key) override {
        setPosition(grown_);
        return true;
    }
    void onDrawPBR(ImageRef<RGBA> diffuseMap, ImageRef<L16> depthMap, ImageRef<RGBA> materialMap,
                   std::span<const box2i> dirtyRects) override {
        if (!made_) return;
        for (const box2i& r : dirtyRects) {
            for (int y = r.minY; y < r.maxY; ++y) {
                for (int x = r.minX; x < r.maxX; ++x) {
                    diffuseMap.pixel(x, y) = colour_.pixel(x, y);
                    depthMap.pixel(x, y) = depth_.pixel(x, y);
                    materialMap.pixel(x, y) = RGBA{100, 200, 50, 255};
                }
            }
        }
    }

private:
    box2i grown_;
    OwnedImage<RGBA> colour_;
    OwnedImage<L16> depth_;
    bool made_ = false;
};

// A root of the two sizes at 160 x 120 with a growing picture at `at`, after its first frame.
struct PictureRoot {
    TestRoot root{kTwoSizes};
    GrowingPicture* picture;
    PictureRoot(box2i at, box2i grown) : picture(mallocNew<GrowingPicture>(&root.uiContext(), grown)) {
        root.attachChild(picture);
        picture->setPosition(at);
        root.windowListener().onResized(160, 120);
        root.frame();
    }
};

// The event is dropped with the element grown but its depth picture refused (37 x 23 pixels of two
// bytes: no other allocation of the event has that size); the next frame lays every element out
// again, so that it shows the element whole, as an editor that never ran out does.
TEST(RootOutOfMemory, AnElementLeftHalfMadeByAnEventIsLaidOutAgainAtTheNextFrame) {
    const box2i small(40, 30, 70, 50), grown(40, 30, 77, 53);
    const size_t depthBytes = size_t(grown.width()) * size_t(grown.height()) * sizeof(L16);
    struct Row {
        const char* event;
        std::function<void(IWindowListener&)> send;
    };
    const Row rows[] = {
        {"a click", [](IWindowListener& w) { w.onMouseClick(50, 40, MouseButton::left, false, {}); }},
        {"a key", [](IWindowListener& w) { w.onKeyDown(Key::a); }},
    };
    NoWorkers noWorkers;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.event);
        PictureRoot r(small, grown);
        {
            Refusing refusing([depthBytes](int, size_t bytes) { return bytes == depthBytes; });
            row.send(r.root.windowListener());
        }
        ASSERT_EQ(r.picture->position(), grown);
        ASSERT_FALSE(r.picture->made()) << "the event ran out half way";
        r.root.frame();
        EXPECT_TRUE(r.picture->made());
        const PictureRoot fresh(grown, grown);
        EXPECT_TRUE(bytesOf(r.root.windowBuffer()) == bytesOf(fresh.root.windowBuffer()));
    }
}

} // namespace
} // namespace mivra
