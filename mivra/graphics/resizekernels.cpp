/*
 * Defines the filter kernels and the table kResizeFilters, which the weight code indexes by
 * int(filter). Each entry pairs a kernel, called with a distance and the axis scale, with a
 * support function giving the half-width beyond which the kernel is taken as zero. The weight code
 * evaluates and sums the kernel at that distance across every source pixel the support reaches.
 * Arithmetic is partly in double precision, and every result is returned as float.
 */
#include "mivra/graphics/resizekernels.h"

#include <cmath>

namespace mivra {

namespace {

// The smallest normal float: below it Magic Kernel Sharp 2013 takes its value at 0.
constexpr double kSmallestNormal = 1.1754944e-38;

// The normalised sinc; x equal to 0 returns the limit 1 instead of 0/0.
double sinc(double x) {
    if (x == 0) return 1;
    double px = M_PI * x;
    return std::sin(px) / px;
}

// TwiceA is twice the lobe count, so the instances 4, 5, 6 and 8 give a = 2, 2.5, 3 and 4, and
// their supports are 2, 3, 3 and 4.
template <int TwiceA>
float lanczos(float x, float, void*) {
    constexpr double a = TwiceA / 2.0;
    double d = std::fabs(double(x));
    if (d >= a) return 0;
    return float(sinc(d) * sinc(d / a));
}

template <int Support>
float constantSupport(float, void*) {
    return float(Support);
}

float halfSupport(float, void*) { return 0.5f; }

// The box spans one output pixel: at scale s (at most 1) it ramps over s around +-1/2.
float trapezoidSupport(float scale, void*) { return 0.5f + scale / 2; }

} // namespace

// Flat at 1 out to 0.5 - s/2, then linear down to 0 at 0.5 + s/2: for s = 0.5 it is 1 up to 0.25,
// 0.5 at x = 0.5 and 0 from 0.75.
float resizeKernelTrapezoid(float x, float scale, void*) {
    float halfScale = scale / 2;
    float t = 0.5f + halfScale;
    x = std::fabs(x);
    if (x >= t) return 0;
    float r = 0.5f - halfScale;
    if (x <= r) return 1;
    return (t - x) / scale;
}

float resizeKernelTriangle(float x, float, void*) {
    x = std::fabs(x);
    return x <= 1.0f ? 1 - x : 0;
}

float resizeKernelCubicBSpline(float x, float, void*) {
    x = std::fabs(x);
    if (x < 1.0f) return (4 + x * x * (3 * x - 6)) / 6;
    if (x < 2.0f) return (8 + x * (-12 + x * (6 - x))) / 6;
    return 0;
}

float resizeKernelCatmullRom(float x, float, void*) {
    x = std::fabs(x);
    // At 0 this gives 1 and at 1 it gives 0, so the kernel passes exactly through the source
    // samples.
    if (x < 1.0f) return 1 - x * x * (2.5f - 1.5f * x);
    if (x < 2.0f) return 2 - x * (4 + x * (0.5f * x - 2.5f));
    return 0;
}

// Mitchell-Netravali with B = C = 1/3.
float resizeKernelMitchell(float x, float, void*) {
    x = std::fabs(x);
    // Unlike Catmull-Rom this is 16/18 at 0, so it softens a little while enlarging.
    if (x < 1.0f) return (16 + x * x * (21 * x - 36)) / 18;
    if (x < 2.0f) return (32 + x * (-60 + x * (36 - 7 * x))) / 18;
    return 0;
}

// The resampler takes the one source pixel under each output pixel's centre for this slot.
float resizeKernelPoint(float x, float, void*) { return std::fabs(x) <= 0.5f ? 1.0f : 0.0f; }

float stbir__filter_mk2013(float x, float, void*) {
    float a = std::fabs(x);
    // x × x equals a × a here because squaring drops the sign.
    if (a < 0.5f) return 0.75f - x * x;
    if (a < 1.5f) {
        double t = double(a) - 1.5;
        return float(0.5 * t * t);
    }
    return 0;
}

float stbir__filter_mks2013(float x, float, void*) {
    double a = std::fabs(double(x));
    if (a <= kSmallestNormal) return 1.0625f;
    if (a < 0.5) return float((-7 * a * a) * 0.25 + 1.0625);
    if (a < 1.5) {
        float squared = x * x; // the square alone is a single-precision product
        return float((4 * double(squared) - 11 * a + 7) * 0.25);
    }
    if (a < 2.5) {
        double t = a - 2.5;
        return float(-0.125 * t * t);
    }
    return 0;
}

float stbir__filter_mks2013_hs(float x, float scale, void* userData) {
    // The blend weights sum to 1; at 0 the result is 0.86 × 1.0625 + 0.14 × 0.75 = 1.01875.
    float soft = 0.14f * stbir__filter_mk2013(x, scale, userData);
    return 0.86f * stbir__filter_mks2013(x, scale, userData) + soft;
}

float stbir__filter_mks2021(float x, float, void*) {
    float a = std::fabs(x);
    float x2 = x * x;
    if (a < 0.5f) return x2 * -1.6597222f + 1.0017362f;
    // Here x2 is still the square of the signed x, which equals a squared.
    if (a < 1.5f) return (140 * x2 - 379 * a + 239) / 144;
    if (a < 2.5f) return (24 * x2 - 113 * a + 130) / -144;
    if (a < 3.5f) return (4 * x2 - 27 * a + 45) / 144;
    if (a < 4.5f) return (4 * x2 - 36 * a + 81) / -1152;
    return 0;
}

// Entries follow the order of ResizeFilter because they are looked up by int(filter); slot 0 has
// no kernel, since resolveDefaultFilter replaces the default before any lookup.
const ResizeFilterInfo kResizeFilters[kResizeFilterCount] = {
    {nullptr, nullptr},
    {resizeKernelTrapezoid, trapezoidSupport},
    {resizeKernelTriangle, constantSupport<1>},
    {resizeKernelCubicBSpline, constantSupport<2>},
    {resizeKernelCatmullRom, constantSupport<2>},
    {resizeKernelMitchell, constantSupport<2>},
    {lanczos<4>, constantSupport<2>},
    {lanczos<5>, constantSupport<3>},
    {lanczos<6>, constantSupport<3>},
    {lanczos<8>, constantSupport<4>},
    {stbir__filter_mk2013, constantSupport<3>},
    {stbir__filter_mks2013_hs, constantSupport<3>},
    {stbir__filter_mks2013, constantSupport<3>},
    {stbir__filter_mks2021, constantSupport<5>},
    {resizeKernelPoint, halfSupport},
};

} // namespace mivra
