#pragma once
// Where a test editor puts its widgets: a rectangle per widget id at the editor's default size,
// scaled with the window as the editor's reflow scales it. Header-only.

#include <cmath>
#include <cstring>
#include <span>

#include "mivra/math/box.h"

namespace mivra::testutil {

struct Placement {
    const char* id;
    box2i box; // at the default size
};

// The rectangle `layout` gives the widget `id`; an empty one when it has none.
inline box2i placementOf(std::span<const Placement> layout, const char* id) {
    for (const Placement& p : layout)
        if (std::strcmp(p.id, id) == 0) return p.box;
    return box2i();
}

// A length at `scale` of the default size, rounded to the nearest pixel.
inline int scaled(int v, float scale) { return int(std::floor(float(v) * scale + 0.5f)); }

inline box2i scaled(const box2i& b, float scale) {
    return box2i(scaled(b.minX, scale), scaled(b.minY, scale), scaled(b.maxX, scale), scaled(b.maxY, scale));
}

} // namespace mivra::testutil
