#pragma once
// The box and cubic level generators for every pixel type of the mipmaps, by overload; the RGBA
// ones run with SSE and give exactly the scalar results.
//
// Box: each channel (S(2x, 2y) + S(2x+1, 2y) + S(2x, 2y+1) + S(2x+1, 2y+1) + 2) >> 2.
// Cubic: separable weights 1, 3, 3, 1 over source columns 2x-1 .. 2x+2 and rows 2y-1 .. 2y+2, the
// outer ones clamped to the picture, (sum + 32) >> 6.

#include "mivra/graphics/image.h"
#include "mivra/math/box.h"

namespace mivra {

void generateLevelBox(OwnedImage<RGBA>& thisLevel, const OwnedImage<RGBA>& previousLevel, box2i updateRect);
void generateLevelBox(OwnedImage<L16>& thisLevel, const OwnedImage<L16>& previousLevel, box2i updateRect);
void generateLevelBox(OwnedImage<RGBA16>& thisLevel, const OwnedImage<RGBA16>& previousLevel, box2i updateRect);

void generateLevelCubic(OwnedImage<RGBA>& thisLevel, const OwnedImage<RGBA>& previousLevel, box2i updateRect);
void generateLevelCubic(OwnedImage<L16>& thisLevel, const OwnedImage<L16>& previousLevel, box2i updateRect);
void generateLevelCubic(OwnedImage<RGBA16>& thisLevel, const OwnedImage<RGBA16>& previousLevel, box2i updateRect);

// The part of updateRect that thisLevel holds and previousLevel can fill (every destination pixel
// needs its 2 by 2 block above).
template <typename T>
box2i generatableRect(const OwnedImage<T>& thisLevel, const OwnedImage<T>& previousLevel, box2i updateRect) {
    int w = thisLevel.width() < previousLevel.width() / 2 ? thisLevel.width() : previousLevel.width() / 2;
    int h = thisLevel.height() < previousLevel.height() / 2 ? thisLevel.height() : previousLevel.height() / 2;
    return box2i(0, 0, w, h).intersection(updateRect);
}

} // namespace mivra
