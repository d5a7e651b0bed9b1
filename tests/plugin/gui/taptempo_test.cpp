// The tap pad: tempo from series of taps, the edit gestures it sends, when it redraws, what it
// draws, and a series across a closed and reopened window.

#include "plugin/gui/taptempo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "mivra/gui/boxlist.h"
#include "tests/plugin/gui/widgetfixture.h"

namespace plugin {
namespace {

using mivra::box2i;
using mivra::RGBA;

class TapTempo : public ::testing::Test {
protected:
    TapTempo() {
        pad = bench.addTapTempo(box2i(0, 0, 100, 20));
        // Past the wait after construction, well into the window's life.
        frame(kStart);
        bench.pullRaw();
        bench.host.clear();
    }

    // A frame at animation time `time`.
    void frame(double time) {
        pad->onAnimate(time - now, time);
        now = time;
    }
    // A frame at `time`, then a click on the pad; returns "Time" afterwards in ms.
    double tapAt(double time) {
        frame(time);
        EXPECT_EQ(pad->onMouseClick(50, 10, mivra::MouseButton::left, false, {}), mivra::Click::handledStartDrag);
        return timeMs();
    }
    double timeMs() { return bench.floatParam(param::time)->value(); }

    static constexpr double kStart = 16;
    testutil::EditorBench bench;
    UITapTempo* pad = nullptr;
    double now = 0;
};

struct Series {
    const char* what;
    std::vector<double> taps;       // seconds after kStart
    std::vector<double> expectedMs; // "Time" after each tap
};

TEST_F(TapTempo, SeriesOfTapsSetTheWeightedMeanOfTheirIntervals) {
    std::vector<double> many{0, 1, 2, 3, 4};
    for (int i = 1; i <= 20; ++i) many.push_back(4 + 0.25 * i);
    std::vector<double> manyExpected{200, 1000, 1000, 1000, 1000};
    for (int i = 1; i <= 20; ++i) manyExpected.push_back(-1); // not checked
    manyExpected.back() = 250;                                 // the 1 s intervals no longer count

    const std::vector<Series> table = {
        {"taps at 0, 0.5, 1.0 s", {0, 0.5, 1.0}, {200, 500, 500}},
        {"intervals 0.4 then 0.6 s", {0, 0.4, 1.0}, {200, 400, (600 + 0.5 * 400) / 1.5}},
        {"intervals of 1.2 and 1.3 s continue the series, clamped", {0, 1.2, 2.5}, {200, 1000, 1000}},
        {"a pause of 1.51 s or more starts a new series", {0, 0.5, 2.0625, 2.3125}, {200, 500, 200, 250}},
        {"after 25 taps only the 20 newest intervals count", many, manyExpected},
    };
    for (const Series& row : table) {
        SCOPED_TRACE(row.what);
        bench.host.clear();
        frame(now + 5); // ends any series of the previous row
        const double base = now;
        for (size_t i = 0; i < row.taps.size(); ++i) {
            const double ms = tapAt(base + row.taps[i]);
            if (row.expectedMs[i] >= 0) {
                EXPECT_NEAR(ms, row.expectedMs[i], 1e-9) << "tap " << i;
            }
        }
    }
}

TEST_F(TapTempo, EachTapIsOneGestureAndSwitchesTheDelayOnFirst) {
    bench.boolParam(param::delay)->assignFromGUI(false);
    bench.host.clear();
    tapAt(kStart + 2);
    EXPECT_EQ(bench.host.lines, (std::vector<std::string>{"begin 18", "automate 18", "end 18", "begin 19",
                                                          "automate 19", "end 19"}));
    EXPECT_TRUE(bench.boolParam(param::delay)->value());
    EXPECT_DOUBLE_EQ(timeMs(), 200);

    bench.host.clear();
    tapAt(kStart + 2.5);
    EXPECT_EQ(bench.host.lines, (std::vector<std::string>{"begin 19", "automate 19", "end 19"}));
    EXPECT_DOUBLE_EQ(timeMs(), 500);
}

TEST(TapTempoStart, TapsInTheFirstHalfSecondOnlyRestartTheWait) {
    testutil::EditorBench bench;
    auto* pad = bench.addTapTempo(box2i(0, 0, 100, 20));
    bench.boolParam(param::delay)->assignFromGUI(true);
    bench.floatParam(param::time)->assignFromGUI(321);
    bench.host.clear();
    pad->onAnimate(0.25, 0.25);
    pad->onMouseClick(1, 1, mivra::MouseButton::left, false, {});
    pad->onAnimate(0.25, 0.5);
    pad->onMouseClick(1, 1, mivra::MouseButton::left, false, {});
    EXPECT_TRUE(bench.host.lines.empty());
    EXPECT_DOUBLE_EQ(bench.floatParam(param::time)->value(), 321);
    EXPECT_DOUBLE_EQ(pad->timeSinceTap(), 0);
}

// The animation time restarts at 0 in a new window: without ending the series the next interval
// would be negative and "Time" would jump to 40 ms.
TEST_F(TapTempo, AWindowClosedAndReopenedMidSeriesStartsANewSeries) {
    EXPECT_DOUBLE_EQ(tapAt(kStart + 2), 200);
    EXPECT_DOUBLE_EQ(tapAt(kStart + 2.5), 500);
    now = 0;
    frame(0.0625);
    EXPECT_DOUBLE_EQ(pad->timeSinceTap(), UITapTempo::kSeriesTimeout);
    EXPECT_DOUBLE_EQ(tapAt(0.25), 200);
    EXPECT_DOUBLE_EQ(tapAt(0.75), 500);
}

// The frame that passes 1.51 s holds the time there and is not redrawn: the bar last drawn is
// the previous frame's.
TEST_F(TapTempo, RedrawsEveryFrameUntilTheSeriesTimesOut) {
    tapAt(kStart + 2);
    bench.pullRaw();
    for (int i = 1; i <= 6; ++i) { // 1.5 s: still open
        frame(kStart + 2 + 0.25 * i);
        EXPECT_EQ(bench.pullRaw().length(), 1u) << "frame " << i;
    }
    frame(kStart + 2 + 1.75); // passes 1.51 s: held there, not redrawn
    EXPECT_DOUBLE_EQ(pad->timeSinceTap(), UITapTempo::kSeriesTimeout);
    EXPECT_EQ(bench.pullRaw().length(), 0u);
    frame(kStart + 2 + 2);
    EXPECT_EQ(bench.pullRaw().length(), 0u);
}

struct Look {
    const char* what;
    bool dragged, hovered, delayOn;
    RGBA frame, bar;
};

TEST_F(TapTempo, DrawsTheFrameAndABarOfTheTimeSinceTheTap) {
    const RGBA lines{10, 20, 30, 255}, linesDragged{40, 50, 60, 255}, on{200, 0, 0, 255}, dragged{0, 200, 0, 255},
        disabled{0, 0, 200, 255}, hovered{200, 200, 0, 255};
    pad->linesColor = lines;
    pad->linesColorDragged = linesDragged;
    pad->color = on;
    pad->colorDragged = dragged;
    pad->colorDisabled = disabled;
    pad->colorHovered = hovered;
    tapAt(kStart + 2);
    frame(kStart + 2 + 0.755); // half the timeout: the bar covers x 0 to 50

    const std::vector<Look> table = {
        {"dragged wins", true, true, true, linesDragged, dragged},
        {"hovered", false, true, true, lines, hovered},
        {"Delay on", false, false, true, lines, on},
        {"Delay off", false, false, false, lines, disabled},
    };
    for (const Look& row : table) {
        SCOPED_TRACE(row.what);
        bench.root.context.dragged = row.dragged ? pad : nullptr;
        bench.root.context.hovered = row.hovered ? pad : nullptr;
        bench.boolParam(param::delay)->assignFromGUI(row.delayOn);
        std::vector<RGBA> pixels(100 * 20);
        const mivra::ImageRef<RGBA> image{100, 20, 100 * sizeof(RGBA), pixels.data()};
        // Two dirty rectangles, to see that each is drawn in the pad's coordinates.
        const box2i rects[] = {box2i(0, 0, 60, 20), box2i(60, 0, 100, 20)};
        pad->onDrawRaw(image, rects);
        auto at = [&](int x, int y) { return image.pixel(x, y); };
        EXPECT_TRUE(testutil::nearColour(at(75, 1), row.frame));  // top band, thickness 0.1 of 20 px
        EXPECT_TRUE(testutil::nearColour(at(75, 18), row.frame)); // bottom band
        EXPECT_TRUE(testutil::nearColour(at(99, 10), row.frame)); // right band
        EXPECT_TRUE(testutil::nearColour(at(25, 10), row.bar));   // the bar, over the left band too
        EXPECT_TRUE(testutil::nearColour(at(1, 10), row.bar));
        EXPECT_EQ(at(75, 10), RGBA{});   // past the bar: untouched
        EXPECT_TRUE(testutil::nearColour(at(40, 10), row.bar));
        EXPECT_EQ(at(60, 10), RGBA{});
    }
    bench.root.context.dragged = nullptr;
    bench.root.context.hovered = nullptr;
}

TEST_F(TapTempo, ListensToBothParametersUntilDestroyed) {
    bench.floatParam(param::time)->assignFromGUI(300);
    EXPECT_EQ(bench.pullRaw().length(), 1u);
    bench.boolParam(param::delay)->assignFromGUI(false);
    EXPECT_EQ(bench.pullRaw().length(), 1u);
}

// 21 taps: a first interval of 1.5 s, then 19 of 1/16 s. The long one is the 20th newest, still
// in the mean at weight 2^-19: (1/16 (2 - 2^-18) + 1.5 x 2^-19) / (2 - 2^-19) s.
TEST_F(TapTempo, TheTwentiethNewestIntervalStillCounts) {
    frame(now + 5); // no series open
    double t = now;
    EXPECT_DOUBLE_EQ(tapAt(t), 200);
    t += 1.5;
    tapAt(t);
    double ms = 0;
    for (int i = 0; i < 19; ++i) {
        t += 0.0625;
        ms = tapAt(t);
    }
    const double w = std::ldexp(1.0, -19);
    EXPECT_NEAR(ms, 1000 * (0.0625 * (2 - 2 * w) + 1.5 * w) / (2 - w), 1e-9);
}

TEST_F(TapTempo, SendsNoHoverNotices) {
    testutil::HoverLog log({bench.floatParam(param::time), bench.boolParam(param::delay)});
    pad->onMouseEnter();
    pad->onMouseExit();
    EXPECT_TRUE(log.lines.empty());
}

} // namespace
} // namespace plugin
