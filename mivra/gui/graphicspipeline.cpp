// The editor root's drawing pipeline: from the dirty lists to the window buffer.
//
// A tick derives, from the rectangles widgets dirtied: the areas to composite (PBR changes grown
// by the update margin: lighting reads neighbours), the areas to show (those and the raw-only
// changes) and the same in window coordinates. A draw then repaints the PBR layers under the PBR
// changes (element batches on the pool), updates the mipmap levels under them, composites the
// tiles of the composite areas, restores the shown areas of the final picture from the composited
// one, lays the raw layer on top, converts the shown areas to the window's byte order in place and
// copies them into the window buffer. The final picture therefore always holds what the window
// shows, and a window-only resize can be served from it. Work over areas (the mipmap levels, the
// copies and the byte order) is shared with the pool's workers in bands of rows (rowbands.h).

#include <emmintrin.h>
#include <tmmintrin.h>

#include <algorithm>
#include <cstring>

#include "mivra/core/fatal.h"
#include "mivra/core/sort.h"
#include "mivra/core/thread.h"
#include "mivra/gui/boxlist.h"
#include "mivra/gui/graphics.h"
#include "mivra/gui/rowbands.h"

namespace mivra {

namespace {

constexpr int kTileSize = 64;

// `list` := its disjoint cover, through `temporary`.
void makeDisjoint(Vec<box2i>& list, Vec<box2i>& temporary) {
    temporary.clear();
    removeOverlappingAreas(list, temporary);
    list.clear();
    list.append(temporary.data(), temporary.length());
}

std::span<const box2i> spanOf(const Vec<box2i>& list) { return {list.data(), list.length()}; }

// The byte orders of the window, as a shuffle of the four bytes of an RGBA pixel and the byte
// forced to 255. Lanes of -1 take nothing from the source.
struct ByteOrder {
    int8_t from[4];
    int alphaByte;
};
constexpr ByteOrder kByteOrders[] = {
    {{2, 1, 0, -1}, 3}, // BGRA8
    {{-1, 0, 1, 2}, 0}, // ARGB8
    {{0, 1, 2, -1}, 3}, // RGBA8
};

const ByteOrder& byteOrderOf(WindowPixelFormat pixelFormat) {
    fatalUnless(uint32_t(pixelFormat) <= 2, "GUIGraphics: window pixel format out of range");
    return kByteOrders[uint32_t(pixelFormat)];
}

// Reorders every pixel of `image` to `order` with opaque alpha: four pixels a register while
// four remain, then one by one.
void reorder(ImageRef<RGBA> image, const ByteOrder& order) {
    alignas(16) int8_t shuffle[16];
    alignas(16) uint8_t alpha[16] = {};
    for (int p = 0; p < 4; ++p) {
        for (int c = 0; c < 4; ++c) shuffle[p * 4 + c] = order.from[c] < 0 ? int8_t(-1) : int8_t(p * 4 + order.from[c]);
        alpha[p * 4 + order.alphaByte] = 255;
    }
    const __m128i shuffleMask = _mm_load_si128(reinterpret_cast<const __m128i*>(shuffle));
    const __m128i alphaMask = _mm_load_si128(reinterpret_cast<const __m128i*>(alpha));
    for (int y = 0; y < image.h; ++y) {
        uint8_t* row = reinterpret_cast<uint8_t*>(image.scanline(y));
        int x = 0;
        for (; x + 4 <= image.w; x += 4) {
            __m128i* at = reinterpret_cast<__m128i*>(row + size_t(x) * 4);
            const __m128i pixels = _mm_loadu_si128(at);
            _mm_storeu_si128(at, _mm_or_si128(_mm_shuffle_epi8(pixels, shuffleMask), alphaMask));
        }
        for (; x < image.w; ++x) {
            uint8_t* pixel = row + size_t(x) * 4;
            const uint8_t source[4] = {pixel[0], pixel[1], pixel[2], pixel[3]};
            for (int c = 0; c < 4; ++c) pixel[c] = order.from[c] < 0 ? 0 : source[order.from[c]];
            pixel[order.alphaByte] = 255;
        }
    }
}

} // namespace

void shuffleComponentsRGBA8ToARGB8AndForceAlphaTo255(ImageRef<RGBA> image) {
    if (image.h == 0) return;
    reorder(image, byteOrderOf(WindowPixelFormat::ARGB8));
}

// ---- Dirty areas ----------------------------------------------------------------------------------

void GUIGraphics::recomputeDirtyAreas() {
    context_->dirtyListRaw.pullAllRectangles(rawDirty_);
    context_->dirtyListPBR.pullAllRectangles(pbrDirty_);
    recomputePurelyDerivedRectangles();
}

void GUIGraphics::recomputePurelyDerivedRectangles() {
    const box2i ui(0, 0, uiWidth_, uiHeight_);
    for (box2i& r : rawDirty_) r = r.intersection(ui);
    for (box2i& r : pbrDirty_) r = r.intersection(ui);
    makeDisjoint(rawDirty_, temporary_);
    makeDisjoint(pbrDirty_, temporary_);

    // Lighting reads around a pixel: a PBR change is recomposited with a margin, clipped to the UI.
    const int64_t m = updateMargin_;
    auto grown = [&](int64_t value, int64_t limit) { return int(std::clamp<int64_t>(value, 0, limit)); };
    composite_.clear();
    for (const box2i& r : pbrDirty_)
        composite_.pushBack(box2i(grown(r.minX - m, uiWidth_), grown(r.minY - m, uiHeight_),
                                  grown(r.maxX + m, uiWidth_), grown(r.maxY + m, uiHeight_)));
    compositeDisjoint_.clear();
    removeOverlappingAreas(composite_, compositeDisjoint_); // composite_ keeps the same union

    display_.clear();
    display_.append(composite_.data(), composite_.length());
    display_.append(rawDirty_.data(), rawDirty_.length());
    displayDisjoint_.clear();
    removeOverlappingAreas(display_, displayDisjoint_);

    windowRects_.clear();
    for (const box2i& r : display_)
        windowRects_.pushBack(r.translate(uiArea_.minX, uiArea_.minY).intersection(uiArea_));
    if (wholeWindowDirty_) clearWholeWindow_ = true;
    temporary_.clear();
    temporary_.append(windowRects_.data(), windowRects_.length());
    windowDisjoint_.clear();
    removeOverlappingAreas(temporary_, windowDisjoint_);
}

box2i GUIGraphics::getDirtyRectangle() const {
    box2i r;
    for (const box2i& w : windowRects_) r = r.expand(w);
    if (wholeWindowDirty_) r = r.expand(box2i(0, 0, windowWidth_, windowHeight_));
    return r;
}

// ---- The frame ----------------------------------------------------------------------------------

void GUIGraphics::recomputeDrawLists() {
    rawDrawList_.clear();
    pbrDrawList_.clear();
    getDrawLists(rawDrawList_, pbrDrawList_);
    // Stable: equal z-orders keep pre-order, a parent before its children.
    auto byZOrder = [](const UIElement* a, const UIElement* b) {
        return a->zOrder() < b->zOrder() ? -1 : a->zOrder() > b->zOrder() ? 1 : 0;
    };
    timSort(std::span<UIElement*>(rawDrawList_.data(), rawDrawList_.length()), sortScratch_, byZOrder);
    timSort(std::span<UIElement*>(pbrDrawList_.data(), pbrDrawList_.length()), sortScratch_, byZOrder);
}

void GUIGraphics::doDraw(WindowPixelFormat pixelFormat) {
    // No buffers for this size yet (no resize came): nothing to draw into; the dirt stays.
    if (windowBuffer_ == nullptr || composited_.width() != uiWidth_ || composited_.height() != uiHeight_) return;
    recomputeDrawLists();
    if (!pbrDirty_.empty()) {
        redrawElementsPBR();
        regenerateMipmaps();
    }
    compositeGUI(composited_.toRef());
    // The shown areas start again from the composited picture; the raw layer goes on top.
    forEachRowBand(threadPool_, spanOf(displayDisjoint_), bands_, [&](box2i r) {
        for (int y = r.minY; y < r.maxY; ++y)
            std::memcpy(final_.scanline(y) + r.minX, composited_.scanline(y) + r.minX, size_t(r.width()) * 4);
    });
    if (!displayDisjoint_.empty()) redrawElementsRaw();
    reorderComponents(pixelFormat);
    bool requested = true;
    if (screenshotRequested_.load() && screenshotRequested_.compare_exchange_strong(requested, false))
        onScreenshot(final_.toRef(), pixelFormat, diffuse_.level(0).toRef(), depth_.level(0).toRef(),
                     material_.level(0).toRef());
    resizeContent(pixelFormat);
    rawDirty_.clear();
    pbrDirty_.clear();
    // Drawn: a draw request before the next tick has nothing to redo.
    composite_.clear();
    compositeDisjoint_.clear();
    display_.clear();
    displayDisjoint_.clear();
    windowRects_.clear();
    windowDisjoint_.clear();
}

size_t drawBatchEnd(std::span<UIElement* const> list, size_t start, uint32_t aloneFlag) {
    size_t end = start + 1;
    if (start >= list.size() || (list[start]->flags() & aloneFlag) != 0) return std::min(end, list.size());
    // Elements join while they overlap none of the batch (touching is no overlap).
    for (; end < list.size(); ++end) {
        const UIElement* candidate = list[end];
        if (candidate->flags() & aloneFlag) break;
        const box2i p = candidate->position();
        for (size_t i = start; i < end; ++i)
            if (p.intersects(list[i]->position())) return end;
    }
    return end;
}

template <typename Draw>
void GUIGraphics::drawInBatches(Vec<UIElement*>& list, uint32_t aloneFlag, ImageRef<RGBA> map,
                                std::span<const box2i> areas, Draw draw) {
    const std::span<UIElement* const> elements(list.data(), list.length());
    for (size_t start = 0; start < elements.size();) {
        const size_t end = drawBatchEnd(elements, start, aloneFlag);
        // Waking the workers costs more than a small widget's drawing, and most of a batch often
        // lies outside the areas: a batch with one element to draw, or little to draw, is drawn
        // here (its elements overlap none of one another, so the order does not matter).
        size_t drawing = 0, first = start;
        int64_t pixels = 0;
        for (size_t k = start; k < end; ++k) {
            const int64_t p = elements[k]->pixelsDrawnIn(map.w, map.h, areas);
            if (p == 0) continue;
            if (drawing++ == 0) first = k;
            pixels += p;
        }
        UIElement* const* batch = elements.data() + start;
        if (drawing == 1) {
            draw(elements[first]);
        } else if (drawing > 1 && pixels < kMinSharedPixels) {
            for (size_t k = 0; k < end - start; ++k) draw(batch[k]);
        } else if (drawing > 1) {
            threadPool_->parallelFor(int(end - start), [&](int k, int) { draw(batch[k]); });
        }
        start = end;
    }
}

void GUIGraphics::redrawElementsPBR() {
    if (diffuse_.numLevels() == 0) return;
    const ImageRef<RGBA> diffuse = diffuse_.level(0).toRef(), material = material_.level(0).toRef();
    const ImageRef<L16> depth = depth_.level(0).toRef();
    const std::span<const box2i> areas = spanOf(pbrDirty_);
    drawInBatches(pbrDrawList_, aloneInPBRBatch, diffuse, areas,
                  [&](UIElement* e) { e->renderPBR(diffuse, depth, material, areas); });
}

void GUIGraphics::redrawElementsRaw() {
    const ImageRef<RGBA> raw = final_.toRef();
    const std::span<const box2i> areas = spanOf(displayDisjoint_);
    drawInBatches(rawDrawList_, aloneInRawBatch, raw, areas, [&](UIElement* e) { e->renderRaw(raw, areas); });
}

template <typename Body>
void GUIGraphics::forEachBand(Body body) {
    const int count = int(bands_.length());
    if (pixelsOf(spanOf(bands_)) < kMinSharedPixels) {
        for (int k = 0; k < count; ++k) body(k);
        return;
    }
    shareWithWorkers(*threadPool_, count, body);
}

template <typename T>
void GUIGraphics::levelBands(const Mipmap<T>& chain, int level, typename Mipmap<T>::Quality quality,
                             Vec<box2i>& work) {
    if (level >= chain.numLevels()) return;
    const OwnedImage<T>& above = chain.level(level - 1);
    for (box2i& r : work) r = Mipmap<T>::impactOnNextLevel(quality, r, above.width(), above.height());
    // The rectangles of a level may overlap; bands of their disjoint cover are written once each.
    coverWork_.clear();
    coverWork_.append(work.data(), work.length());
    cover_.clear();
    removeOverlappingAreas(coverWork_, cover_);
    rowBands(spanOf(cover_), kMinBandRows, kBandsPerWorker * (threadPool_->numThreads() + 1), bands_);
}

void GUIGraphics::regenerateMipmaps() {
    // Depth: the margin that the normal pass reads first.
    depthWork_.clear();
    depthWork_.append(pbrDirty_.data(), pbrDirty_.length());
    if (depth_.numLevels() > 0)
        for (const box2i& r : depthWork_) depth_.level(0).replicateBordersTouching(r);
    // Each level's rectangles come from the ones above it; a level's bands of both chains are
    // generated together on the pool, as a level only reads the one above.
    diffuseWork_.clear();
    diffuseWork_.append(pbrDirty_.data(), pbrDirty_.length());
    for (int i = 1; i < std::max(diffuse_.numLevels(), depth_.numLevels()); ++i) {
        // Diffuse: coverage-weighted premultiplied at level 1 (the emission pass samples it),
        // cubic below. Depth: box levels, cubic from level 3.
        const auto diffuseQuality = i == 1 ? Mipmap<RGBA>::boxAlphaCovIntoPremul : Mipmap<RGBA>::cubic;
        const auto depthQuality = i <= 2 ? Mipmap<L16>::box : Mipmap<L16>::cubic;
        bands_.clear();
        levelBands(diffuse_, i, diffuseQuality, diffuseWork_);
        const int diffuseBands = int(bands_.length());
        levelBands(depth_, i, depthQuality, depthWork_);
        forEachBand([&](int k) {
            if (k < diffuseBands)
                diffuse_.generateLevel(i, diffuseQuality, bands_[size_t(k)]);
            else
                depth_.generateLevel(i, depthQuality, bands_[size_t(k)]);
        });
    }
}

void GUIGraphics::compositeGUI(ImageRef<RGBA> output) {
    tiles_.clear();
    tileAreas(spanOf(compositeDisjoint_), kTileSize, kTileSize, tiles_);
    if (tiles_.empty()) return;
    compositor_->compositeTile(output, spanOf(tiles_), diffuse_, material_, depth_, profiler());
}

void GUIGraphics::reorderComponents(WindowPixelFormat pixelFormat) {
    const ByteOrder& order = byteOrderOf(pixelFormat);
    const ImageRef<RGBA> picture = final_.toRef();
    forEachRowBand(threadPool_, spanOf(displayDisjoint_), bands_, [&](box2i r) { reorder(picture.crop(r), order); });
}

void GUIGraphics::clearWindowBuffer(WindowPixelFormat pixelFormat) {
    const ByteOrder& order = byteOrderOf(pixelFormat);
    RGBA black{0, 0, 0, 0};
    reinterpret_cast<uint8_t*>(&black)[order.alphaByte] = 255;
    const ImageRef<RGBA> buffer = windowBuffer();
    // The UI area is copied over right after: only what lies around it is filled.
    const box2i window(0, 0, buffer.w, buffer.h);
    temporary_.clear();
    subtractAreas(std::span<const box2i>(&window, 1), std::span<const box2i>(&uiArea_, 1), coverWork_, temporary_);
    for (const box2i& r : temporary_)
        for (int y = r.minY; y < r.maxY; ++y) std::fill_n(buffer.scanline(y) + r.minX, r.width(), black);
}

void GUIGraphics::resizeContent(WindowPixelFormat pixelFormat) {
    std::span<const box2i> rects = spanOf(windowDisjoint_);
    if (clearWholeWindow_) {
        clearWindowBuffer(pixelFormat);
        clearWholeWindow_ = false;
        wholeWindowDirty_ = false;
        rects = std::span<const box2i>(&uiArea_, 1);
    }
    const ImageRef<RGBA> buffer = windowBuffer();
    forEachRowBand(threadPool_, rects, bands_, [&](box2i r) {
        for (int y = r.minY; y < r.maxY; ++y)
            std::memcpy(buffer.scanline(y) + r.minX, final_.scanline(y - uiArea_.minY) + (r.minX - uiArea_.minX),
                        size_t(r.width()) * 4);
    });
}

} // namespace mivra
