#pragma once
// Vectors for the per-bin loops of the pitch shifter, as the compiler's vector types: four
// floats (SSE, every x86-64-v2 machine). + - * / and comparisons work lane by lane with the same
// IEEE single-precision results as the scalar code, so a loop written once as a template on its
// lane type F (float for one bin, or F4) gives the same bits for a bin whichever it runs on.
// Comparisons give lane masks (all ones or zero) for `select`.
//
// Table lookups at computed bins ("gathers") load lane by lane: the indices come from
// positions that the caller has already clamped into the table.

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
inline V load(const T* p) {
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <typename V, typename T>
inline void store(T* p, V v) {
    static_assert(sizeof(V) % sizeof(T) == 0);
    std::memcpy(p, &v, sizeof v);
}

// `value` in every lane of T (float, int32_t or a vector of them).
template <typename T>
inline T constant(double value) {
    if constexpr (std::is_arithmetic_v<T>) {
        return T(value);
    } else {
        using Element = std::remove_reference_t<decltype(T{}[0])>;
        T v;
        for (int l = 0; l < int(sizeof(T) / sizeof(Element)); ++l) v[l] = Element(value);
        return v;
    }
}

// The bin numbers i, i + 1, ... of the lanes, as floats.
template <typename F>
inline F indexOf(int i) {
    if constexpr (kIsScalar<F>) {
        return float(i);
    } else {
        IndexOf<F> n;
        for (int l = 0; l < kLanesOf<F>; ++l) n[l] = i + l;
        return __builtin_convertvector(n, F);
    }
}

// Truncation toward zero, as a C++ cast (the lanes must be in range), and back.
template <typename F>
inline IndexOf<F> truncate(F v) {
    if constexpr (kIsScalar<F>)
        return int32_t(v);
    else
        return __builtin_convertvector(v, IndexOf<F>);
}
inline float toFloat(int32_t v) { return float(v); }
inline F4 toFloat(I4 v) { return __builtin_convertvector(v, F4); }

// a where the mask is set, b elsewhere.
template <typename M, typename T>
inline T select(M mask, T a, T b) {
    return mask ? a : b;
}

template <typename F>
inline F abs(F v) {
    if constexpr (kIsScalar<F>) {
        return __builtin_fabsf(v);
    } else {
        using I = IndexOf<F>;
        return reinterpret_cast<F>(reinterpret_cast<I>(v) & constant<I>(0x7fffffff));
    }
}

template <typename F>
inline F gather(const float* table, IndexOf<F> index) {
    if constexpr (kIsScalar<F>) {
        return table[index];
    } else {
        F v;
        for (int l = 0; l < kLanesOf<F>; ++l) v[l] = table[index[l]];
        return v;
    }
}

// Real and imaginary parts of consecutive complex values stored as (re, im) pairs of floats.
template <typename F>
struct ComplexOf {
    F re, im;
};

template <typename F>
inline ComplexOf<F> loadComplex(const float* p) {
    if constexpr (kIsScalar<F>) {
        return {p[0], p[1]};
    } else {
        const F4 a = load<F4>(p), b = load<F4>(p + 4);
        return {__builtin_shufflevector(a, b, 0, 2, 4, 6), __builtin_shufflevector(a, b, 1, 3, 5, 7)};
    }
}

template <typename F>
inline void storeComplex(float* p, ComplexOf<F> z) {
    if constexpr (kIsScalar<F>) {
        p[0] = z.re;
        p[1] = z.im;
    } else {
        store(p, __builtin_shufflevector(z.re, z.im, 0, 4, 1, 5));
        store(p + 4, __builtin_shufflevector(z.re, z.im, 2, 6, 3, 7));
    }
}

// The complex values at `index` of an interleaved table.
template <typename F>
inline ComplexOf<F> gatherComplex(const float* table, IndexOf<F> index) {
    if constexpr (kIsScalar<F>) {
        return {table[2 * index], table[2 * index + 1]};
    } else {
        ComplexOf<F> z;
        for (int l = 0; l < kLanesOf<F>; ++l) {
            z.re[l] = table[2 * index[l]];
            z.im[l] = table[2 * index[l] + 1];
        }
        return z;
    }
}

// A bin index from a float position: NaN and positions below 0 give 0, positions at or above
// `last` give `last`, others are truncated.
template <typename F>
inline IndexOf<F> clampedIndex(F position, int last) {
    using I = IndexOf<F>;
    const F p = select(position > 0.0f, position, constant<F>(0.0));
    const auto high = p >= float(last);
    return select(high, constant<I>(last), truncate(select(high, constant<F>(0.0), p)));
}

template <typename I>
inline I minimum(I a, int b) {
    return select(a < b, a, constant<I>(b));
}

} // namespace pghit::simd
