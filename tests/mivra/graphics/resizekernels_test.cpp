/*
 * Checks the filter table kResizeFilters and the axis weights built from it. Kernel values are
 * compared at breakpoints worked out by hand, and supports against a table. Lanczos is checked
 * against a windowed sinc computed in double. Kernels that should sum to one at every phase are
 * checked for it, and computeAxisWeights must give every output pixel weights summing to one over
 * source pixels that exist.
 */
#include "mivra/graphics/resizekernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "mivra/graphics/resampleweights.h"

namespace mivra {
namespace {

// These call table entries directly with a null last argument; scale defaults to 1, which is no
// resizing.
float kernel(ResizeFilter f, float x, float scale = 1) { return kResizeFilters[int(f)].kernel(x, scale, nullptr); }
float support(ResizeFilter f, float scale = 1) { return kResizeFilters[int(f)].support(scale, nullptr); }

TEST(ResizeKernels, MagicKernelValuesAtTheirBreakpoints) {
    struct Case { ResizeFilter filter; float x; float expected; const char* why; };
    const Case cases[] = {
        {ResizeFilter::mk2013, 0, 0.75f, "MK2013 centre"},
        {ResizeFilter::mk2013, 1, 0.125f, "MK2013 at 1"},
        {ResizeFilter::mk2013, -1, 0.125f, "MK2013 symmetric"},
        {ResizeFilter::mk2013, 0.5f, 0.5f, "0.5 belongs to the second piece: 0.5 × 1²"},
        {ResizeFilter::mk2013, 1.5f, 0, "MK2013 ends at 1.5"},
        {ResizeFilter::mk2013, 2.7f, 0, "and stays 0"},
        {ResizeFilter::mks2013, 0, 1.0625f, "MKS2013 centre"},
        {ResizeFilter::mks2013, 1, 0, "MKS2013 at 1: 4 - 11 + 7"},
        {ResizeFilter::mks2013, 2, -0.03125f, "MKS2013 at 2"},
        {ResizeFilter::mks2013, -2, -0.03125f, "MKS2013 symmetric"},
        {ResizeFilter::mks2013, 0.5f, 0.625f, "second piece at 0.5: (1 - 5.5 + 7) / 4"},
        {ResizeFilter::mks2013, 1.5f, -0.125f, "third piece at 1.5"},
        {ResizeFilter::mks2013, 2.5f, 0, "MKS2013 ends at 2.5"},
        {ResizeFilter::mks2013HalfSharp, 0, 1.01875f, "0.86 × 1.0625 + 0.14 × 0.75"},
        {ResizeFilter::mks2013HalfSharp, 1, 0.0175f, "0.86 × 0 + 0.14 × 0.125"},
        {ResizeFilter::mks2013HalfSharp, 2.5f, 0, "blend ends at 2.5"},
        {ResizeFilter::mks2021, 0, 1.0017362f, "MKS2021 centre"},
        {ResizeFilter::mks2021, 1, 0, "(140 - 379 + 239) / 144"},
        {ResizeFilter::mks2021, 2, 0, "(96 - 226 + 130) / -144"},
        {ResizeFilter::mks2021, 4, -1.0f / 1152, "(64 - 144 + 81) / -1152"},
        {ResizeFilter::mks2021, 4.5f, 0, "MKS2021 ends at 4.5"},
        {ResizeFilter::mks2021, -4.5f, 0, "on both sides"},
        {ResizeFilter::mks2021, 9, 0, "and beyond"},
    };
    // 2e-7 allows for float rounding in the piecewise polynomials.
    for (const Case& c : cases) EXPECT_NEAR(kernel(c.filter, c.x), c.expected, 2e-7f) << c.why;
}

TEST(ResizeKernels, TableSupports) {
    struct Case { ResizeFilter filter; float support; };
    const Case cases[] = {
        {ResizeFilter::triangle, 1},  {ResizeFilter::cubicBSpline, 2}, {ResizeFilter::catmullRom, 2},
        {ResizeFilter::mitchell, 2},  {ResizeFilter::lanczos2, 2},     {ResizeFilter::lanczos2_5, 3},
        {ResizeFilter::lanczos3, 3},  {ResizeFilter::lanczos4, 4},     {ResizeFilter::mk2013, 3},
        {ResizeFilter::mks2013HalfSharp, 3}, {ResizeFilter::mks2013, 3}, {ResizeFilter::mks2021, 5},
        {ResizeFilter::pointSample, 0.5f},
    };
    for (const Case& c : cases) EXPECT_EQ(support(c.filter), c.support) << int(c.filter);
    // The box's support depends on the scale: at scale 0.5 it is 0.75, not a fixed width.
    EXPECT_EQ(support(ResizeFilter::box, 0.5f), 0.75f) << "the box ramps over the scale";
    // Slot 0 has no kernel of its own; resolveDefaultFilter turns it into a real filter from the
    // sizes.
    EXPECT_EQ(kResizeFilters[0].kernel, nullptr) << "slot 0 is a choice, not a kernel";
}

TEST(ResizeKernels, LanczosIsAWindowedSinc) {
    EXPECT_FLOAT_EQ(kernel(ResizeFilter::lanczos3, 0), 1);
    EXPECT_NEAR(kernel(ResizeFilter::lanczos3, 1), 0, 1e-7);
    // Reference value: sinc(x) × sinc(x / 3) at x = 0.7, computed in double.
    double x = 0.7, expected = std::sin(M_PI * x) / (M_PI * x) * std::sin(M_PI * x / 3) / (M_PI * x / 3);
    EXPECT_NEAR(kernel(ResizeFilter::lanczos3, 0.7f), expected, 1e-6);
    // At its window edge of 2.5, lanczos2_5 is exactly zero.
    EXPECT_EQ(kernel(ResizeFilter::lanczos2_5, 2.5f), 0);
}

// Kernels that reproduce a constant at every phase: the samples at x + k for all integers k sum
// to 1 for any x. (Lanczos windows and the point sample do not; the resampler normalises them.)
TEST(ResizeKernels, EachKernelSumsToOneAtEveryPhase) {
    const ResizeFilter filters[] = {ResizeFilter::triangle, ResizeFilter::cubicBSpline, ResizeFilter::catmullRom,
                                    ResizeFilter::mitchell, ResizeFilter::mk2013, ResizeFilter::mks2013,
                                    ResizeFilter::mks2013HalfSharp, ResizeFilter::mks2021};
    for (ResizeFilter f : filters)
        for (int step = 0; step < 64; ++step) {
            // There are 64 phases in [0, 1). Taps k from -6 to 6 reach every nonzero value of
            // supports up to 5, the widest here (mks2021).
            float phase = step / 64.0f;
            double sum = 0;
            for (int k = -6; k <= 6; ++k) sum += kernel(f, phase + float(k));
            EXPECT_NEAR(sum, 1.0, 2e-6) << "filter " << int(f) << " phase " << phase;
        }
    for (float scale : {1.0f, 0.5f, 0.3f})
        for (int step = 0; step < 64; ++step) {
            float phase = step / 64.0f;
            double sum = 0;
            // The box is summed at three scales, since its width changes with the scale.
            for (int k = -3; k <= 3; ++k) sum += kernel(ResizeFilter::box, phase + float(k), scale);
            EXPECT_NEAR(sum, 1.0, 2e-6) << "box at scale " << scale << " phase " << phase;
        }
}

// What the resampler does with every slot: each output pixel's weights sum to 1, whatever the
// phase, scale and edge, and read only source pixels.
TEST(ResizeKernels, ResamplerWeightsSumToOneForEverySlot) {
    // The sizes cover enlarging, reducing, large ratios, same size, a one-pixel destination and a
    // one-pixel source.
    const int sizes[][2] = {{37, 61}, {61, 37}, {1152, 432}, {432, 1152}, {5, 5}, {3, 40}, {300, 1}, {1, 7}};
    for (int f = 0; f < kResizeFilterCount; ++f)
        for (auto [in, out] : sizes) {
            // Slot 0 is resolved to a concrete filter for these sizes before any weights are
            // computed.
            ResizeFilter filter = resolveDefaultFilter(ResizeFilter(f), in, out);
            int32_t stride = axisWeightStride(filter, in, out);
            std::vector<int32_t> start(static_cast<size_t>(out));
            // Weights start at -99, so the sum over the full stride only comes to 1 if every slot
            // was overwritten, including any past axis.taps.
            std::vector<float> weights(size_t(out) * size_t(stride), -99.0f);
            // taps starts at 0; computeAxisWeights sets it, and it must not exceed the allocated
            // stride.
            AxisWeights axis{0, 0, start.data(), weights.data()};
            computeAxisWeights(axis, filter, in, out);
            ASSERT_LE(axis.taps, stride);
            for (int i = 0; i < out; ++i) {
                double sum = 0;
                for (int t = 0; t < stride; ++t) sum += weights[size_t(i) * size_t(stride) + size_t(t)];
                EXPECT_NEAR(sum, 1.0, 1e-5) << "filter " << f << " " << in << " -> " << out << " pixel " << i;
                // Each output pixel's taps must lie inside the source: its start is at least 0 and
                // start + taps is at most in.
                EXPECT_GE(start[size_t(i)], 0);
                EXPECT_LE(start[size_t(i)] + axis.taps, in);
                if (i > 0) {
                    EXPECT_GE(start[size_t(i)], start[size_t(i) - 1]) << "starts never go back";
                }
            }
        }
}

} // namespace
} // namespace mivra
