// The picture knob's rows, N pixels per register (8 with AVX2, 16 with AVX-512), one lane per
// pixel and one register per channel. One template on GCC generic vectors, inlined into a
// `gnu::target` variant per width; only the mask test is written per width. Texels come in
// 16-byte loads of a row's two columns and are transposed in registers: dword and qword gathers
// measured 1.2 to 1.5 times slower on Zen 4. Each lane does what the one-pixel loop does to its pixel, in the same order (the build
// contracts no multiply-add): the rotation, the in-frame test, LinearTaps's bilinear sample and
// the three blends. Vectors go by reference between the inlined helpers: by value, a function
// compiled without the width's instruction set would change the calling convention.

#include <immintrin.h>

#include <algorithm>
#include <cstring>

#include "mivra/graphics/batchwidths.h"
#include "mivra/graphics/texelbatch.h"
#include "mivra/pbrwidgets/imageknobdraw.h"

namespace mivra::knobdraw {

namespace {

template <int N>
struct Lanes {
    typedef float F __attribute__((vector_size(4 * N)));
    typedef int32_t I __attribute__((vector_size(4 * N)));
    typedef uint32_t U __attribute__((vector_size(4 * N)));
    typedef uint16_t U16 __attribute__((vector_size(2 * N)));
};

// Whether a mask has a lane set, or all of them, in the width's own instructions. Not always_inline: the generic
// helpers that call it have no target of their own; drawRows8 and drawRows16 (flatten) take
// everything in.
template <int N>
struct Wide;

template <>
struct Wide<8> {
    using I = Lanes<8>::I;
    [[gnu::target(MIVRA_TARGET_256)]] static bool any(const I& mask) {
        return !_mm256_testz_si256((__m256i)mask, (__m256i)mask);
    }
    [[gnu::target(MIVRA_TARGET_256)]] static bool all(const I& mask) {
        return _mm256_testc_si256((__m256i)mask, _mm256_set1_epi32(-1)) != 0;
    }
};

template <>
struct Wide<16> {
    using I = Lanes<16>::I;
    [[gnu::target(MIVRA_TARGET_512)]] static bool any(const I& mask) {
        return _mm512_test_epi32_mask((__m512i)mask, (__m512i)mask) != 0;
    }
    [[gnu::target(MIVRA_TARGET_512)]] static bool all(const I& mask) {
        return _mm512_test_epi32_mask((__m512i)mask, (__m512i)mask) == 0xFFFF;
    }
};

// Four channels r, g, b, a of N samples.
template <int N>
struct Samples {
    typename Lanes<N>::F c[4];
};

// The texel rows of N samples and their weights along y, as LinearTaps finds them; rows are
// texel indices of their first texel.
template <int N>
struct RowTaps {
    typename Lanes<N>::I top, bottom;
    typename Lanes<N>::F ty, uy;
};

template <int N>
[[gnu::always_inline]] inline void findRows(const typename Lanes<N>::F& sy, int h, int pitchTexels, RowTaps<N>& rows) {
    using F = typename Lanes<N>::F;
    using I = typename Lanes<N>::I;
    const F zero = {}, high = zero + float(h);
    F fy = sy - 0.5f;
    fy = fy > zero ? fy : zero; // NaN gives 0, as clampForIndex
    fy = fy < high ? fy : high;
    const I iy = __builtin_convertvector(fy, I);
    const I last = I{} + (h - 1);
    const I r0 = iy < last ? iy : last;
    I r1 = r0 + 1;
    r1 = r1 < last ? r1 : last;
    rows.ty = fy - __builtin_convertvector(iy, F);
    rows.uy = 1.0f - rows.ty;
    rows.top = r0 * pitchTexels;
    rows.bottom = r1 * pitchTexels;
}

// The channels of N texels from their two gathered dwords (r | g << 16, b | a << 16); only
// channels in `wanted` (bit c for channel c) are converted.
template <int N>
[[gnu::always_inline]] inline void texelFloats(const typename Lanes<N>::I& low, const typename Lanes<N>::I& high,
                                               unsigned wanted, Samples<N>& t) {
    using F = typename Lanes<N>::F;
    using U = typename Lanes<N>::U;
    using I = typename Lanes<N>::I;
    // Converted as signed (all below 2^16): AVX2 has no unsigned conversion.
    const U lo = (U)low, hi = (U)high;
    if (wanted & 1) t.c[0] = __builtin_convertvector((I)(lo & 0xFFFF), F);
    if (wanted & 2) t.c[1] = __builtin_convertvector((I)(lo >> 16), F);
    if (wanted & 4) t.c[2] = __builtin_convertvector((I)(hi & 0xFFFF), F);
    if (wanted & 8) t.c[3] = __builtin_convertvector((I)(hi >> 16), F);
}

// The two texels at `index` and index + 1 of N pixels, as dwords: out[0] r | g << 16 and
// out[1] b | a << 16 of the first, out[2] and out[3] of the second. One 16-byte load per pixel,
// then a 4 × 4 transposition of dwords within each 128-bit lane (GCC's unpack instructions); the
// lanes take pixels q, 4 + q, ... so that the transposed lanes come in pixel order.
template <int N>
[[gnu::always_inline]] inline void texelPairs(const RGBA16* base, const typename Lanes<N>::I& index,
                                              typename Lanes<N>::I (&out)[4]) {
    using I = typename Lanes<N>::I;
    typedef int32_t V4 __attribute__((vector_size(16)));
    typedef int32_t V8 __attribute__((vector_size(32)));
    int at[N];
    std::memcpy(at, &index, sizeof at);
    // Read back from memory one by one: held in a register, each index would be extracted.
    asm("" : "+m"(at));
    V4 p[N];
    for (int j = 0; j < N; ++j) std::memcpy(&p[j], base + at[j], sizeof p[j]);
    I q[4];
    for (int k = 0; k < 4; ++k) {
        if constexpr (N == 8) {
            q[k] = __builtin_shufflevector(p[k], p[4 + k], 0, 1, 2, 3, 4, 5, 6, 7);
        } else {
            const V8 a = __builtin_shufflevector(p[k], p[4 + k], 0, 1, 2, 3, 4, 5, 6, 7);
            const V8 b = __builtin_shufflevector(p[8 + k], p[12 + k], 0, 1, 2, 3, 4, 5, 6, 7);
            q[k] = __builtin_shufflevector(a, b, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
        }
    }
    I lo01, hi01, lo23, hi23;
    if constexpr (N == 8) {
        lo01 = __builtin_shufflevector(q[0], q[1], 0, 8, 1, 9, 4, 12, 5, 13);
        hi01 = __builtin_shufflevector(q[0], q[1], 2, 10, 3, 11, 6, 14, 7, 15);
        lo23 = __builtin_shufflevector(q[2], q[3], 0, 8, 1, 9, 4, 12, 5, 13);
        hi23 = __builtin_shufflevector(q[2], q[3], 2, 10, 3, 11, 6, 14, 7, 15);
        out[0] = __builtin_shufflevector(lo01, lo23, 0, 1, 8, 9, 4, 5, 12, 13);
        out[1] = __builtin_shufflevector(lo01, lo23, 2, 3, 10, 11, 6, 7, 14, 15);
        out[2] = __builtin_shufflevector(hi01, hi23, 0, 1, 8, 9, 4, 5, 12, 13);
        out[3] = __builtin_shufflevector(hi01, hi23, 2, 3, 10, 11, 6, 7, 14, 15);
    } else {
        lo01 = __builtin_shufflevector(q[0], q[1], 0, 16, 1, 17, 4, 20, 5, 21, 8, 24, 9, 25, 12, 28, 13, 29);
        hi01 = __builtin_shufflevector(q[0], q[1], 2, 18, 3, 19, 6, 22, 7, 23, 10, 26, 11, 27, 14, 30, 15, 31);
        lo23 = __builtin_shufflevector(q[2], q[3], 0, 16, 1, 17, 4, 20, 5, 21, 8, 24, 9, 25, 12, 28, 13, 29);
        hi23 = __builtin_shufflevector(q[2], q[3], 2, 18, 3, 19, 6, 22, 7, 23, 10, 26, 11, 27, 14, 30, 15, 31);
        out[0] = __builtin_shufflevector(lo01, lo23, 0, 1, 16, 17, 4, 5, 20, 21, 8, 9, 24, 25, 12, 13, 28, 29);
        out[1] = __builtin_shufflevector(lo01, lo23, 2, 3, 18, 19, 6, 7, 22, 23, 10, 11, 26, 27, 14, 15, 30, 31);
        out[2] = __builtin_shufflevector(hi01, hi23, 0, 1, 16, 17, 4, 5, 20, 21, 8, 9, 24, 25, 12, 13, 28, 29);
        out[3] = __builtin_shufflevector(hi01, hi23, 2, 3, 18, 19, 6, 7, 22, 23, 10, 11, 26, 27, 14, 15, 30, 31);
    }
}

// The bilinear sample of frame K at (sx + K·wt, sy) of N pixels, lane by lane as
// LinearTaps<...>::sample<K>: channels not in `wanted` are left alone.
template <int N, int K>
[[gnu::always_inline]] inline void sampleLinear(const RGBA16* base, const RowTaps<N>& rows,
                                                const typename Lanes<N>::F& sx, float wt, int w, unsigned wanted,
                                                Samples<N>& out) {
    using F = typename Lanes<N>::F;
    using I = typename Lanes<N>::I;
    F x;
    if constexpr (K == 0)
        x = sx;
    else if constexpr (K == 1)
        x = sx + wt;
    else
        x = sx + 2 * wt;
    const F zero = {}, right = zero + float(w);
    F fx = x - 0.5f;
    fx = fx > zero ? fx : zero;
    fx = fx < right ? fx : right;
    const I ix = __builtin_convertvector(fx, I);
    const I last = I{} + (w - 1);
    const I c0 = ix < last ? ix : last;
    const F tx = fx - __builtin_convertvector(ix, F);
    const F ux = 1.0f - tx;
    // Both columns of a row come in one 16-byte load from `pair`; at the strip's right edge, where
    // c1 = c0, the pair starts one texel earlier and its second texel serves both.
    const I pair = c0 < last ? c0 : c0 - 1;
    const I atEdge = c0 != pair;
    Samples<N> t0, t1, b0, b1;
    I pairs[4];
    texelPairs<N>(base, rows.top + pair, pairs);
    texelFloats<N>(atEdge ? pairs[2] : pairs[0], atEdge ? pairs[3] : pairs[1], wanted, t0);
    texelFloats<N>(pairs[2], pairs[3], wanted, t1);
    texelPairs<N>(base, rows.bottom + pair, pairs);
    texelFloats<N>(atEdge ? pairs[2] : pairs[0], atEdge ? pairs[3] : pairs[1], wanted, b0);
    texelFloats<N>(pairs[2], pairs[3], wanted, b1);
    for (int c = 0; c < 4; ++c) {
        if (!(wanted & (1u << c))) continue;
        const F lower = b1.c[c] * tx + b0.c[c] * ux;
        const F upper = t1.c[c] * tx + t0.c[c] * ux;
        out.c[c] = lower * rows.ty + upper * rows.uy;
    }
}

// How many rows ahead the frames' texels are asked for (measured at 574 px: 2 to 16 rows all
// gain, 4 to 6 the most).
constexpr int kFramesAhead = 4;

// Asks for the texel lines that the same pixels some rows further down will read first: a turned
// picture is read across its rows, where the hardware's prefetchers see no stream. Every other
// lane, the texel row on the side the drawing moves to, of each drawn frame.
template <int N>
[[gnu::always_inline]] inline void prefetchRowsAhead(const RGBA16* base, const typename Lanes<N>::F& sx,
                                                     const typename Lanes<N>::F& sy, int h, int pitchTexels, float wt,
                                                     int w, unsigned frames, int leadingRow) {
    using F = typename Lanes<N>::F;
    using I = typename Lanes<N>::I;
    const F zero = {};
    F fy = sy - 0.5f + float(leadingRow);
    fy = fy > zero ? fy : zero;
    fy = fy < float(h - 1) ? fy : zero + float(h - 1);
    const I row = __builtin_convertvector(fy, I) * pitchTexels;
    for (int k = 0; k < 3; ++k) {
        if (!(frames & (1u << k))) continue;
        F fx = sx + (float(k) * wt - 0.5f);
        fx = fx > zero ? fx : zero;
        fx = fx < float(w - 1) ? fx : zero + float(w - 1);
        int at[N];
        const I index = row + __builtin_convertvector(fx, I);
        std::memcpy(at, &index, sizeof at);
        asm("" : "+m"(at));
        for (int j = 0; j < N; j += 2) __builtin_prefetch(base + at[j]);
    }
}

// x / 255 for every x below 2^16.
template <class U>
[[gnu::always_inline]] inline void div255(const U& x, U& quotient) {
    quotient = (x * 0x8081u) >> 23;
}

// The colour or material blend of N pixels (packed RGBA) where `mask` is set and the sample's
// alpha is above 0: each channel c8 + old × (255 − a) / 255, held at 255; alpha gets
// a × emission / 255 in place of c8 when `emits`, else nothing.
template <int N>
[[gnu::always_inline]] inline void over(const Samples<N>& s, const typename Lanes<N>::I& mask, bool emits,
                                        uint32_t emission, typename Lanes<N>::U& pixels) {
    using F = typename Lanes<N>::F;
    using I = typename Lanes<N>::I;
    using U = typename Lanes<N>::U;
    const F zero = {};
    const I drawn = mask & (s.c[3] > zero);
    if (!Wide<N>::any(drawn)) return;
    U c8[4];
    for (int c = 0; c < 4; ++c) {
        F f = s.c[c] / 257.0f + 0.5f;
        f = f > zero ? f : zero; // as to8x4: NaN gives 0
        f = f < 255.0f ? f : zero + 255.0f;
        c8[c] = (U) __builtin_convertvector(f, I);
    }
    const U a = c8[3], keep = 255u - a;
    if (emits)
        div255<U>(a * emission, c8[3]);
    else
        c8[3] = U{};
    U blended = {};
    for (int c = 0; c < 4; ++c) {
        U v;
        div255<U>(((pixels >> (8 * c)) & 0xFFu) * keep, v);
        v += c8[c];
        v = v < 255u ? v : U{} + 255u;
        blended |= v << (8 * c);
    }
    pixels = drawn ? blended : pixels;
}

// The depth blend of N pixels where `mask` is set and the sample's alpha is above 0.
template <int N>
[[gnu::always_inline]] inline void depthOver(const Samples<N>& s, const typename Lanes<N>::I& mask,
                                             typename Lanes<N>::U& depth) {
    using F = typename Lanes<N>::F;
    using I = typename Lanes<N>::I;
    using U = typename Lanes<N>::U;
    const F zero = {}, top = zero + 65535.0f;
    const I drawn = mask & (s.c[3] > zero);
    if (!Wide<N>::any(drawn)) return;
    const F blended = __builtin_convertvector((I)depth, F) * (1.0f - s.c[3] * kInverse65535) + s.c[1];
    F v = (blended < top ? blended : top) + 0.5f;
    v = v > zero ? v : zero; // as clampedTrunc: NaN gives 0
    v = v < top ? v : top;
    depth = drawn ? (U) __builtin_convertvector(v, I) : depth;
}

// N pixels of a row from `row` + x, the last `n` of them only when n < N (the others read as 0).
template <class V, class P>
[[gnu::always_inline]] inline void loadPixels(const P* row, int n, int full, V& v) {
    if (n == full) {
        std::memcpy(&v, static_cast<const void*>(row), sizeof v);
        return;
    }
    unsigned char part[sizeof(V)] = {};
    std::memcpy(part, static_cast<const void*>(row), size_t(n) * sizeof(P));
    std::memcpy(&v, part, sizeof v);
}

template <class V, class P>
[[gnu::always_inline]] inline void storePixels(const V& v, int n, int full, P* row) {
    if (n == full) {
        std::memcpy(static_cast<void*>(row), &v, sizeof v);
        return;
    }
    std::memcpy(static_cast<void*>(row), &v, size_t(n) * sizeof(P));
}

// Channel C of N samples whose four channels lie pixel by pixel in `quarter` (a quarter of the
// pixels in each): the first half of the pixels in the low lanes of one shuffle, the second half
// in another's, then joined.
template <int N, int C>
[[gnu::always_inline]] inline void channelOf(const typename Lanes<N>::F (&quarter)[4], typename Lanes<N>::F& dst) {
    using F = typename Lanes<N>::F;
    if constexpr (N == 8) {
        const F low = __builtin_shufflevector(quarter[0], quarter[1], C, C + 4, C + 8, C + 12, 0, 0, 0, 0);
        const F high = __builtin_shufflevector(quarter[2], quarter[3], C, C + 4, C + 8, C + 12, 0, 0, 0, 0);
        dst = __builtin_shufflevector(low, high, 0, 1, 2, 3, 8, 9, 10, 11);
    } else {
        const F low = __builtin_shufflevector(quarter[0], quarter[1], C, C + 4, C + 8, C + 12, C + 16, C + 20, C + 24,
                                              C + 28, 0, 0, 0, 0, 0, 0, 0, 0);
        const F high = __builtin_shufflevector(quarter[2], quarter[3], C, C + 4, C + 8, C + 12, C + 16, C + 20, C + 24,
                                               C + 28, 0, 0, 0, 0, 0, 0, 0, 0);
        dst = __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 18, 19, 20, 21, 22, 23);
    }
}

// N samples of four channels each, pixel by pixel, as one register per channel.
template <int N>
[[gnu::always_inline]] inline void toChannels(const float (&pixels)[N][4], Samples<N>& out) {
    typename Lanes<N>::F quarter[4];
    std::memcpy(quarter, pixels, sizeof quarter);
    channelOf<N, 0>(quarter, out.c[0]);
    channelOf<N, 1>(quarter, out.c[1]);
    channelOf<N, 2>(quarter, out.c[2]);
    channelOf<N, 3>(quarter, out.c[3]);
}

// The bicubic frames (bits of `frames`) of the pixels in `mask`, `cubicPixels` at a time through
// texel::sampleCubicBatch, spread back to their lanes; other lanes hold 0.
template <int N>
[[gnu::always_inline]] inline void sampleCubic(int cubicPixels, const texel::View<RGBA16>& view,
                                               const typename Lanes<N>::F& sx, const typename Lanes<N>::F& sy,
                                               const typename Lanes<N>::I& mask, float wt, unsigned frames,
                                               Samples<N> (&out)[3]) {
    float xs[N + 3], ys[N + 3];
    if (Wide<N>::all(mask)) {
        // Every lane drawn, the common case: the samples come in pixel order, four channels each,
        // and are transposed in registers.
        std::memcpy(xs, &sx, sizeof sx);
        std::memcpy(ys, &sy, sizeof sy);
        float pixels[3][N][4];
        texel::CubicBatchOut batch;
        for (int first = 0; first < N; first += cubicPixels) {
            texel::sampleCubicBatch(cubicPixels, view, xs + first, ys + first, wt, frames, batch);
            for (int k = 0; k < 3; ++k)
                if (frames & (1u << k))
                    std::memcpy(pixels[k][first], batch[k], size_t(cubicPixels) * sizeof batch[k][0]);
        }
        for (int k = 0; k < 3; ++k)
            if (frames & (1u << k)) toChannels<N>(pixels[k], out[k]);
        return;
    }
    int lane[N];
    int count = 0;
    for (int i = 0; i < N; ++i) {
        if (mask[i] == 0) continue;
        xs[count] = sx[i];
        ys[count] = sy[i];
        lane[count++] = i;
    }
    float channels[3][4][N];
    if (count < N) std::memset(channels, 0, sizeof channels);
    for (int p = count; p % cubicPixels != 0; ++p) xs[p] = xs[0], ys[p] = ys[0];
    texel::CubicBatchOut batch;
    for (int first = 0; first < count; first += cubicPixels) {
        texel::sampleCubicBatch(cubicPixels, view, xs + first, ys + first, wt, frames, batch);
        const int last = std::min(count, first + cubicPixels);
        for (int k = 0; k < 3; ++k) {
            if (!(frames & (1u << k))) continue;
            for (int p = first; p < last; ++p)
                for (int c = 0; c < 4; ++c) channels[k][c][lane[p]] = batch[k][p - first][c];
        }
    }
    for (int k = 0; k < 3; ++k)
        if (frames & (1u << k))
            for (int c = 0; c < 4; ++c) std::memcpy(&out[k].c[c], channels[k][c], sizeof out[k].c[c]);
}

template <int N>
[[gnu::always_inline]] inline void drawRowsOf(int cubicPixels, const PBRLayers& part, const Rotation& rotation,
                                              const OwnedImage<RGBA16>& strip, float wt,
                                              const PictureDrawing& drawing) {
    using F = typename Lanes<N>::F;
    using I = typename Lanes<N>::I;
    using U = typename Lanes<N>::U;
    using U16 = typename Lanes<N>::U16;
    // Copied: the pixel stores below may alias anything the loop would otherwise read back.
    const Rotation r = rotation;
    const PictureDrawing d = drawing;
    const texel::View<RGBA16> view(strip);
    const RGBA16* const base = strip.scanline(0);
    const int pitchTexels = strip.pitch() / int(sizeof(RGBA16)), w = strip.width(), h = strip.height();
    // Frames sampled bicubically, and the layers that are drawn (bit k for frame k).
    unsigned drawn = 0, cubic = 0;
    for (int k = 0; k < 3; ++k) {
        const bool on = k == 0 ? d.toDiffuse : k == 1 ? d.toDepth : d.toMaterial;
        if (!on) continue;
        drawn |= 1u << k;
        if (d.interpolation[k] != 0) cubic |= 1u << k;
    }
    const bool linear = (drawn & ~cubic) != 0;
    I iota;
    for (int i = 0; i < N; ++i) iota[i] = i;
    // Where the same pixels lie in the frames kFramesAhead rows further down, and which of a
    // sample's two texel rows leads on the way there.
    const float aheadX = float(kFramesAhead) * r.sinTheta * r.scale;
    const float aheadY = float(kFramesAhead) * r.cosTheta * r.scale;
    const int leadingRow = aheadY >= 0 ? 1 : 0;

    for (int y = 0; y < part.diffuse.h; ++y) {
        float dy;
        int x0, x1;
        if (!rowSpan(part, r, y, dy, x0, x1)) continue;
        const float sinDy = r.sinTheta * dy, cosDy = r.cosTheta * dy;
        RGBA* const diffuseRow = part.diffuse.scanline(y);
        L16* const depthRow = part.depth.scanline(y);
        RGBA* const materialRow = part.material.scanline(y);
        for (int x = x0; x < x1; x += N) {
            const int n = std::min(N, x1 - x);
            const F dx = __builtin_convertvector(iota + (x + part.originX), F) - r.centerX;
            const F sx = (r.cosTheta * dx + sinDy) * r.scale + r.originX;
            const F sy = (cosDy - r.sinTheta * dx) * r.scale + r.originY;
            const I in = (sx >= 0.5f) & (sx < r.limitX) & (sy >= 0.5f) & (sy < r.limitY) & (iota < n);
            if (!Wide<N>::any(in)) continue;
            prefetchRowsAhead<N>(base, sx + aheadX, sy + aheadY, h, pitchTexels, wt, w, drawn, leadingRow);
            if (y + 1 < part.diffuse.h) {
                // The layers' next row: each row's span starts anew, before a stream is seen.
                __builtin_prefetch(part.diffuse.scanline(y + 1) + x, 1);
                __builtin_prefetch(part.material.scanline(y + 1) + x, 1);
                __builtin_prefetch(part.depth.scanline(y + 1) + x, 1);
            }

            Samples<N> frames[3] = {}; // each frame is read only where it was sampled
            if (cubic != 0) sampleCubic<N>(cubicPixels, view, sx, sy, in, wt, cubic, frames);
            RowTaps<N> rows;
            if (linear) findRows<N>(sy, h, pitchTexels, rows);
            if (drawn & ~cubic & 1) sampleLinear<N, 0>(base, rows, sx, wt, w, 0xF, frames[0]);
            if (drawn & ~cubic & 2) sampleLinear<N, 1>(base, rows, sx, wt, w, 0xA, frames[1]);
            if (drawn & ~cubic & 4) sampleLinear<N, 2>(base, rows, sx, wt, w, 0xF, frames[2]);

            if (d.toDiffuse) {
                U pixels;
                loadPixels(diffuseRow + x, n, N, pixels);
                over<N>(frames[0], in, true, d.emission, pixels);
                storePixels(pixels, n, N, diffuseRow + x);
            }
            if (d.toMaterial) {
                U pixels;
                loadPixels(materialRow + x, n, N, pixels);
                over<N>(frames[2], in, false, 0, pixels);
                storePixels(pixels, n, N, materialRow + x);
            }
            if (d.toDepth) {
                U16 narrow;
                loadPixels(depthRow + x, n, N, narrow);
                U depth = __builtin_convertvector(narrow, U);
                depthOver<N>(frames[1], in, depth);
                narrow = __builtin_convertvector(depth, U16);
                storePixels(narrow, n, N, depthRow + x);
            }
        }
    }
}

[[gnu::target(MIVRA_TARGET_256), gnu::flatten]] void drawRows8(int cubicPixels, const PBRLayers& part,
                                                               const Rotation& rotation,
                                                               const OwnedImage<RGBA16>& strip, float wt,
                                                               const PictureDrawing& drawing) {
    drawRowsOf<8>(cubicPixels, part, rotation, strip, wt, drawing);
}

[[gnu::target(MIVRA_TARGET_512), gnu::flatten]] void drawRows16(int cubicPixels, const PBRLayers& part,
                                                                const Rotation& rotation,
                                                                const OwnedImage<RGBA16>& strip, float wt,
                                                                const PictureDrawing& drawing) {
    drawRowsOf<16>(cubicPixels, part, rotation, strip, wt, drawing);
}

BatchWidths widths(8, 16);

} // namespace

bool canDrawPixelBatch(int pixels) { return widths.runs(pixels); }

int pixelBatch() { return widths.pick(); }

void limitPixelBatch(int pixels) { widths.limit(pixels); }

bool canDrawRows(const OwnedImage<RGBA16>& strip) {
    return strip.pitch() % int(sizeof(RGBA16)) == 0 &&
           int64_t(strip.pitch() / int(sizeof(RGBA16))) * strip.height() < (int64_t(1) << 31);
}

void drawRows(int pixels, int cubicPixels, const PBRLayers& part, const Rotation& rotation,
              const OwnedImage<RGBA16>& strip, float wt, const PictureDrawing& drawing) {
    if (pixels == 16)
        drawRows16(cubicPixels, part, rotation, strip, wt, drawing);
    else
        drawRows8(cubicPixels, part, rotation, strip, wt, drawing);
}

} // namespace mivra::knobdraw
