#pragma once
// Pixel loops shared by the PBR widgets' discs: the pixels a disc visits and the 8-bit ramp
// weights of their edges. Distances are measured from a pixel's integer coordinates, and every
// float-to-int conversion truncates (saturated, so that script values cannot make it undefined).

#include <algorithm>
#include <cstdint>

#include "mivra/graphics/coords.h"
#include "mivra/pbrwidgets/pbrlayers.h"

namespace mivra {

// Truncation toward zero clamped to [lo, hi]; NaN gives lo.
inline int clampedTrunc(float v, int lo, int hi) {
    if (!(v >= float(lo))) return lo;
    if (!(v <= float(hi))) return hi;
    return int(v);
}

// 255 inside the squared radius inner2, 0 from outer2 on, and between them
// trunc((1 - (d2 - inner2) / (outer2 - inner2)) × 255 + 0.5).
inline uint32_t rampWeight(float d2, float inner2, float outer2) {
    if (d2 < inner2) return 255;
    if (!(d2 < outer2)) return 0;
    return uint32_t(clampedTrunc((1 - (d2 - inner2) / (outer2 - inner2)) * 255.0f + 0.5f, 0, 255));
}

// Calls f(x, y, d2) for the pixels of [trunc(c - r - 1), trunc(c + r + 1)) on each axis that
// lie in `part`, the centre (cx, cy) in element coordinates: x and y are the pixel's position in
// part's views, d2 its squared distance from the centre.
template <typename F>
void forEachDiscPixel(const PBRLayers& part, float cx, float cy, float radius, F&& f) {
    if (!allFinite({cx, cy, radius})) return;
    const box2i area = part.bounds();
    const int x0 = std::max(area.minX, saturatingTrunc(cx - radius - 1));
    const int x1 = std::min(area.maxX, saturatingTrunc(cx + radius + 1));
    const int y0 = std::max(area.minY, saturatingTrunc(cy - radius - 1));
    const int y1 = std::min(area.maxY, saturatingTrunc(cy + radius + 1));
    for (int y = y0; y < y1; ++y) {
        const float dy = float(y) - cy;
        for (int x = x0; x < x1; ++x) {
            const float dx = float(x) - cx;
            f(x - part.originX, y - part.originY, dx * dx + dy * dy);
        }
    }
}

} // namespace mivra
