/*
 * Implements the level chain of mipmap.h over two pieces of state: levels_, which holds every
 * level object ever made, and count_, the number of them that form the chain. size() must run
 * before level(), replaceLevel0(), generation or sampling can reach a level. generateMipmaps()
 * fills levels 1 onward in order, each from the one above it, handing each level's dirty rectangle
 * from impactOnNextLevel() to generateLevel(). generateLevel() then picks the mipmaplevels
 * generator for the quality. The samplers clamp the requested level into the chain and give the
 * texel samplers the scale from level-0 coordinates to that level.
 */
#include "mivra/graphics/mipmap.h"

#include <smmintrin.h>

#include <algorithm>

#include "mivra/core/nogc.h"
#include "mivra/graphics/mipmaplevels.h"
#include "mivra/graphics/texelsampling.h"

namespace mivra {

namespace {

// Writes the four lanes in order into x, y, z, w of the result, starting at r.x.
vec4f toVec4(__m128 v) {
    vec4f r;
    _mm_storeu_ps(&r.x, v);
    return r;
}

// 2^-level, the factor from level-0 coordinates to the level's: exact for every level a mipmap
// has (at most 31), without a call into the maths library on each sample.
float levelScale(int level) { return 1.0f / float(uint32_t(1) << level); }

} // namespace

template <typename T>
Mipmap<T>::~Mipmap() {
    // Surplus objects past count_ are in levels_ too, so they are freed here as well.
    for (OwnedImage<T>* level : levels_) destroyFree(level);
}

template <typename T>
void Mipmap<T>::size(int maxLevel, int width, int height) {
    // Counts levels while both shifted sides stay non-zero; e.g. maxLevel 10 on 5 by 3 gives 5 by
    // 3 and 2 by 1, then stops because 3 >> 2 is 0.
    int n = 0;
    while (n <= maxLevel && n < 31 && width > 0 && height > 0 && (width >> n) != 0 && (height >> n) != 0) ++n;
    // Fewer levels than before: the surplus objects stay aside, uncounted, for a later growth.
    while (levels_.length() < size_t(n)) pushOwned(levels_, mallocNew<OwnedImage<T>>());
    count_ = n;
    for (int k = 0; k < n; ++k) levels_[k]->size(width >> k, height >> k);
}

template <typename T>
OwnedImage<T>& Mipmap<T>::level(int k) const {
    fatalUnless(k >= 0 && k < count_, "Mipmap: no such level");
    return *levels_[k];
}

template <typename T>
void Mipmap<T>::replaceLevel0(OwnedImage<T>* image) {
    // Going through level() stops the program when size() has made no level; the old object is
    // freed before its slot takes image.
    OwnedImage<T>& old = level(0);
    fatalUnless(image->width() == old.width() && image->height() == old.height(), "Mipmap: level 0 of another size");
    destroyFree(&old);
    levels_[0] = image;
}

template <typename T>
box2i Mipmap<T>::impactOnNextLevel(Quality quality, box2i area, int currentLevelWidth, int currentLevelHeight) {
    // Box reads source columns 2x and 2x + 1, so the half-open area 4..7 touches next-level 2..4;
    // cubic reads 2x - 1 to 2x + 2, so the same area touches 1..4.
    box2i next;
    if (quality == box || quality == boxAlphaCovIntoPremul)
        next = box2i(area.minX / 2, area.minY / 2, (area.maxX + 1) / 2, (area.maxY + 1) / 2);
    else if (quality == cubic)
        next = box2i((area.minX - 1) / 2, (area.minY - 1) / 2, (area.maxX + 2) / 2, (area.maxY + 2) / 2);
    else
        fatalStop("Mipmap: unknown quality");
    // An empty rectangle is returned as it is, without clipping.
    if (next.minX == next.maxX || next.minY == next.maxY) return next;
    const int w = currentLevelWidth, h = currentLevelHeight;
    // A level one pixel wide or tall has w / 2 or h / 2 equal to 0, so the rectangle returned is
    // empty.
    if (w >= -1 && w <= 1) return box2i(0, 0, w / 2, h / 2);
    if (h >= -1 && h <= 1) return box2i(0, 0, w / 2, h / 2);
    // Clips to the next level, w / 2 by h / 2, keeping each max at least its min so the box never
    // inverts.
    next.minX = std::max(next.minX, 0);
    next.minY = std::max(next.minY, 0);
    next.maxX = std::max(std::min(next.maxX, w / 2), next.minX);
    next.maxY = std::max(std::min(next.maxY, h / 2), next.minY);
    return next;
}

template <typename T>
void Mipmap<T>::generateLevel(int k, Quality quality, box2i updateRect) {
    // Level 0 is the source and is never generated.
    fatalUnless(k >= 1 && k < count_, "Mipmap: no such level to generate");
    OwnedImage<T>& thisLevel = *levels_[k];
    const OwnedImage<T>& previous = *levels_[k - 1];
    // Box and cubic overloads exist for every instantiated pixel type; the coverage generator
    // takes only RGBA, and if constexpr keeps that call out of the L16 and RGBA16 instantiations.
    if (quality == box) {
        generateLevelBox(thisLevel, previous, updateRect);
    } else if (quality == cubic) {
        generateLevelCubic(thisLevel, previous, updateRect);
    } else if constexpr (std::is_same_v<T, RGBA>) {
        fatalUnless(quality == boxAlphaCovIntoPremul, "Mipmap: unknown quality");
        generateLevelBoxAlphaCovIntoPremulRGBA(thisLevel, previous, updateRect);
    } else {
        fatalStop("Mipmap: quality not available for this pixel type");
    }
}

template <typename T>
void Mipmap<T>::generateMipmaps(Quality quality) {
    if (count_ < 2) return;
    // Starting from all of level 0, each step's impact clipped to the next level covers all of it,
    // e.g. 101 wide gives 0..51 clipped to 0..50.
    box2i area(0, 0, levels_[0]->width(), levels_[0]->height());
    Quality q = quality;
    for (int i = 1; i < count_; ++i) {
        if (q == box && i >= 3) q = cubic; // box blurs too little for the small levels
        area = impactOnNextLevel(q, area, levels_[i - 1]->width(), levels_[i - 1]->height());
        generateLevel(i, q, area);
    }
}

template <typename T>
vec4f Mipmap<T>::linearSample(int level, float x, float y) const {
    // An empty chain has no level to clamp to.
    if (count_ == 0) return vec4f();
    level = std::clamp(level, 0, count_ - 1);
    // levelScale(level) turns the caller's level-0 coordinates into this level's.
    return toVec4(texel::bilinear(*levels_[level], levelScale(level), x, y));
}

template <typename T>
vec4f Mipmap<T>::linearMipmapSample(float level, float x, float y) const {
    if (count_ == 0) return vec4f();
    // A level below 0 (or NaN) is level 0: blending towards level 1 there would extrapolate.
    level = texel::clampForIndex(level, 0, float(count_));
    const int whole = int(level);
    // l0 and l1 are clamped to the last level, so a level at or past it samples that level alone
    // or blended with itself.
    const int l0 = std::min(whole, count_ - 1);
    __m128 first = texel::bilinear(*levels_[l0], levelScale(l0), x, y);
    const float f = level - float(whole);
    if (f == 0) return toVec4(first);
    // E.g. level 1.25 in a three-level chain gives 0.75 of level 1 plus 0.25 of level 2.
    const int l1 = std::min(whole + 1, count_ - 1);
    __m128 second = texel::bilinear(*levels_[l1], levelScale(l1), x, y);
    return toVec4(_mm_add_ps(_mm_mul_ps(second, _mm_set1_ps(f)), _mm_mul_ps(first, _mm_set1_ps(1 - f))));
}

template <typename T>
vec4f Mipmap<T>::cubicSample(int level, float x, float y) const {
    // Same clamping as linearSample, with the bicubic sampler.
    if (count_ == 0) return vec4f();
    level = std::clamp(level, 0, count_ - 1);
    return toVec4(texel::bicubic(*levels_[level], levelScale(level), x, y));
}

// Explicit instantiations matching the extern template declarations of mipmap.h.
template class Mipmap<RGBA>;
template class Mipmap<L16>;
template class Mipmap<RGBA16>;

} // namespace mivra
