#include "mivra/gui/pbrbackgroundgui.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "mivra/core/fatal.h"
#include "mivra/core/nogc.h"
#include "mivra/core/thread.h"
#include "mivra/graphics/resample.h"
#include "mivra/gui/legacypbr.h"
#include "mivra/gui/rowbands.h"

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

// Rows [firstRow, endRow) of `copy` from `source`: copied when the sizes agree, else resampled.
// True when it resampled.
template <typename T>
bool resizeLayerRows(const OwnedImage<T>* source, OwnedImage<T>& copy, const LayerResize& how, int firstRow,
                     int endRow) {
    if (source == nullptr || copy.width() <= 0 || copy.height() <= 0) return false;
    if (source->width() == copy.width() && source->height() == copy.height()) {
        const ImageRef<T> from = source->toRef(), to = copy.toRef();
        for (int y = firstRow; y < endRow; ++y)
            std::memcpy(to.scanline(y), from.scanline(y), size_t(from.w) * sizeof(T));
        return false;
    }
    // The sizes are within the resampler's limits (an editor is never that large): a refusal is
    // a broken precondition, not something to show as stale pixels.
    fatalUnless(resizeImageRows(source->toRef(), copy.toRef(), firstRow, endRow, how.layout, how.type, how.filter),
                "PBRBackgroundGUI: the resampler refused a background layer");
    return true;
}

// The resample on the pool is cut into bands of rows, so that the workers share the slowest layer
// too. For three workers the layers take 4, 3 and 2 bands after their measured costs (the
// material's sRGB round trip is about 44 % of the instructions, the colour 35 %, the depth 21 %):
// nine tasks of about one length, three a worker. Fewer workers take fewer bands (one worker gets
// the three layers whole), and a band has at least kMinBandRows rows, below which the rows filtered
// twice at band edges and the weights made again for each band cost more than sharing saves.
// Bands of one layer make the same pixels as the whole layer. The tasks come slowest layer first,
// so the last ones handed out are short.
struct LayerBands {
    BackgroundTask layer;
    int bandsForThreeWorkers;
};
constexpr LayerBands kBandOrder[] = {{kMaterialTask, 4}, {kBaseColourTask, 3}, {kDepthTask, 2}};
constexpr int kMinBandRows = 32;

struct BandPlan {
    int bands[kBackgroundTasks] = {}; // by layer
    int tasks = 0;
};

BandPlan planBands(int workers, int height) {
    BandPlan plan;
    for (const LayerBands& l : kBandOrder) {
        const int bands =
            std::min(std::max(1, l.bandsForThreeWorkers * workers / 3), std::max(1, height / kMinBandRows));
        plan.bands[l.layer] = bands;
        plan.tasks += bands;
    }
    return plan;
}

struct BandTask {
    BackgroundTask layer;
    int band;
};

BandTask bandTask(const BandPlan& plan, int taskIndex) {
    for (const LayerBands& l : kBandOrder) {
        if (taskIndex < plan.bands[l.layer]) return {l.layer, taskIndex};
        taskIndex -= plan.bands[l.layer];
    }
    fatalStop("PBRBackgroundGUI: no such background band");
}

// Sizes a copy to w x h with packed rows. A buffer large enough is kept (taken over again with the
// new geometry): the copies follow the window, and returning their memory at each shrink would
// make the next growth fault in tens of megabytes of fresh pages (a quarter of a first draw's
// time at 3.5 x, measured).
template <typename T>
void sizeKeepingBuffer(OwnedImage<T>& copy, size_t& capacity, int w, int h) {
    const size_t bytes = size_t(w) * size_t(h) * sizeof(T);
    if (bytes == 0 || copy.buffer() == nullptr || bytes > capacity) {
        copy.size(w, h);
        capacity = bytes;
        return;
    }
    copy.adopt(w, h, static_cast<T*>(copy.buffer()), w * int(sizeof(T)), copy.buffer());
}

// The parts of the dirty rectangles inside `within` from a copy into the same place of its layer.
template <typename T>
void copyDirty(const OwnedImage<T>& from, ImageRef<T> to, std::span<const box2i> dirtyRects, box2i within) {
    for (const box2i& dirty : dirtyRects) {
        const box2i area = within.intersection(dirty);
        if (area.height() <= 0 || area.width() <= 0) continue;
        for (int y = area.minY; y < area.maxY; ++y)
            std::memcpy(to.scanline(y) + area.minX, from.scanline(y) + area.minX, size_t(area.width()) * sizeof(T));
    }
}

} // namespace

PBRBackgroundGUI::PBRBackgroundGUI(SizeConstraints constraints, const BackgroundPictures& pictures)
    : GUIGraphics(constraints, kFlags) {
    try {
        loadBackgroundImages(pictures.baseColour, pictures.emissive, pictures.material, pictures.depth, nullptr);
        loadSkybox(pictures.skybox);
    } catch (...) { // out of memory: the base's teardown runs, this class's does not
        freeBackgroundImages();
        throw;
    }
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
        destroyFree(std::exchange(baseColour_, nullptr)); // none while the next decodes: it may run out
        baseColour_ = loading_.emissive.empty() ? loadImageWithFilledAlpha(loading_.baseColour, 0)
                                                : loadImageSeparateAlpha(loading_.baseColour, loading_.emissive);
        break;
    case kMaterialTask:
        destroyFree(std::exchange(material_, nullptr));
        material_ = loadOwnedImageRGBA(loading_.material);
        break;
    case kDepthTask:
        destroyFree(std::exchange(depth_, nullptr));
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

void PBRBackgroundGUI::resizeFun(int taskIndex, int) { resizeLayerBand(taskIndex, 0, 1); }

std::pair<int, int> PBRBackgroundGUI::resizeLayerBand(int layer, int band, int bands) {
    const int64_t height = resizedBaseColour_.height();
    const int firstRow = int(height * band / bands), endRow = int(height * (band + 1) / bands);
    bool resampled = false;
    switch (layer) {
    case kBaseColourTask:
        resampled = resizeLayerRows(baseColour_, resizedBaseColour_, kLayerResize[layer], firstRow, endRow);
        break;
    case kMaterialTask:
        resampled = resizeLayerRows(material_, resizedMaterial_, kLayerResize[layer], firstRow, endRow);
        break;
    case kDepthTask:
        resampled = resizeLayerRows(depth_, resizedDepth_, kLayerResize[layer], firstRow, endRow);
        break;
    default: fatalStop("PBRBackgroundGUI: no such background layer");
    }
    if (band == 0) { // a layer counts once, however many bands it took
        resizeCalls_.fetch_add(1, std::memory_order_relaxed);
        if (resampled) resamples_.fetch_add(1, std::memory_order_relaxed);
    }
    return {firstRow, endRow};
}

void PBRBackgroundGUI::onDrawPBR(ImageRef<RGBA> diffuseMap, ImageRef<L16> depthMap, ImageRef<RGBA> materialMap,
                                 std::span<const box2i> dirtyRects) {
    const box2i rect = position();
    const int w = std::max(rect.width(), 0);
    const int h = std::max(rect.height(), 0);
    // The layers are cut to this element; the copies are its size. Clipping to both keeps a
    // rectangle from outside the element (or a layer smaller than it) from reaching past either.
    const box2i copies(0, 0, std::min({w, diffuseMap.w, depthMap.w, materialMap.w}),
                       std::min({h, diffuseMap.h, depthMap.h, materialMap.h}));
    if (copiesReady_ && resizedBaseColour_.width() == w && resizedBaseColour_.height() == h) {
        // The three layers of a band of rows in one task, on the pool.
        forEachRowBand(context()->globalThreadPool(), dirtyRects, copyBands_, [&](box2i band) {
            const std::span<const box2i> part(&band, 1);
            copyDirty(resizedBaseColour_, diffuseMap, part, copies);
            copyDirty(resizedDepth_, depthMap, part, copies);
            copyDirty(resizedMaterial_, materialMap, part, copies);
        });
        return;
    }
    copiesReady_ = false; // until all three are made: a frame may run out of memory on the way
    sizeKeepingBuffer(resizedBaseColour_, copyCapacity_[kBaseColourTask], w, h);
    sizeKeepingBuffer(resizedMaterial_, copyCapacity_[kMaterialTask], w, h);
    sizeKeepingBuffer(resizedDepth_, copyCapacity_[kDepthTask], w, h);
    // Each band goes on to its layer right away, on the pool and while its rows are warm; the
    // bands of a layer are disjoint, so no two tasks write the same bytes.
    ThreadPool* pool = context()->globalThreadPool();
    const BandPlan plan = planBands(pool->numThreads(), h);
    pool->parallelFor(plan.tasks, [&](int task, int) {
        const BandTask t = bandTask(plan, task);
        const auto [firstRow, endRow] = resizeLayerBand(t.layer, t.band, plan.bands[t.layer]);
        const box2i band = copies.intersection(box2i(0, firstRow, copies.maxX, endRow));
        switch (t.layer) {
        case kBaseColourTask:
            copyDirty(resizedBaseColour_, diffuseMap, dirtyRects, band);
            break;
        case kMaterialTask:
            copyDirty(resizedMaterial_, materialMap, dirtyRects, band);
            break;
        default:
            copyDirty(resizedDepth_, depthMap, dirtyRects, band);
            break;
        }
    });
    copiesReady_ = true;
}

} // namespace mivra
