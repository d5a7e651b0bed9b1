#pragma once
// Elements that are expensive to draw paint into private buffers the size of the element, with
// an opacity per pixel, and only when they were dirtied or resized; every other refresh of the
// layers under them blends the buffers back in. `UIBufferedElementRaw` buffers a raw-layer
// widget, `UIBufferedElementPBR` the three PBR layers.
//
// The redraw flag is set by every dirtying, from any thread, and taken (atomically cleared) by
// the pool worker that draws the element just before it repaints the buffers: a dirtying that
// arrives while the buffers are being painted leaves the flag set, so the next frame paints
// again instead of keeping a stale picture.
//
// Blends are integer-only: (buffer x o + layer x (255 - o)) / 255, truncated, four channels at
// once; the depth layer blends with 16-bit weights o x 257.

#include <atomic>

#include "mivra/gui/element.h"

namespace mivra {

class UIBufferedElementRaw : public UIElement {
public:
    UIBufferedElementRaw(UIContext* context, uint32_t flags) : UIElement(context, flags) {}

    void setDirtyWhole(UILayer layer) override;
    void setDirty(box2i rect, UILayer layer) override;
    void onDrawRaw(ImageRef<RGBA> rawMap, std::span<const box2i> dirtyRects) override;

    // The buffers keep their pixels between redraws (for a widget that repaints all it needs);
    // a size change still clears them.
    virtual void doNotClearBuffers() { clearBuffers_ = false; }
    // Draws the whole widget in local coordinates into `rawMap` and its opacity (0 transparent to
    // 255 opaque); called on a pool worker.
    virtual void onDrawBufferedRaw(ImageRef<RGBA> rawMap, ImageRef<L8> opacity) = 0;

private:
    OwnedImage<RGBA> colour_;
    OwnedImage<L8> opacity_;
    std::atomic<bool> redraw_{false};
    bool clearBuffers_ = true;
};

class UIBufferedElementPBR : public UIElement {
public:
    UIBufferedElementPBR(UIContext* context, uint32_t flags) : UIElement(context, flags) {}

    void setDirtyWhole(UILayer layer) override;
    void setDirty(box2i rect, UILayer layer) override;
    void onDrawPBR(ImageRef<RGBA> diffuseMap, ImageRef<L16> depthMap, ImageRef<RGBA> materialMap,
                   std::span<const box2i> dirtyRects) override;

    // Draws the whole widget in local coordinates into the three layers and sets each layer's
    // opacity; called on a pool worker.
    virtual void onDrawBufferedPBR(ImageRef<RGBA> diffuseMap, ImageRef<L16> depthMap, ImageRef<RGBA> materialMap,
                                   ImageRef<L8> diffuseOpacity, ImageRef<L8> depthOpacity,
                                   ImageRef<L8> materialOpacity) = 0;

private:
    OwnedImage<RGBA> diffuse_;
    OwnedImage<L16> depth_;
    OwnedImage<RGBA> material_;
    OwnedImage<L8> diffuseOpacity_;
    OwnedImage<L8> depthOpacity_;
    OwnedImage<L8> materialOpacity_;
    std::atomic<bool> redraw_{false};
};

// `layer` := (buffer x o + layer x (255 - o)) / 255 per channel over `width` pixels, o from
// `opacity`; pixels of opacity 0 stay as they are.
void blendWithOpacity(RGBA* layer, const RGBA* buffer, const L8* opacity, int width);
// `layer` := (o x 257 x buffer + (65535 - o x 257) x layer) / 65535.
void blendWithOpacity(L16* layer, const L16* buffer, const L8* opacity, int width);

} // namespace mivra
