#pragma once
// The mipmap's bilinear and bicubic samplers of one level, inline, so that a caller sampling
// level 0 in a pixel loop (the picture knob) gets them without a call per sample; `Mipmap`
// samples through the same functions, so both give the same results bit for bit. The taps
// structures find the texels of up to four samples on the same rows at once (the picture knob's
// three frames of one pixel), each lane as the single sample would.
//
// Coordinates are level-0 pixels with pixel centres at half-integers; `s` takes them to the
// level's (1 for level 0). Values come back unscaled, four channels r, g, b, a in lanes 0 to 3
// (a one-channel image fills lane 0). The image is an `OwnedImage` or a `View` of one.

#include <smmintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "mivra/graphics/image.h"

namespace mivra::texel {

inline __m128 toFloats(const RGBA& p) {
    int32_t packed;
    std::memcpy(&packed, &p, 4);
    return _mm_cvtepi32_ps(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(packed)));
}
inline __m128 toFloats(const RGBA16& p) {
    return _mm_cvtepi32_ps(_mm_cvtepu16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&p))));
}
inline __m128 toFloats(const L16& p) { return _mm_setr_ps(float(p.l), 0, 0, 0); }

// v brought into [low, high] (NaN to low) before truncation to an index: the samplers clamp every
// index afterwards, so pulling far-away coordinates in changes no result.
inline float clampForIndex(float v, float low, float high) {
    v = v > low ? v : low;
    return v < high ? v : high;
}

// Catmull-Rom through p0..p3 at t, term by term as written:
// (-0.5 p0 + 1.5 p1 - 1.5 p2 + 0.5 p3) t³ + (p0 - 2.5 p1 + 2 p2 - 0.5 p3) t² + (-0.5 p0 + 0.5 p2) t + p1.
inline __m128 catmullRom(__m128 p0, __m128 p1, __m128 p2, __m128 p3, float t) {
    auto k = [](float c) { return _mm_set1_ps(c); };
    __m128 a =
        _mm_add_ps(_mm_sub_ps(_mm_add_ps(_mm_mul_ps(k(-0.5f), p0), _mm_mul_ps(k(1.5f), p1)), _mm_mul_ps(k(1.5f), p2)),
                   _mm_mul_ps(k(0.5f), p3));
    __m128 b = _mm_sub_ps(_mm_add_ps(_mm_sub_ps(p0, _mm_mul_ps(k(2.5f), p1)), _mm_mul_ps(k(2.0f), p2)),
                          _mm_mul_ps(k(0.5f), p3));
    __m128 c = _mm_add_ps(_mm_mul_ps(k(-0.5f), p0), _mm_mul_ps(k(0.5f), p2));
    float t2 = t * t, t3 = t2 * t;
    return _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(a, k(t3)), _mm_mul_ps(b, k(t2))), _mm_mul_ps(c, k(t))), p1);
}

// A level's pixels as plain values, which a pixel loop keeps in registers: stores into 8-bit
// pixels may alias any object, so an `OwnedImage`'s fields would be reloaded after each one.
template <typename T>
struct View {
    explicit View(const OwnedImage<T>& image)
        : data_(image.scanline(0)), pitch_(image.pitch()), w_(image.width()), h_(image.height()) {}
    int width() const { return w_; }
    int height() const { return h_; }
    const T* scanline(int y) const {
        return reinterpret_cast<const T*>(reinterpret_cast<const uint8_t*>(data_) + ptrdiff_t(y) * pitch_);
    }

private:
    const T* data_;
    ptrdiff_t pitch_;
    int w_, h_;
};

template <int K>
float lane(__m128 v) {
    return _mm_cvtss_f32(_mm_shuffle_ps(v, v, K * 0x55));
}

// The bilinear taps of up to four samples at (x lane, y) on the same texel rows: the rows and
// their weights along y, and per lane the columns and weights along x.
template <typename Image>
struct LinearTaps {
    using Pixel = std::remove_cvref_t<decltype(*std::declval<Image>().scanline(0))>;
    const Pixel* top;
    const Pixel* bottom;
    __m128 ty, uy;
    __m128i c0, c1;
    __m128 tx, ux;

    [[gnu::always_inline]] LinearTaps(const Image& image, __m128 x, float y) {
        const int w = image.width(), h = image.height();
        const float fy = clampForIndex(y - 0.5f, 0, float(h));
        const int iy = int(fy);
        const int r0 = std::min(iy, h - 1), r1 = std::min(r0 + 1, h - 1);
        ty = _mm_set1_ps(fy - float(iy));
        uy = _mm_set1_ps(1 - (fy - float(iy)));
        top = image.scanline(r0);
        bottom = image.scanline(r1);
        // max and min as clampForIndex: max_ps(v, low) is v > low ? v : low, NaN giving low.
        const __m128 fx =
            _mm_min_ps(_mm_max_ps(_mm_sub_ps(x, _mm_set1_ps(0.5f)), _mm_setzero_ps()), _mm_set1_ps(float(w)));
        const __m128i ix = _mm_cvttps_epi32(fx);
        const __m128i last = _mm_set1_epi32(w - 1);
        c0 = _mm_min_epi32(ix, last);
        c1 = _mm_min_epi32(_mm_add_epi32(c0, _mm_set1_epi32(1)), last);
        tx = _mm_sub_ps(fx, _mm_cvtepi32_ps(ix));
        ux = _mm_sub_ps(_mm_set1_ps(1.0f), tx);
    }

    // The sample of lane K.
    template <int K>
    [[gnu::always_inline]] __m128 sample() const {
        const __m128 t = _mm_shuffle_ps(tx, tx, K * 0x55), u = _mm_shuffle_ps(ux, ux, K * 0x55);
        const int i0 = _mm_extract_epi32(c0, K), i1 = _mm_extract_epi32(c1, K);
        const __m128 lower = _mm_add_ps(_mm_mul_ps(toFloats(bottom[i1]), t), _mm_mul_ps(toFloats(bottom[i0]), u));
        const __m128 upper = _mm_add_ps(_mm_mul_ps(toFloats(top[i1]), t), _mm_mul_ps(toFloats(top[i0]), u));
        return _mm_add_ps(_mm_mul_ps(lower, ty), _mm_mul_ps(upper, uy));
    }
};

// The bicubic (Catmull-Rom) taps of up to four samples at (x lane, y) on the same texel rows:
// the four rows and the parameter along y, and per lane the four columns and the parameter
// along x.
template <typename Image>
struct CubicTaps {
    using Pixel = std::remove_cvref_t<decltype(*std::declval<Image>().scanline(0))>;
    const Pixel* rows[4];
    float ty;
    __m128i cols[4];
    __m128 tx;

    [[gnu::always_inline]] CubicTaps(const Image& image, __m128 x, float y) {
        const int w = image.width(), h = image.height();
        const float fy = clampForIndex(y - 0.5f, -2, float(h) + 2);
        for (int i = 0; i < 4; ++i) rows[i] = image.scanline(std::clamp(int(fy + float(i - 1)), 0, h - 1));
        ty = (fy + 1) - float(int(fy + 1));
        const __m128 fx =
            _mm_min_ps(_mm_max_ps(_mm_sub_ps(x, _mm_set1_ps(0.5f)), _mm_set1_ps(-2.0f)), _mm_set1_ps(float(w) + 2));
        for (int i = 0; i < 4; ++i) {
            const __m128i c = _mm_cvttps_epi32(_mm_add_ps(fx, _mm_set1_ps(float(i - 1))));
            cols[i] = _mm_min_epi32(_mm_max_epi32(c, _mm_setzero_si128()), _mm_set1_epi32(w - 1));
        }
        const __m128 shifted = _mm_add_ps(fx, _mm_set1_ps(1.0f));
        tx = _mm_sub_ps(shifted, _mm_cvtepi32_ps(_mm_cvttps_epi32(shifted)));
    }

    // The sample of lane K, held to [0, 65535].
    template <int K>
    [[gnu::always_inline]] __m128 sample() const {
        const int c0 = _mm_extract_epi32(cols[0], K), c1 = _mm_extract_epi32(cols[1], K);
        const int c2 = _mm_extract_epi32(cols[2], K), c3 = _mm_extract_epi32(cols[3], K);
        const float t = lane<K>(tx);
        const auto line = [&](int j) {
            const Pixel* row = rows[j];
            return catmullRom(toFloats(row[c0]), toFloats(row[c1]), toFloats(row[c2]), toFloats(row[c3]), t);
        };
        // catmullRom across the four lines, its three sums built as each line comes (the same
        // operations in the same order), so that only they and line 1 stay live.
        auto k = [](float c) { return _mm_set1_ps(c); };
        const __m128 l0 = line(0);
        __m128 a = _mm_mul_ps(k(-0.5f), l0), b = l0, c = _mm_mul_ps(k(-0.5f), l0);
        const __m128 l1 = line(1);
        a = _mm_add_ps(a, _mm_mul_ps(k(1.5f), l1));
        b = _mm_sub_ps(b, _mm_mul_ps(k(2.5f), l1));
        const __m128 l2 = line(2);
        a = _mm_sub_ps(a, _mm_mul_ps(k(1.5f), l2));
        b = _mm_add_ps(b, _mm_mul_ps(k(2.0f), l2));
        c = _mm_add_ps(c, _mm_mul_ps(k(0.5f), l2));
        const __m128 l3 = line(3);
        a = _mm_add_ps(a, _mm_mul_ps(k(0.5f), l3));
        b = _mm_sub_ps(b, _mm_mul_ps(k(0.5f), l3));
        const float t2 = ty * ty, t3 = t2 * ty;
        const __m128 v =
            _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(a, k(t3)), _mm_mul_ps(b, k(t2))), _mm_mul_ps(c, k(ty))), l1);
        return _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(65535.0f));
    }
};

template <typename Image>
inline __m128 bilinear(const Image& image, float s, float x, float y) {
    return LinearTaps<Image>(image, _mm_set1_ps(x * s), y * s).template sample<0>();
}

// Bicubic (Catmull-Rom) sample, held to [0, 65535].
template <typename Image>
inline __m128 bicubic(const Image& image, float s, float x, float y) {
    return CubicTaps<Image>(image, _mm_set1_ps(x * s), y * s).template sample<0>();
}

} // namespace mivra::texel
