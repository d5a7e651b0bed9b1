#pragma once
// The picture knob's BADAMA16 drawing, shared by its one-pixel loop (imageknob.cpp) and its
// wide one (imageknobrows.cpp): the inverse rotation, the rows it visits, what the drawing reads
// of the knob, and the choice of register width.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "mivra/graphics/image.h"
#include "mivra/pbrwidgets/pbrlayers.h"

namespace mivra::knobdraw {

// The inverse rotation of one drawing: a widget pixel's offset from the knob centre, turned back
// by the value's angle and scaled, lands at (sx, sy) in the frame; only positions in
// [0.5, limit) on both axes are sampled. Pixels farther than `reach` from the knob centre are not
// visited at all (the caller knows that they would sample transparent texels only).
struct Rotation {
    float centerX, centerY; // the knob centre, element-local
    float cosTheta, sinTheta, scale;
    float originX, originY; // the frame position of the knob centre
    float limitX, limitY;
    double reach = std::numeric_limits<double>::infinity();
};

// The columns [x0, x1) of row y of `part` (view coordinates) within the reach, and the row's
// offset dy from the centre; false when the row has none.
inline bool rowSpan(const PBRLayers& part, const Rotation& r, int y, float& dy, int& x0, int& x1) {
    dy = float(y + part.originY) - r.centerY;
    x0 = 0;
    x1 = part.diffuse.w;
    // Beyond this the span is not worth bounding (and would not fit an int).
    if (!(r.reach < 1e6)) return x0 < x1;
    const double rest = r.reach * r.reach - double(dy) * double(dy);
    if (rest < 0) return false;
    // The row's pixels within the reach, and one more on each side.
    const double half = std::sqrt(rest);
    x0 = std::max(x0, int(std::floor(r.centerX - half)) - 1 - part.originX);
    x1 = std::min(x1, int(std::ceil(r.centerX + half)) + 2 - part.originX);
    return x0 < x1;
}

// What one BADAMA16 drawing reads of the knob, copied: the pixel stores may alias its fields.
struct PictureDrawing {
    bool toDiffuse, toDepth, toMaterial;
    int interpolation[3]; // per frame: colour, depth, material
    uint32_t emission;
};

// 1 / 65535 in single precision, as the depth blends use it.
constexpr float kInverse65535 = 1.525902e-5f;

// Whether `pixels` (8: AVX2, 16: AVX-512) per register may run here: mivra::cpu allows the width.
bool canDrawPixelBatch(int pixels);

// The most pixels drawRows draws per register here (16, 8, or 1: no wide path), never above the
// cap of limitPixelBatch.
int pixelBatch();

// Caps pixelBatch at `pixels` (0 lifts the cap), so that tests and benches can draw with every
// width the machine has, the one-pixel loop included.
void limitPixelBatch(int pixels);

// Whether drawRows can draw from `strip`: its rows must lie a whole number of texels apart.
bool canDrawRows(const OwnedImage<RGBA16>& strip);

// The rotated picture over `part`, `pixels` (a width canDrawPixelBatch allows) per register,
// frames sampled from `strip` (wt wide each): bilinear frames in registers, bicubic ones through
// texel::sampleCubicBatch `cubicPixels` (2 or 4) at a time. Every pixel as the one-pixel loop
// draws it: the same float operations per lane in the same order, the same integer blends.
void drawRows(int pixels, int cubicPixels, const PBRLayers& part, const Rotation& rotation,
              const OwnedImage<RGBA16>& strip, float wt, const PictureDrawing& drawing);

} // namespace mivra::knobdraw
