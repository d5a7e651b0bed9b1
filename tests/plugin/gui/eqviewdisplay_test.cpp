// The equaliser view's spectrum smoothing, its rate-limited animation and what it draws.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "plugin/gui/eqview.h"
#include "tests/plugin/gui/widgetfixture.h"

namespace plugin {
namespace {

using mivra::box2i;
using mivra::RGBA;

using Levels = std::array<float, UIEQView::kNumBins>;

Levels flat(float db) {
    Levels l;
    l.fill(db);
    return l;
}

class EQDisplay : public ::testing::Test {
protected:
    // 110 high: one pixel per dB of the spectrum axis (-90 dB at the bottom, +20 at the top).
    static constexpr int kW = 256, kH = 110;

    EQDisplay() {
        view = bench.addEQView(box2i(0, 0, kW, kH));
        bench.pullRaw();
    }

    void receive(float db) {
        const Levels l = flat(db);
        view->receiveSpectrum(l);
    }
    // Whether a frame of `dt` seconds asked for a redraw.
    bool frame(double dt) {
        view->onAnimate(dt, 0);
        return bench.pullRaw().length() > 0;
    }
    bool allPeaksAtOrBelow(float db) const {
        for (float l : view->peakLevels())
            if (l > db) return false;
        return true;
    }
    testutil::Layer draw(std::vector<box2i> rects = {box2i(0, 0, kW, kH)}) {
        testutil::Layer layer(kW, kH);
        view->onDrawRaw(layer.ref, rects);
        return layer;
    }

    testutil::EditorBench bench;
    UIEQView* view = nullptr;
};

TEST_F(EQDisplay, PeaksJumpToAFirstSpectrumAndTheAverageFollowsWithItsTimeConstant) {
    receive(-20);
    view->rateLimiteAnimation(0.03, true);
    for (float l : view->peakLevels()) ASSERT_EQ(l, -20);
    for (int step = 1; step < 10; ++step) view->rateLimiteAnimation(0.03, true); // 0.3 s in all
    const double share = (view->rmsLevels()[100] + 150) / 130.0;
    EXPECT_NEAR(share, 1 - std::exp(-1.0), 1e-4) << "about 63 % of the way after rmsDecayTime";
}

TEST_F(EQDisplay, PeaksFallTowardALowerTargetWithTheirTimeConstant) {
    receive(-20);
    view->rateLimiteAnimation(0.03, true);
    receive(-60);
    for (int step = 1; step <= 10; ++step) {
        view->rateLimiteAnimation(0.05, true);
        const double t = 0.05 * step;
        EXPECT_NEAR(view->peakLevels()[7], -60 + 40 * std::exp(-t / 0.3), 1e-3) << "after " << t << " s";
    }
}

TEST_F(EQDisplay, ShortFramesAccumulateUntilTheLeastStep) {
    view->minimumAnimationDelta = 0.03f;
    receive(-20);
    std::vector<bool> redraws;
    for (int i = 0; i < 6; ++i) redraws.push_back(frame(1.0 / 60));
    EXPECT_EQ(redraws, (std::vector<bool>{false, true, false, true, false, true}));
    // Three steps of 1/30 s each from -150.
    const double kept = std::exp(-3 * (1.0 / 30) / 0.3);
    EXPECT_NEAR(view->rmsLevels()[0], -150 * kept - 20 * (1 - kept), 1e-3);
}

TEST_F(EQDisplay, WithoutDataTheCurvesFallAndOneRedrawFollowsTheLastPeakGoingUnder) {
    receive(-20);
    ASSERT_TRUE(frame(0.05));
    // The spectrum stays current for 0.6 s, then both curves fall toward -110 dB.
    int firstSilent = -1;
    std::vector<bool> redraws;
    for (int i = 0; i < 60; ++i) {
        redraws.push_back(frame(0.05));
        if (firstSilent < 0 && allPeaksAtOrBelow(-90)) firstSilent = i;
    }
    ASSERT_GT(firstSilent, 10);
    for (int i = 0; i < 60; ++i) EXPECT_EQ(redraws[size_t(i)], i <= firstSilent) << "frame " << i;
    EXPECT_NEAR(view->rmsLevels()[0], -110, 0.5);
    EXPECT_NEAR(view->peakLevels()[0], -110, 0.5);
}

TEST_F(EQDisplay, NothingIsRedrawnWhileSilent) {
    for (int i = 0; i < 20; ++i) EXPECT_FALSE(frame(0.05)) << "no data";
    receive(-140); // the engine's silence
    for (int i = 0; i < 20; ++i) EXPECT_FALSE(frame(0.05)) << "silent data";
}

TEST_F(EQDisplay, ABrokenSpectrumDoesNotStickInTheCurves) {
    Levels broken = flat(-30);
    broken[3] = std::numeric_limits<float>::quiet_NaN();
    broken[4] = std::numeric_limits<float>::infinity();
    broken[5] = -std::numeric_limits<float>::infinity();
    view->receiveSpectrum(broken);
    view->rateLimiteAnimation(0.05, true);
    receive(-30);
    for (int i = 0; i < 80; ++i) view->rateLimiteAnimation(0.05, true);
    for (size_t i : {3u, 4u, 5u}) {
        EXPECT_NEAR(view->peakLevels()[i], -30, 0.01) << "bin " << i;
        EXPECT_NEAR(view->rmsLevels()[i], -30, 0.01) << "bin " << i;
    }
}

TEST_F(EQDisplay, TimeConstantsThatAreNotPositiveFollowAtOnce) {
    view->rmsDecayTime = -0.3f; // a script's slip: growing without bound would stick at infinity
    view->peakDecayTime = 0;
    receive(-40);
    view->rateLimiteAnimation(0.03, true);
    receive(-50);
    view->rateLimiteAnimation(0.03, true);
    EXPECT_EQ(view->rmsLevels()[9], -50);
    EXPECT_EQ(view->peakLevels()[9], -50);
}

TEST_F(EQDisplay, TheSpectrumFillsUnderTheCurve) {
    const RGBA peaks{0, 0, 255, 255}, average{0, 255, 0, 255};
    view->colorSpectrumPeaks = peaks;
    view->colorSpectrumRMS = average;
    view->rmsDecayTime = 1e-6f; // the average jumps too
    receive(-35);
    view->rateLimiteAnimation(0.03, true);
    view->peakDecayTime = 1000; // peaks stay at -35 while the average goes to -75
    receive(-75);
    view->rateLimiteAnimation(0.03, true);
    // -35 dB is y 55, -75 dB is y 95.
    const testutil::Layer layer = draw();
    for (int x : {10, 100, 200}) {
        EXPECT_EQ(layer.at(x, 53), RGBA{}) << x;
        EXPECT_EQ(layer.at(x, 56), peaks) << x;
        EXPECT_EQ(layer.at(x, 93), peaks) << x;
        EXPECT_EQ(layer.at(x, 96), average) << x;
        EXPECT_EQ(layer.at(x, 109), average) << x;
    }
    // Clipped to each dirty rectangle, in the view's coordinates.
    const testutil::Layer split = draw({box2i(0, 0, 100, kH), box2i(100, 0, kW, 50), box2i(100, 50, kW, kH)});
    EXPECT_EQ(split.pixels, layer.pixels);
}

// Element k: segment or crossover line k and handle k.
struct ElementProbe {
    int lineX, lineY, handleX, handleY;
};

struct ColourRow {
    const char* what;
    std::function<void(UIEQView*, testutil::EditorBench&)> act;
    std::array<char, 5> state; // per element: n normal, h hovered, d dragged, x disabled
};

TEST_F(EQDisplay, TheCurveAndHandlesTakeTheColoursOfTheirState) {
    view->eqLineWidth = 0.1f; // 11 px
    view->eqPointRadius = 0.1f; // 11 px
    bench.floatParam(param::eqLow)->assignFromGUI(6); // y 18.3
    bench.floatParam(param::eqMid)->assignFromGUI(-6); // y 55
    bench.floatParam(param::eqHigh)->assignFromGUI(-18); // y 91.7
    // Default crossovers: x 85.3 and 170.7; gain handles at x 42.7, 128 and 213.3.
    const ElementProbe probes[] = {
        {20, 18, 42, 18}, {110, 55, 128, 55}, {240, 92, 213, 92}, {85, 5, 85, 55}, {171, 5, 171, 55}};
    const RGBA line{250, 250, 250, 255}, point{200, 200, 200, 255}, lineH{250, 0, 250, 255}, pointH{200, 0, 200, 255},
        lineD{250, 250, 0, 255}, pointD{200, 200, 0, 255}, lineX{120, 120, 120, 255}, pointX{90, 90, 90, 255};
    view->colorEQLine = line;
    view->colorEQPoint = point;
    view->colorEQLineHovered = lineH;
    view->colorEQPointHovered = pointH;
    view->colorEQLineDragged = lineD;
    view->colorEQPointDragged = pointD;
    view->colorEQLineDisabled = lineX;
    view->colorEQPointDisabled = pointX;

    auto move = [](int x, int y) {
        return [=](UIEQView* v, testutil::EditorBench&) { v->onMouseMove(x, y, 0, 0, {}); };
    };
    const std::vector<ColourRow> table = {
        {"nothing hovered", move(40, 200), {'n', 'n', 'n', 'n', 'n'}},
        {"handle 2 hovered", move(128, 55), {'n', 'h', 'n', 'n', 'n'}},
        {"handle 4 dragged, the mouse over handle 2",
         [](UIEQView* v, testutil::EditorBench&) {
             mivra::MouseState alt; // the default keeps handle 4 where it is
             alt.altPressed = true;
             ASSERT_EQ(v->onMouseClick(85, 55, mivra::MouseButton::left, false, {}), mivra::Click::handledStartDrag);
             v->onBeginDrag();
             v->onMouseDrag(128, 55, 43, 0, alt);
             ASSERT_EQ(v->hoveredPoint(), UIEQView::kMidGain);
         },
         {'n', 'n', 'n', 'd', 'n'}},
        {"Spectrum goes off during the drag",
         [](UIEQView*, testutil::EditorBench& b) { b.boolParam(param::spectrum)->assignFromGUI(false); },
         {'x', 'x', 'x', 'd', 'x'}},
        {"the drag ends", [](UIEQView* v, testutil::EditorBench&) { v->onStopDrag(); }, {'x', 'x', 'x', 'x', 'x'}},
    };
    for (const ColourRow& row : table) {
        SCOPED_TRACE(row.what);
        row.act(view, bench);
        const testutil::Layer layer = draw();
        for (size_t k = 0; k < 5; ++k) {
            const char s = row.state[k];
            const RGBA wantLine = s == 'h' ? lineH : s == 'd' ? lineD : s == 'x' ? lineX : line;
            const RGBA wantPoint = s == 'h' ? pointH : s == 'd' ? pointD : s == 'x' ? pointX : point;
            const ElementProbe& p = probes[k];
            EXPECT_TRUE(testutil::nearColour(layer.at(p.lineX, p.lineY), wantLine)) << "line " << k + 1;
            EXPECT_TRUE(testutil::nearColour(layer.at(p.handleX, p.handleY), wantPoint)) << "handle " << k + 1;
        }
    }
}

TEST_F(EQDisplay, EqualCrossoversLeaveOutTheMiddleSegment) {
    // Handles of no size, gains on the bottom edge: the vertical lines stop a pixel above it,
    // so the bottom row shows the segments alone.
    view->eqLineWidth = 0.1f; // 11 px
    view->eqPointRadius = 0;
    const RGBA line{250, 250, 250, 255};
    view->colorEQLine = line;
    for (int p : {param::eqLow, param::eqMid, param::eqHigh}) bench.floatParam(p)->assignFromGUI(-24);
    bench.floatParam(param::eqCross1)->assignFromGUI(1000);
    bench.floatParam(param::eqCross2)->assignFromGUI(1000);
    const int x = int(std::lround(view->xOfFrequency(1000)));
    const testutil::Layer layer = draw();
    EXPECT_TRUE(testutil::nearColour(layer.at(x - 8, kH - 1), line)) << "segment 1";
    EXPECT_EQ(layer.at(x, kH - 1), RGBA{}) << "no segment 2";
    EXPECT_TRUE(testutil::nearColour(layer.at(x + 8, kH - 1), line)) << "segment 3";
    EXPECT_TRUE(testutil::nearColour(layer.at(x, kH - 2), line)) << "the coinciding crossover lines";
}

TEST_F(EQDisplay, SwappedCrossoversDrawTheSameCurve) {
    bench.floatParam(param::eqCross1)->assignFromGUI(2000);
    bench.floatParam(param::eqCross2)->assignFromGUI(200);
    const testutil::Layer swapped = draw();
    bench.floatParam(param::eqCross1)->assignFromGUI(200);
    bench.floatParam(param::eqCross2)->assignFromGUI(2000);
    EXPECT_EQ(draw().pixels, swapped.pixels);
}

TEST_F(EQDisplay, TheVeilCoversTheViewOnlyWhileHoveredWithSpectrumOff) {
    const int x = 20, y = 80; // nothing else drawn there
    auto veiled = [&] { return draw().at(x, y) != RGBA{}; };
    bench.root.context.hovered = view;
    view->onMouseEnter();
    EXPECT_FALSE(veiled()) << "Spectrum on";
    bench.boolParam(param::spectrum)->assignFromGUI(false);
    bench.pullRaw();
    view->onMouseEnter();
    EXPECT_GT(bench.pullRaw().length(), 0u) << "entering redraws";
    const RGBA veil = draw().at(x, y);
    EXPECT_NE(veil, RGBA{});
    EXPECT_EQ(veil.r, veil.g);
    EXPECT_EQ(veil.g, veil.b);
    view->onMouseExit();
    bench.root.context.hovered = nullptr;
    EXPECT_GT(bench.pullRaw().length(), 0u) << "leaving redraws";
    EXPECT_FALSE(veiled()) << "after the mouse left";
}

// The spectrum curve passes through bins 0 to 21 and then every other bin, 23 to 191: a single
// bin raised to +20 dB over a spectrum at -90 dB (the bottom edge) shows as a spike only when it
// is one of those 107 points. 1024 wide, so that the sampled points above bin 22 lie apart.
TEST_F(EQDisplay, TheCurveTakesTheLowBinsAndEveryOtherBinAbove) {
    UIEQView* wide = bench.addEQView(box2i(0, 200, 1024, 200 + kH));
    wide->colorSpectrumPeaks = RGBA{0, 0, 255, 255};
    for (RGBA* c : {&wide->colorSpectrumRMS, &wide->colorEQPoint, &wide->colorEQPointHovered, &wide->colorEQPointDragged,
                    &wide->colorEQPointDisabled, &wide->colorEQLine, &wide->colorEQLineHovered, &wide->colorEQLineDragged,
                    &wide->colorEQLineDisabled})
        *c = RGBA{0, 0, 0, 0};
    wide->peakDecayTime = 1e-6f; // the peaks are the last spectrum
    const struct {
        size_t bin;
        bool drawn;
    } rows[] = {{1, true}, {20, true}, {21, true}, {22, false}, {23, true}, {24, false}, {100, false},
                {101, true}, {190, false}, {191, true}};
    for (const auto& r : rows) {
        Levels levels = flat(-90);
        levels[r.bin] = 20;
        wide->receiveSpectrum(levels);
        wide->rateLimiteAnimation(0.03, true);
        testutil::Layer layer(1024, kH);
        wide->onDrawRaw(layer.ref, std::vector<box2i>{box2i(0, 0, 1024, kH)});
        int inked = 0;
        for (const RGBA& p : layer.pixels) inked += p.b > 0 ? 1 : 0;
        EXPECT_EQ(inked > 0, r.drawn) << "bin " << r.bin << " at x " << wide->binX()[r.bin];
    }
}

} // namespace
} // namespace plugin
