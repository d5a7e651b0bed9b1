// The picture widgets of the raw layer: frame choice, lazy resampling per size, the blend, the
// switch's armed press, and the filmstrip slider's and knob's drags.
#include <gtest/gtest.h>

#include <cmath>

#include "mivra/flatwidgets/flatknob.h"
#include "mivra/flatwidgets/flatslider.h"
#include "mivra/flatwidgets/flatswitch.h"
#include "tests/mivra/flatwidgets/strips.h"
#include "tests/mivra/pbrwidgets/lockcarry.h"
#include "tests/mivra/pbrwidgets/widgetbench.h"

namespace mivra {
namespace {

using testutil::frameColour;
using testutil::WidgetBench;
namespace tu = testutil;

// The background is opaque and differs from every frame colour, so untouched pixels and blend
// results can be told apart.
constexpr RGBA kRawBackground{10, 20, 30, 255};

// A 300 × 300 raw layer, reset before each draw, so every check sees one render. draw passes the
// element's own bounds as the single dirty rectangle unless another area is given.
struct RawCanvas {
    OwnedImage<RGBA> raw;
    RawCanvas() {
        raw.size(300, 300);
        clear();
    }
    void clear() {
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 300; ++x) raw.pixel(x, y) = kRawBackground;
    }
    void draw(UIElement* e, box2i area = box2i()) {
        clear();
        if (area.empty()) area = e->position();
        e->renderRaw(raw.toRef(), std::span<const box2i>(&area, 1));
    }
};

// The frame is v·(n - 1), rounded half away from zero and clamped to [0, n - 1]. For 3 frames,
// 0.74 gives 1.48 → 1 and 0.76 gives 1.52 → 2; NaN gives frame 0.
TEST(FilmstripFrame, IndexRoundsHalvesAwayFromZeroAndClamps) {
    struct Row {
        int n;
        double v;
        int expected;
    };
    const Row rows[] = {
        {4, 0.5, 2},  // 1.5 rounds up
        {5, 0.125, 1}, // 0.5 rounds up
        {3, 0.74, 1}, {3, 0.76, 2}, {4, 0, 0}, {4, 1, 3}, {1, 0, 0}, {1, 1, 0}, {1, 0.5, 0},
        {4, 2, 3}, {4, -1, 0}, {4, std::nan(""), 0},
    };
    for (const Row& r : rows) EXPECT_EQ(filmstripFrameIndex(r.n, r.v), r.expected) << r.n << " frames at " << r.v;
}

struct Filmstrips : ::testing::Test {
    WidgetBench bench;
    RawCanvas canvas;
    OwnedImage<RGBA> strip;
    // bench is declared before pitch, so it is built before this initializer uses it.
    Parameter* pitch = bench.param(tu::kPitch);
    RGBA at(int x, int y) { return canvas.raw.pixel(x, y); }
};

TEST_F(Filmstrips, TheSliderShowsTheFrameOfTheValue) {
    tu::makeNumberedStrip(strip, 20, 10, 4);
    // The frames are 20 × 10, the slider's own size, so one frame fills it; x 99 lies just outside
    // on the left.
    auto* s = bench.add<UIFilmstripSlider>(box2i(100, 100, 120, 110), pitch, &strip, 4);
    pitch->setFromHost(0.5);
    canvas.draw(s);
    EXPECT_EQ(at(105, 105), frameColour(2)) << "n = 4 at 0.5: frame 2";
    EXPECT_EQ(at(99, 105), kRawBackground);
    pitch->setFromHost(1);
    canvas.draw(s);
    EXPECT_EQ(at(119, 109), frameColour(3));

    OwnedImage<RGBA> one;
    tu::makeNumberedStrip(one, 20, 10, 1);
    // Here n - 1 is zero, and every value must still pick frame 0.
    auto* single = bench.add<UIFilmstripSlider>(box2i(0, 0, 20, 10), pitch, &one, 1);
    for (double v : {0.0, 0.4, 1.0}) {
        pitch->setFromHost(v);
        canvas.draw(single);
        EXPECT_EQ(at(3, 3), frameColour(0)) << "one frame always shows it";
    }
}

TEST_F(Filmstrips, FramesAreResampledOncePerSizeWhenFirstShown) {
    tu::makeNumberedStrip(strip, 40, 20, 8);
    auto* s = bench.add<UIFilmstripSlider>(box2i(100, 100, 120, 110), pitch, &strip, 8);
    // The source frames are 40 × 20, twice the slider's size, so showing one means resampling it.
    EXPECT_EQ(s->strip().sourceFrameHeight(), 20);
    for (double v : {0.0, 1.0, 0.0, 1.0, 0.5}) {
        pitch->setFromHost(v);
        canvas.draw(s);
    }
    // Values 0, 1, 0, 1 and 0.5 pick frames 0, 7, 0, 7 and round(3.5) = 4. The repeats come from
    // the cache, so there are three resamples.
    EXPECT_EQ(s->strip().resampleCount(), 3) << "frames 0, 7 and 4";
    EXPECT_TRUE(s->strip().isCached(4));
    EXPECT_EQ(at(110, 105), frameColour(4)) << "a flat frame resamples to its colour";

    s->setPosition(box2i(50, 50, 70, 60)); // moved, same size
    EXPECT_TRUE(s->strip().isCached(4)) << "an equal size keeps the frames";
    // Width 20 → 30 changes the size, so every cached frame is dropped. The next draw resamples
    // only frame 4, making four.
    s->setPosition(box2i(50, 50, 80, 60));
    for (int i = 0; i < 8; ++i) EXPECT_FALSE(s->strip().isCached(i)) << "a resize invalidates frame " << i;
    canvas.draw(s);
    EXPECT_EQ(s->strip().resampleCount(), 4);
    // (79, 59) is the new bottom-right pixel, so the resampled frame must fill the wider box.
    EXPECT_EQ(at(79, 59), frameColour(4));
}

TEST_F(Filmstrips, PicturesBlendByTheirStraightAlphaOnEveryChannel) {
    OwnedImage<RGBA> on, off;
    tu::makeFramedPicture(on, 20, 10, 0, RGBA{200, 100, 50, 128});
    tu::makeFramedPicture(off, 20, 10, 2, RGBA{1, 2, 3, 255});
    // The parameter starts at its default, on, so the half-transparent on picture is drawn first.
    auto* sw = bench.add<UIImageSwitch>(box2i(100, 100, 120, 110), bench.param(tu::kEnabled), &on, &off);
    ASSERT_TRUE(sw->getState());
    canvas.draw(sw);
    // ((200, 100, 50, 128) × 128 + (10, 20, 30, 255) × 127) / 255, truncated.
    EXPECT_EQ(at(100, 100), (RGBA{105, 60, 40, 191}));
    bench.param(tu::kEnabled)->setFromHost(0);
    canvas.draw(sw);
    EXPECT_EQ(at(100, 100), kRawBackground) << "transparent border";
    // The off picture has a clear edge two pixels wide, and its opaque inside is copied as is.
    EXPECT_EQ(at(102, 102), (RGBA{1, 2, 3, 255}));
}

TEST_F(Filmstrips, TheSwitchTogglesOncePerPress) {
    OwnedImage<RGBA> on, off;
    tu::makeFramedPicture(on, 20, 10, 0, RGBA{255, 0, 0, 255});
    tu::makeFramedPicture(off, 20, 10, 0, RGBA{0, 0, 255, 255});
    bench.add<UIImageSwitch>(box2i(100, 100, 120, 110), bench.param(tu::kEnabled), &on, &off);
    auto& enabled = bench.client().boolParam(tu::kEnabled);
    // Drops the host calls made while adding the widget, so the log holds only this test's
    // presses.
    bench.hostLog().clear();
    EXPECT_TRUE(bench.press(105, 105));
    // A press while another is held is refused, so the value toggles once.
    EXPECT_FALSE(bench.press(106, 105)) << "a second press before the release";
    // This marker shows the toggle's automate call comes at the press and its end at the release.
    bench.hostLog().push_back("release");
    bench.release();
    EXPECT_FALSE(enabled.value());
    // An Alt-press sets the default instead of toggling.
    EXPECT_TRUE(bench.press(105, 105, tu::withAlt()));
    bench.release();
    EXPECT_TRUE(enabled.value()) << "Alt: the default (on)";
    EXPECT_EQ(bench.hostLog(), (std::vector<std::string>{"begin 0", "automate 0 0", "release", "end 0", "begin 0",
                                                         "automate 0 1", "end 0"}));
}

TEST_F(Filmstrips, AHorizontalSliderRisesToTheRightAndHoldsAtOne) {
    tu::makeNumberedStrip(strip, 100, 10, 3);
    auto* s = bench.add<UIFilmstripSlider>(box2i(100, 100, 200, 110), pitch, &strip, 3);
    // Drags now follow x, rising to the right. The press is at 150 with value 0.5, and 10 pixels
    // on the 100-pixel track add 0.1.
    s->horizontal = 1;
    pitch->setFromHost(0.5);
    ASSERT_TRUE(bench.press(150, 105));
    bench.moveTo(160, 105);
    EXPECT_NEAR(pitch->getNormalized(), 0.6, 1e-6);
    bench.moveTo(220, 105); // 1.2: 1 reached at x 120 (lock coordinate -120)
    EXPECT_EQ(pitch->getNormalized(), 1);
    bench.moveTo(240, 105);
    bench.moveTo(225, 105); // still right of 120
    EXPECT_EQ(pitch->getNormalized(), 1);
    bench.moveTo(215, 105); // left of it: 1 - 10 / 100
    EXPECT_NEAR(pitch->getNormalized(), 0.9, 1e-6);
    bench.release();
}

// The lit slider's rule: a lock set at element y 70 holds the next drag while the value stays at 0,
// and is dropped once the value has left 0 (the host, a double-click reset to 0.5).
TEST_F(Filmstrips, ASliderLockOutlivesItsDragOnlyWhileTheValueStaysAtItsEnd) {
    tu::makeNumberedStrip(strip, 20, 100, 2);
    bench.add<UIFilmstripSlider>(box2i(100, 100, 120, 200), pitch, &strip, 2);
    // The slider keeps its lock into the second drag only in the first case, where the value
    // stayed at 0. There the first moves leave it at 0.
    const tu::LockCarryCase cases[] = {
        {"still at 0", false, {}, false, {0, 0, 0.15}},
        {"host set 0.5", true, {}, false, {0.45, 0.6, 0.75}},
        {"double-click reset to 0.5", false, {}, true, {0.45, 0.6, 0.75}},
    };
    // 0.5 - 0.6: 0 at element y 70; the second drag moves to UI y 195, 180 and 165.
    tu::checkLockCarry(bench, pitch, {110, 0.5, 110, 170, 0, 190, {195, 180, 165}}, cases);
}

// The knob's lock belongs to its drag: the same two drags as the slider's, and the second one
// moves the value from its first move whatever happened between them.
TEST_F(Filmstrips, AKnobLockEndsWithItsDrag) {
    tu::makeNumberedStrip(strip, 100, 100, 2);
    // 100 × 100: the disc's centre is UI (149.5, 149.5), its half side 50.
    bench.add<UIFilmstripKnob>(box2i(100, 100, 200, 200), pitch, &strip, 2);
    // Unlike the slider's, the still-at-0 case rises from the second drag's first move. Each 15
    // pixels up on the 100-pixel-tall knob adds 0.15.
    const tu::LockCarryCase cases[] = {
        {"still at 0", false, {}, false, {0, 0.15, 0.3}},
        {"host set 0.5", true, {}, false, {0.45, 0.6, 0.75}},
        {"double-click reset to 0.5", false, {}, true, {0.45, 0.6, 0.75}},
    };
    tu::checkLockCarry(bench, pitch, {150, 0.5, 110, 170, 0, 190, {195, 180, 165}}, cases);
}

TEST_F(Filmstrips, DisabledWidgetsIgnoreDragsButStillReset) {
    tu::makeNumberedStrip(strip, 40, 40, 2);
    auto* s = bench.add<UIFilmstripSlider>(box2i(100, 100, 140, 140), pitch, &strip, 2);
    auto* k = bench.add<UIFilmstripKnob>(box2i(200, 100, 240, 140), pitch, &strip, 2);
    s->disable();
    k->disable();
    // For each widget, a 20-pixel drag upward must leave 0.9 alone, while Alt-click and
    // double-click still reset it to the default 0.5.
    for (int x : {120, 220}) {
        pitch->setFromHost(0.9);
        ASSERT_TRUE(bench.press(x, 120));
        bench.moveTo(x, 100);
        EXPECT_NEAR(pitch->getNormalized(), 0.9, 1e-6) << "drag ignored at " << x;
        bench.release();
        ASSERT_TRUE(bench.press(x, 120, tu::withAlt()));
        bench.release();
        EXPECT_EQ(pitch->getNormalized(), 0.5) << "Alt-click resets at " << x;
        pitch->setFromHost(0.9);
        // The fourth argument marks the press as a double click.
        ASSERT_TRUE(bench.press(x, 120, {}, true));
        bench.release();
        EXPECT_EQ(pitch->getNormalized(), 0.5) << "double click resets at " << x;
    }
}

// An integer parameter ("Time Div", 2..6, default 3): the slider shows and resets it, but a drag
// is only for float parameters and stops.
TEST_F(Filmstrips, TheSliderResetsAnIntegerButDragsOnlyAFloat) {
    tu::makeNumberedStrip(strip, 40, 100, 5);
    // Five frames, one for each value 2..6.
    bench.add<UIFilmstripSlider>(box2i(100, 100, 140, 200), bench.param(tu::kTimeDiv), &strip, 5);
    auto& timeDiv = bench.client().intParam(tu::kTimeDiv);
    // Moves the value off its default 3, so the reset is visible.
    timeDiv.setFromHost(1);
    ASSERT_TRUE(bench.press(120, 150, tu::withAlt()));
    bench.release();
    EXPECT_EQ(timeDiv.value(), 3) << "Alt-click resets it";
    ASSERT_TRUE(bench.press(120, 150));
    // Dragging on an integer parameter stops the process with a message naming the slider.
    EXPECT_DEATH(bench.moveTo(120, 140), "UIFilmstripSlider: a drag");
    bench.release();
}

TEST_F(Filmstrips, TheKnobTakesClicksOnlyInsideItsDisc) {
    tu::makeNumberedStrip(strip, 60, 40, 2);
    // 60 × 40: the square is columns [10, 50), centre (29.5, 19.5), radius 20.
    bench.add<UIFilmstripKnob>(box2i(100, 100, 160, 140), pitch, &strip, 2);
    struct Row {
        int x, y;
        bool taken;
    };
    // UI x is element x + 100. x 109 is 20.5 from the centre column 129.5, outside radius 20,
    // while 110 is 19.5 away and inside. (101, 101) is off the square, and (129, 100) is 19.5
    // above the centre.
    const Row rows[] = {{129, 119, true}, {110, 119, true}, {109, 119, false}, {149, 119, true},
                        {150, 119, false}, {101, 101, false}, {129, 100, true}};
    for (const Row& r : rows) {
        EXPECT_EQ(bench.press(r.x, r.y), r.taken) << r.x << "," << r.y;
        bench.release();
    }
}

TEST_F(Filmstrips, TheKnobMovesAnIntegerByWholeStepsAsTheTravelAccumulates) {
    tu::makeNumberedStrip(strip, 40, 100, 5);
    auto* k = bench.add<UIFilmstripKnob>(box2i(100, 100, 140, 200), bench.param(tu::kTimeDiv), &strip, 5);
    auto& timeDiv = bench.client().intParam(tu::kTimeDiv);
    ASSERT_TRUE(bench.press(120, 150));
    // Each move goes 5 pixels up. The value holds until the accumulated travel makes a whole step,
    // steps by one, then holds again.
    const int expected[] = {3, 3, 4, 4, 4, 4, 4, 5};
    int y = 150;
    for (int e : expected) {
        y -= 5;
        bench.moveTo(120, y);
        EXPECT_EQ(timeDiv.value(), e) << "at y " << y;
    }
    bench.release();
    canvas.draw(k);
    // 5 in 2..6 normalizes to 0.75, and 0.75·(5 - 1) gives frame 3.
    EXPECT_EQ(k->currentFrame(), 3) << "value 5 of 2..6";
    EXPECT_EQ(at(120, 150), frameColour(3));
    // A 3 by 4 displacement has a straight-line length of 5.
    EXPECT_FLOAT_EQ(k->distance(0, 3, 0, 4), 5);
}

} // namespace
} // namespace mivra
