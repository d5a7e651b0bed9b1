// Compositing a frame allocates nothing: all scratch is sized in resizeBuffers.

#include <gtest/gtest.h>

#include <atomic>

#include "mivra/core/thread.h"
#include "mivra/gui/boxlist.h"
#include "mivra/gui/legacypbr.h"
#include "tests/mivra/gui/pbrscene.h"
#include "tests/support/allocationcounter.h"

namespace mivra {
namespace {

// A worker thread allocates once when it first runs (the C library and the sanitizer set it up),
// which may happen at any time after the pool is made. Holding every worker in one task each
// until all have arrived makes sure that is over before anything is counted. One iteration more
// than there are workers: a loop of one iteration runs on the caller, and would leave a single
// worker unstarted.
void startEveryWorker(ThreadPool& pool, int workers) {
    std::atomic<int> arrived{0};
    pool.parallelFor(workers + 1, [&](int, int) {
        if (arrived.fetch_add(1) >= workers) return;
        while (arrived.load() < workers) {
        }
    });
}

TEST(CompositorAllocations, CompositingAllocatesNothing) {
    Vec<int> probe;
    ASSERT_GT(testsupport::allocationsOf([&] { probe.pushBack(1); }), 0u) << "the counter sees our allocations";

    const testutil::PBRScene scene(150, 100);
    for (int workers : {1, 3}) {
        ThreadPool pool(workers);
        startEveryWorker(pool, workers);
        CompositorCreationContext context{&pool};
        PBRCompositor compositor(&context);
        static_cast<PassSkyboxReflections*>(compositor.passes()[5])->setSkybox(scene.skyboxPicture());
        compositor.resizeBuffers(scene.width, scene.height, 64, 64);
        OwnedImage<RGBA> picture;
        picture.size(scene.width, scene.height);
        Vec<box2i> tiles;
        const box2i areas[] = {box2i(0, 0, 150, 100), box2i(10, 10, 20, 20)};
        tileAreas(std::span<const box2i>(areas, 1), 64, 64, tiles);
        tileAreas(std::span<const box2i>(areas + 1, 1), 64, 64, tiles);
        const std::span<const box2i> whole(tiles.data(), tiles.length() - 1), small(&tiles.back(), 1);

        const testsupport::AllocationCounter frames;
        for (int frame = 0; frame < 3; ++frame) {
            compositor.compositeTile(picture.toRef(), whole, scene.diffuse, scene.material, scene.depth, nullptr);
            compositor.compositeTile(picture.toRef(), small, scene.diffuse, scene.material, scene.depth, nullptr);
        }
        EXPECT_EQ(frames.count(), 0u) << workers << " workers";
    }
}

} // namespace
} // namespace mivra
