#pragma once
// `Mipmap`: a chain of successively halved copies of an image. Level k is (w0 >> k) by
// (h0 >> k), so every pixel of a level has a 2 by 2 block in the level above it; only level 0 may
// carry a margin (its owner gives it one). The editor keeps mipmaps of its lit layers and rebuilds
// only the parts of the lower levels under dirty rectangles (`impactOnNextLevel` tells which);
// the compositor and the picture knobs sample them with the bilinear and bicubic samplers.
//
// A chain sized to fewer levels than it has keeps its surplus level objects (and their pixels)
// aside, uncounted: they are never generated or sampled, and are reused when the chain grows
// again. Sampler coordinates are level-0 pixels with pixel centres at half-integers; values come
// back unscaled (0 to 255, or 0 to 65535 for 16-bit channels). No locks: disjoint rectangles of a
// level may be generated on several threads at once.

#include "mivra/core/vec.h"
#include "mivra/graphics/image.h"
#include "mivra/math/box.h"
#include "mivra/math/vector.h"

namespace mivra {

template <typename T>
class Mipmap {
public:
    enum Quality : int {
        box = 0,
        cubic = 1,
        boxAlphaCovIntoPremul = 2, // RGBA only: premultiplied squared colour, for the emission pass
    };

    Mipmap() = default;
    Mipmap(const Mipmap&) = delete;
    Mipmap& operator=(const Mipmap&) = delete;
    ~Mipmap();

    // (Re)sizes the chain for a level-0 size: min(maxLevel + 1, 1 + floor(log2(min(width, height))))
    // levels, none when maxLevel < 0 or a side is 0. Every level gets its halved size without a
    // margin; old pixels are not kept.
    void size(int maxLevel, int width, int height);

    int numLevels() const { return count_; }
    OwnedImage<T>& level(int k) const;

    // Puts `image` in the place of level 0 (destroying the level-0 object that size() made); the
    // mipmap owns it from then on. It must have level 0's width and height.
    void replaceLevel0(OwnedImage<T>* image);

    // Rebuilds every level from level 0 over the whole image. `box` reduces levels 1 and 2 and
    // switches to `cubic` from level 3 on; the other qualities are used for every level.
    void generateMipmaps(Quality quality);

    // Rebuilds `updateRect` (in that level's coordinates, clipped to it) of `level` from the level
    // above it.
    void generateLevel(int level, Quality quality, box2i updateRect);

    // The rectangle of the next level that depends on `area` of a level of the given size.
    static box2i impactOnNextLevel(Quality quality, box2i area, int currentLevelWidth, int currentLevelHeight);

    // Bilinear sample of one level (clamped to the chain), bicubic (Catmull-Rom) sample of one
    // level, and bilinear samples of two levels blended by the level's fraction. Channels r, g,
    // b, a in x, y, z, w (a one-channel image fills x). An empty chain samples as 0.
    vec4f linearSample(int level, float x, float y) const;
    vec4f cubicSample(int level, float x, float y) const;
    vec4f linearMipmapSample(float level, float x, float y) const;

private:
    Vec<OwnedImage<T>*> levels_; // every level object made so far; the first count_ are the chain
    int count_ = 0;
};

// Level generators, for updateRect in thisLevel's coordinates (clipped to what thisLevel and
// previousLevel, twice as large, can hold).
void generateLevelBoxRGBA(OwnedImage<RGBA>& thisLevel, const OwnedImage<RGBA>& previousLevel, box2i updateRect);
void generateLevelBoxAlphaCovIntoPremulRGBA(OwnedImage<RGBA>& thisLevel, const OwnedImage<RGBA>& previousLevel,
                                            box2i updateRect);
void generateLevelCubicRGBA(OwnedImage<RGBA>& thisLevel, const OwnedImage<RGBA>& previousLevel, box2i updateRect);
void generateLevelCubicL16(OwnedImage<L16>& thisLevel, const OwnedImage<L16>& previousLevel, box2i updateRect);

extern template class Mipmap<RGBA>;
extern template class Mipmap<L16>;
extern template class Mipmap<RGBA16>;

} // namespace mivra
