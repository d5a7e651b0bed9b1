/*
 * Checks the integer box type, whose corners are a minimum and an exclusive maximum. It covers
 * sizes, emptiness, translation, intersection, union through expand, and whether boxes and points
 * are contained.
 */
#include "mivra/math/box.h"

#include <gtest/gtest.h>

namespace mivra {
namespace {

TEST(Box, FieldsAndSizes) {
    box2i b(2, 3, 10, 7);
    EXPECT_EQ(b.width(), 8);
    EXPECT_EQ(b.height(), 4);
    EXPECT_FALSE(b.empty());
    // A box is empty as soon as one side has zero length: here first the width is 0, then the
    // height.
    EXPECT_TRUE(box2i(5, 5, 5, 9).empty());
    EXPECT_TRUE(box2i(5, 5, 9, 5).empty());
    // rectangle takes a corner plus a width and height, so (1, 2) with 3 by 4 ends at (4, 6).
    EXPECT_EQ(box2i::rectangle(1, 2, 3, 4), box2i(1, 2, 4, 6));
}

TEST(Box, Translate) { EXPECT_EQ(box2i(2, 2, 4, 4).translate(-2, 3), box2i(0, 5, 2, 7)); }

TEST(Box, Intersection) {
    struct Case { box2i a, b, expected; const char* why; };
    const Case cases[] = {
        {{0, 0, 10, 10}, {20, 20, 30, 30}, {20, 20, 20, 20}, "disjoint: empty, keeps the max of the min corners"},
        {{0, 0, 10, 10}, {5, 5, 15, 15}, {5, 5, 10, 10}, "overlap"},
        {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}, "inside"},
        {{3, 3, 3, 8}, {0, 0, 10, 10}, {3, 3, 3, 8}, "empty first operand is returned as it is"},
        {{0, 0, 10, 10}, {7, 7, 9, 7}, {7, 7, 9, 7}, "empty second operand is returned as it is"},
        {{0, 0, 10, 10}, {10, 0, 20, 10}, {10, 0, 10, 10}, "touching edges share no pixel"},
    };
    // Each case's reason goes into the failure message, so a failing row names itself.
    for (const Case& c : cases) EXPECT_EQ(c.a.intersection(c.b), c.expected) << c.why;
}

TEST(Box, UnionIgnoresEmptyOperands) {
    // An empty operand adds nothing: neither the corner (100, 100) nor (-40, 7) of the empty boxes
    // widens the result.
    EXPECT_EQ(box2i(100, 100, 100, 50).expand(box2i(5, 5, 8, 9)), box2i(5, 5, 8, 9));
    EXPECT_EQ(box2i(5, 5, 8, 9).expand(box2i(-40, 7, -40, 70)), box2i(5, 5, 8, 9));
    EXPECT_EQ(box2i(0, 0, 2, 2).expand(box2i(5, 1, 6, 9)), box2i(0, 0, 6, 9));
}

TEST(Box, Contains) {
    box2i outer(0, 0, 10, 10);
    EXPECT_TRUE(outer.contains(box2i(0, 0, 10, 10)));
    EXPECT_TRUE(outer.contains(box2i(2, 2, 3, 3)));
    EXPECT_FALSE(outer.contains(box2i(2, 2, 11, 3)));
    EXPECT_FALSE(outer.contains(box2i(-1, 2, 3, 3)));
    EXPECT_TRUE(outer.contains(0, 9));
    EXPECT_FALSE(outer.contains(10, 0)) << "the maximum is exclusive";
    EXPECT_TRUE(outer.intersects(box2i(9, 9, 12, 12)));
    EXPECT_FALSE(outer.intersects(box2i(10, 0, 12, 12)));
}

} // namespace
} // namespace mivra
