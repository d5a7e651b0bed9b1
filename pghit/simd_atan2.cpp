#include "pghit/simd_atan2.h"

#include <cmath>

namespace pghit {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kHalfPi = 1.57079632679490f;

// atan2 by an odd polynomial of the smaller-over-larger component ratio, without branches.
inline float polynomialArg(float re, float im) {
    float are = std::fabs(re), aim = std::fabs(im);
    bool reLarger = are >= aim;
    float num = reLarger ? im : re;
    float den = reLarger ? re : im;
    float r = den != 0.0f ? num / den : 0.0f; // both zero: phase 0
    float r2 = r * r;
    float z = r * (0.99997723f + r2 * (-0.33262348f + r2 * (0.19354346f + r2 * (-0.11643287f + r2 * (0.05265332f - 0.0117212f * r2)))));
    float angle = reLarger ? z : std::copysign(kHalfPi, r) - z;
    return re < 0.0f ? angle + std::copysign(kPi, im) : angle;
}

} // namespace

void computeComplexArg_simd(const Complex* values, float* out, int count) {
    int blocked = count - count % 8;
    for (int k = 0; k < blocked; k += 8)
        for (int l = 0; l < 8; ++l) out[k + l] = polynomialArg(values[k + l].re, values[k + l].im);
    for (int k = blocked; k < count; ++k) out[k] = std::atan2(values[k].im, values[k].re);
}

} // namespace pghit
