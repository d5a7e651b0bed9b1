// One template for both widths, on generic vectors: each variant below inlines it and so compiles
// it for its own instruction set. Lane 4p + c holds channel c of pixel p; the set-up works on
// lanes 4p + k for the frames k (lane 4p + 3 idles), as CubicTaps's four-lane set-up does.

#include "mivra/graphics/texelbatch.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace mivra::texel {

namespace {

template <int N>
struct Lanes {
    typedef float F __attribute__((vector_size(16 * N))); // 4N floats
    typedef int32_t I __attribute__((vector_size(16 * N))); // 4N ints
    typedef uint16_t U16 __attribute__((vector_size(8 * N)));
    typedef uint16_t W16 __attribute__((vector_size(16 * N)));
    typedef uint64_t U64 __attribute__((vector_size(8 * N))); // one RGBA16 texel per pixel
};

// dst's lanes 4p .. 4p + 3 all take v's lane 4p + K. (Vectors go by reference: returned by value
// from a function without the register width's instruction set they would change the calling
// convention.)
template <int N, int K, class F>
[[gnu::always_inline]] inline void spread(const F& v, F& dst) {
    if constexpr (N == 2)
        dst = __builtin_shufflevector(v, v, K, K, K, K, 4 + K, 4 + K, 4 + K, 4 + K);
    else
        dst = __builtin_shufflevector(v, v, K, K, K, K, 4 + K, 4 + K, 4 + K, 4 + K, 8 + K, 8 + K, 8 + K, 8 + K, 12 + K,
                                      12 + K, 12 + K, 12 + K);
}

inline uint64_t texelBits(const RGBA16* p) {
    uint64_t bits;
    std::memcpy(&bits, p, 8);
    return bits;
}

// The texel of each pixel p at column col[4p + K] of its row line[p], as floats. (Written out per
// width: through an array the compiler stores the texels and reloads them as one vector.)
template <int N, int K, class F>
[[gnu::always_inline]] inline void loadTexels(const RGBA16* const* line, const int* col, F& dst) {
    using L = Lanes<N>;
    typename L::U64 packed;
    if constexpr (N == 2)
        packed = typename L::U64{texelBits(line[0] + col[K]), texelBits(line[1] + col[4 + K])};
    else
        packed = typename L::U64{texelBits(line[0] + col[K]), texelBits(line[1] + col[4 + K]),
                                 texelBits(line[2] + col[8 + K]), texelBits(line[3] + col[12 + K])};
    typename L::U16 words, zero = {};
    std::memcpy(&words, &packed, sizeof words);
    // Each 16-bit sample beside a zero: zero-extended to 32 bits (little-endian lanes).
    typename L::W16 wide;
    if constexpr (N == 2)
        wide = __builtin_shufflevector(words, zero, 0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15);
    else
        wide = __builtin_shufflevector(words, zero, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23, 8, 24, 9,
                                       25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
    typename L::I ints;
    std::memcpy(&ints, &wide, sizeof ints);
    dst = __builtin_convertvector(ints, F);
}

// CubicTaps's catmullRom, lane by lane: a, b and c are built as each of p0 .. p3 comes, which is
// the operation order of both the row and the column steps there.
template <class F>
struct CatmullRom {
    F a, b, c, p1;
    [[gnu::always_inline]] void first(const F& p0) {
        a = -0.5f * p0;
        b = p0;
        c = -0.5f * p0;
    }
    [[gnu::always_inline]] void second(const F& p) {
        a = a + 1.5f * p;
        b = b - 2.5f * p;
        p1 = p;
    }
    [[gnu::always_inline]] void third(const F& p) {
        a = a - 1.5f * p;
        b = b + 2.0f * p;
        c = c + 0.5f * p;
    }
    [[gnu::always_inline]] void fourth(const F& p) {
        a = a + 0.5f * p;
        b = b - 0.5f * p;
    }
    [[gnu::always_inline]] void at(const F& t, F& dst) const {
        const F t2 = t * t, t3 = t2 * t;
        dst = a * t3 + b * t2 + c * t + p1;
    }
};

// Texel row J of frame K of every pixel, through the row step at t.
template <int N, int K, int J, class F>
[[gnu::always_inline]] inline void sampleRow(const RGBA16* const (*rows)[4], const int (*cols)[4 * N], const F& t,
                                             F& dst) {
    const RGBA16* line[N];
    for (int p = 0; p < N; ++p) line[p] = rows[p][J];
    F p0, p1, p2, p3;
    loadTexels<N, K>(line, cols[0], p0);
    loadTexels<N, K>(line, cols[1], p1);
    loadTexels<N, K>(line, cols[2], p2);
    loadTexels<N, K>(line, cols[3], p3);
    CatmullRom<F> row;
    row.first(p0);
    row.second(p1);
    row.third(p2);
    row.fourth(p3);
    row.at(t, dst);
}

// Frame K of every pixel, the column set-up done.
template <int N, int K, class F>
[[gnu::always_inline]] inline void sampleFrame(const RGBA16* const (*rows)[4], const int (*cols)[4 * N], const F& tx,
                                               const F& ty, float* out) {
    F t, v;
    spread<N, K>(tx, t);
    CatmullRom<F> column;
    sampleRow<N, K, 0>(rows, cols, t, v);
    column.first(v);
    sampleRow<N, K, 1>(rows, cols, t, v);
    column.second(v);
    sampleRow<N, K, 2>(rows, cols, t, v);
    column.third(v);
    sampleRow<N, K, 3>(rows, cols, t, v);
    column.fourth(v);
    column.at(ty, v);
    const F zero = {}, top = zero + 65535.0f;
    // As max_ps(v, 0) then min_ps(v, 65535): NaN gives 0.
    v = v > zero ? v : zero;
    v = v < top ? v : top;
    std::memcpy(out, &v, sizeof v);
}

template <int N>
[[gnu::always_inline]] inline void sampleBatch(const View<RGBA16>& image, const float* x, const float* y,
                                               float frameStep, unsigned frames, CubicBatchOut& out) {
    using L = Lanes<N>;
    using F = typename L::F;
    using I = typename L::I;
    const int w = image.width(), h = image.height();

    // Rows and the parameter along y, pixel by pixel as CubicTaps.
    const RGBA16* rows[N][4];
    F ty;
    for (int p = 0; p < N; ++p) {
        const float fy = clampForIndex(y[p] - 0.5f, -2, float(h) + 2);
        for (int i = 0; i < 4; ++i) rows[p][i] = image.scanline(std::clamp(int(fy + float(i - 1)), 0, h - 1));
        for (int c = 0; c < 4; ++c) ty[4 * p + c] = (fy + 1) - float(int(fy + 1));
    }

    // Columns and the parameter along x of lanes 4p + k, frame k of pixel p.
    F xs;
    for (int p = 0; p < N; ++p) {
        xs[4 * p] = x[p];
        xs[4 * p + 1] = x[p] + frameStep;
        xs[4 * p + 2] = x[p] + 2 * frameStep;
        xs[4 * p + 3] = x[p];
    }
    const F low = F{} - 2.0f, high = F{} + (float(w) + 2);
    F fx = xs - 0.5f;
    fx = fx > low ? fx : low; // max_ps: NaN gives -2
    fx = fx < high ? fx : high;
    int cols[4][4 * N];
    const I zero = {}, last = zero + (w - 1);
    for (int i = 0; i < 4; ++i) {
        I c = __builtin_convertvector(fx + float(i - 1), I);
        c = c > zero ? c : zero;
        c = c < last ? c : last;
        std::memcpy(cols[i], &c, sizeof c);
    }
    // Read back from memory one by one: held in a register, each index would be extracted.
    asm("" : "+m"(cols));
    const F shifted = fx + 1.0f;
    const F tx = shifted - __builtin_convertvector(__builtin_convertvector(shifted, I), F);

    if (frames & 1) sampleFrame<N, 0>(rows, cols, tx, ty, &out[0][0][0]);
    if (frames & 2) sampleFrame<N, 1>(rows, cols, tx, ty, &out[1][0][0]);
    if (frames & 4) sampleFrame<N, 2>(rows, cols, tx, ty, &out[2][0][0]);
}

[[gnu::target("avx2")]] void sampleBatch2(const View<RGBA16>& image, const float* x, const float* y, float frameStep,
                                          unsigned frames, CubicBatchOut& out) {
    sampleBatch<2>(image, x, y, frameStep, frames, out);
}

// GCC otherwise splits the loops it vectorises itself into 256-bit halves; clang knows no such
// target option and would drop the whole attribute over it.
#if defined(__clang__)
#define TEXELBATCH_AVX512 "avx512f,avx512bw,avx512vl"
#else
#define TEXELBATCH_AVX512 "avx512f,avx512bw,avx512vl,prefer-vector-width=512"
#endif

[[gnu::target(TEXELBATCH_AVX512)]] void sampleBatch4(const View<RGBA16>& image, const float* x, const float* y,
                                                     float frameStep, unsigned frames, CubicBatchOut& out) {
    sampleBatch<4>(image, x, y, frameStep, frames, out);
}

std::atomic<int> batchCap{0};

} // namespace

bool canSampleCubicBatch(int pixels) {
    switch (pixels) {
    case 2:
        return __builtin_cpu_supports("avx2");
    case 4:
        return __builtin_cpu_supports("avx512f");
    default:
        return false;
    }
}

int cubicBatchPixels() {
    static const int widest = canSampleCubicBatch(4) ? 4 : canSampleCubicBatch(2) ? 2 : 1;
    const int cap = batchCap.load(std::memory_order_relaxed);
    if (cap <= 0 || cap >= widest) return widest;
    return cap >= 2 && canSampleCubicBatch(2) ? 2 : 1;
}

void limitCubicBatch(int pixels) { batchCap.store(pixels, std::memory_order_relaxed); }

void sampleCubicBatch(int pixels, const View<RGBA16>& image, const float* x, const float* y, float frameStep,
                      unsigned frames, CubicBatchOut& out) {
    if (pixels == 4)
        sampleBatch4(image, x, y, frameStep, frames, out);
    else
        sampleBatch2(image, x, y, frameStep, frames, out);
}

} // namespace mivra::texel
