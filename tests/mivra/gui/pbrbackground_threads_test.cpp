// The lit background base on three workers under ThreadSanitizer: its resample tasks (bands of
// the three layers) run on the pool from inside its own draw task while the editor changes size,
// other elements are drawn in their batches and a host thread keeps dirtying the tree.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "mivra/core/thread.h"
#include "mivra/gui/pbrbackgroundgui.h"
#include "platform/system/sysctl.h"
#include "tests/mivra/gui/backgroundpictures.h"
#include "tests/mivra/gui/rootfixture.h"

namespace mivra {
namespace {

using testutil::kPictureHeight;
using testutil::kPictureWidth;

TEST(BackgroundThreads, ResamplingAndDrawingOnThreeWorkersWhileAHostThreadDirties) {
    const int32_t cores = 3;
    standin_sysctl_override("machdep.cpu.core_count", &cores, sizeof cores);
    {
        testutil::SmallBackground pictures;
        // Four times the pictures' size is tall enough for the layers to be cut into several bands.
        PBRBackgroundGUI root(
            SizeConstraints::makeScaleList(kPictureWidth, kPictureHeight, {0.5f, 1.0f, 1.5f, 2.0f, 4.0f}),
            pictures.pictures());
        ASSERT_EQ(root.threadPool().numThreads(), 3);
        testutil::CallLog log;
        auto* tile = mallocNew<testutil::FlatElement>(&root.uiContext(), &log, "tile", UIElement::drawsPBR,
                                                      RGBA{200, 40, 40, 0});
        auto* glass = mallocNew<testutil::FlatElement>(&root.uiContext(), &log, "glass", UIElement::drawsRaw,
                                                       RGBA{0, 0, 0, 0});
        root.attachChild(tile);
        root.attachChild(glass);
        tile->setPosition(box2i(4, 4, 16, 12));
        glass->setPosition(box2i(10, 10, 30, 20));

        std::atomic<bool> stop{false};
        std::thread host([&] {
            while (!stop.load(std::memory_order_relaxed)) {
                root.setDirtyWhole(UILayer::byFlags);
                tile->setDirtyWhole(UILayer::byFlags);
            }
        });
        // Sizes of the scale list in turn: each new one resamples on the pool.
        const int sizes[][2] = {{kPictureWidth, kPictureHeight}, {160, 120}, {60, 45}, {20, 15}, {80, 60}};
        uint32_t expectedCalls = 0;
        for (int round = 0; round < 3; ++round) {
            for (const auto& size : sizes) {
                root.doResize(size[0], size[1]);
                expectedCalls += 3;
                for (int frame = 0; frame < 3; ++frame) {
                    root.windowListener().recomputeDirtyAreas();
                    root.windowListener().onDraw(WindowPixelFormat::ARGB8);
                }
            }
        }
        stop.store(true);
        host.join();
        EXPECT_EQ(root.resizeCalls(), expectedCalls);
    }
    standin_sysctl_restore();
}

} // namespace
} // namespace mivra
