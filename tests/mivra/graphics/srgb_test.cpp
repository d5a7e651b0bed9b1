#include "mivra/graphics/srgb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace mivra {
namespace {

// The sRGB transfer function, written out here rather than taken from the code under test.
double decoded(double s) { return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4); }

// Both encoders: one value at a time, and the same value in every lane of the four-lane one.
void expectCode(float v, int code, const char* what) {
    const SRGBTables& t = srgbTables();
    EXPECT_EQ(linearToSRGB8(t, v), code) << what << " " << v;
    alignas(16) int32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), linearToSRGB8x4(t, _mm_setr_ps(v, 0.5f, v, 2.0f)));
    EXPECT_EQ(lanes[0], code) << what << " " << v << " (four lanes)";
    EXPECT_EQ(lanes[2], code) << what << " " << v << " (four lanes)";
    EXPECT_EQ(lanes[1], 188) << "0.5 is code 188";
    EXPECT_EQ(lanes[3], 255);
}

// Code k takes the linear values from halfway (in encoded terms) between codes k - 1 and k up to
// the next such point: the first float at or above each point is k, the float below it k - 1.
TEST(SRGB, EachCodeBeginsHalfwayFromTheCodeBelow) {
    for (int k = 1; k < 256; ++k) {
        const double start = decoded((k - 0.5) / 255.0);
        float first = float(start);
        if (double(first) < start) first = std::nextafter(first, 2.0f);
        expectCode(first, k, "first value of the code");
        expectCode(std::nextafter(first, 0.0f), k - 1, "last value of the code below");
        expectCode(float(decoded(k / 255.0)), k, "the code's own value");
    }
}

TEST(SRGB, OutOfRangeValuesClampAndNaNIsBlack) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float v;
        int code;
    } cases[] = {{0.0f, 0},     {-1.0f, 0},  {-inf, 0},   {std::nanf(""), 0}, {1e-30f, 0},
                 {0x1p-13f, 0}, {1.0f, 255}, {1.5f, 255}, {inf, 255}};
    for (const auto& c : cases) expectCode(c.v, c.code, "edge case");
}

} // namespace
} // namespace mivra
