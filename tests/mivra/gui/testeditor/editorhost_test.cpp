// The test editor through the whole path a DAW takes: the Cocoa-view property, the view factory,
// the editor's window embedded in a host window, the 60 Hz timer on a manual clock, the system's
// events, and what the host window shows.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "platform/standin/cocoa.h"
#include "platform/standin/coregraphics.h"
#include "tests/mivra/gui/testeditor/editorhost.h"

namespace mivra::testutil {
namespace {

// The host window's pixel (x, y) as the window buffer holds it (ARGB bytes).
uint32_t hostAsARGB(const host::Picture& p, int x, int y) {
    const uint8_t* rgba = p.rgba.data() + (size_t(y) * size_t(p.width) + size_t(x)) * 4;
    return uint32_t(rgba[3]) | uint32_t(rgba[0]) << 8 | uint32_t(rgba[1]) << 16 | uint32_t(rgba[2]) << 24;
}

uint32_t bufferWord(ImageRef<RGBA> buffer, int x, int y) {
    uint32_t word;
    std::memcpy(&word, &buffer.pixel(x, y), 4);
    return word;
}

constexpr uint32_t kOpaqueBlackARGB = 0x000000FF; // bytes 255, 0, 0, 0

// Every pixel of the host window equals the window buffer; `outside` (when not empty) must be
// opaque black outside `ui`.
::testing::AssertionResult hostShowsTheBuffer(EditorHost& h, box2i ui = box2i()) {
    const host::Picture p = h.session->picture();
    const ImageRef<RGBA> buffer = h.editor().windowBuffer();
    if (p.width != buffer.w || p.height != buffer.h)
        return ::testing::AssertionFailure() << "host " << p.width << " x " << p.height << ", buffer " << buffer.w
                                             << " x " << buffer.h;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const uint32_t shown = hostAsARGB(p, x, y), held = bufferWord(buffer, x, y);
            if (shown != held)
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << "): host " << std::hex << shown
                                                     << ", buffer " << held;
            if (!ui.empty() && !ui.contains(x, y) && held != kOpaqueBlackARGB)
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") outside the UI is not black";
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(EditorHost, OpensThroughTheFactoryAndTicksAtSixtyHertzPastTwoToTheThirtyTwoMilliseconds) {
    EditorHost h;
    ASSERT_TRUE(h.open()) << h.error;
    EXPECT_EQ(h.session->width(), TestEditor::kDefaultWidth);
    EXPECT_EQ(h.session->height(), TestEditor::kDefaultHeight);
    EXPECT_EQ(h.editor().uiArea(), box2i(0, 0, 576, 414));
    EXPECT_EQ(h.editor().pulse().step(), 0);
    h.session->tick(16); // past a quarter second
    EXPECT_EQ(h.editor().pulse().step(), 1);
    h.session->tick(45);
    EXPECT_EQ(h.editor().pulse().step(), 4);
    h.session->tick(1);
    EXPECT_EQ(h.editor().pulse().step(), 4) << "one tick is 16 or 17 ms of the window's clock";
    EXPECT_TRUE(hostShowsTheBuffer(h));
}

TEST(EditorHost, ALargerWindowCentresTheUIWithBlackAroundAlsoAfterAReopen) {
    EditorHost h;
    ASSERT_TRUE(h.open()) << h.error;
    const host::Picture alone = h.session->picture();
    h.session->resize(700, 500); // 1.25 times the default does not fit: the UI stays 576 x 414
    h.session->tick(1);
    const box2i ui(62, 43, 638, 457);
    EXPECT_EQ(h.editor().uiArea(), ui);
    EXPECT_TRUE(hostShowsTheBuffer(h, ui));
    const host::Picture centred = h.session->picture();
    for (int y = 0; y < alone.height; ++y)
        ASSERT_EQ(std::memcmp(&centred.rgba[(size_t(y + 43) * 700 + 62) * 4], &alone.rgba[size_t(y) * 576 * 4], 576 * 4),
                  0)
            << "row " << y;

    h.session->close();
    ASSERT_TRUE(h.open()) << h.error;
    EXPECT_EQ(h.session->width(), 700) << "the editor opens at its window's last size";
    h.session->tick(1);
    EXPECT_EQ(h.editor().uiArea(), ui);
    EXPECT_TRUE(hostShowsTheBuffer(h, ui));
    EXPECT_EQ(h.session->picture().rgba, centred.rgba);
}

TEST(EditorHost, ThePointerLeavingTheWindowEndsTheHover) {
    EditorHost h;
    ASSERT_TRUE(h.open()) << h.error;
    const box2i log = h.editor().events().position();
    h.session->move(log.minX + 4, log.minY + 4);
    ASSERT_TRUE(h.editor().events().hovered());
    h.session->leave();
    EXPECT_FALSE(h.editor().events().hovered());
    EXPECT_EQ(h.editor().uiContext().hovered, nullptr);
    h.session->move(log.minX + 4, log.minY + 4);
    EXPECT_TRUE(h.editor().events().hovered()) << "back in the window";
}

TEST(EditorHost, CloseAndReopenCyclesLeaveNoTimerAndNoObject) {
    { // what lives as long as the process: the loaders, the classes, the colour space
        EditorHost warmUp;
        ASSERT_TRUE(warmUp.open()) << warmUp.error;
    }
    StandinAutoreleaseDrain();
    const long objects = StandinObjcLiveObjectCount(), cg = StandinCGLiveObjectCount();
    {
        EditorHost h;
        for (int cycle = 0; cycle < 3; ++cycle) {
            ASSERT_TRUE(h.open()) << h.error;
            h.session->move(100, 100);
            h.session->down(84, 84, 0, 0, false);
            h.session->drag(84, 60);
            h.session->tick(2);
            h.session->close(); // under a held button: the drag ends
            EXPECT_EQ(h.editor().uiContext().dragged, nullptr);
        }
        ASSERT_TRUE(h.open()) << h.error;
        h.session->tick(1);
        h.closeAll();
    }
    StandinAutoreleaseDrain();
    EXPECT_EQ(StandinRunLoopRun(1.0), 0) << "a timer still fires";
    EXPECT_EQ(StandinObjcLiveObjectCount(), objects);
    EXPECT_EQ(StandinCGLiveObjectCount(), cg);
}

TEST(EditorHost, TheBlitIsOneToOne) {
    EditorHost h;
    ASSERT_TRUE(h.open(2.0)) << h.error;
    const long scaled = StandinCGImagesDrawnScaled(), drawn = StandinCGImagesDrawn();
    EXPECT_TRUE(h.set("Level", "80")) << h.error;
    h.session->tick(3);
    EXPECT_GT(StandinCGImagesDrawn(), drawn);
    EXPECT_EQ(StandinCGImagesDrawnScaled(), scaled);
    EXPECT_TRUE(hostShowsTheBuffer(h));
}

} // namespace
} // namespace mivra::testutil
