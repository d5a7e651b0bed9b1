#pragma once
// Vectors for the per-bin loops of the pitch shifter, as the compiler's vector types: four
// floats (SSE, every x86-64-v2 machine). + - * / and comparisons work lane by lane with the same
// IEEE single-precision results as the scalar code, so a loop written once as a template on its
// lane type F (float for one bin, or F4) gives the same bits for a bin whichever it runs on.
// Comparisons give lane masks (all ones or zero) for `select`.
//
// Table lookups at computed bins ("gathers") load lane by lane: the indices come from
// positions that the caller has already clamped into the table.
//
// Every helper is always inlined, so that unoptimised (sanitizer) builds do not pay a call per
// lane operation.

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace pghit::simd {

typedef float F4 __attribute__((vector_size(16)));
typedef int32_t I4 __attribute__((vector_size(16)));
typedef uint32_t U4 __attribute__((vector_size(16)));

// The integer lanes that go with a lane type F (signed, and unsigned whose arithmetic wraps).
template <typename F>
struct LanesOf;
template <>
struct LanesOf<float> {
    using Index = int32_t;
    using Unsigned = uint32_t;
};
template <>
struct LanesOf<F4> {
    using Index = I4;
    using Unsigned = U4;
};

template <typename F>
inline constexpr int kLanesOf = int(sizeof(F) / sizeof(float));

template <typename F>
inline constexpr bool kIsScalar = std::is_same_v<F, float>;

template <typename F>
using IndexOf = typename LanesOf<F>::Index;
template <typename F>
using UnsignedOf = typename LanesOf<F>::Unsigned;

// The lanes of F (or its index type) from p, and back.
template <typename V, typename T>
[[gnu::always_inline]] inline V load(const T* p) {
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <typename V, typename T>
[[gnu::always_inline]] inline void store(T* p, V v) {
    static_assert(sizeof(V) % sizeof(T) == 0);
    std::memcpy(p, &v, sizeof v);
}

// `value` in every lane of T (float, int32_t or a vector of them).
template <typename T>
[[gnu::always_inline]] inline T constant(double value) {
    if constexpr (std::is_arithmetic_v<T>) {
        return T(value);
    } else {
        using Element = std::remove_reference_t<decltype(T{}[0])>;
        static_assert(sizeof(T) == 4 * sizeof(Element));
        const Element e = Element(value);
        return T{e, e, e, e};
    }
}

// The bin numbers i, i + 1, ... of the lanes, as floats.
template <typename F>
[[gnu::always_inline]] inline F indexOf(int i) {
    if constexpr (kIsScalar<F>) {
        return float(i);
    } else {
        return __builtin_convertvector(IndexOf<F>{i, i + 1, i + 2, i + 3}, F);
    }
}

// Truncation toward zero, as a C++ cast (the lanes must be in range), and back.
template <typename F>
[[gnu::always_inline]] inline IndexOf<F> truncate(F v) {
    if constexpr (kIsScalar<F>)
        return int32_t(v);
    else
        return __builtin_convertvector(v, IndexOf<F>);
}
[[gnu::always_inline]] inline float toFloat(int32_t v) { return float(v); }
[[gnu::always_inline]] inline F4 toFloat(I4 v) { return __builtin_convertvector(v, F4); }

// a where the mask is set, b elsewhere.
template <typename M, typename T>
[[gnu::always_inline]] inline T select(M mask, T a, T b) {
    return mask ? a : b;
}

template <typename F>
[[gnu::always_inline]] inline F abs(F v) {
    if constexpr (kIsScalar<F>) {
        return __builtin_fabsf(v);
    } else {
        using I = IndexOf<F>;
        return reinterpret_cast<F>(reinterpret_cast<I>(v) & constant<I>(0x7fffffff));
    }
}

template <typename F>
[[gnu::always_inline]] inline F gather(const float* table, IndexOf<F> index) {
    if constexpr (kIsScalar<F>) {
        return table[index];
    } else {
        return F{table[index[0]], table[index[1]], table[index[2]], table[index[3]]};
    }
}

// Real and imaginary parts of consecutive complex values stored as (re, im) pairs of floats.
template <typename F>
struct ComplexOf {
    F re, im;
};

template <typename F>
[[gnu::always_inline]] inline ComplexOf<F> loadComplex(const float* p) {
    if constexpr (kIsScalar<F>) {
        return {p[0], p[1]};
    } else {
        const F4 a = load<F4>(p), b = load<F4>(p + 4);
        return {__builtin_shufflevector(a, b, 0, 2, 4, 6), __builtin_shufflevector(a, b, 1, 3, 5, 7)};
    }
}

template <typename F>
[[gnu::always_inline]] inline void storeComplex(float* p, ComplexOf<F> z) {
    if constexpr (kIsScalar<F>) {
        p[0] = z.re;
        p[1] = z.im;
    } else {
        store(p, __builtin_shufflevector(z.re, z.im, 0, 4, 1, 5));
        store(p + 4, __builtin_shufflevector(z.re, z.im, 2, 6, 3, 7));
    }
}

// table[index] and table[index + 1] for every lane of a vector: one 8-byte load per lane.
struct PairOfF4 {
    F4 first, second;
};
[[gnu::always_inline]] inline PairOfF4 gatherPair(const float* table, I4 index) {
    typedef double D2 __attribute__((vector_size(16)));
    double p[4];
    for (int l = 0; l < 4; ++l) std::memcpy(&p[l], table + index[l], sizeof(double));
    const F4 low = reinterpret_cast<F4>(D2{p[0], p[1]});  // first0 second0 first1 second1
    const F4 high = reinterpret_cast<F4>(D2{p[2], p[3]});
    return {__builtin_shufflevector(low, high, 0, 2, 4, 6), __builtin_shufflevector(low, high, 1, 3, 5, 7)};
}

// The complex values at `index` and `index + 1` of an interleaved table, for every lane: one
// load of both per lane, then a transposition (the table must be readable at index + 1).
template <typename F>
struct ComplexPairOf {
    ComplexOf<F> first, second;
};

template <typename F>
[[gnu::always_inline]] inline ComplexPairOf<F> gatherComplexPair(const float* table, IndexOf<F> index) {
    if constexpr (kIsScalar<F>) {
        const float* p = table + 2 * index;
        return {{p[0], p[1]}, {p[2], p[3]}};
    } else {
        // Per lane: first.re, first.im, second.re, second.im.
        const F4 r0 = load<F4>(table + 2 * index[0]), r1 = load<F4>(table + 2 * index[1]);
        const F4 r2 = load<F4>(table + 2 * index[2]), r3 = load<F4>(table + 2 * index[3]);
        const F4 firstLow = __builtin_shufflevector(r0, r1, 0, 4, 1, 5);   // re0 re1 im0 im1
        const F4 firstHigh = __builtin_shufflevector(r2, r3, 0, 4, 1, 5);  // re2 re3 im2 im3
        const F4 secondLow = __builtin_shufflevector(r0, r1, 2, 6, 3, 7);
        const F4 secondHigh = __builtin_shufflevector(r2, r3, 2, 6, 3, 7);
        return {{__builtin_shufflevector(firstLow, firstHigh, 0, 1, 4, 5),
                 __builtin_shufflevector(firstLow, firstHigh, 2, 3, 6, 7)},
                {__builtin_shufflevector(secondLow, secondHigh, 0, 1, 4, 5),
                 __builtin_shufflevector(secondLow, secondHigh, 2, 3, 6, 7)}};
    }
}

// A bin index from a float position: NaN and positions below 0 give 0, positions at or above
// `last` give `last`, others are truncated.
template <typename F>
[[gnu::always_inline]] inline IndexOf<F> clampedIndex(F position, int last) {
    using I = IndexOf<F>;
    const F p = select(position > 0.0f, position, constant<F>(0.0));
    const auto high = p >= float(last);
    return select(high, constant<I>(last), truncate(select(high, constant<F>(0.0), p)));
}

template <typename I>
[[gnu::always_inline]] inline I minimum(I a, int b) {
    return select(a < b, a, constant<I>(b));
}

} // namespace pghit::simd
