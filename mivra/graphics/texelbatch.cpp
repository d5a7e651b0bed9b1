// One template for both widths, on generic vectors: each variant below inlines it and so compiles
// it for its own instruction set. Lane 4p + c holds channel c of pixel p; the set-up works on
// lanes 4p + k for the frames k (lane 4p + 3 idles) and lanes 4p + i for the rows i, as
// CubicTaps's four-lane set-up does.
//
// Most batches lie inside the picture: each pixel's four rows follow each other and so do its
// four columns of each frame. Those read a pixel's row of four texels in one 32-byte load (runs);
// a batch with any clamped or skipped index reads texel by texel (gathered).

#include "mivra/graphics/texelbatch.h"

#include <cstring>

#include "mivra/graphics/batchwidths.h"

namespace mivra::texel {

namespace {

template <int N>
struct Lanes {
    typedef float F __attribute__((vector_size(16 * N))); // 4N floats
    typedef int32_t I __attribute__((vector_size(16 * N))); // 4N ints
    typedef uint16_t U16 __attribute__((vector_size(8 * N)));
    typedef uint16_t W16 __attribute__((vector_size(16 * N)));
    typedef uint64_t U64 __attribute__((vector_size(8 * N))); // one RGBA16 texel per pixel
    typedef float PerPixel __attribute__((vector_size(4 * N)));
    typedef uint64_t Wide __attribute__((vector_size(16 * N))); // two texels per pixel
};

// dst's lanes 4p .. 4p + 3 all take v's lane 4p + K. (Vectors go by reference: returned by value
// from a function without the register width's instruction set they would change the calling
// convention.)
template <int N, int K, class V>
[[gnu::always_inline]] inline void spread(const V& v, V& dst) {
    if constexpr (N == 2)
        dst = __builtin_shufflevector(v, v, K, K, K, K, 4 + K, 4 + K, 4 + K, 4 + K);
    else
        dst = __builtin_shufflevector(v, v, K, K, K, K, 4 + K, 4 + K, 4 + K, 4 + K, 8 + K, 8 + K, 8 + K, 8 + K, 12 + K,
                                      12 + K, 12 + K, 12 + K);
}

// dst's lanes 4p .. 4p + 3 all take v[p]: broadcasts, blended. (On GCC the empty asm keeps each
// a register: seen as one vector of scalars GCC stores them and reloads the vector, which stalls.
// Clang checks the register's width before the target is known and refuses it.)
template <int N, class F>
[[gnu::always_inline]] inline void spreadPixels(const float* v, F& dst) {
    F b[N];
    for (int p = 0; p < N; ++p) {
        b[p] = v[p] - F{};
#if !defined(__clang__)
        asm("" : "+x"(b[p]));
#endif
    }
    if constexpr (N == 2) {
        dst = __builtin_shufflevector(b[0], b[1], 0, 1, 2, 3, 12, 13, 14, 15);
    } else {
        const F ab = __builtin_shufflevector(b[0], b[1], 0, 1, 2, 3, 20, 21, 22, 23, 8, 9, 10, 11, 12, 13, 14, 15);
        const F cd = __builtin_shufflevector(b[2], b[3], 0, 1, 2, 3, 20, 21, 22, 23, 8, 9, 10, 11, 12, 13, 14, 15);
        dst = __builtin_shufflevector(ab, cd, 0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 18, 19, 20, 21, 22, 23);
    }
}

// Lane 4p + k of dst takes lane k of v.
template <int N, class V>
[[gnu::always_inline]] inline void repeat(const V& v, V& dst) {
    if constexpr (N == 2)
        dst = __builtin_shufflevector(v, v, 0, 1, 2, 3, 0, 1, 2, 3);
    else
        dst = __builtin_shufflevector(v, v, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3);
}

// As max_ps(v, low) then min_ps(v, high), lane by lane: NaN gives low.
template <class V>
[[gnu::always_inline]] inline void clampLanes(V& v, const V& low, const V& high) {
    v = v > low ? v : low;
    v = v < high ? v : high;
}

inline uint64_t texelBits(const RGBA16* p) {
    uint64_t bits;
    std::memcpy(&bits, p, 8);
    return bits;
}

// The texel of each pixel p at column col[4p + K] of its row line[p], as ints. (Written out per
// width: through an array the compiler stores the texels and reloads them as one vector.)
template <int N, int K, class I>
[[gnu::always_inline]] inline void loadTexels(const RGBA16* const* line, const int* col, I& dst) {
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
    std::memcpy(&dst, &wide, sizeof dst);
}

// The four texels from at[p] + offset bytes of each pixel p, as taps 0 .. 3: one 32-byte load a
// pixel, the first two texels of every pixel gathered in one register and the last two in
// another (64-bit lanes: the compiler then moves 128-bit blocks rather than words), then each
// word beside a zero, which zero-extends it.
template <int N, class I>
[[gnu::always_inline]] inline void loadRuns(const uint8_t* const* at, ptrdiff_t offset, I& t0, I& t1, I& t2, I& t3) {
    using L = Lanes<N>;
    typedef uint64_t Four __attribute__((vector_size(32))); // four texels
    Four a, b;
    std::memcpy(&a, at[0] + offset, sizeof a);
    std::memcpy(&b, at[1] + offset, sizeof b);
    typename L::Wide low, high;
    if constexpr (N == 2) {
        low = __builtin_shufflevector(a, b, 0, 1, 4, 5);
        high = __builtin_shufflevector(a, b, 2, 3, 6, 7);
    } else {
        Four c, d;
        std::memcpy(&c, at[2] + offset, sizeof c);
        std::memcpy(&d, at[3] + offset, sizeof d);
        const typename L::Wide ab = __builtin_shufflevector(a, b, 0, 1, 2, 3, 4, 5, 6, 7);
        const typename L::Wide cd = __builtin_shufflevector(c, d, 0, 1, 2, 3, 4, 5, 6, 7);
        low = __builtin_shufflevector(ab, cd, 0, 1, 4, 5, 8, 9, 12, 13);
        high = __builtin_shufflevector(ab, cd, 2, 3, 6, 7, 10, 11, 14, 15);
    }
    typename L::W16 l, h;
    std::memcpy(&l, &low, sizeof l);
    std::memcpy(&h, &high, sizeof h);
    const typename L::W16 zero = {};
    typename L::W16 w0, w1, w2, w3;
    if constexpr (N == 2) {
        w0 = __builtin_shufflevector(l, zero, 0, 16, 1, 17, 2, 18, 3, 19, 8, 24, 9, 25, 10, 26, 11, 27);
        w1 = __builtin_shufflevector(l, zero, 4, 20, 5, 21, 6, 22, 7, 23, 12, 28, 13, 29, 14, 30, 15, 31);
        w2 = __builtin_shufflevector(h, zero, 0, 16, 1, 17, 2, 18, 3, 19, 8, 24, 9, 25, 10, 26, 11, 27);
        w3 = __builtin_shufflevector(h, zero, 4, 20, 5, 21, 6, 22, 7, 23, 12, 28, 13, 29, 14, 30, 15, 31);
    } else {
#define TEXELBATCH_LOW(v)                                                                                              \
    __builtin_shufflevector(v, zero, 0, 32, 1, 33, 2, 34, 3, 35, 8, 40, 9, 41, 10, 42, 11, 43, 16, 48, 17, 49, 18, 50, \
                            19, 51, 24, 56, 25, 57, 26, 58, 27, 59)
#define TEXELBATCH_HIGH(v)                                                                                             \
    __builtin_shufflevector(v, zero, 4, 36, 5, 37, 6, 38, 7, 39, 12, 44, 13, 45, 14, 46, 15, 47, 20, 52, 21, 53, 22,   \
                            54, 23, 55, 28, 60, 29, 61, 30, 62, 31, 63)
        w0 = TEXELBATCH_LOW(l);
        w1 = TEXELBATCH_HIGH(l);
        w2 = TEXELBATCH_LOW(h);
        w3 = TEXELBATCH_HIGH(h);
#undef TEXELBATCH_LOW
#undef TEXELBATCH_HIGH
    }
    std::memcpy(&t0, &w0, sizeof t0);
    std::memcpy(&t1, &w1, sizeof t1);
    std::memcpy(&t2, &w2, sizeof t2);
    std::memcpy(&t3, &w3, sizeof t3);
}

// CubicTaps's column step, lane by lane: a, b and c are built as each of the rows p0 .. p3
// comes, which is the operation order there.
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

// The powers of a row step's t, halved. Halving them is exact: t is 0 or at least 2^-24 in
// magnitude (a fraction of a float below w + 3, or the float itself below 1), so t³/2 stays a
// normal float.
template <class F>
struct HalfPowers {
    F t1, t2, t3;
    [[gnu::always_inline]] explicit HalfPowers(const F& t) {
        const F square = t * t, cube = square * t;
        t1 = t * 0.5f;
        t2 = square * 0.5f;
        t3 = cube * 0.5f;
    }
};

// CubicTaps's row step on texels p0 .. p3. There a, b and c are sums of texels (integers below
// 2^16) times halves and small integers: every partial sum is a multiple of 1/2 below 2^19, so
// each is exact whatever the order, and 2a, 2b, 2c can be summed in ints. a·t³ is then
// (2a)·(t³/2) bit for bit, as both round the same product once.
template <class F, class I>
[[gnu::always_inline]] inline void rowStep(const I& p0, const I& p1, const I& p2, const I& p3,
                                           const HalfPowers<F>& t, F& dst) {
    const I rise = p2 - p1, twice = rise + rise;
    const I a2 = (p3 - p0) - (rise + twice);  // -p0 + 3 p1 - 3 p2 + p3
    const I b2 = (p0 + twice) * 2 - (p1 + p3); // 2 p0 - 5 p1 + 4 p2 - p3
    const I c2 = p2 - p0;                      // -p0 + p2
    const F a = __builtin_convertvector(a2, F), b = __builtin_convertvector(b2, F);
    const F c = __builtin_convertvector(c2, F), one = __builtin_convertvector(p1, F);
    dst = a * t.t3 + b * t.t2 + c * t.t1 + one;
}

// Where frame K's texels of every pixel are.
template <int N, int K>
struct Runs { // pixel p's rows start at at[p] and follow at pitch
    const uint8_t* at[N];
    ptrdiff_t pitch;
    template <int J, class I>
    [[gnu::always_inline]] void row(I& p0, I& p1, I& p2, I& p3) const {
        loadRuns<N>(at, J * pitch, p0, p1, p2, p3);
    }
};
template <int N, int K>
struct Gathered { // row J of pixel p at rows[J][p], tap i at column cols[i][4p + K]
    const RGBA16* const (*rows)[N];
    const int (*cols)[4 * N];
    template <int J, class I>
    [[gnu::always_inline]] void row(I& p0, I& p1, I& p2, I& p3) const {
        loadTexels<N, K>(rows[J], cols[0], p0);
        loadTexels<N, K>(rows[J], cols[1], p1);
        loadTexels<N, K>(rows[J], cols[2], p2);
        loadTexels<N, K>(rows[J], cols[3], p3);
    }
};

// Frame K of every pixel from its texels, at parameters tx (lane 4p + K) and ty.
template <int N, int K, class Texels, class F>
[[gnu::always_inline]] inline void sampleFrame(const Texels& texels, const F& tx, const F& ty, float* out) {
    using I = typename Lanes<N>::I;
    F spreadT, v;
    spread<N, K>(tx, spreadT);
    const HalfPowers<F> t(spreadT);
    CatmullRom<F> column;
    I p0, p1, p2, p3;
    texels.template row<0>(p0, p1, p2, p3);
    rowStep(p0, p1, p2, p3, t, v);
    column.first(v);
    texels.template row<1>(p0, p1, p2, p3);
    rowStep(p0, p1, p2, p3, t, v);
    column.second(v);
    texels.template row<2>(p0, p1, p2, p3);
    rowStep(p0, p1, p2, p3, t, v);
    column.third(v);
    texels.template row<3>(p0, p1, p2, p3);
    rowStep(p0, p1, p2, p3, t, v);
    column.fourth(v);
    column.at(ty, v);
    const F zero = {}, top = zero + 65535.0f;
    clampLanes(v, zero, top);
    std::memcpy(out, &v, sizeof v);
}

template <int N>
[[gnu::always_inline]] inline void sampleBatch(const View<RGBA16>& image, const float* x, const float* y,
                                               float frameStep, unsigned frames, CubicBatchOut& out) {
    using L = Lanes<N>;
    using F = typename L::F;
    using I = typename L::I;
    const int w = image.width(), h = image.height();
    const auto* data = reinterpret_cast<const uint8_t*>(image.scanline(0));
    // With one row every row index is 0: the pitch is never used.
    const ptrdiff_t pitch = h > 1 ? reinterpret_cast<const uint8_t*>(image.scanline(1)) - data : 0;
    I taps = {-1, 0, 1, 2};
    repeat<N>(taps, taps);
    const F tapOffsets = __builtin_convertvector(taps, F);
    const I zero = {};

    // Rows i of pixel p in lanes 4p + i, and the parameter along y, as CubicTaps.
    F fy;
    spreadPixels<N>(y, fy);
    fy = fy - 0.5f;
    clampLanes(fy, F{} - 2.0f, F{} + (float(h) + 2));
    I row = __builtin_convertvector(fy + tapOffsets, I);
    clampLanes(row, zero, zero + (h - 1));
    const F ty = (fy + 1) - __builtin_convertvector(__builtin_convertvector(fy + 1, I), F);

    // Columns and the parameter along x of lanes 4p + k, frame k of pixel p.
    F xs, steps = {0.0f, frameStep, 2 * frameStep, 0.0f};
    spreadPixels<N>(x, xs);
    repeat<N>(steps, steps);
    F fx = (xs + steps) - 0.5f; // adding 0 may turn -0 into 0, which no later step tells apart
    clampLanes(fx, F{} - 2.0f, F{} + (float(w) + 2));
    I col[4];
    for (int i = 0; i < 4; ++i) {
        col[i] = __builtin_convertvector(fx + float(i - 1), I);
        clampLanes(col[i], zero, zero + (w - 1));
    }
    const F shifted = fx + 1.0f;
    const F tx = shifted - __builtin_convertvector(__builtin_convertvector(shifted, I), F);

    // Rounding can skip an index (a coordinate just below an integer) and clamps repeat one: only
    // where neither happened are a pixel's rows, or a lane's columns, one run. (Plain arithmetic:
    // GCC takes vector comparisons apart lane by lane on AVX-512.)
    I first, frameShift = {0, 1, 2, 3}, wanted; // frames has no bit 3: lane 3 is never wanted
    spread<N, 0>(row, first);
    repeat<N>(frameShift, frameShift);
    wanted = zero - ((zero + int(frames)) >> frameShift & 1);
    const I rowsApart = row - first - (taps + 1);
    const I colsApart = ((col[1] - col[0] - 1) | (col[2] - col[0] - 2) | (col[3] - col[0] - 3)) & wanted;
    const I apart = rowsApart | colsApart;
    uint64_t words[2 * N];
    std::memcpy(words, &apart, sizeof apart);
    uint64_t any = 0;
    for (const uint64_t word : words) any |= word;

    // Indices read back from memory one by one: held in a register, each would be extracted.
    int rowAt[4 * N], colAt[4][4 * N];
    std::memcpy(rowAt, &row, sizeof row);
    for (int i = 0; i < 4; ++i) std::memcpy(colAt[i], &col[i], sizeof col[i]);
    asm("" : "+m"(rowAt), "+m"(colAt));

    if (any == 0) {
        const auto runs = [&]<int K>() {
            Runs<N, K> r;
            r.pitch = pitch;
            for (int p = 0; p < N; ++p) r.at[p] = data + rowAt[4 * p] * pitch + ptrdiff_t(colAt[0][4 * p + K]) * 8;
            return r;
        };
        if (frames & 1) sampleFrame<N, 0>(runs.template operator()<0>(), tx, ty, &out[0][0][0]);
        if (frames & 2) sampleFrame<N, 1>(runs.template operator()<1>(), tx, ty, &out[1][0][0]);
        if (frames & 4) sampleFrame<N, 2>(runs.template operator()<2>(), tx, ty, &out[2][0][0]);
    } else {
        const RGBA16* rows[4][N];
        for (int p = 0; p < N; ++p)
            for (int i = 0; i < 4; ++i) rows[i][p] = image.scanline(rowAt[4 * p + i]);
        if (frames & 1) sampleFrame<N, 0>(Gathered<N, 0>{rows, colAt}, tx, ty, &out[0][0][0]);
        if (frames & 2) sampleFrame<N, 1>(Gathered<N, 1>{rows, colAt}, tx, ty, &out[1][0][0]);
        if (frames & 4) sampleFrame<N, 2>(Gathered<N, 2>{rows, colAt}, tx, ty, &out[2][0][0]);
    }
}

[[gnu::target(MIVRA_TARGET_256)]] void sampleBatch2(const View<RGBA16>& image, const float* x, const float* y,
                                                    float frameStep, unsigned frames, CubicBatchOut& out) {
    sampleBatch<2>(image, x, y, frameStep, frames, out);
}

[[gnu::target(MIVRA_TARGET_512)]] void sampleBatch4(const View<RGBA16>& image, const float* x, const float* y,
                                                    float frameStep, unsigned frames, CubicBatchOut& out) {
    sampleBatch<4>(image, x, y, frameStep, frames, out);
}

BatchWidths widths(2, 4);

} // namespace

bool canSampleCubicBatch(int pixels) { return widths.runs(pixels); }

int cubicBatchPixels() { return widths.pick(); }

void limitCubicBatch(int pixels) { widths.limit(pixels); }

void sampleCubicBatch(int pixels, const View<RGBA16>& image, const float* x, const float* y, float frameStep,
                      unsigned frames, CubicBatchOut& out) {
    if (pixels == 4)
        sampleBatch4(image, x, y, frameStep, frames, out);
    else
        sampleBatch2(image, x, y, frameStep, frames, out);
}

} // namespace mivra::texel
