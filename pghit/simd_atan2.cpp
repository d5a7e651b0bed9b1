#include "pghit/simd_atan2.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace pghit {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kHalfPi = 1.57079632679490f;
constexpr uint32_t kMagnitudeBits = 0x7fffffffu;

// a where the mask is all ones, b where it is zero.
inline float blend(uint32_t mask, float a, float b) {
    return std::bit_cast<float>((std::bit_cast<uint32_t>(a) & mask) | (std::bit_cast<uint32_t>(b) & ~mask));
}

inline uint32_t maskOf(bool condition) { return 0u - uint32_t(condition); }

// atan2 by an odd polynomial of the smaller-over-larger component ratio. Every choice is a bit
// blend decided by integer comparisons of the bit patterns (magnitudes of floats order as their
// bits): the compiler keeps floating-point comparisons and guarded divisions as branches, and
// the blocks would not vectorise.
inline float polynomialArg(float re, float im) {
    const uint32_t reBits = std::bit_cast<uint32_t>(re), imBits = std::bit_cast<uint32_t>(im);
    const uint32_t reMagnitude = reBits & kMagnitudeBits, imMagnitude = imBits & kMagnitudeBits;
    const uint32_t reLarger = maskOf(reMagnitude >= imMagnitude);
    const float num = blend(reLarger, im, re);
    const float den = blend(reLarger, re, im);
    const uint32_t zero = maskOf((reMagnitude | imMagnitude) == 0); // phase 0
    const float r = blend(zero, 0.0f, num / blend(zero, 1.0f, den));
    const float r2 = r * r;
    const float z = r * (0.99997723f + r2 * (-0.33262348f + r2 * (0.19354346f + r2 * (-0.11643287f + r2 * (0.05265332f - 0.0117212f * r2)))));
    const float angle = blend(reLarger, z, std::copysign(kHalfPi, r) - z);
    const uint32_t reNegative = maskOf(reBits > 0x80000000u); // below zero, -0 excluded
    return blend(reNegative, angle + std::copysign(kPi, im), angle);
}

} // namespace

void computeComplexArg_simd(const Complex* __restrict values, float* __restrict out, int count) {
    const int blocked = count - count % 8;
    for (int k = 0; k < blocked; k += 8)
        for (int l = 0; l < 8; ++l) out[k + l] = polynomialArg(values[k + l].re, values[k + l].im);
    for (int k = blocked; k < count; ++k) out[k] = std::atan2(values[k].im, values[k].re);
}

} // namespace pghit
