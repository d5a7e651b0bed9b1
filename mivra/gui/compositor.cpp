/*
 * Runs an ordered list of passes over every tile, spreading tiles over the thread pool or running
 * them on the caller as thread 0 when there is none. compositeTile fills one buffer record shared
 * by all tiles and lets a subclass attach per-thread scratch, then calls beginTile and each
 * enabled pass for every tile. The compositor owns its passes.
 */
#include "mivra/gui/compositor.h"

#include "mivra/core/nogc.h"
#include "mivra/core/thread.h"

namespace mivra {

MultipassCompositor::MultipassCompositor(CompositorCreationContext* context) : threadPool_(context->threadPool) {}

MultipassCompositor::~MultipassCompositor() {
    for (CompositorPass* pass : passes_) destroyFree(pass);
}

void MultipassCompositor::addPass(CompositorPass* pass) { pushOwned(passes_, pass); }

void MultipassCompositor::resizeBuffers(int width, int height, int maxTileWidth, int maxTileHeight) {
    for (CompositorPass* pass : passes_) pass->resizeBuffers(width, height, maxTileWidth, maxTileHeight);
}

int MultipassCompositor::scratchCount() const {
    const int n = threadPool_ ? threadPool_->numThreads() : 0;
    return n > 0 ? n : 1;
}

void MultipassCompositor::compositeTile(ImageRef<RGBA> output, std::span<const box2i> areas,
                                        const Mipmap<RGBA>& diffuse, const Mipmap<RGBA>& material,
                                        const Mipmap<L16>& depth, IProfiler* profiler) {
    // An empty list returns before scratch is attached or the pool is called.
    if (areas.empty()) return;
    CompositorPassBuffers buffers;
    buffers.output = &output;
    buffers.diffuse = &diffuse;
    buffers.material = &material;
    buffers.depth = &depth;
    attachScratch(buffers);
    // Captures `buffers` and `areas` by reference, so every task must end before this call
    // returns, as the interface requires.
    auto task = [&](int i, int threadIndex) {
        const box2i tile = areas[size_t(i)];
        beginTile(threadIndex, tile, buffers);
        for (CompositorPass* pass : passes_)
            if (pass->enabled()) pass->render(threadIndex, tile, buffers);
    };
    if (threadPool_) {
        threadPool_->parallelFor(int(areas.size()), task);
    } else {
        // Without a pool, tiles run in order on the caller as thread 0, which is why scratchCount
        // is at least one.
        for (size_t i = 0; i < areas.size(); ++i) task(int(i), 0);
    }
}

} // namespace mivra
