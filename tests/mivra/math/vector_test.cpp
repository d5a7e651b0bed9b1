/*
 * Checks the small vector types: named fields share storage with the indexed components, and
 * arithmetic works component by component, with a scalar on either side.
 */
#include "mivra/math/vector.h"

#include <gtest/gtest.h>

namespace mivra {
namespace {

TEST(Vector, NamedFieldsAndIndexAgree) {
    vec4f v(1, 2, 3, 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(v[i], float(i + 1));
    v[2] = 9;
    EXPECT_EQ(v.z, 9);
    vec2i s(576, 414);
    EXPECT_EQ(s[0], 576);
    EXPECT_EQ(s.y, 414);
}

TEST(Vector, ComponentWiseArithmetic) {
    vec3f a(1, 2, 3), b(4, 5, 6);
    EXPECT_EQ(a + b, vec3f(5, 7, 9));
    EXPECT_EQ(b - a, vec3f(3, 3, 3));
    EXPECT_EQ(a * b, vec3f(4, 10, 18));
    EXPECT_EQ(a * 2.0f, vec3f(2, 4, 6));
    EXPECT_EQ(2.0f * a, vec3f(2, 4, 6));
    EXPECT_EQ(b / 2.0f, vec3f(2, 2.5f, 3));
    EXPECT_EQ(-a, vec3f(-1, -2, -3));
    // dot sums the products, 4 + 10 + 18 = 32, while operator* keeps them apart.
    EXPECT_EQ(dot(a, b), 32.0f);
    EXPECT_EQ(vec2i(3, 4) + vec2i(1, 1), vec2i(4, 5));
}

} // namespace
} // namespace mivra
