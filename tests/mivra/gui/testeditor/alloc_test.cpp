// Steady frames of the test editor allocate nothing: every list, picture and scratch of the
// pipeline is reused from frame to frame once a frame of each kind has run.

#include <gtest/gtest.h>

#include <atomic>

#include "tests/mivra/gui/testeditor/editorhost.h"
#include "tests/support/allocationcounter.h"

namespace mivra::testutil {
namespace {

constexpr double kTick = 1.0 / 60.0;

TEST(EditorAllocations, SteadyFramesAllocateNothing) {
    EditorHost h;
    ASSERT_TRUE(h.open()) << h.error;
    TestEditor& e = h.editor();
    GUIGraphics::WindowListener& listener = e.windowListener();
    double time = 0;
    // The editor's own part of a tick: animation, the dirty areas, the draw.
    auto frame = [&] {
        time += kTick;
        listener.onAnimate(kTick, time);
        listener.recomputeDirtyAreas();
        listener.onDraw(WindowPixelFormat::ARGB8);
    };
    // Changes as the host's automation makes them: the disc (PBR) and the label (raw) every
    // frame, the buffered star (raw, repainted whole) and tile (PBR) every other; the pulse bar
    // moves on by itself.
    auto change = [&](int i) {
        e.level().setDirtyWhole(UILayer::pbrAndRaw);
        e.label().setDirtyWhole(UILayer::raw);
        if (i % 2 == 0) e.shape().setDirtyWhole(UILayer::raw);
        if (i % 2 == 0) e.tint().setDirtyWhole(UILayer::byFlags);
    };
    for (int i = 0; i < 40; ++i) { // every kind of frame once, the pulse bar around its track
        change(i);
        frame();
    }
    for (int i = 0; i < 40; ++i) {
        change(i);
        EXPECT_EQ(testsupport::allocationsOf(frame), 0u) << "frame " << i;
        EXPECT_EQ(testsupport::allocationsOf(frame), 0u) << "idle frame " << i;
    }
}

} // namespace
} // namespace mivra::testutil
