#pragma once
// `Vector`: small fixed-size vectors of 2, 3 or 4 components with named fields (x, y, z, w) and
// component-wise arithmetic. `vec2i` carries sizes and positions, `vec3f` light colours and
// directions, `vec4f` the four channels a mipmap sampler returns (r, g, b, a in x, y, z, w).

#include <cstdint>

namespace mivra {

template <typename T, int N>
struct Vector;

namespace detail {
// Component-wise operations shared by every size, written once over operator[].
template <typename V, typename T, int N>
struct VectorOps {
    constexpr bool operator==(const VectorOps&) const = default; // lets the vectors default theirs
    friend constexpr V operator+(V a, const V& b) {
        for (int i = 0; i < N; ++i) a[i] += b[i];
        return a;
    }
    friend constexpr V operator-(V a, const V& b) {
        for (int i = 0; i < N; ++i) a[i] -= b[i];
        return a;
    }
    friend constexpr V operator*(V a, const V& b) {
        for (int i = 0; i < N; ++i) a[i] *= b[i];
        return a;
    }
    friend constexpr V operator*(V a, T s) {
        for (int i = 0; i < N; ++i) a[i] *= s;
        return a;
    }
    friend constexpr V operator*(T s, V a) { return a * s; }
    friend constexpr V operator/(V a, T s) {
        for (int i = 0; i < N; ++i) a[i] /= s;
        return a;
    }
    friend constexpr V operator-(V a) {
        for (int i = 0; i < N; ++i) a[i] = -a[i];
        return a;
    }
    friend constexpr T dot(const V& a, const V& b) {
        T sum = 0;
        for (int i = 0; i < N; ++i) sum += a[i] * b[i];
        return sum;
    }
};
} // namespace detail

template <typename T>
struct Vector<T, 2> : detail::VectorOps<Vector<T, 2>, T, 2> {
    T x = 0, y = 0;
    constexpr Vector() = default;
    constexpr Vector(T x, T y) : x(x), y(y) {}
    constexpr T& operator[](int i) { return i == 0 ? x : y; }
    constexpr const T& operator[](int i) const { return i == 0 ? x : y; }
    constexpr bool operator==(const Vector&) const = default;
};

template <typename T>
struct Vector<T, 3> : detail::VectorOps<Vector<T, 3>, T, 3> {
    T x = 0, y = 0, z = 0;
    constexpr Vector() = default;
    constexpr Vector(T x, T y, T z) : x(x), y(y), z(z) {}
    constexpr T& operator[](int i) { return i == 0 ? x : i == 1 ? y : z; }
    constexpr const T& operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }
    constexpr bool operator==(const Vector&) const = default;
};

template <typename T>
struct Vector<T, 4> : detail::VectorOps<Vector<T, 4>, T, 4> {
    T x = 0, y = 0, z = 0, w = 0;
    constexpr Vector() = default;
    constexpr Vector(T x, T y, T z, T w) : x(x), y(y), z(z), w(w) {}
    constexpr T& operator[](int i) { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
    constexpr const T& operator[](int i) const { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
    constexpr bool operator==(const Vector&) const = default;
};

using vec2i = Vector<int32_t, 2>;
using vec2f = Vector<float, 2>;
using vec3f = Vector<float, 3>;
using vec4f = Vector<float, 4>;
using vec4i = Vector<int32_t, 4>;

static_assert(sizeof(vec2i) == 8 && sizeof(vec3f) == 12 && sizeof(vec4f) == 16, "tightly packed");

} // namespace mivra
