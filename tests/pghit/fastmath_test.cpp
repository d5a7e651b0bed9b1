/*
 * Checks the fast log, exp, dB-to-gain and sine/cosine routines against the standard library. Each
 * tolerance scales with the size of the result or the argument. It also checks the block
 * arctangent of complex values against std::atan2 over an odd count of 203 values, which includes
 * the origin and points on the axes.
 */
#include "pghit/fastmath.h"
#include "pghit/simd_atan2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace pghit {
namespace {

TEST(FastMath, LogAndExpMatchTheLibraryToSinglePrecision) {
    for (float x : {1e-14f, 1e-7f, 0.01f, 0.5f, 0.70710677f, 1.0f, 1.5f, 2.0f, 10.0f, 12345.0f, 3e30f}) {
        float expected = std::log(x);
        // The tolerance is relative, but never below 2e-7 absolute near x = 1, where log x is near
        // zero. For 3e30, log is about 69.1, which allows about 1.4e-5.
        EXPECT_NEAR(fastLog(x), expected, 2e-7f * std::max(1.0f, std::fabs(expected))) << x;
    }
    for (float x : {-80.0f, -10.0f, -1.0f, -1e-3f, 0.0f, 0.5f, 1.0f, 7.5f, 80.0f}) {
        float expected = std::exp(x);
        EXPECT_NEAR(fastExp(x), expected, 3e-7f * expected) << x;
    }
    EXPECT_NEAR(fastDbToGain(-6.0f), 0.5011872f, 1e-6f);
}

TEST(FastMath, SinCosHoldsOverTheAnglesOfAFrame) {
    // Phase advances reach a few thousand radians when pitching far; beyond the float argument's
    // own precision the error grows with it.
    for (float x = -3000.0f; x <= 3000.0f; x += 0.731f) {
        SinCos sc = fastSinCos(x);
        // The allowance grows with the argument: at x = 3000 it is 2e-7 + 3.6e-4.
        double tolerance = 2e-7 + std::fabs(x) * 1.2e-7;
        ASSERT_NEAR(sc.s, std::sin(double(x)), tolerance) << x;
        ASSERT_NEAR(sc.c, std::cos(double(x)), tolerance) << x;
    }
    SinCos zero = fastSinCos(0.0f);
    EXPECT_EQ(zero.s, 0.0f); // no advance must leave a phasor exactly unchanged
    EXPECT_EQ(zero.c, 1.0f);
}

TEST(ComplexArg, PolynomialBlocksAndLibraryTailAgreeWithAtan2) {
    std::vector<Complex> values;
    for (int k = 0; k < 203; ++k) {
        // The angles run from -3.1 to about 3.18 in steps of 0.0311, so they cross π. The radii
        // run from 1 to 203.
        float a = float(k) * 0.0311f - 3.1f;
        values.push_back({std::cos(a) * (1.0f + k), std::sin(a) * (1.0f + k)});
    }
    // Overwrites three entries with the origin, a point on the negative real axis and a point on
    // the negative imaginary axis.
    values[5] = {0.0f, 0.0f};
    values[6] = {-2.0f, 0.0f};
    values[7] = {0.0f, -3.0f};
    std::vector<float> out(values.size());
    computeComplexArg_simd(values.data(), out.data(), int(values.size()));
    EXPECT_EQ(out[5], 0.0f);
    EXPECT_NEAR(out[6], M_PI, 1e-5);
    EXPECT_NEAR(out[7], -M_PI / 2, 1e-5);
    for (size_t k = 0; k < values.size(); ++k) {
        // Entries 5 and 6 are checked on their own above, against 0 exactly and against π.
        if (k == 5 || k == 6) continue;
        ASSERT_NEAR(out[k], std::atan2(values[k].im, values[k].re), 1.2e-5) << k;
    }
}

} // namespace
} // namespace pghit
