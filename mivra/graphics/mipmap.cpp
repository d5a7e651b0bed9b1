#include "mivra/graphics/mipmap.h"

#include <smmintrin.h>

#include <cmath>
#include <cstring>

#include "mivra/core/nogc.h"
#include "mivra/graphics/mipmaplevels.h"

namespace mivra {

namespace {

// Four channels of pixel p as floats (a one-channel pixel in lane 0).
__m128 pixelToFloats(const RGBA& p) {
    int32_t packed;
    std::memcpy(&packed, &p, 4);
    return _mm_cvtepi32_ps(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(packed)));
}
__m128 pixelToFloats(const RGBA16& p) {
    return _mm_cvtepi32_ps(_mm_cvtepu16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&p))));
}
__m128 pixelToFloats(const L16& p) { return _mm_setr_ps(float(p.l), 0, 0, 0); }

vec4f toVec4(__m128 v) {
    vec4f r;
    _mm_storeu_ps(&r.x, v);
    return r;
}

// 2^-level, the factor from level-0 coordinates to the level's: exact for every level a mipmap
// has (at most 31), without a call into the maths library on each sample.
float levelScale(int level) { return 1.0f / float(uint32_t(1) << level); }

// trunc(v) for any float, with v first brought into [low, high] (NaN to low): the samplers clamp
// every index afterwards, so pulling far-away coordinates in changes no result.
float clampForIndex(float v, float low, float high) {
    v = v > low ? v : low;
    return v < high ? v : high;
}

// Catmull-Rom through p0..p3 at t, term by term as written:
// (-0.5 p0 + 1.5 p1 - 1.5 p2 + 0.5 p3) t³ + (p0 - 2.5 p1 + 2 p2 - 0.5 p3) t² + (-0.5 p0 + 0.5 p2) t + p1.
__m128 catmullRom(__m128 p0, __m128 p1, __m128 p2, __m128 p3, float t) {
    auto k = [](float c) { return _mm_set1_ps(c); };
    __m128 a = _mm_add_ps(_mm_sub_ps(_mm_add_ps(_mm_mul_ps(k(-0.5f), p0), _mm_mul_ps(k(1.5f), p1)), _mm_mul_ps(k(1.5f), p2)),
                          _mm_mul_ps(k(0.5f), p3));
    __m128 b = _mm_sub_ps(_mm_add_ps(_mm_sub_ps(p0, _mm_mul_ps(k(2.5f), p1)), _mm_mul_ps(k(2.0f), p2)),
                          _mm_mul_ps(k(0.5f), p3));
    __m128 c = _mm_add_ps(_mm_mul_ps(k(-0.5f), p0), _mm_mul_ps(k(0.5f), p2));
    float t2 = t * t, t3 = t2 * t;
    return _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(a, k(t3)), _mm_mul_ps(b, k(t2))), _mm_mul_ps(c, k(t))), p1);
}

template <typename T>
__m128 bilinear(const OwnedImage<T>& image, float s, float x, float y) {
    const int w = image.width(), h = image.height();
    float fx = clampForIndex(x * s - 0.5f, 0, float(w));
    float fy = clampForIndex(y * s - 0.5f, 0, float(h));
    int ix = int(fx), iy = int(fy);
    int c0 = std::min(ix, w - 1), c1 = std::min(c0 + 1, w - 1);
    int r0 = std::min(iy, h - 1), r1 = std::min(r0 + 1, h - 1);
    __m128 tx = _mm_set1_ps(fx - float(ix)), ty = _mm_set1_ps(fy - float(iy));
    __m128 ux = _mm_set1_ps(1 - (fx - float(ix))), uy = _mm_set1_ps(1 - (fy - float(iy)));
    const T* top = image.scanline(r0);
    const T* bottom = image.scanline(r1);
    __m128 lower = _mm_add_ps(_mm_mul_ps(pixelToFloats(bottom[c1]), tx), _mm_mul_ps(pixelToFloats(bottom[c0]), ux));
    __m128 upper = _mm_add_ps(_mm_mul_ps(pixelToFloats(top[c1]), tx), _mm_mul_ps(pixelToFloats(top[c0]), ux));
    return _mm_add_ps(_mm_mul_ps(lower, ty), _mm_mul_ps(upper, uy));
}

} // namespace

template <typename T>
Mipmap<T>::~Mipmap() {
    for (OwnedImage<T>* level : levels_) destroyFree(level);
}

template <typename T>
void Mipmap<T>::size(int maxLevel, int width, int height) {
    int n = 0;
    while (n <= maxLevel && n < 31 && width > 0 && height > 0 && (width >> n) != 0 && (height >> n) != 0) ++n;
    // Fewer levels than before: the surplus objects stay aside, uncounted, for a later growth.
    while (levels_.length() < size_t(n)) levels_.pushBack(mallocNew<OwnedImage<T>>());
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
    OwnedImage<T>& old = level(0);
    fatalUnless(image->width() == old.width() && image->height() == old.height(), "Mipmap: level 0 of another size");
    destroyFree(&old);
    levels_[0] = image;
}

template <typename T>
box2i Mipmap<T>::impactOnNextLevel(Quality quality, box2i area, int currentLevelWidth, int currentLevelHeight) {
    box2i next;
    if (quality == box || quality == boxAlphaCovIntoPremul)
        next = box2i(area.minX / 2, area.minY / 2, (area.maxX + 1) / 2, (area.maxY + 1) / 2);
    else if (quality == cubic)
        next = box2i((area.minX - 1) / 2, (area.minY - 1) / 2, (area.maxX + 2) / 2, (area.maxY + 2) / 2);
    else
        fatalStop("Mipmap: unknown quality");
    if (next.minX == next.maxX || next.minY == next.maxY) return next;
    const int w = currentLevelWidth, h = currentLevelHeight;
    if (w >= -1 && w <= 1) return box2i(0, 0, w / 2, h / 2);
    if (h >= -1 && h <= 1) return box2i(0, 0, w / 2, h / 2);
    next.minX = std::max(next.minX, 0);
    next.minY = std::max(next.minY, 0);
    next.maxX = std::max(std::min(next.maxX, w / 2), next.minX);
    next.maxY = std::max(std::min(next.maxY, h / 2), next.minY);
    return next;
}

template <typename T>
void Mipmap<T>::generateLevel(int k, Quality quality, box2i updateRect) {
    fatalUnless(k >= 1 && k < count_, "Mipmap: no such level to generate");
    OwnedImage<T>& thisLevel = *levels_[k];
    const OwnedImage<T>& previous = *levels_[k - 1];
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
    if (count_ == 0) return vec4f();
    level = std::clamp(level, 0, count_ - 1);
    return toVec4(bilinear(*levels_[level], levelScale(level), x, y));
}

template <typename T>
vec4f Mipmap<T>::linearMipmapSample(float level, float x, float y) const {
    if (count_ == 0) return vec4f();
    // A level below 0 (or NaN) is level 0: blending towards level 1 there would extrapolate.
    level = clampForIndex(level, 0, float(count_));
    const int whole = int(level);
    const int l0 = std::min(whole, count_ - 1);
    __m128 first = bilinear(*levels_[l0], levelScale(l0), x, y);
    const float f = level - float(whole);
    if (f == 0) return toVec4(first);
    const int l1 = std::min(whole + 1, count_ - 1);
    __m128 second = bilinear(*levels_[l1], levelScale(l1), x, y);
    return toVec4(_mm_add_ps(_mm_mul_ps(second, _mm_set1_ps(f)), _mm_mul_ps(first, _mm_set1_ps(1 - f))));
}

template <typename T>
vec4f Mipmap<T>::cubicSample(int level, float x, float y) const {
    if (count_ == 0) return vec4f();
    level = std::clamp(level, 0, count_ - 1);
    const OwnedImage<T>& image = *levels_[level];
    const int w = image.width(), h = image.height();
    const float s = levelScale(level);
    float fx = clampForIndex(x * s - 0.5f, -2, float(w) + 2);
    float fy = clampForIndex(y * s - 0.5f, -2, float(h) + 2);
    int cols[4], rows[4];
    for (int i = 0; i < 4; ++i) {
        cols[i] = std::clamp(int(fx + float(i - 1)), 0, w - 1);
        rows[i] = std::clamp(int(fy + float(i - 1)), 0, h - 1);
    }
    const float tx = (fx + 1) - float(int(fx + 1)), ty = (fy + 1) - float(int(fy + 1));
    __m128 lines[4];
    for (int j = 0; j < 4; ++j) {
        const T* row = image.scanline(rows[j]);
        lines[j] = catmullRom(pixelToFloats(row[cols[0]]), pixelToFloats(row[cols[1]]), pixelToFloats(row[cols[2]]),
                              pixelToFloats(row[cols[3]]), tx);
    }
    __m128 v = catmullRom(lines[0], lines[1], lines[2], lines[3], ty);
    return toVec4(_mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(65535.0f)));
}

template class Mipmap<RGBA>;
template class Mipmap<L16>;
template class Mipmap<RGBA16>;

} // namespace mivra
