// Valid editor sizes for the four kinds of constraints.

#include "mivra/gui/sizeconstraints.h"

#include <gtest/gtest.h>

#include "plugin/gui/editorsizes.h"

namespace mivra {
namespace {

struct SizeCase {
    const char* why;
    SizeConstraints constraints;
    int width, height;
    int nearestWidth, nearestHeight;
    int smallerWidth, smallerHeight;
};

TEST(SizeConstraints, NearestAndMaxSmallerSizes) {
    const auto list = SizeConstraints::makeScaleList(600, 400, {0.75f, 1.0f, 1.25f});
    const auto range = SizeConstraints::makeScaleRange(100, 100, 1.0f, 2.0f);
    const auto pixels = SizeConstraints::makeSizeRange(500, 400, 200, 100, 800, 600);
    const auto separate = SizeConstraints::makeSeparateScaleLists(100, 200, {0.5f, 1.0f, 2.0f}, {1.0f, 3.0f});
    // The editor's 23 scales of 576 x 414; where one side of a window fits a larger scale than the
    // other, the other side decides (an editor larger than its window would be cut off).
    const auto editor = plugin::editorSizeConstraints();
    const SizeCase cases[] = {
        {"mean ratio 1.2083 is nearest to 1.25; 1.0 is the largest that fits", list, 700, 500, 750, 500, 600, 400},
        {"nothing fits: the first scale all the same", list, 10, 10, 450, 300, 450, 300},
        {"below the min scale", range, 50, 50, 100, 100, 100, 100},
        {"mean ratio 2", range, 300, 100, 200, 200, 100, 100},
        {"above the max scale", range, 1000, 900, 200, 200, 200, 200},
        {"each axis clamped on its own", pixels, 100, 700, 200, 600, 200, 600},
        {"inside the range", pixels, 333, 444, 333, 444, 333, 444},
        {"each axis picks from its own list", separate, 160, 450, 200, 600, 100, 200},
        {"no scale at or below: the nearest", separate, 10, 10, 50, 200, 50, 200},
        // Mean ratio (2.0833 + 1.2077) / 2 = 1.6455, nearest 1.625 (936 x 672.75, each + 0.5); the
        // width fits up to 2.0 (1152 x 828), the height only up to 1.125 (648 x 465.75).
        {"a wide window: the height decides", editor, 1200, 500, 936, 673, 648, 466},
        // Mean ratio (1.3889 + 2.4155) / 2 = 1.9022, nearest 1.825 (1051.2 x 755.55, each + 0.5);
        // the height fits up to 2.375 (1368 x 983.25), the width only up to 1.375 (792 x 569.25).
        {"a tall window: the width decides", editor, 800, 1000, 1051, 756, 792, 569},
    };
    for (const SizeCase& c : cases) {
        int w = c.width, h = c.height;
        c.constraints.getNearestValidSize(&w, &h);
        EXPECT_EQ(w, c.nearestWidth) << c.why;
        EXPECT_EQ(h, c.nearestHeight) << c.why;
        w = c.width, h = c.height;
        c.constraints.getMaxSmallerValidSize(&w, &h);
        EXPECT_EQ(w, c.smallerWidth) << c.why;
        EXPECT_EQ(h, c.smallerHeight) << c.why;
    }
}

TEST(SizeConstraints, SizesFromScalesAddAHalfAndTruncate) {
    for (auto [scale, expected] : {std::pair{0.75f, 431}, std::pair{1.5f, 863}}) {
        const auto c = SizeConstraints::makeScaleList(575, 575, {scale});
        int w = 575, h = 575;
        c.getNearestValidSize(&w, &h);
        EXPECT_EQ(w, expected) << scale;
    }
}

TEST(SizeConstraints, EqualDistancesPickTheEarlierScale) {
    const auto c = SizeConstraints::makeScaleList(100, 100, {1.5f, 0.5f});
    int w = 100, h = 100;
    c.getNearestValidSize(&w, &h);
    EXPECT_EQ(w, 150);
}

TEST(SizeConstraints, AbsurdRequestsGiveDefinedSizes) {
    const auto range = SizeConstraints::makeScaleRange(100, 100, 0.5f, 1e30f);
    int w = INT32_MAX, h = INT32_MAX;
    range.getNearestValidSize(&w, &h);
    EXPECT_EQ(w, INT32_MAX) << "saturates instead of overflowing";
}

struct ResizableCase {
    SizeConstraints c;
    bool any, horizontally, vertically, aspect;
};

TEST(SizeConstraints, ResizabilityByKind) {
    const ResizableCase cases[] = {
        {SizeConstraints::makeScaleRange(10, 10, 1, 2), true, true, true, true},
        {SizeConstraints::makeScaleList(10, 10, {1.0f}), false, true, true, false},
        {SizeConstraints::makeScaleList(10, 10, {1.0f, 2.0f}), true, true, true, true},
        {SizeConstraints::makeSizeRange(10, 10, 5, 5, 5, 20), true, false, true, false},
        {SizeConstraints::makeSeparateScaleLists(10, 10, {1.0f}, {1.0f, 2.0f}), true, false, true, false},
        {SizeConstraints::makeSeparateScaleLists(10, 10, {1.0f}, {1.0f}), false, false, false, false},
    };
    for (const ResizableCase& c : cases) {
        EXPECT_EQ(c.c.isResizable(), c.any) << c.c.kind;
        EXPECT_EQ(c.c.isResizableHorizontally(), c.horizontally) << c.c.kind;
        EXPECT_EQ(c.c.isResizableVertically(), c.vertically) << c.c.kind;
        EXPECT_EQ(c.c.isAspectRatioPreserved(), c.aspect) << c.c.kind;
    }
}

TEST(SizeConstraintsDeath, AnUnknownKindStops) {
    SizeConstraints c = SizeConstraints::makeScaleRange(10, 10, 1, 2);
    c.kind = 4;
    int w = 10, h = 10;
    EXPECT_DEATH(c.getNearestValidSize(&w, &h), "unknown kind");
    EXPECT_DEATH(c.getMaxSmallerValidSize(&w, &h), "unknown kind");
    EXPECT_DEATH(c.isResizable(), "unknown kind");
}

// Kind 3's largest-fitting scale is taken at (w + 0.5) / dw: a size that a scale gives by rounding
// down (575 x 0.75 = 431.25 gives 431; 414 x 0.65 = 269.1 gives 269) fits a request of exactly
// that size, although 431 / 575 and 269 / 414 are below the scales.
TEST(SizeConstraints, SeparateListsMeasureTheRequestHalfAPixelLarger) {
    const auto c = SizeConstraints::makeSeparateScaleLists(575, 414, {0.5f, 0.75f, 1.0f}, {0.5f, 0.65f, 1.0f});
    int w = 431, h = 269;
    c.getMaxSmallerValidSize(&w, &h);
    EXPECT_EQ(w, 431);
    EXPECT_EQ(h, 269);
    w = 430, h = 268; // a pixel less: the smaller scales
    c.getMaxSmallerValidSize(&w, &h);
    EXPECT_EQ(w, 288); // 287.5 + 0.5
    EXPECT_EQ(h, 207);
}

} // namespace
} // namespace mivra
