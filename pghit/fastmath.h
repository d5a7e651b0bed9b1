#pragma once
// Single-precision polynomial approximations for the per-frame paths of the pitch shifter.
//
// Each function is branch-free on its inputs (selects instead of jumps) so that loops over
// bins vectorise. Accuracy is that of single precision over the ranges the shifter uses:
// the log and exp follow the classic mantissa/exponent split with the constant ln 2 split
// into 0.693359375 and -2.12194440e-4; sin and cos reduce by multiples of pi/2 in three
// parts, which stays accurate for |x| up to about 8192 (beyond, the argument itself has
// lost its fractional precision).

#include <bit>
#include <cmath>
#include <cstdint>

#include "pghit/simd.h"

namespace pghit {

constexpr float kLn2High = 0.693359375f;
constexpr float kLn2Low = -2.12194440e-4f;

// Natural logarithm of x > 0 (0 gives about -88, as the smallest normal would).
inline float fastLog(float x) {
    uint32_t bits = std::bit_cast<uint32_t>(x);
    int exponent = int((bits >> 23) & 0xff) - 126;
    float m = std::bit_cast<float>((bits & 0x007fffffu) | 0x3f000000u); // mantissa in [0.5, 1)
    bool low = m < 0.707106781186547524f;
    exponent -= low ? 1 : 0;
    m = low ? m + m - 1.0f : m - 1.0f;
    float z = m * m;
    float p = 7.0376836292e-2f;
    p = p * m - 1.1514610310e-1f;
    p = p * m + 1.1676998740e-1f;
    p = p * m - 1.2420140846e-1f;
    p = p * m + 1.4249322787e-1f;
    p = p * m - 1.6668057665e-1f;
    p = p * m + 2.0000714765e-1f;
    p = p * m - 2.4999993993e-1f;
    p = p * m + 3.3333331174e-1f;
    float e = float(exponent);
    float y = p * m * z;
    y += e * kLn2Low;
    y -= 0.5f * z;
    return m + y + e * kLn2High;
}

// e^x, saturating at the ends of the float range.
inline float fastExp(float x) {
    x = x < -87.3f ? -87.3f : (x > 88.3f ? 88.3f : x);
    float n = std::floor(x * 1.44269504088896341f + 0.5f);
    x -= n * kLn2High;
    x -= n * kLn2Low;
    float z = x * x;
    float p = 1.9875691500e-4f;
    p = p * x + 1.3981999507e-3f;
    p = p * x + 8.3334519073e-3f;
    p = p * x + 4.1665795894e-2f;
    p = p * x + 1.6666665459e-1f;
    p = p * x + 5.0000001201e-1f;
    float y = p * z + x + 1.0f;
    return y * std::bit_cast<float>(uint32_t(int32_t(n) + 127) << 23);
}

// 10^(dB / 20): the amplitude gain of a level in decibels.
inline float fastDbToGain(float db) { return fastExp(db * 0.115129255f); }

template <typename F>
struct SinCosOf {
    F s;
    F c;
};
using SinCos = SinCosOf<float>;

// sin x and cos x together, for a float or for every lane of a vector (simd.h) alike.
template <typename F>
[[gnu::always_inline]] inline SinCosOf<F> sinCosOf(F x) {
    using simd::select;
    constexpr float kFourOverPi = 1.27323954473516f;
    constexpr float kDp1 = 0.78515625f, kDp2 = 2.4187564849853515625e-4f, kDp3 = 3.77489497744594108e-8f;
    F ax = simd::abs(x);
    ax = select(ax < 1.0e7f, ax, simd::constant<F>(0.0f)); // keeps the octant conversion defined; such angles carry no phase
    auto j = simd::truncate(ax * kFourOverPi);
    j = (j + 1) & ~1;
    F y = simd::toFloat(j);
    F r = ((ax - y * kDp1) - y * kDp2) - y * kDp3; // in [-pi/4, pi/4]
    F z = r * r;
    F sp = ((-1.9515295891e-4f * z + 8.3321608736e-3f) * z - 1.6666654611e-1f) * z * r + r;
    F cp = ((2.443315711809948e-5f * z - 1.388731625493765e-3f) * z + 4.166664568298827e-2f) * z * z - 0.5f * z + 1.0f;
    auto quadrant = (j >> 1) & 3;
    auto swap = (quadrant & 1) != 0;
    F sinAbs = select(swap, cp, sp);
    F cosAbs = select(swap, sp, cp);
    sinAbs = select((quadrant & 2) != 0, -sinAbs, sinAbs);
    cosAbs = select(((quadrant + 1) & 2) != 0, -cosAbs, cosAbs);
    return {select(x < 0.0f, -sinAbs, sinAbs), cosAbs};
}

inline SinCos fastSinCos(float x) { return sinCosOf(x); }

} // namespace pghit
