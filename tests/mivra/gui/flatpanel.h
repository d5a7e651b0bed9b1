#pragma once
// The plain backdrop of a test editor: each map filled with one value over the rectangles to
// draw. Header-only.

#include <span>

#include "mivra/graphics/image.h"
#include "mivra/math/box.h"

namespace mivra::testutil {

template <typename T>
void fillRectangles(ImageRef<T> image, std::span<const box2i> rects, T value) {
    for (const box2i& r : rects)
        for (int y = r.minY; y < r.maxY; ++y)
            for (int x = r.minX; x < r.maxX; ++x) image.pixel(x, y) = value;
}

// A flat lit panel: one colour (its emission in alpha), one depth, one material.
struct FlatPanel {
    RGBA diffuse;
    L16 depth;
    RGBA material;

    void draw(ImageRef<RGBA> diffuseMap, ImageRef<L16> depthMap, ImageRef<RGBA> materialMap,
              std::span<const box2i> rects) const {
        fillRectangles(diffuseMap, rects, diffuse);
        fillRectangles(depthMap, rects, depth);
        fillRectangles(materialMap, rects, material);
    }
};

} // namespace mivra::testutil
