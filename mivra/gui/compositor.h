#pragma once
// The compositor turns the three PBR layers the widgets paint (base colour with emission in
// alpha, depth, material; each a mipmap) into the final 8-bit picture, tile by tile.
//
// `MultipassCompositor` runs an ordered list of `CompositorPass` objects over each tile, tiles in
// parallel on the editor's thread pool: the passes of one tile run in order on one thread, and a
// pass writes only its tile's pixels of the output and the scratch of the thread it runs on, so
// nothing is locked. All scratch memory is sized in `resizeBuffers`; compositing a frame
// allocates nothing. The editor's compositor, `PBRCompositor`, is in legacypbr.h.

#include <span>
#include <string_view>

#include "mivra/core/vec.h"
#include "mivra/graphics/image.h"
#include "mivra/graphics/mipmap.h"
#include "mivra/gui/profiler.h"
#include "mivra/math/box.h"

namespace mivra {

class ThreadPool;

// What a compositor is made from: the editor root's thread pool.
struct CompositorCreationContext {
    ThreadPool* threadPool;
};

// The buffers of one compositeTile call, shared by all its tiles. The mipmaps and the output are
// addressed in UI coordinates; scratch images are indexed by the pool's thread index and their
// pixel (0, 0) is the tile's min corner. Only PBRCompositor fills the scratch arrays.
struct CompositorPassBuffers {
    const ImageRef<RGBA>* output = nullptr;
    const Mipmap<RGBA>* diffuse = nullptr;  // base colour; emission amount in alpha
    const Mipmap<RGBA>* material = nullptr; // roughness, metalness, specular
    const Mipmap<L16>* depth = nullptr;     // height, larger is higher
    OwnedImage<RGBf>* const* normals = nullptr;
    OwnedImage<RGBAf>* const* accumulators = nullptr;
    OwnedImage<Lf>* const* curvatures = nullptr;
};

class ICompositor {
public:
    virtual ~ICompositor() = default;
    // Before any compositeTile at that size: the UI size and the largest tile that will come.
    virtual void resizeBuffers(int width, int height, int maxTileWidth, int maxTileHeight) = 0;
    // Composites every tile of `areas` (pairwise disjoint, inside the UI) into `output` and
    // returns when all are done. `profiler` is accepted and not used.
    virtual void compositeTile(ImageRef<RGBA> output, std::span<const box2i> areas, const Mipmap<RGBA>& diffuse,
                               const Mipmap<RGBA>& material, const Mipmap<L16>& depth, IProfiler* profiler) = 0;
};

class CompositorPass {
public:
    // `numThreads`: the pool's thread count, which sizes the pass's per-thread scratch.
    explicit CompositorPass(int numThreads) : numThreads_(numThreads) {}
    CompositorPass(const CompositorPass&) = delete;
    CompositorPass& operator=(const CompositorPass&) = delete;
    virtual ~CompositorPass() = default;

    // The pass's qualified class name.
    virtual std::string_view name() const = 0;
    virtual void resizeBuffers(int width, int height, int maxTileWidth, int maxTileHeight) {}
    // Processes exactly the pixels of `tile` using only the scratch of `threadIndex`; may run
    // for different tiles on different threads at once.
    virtual void render(int threadIndex, box2i tile, const CompositorPassBuffers& buffers) = 0;

    int numThreads() const { return numThreads_; }
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

private:
    int numThreads_;
    bool enabled_ = true;
};

class MultipassCompositor : public ICompositor {
public:
    explicit MultipassCompositor(CompositorCreationContext* context);
    MultipassCompositor(const MultipassCompositor&) = delete;
    MultipassCompositor& operator=(const MultipassCompositor&) = delete;
    // Destroys the passes; the pool is not ours.
    ~MultipassCompositor() override;

    // Appends `pass` (made with mallocNew); the compositor owns it from then on.
    virtual void addPass(CompositorPass* pass);
    void resizeBuffers(int width, int height, int maxTileWidth, int maxTileHeight) override;
    void compositeTile(ImageRef<RGBA> output, std::span<const box2i> areas, const Mipmap<RGBA>& diffuse,
                       const Mipmap<RGBA>& material, const Mipmap<L16>& depth, IProfiler* profiler) override;
    virtual ThreadPool* threadPool() const { return threadPool_; }

    const Vec<CompositorPass*>& passes() const { return passes_; }

protected:
    // Fills the scratch arrays of the record for one call.
    virtual void attachScratch(CompositorPassBuffers& buffers) {}
    // Runs on the tile's thread before the passes.
    virtual void beginTile(int threadIndex, box2i tile, const CompositorPassBuffers& buffers) {}
    // The pool's thread count with at least one: a pool without workers runs every task on the
    // caller as thread 0, which needs its scratch too.
    int scratchCount() const;

private:
    ThreadPool* threadPool_;
    Vec<CompositorPass*> passes_;
};

} // namespace mivra
