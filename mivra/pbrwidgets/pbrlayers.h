#pragma once
// The three PBR layers as a widget draws into them, in widget-local coordinates.
//
// The element tree hands `onDrawPBR` views cut at the element's visible part, with the dirty
// rectangles relative to them; for an element reaching past the UI's left or top edge that part
// starts inside the element. `PBRLayers` keeps the element-local position of the views' first
// pixel, so widgets compute in their own coordinates whatever part is visible, and `crop` gives
// the views of one dirty rectangle, whose first pixel is the rectangle's min corner.

#include <span>

#include "mivra/graphics/image.h"
#include "mivra/gui/element.h"
#include "mivra/math/box.h"

namespace mivra {

struct PBRLayers {
    ImageRef<RGBA> diffuse;  // base colour; its alpha is the emission
    ImageRef<L16> depth;
    ImageRef<RGBA> material;
    int originX = 0; // element-local coordinates of the views' pixel (0, 0)
    int originY = 0;

    // The views `onDrawPBR` received for `element`.
    static PBRLayers forElement(const UIElement& element, ImageRef<RGBA> diffuse, ImageRef<L16> depth,
                                ImageRef<RGBA> material) {
        const box2i p = element.position();
        return PBRLayers{diffuse, depth, material, p.minX < 0 ? -p.minX : 0, p.minY < 0 ? -p.minY : 0};
    }

    // A rectangle of the views (as `onDrawPBR` received it) in element-local coordinates.
    box2i toLocal(box2i viewRect) const { return viewRect.translate(originX, originY); }

    // The views of `localRect` (clipped to the views), with their origin at its clipped min corner.
    PBRLayers crop(box2i localRect) const {
        const box2i viewRect = localRect.translate(-originX, -originY).intersection(box2i(0, 0, diffuse.w, diffuse.h));
        return PBRLayers{diffuse.crop(viewRect), depth.crop(viewRect), material.crop(viewRect),
                         viewRect.minX + originX, viewRect.minY + originY};
    }

    // The element-local rectangle the views cover.
    box2i bounds() const { return box2i(originX, originY, originX + diffuse.w, originY + diffuse.h); }
};

} // namespace mivra
