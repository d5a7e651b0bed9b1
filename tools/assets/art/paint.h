#pragma once
// Painting operations on a Surface: each takes a shape (a signed distance function in design
// units, negative inside, and a box that holds the shape) and changes one layer under it.

#include "tools/assets/art/lettering.h"
#include "tools/assets/art/surface.h"

namespace art {

// The bevel's shape between the surrounding height and the new level.
enum class Edge { chamfer, round };

// Sets the height inside the shape to `level`, reached along a bevel `bevel` design units wide
// just inside the shape's edge; the height outside is kept.
template <typename SD>
void setLevel(Surface& s, Box box, SD sd, float level, float bevel, Edge edge = Edge::round) {
    const float pixel = 1 / s.scale();
    s.forPixels(box, [&](int px, int py, float x, float y) {
        const float d = sd(x, y);
        if (d >= 0.5f * pixel) return;
        float t = clamp01((0.5f * pixel - d) / (bevel + pixel));
        if (edge == Edge::round) t = std::sin(t * 1.5707963f);
        float& h = s.depth(px, py);
        h = lerp(h, level, t);
    });
}

// Cuts a groove along the shape's inside: `depth` at the centre of a thin shape, smoothly to 0 at
// its edge, with one pixel of anti-aliasing outside.
template <typename SD>
void engrave(Surface& s, Box box, SD sd, float depth) {
    s.forPixels(box, [&](int px, int py, float x, float y) {
        const float c = s.coverage(sd(x, y));
        if (c > 0) s.depth(px, py) -= depth * c;
    });
}

template <typename SD>
void paintBase(Surface& s, Box box, SD sd, RGB colour, float opacity = 1) {
    s.forPixels(box, [&](int px, int py, float x, float y) {
        const float c = s.coverage(sd(x, y)) * opacity;
        if (c > 0) s.base(px, py) = mix(s.base(px, py), colour, c);
    });
}

template <typename SD>
void paintMaterial(Surface& s, Box box, SD sd, RGB material, float opacity = 1) {
    s.forPixels(box, [&](int px, int py, float x, float y) {
        const float c = s.coverage(sd(x, y)) * opacity;
        if (c > 0) s.material(px, py) = mix(s.material(px, py), material, c);
    });
}

// Lays straight colour over the raw layer (kept premultiplied).
template <typename SD>
void paintRaw(Surface& s, Box box, SD sd, RGB colour, float opacity = 1) {
    s.forPixels(box, [&](int px, int py, float x, float y) {
        const float a = s.coverage(sd(x, y)) * opacity;
        if (a <= 0) return;
        RGBAp& p = s.raw(px, py);
        p = {colour.r * a + p.r * (1 - a), colour.g * a + p.g * (1 - a), colour.b * a + p.b * (1 - a), 255 * a + p.a * (1 - a)};
    });
}

// Clears the raw layer inside the shape.
template <typename SD>
void clearRaw(Surface& s, Box box, SD sd) {
    s.forPixels(box, [&](int px, int py, float x, float y) {
        const float keep = 1 - s.coverage(sd(x, y));
        RGBAp& p = s.raw(px, py);
        p = {p.r * keep, p.g * keep, p.b * keep, p.a * keep};
    });
}

enum class Target { base, raw };

// Lettering: the mask's coverage times `opacity` of `colour`, into the base colour or the raw
// layer; `engraveDepth` also cuts it into the height.
void paintMask(Surface& s, const Mask& m, RGB colour, float opacity, Target target, float engraveDepth = 0);

} // namespace art
