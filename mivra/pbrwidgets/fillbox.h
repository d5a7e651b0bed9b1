#pragma once
// Solid fills of integer rectangles, clipped to the image: the rails, handles, rows and opacity
// masks of the toolkit widgets, which write colours and opacities without coverage.

#include <algorithm>

#include "mivra/graphics/image.h"
#include "mivra/math/box.h"

namespace mivra {

// Stores `value` into the pixels of `rect` that lie inside `image`.
template <typename T>
void fillBox(const ImageRef<T>& image, box2i rect, T value) {
    const int x0 = std::max(rect.minX, 0), x1 = std::min(rect.maxX, image.w);
    const int y0 = std::max(rect.minY, 0), y1 = std::min(rect.maxY, image.h);
    if (x0 >= x1) return;
    for (int y = y0; y < y1; ++y) std::fill_n(image.scanline(y) + x0, x1 - x0, value);
}

// The rectangle between two rows a and b (in either order) over columns [x0, x1).
inline box2i rowsBetween(int x0, int x1, int a, int b) { return box2i(x0, std::min(a, b), x1, std::max(a, b)); }

} // namespace mivra
