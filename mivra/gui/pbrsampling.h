#pragma once
// Mipmap sampling over a tile, as the mipmap's own bilinear and bicubic samplers compute it but
// without redoing shared work: the samplers interpolate along a row first and then across rows,
// and every pixel of a tile column reads the same taps along x. So each texel row a tile needs is
// interpolated along the tile's columns once, kept in a few row slots (consecutive texel rows
// take distinct slots, and a pass walks rows downwards, so a row is never needed after its slot
// is reused), and each pixel only combines rows. The results are the samplers' own, bit for bit.
//
// Pixel centres: a tile pixel (x, y) samples at level-0 position (x + 0.5, y + 0.5).

#include <smmintrin.h>

#include <cmath>
#include <cstddef>
#include <cstdint>

#include <new>
#include <type_traits>

#include "mivra/core/vec.h"
#include "mivra/graphics/image.h"
#include "mivra/gui/pbrmath.h"

namespace mivra::pbr {

// Carves working arrays out of one block, 16-byte aligned. Run once without a block to measure
// (every array is then null: offsets are counted, never added to a null pointer), then over the
// real one.
class Arena {
public:
    explicit Arena(uint8_t* base) : base_(base) {}
    template <typename T>
    T* take(size_t count) {
        T* p = base_ != nullptr ? reinterpret_cast<T*>(base_ + used_) : nullptr;
        used_ += (count * sizeof(T) + 15) / 16 * 16;
        return p;
    }
    size_t used() const { return used_; }

private:
    uint8_t* base_;
    size_t used_ = 0;
};

// Per-thread working blocks of a pass, `stride` bytes apart in `bytes`: each starts with a
// Samplers object (plain data with carve(Arena&, maxWidth)) followed by the arrays it carves.
// Made in resizeBuffers, so that rendering allocates nothing.
template <typename Samplers>
size_t makePerThreadSamplers(Vec<uint8_t>& bytes, int threads, int maxWidth) {
    static_assert(std::is_trivially_copyable_v<Samplers> && std::is_trivially_destructible_v<Samplers>);
    constexpr size_t kHeader = (sizeof(Samplers) + 63) / 64 * 64;
    Samplers measure;
    Arena sizing(nullptr);
    measure.carve(sizing, maxWidth);
    const size_t stride = (kHeader + sizing.used() + 63) / 64 * 64;
    bytes.resize(size_t(threads) * stride);
    for (int t = 0; t < threads; ++t) {
        uint8_t* block = bytes.data() + size_t(t) * stride;
        Samplers* samplers = new (block) Samplers();
        Arena arena(block + kHeader);
        samplers->carve(arena, maxWidth);
    }
    return stride;
}

template <typename Samplers>
Samplers& perThreadSamplers(Vec<uint8_t>& bytes, size_t stride, int thread) {
    return *std::launder(reinterpret_cast<Samplers*>(bytes.data() + size_t(thread) * stride));
}

inline float levelScale(int level) { return std::ldexp(1.0f, -level); }

// v brought into [low, high] (NaN to low), before truncation to an index.
inline float clampForIndex(float v, float low, float high) {
    v = v > low ? v : low;
    return v < high ? v : high;
}

// The bilinear sampler's two taps along one axis of a level of `size` pixels, and its weights.
struct LinearTap {
    int32_t i0, i1;
    float t, u; // weight of i1, weight of i0 (1 - t)
};

inline LinearTap linearTap(int coordinate, float scale, int size) {
    const float f = clampForIndex((float(coordinate) + 0.5f) * scale - 0.5f, 0, float(size));
    const int i = int(f);
    const int i0 = i < size - 1 ? i : size - 1;
    const int i1 = i0 + 1 < size - 1 ? i0 + 1 : size - 1;
    return LinearTap{i0, i1, f - float(i), 1 - (f - float(i))};
}

// The bicubic sampler's four taps along one axis, and its parameter.
struct CubicTap {
    int32_t i[4];
    float t;
};

inline CubicTap cubicTap(int coordinate, float scale, int size) {
    const float f = clampForIndex((float(coordinate) + 0.5f) * scale - 0.5f, -2, float(size) + 2);
    CubicTap tap;
    for (int k = 0; k < 4; ++k) {
        const int i = int(f + float(k - 1));
        tap.i[k] = i < 0 ? 0 : i > size - 1 ? size - 1 : i;
    }
    tap.t = (f + 1) - float(int(f + 1));
    return tap;
}

// Catmull-Rom through p0..p3 at t, term by term:
// (-0.5 p0 + 1.5 p1 - 1.5 p2 + 0.5 p3) t^3 + (p0 - 2.5 p1 + 2 p2 - 0.5 p3) t^2 + (-0.5 p0 + 0.5 p2) t + p1.
inline f4 catmullRom(f4 p0, f4 p1, f4 p2, f4 p3, float t) {
    const f4 a = _mm_add_ps(_mm_sub_ps(_mm_add_ps(_mm_mul_ps(splat(-0.5f), p0), _mm_mul_ps(splat(1.5f), p1)),
                                       _mm_mul_ps(splat(1.5f), p2)),
                            _mm_mul_ps(splat(0.5f), p3));
    const f4 b = _mm_sub_ps(_mm_add_ps(_mm_sub_ps(p0, _mm_mul_ps(splat(2.5f), p1)), _mm_mul_ps(splat(2.0f), p2)),
                            _mm_mul_ps(splat(0.5f), p3));
    const f4 c = _mm_add_ps(_mm_mul_ps(splat(-0.5f), p0), _mm_mul_ps(splat(0.5f), p2));
    const float t2 = t * t, t3 = t2 * t;
    return _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(a, splat(t3)), _mm_mul_ps(b, splat(t2))), _mm_mul_ps(c, splat(t))),
                      p1);
}

// One level of a depth mipmap sampled bilinearly over a tile: a row of floats per texel row.
class DepthLevelRows {
public:
    static constexpr int kSlots = 2;

    // Working arrays for tiles up to `maxWidth` wide.
    void carve(Arena& arena, int maxWidth) {
        taps_ = arena.take<LinearTap>(size_t(maxWidth));
        rows_ = arena.take<float>(size_t(kSlots) * size_t(maxWidth));
        maxWidth_ = maxWidth;
    }

    void begin(const OwnedImage<L16>& level, float scale, int x0, int width) {
        level_ = &level;
        scale_ = scale;
        width_ = width;
        for (int i = 0; i < width; ++i) taps_[i] = linearTap(x0 + i, scale, level.width());
        keys_[0] = keys_[1] = -1;
    }

    LinearTap rowTap(int y) const { return linearTap(y, scale_, level_->height()); }

    // Texel row r interpolated along the tile's columns.
    const float* row(int r) {
        const int slot = r & (kSlots - 1);
        float* out = rows_ + size_t(slot) * size_t(maxWidth_);
        if (keys_[slot] != r) {
            keys_[slot] = r;
            const L16* src = level_->scanline(r);
            for (int i = 0; i < width_; ++i) {
                const LinearTap& tap = taps_[i];
                out[i] = float(src[tap.i1].l) * tap.t + float(src[tap.i0].l) * tap.u;
            }
        }
        return out;
    }

private:
    const OwnedImage<L16>* level_ = nullptr;
    LinearTap* taps_ = nullptr;
    float* rows_ = nullptr;
    float scale_ = 1;
    int width_ = 0;
    int maxWidth_ = 0;
    int keys_[kSlots] = {-1, -1};
};

// One level of an RGBA mipmap sampled over a tile, bilinearly (2 slots) or bicubically (4).
class ColourLevelRows {
public:
    void carve(Arena& arena, int maxWidth, bool cubic) {
        cubic_ = cubic;
        slots_ = cubic ? 4 : 2;
        if (cubic)
            cubicTaps_ = arena.take<CubicTap>(size_t(maxWidth));
        else
            linearTaps_ = arena.take<LinearTap>(size_t(maxWidth));
        rows_ = arena.take<f4>(size_t(slots_) * size_t(maxWidth));
        maxWidth_ = maxWidth;
    }

    void begin(const OwnedImage<RGBA>& level, float scale, int x0, int width) {
        level_ = &level;
        scale_ = scale;
        width_ = width;
        for (int i = 0; i < width; ++i) {
            if (cubic_)
                cubicTaps_[i] = cubicTap(x0 + i, scale, level.width());
            else
                linearTaps_[i] = linearTap(x0 + i, scale, level.width());
        }
        for (int& key : keys_) key = -1;
    }

    LinearTap linearRowTap(int y) const { return linearTap(y, scale_, level_->height()); }
    CubicTap cubicRowTap(int y) const { return cubicTap(y, scale_, level_->height()); }

    const f4* row(int r) {
        const int slot = r & (slots_ - 1);
        f4* out = rows_ + size_t(slot) * size_t(maxWidth_);
        if (keys_[slot] != r) {
            keys_[slot] = r;
            const RGBA* src = level_->scanline(r);
            for (int i = 0; i < width_; ++i) {
                if (cubic_) {
                    const CubicTap& tap = cubicTaps_[i];
                    out[i] = catmullRom(pixel4(src[tap.i[0]]), pixel4(src[tap.i[1]]), pixel4(src[tap.i[2]]),
                                        pixel4(src[tap.i[3]]), tap.t);
                } else {
                    const LinearTap& tap = linearTaps_[i];
                    out[i] = _mm_add_ps(_mm_mul_ps(pixel4(src[tap.i1]), splat(tap.t)),
                                        _mm_mul_ps(pixel4(src[tap.i0]), splat(tap.u)));
                }
            }
        }
        return out;
    }

private:
    const OwnedImage<RGBA>* level_ = nullptr;
    LinearTap* linearTaps_ = nullptr;
    CubicTap* cubicTaps_ = nullptr;
    f4* rows_ = nullptr;
    float scale_ = 1;
    bool cubic_ = false;
    int slots_ = 2;
    int width_ = 0;
    int maxWidth_ = 0;
    int keys_[4] = {-1, -1, -1, -1};
};

// The mipmap's bilinear sampler between two levels (linearMipmapSample) for four pixels at a
// time: the levels, positions and weights of the four are computed together, then each pixel
// blends its texels. The levels and their scales are looked up once for many samples.
class TrilinearSampler {
public:
    static constexpr int kMaxLevels = 16;

    template <typename Chain>
    explicit TrilinearSampler(const Chain& mipmap) {
        count_ = mipmap.numLevels() < kMaxLevels ? mipmap.numLevels() : kMaxLevels;
        for (int k = 0; k < count_; ++k) {
            levels_[k] = &mipmap.level(k);
            scales_[k] = levelScale(k);
            widths_[k] = levels_[k]->width();
            heights_[k] = levels_[k]->height();
        }
    }

    // The samples at (x, y) of levels `level` (fractions blend two levels), lane by lane.
    void sample4(f4 level, f4 x, f4 y, f4 out[4]) const {
        level = min4(max4(level, _mm_setzero_ps()), splat(float(count_)));
        const __m128i whole = _mm_cvttps_epi32(level);
        float f[4];
        _mm_storeu_ps(f, _mm_sub_ps(level, _mm_cvtepi32_ps(whole)));
        const __m128i last = _mm_set1_epi32(count_ - 1);
        const Taps first = taps(_mm_min_epi32(whole, last), x, y);
        const Taps second = taps(_mm_min_epi32(_mm_add_epi32(whole, _mm_set1_epi32(1)), last), x, y);
        for (int j = 0; j < 4; ++j) {
            const f4 a = first.bilinear(levels_, j);
            out[j] = f[j] == 0 ? a
                               : _mm_add_ps(_mm_mul_ps(second.bilinear(levels_, j), splat(f[j])), _mm_mul_ps(a, splat(1 - f[j])));
        }
    }

private:
    // Where four pixels read one level each, and their weights.
    struct Taps {
        int32_t level[4], c0[4], c1[4], r0[4], r1[4];
        float tx[4], ux[4], ty[4], uy[4];

        f4 bilinear(const OwnedImage<RGBA>* const* levels, int j) const {
            const OwnedImage<RGBA>& image = *levels[level[j]];
            const RGBA* top = image.scanline(r0[j]);
            const RGBA* bottom = image.scanline(r1[j]);
            const f4 t = splat(tx[j]), u = splat(ux[j]);
            const f4 lower = _mm_add_ps(_mm_mul_ps(pixel4(bottom[c1[j]]), t), _mm_mul_ps(pixel4(bottom[c0[j]]), u));
            const f4 upper = _mm_add_ps(_mm_mul_ps(pixel4(top[c1[j]]), t), _mm_mul_ps(pixel4(top[c0[j]]), u));
            return _mm_add_ps(_mm_mul_ps(lower, splat(ty[j])), _mm_mul_ps(upper, splat(uy[j])));
        }
    };

    Taps taps(__m128i levels, f4 x, f4 y) const {
        Taps t;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(t.level), levels);
        const int32_t* l = t.level;
        const f4 scale = _mm_setr_ps(scales_[l[0]], scales_[l[1]], scales_[l[2]], scales_[l[3]]);
        const __m128i w = _mm_setr_epi32(widths_[l[0]], widths_[l[1]], widths_[l[2]], widths_[l[3]]);
        const __m128i h = _mm_setr_epi32(heights_[l[0]], heights_[l[1]], heights_[l[2]], heights_[l[3]]);
        const f4 fx = min4(max4(_mm_sub_ps(_mm_mul_ps(x, scale), splat(0.5f)), _mm_setzero_ps()), _mm_cvtepi32_ps(w));
        const f4 fy = min4(max4(_mm_sub_ps(_mm_mul_ps(y, scale), splat(0.5f)), _mm_setzero_ps()), _mm_cvtepi32_ps(h));
        const __m128i ix = _mm_cvttps_epi32(fx), iy = _mm_cvttps_epi32(fy);
        const __m128i one = _mm_set1_epi32(1);
        const __m128i lastColumn = _mm_sub_epi32(w, one), lastRow = _mm_sub_epi32(h, one);
        const __m128i c0 = _mm_min_epi32(ix, lastColumn), r0 = _mm_min_epi32(iy, lastRow);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(t.c0), c0);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(t.c1), _mm_min_epi32(_mm_add_epi32(c0, one), lastColumn));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(t.r0), r0);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(t.r1), _mm_min_epi32(_mm_add_epi32(r0, one), lastRow));
        const f4 tx = _mm_sub_ps(fx, _mm_cvtepi32_ps(ix)), ty = _mm_sub_ps(fy, _mm_cvtepi32_ps(iy));
        _mm_storeu_ps(t.tx, tx);
        _mm_storeu_ps(t.ux, _mm_sub_ps(splat(1.0f), tx));
        _mm_storeu_ps(t.ty, ty);
        _mm_storeu_ps(t.uy, _mm_sub_ps(splat(1.0f), ty));
        return t;
    }

    const OwnedImage<RGBA>* levels_[kMaxLevels] = {};
    float scales_[kMaxLevels] = {};
    int32_t widths_[kMaxLevels] = {};
    int32_t heights_[kMaxLevels] = {};
    int count_ = 0;
};

// Bilinear combination of two interpolated rows: lower x ty + upper x uy.
inline f4 combineLinear(f4 upper, f4 lower, const LinearTap& rowTap) {
    return _mm_add_ps(_mm_mul_ps(lower, splat(rowTap.t)), _mm_mul_ps(upper, splat(rowTap.u)));
}

// Bicubic combination of four interpolated rows, clamped to [0, 65535] like the sampler.
inline f4 combineCubic(f4 r0, f4 r1, f4 r2, f4 r3, float t) {
    return min4(max4(catmullRom(r0, r1, r2, r3, t), _mm_setzero_ps()), splat(65535.0f));
}

} // namespace mivra::pbr
