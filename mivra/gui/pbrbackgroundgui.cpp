#include "mivra/gui/pbrbackgroundgui.h"

#include <algorithm>
#include <cstring>

#include "mivra/core/fatal.h"
#include "mivra/core/nogc.h"
#include "mivra/core/thread.h"
#include "mivra/graphics/resample.h"
#include "mivra/gui/legacypbr.h"

namespace mivra {

namespace {

// One task per background layer, in this order.
enum BackgroundTask : int { kBaseColourTask = 0, kMaterialTask = 1, kDepthTask = 2, kBackgroundTasks = 3 };

// How each layer is resampled. Emission rides in the base colour's alpha, so its four channels
// are independent; the material is colour with straight alpha, its codes sRGB-encoded; depth is
// one 16-bit channel.
struct LayerResize {
    ResizeLayout layout;
    ResizeSampleType type;
    ResizeFilter filter;
};
constexpr LayerResize kLayerResize[kBackgroundTasks] = {
    {ResizeLayout::fourChannels, ResizeSampleType::uint8, ResizeFilter::mks2013HalfSharp},
    {ResizeLayout::rgba, ResizeSampleType::uint8SRGB, ResizeFilter::defaultFilter},
    {ResizeLayout::oneChannel, ResizeSampleType::uint16, ResizeFilter::mks2021},
};

template <typename T>
void copyRows(ImageRef<T> from, ImageRef<T> to) {
    for (int y = 0; y < from.h; ++y) std::memcpy(to.scanline(y), from.scanline(y), size_t(from.w) * sizeof(T));
}

// `source` into `copy`: rows when the sizes agree, else resampled. True when it resampled.
template <typename T>
bool resizeLayer(const OwnedImage<T>* source, OwnedImage<T>& copy, const LayerResize& how) {
    if (source == nullptr || copy.width() <= 0 || copy.height() <= 0) return false;
    if (source->width() == copy.width() && source->height() == copy.height()) {
        copyRows(source->toRef(), copy.toRef());
        return false;
    }
    // The sizes are within the resampler's limits (an editor is never that large): a refusal is
    // a broken precondition, not something to show as stale pixels.
    fatalUnless(resizeImage(source->toRef(), copy.toRef(), how.layout, how.type, how.filter),
                "PBRBackgroundGUI: the resampler refused a background layer");
    return true;
}

// The rows of `area` from `from` into the same place of `to`.
template <typename T>
void copyArea(const OwnedImage<T>& from, ImageRef<T> to, box2i area) {
    for (int y = area.minY; y < area.maxY; ++y)
        std::memcpy(to.scanline(y) + area.minX, from.scanline(y) + area.minX, size_t(area.width()) * sizeof(T));
}

} // namespace

PBRBackgroundGUI::PBRBackgroundGUI(SizeConstraints constraints, const BackgroundPictures& pictures)
    : GUIGraphics(constraints, kFlags) {
    loadBackgroundImages(pictures.baseColour, pictures.emissive, pictures.material, pictures.depth, nullptr);
    loadSkybox(pictures.skybox);
}

PBRBackgroundGUI::~PBRBackgroundGUI() { freeBackgroundImages(); }

void PBRBackgroundGUI::loadBackgroundImages(std::span<const uint8_t> baseColour, std::span<const uint8_t> emissive,
                                            std::span<const uint8_t> material, std::span<const uint8_t> depth,
                                            ThreadPool* pool) {
    loading_ = BackgroundPictures{baseColour, emissive, material, depth, {}};
    if (pool != nullptr) {
        pool->parallelFor(kBackgroundTasks, [this](int task, int thread) { loadOneImage(task, thread); });
    } else {
        for (int task = 0; task < kBackgroundTasks; ++task) loadOneImage(task, 0);
    }
    loading_ = BackgroundPictures{};
}

void PBRBackgroundGUI::loadOneImage(int taskIndex, int) {
    switch (taskIndex) {
    case kBaseColourTask:
        destroyFree(baseColour_);
        baseColour_ = loading_.emissive.empty() ? loadImageWithFilledAlpha(loading_.baseColour, 0)
                                                : loadImageSeparateAlpha(loading_.baseColour, loading_.emissive);
        break;
    case kMaterialTask:
        destroyFree(material_);
        material_ = loadOwnedImageRGBA(loading_.material);
        break;
    case kDepthTask:
        destroyFree(depth_);
        depth_ = loadOwnedImageDepth(loading_.depth);
        break;
    default:
        fatalStop("PBRBackgroundGUI: no such background picture");
    }
}

void PBRBackgroundGUI::loadSkybox(std::span<const uint8_t> bytes) { loadSkyboxIntoPasses(compositor(), bytes); }

int loadSkyboxIntoPasses(ICompositor* compositor, std::span<const uint8_t> bytes) {
    auto* multipass = dynamic_cast<MultipassCompositor*>(compositor);
    if (multipass == nullptr) return 0;
    int served = 0;
    for (CompositorPass* pass : multipass->passes()) {
        if (auto* skyboxPass = dynamic_cast<PassSkyboxReflections*>(pass)) {
            skyboxPass->setSkybox(loadOwnedImageRGBA(bytes));
            ++served;
        }
    }
    return served;
}

void PBRBackgroundGUI::freeBackgroundImages() {
    destroyFree(baseColour_);
    baseColour_ = nullptr;
    destroyFree(depth_);
    depth_ = nullptr;
    destroyFree(material_);
    material_ = nullptr;
}

void PBRBackgroundGUI::resizeFun(int taskIndex, int) {
    bool resampled = false;
    switch (taskIndex) {
    case kBaseColourTask: resampled = resizeLayer(baseColour_, resizedBaseColour_, kLayerResize[taskIndex]); break;
    case kMaterialTask: resampled = resizeLayer(material_, resizedMaterial_, kLayerResize[taskIndex]); break;
    case kDepthTask: resampled = resizeLayer(depth_, resizedDepth_, kLayerResize[taskIndex]); break;
    default: fatalStop("PBRBackgroundGUI: no such background layer");
    }
    resizeCalls_.fetch_add(1, std::memory_order_relaxed);
    if (resampled) resamples_.fetch_add(1, std::memory_order_relaxed);
}

void PBRBackgroundGUI::onDrawPBR(ImageRef<RGBA> diffuseMap, ImageRef<L16> depthMap, ImageRef<RGBA> materialMap,
                                 std::span<const box2i> dirtyRects) {
    const box2i rect = position();
    const int w = std::max(rect.width(), 0);
    const int h = std::max(rect.height(), 0);
    if (resizedBaseColour_.width() != w || resizedBaseColour_.height() != h) {
        resizedBaseColour_.size(w, h);
        resizedMaterial_.size(w, h);
        resizedDepth_.size(w, h);
        context()->globalThreadPool()->parallelFor(kBackgroundTasks,
                                                   [this](int task, int thread) { resizeFun(task, thread); });
    }
    // The layers are cut to this element; the copies are its size. Clipping to both keeps a
    // rectangle from outside the element (or a layer smaller than it) from reaching past either.
    const box2i copies(0, 0, std::min({w, diffuseMap.w, depthMap.w, materialMap.w}),
                       std::min({h, diffuseMap.h, depthMap.h, materialMap.h}));
    for (const box2i& dirty : dirtyRects) {
        const box2i area = copies.intersection(dirty);
        if (area.height() <= 0 || area.width() <= 0) continue;
        copyArea(resizedBaseColour_, diffuseMap, area);
        copyArea(resizedDepth_, depthMap, area);
        copyArea(resizedMaterial_, materialMap, area);
    }
}

} // namespace mivra
