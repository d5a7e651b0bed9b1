#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

#include "plugin/feedback.h"

namespace plugin {
namespace {

TEST(FeedbackData, SequenceIsSignedSixtyFourBits) {
    static_assert(std::is_same_v<decltype(FeedbackData::sequence), int64_t>);
    static_assert(std::is_trivially_copyable_v<FeedbackData>);
    EXPECT_EQ(FeedbackData::kNumLevels, 192);
}

TEST(FeedbackClock, PeriodFromTheSampleRate) {
    struct Row {
        double sampleRate;
        int period;
    };
    const Row rows[] = {{44100, 1103}, {48000, 1200}, {96000, 2400}, {22050, 551}, {10, 1}};
    for (const Row& r : rows) {
        FeedbackClock clock;
        clock.reset(r.sampleRate);
        EXPECT_EQ(clock.period, r.period) << r.sampleRate;
        EXPECT_EQ(clock.counter, -1);
    }
}

struct Point {
    int slice;
    int offset;
};

// Runs `slices` slices of `frames`, every point delivered; returns the points (1-based slices).
std::vector<Point> points(double sampleRate, int frames, int slices) {
    FeedbackClock clock;
    clock.reset(sampleRate);
    std::vector<Point> out;
    for (int s = 1; s <= slices; ++s) {
        FeedbackClock::Point p = clock.next(frames);
        if (p.due) {
            out.push_back({s, p.offset});
            clock.delivered();
        }
    }
    return out;
}

TEST(FeedbackClock, PointsAfterAResetAt44100InSlicesOf128) {
    std::vector<Point> got = points(44100, 128, 26);
    ASSERT_EQ(got.size(), 4u);
    const Point expected[] = {{1, 0}, {9, 78}, {18, 29}, {26, 108}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(got[size_t(i)].slice, expected[i].slice) << i;
        EXPECT_EQ(got[size_t(i)].offset, expected[i].offset) << i;
    }
}

TEST(FeedbackClock, CounterAfterThePoints) {
    FeedbackClock clock;
    clock.reset(44100);
    const int counterAfter[] = {0, 0, 0, 0, 0, 0, 0, 0, 49, 0, 0, 0, 0, 0, 0, 0, 0, 98, 0, 0, 0, 0, 0, 0, 0, 19};
    for (int s = 1; s <= 26; ++s) {
        FeedbackClock::Point p = clock.next(128);
        if (p.due) clock.delivered();
        if (counterAfter[s - 1] != 0) {
            EXPECT_EQ(clock.counter, counterAfter[s - 1]) << s;
        }
    }
}

// About 40 points a second whatever the slice length.
TEST(FeedbackClock, FortyPointsASecond) {
    for (int frames : {1, 7, 64, 128}) {
        std::vector<Point> got = points(48000, frames, 48000 / frames);
        EXPECT_NEAR(double(got.size()), 40.0, 1.0) << frames;
    }
}

// A point whose spectrum was not ready stays requested until a slice delivers it, with an offset
// that reaches back to where the point fell; the next regular point is not moved.
TEST(FeedbackClock, AMissedPointIsRequestedAgainUntilDelivered) {
    FeedbackClock clock;
    clock.reset(44100);
    FeedbackClock::Point p = clock.next(128); // slice 1: the point after the reset
    ASSERT_TRUE(p.due);
    clock.missed(128);
    p = clock.next(128);
    EXPECT_TRUE(p.due);
    EXPECT_EQ(p.offset, -128);
    clock.missed(128);
    p = clock.next(128);
    EXPECT_TRUE(p.due);
    EXPECT_EQ(p.offset, -256);
    clock.delivered();
    for (int s = 4; s <= 8; ++s) EXPECT_FALSE(clock.next(128).due) << s;
    p = clock.next(128); // slice 9, as without the misses
    EXPECT_TRUE(p.due);
    EXPECT_EQ(p.offset, 78);
}

// A zero-length slice cannot deliver; the request survives it.
TEST(FeedbackClock, EmptySlicesKeepTheRequest) {
    FeedbackClock clock;
    clock.reset(44100);
    ASSERT_TRUE(clock.next(0).due);
    clock.missed(0);
    FeedbackClock::Point p = clock.next(64);
    EXPECT_TRUE(p.due);
    EXPECT_EQ(p.offset, 0);
}

} // namespace
} // namespace plugin
