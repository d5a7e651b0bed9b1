#pragma once
// Anti-aliased drawing primitives: ramps, soft discs, ring sectors and rectangles with fractional
// edges, painted into `RGBA` colour layers and `L16` depth layers.
//
// Widgets call these from their draw handlers on the thread pool, each on its own part of an
// image, so every function is re-entrant, allocates nothing, reads only its arguments and the
// target pixels, and clips every write to the image. All channels of an `RGBA` pixel, alpha
// included, are blended alike (see blend.h); "stored" pixels take the colour without being read.
//
// Coordinates: pixel column i covers [i, i + 1) for the rectangle functions; discs and sectors
// measure distances from a pixel's integer coordinates. A shape with a non-finite coordinate,
// radius, angle or alpha draws nothing; alphas are clamped to [0, 1].
//
// Long runs of stored or blended pixels are written 8 or 16 at a time with SSE and give exactly
// the per-pixel results.

#include <cstdint>

#include "mivra/graphics/image.h"
#include "mivra/graphics/pixels.h"
#include "mivra/math/box.h"

namespace mivra {

// A straight ramp down the rows of `rect` (clipped to the image), from `top` at its first row
// towards `bottom`; the ramp is measured on the unclipped rectangle.
void verticalSlope(const ImageRef<L16>& image, box2i rect, L16 top, L16 bottom);

// The same across the columns, from `left` towards `right`.
void horizontalSlope(const ImageRef<L16>& image, box2i rect, L16 left, L16 right);

// A disc full inside `innerRadius` that falls off to nothing at `outerRadius`: coverage 1 - t^c
// with t linear in the squared distance and the curvature c in tenths (10: 1, 12: 1.2; the two
// that exist).
template <int curvatureTenths = 10>
void aaSoftDisc(const ImageRef<L16>& image, float x, float y, float innerRadius, float outerRadius, L16 colour,
                float alpha);

// A ring sector between the radii and from `angleStart` to `angleStop` (radians, atan2 of row
// and column offsets: positive angles turn clockwise on screen). A stop below the start is taken
// one turn later, so 3 to -3 is the short arc through pi.
void aaFillSector(const ImageRef<RGBA>& image, float x, float y, float innerRadius, float outerRadius,
                  float angleStart, float angleStop, RGBA colour);

// The rectangle between two corners (in any order) with fractional coverage at its edges,
// weighted by `alpha`. A rectangle inside one pixel column (or row) still fills that column's
// inner pixels at full alpha after its edge blends.
void aaFillRectFloat(const ImageRef<RGBA>& image, float x1, float y1, float x2, float y2, RGBA colour, float alpha);
void aaFillRectFloat(const ImageRef<L16>& image, float x1, float y1, float x2, float y2, L16 colour, float alpha);

// The 8-bit fixed-point rectangle (coordinates truncated to 1/256 pixel), corners through
// `aaPutPixel`.
void aaFillRect(const ImageRef<RGBA>& image, float x1, float y1, float x2, float y2, RGBA colour);

// Blends one pixel with weight (alpha × 254) >> 8, so full alpha gives 253; outside the image
// nothing happens.
void aaPutPixel(const ImageRef<RGBA>& image, int x, int y, RGBA colour, uint8_t alpha);

// The integer rectangle (corners in any order, maximum exclusive), stored when alpha is exactly
// 1, else blended.
void fillRectFloat(const ImageRef<L16>& image, int x1, int y1, int x2, int y2, L16 colour, float alpha);

// Runs along one row: `count` pixels from `row`, each stored or blended with one weight. The
// primitives and the text and canvas code build on these.
void storeRun(RGBA* row, int count, RGBA colour);
void storeRun(L16* row, int count, L16 colour);
void blendRun(RGBA* row, int count, RGBA colour, uint32_t a8);
void blendRun(L16* row, int count, L16 colour, uint32_t a16);

} // namespace mivra
