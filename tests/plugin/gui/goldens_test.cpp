// Reference pictures of the editor's own widgets in their states, styled as the editor's layout
// script styles them, at scale 1 and 3.5. Each picture is a row of states, left to right (top to
// bottom for the wide equaliser), every state drawn over a dark plate the size of the widget.
// The engine selector draws into the lit picture's diffuse layer: its row shows the colour, and
// below it the emission (alpha) as grey.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "plugin/gui/eqview.h"
#include "plugin/gui/pingpongcontrol.h"
#include "plugin/gui/revselector.h"
#include "plugin/gui/taptempo.h"
#include "tests/mivra/gui/golden.h"
#include "tests/plugin/gui/widgetfixture.h"

namespace plugin {
namespace {

using mivra::box2i;
using mivra::RGBA;

// The background of every cell, and the colour of the gaps between cells.
constexpr RGBA kPlate{28, 24, 26, 255};
// Colours shared by several of the widget styles below.
constexpr RGBA kPalePink{166, 136, 147, 255}, kHovered{241, 156, 169, 255}, kAlt{83, 68, 73, 255};
constexpr int kGap = 4; // plate-coloured pixels between two states

// The widgets' sizes at scale 1, rounded from the editor's layout.
struct Size {
    // Scale-1 width and height; box() scales and rounds them.
    float w, h;
};

int scaled(float v, float scale) { return int(std::lround(v * scale)); }

// `count` plates of w x h with gaps between them, in a row, or in a column for wide widgets;
// `rows` such rows (or columns) side by side.
struct Strip {
    // A widget more than three times wider than tall is laid out as a column. The EQ view at scale
    // 1 is 339 x 62, and 339 > 186, so its states stack downwards. The tap pad is 24 x 11, and 24
    // < 33, so its five states sit in a row of (24+4)*5-4 = 136 x 11. The layer starts filled with
    // the plate colour, and so do the gaps.
    Strip(int w, int h, int count, int rows = 1)
        : w(w), h(h), column(w > 3 * h),
          layer(column ? extent(w, rows) : extent(w, count), column ? extent(h, count) : extent(h, rows)) {
        for (RGBA& p : layer.pixels) p = kPlate;
    }
    // n sides with n-1 gaps between them: three 14-pixel cells give (14+4)*3-4 = 50.
    static int extent(int side, int n) { return (side + kGap) * n - kGap; }
    // i runs along the states and row across them; in column mode the two axes swap, so cx takes
    // row and cy takes i. The crop starts at (side+gap) times the index and spans exactly w by h.
    mivra::ImageRef<RGBA> cell(int i, int row = 0) const {
        const int cx = column ? row : i, cy = column ? i : row;
        return layer.ref.crop(box2i((w + kGap) * cx, (h + kGap) * cy, (w + kGap) * cx + w, (h + kGap) * cy + h));
    }
    int w, h;
    bool column;
    testutil::Layer layer;
};

// Only the scales 1 and 3.5 are instantiated, so every other value is named 3.5x.
std::string scaleName(float scale) { return scale == 1 ? "1x" : "3.5x"; }

// Each state: what to do to the widget before drawing it.
using State = std::function<void()>;

// The states run in order on the same widget, so each picture keeps the changes of earlier states
// unless a later state undoes them. Each state is drawn into its own cell, with the whole widget
// as the single area to draw. The strip as a whole is compared to one golden named after the
// widget and the scale.
void drawRawStates(mivra::UIElement* widget, const std::vector<State>& states, const std::string& name, float scale) {
    const box2i pos = widget->position();
    Strip strip(pos.width(), pos.height(), int(states.size()));
    const box2i whole(0, 0, pos.width(), pos.height());
    for (size_t i = 0; i < states.size(); ++i) {
        states[i]();
        widget->onDrawRaw(strip.cell(int(i)), std::span<const box2i>(&whole, 1));
    }
    EXPECT_TRUE(
        mivra::testutil::matchesGoldenIn(PLUGIN_GUI_GOLDEN_DIR, strip.layer.ref, name + "_" + scaleName(scale)));
}

// Every TEST_P below runs once at scale 1 and once at scale 3.5.
class Goldens : public ::testing::TestWithParam<float> {
protected:
    float scale() const { return GetParam(); }
    // The widget always sits at the origin; only its size scales.
    box2i box(Size s) const { return box2i(0, 0, scaled(s.w, scale()), scaled(s.h, scale())); }
    // Hover and drag are set by writing the bench root's context directly rather than through
    // mouse events.
    void setContext(mivra::UIElement* hovered, mivra::UIElement* dragged) {
        bench.root.context.hovered = hovered;
        bench.root.context.dragged = dragged;
    }

    testutil::EditorBench bench;
};

TEST_P(Goldens, EqualiserView) {
    auto* eq = bench.addEQView(box({338.6f, 62.4f}));
    eq->colorSpectrumPeaks = kAlt;
    eq->colorSpectrumRMS = kPalePink;
    eq->rmsDecayTime = 0.12f;
    eq->peakDecayTime = 0.12f;
    eq->colorEQPoint = {132, 108, 117, 255};
    eq->colorEQPointHovered = kHovered;
    eq->colorEQPointDragged = {246, 243, 244, 255};
    eq->colorEQPointDisabled = {116, 95, 102, 160};
    eq->colorEQLine = kAlt;
    eq->colorEQLineHovered = kHovered;
    eq->colorEQLineDragged = {210, 195, 201, 255};
    eq->colorEQLineDisabled = {83, 68, 73, 160};
    eq->eqLineWidth = 0.02f;
    eq->eqPointRadius = 0.06f;
    eq->disabledAreaColor = {241, 156, 169, 12};
    // These gains and crossovers are passed again to computePointPositions below, so the handles
    // found there match what is drawn.
    bench.floatParam(param::eqLow)->assignFromGUI(5);
    bench.floatParam(param::eqMid)->assignFromGUI(-4);
    bench.floatParam(param::eqHigh)->assignFromGUI(-9);
    bench.floatParam(param::eqCross1)->assignFromGUI(300);
    bench.floatParam(param::eqCross2)->assignFromGUI(3500);
    // A voice: a few harmonics over a falling floor, loud and then quieter so the peaks stand
    // above the average.
    float levels[UIEQView::kNumBins];
    for (int i = 0; i < UIEQView::kNumBins; ++i) {
        // 192 steps spread evenly from 20 Hz at bin 0 to 20000 Hz at bin 191.
        const double hz = 20 + i * 19980.0 / 191;
        // cos^8 of hz/220·π gives a 14 dB bump at each multiple of 220 Hz and nearly nothing
        // between them.
        const double harmonics = 14 * std::pow(std::cos(hz / 220 * 3.14159), 8);
        // The floor falls with frequency: at 200 Hz it is -28 - 35·log10(2), about -38.5 dB,
        // before the harmonics are added.
        levels[i] = float(-28 - 35 * std::log10(hz / 200 + 1) + harmonics);
    }
    // A loud frame is animated for 0.5 s, then a frame 15 dB lower in every bin for only 0.1 s.
    eq->receiveSpectrum(levels);
    eq->rateLimiteAnimation(0.5, true);
    for (float& l : levels) l -= 15;
    eq->receiveSpectrum(levels);
    eq->rateLimiteAnimation(0.1, true);

    const box2i pos = eq->position();
    // at(k) reads handles[k-1], so the handle constants are numbered from 1.
    const auto handles = eq->computePointPositions({300, 3500}, {5, -4, -9});
    auto at = [&](int k) {
        return std::pair{int(std::lround(handles[size_t(k - 1)].x)), int(std::lround(handles[size_t(k - 1)].y))};
    };
    // Four states: idle; hovered over the mid gain handle; dragging the second crossover; drag
    // stopped, mouse moved to the middle and Spectrum switched off.
    const std::vector<State> states = {
        [&] { setContext(nullptr, nullptr); },
        [&] {
            setContext(eq, nullptr);
            auto [x, y] = at(UIEQView::kMidGain);
            eq->onMouseMove(x, y, 0, 0, {});
        },
        [&] {
            auto [x, y] = at(UIEQView::kCross2);
            // An assertion inside a lambda returns only from the lambda, so a failure skips the
            // rest of this state while drawing goes on.
            ASSERT_EQ(eq->onMouseClick(x, y, mivra::MouseButton::left, false, {}), mivra::Click::handledStartDrag);
            eq->onBeginDrag();
            setContext(eq, eq);
        },
        [&] {
            // Ends the drag begun in the previous state before the disabled picture is drawn.
            eq->onStopDrag();
            eq->onMouseMove(pos.width() / 2, pos.height() / 2, 0, 0, {});
            bench.boolParam(param::spectrum)->assignFromGUI(false);
            setContext(eq, nullptr);
        },
    };
    drawRawStates(eq, states, "eqview", scale());
    setContext(nullptr, nullptr);
}

// Five states: Delay off, Delay on, hovered, pressed and held while 0.5 s passes, then released
// for another 0.5 s.
TEST_P(Goldens, TapTempo) {
    auto* pad = bench.addTapTempo(box({24, 10.5f}));
    pad->linesColor = kPalePink;
    pad->linesColorDragged = {246, 243, 244, 255};
    pad->color = {166, 136, 147, 30};
    pad->colorDragged = {192, 171, 179, 160};
    pad->colorDisabled = {89, 89, 89, 80};
    pad->colorHovered = {241, 156, 169, 140};
    pad->borderWidth = 0.07f;
    // The clock starts at 5 s. The first onAnimate call passes 5 both as dt and as the time. After
    // that, frame() advances the clock and passes only the step.
    double now = 5;
    pad->onAnimate(now, now);
    auto frame = [&](double dt) {
        now += dt;
        pad->onAnimate(dt, now);
    };
    const std::vector<State> states = {
        [&] { bench.boolParam(param::delay)->assignFromGUI(false); },
        [&] { bench.boolParam(param::delay)->assignFromGUI(true); },
        [&] { setContext(pad, nullptr); },
        [&] {
            // Clicks a corner pixel, then marks the pad as dragged, so the held picture shows both
            // the press and the drag colour.
            pad->onMouseClick(1, 1, mivra::MouseButton::left, false, {});
            setContext(pad, pad);
            frame(0.5);
        },
        [&] {
            setContext(nullptr, nullptr);
            frame(0.5);
        },
    };
    drawRawStates(pad, states, "taptempo", scale());
    setContext(nullptr, nullptr);
}

// Four states: Ping-Pong off, then Ping-Pong and Delay on, then hovered, then dragged.
TEST_P(Goldens, PingPongPictogram) {
    auto* picto = bench.addPictogram(box({22, 15}));
    picto->colorOn = {181, 148, 160, 255};
    picto->colorOff = {114, 93, 101, 255};
    picto->colorDragged = {255, 255, 255, 255};
    picto->colorHovered = kHovered;
    const std::vector<State> states = {
        [&] { bench.boolParam(param::pingPong)->assignFromGUI(false); },
        [&] {
            bench.boolParam(param::pingPong)->assignFromGUI(true);
            bench.boolParam(param::delay)->assignFromGUI(true);
        },
        [&] { setContext(picto, nullptr); },
        [&] { setContext(picto, picto); },
    };
    drawRawStates(picto, states, "pingpong", scale());
    setContext(nullptr, nullptr);
}

TEST_P(Goldens, Mouth) {
    auto* mouth = bench.addMouth(box({12, 12}));
    // Each state feeds one level and animates for 0.25 s, giving the mouth at 0.2, 0.6 and 1.0.
    auto open = [&](float level) {
        return [=] {
            mouth->receiveFeedback(level, true);
            mouth->onAnimate(0.25, 0);
        };
    };
    drawRawStates(mouth, {open(0.2f), open(0.6f), open(1.0f)}, "mouth", scale());
}

// Three states: engine 0, engine 1, then hovered.
TEST_P(Goldens, EngineSelector) {
    auto* selector = bench.addSelector(box({14, 14}));
    selector->diffuse = {217, 217, 217, 0};
    selector->diffuseHovered = {217, 217, 217, 150};
    const std::vector<State> states = {
        [&] { bench.intParam(param::engine)->assignFromGUI(0); },
        [&] { bench.intParam(param::engine)->assignFromGUI(1); },
        [&] { setContext(selector, nullptr); },
    };
    const box2i pos = selector->position();
    // Two rows: row 0 takes the colour and row 1 the alpha. At 14 x 14 the layout is a row, so at
    // scale 1 the strip is 50 x 32.
    Strip strip(pos.width(), pos.height(), int(states.size()), 2);
    const box2i whole(0, 0, pos.width(), pos.height());
    for (size_t i = 0; i < states.size(); ++i) {
        states[i]();
        // A fresh layer for each state, so no state draws over the last one's output.
        testutil::Layer diffuse(pos.width(), pos.height());
        // Alpha starts at 0, so the emission row stays black wherever the selector writes nothing.
        for (RGBA& p : diffuse.pixels) p = {kPlate.r, kPlate.g, kPlate.b, 0};
        // The same diffuse layer is passed as both the first and the third argument, and the
        // second is empty.
        selector->onDrawPBR(diffuse.ref, {}, diffuse.ref, std::span<const box2i>(&whole, 1));
        const mivra::ImageRef<RGBA> colour = strip.cell(int(i), 0), emission = strip.cell(int(i), 1);
        for (int y = 0; y < pos.height(); ++y)
            for (int x = 0; x < pos.width(); ++x) {
                const RGBA d = diffuse.at(x, y);
                // Made opaque, so the golden shows the diffuse colour without its alpha.
                colour.pixel(x, y) = {d.r, d.g, d.b, 255};
                // Alpha copied into all three channels, so 150 becomes a mid grey.
                emission.pixel(x, y) = {d.a, d.a, d.a, 255};
            }
    }
    // The context is cleared before the comparison here; the other tests clear it after theirs.
    setContext(nullptr, nullptr);
    EXPECT_TRUE(
        mivra::testutil::matchesGoldenIn(PLUGIN_GUI_GOLDEN_DIR, strip.layer.ref, "revselector_" + scaleName(scale())));
}

// Named x1 and x3_5, because parameterised test names may contain only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Scales, Goldens, ::testing::Values(1.0f, 3.5f),
                         [](const ::testing::TestParamInfo<float>& info) { return info.param == 1 ? "x1" : "x3_5"; });

} // namespace
} // namespace plugin
