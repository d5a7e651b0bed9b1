/*
 * Builds the PBR compositor and keeps its per-thread scratch. The constructor allocates a normal,
 * an accumulator and a curvature image for each scratch slot, then adds the eight passes in a
 * fixed order. resizeBuffers sizes each scratch image to the largest tile, attachScratch hands the
 * three arrays to the pass buffers, and beginTile checks each tile and zeroes its thread's
 * accumulator before the passes run. The light setters reach a pass by its position in the list,
 * and the sky-box pass owns the mipmap it builds from the picture it is given.
 */
#include "mivra/gui/legacypbr.h"

#include <cstring>
#include <utility>

#include "mivra/core/fatal.h"
#include "mivra/core/nogc.h"

namespace mivra {

namespace {

// Positions of the passes in the list, in execution order; the light setters find them here.
enum PassPosition : int {
    // These values must follow the order of the addPass calls in the constructor: pass<> casts by
    // position without a check, so moving one without the other writes a setting into a pass of
    // another type.
    kNormal = 0,
    kAmbientOcclusion,
    kObliqueShadow,
    kDirectional,
    kSpecular,
    kSkybox,
    kEmissive,
    kTonemap,
};

} // namespace

PBRCompositor::PBRCompositor(CompositorCreationContext* context) : MultipassCompositor(context) {
    // Every pass is built for n threads and gets one image of each kind per slot; beginTile and
    // the passes index these by threadIndex.
    const int n = scratchCount();
    try {
        for (int i = 0; i < n; ++i) {
            pushOwned(normals_, mallocNew<OwnedImage<RGBf>>());
            pushOwned(accumulators_, mallocNew<OwnedImage<RGBAf>>());
            pushOwned(curvatures_, mallocNew<OwnedImage<Lf>>());
        }
        addPass(mallocNew<PassComputeNormal>(n));
        addPass(mallocNew<PassAmbientOcclusion>(n));
        addPass(mallocNew<PassObliqueShadowLight>(n));
        addPass(mallocNew<PassDirectionalLight>(n));
        addPass(mallocNew<PassSpecularLight>(n));
        addPass(mallocNew<PassSkyboxReflections>(n));
        addPass(mallocNew<PassEmissiveContribution>(n));
        addPass(mallocNew<PassClampAndConvertTo8bit>(n));
    } catch (...) { // out of memory: the base frees the passes, the scratch goes here
        freeScratch();
        throw;
    }
}

PBRCompositor::~PBRCompositor() { freeScratch(); }

// Clearing after freeing keeps a second call from freeing the same images again.
void PBRCompositor::freeScratch() {
    for (OwnedImage<RGBf>* image : normals_) destroyFree(image);
    for (OwnedImage<RGBAf>* image : accumulators_) destroyFree(image);
    for (OwnedImage<Lf>* image : curvatures_) destroyFree(image);
    normals_.clear();
    accumulators_.clear();
    curvatures_.clear();
}

template <typename Pass>
Pass& PBRCompositor::pass(int position) const {
    return *static_cast<Pass*>(passes()[size_t(position)]);
}

void PBRCompositor::resizeBuffers(int width, int height, int maxTileWidth, int maxTileHeight) {
    MultipassCompositor::resizeBuffers(width, height, maxTileWidth, maxTileHeight);
    constexpr int kAccumulatorAlignment = 16; // whole pixels in SIMD registers
    // The constructor pushes one image of each kind per slot, so the three vectors have the same
    // length and one index serves all of them.
    for (size_t i = 0; i < normals_.length(); ++i) {
        normals_[i]->size(maxTileWidth, maxTileHeight);
        accumulators_[i]->size(maxTileWidth, maxTileHeight, 0, 0, kAccumulatorAlignment);
        curvatures_[i]->size(maxTileWidth, maxTileHeight);
    }
}

void PBRCompositor::attachScratch(CompositorPassBuffers& buffers) {
    buffers.normals = normals_.data();
    buffers.accumulators = accumulators_.data();
    buffers.curvatures = curvatures_.data();
}

void PBRCompositor::beginTile(int threadIndex, box2i tile, const CompositorPassBuffers& buffers) {
    OwnedImage<RGBAf>& accumulator = *buffers.accumulators[threadIndex];
    const OwnedImage<RGBA>& layer = buffers.diffuse->level(0);
    // A tile must lie inside level 0 of the diffuse layer and fit the scratch sized in
    // resizeBuffers; otherwise the program stops.
    fatalUnless(tile.minX >= 0 && tile.minY >= 0 && tile.maxX <= layer.width() && tile.maxY <= layer.height() &&
                    tile.maxX - tile.minX <= accumulator.width() && tile.maxY - tile.minY <= accumulator.height(),
                "PBRCompositor: tile larger than the scratch or outside the UI");
    // An empty tile passes the check and clears nothing.
    if (tile.empty()) return;
    // The accumulator is in tile coordinates: for the tile (64, 128) to (100, 192), rows 0 to 63
    // are cleared for 36 pixels each, and whatever lies past that width is left as it was.
    for (int y = 0; y < tile.maxY - tile.minY; ++y)
        std::memset(static_cast<void*>(accumulator.scanline(y)), 0, size_t(tile.maxX - tile.minX) * sizeof(RGBAf));
}

void PBRCompositor::light1Color(vec3f color) { pass<PassObliqueShadowLight>(kObliqueShadow).color = color; }
void PBRCompositor::light2Dir(vec3f direction) { pass<PassDirectionalLight>(kDirectional).direction = direction; }
void PBRCompositor::light2Color(vec3f color) { pass<PassDirectionalLight>(kDirectional).color = color; }
void PBRCompositor::light3Dir(vec3f direction) { pass<PassSpecularLight>(kSpecular).direction = direction; }
void PBRCompositor::light3Color(vec3f color) { pass<PassSpecularLight>(kSpecular).color = color; }
void PBRCompositor::skyboxAmount(float amount) { pass<PassSkyboxReflections>(kSkybox).amount = amount; }
void PBRCompositor::ambientLight(float amount) { pass<PassAmbientOcclusion>(kAmbientOcclusion).amount = amount; }
void PBRCompositor::tonemapThreshold(float threshold) { pass<PassClampAndConvertTo8bit>(kTonemap).threshold = threshold; }
void PBRCompositor::tonemapRatio(float ratio) { pass<PassClampAndConvertTo8bit>(kTonemap).ratio = ratio; }

PassSkyboxReflections::~PassSkyboxReflections() { destroyFree(skybox_); }

void PassSkyboxReflections::setSkybox(OwnedImage<RGBA>* image) {
    // The old sky box goes first, so after an empty picture or a failed allocation the pass has
    // none rather than the old one.
    destroyFree(skybox_);
    skybox_ = nullptr;
    if (image->width() == 0 || image->height() == 0) { // nothing to reflect
        destroyFree(image);
        return;
    }
    constexpr int kMaxLevel = 12;
    try {
        skybox_ = mallocNew<Mipmap<RGBA>>();
        skybox_->size(kMaxLevel, image->width(), image->height());
    } catch (...) { // out of memory: no sky box, and the picture given is freed all the same
        // std::exchange sets skybox_ to null before the partly built mipmap is freed.
        destroyFree(std::exchange(skybox_, nullptr));
        destroyFree(image);
        throw;
    }
    skybox_->replaceLevel0(image);
    // The levels are generated only once level 0 is in place, each from the one above with the box
    // filter.
    skybox_->generateMipmaps(Mipmap<RGBA>::box);
}

} // namespace mivra
